#include "parentage/placed_writes.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"

namespace morvanti {
namespace {

using testing::read_file;
using testing::ScratchDir;

// Text number t: a few hundred to a few thousand bytes that tell it apart.
std::string text_of(int t) { return std::string(static_cast<std::size_t>(300 + (t * 7919) % 4000), 'a' + t % 26); }

// Places `count` texts after what the file holds, with `writers` threads
// writing what waits; returns what finish() said.
bool place_texts(OutputFile& file, int count, int writers) {
    PlacedWrites placed(file, static_cast<std::size_t>(writers));
    EXPECT_TRUE(placed.active());
    std::atomic<bool> done = false;
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&] {
            while (!done) placed.write_waiting();
        });
    auto text = std::make_unique<TextBuffer>();
    bool all_placed = true;
    for (int t = 0; t < count && all_placed; ++t) {
        text->put(text_of(t));
        all_placed = placed.place(text);
        EXPECT_EQ(text->size(), 0u);
    }
    done = true;
    for (std::thread& thread : threads) thread.join();
    return placed.finish();
}

TEST(PlacedWrites, TextsReadInTheOrderPlacedWhicheverThreadWritesThem) {
    std::string expected = "written before\n";
    for (int t = 0; t < 500; ++t) expected += text_of(t);
    for (const int writers : {0, 1, 3}) {
        ScratchDir dir;
        OutputFile file;
        ASSERT_TRUE(file.create((dir.path() / "x.lik").string()));
        file.put("written before\n");
        EXPECT_TRUE(place_texts(file, 500, writers)) << writers << " writers";
        // The file goes on at its end.
        file.put("written after\n");
        ASSERT_TRUE(file.close());
        EXPECT_EQ(read_file(dir.path() / "x.lik"), expected + "written after\n") << writers << " writers";
    }
}

TEST(PlacedWrites, NotARegularFileIsLeftToTheWriter) {
    OutputFile file;
    ASSERT_TRUE(file.create("/dev/null"));
    PlacedWrites placed(file, 2);
    EXPECT_FALSE(placed.active());
    EXPECT_TRUE(placed.finish());
}

// Beyond a limit of the file's size a write fails: the file reports it and
// ends after a whole text, every text before it written.
TEST(PlacedWrites, AFailedWriteCutsTheFileAfterTheTextsWrittenInTurn) {
    std::string expected;
    for (int t = 0; t < 400; ++t) expected += text_of(t);
    for (const int writers : {0, 1, 3}) {
        ScratchDir dir;
        const std::string path = (dir.path() / "x.lik").string();
        const pid_t child = fork();
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit bytes{100000, 100000};
            if (setrlimit(RLIMIT_FSIZE, &bytes) != 0) _exit(3);
            OutputFile file;
            if (!file.create(path)) _exit(4);
            const bool finished = place_texts(file, 400, writers);
            _exit(!finished && !file.close() ? 0 : 5);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << writers << " writers";
        const std::string written = read_file(path);
        EXPECT_LE(written.size(), 100000u);
        EXPECT_GT(written.size(), 90000u);
        EXPECT_EQ(written, expected.substr(0, written.size()));
        std::size_t boundary = 0;
        for (int t = 0; boundary < written.size(); ++t) boundary += text_of(t).size();
        EXPECT_EQ(boundary, written.size()) << "not cut after a whole text, " << writers << " writers";
    }
}

}  // namespace
}  // namespace morvanti
