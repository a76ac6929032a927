// Times each step of a run on one data file, and the trio search against its
// plain form (the reference kept in the tests) and against that form with
// printf-style number formatting.
//
//   step_times DATA.csv [--reference]
//
// The run's progress messages go to /dev/null; the times go to standard error
// as "name seconds" lines. Output files are written into a scratch directory.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "compare/microsat_export.h"
#include "compare/synonym_list.h"
#include "data/data_reader.h"
#include "format/console.h"
#include "parentage/trio_search.h"
#include "printf_search.h"
#include "reference_search.h"
#include "stats/statistics_report.h"

namespace {

using morvanti::OutputFile;

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each step starts with the page cache written back, so that the files of
// one step do not slow down the next.
template <typename Step>
double timed(Step step) {
    ::sync();
    const auto start = std::chrono::steady_clock::now();
    step();
    return seconds_since(start);
}

void report(const char* step, double seconds) { std::fprintf(stderr, "%s %.4f\n", step, seconds); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: step_times DATA.csv [--reference]\n");
        return 2;
    }
    const bool with_reference = argc > 2 && std::string(argv[2]) == "--reference";
    const auto scratch = std::filesystem::temp_directory_path() / ("morvanti-steps-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 2;
    const auto in_scratch = [&](const char* name) { return (scratch / name).string(); };

    auto data = std::make_unique<morvanti::GenotypeData>();
    report("reading", timed([&] {
               std::FILE* file = std::fopen(argv[1], "r");
               if (file == nullptr ||
                   morvanti::read_data_file(file, *data, morvanti::MORVANTI_LIMITS) != morvanti::ReadOutcome::ok) {
                   std::fprintf(stderr, "cannot read %s\n", argv[1]);
                   std::exit(2);
               }
               std::fclose(file);
           }));
    report("statistics", timed([&] {
               OutputFile file;
               file.create(in_scratch("data.stat"));
               morvanti::write_lists(*data, file);
               morvanti::write_statistics(*data, file);
           }));
    report("microsat", timed([&] {
               OutputFile file;
               file.create(in_scratch("microsat.dat"));
               morvanti::write_microsat_file(*data, file);
           }));
    report("synonyms", timed([&] {
               OutputFile file;
               file.create(in_scratch("data.syn"));
               morvanti::write_synonym_file(*data, file);
           }));
    // Files that are never created keep no text: the search and the
    // formatting of the likelihood blocks, without the writing.
    const double searching = timed([&] {
        OutputFile parents;
        OutputFile likelihoods;
        morvanti::search_trios(*data, parents, likelihoods);
    });
    // A search into the parents and likelihood files named by `prefix`.
    using Search = void (*)(const morvanti::GenotypeData&, OutputFile&, OutputFile&);
    const auto search_into = [&](const std::string& prefix, Search search) {
        return timed([&] {
            OutputFile parents;
            OutputFile likelihoods;
            parents.create(in_scratch((prefix + ".par").c_str()));
            likelihoods.create(in_scratch((prefix + ".lik").c_str()));
            search(*data, parents, likelihoods);
        });
    };
    const double with_files = search_into("data", morvanti::search_trios);
    report("trio_search_and_formatting", searching);
    report("likelihood_writing", with_files - searching);
    report("trio_search_total", with_files);
    std::fprintf(stderr, "likelihood_bytes %llu\n",
                 static_cast<unsigned long long>(std::filesystem::file_size(scratch / "data.lik")));
    if (with_reference) {
        report("reference_search", search_into("reference", morvanti::reference::search_trios));
        report("printf_reference_search", search_into("printf", morvanti::bench::printf_search_trios));
        const bool same = std::system(("cmp -s " + in_scratch("reference.lik") + " " + in_scratch("data.lik") +
                                       " && cmp -s " + in_scratch("reference.par") + " " + in_scratch("data.par"))
                                          .c_str()) == 0;
        std::fprintf(stderr, "identical_to_reference %s\n", same ? "yes" : "NO");
    }
    std::filesystem::remove_all(scratch);
    return 0;
}
