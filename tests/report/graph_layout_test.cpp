/*
 * Lays out DOT texts with lay_out_graphs and checks the drawings, the error text and the finished
 * flag that come back together in one LayoutRun. In these cases the result holds one entry per
 * input graph, in input order, and a drawing that could not be made is an empty SVG in its own
 * place. The finished flag tells of the time limit alone, so it stays true when a graph cannot be
 * read. The last test goes through the whole report program instead, run in a child process under
 * a series of memory limits, and judges it by its exit status and the files it leaves.
 */
#include "report/graph_layout.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "example_contents.h"
#include "support/run_program.h"

namespace morvanti {
namespace {

namespace fs = std::filesystem;

TEST(GraphLayout, LaysOutEachGraphInOrderAtNaturalSize) {
    const LayoutRun run = lay_out_graphs({"digraph one {\n  a -> b;\n}\n", "digraph two {\n  c;\n}\n"}, 60);
    EXPECT_EQ(run.error, "");
    EXPECT_TRUE(run.finished);
    ASSERT_EQ(run.graphs.size(), 2u);
    for (const GraphLayout& graph : run.graphs) {
        // rfind from position 0 is a test for the start of the text: no XML declaration or doctype
        // may come before the element.
        EXPECT_EQ(graph.svg.rfind("<svg", 0), 0u);
        EXPECT_TRUE(graph.svg.ends_with("</svg>\n"));
        EXPECT_GT(graph.width, 0);
        EXPECT_GT(graph.height, 0);
    }
    // The title carries the graph's name, which shows that the drawings are in the order of the
    // input.
    EXPECT_NE(run.graphs[0].svg.find("<title>one</title>"), std::string::npos);
    EXPECT_NE(run.graphs[1].svg.find("<title>two</title>"), std::string::npos);
    // Two nodes one above the other are higher than one.
    EXPECT_GT(run.graphs[0].height, run.graphs[1].height);
}

TEST(GraphLayout, AGraphThatCannotBeReadIsMissingAndSaysWhyWhileTheOthersAreDrawn) {
    // The middle graph has an arrow without a target and no closing brace.
    const LayoutRun run = lay_out_graphs(
        {"digraph one {\n  a -> b;\n}\n", "digraph two {\n  a -> ;\n", "digraph three {\n  c;\n}\n"}, 60);
    EXPECT_TRUE(run.finished);
    ASSERT_EQ(run.graphs.size(), 3u);
    EXPECT_FALSE(run.graphs[0].svg.empty());
    // The unreadable graph keeps its place as an empty entry, so index 2 is still the third graph.
    EXPECT_TRUE(run.graphs[1].svg.empty());
    EXPECT_FALSE(run.graphs[2].svg.empty());
    EXPECT_EQ(run.error.rfind("Graphviz could not read the graph: ", 0), 0u) << run.error;
    // The reason has to fit on one line, whatever the graph library reported.
    EXPECT_EQ(run.error.find('\n'), std::string::npos);
}

TEST(GraphLayout, NoGraphIsNoLayout) {
    const LayoutRun run = lay_out_graphs({}, 60);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.error, "");
    EXPECT_TRUE(run.graphs.empty());
}

TEST(GraphLayout, ALayoutPastItsTimeIsStoppedAndLeavesEveryDrawingOut) {
    // 400 nodes joined at random by 2000 arrows: dot takes minutes.
    std::string dot = "digraph tangle {\n";
    // A fixed start value makes the numbers the same in every run.
    unsigned state = 12345;
    // The unsigned product wraps at 2^32, which is well defined. The shift binds tighter than the
    // mask, so bits 16 to 24 are taken, a value from 0 to 511. The first state is 3554416254,
    // which gives 476 and so node n76.
    const auto next = [&] { return (state = state * 1103515245u + 12345u) >> 16 & 0x1FF; };
    for (int i = 0; i < 2000; ++i)
        dot += "  n" + std::to_string(next() % 400) + " -> n" + std::to_string(next() % 400) + ";\n";
    dot += "}\n";
    // The limit is 1 second, far below what the tangle needs, and the small graph comes first so
    // that the run has more than one entry to account for.
    const LayoutRun run = lay_out_graphs({"digraph small {\n  a -> b;\n}\n", dot}, 1);
    EXPECT_FALSE(run.finished);
    EXPECT_EQ(run.error, "the layout took longer than 1 s and was stopped");
    ASSERT_EQ(run.graphs.size(), 2u);
    EXPECT_TRUE(run.graphs[1].svg.empty());
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC defines the macros tested above, while Clang answers through __has_feature. That query has a
// nested #if of its own because a preprocessor without it could not parse the call.
#define MORVANTI_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MORVANTI_SANITIZED 1
#endif
#endif

// The report program on the example with its address space limited to
// `megabytes`, in a child of this test: the raw wait status.
[[maybe_unused]] int report_under_limit(const fs::path& dir, long megabytes) {
    // The limit is set after the fork, so it binds the child alone, and it stays in force across
    // execl.
    const pid_t child = ::fork();
    if (child == 0) {
        // Soft and hard limit are the same. The shift by 20 turns megabytes into bytes: 8 becomes
        // 8388608.
        const rlimit limit{static_cast<rlim_t>(megabytes) << 20, static_cast<rlim_t>(megabytes) << 20};
        const int out = ::open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Status 120 marks a failed setup, which the caller tells apart from the program's own
        // statuses. _exit leaves without running the exit handlers or flushing the stream buffers
        // copied from the test process.
        if (out < 0 || err < 0 || ::chdir(dir.c_str()) != 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(120);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::execl(MORVANTI_REPORT_EXE, MORVANTI_REPORT_EXE, "-q", "-j", "1", "--simulations", "500", "--permutations",
                "2", "-o", "report", "accessions.csv", static_cast<char*>(nullptr));
        ::_exit(121);
    }
    int status = 0;
    // A wait interrupted by a signal returns a negative value and is tried again.
    while (::waitpid(child, &status, 0) < 0) {
    }
    return status;
}

TEST(GraphLayout, UnderASmallAddressSpaceTheReportEndsWithAStatusNeverASignal) {
#if defined(MORVANTI_SANITIZED)
    GTEST_SKIP() << "the sanitizers reserve more address space than the limits allow";
#else
    // The child starts the path compiled into the test directly, so neither of these settings
    // would have an effect on it.
    if (std::getenv("MORVANTI_EXEC_PREFIX") != nullptr || std::getenv("MORVANTI_REPORT_EXE") != nullptr)
        GTEST_SKIP() << "runs the program built with the tests";
    testing::ScratchDir dir;
    fs::copy_file(testing::example_path(), dir.path() / "accessions.csv");
    // From too little to start at all (or to make the message of an error:
    // that message needs no memory) to enough for the whole page; the
    // layout's fonts and threads fail in between (a crash or an abort of the
    // graph library then).
    for (const long megabytes : {8L, 9L, 10L, 16L, 30L, 40L, 50L, 60L, 100L}) {
        // Without this, a page from an earlier limit could pass for the result of this one.
        fs::remove_all(dir.path() / "report");
        const int status = report_under_limit(dir.path(), megabytes);
        // Any end by a signal fails here, since the exit code read next has a meaning only after a
        // normal exit.
        ASSERT_TRUE(WIFEXITED(status)) << megabytes << " MB: signal " << WTERMSIG(status);
        const int code = WEXITSTATUS(status);
        ASSERT_NE(code, 120) << "could not set the limit";
        // Status 0 promises a complete page, even if the drawing had to be left out.
        if (code == 0) {
            const std::string page = testing::read_file(dir.path() / "report" / "index.html");
            EXPECT_TRUE(page.ends_with("</html>\n")) << megabytes << " MB";
            // The drawing, or the page's word that it is missing.
            EXPECT_TRUE(page.find("<div class=\"drawing\"><svg") != std::string::npos ||
                        page.find("Not all of the pedigree could be drawn") != std::string::npos)
                << megabytes << " MB";
        } else {
            // Any other status needs a message. A failed execl (121) also ends up here and fails,
            // as it leaves the file empty.
            EXPECT_FALSE(testing::read_file(dir.path() / "err").empty()) << megabytes << " MB: status " << code;
        }
    }
#endif
}

}  // namespace
}  // namespace morvanti
