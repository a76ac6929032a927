// The user documentation against the program: the README's run command on the
// example data, and every excerpt of an output file that the README and the
// guide quote. An excerpt is a fenced block right after a line
// "<!-- excerpt: FILE -->", FILE being a file the run writes or "stdout"; its
// lines must stand, one after another, in what the run wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace morvanti::testing {
namespace {

const std::filesystem::path source_dir = MORVANTI_SOURCE_DIR;

// A line feed ends a line rather than separating two, so "a\n\nb\n" gives "a", "" and "b", and
// empty text gives no lines at all. Blanks and tabs stay, which the excerpt comparison relies on.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Unlike split_lines, the rest after the last separator is kept even when empty, so there is at
// least one part. The separator must not be empty, or the search would never move forward.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (auto at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    parts.push_back(text.substr(start));
    return parts;
}

// rfind with position 0 can match only at the very start, so the rest of the text is not searched.
bool starts_with(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

// The one README line that runs the program.
std::string readme_run_command() {
    std::string found;
    int count = 0;
    // Four leading blanks mark a code block in Markdown; they are cut off the command that is
    // returned.
    for (const std::string& line : split_lines(read_file(source_dir / "README.md")))
        if (starts_with(line, "    ") && line.find("./morvanti ") != std::string::npos) {
            found = line.substr(4);
            ++count;
        }
    // EXPECT and not ASSERT, since ASSERT returns without a value and this function must return
    // one. With no match the command is empty; with several the last one is returned.
    EXPECT_EQ(count, 1) << "the README should hold exactly one command that runs ./morvanti";
    return found;
}

// The README's run command without its set-up and build steps, up to the run
// of morvanti (the companion's steps after it are checked by its own tests),
// run in a copy of the source tree whose build/ holds the program built with
// these tests.
class ExampleRun : public ::testing::Test {
   protected:
    // Runs the program once for the whole suite. The tests only read what is stored here, so their
    // order does not matter.
    static void SetUpTestSuite() {
        tree_ = std::make_unique<ScratchDir>();
        const std::filesystem::path tree = tree_->path();
        std::filesystem::copy(source_dir / "examples", tree / "examples", std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(tree / "build");
        // The prefix goes into the script unquoted, so the shell splits it into words and it can
        // hold a command with its own options. The path of the program is quoted, and "$@" passes
        // the arguments on unchanged.
        const char* prefix = std::getenv("MORVANTI_EXEC_PREFIX");
        write_file(tree / "build" / "morvanti", std::string("#!/bin/sh\nexec ") +
                                                    (prefix ? std::string(prefix) + " " : "") +
                                                    shell_quote(morvanti_exe()) + " \"$@\"\n");
        // The script is started by its path, which needs the execute permission that a newly
        // written file normally lacks.
        std::filesystem::permissions(tree / "build" / "morvanti", std::filesystem::perms::owner_all);

        std::string steps;
        // For example, "cmake -B build && cd build && ./morvanti a.csv && other" is reduced to "cd
        // build && ./morvanti a.csv". The steps stay joined by &&, so a failing one stops the rest
        // and its status is the one recorded.
        for (const std::string& step : split(readme_run_command(), " && ")) {
            if (starts_with(step, "cmake ") || starts_with(step, "scripts/")) continue;
            steps += (steps.empty() ? "" : " && ") + step;
            const auto program = step.find("./morvanti ");
            if (program != std::string::npos) {
                // "./morvanti " is 11 characters long; all that follows it in the step is taken as
                // the data name.
                data_name_ = step.substr(program + 11);
                break;
            }
        }
        const std::filesystem::path out_file = tree / "stdout.txt";
        // The parentheses send the output of all steps to the file, not just that of the last. The
        // cd takes place in the shell that std::system starts, so the test process keeps its own
        // directory.
        const std::string command =
            "cd " + shell_quote(tree.string()) + " && (" + steps + ") > " + shell_quote(out_file.string());
        const int raw = std::system(command.c_str());
        // std::system gives a wait status, which has to be decoded. A run that did not exit
        // normally is recorded as -1, which no exit status can equal.
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        stdout_ = read_file(out_file);
        // NoOutputLandsInTheSourceTree accepts nothing but directories at the top of the tree, so
        // the captured output must be gone before it looks.
        std::filesystem::remove(out_file);

        // The base keeps its dot: "accessions.csv" gives "accessions.". For a name without a dot,
        // npos + 1 wraps to 0 and the base is empty.
        const std::string base = data_name_.substr(0, data_name_.find('.') + 1);
        // The order counts: GuideQuotesTheStatisticsAndLikelihoodFiles picks the first and the
        // last name by index.
        output_names_ = {base + "stat", "microsat.dat", base + "syn", base + "par", base + "lik"};
        written_ = files_in(tree / "build");
    }
    // The tree is kept until the last test is done, because NoOutputLandsInTheSourceTree still
    // lists its directories.
    static void TearDownTestSuite() { tree_.reset(); }

    // What the run wrote into a named file, or on standard output for "stdout".
    static const std::string* output(const std::string& name) {
        // The pointers lead into the static fields, so they stay valid for the whole suite. A name
        // the run did not write gives nullptr, which callers must check.
        if (name == "stdout") return &stdout_;
        const auto found = written_.find(name);
        return found == written_.end() ? nullptr : &found->second;
    }

    // GoogleTest makes a new fixture object for each test, so results shared between tests have to
    // be static.
    static inline std::unique_ptr<ScratchDir> tree_;
    static inline int status_ = -1;
    static inline std::string stdout_;
    static inline std::string data_name_;
    static inline std::vector<std::string> output_names_;
    static inline std::map<std::string, std::string> written_;
};

TEST_F(ExampleRun, ReadmeCommandWritesAllFiveFiles) {
    EXPECT_EQ(status_, 0) << stdout_;
    EXPECT_EQ(data_name_, "accessions.csv");
    // The expected ending is 18 characters with its line feed. The size is tested first, since
    // size() - 18 would wrap around on shorter output.
    EXPECT_TRUE(stdout_.size() >= 18 && stdout_.substr(stdout_.size() - 18) == "Program finished.\n") << stdout_;
    for (const std::string& name : output_names_) {
        const std::string* content = output(name);
        ASSERT_NE(content, nullptr) << name << " was not written into build/";
        EXPECT_FALSE(content->empty()) << name;
    }
    // The two extra entries are the script that stands for the program and the data file the
    // README steps put there.
    EXPECT_EQ(written_.size(), output_names_.size() + 2)
        << "build/ should hold the program, the data and the five files";
}

TEST_F(ExampleRun, NoOutputLandsInTheSourceTree) {
    std::set<std::string> copied;
    for (const auto& entry : std::filesystem::directory_iterator(source_dir / "examples"))
        copied.insert(entry.path().filename().string());
    std::set<std::string> after;
    for (const auto& entry : std::filesystem::directory_iterator(tree_->path() / "examples"))
        after.insert(entry.path().filename().string());
    EXPECT_EQ(after, copied);
    for (const auto& entry : std::filesystem::directory_iterator(tree_->path()))
        EXPECT_TRUE(entry.is_directory()) << entry.path().filename() << " was written outside build/";
}

// The example is built so that exactly these synonyms and trios come out.
TEST_F(ExampleRun, ExampleHoldsExactlyThePlantedSynonymsAndTrios) {
    const std::string* synonyms = output("accessions.syn");
    const std::string* parents = output("accessions.par");
    const std::string* likelihoods = output("accessions.lik");
    const std::string* statistics = output("accessions.stat");
    // Stops the test here if a file is absent, since the pointers are dereferenced below.
    ASSERT_TRUE(synonyms && parents && likelihoods && statistics);
    EXPECT_EQ(*synonyms,
              "(155)\t       Nera di Colle - (114)\t            Fiorella\n"
              "(176)\t   Rossetta di Valle - (145)\t             Zelinda\n"
              "(185)\t           Acc. 1215 - (172)\t           Nocellina\n");
    EXPECT_EQ(*parents,
              " Dorina = Doralba x Uvalba (146 = 111 x 141)\n"
              " Doralba Tardiva = Doralba x Fumosa (173 = 111 x 163)\n"
              " Lucortensia = Lucente x Ortensia (106 = 118 x 126)\n");
    EXPECT_EQ(split_lines(*likelihoods).size(), 3u * (3u * 10u + 7u)) << "one block of 37 lines for each trio";
    EXPECT_NE(statistics->find("\tClone17: Selvatica 3*\n"), std::string::npos);
}

struct Excerpt {
    std::string document;
    int line = 0;  // of the marker, from 1
    std::string file;
    std::vector<std::string> lines;
};

// Reads the document from the source directory, not from the copied tree. Malformed markers are
// reported as failures of the calling test, and reading goes on so that later excerpts are still
// collected.
std::vector<Excerpt> excerpts_of(const std::string& document) {
    const std::string marker = "<!-- excerpt: ";
    const std::vector<std::string> lines = split_lines(read_file(source_dir / document));
    std::vector<Excerpt> excerpts;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!starts_with(lines[i], marker)) continue;
        Excerpt excerpt{document, static_cast<int>(i + 1), {}, {}};
        const auto end = lines[i].find(" -->");
        EXPECT_NE(end, std::string::npos) << document << ":" << i + 1 << ": marker without its end";
        // If the end of the marker is absent, the count is huge and the rest of the line becomes
        // the name; the failure is already recorded above.
        excerpt.file = lines[i].substr(marker.size(), end - marker.size());
        EXPECT_TRUE(i + 1 < lines.size() && lines[i + 1] == "```")
            << document << ":" << i + 1 << ": the marker must stand right above a fenced block";
        // Line i + 1 is the opening fence, so the quoted text begins at i + 2.
        std::size_t j = i + 2;
        for (; j < lines.size() && lines[j] != "```"; ++j) excerpt.lines.push_back(lines[j]);
        EXPECT_LT(j, lines.size()) << document << ":" << i + 1 << ": fenced block without its end";
        EXPECT_FALSE(excerpt.lines.empty()) << document << ":" << i + 1 << ": empty excerpt";
        excerpts.push_back(excerpt);
        // Continues after the closing fence, so a marker quoted inside a block is not taken for a
        // marker.
        i = j;
    }
    return excerpts;
}

