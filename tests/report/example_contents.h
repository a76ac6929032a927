#pragma once

// Report contents for the tests of the page and the pedigree: the example data
// read and searched as the report program does, and small data sets made in
// place with relations set by hand.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "checks/input_checks.h"
#include "data/data_reader.h"
#include "relations/chance.h"
#include "relations/duos.h"
#include "relations/near_identity.h"
#include "relations/listed_trios.h"
#include "relations/near_trios.h"
#include "report/report_analysis.h"
#include "report/report_contents.h"
#include "stats/allele_frequencies.h"

namespace morvanti::testing {

struct OwnedContents {
    std::unique_ptr<GenotypeData> data = std::make_unique<GenotypeData>();
    ReportContents contents;

    int position(const std::string& name) const {
        for (int i = 0; i < data->clone_count; ++i)
            if (data->clones[static_cast<std::size_t>(i)].name == name) return i;
        throw std::runtime_error("no clone " + name);
    }
};

inline void store_frequencies(GenotypeData& data) {
    count_allele_copies(data);
    for (int locus = 0; locus < data.locus_count; ++locus) store_allele_frequencies(data, locus);
}

inline std::string example_path() { return std::string(MORVANTI_SOURCE_DIR) + "/examples/accessions.csv"; }

inline NearTrio exact_trio(int offspring, int parent1, int parent2, double xxy) {
    NearTrio trio;
    trio.offspring = offspring;
    trio.parent1 = std::min(parent1, parent2);
    trio.parent2 = std::max(parent1, parent2);
    trio.compared = 0x3FF;
    trio.observed.values = {xxy, xxy / 300, 40, xxy / 4000, 20};
    trio.upper.values = {xxy / 2000, xxy / 20000, 16, xxy / 150000, 9};
    trio.in_parents_file = true;
    trio.expected_pairs = 1.5e-4;
    trio.lod = std::log(xxy);
    return trio;
}

// Every trio of a list, read in list order.
inline std::vector<NearTrio> all_trios(const ListedTrios& list) {
    std::vector<NearTrio> trios;
    read_trios(list, 0, trio_count(list), [&](const NearTrio& trio) { trios.push_back(trio); });
    return trios;
}

// The list with more trios made by hand, held whole.
inline void add_trios(ListedTrios& list, const std::vector<NearTrio>& more) {
    std::vector<NearTrio> trios = all_trios(list);
    trios.insert(trios.end(), more.begin(), more.end());
    list = held_trios(std::move(trios));
}

inline Duo duo(int a, int b, double ratio) {
    Duo d;
    d.first = std::min(a, b);
    d.second = std::max(a, b);
    d.compared = 0x3FF;
    d.ratio = ratio;
    d.expected_parents_of_first = 0.02;
    d.expected_parents_of_second = 0.03;
    d.score.lod_parent_offspring = std::log(ratio);
    d.score.most_likely = ratio > 1 ? Relationship::parent_offspring : Relationship::unrelated;
    return d;
}

// The example as the report program finds it: read, counted, and analysed
// with K = 1 and M = 5 (half of its 10 loci), the default error rate and
// permutation null.
inline std::unique_ptr<OwnedContents> example_contents() {
    auto owned = std::make_unique<OwnedContents>();
    std::FILE* file = std::fopen(example_path().c_str(), "r");
    if (file == nullptr) throw std::runtime_error("cannot open " + example_path());
    set_reading_listed(false);
    const ReadOutcome outcome = read_data_file(file, *owned->data, REPORT_LIMITS);
    set_reading_listed(true);
    std::fclose(file);
    if (outcome != ReadOutcome::ok) throw std::runtime_error("cannot read " + example_path());
    store_frequencies(*owned->data);
    ReportContents& c = owned->contents;
    c.data_path = example_path();
    c.run_date = "2026-12-30T08:00:00+0000";
    c.options.mismatches = 1;
    c.options.min_loci = 5;
    c.options.threads = 2;
    c.data = owned->data.get();
    analyse_collection(c, false);
    return owned;
}

// A data set of the given clone names without loci, read and counted.
inline std::unique_ptr<OwnedContents> named_clones(const std::vector<std::string>& names) {
    auto owned = std::make_unique<OwnedContents>();
    owned->data->clone_count = static_cast<std::int32_t>(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        owned->data->clones[i].name = names[i];
        owned->data->clones[i].number = static_cast<std::int32_t>(100 + i);
    }
    owned->contents.data = owned->data.get();
    owned->contents.data_path = "made.csv";
    owned->contents.run_date = "2026-12-30T08:00:00";
    return owned;
}

}  // namespace morvanti::testing
