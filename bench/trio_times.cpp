// Times the two trio searches on one data file of any size, with their peak
// memory: the exact search that writes the parents and likelihood files
// (texts formatted but not written), and the near search of the report, as
// a list and handed to a visitor.
//
//   trio_times DATA.csv [K [THREADS]] [--no-exact] [--no-near]
//
// K defaults to 1, THREADS to 1. The times go to standard error as
// "name seconds count" lines (the count of trios found), then the peak
// resident memory of the process in MB. The file is read with the report's
// limits, so it may hold more clones than morvanti reads.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "data/data_reader.h"
#include "format/output_file.h"
#include "parentage/trio_search.h"
#include "relations/trio_matches.h"
#include "stats/allele_frequencies.h"

namespace {

template <typename Step>
void timed(const char* name, Step step) {
    const auto start = std::chrono::steady_clock::now();
    const std::size_t found = step();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "%s %.4f %zu\n", name, seconds, found);
}

}  // namespace

int main(int argc, char** argv) {
    std::string path;
    bool exact = true;
    bool near = true;
    int numbers[2] = {1, 1};
    int given = 0;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--no-exact")
            exact = false;
        else if (arg == "--no-near")
            near = false;
        else if (path.empty())
            path = arg;
        else if (given < 2)
            numbers[given++] = std::atoi(arg.c_str());
    }
    if (path.empty()) {
        std::fprintf(stderr, "usage: trio_times DATA.csv [K [THREADS]] [--no-exact] [--no-near]\n");
        return 2;
    }
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 2;
    auto data = std::make_unique<morvanti::GenotypeData>();
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr ||
        morvanti::read_data_file(file, *data, morvanti::REPORT_LIMITS) != morvanti::ReadOutcome::ok) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 2;
    }
    std::fclose(file);
    morvanti::count_allele_copies(*data);
    for (int k = 0; k < data->locus_count; ++k) morvanti::store_allele_frequencies(*data, k);

    const int threads = std::max(numbers[1], 1);
    if (exact) {
        timed("exact_trios", [&] {
            // Files that are never created keep no text.
            morvanti::OutputFile parents;
            morvanti::OutputFile likelihoods;
            morvanti::OrderedRunSettings settings = morvanti::default_search_settings(*data);
            settings.threads = threads;
            morvanti::search_trios(*data, parents, likelihoods, settings);
            return std::size_t{0};
        });
    }
    if (near) {
        const morvanti::RelationOptions options{numbers[0], (data->locus_count + 1) / 2, threads};
        timed("trio_matches_listed", [&] { return morvanti::find_trio_matches(*data, options).size(); });
        timed("trio_matches_visited", [&] {
            std::size_t count = 0;
            morvanti::visit_trio_matches(*data, options, [&](const morvanti::TrioMatch&) { ++count; });
            return count;
        });
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr, "peak_memory_mb %.1f\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