// Lines are compared whole and must be adjacent. An empty run is found in any text, which is why
// excerpts_of reports empty excerpts itself.
bool contains_run_of_lines(const std::vector<std::string>& text, const std::vector<std::string>& run) {
    if (run.size() > text.size()) return false;
    for (std::size_t start = 0; start + run.size() <= text.size(); ++start) {
        std::size_t k = 0;
        while (k < run.size() && text[start + k] == run[k]) ++k;
        if (k == run.size()) return true;
    }
    return false;
}

TEST_F(ExampleRun, EveryExcerptIsWhatTheRunWrote) {
    int checked = 0;
    for (const char* document : {"README.md", "docs/guide.md"}) {
        for (const Excerpt& excerpt : excerpts_of(document)) {
            const std::string* content = output(excerpt.file);
            // A missing file is reported and skipped, so the other excerpts are still compared.
            if (content == nullptr) {
                ADD_FAILURE() << excerpt.document << ":" << excerpt.line << ": the run writes no file " << excerpt.file;
                continue;
            }
            EXPECT_TRUE(contains_run_of_lines(split_lines(*content), excerpt.lines))
                << excerpt.document << ":" << excerpt.line << ": the excerpt of " << excerpt.file
                << " is not what the example run wrote (mind tabs and blanks at line ends)";
            ++checked;
        }
    }
    // Without this the test would pass if no marker were recognised at all.
    EXPECT_GT(checked, 0);
}

