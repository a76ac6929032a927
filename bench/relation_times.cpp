// Times the near searches of the report on one data file.
//
//   relation_times DATA.csv [K [THREADS]] [--no-trios] [--repeat N]
//
// K defaults to 1, THREADS to 1, M to half of the loci rounded up. The times
// go to standard error as "name seconds count" lines (the count of items
// found; with --repeat, the shortest of N runs of each step); the reader's
// progress messages go to /dev/null.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "data/data_reader.h"
#include "relations/chance.h"
#include "relations/duos.h"
#include "relations/near_identity.h"
#include "relations/near_trios.h"
#include "stats/allele_frequencies.h"

namespace {

int repeats = 1;

template <typename Step>
void timed(const char* name, Step step) {
    double shortest = 0;
    std::size_t found = 0;
    for (int r = 0; r < repeats; ++r) {
        const auto start = std::chrono::steady_clock::now();
        found = step();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (r == 0 || seconds < shortest) shortest = seconds;
    }
    std::fprintf(stderr, "%s %.4f %zu\n", name, shortest, found);
}

}  // namespace

int main(int argc, char** argv) {
    std::string path;
    bool trios = true;
    int numbers[2] = {1, 1};
    int given = 0;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--no-trios")
            trios = false;
        else if (arg == "--repeat" && a + 1 < argc)
            repeats = std::max(1, std::atoi(argv[++a]));
        else if (path.empty())
            path = arg;
        else if (given < 2)
            numbers[given++] = std::atoi(arg.c_str());
    }
    if (path.empty()) {
        std::fprintf(stderr, "usage: relation_times DATA.csv [K [THREADS]] [--no-trios] [--repeat N]\n");
        return 2;
    }
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 2;
    auto data = std::make_unique<morvanti::GenotypeData>();
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr || morvanti::read_data_file(file, *data, morvanti::REPORT_LIMITS) != morvanti::ReadOutcome::ok) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 2;
    }
    std::fclose(file);
    morvanti::count_allele_copies(*data);
    for (int k = 0; k < data->locus_count; ++k) morvanti::store_allele_frequencies(*data, k);

    const morvanti::RelationOptions options{numbers[0], (data->locus_count + 1) / 2, numbers[1]};
    timed("near_identical_pairs", [&] { return morvanti::find_near_identical_pairs(*data, options).size(); });
    timed("duos", [&] { return morvanti::find_duos(*data, options).size(); });
    timed("chances", [&] { return morvanti::locus_chances(*data).size(); });
    if (trios) {
        timed("near_trios", [&] {
            std::size_t count = 0;
            morvanti::visit_near_trios(*data, options, [&](const morvanti::NearTrio&) { ++count; });
            return count;
        });
    }
    return 0;
}