TEST_F(ExampleRun, ReadmeQuotesEveryOutputFile) {
    std::set<std::string> quoted;
    // A set, because the README may quote the same file more than once.
    for (const Excerpt& excerpt : excerpts_of("README.md")) quoted.insert(excerpt.file);
    for (const std::string& name : output_names_) EXPECT_EQ(quoted.count(name), 1u) << "no excerpt of " << name;
}

TEST_F(ExampleRun, GuideQuotesTheStatisticsAndLikelihoodFiles) {
    std::set<std::string> quoted;
    for (const Excerpt& excerpt : excerpts_of("docs/guide.md")) quoted.insert(excerpt.file);
    // Index 0 is the "stat" file and index 4 the "lik" file, in the order SetUpTestSuite lists
    // them.
    EXPECT_EQ(quoted.count(output_names_[0]), 1u);
    EXPECT_EQ(quoted.count(output_names_[4]), 1u);
}

TEST(ExcerptMatch, LinesMustStandTogetherAndWhole) {
    const std::vector<std::string> text = {"a", "b ", "c", "d"};
    EXPECT_TRUE(contains_run_of_lines(text, {"b ", "c"}));
    EXPECT_TRUE(contains_run_of_lines(text, {"d"}));
    // Fails only for the blank after "b" in the text: blanks at line ends count.
    EXPECT_FALSE(contains_run_of_lines(text, {"b", "c"}));
    EXPECT_FALSE(contains_run_of_lines(text, {"a", "c"}));
    // The run would reach past the last line of the text.
    EXPECT_FALSE(contains_run_of_lines(text, {"c", "d", ""}));
}

}  // namespace
}  // namespace morvanti::testing
