#pragma once

// Report contents for the tests of the page and the pedigree: the example data
// read, coded and counted as the report program does, with the relations of
// the example as its README lists them, and small data sets made in place.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "data/data_reader.h"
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
    for (int locus = 0; locus < data.locus_count; ++locus)
        if (data.loci[static_cast<std::size_t>(locus)].gene_count > 0) store_allele_frequencies(data, locus);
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
    return trio;
}

inline Duo duo(int a, int b, double ratio) {
    Duo d;
    d.first = std::min(a, b);
    d.second = std::max(a, b);
    d.compared = 0x3FF;
    d.ratio = ratio;
    d.expected_parents_of_first = 0.02;
    d.expected_parents_of_second = 0.03;
    return d;
}

// The example with its three synonym groups, three trios and the six
// parent-offspring pairs of those trios as its duos.
inline std::unique_ptr<OwnedContents> example_contents() {
    auto owned = std::make_unique<OwnedContents>();
    std::FILE* file = std::fopen(example_path().c_str(), "r");
    if (file == nullptr) throw std::runtime_error("cannot open " + example_path());
    const ReadOutcome outcome = read_data_file(file, *owned->data);
    std::fclose(file);
    if (outcome != ReadOutcome::ok) throw std::runtime_error("cannot read " + example_path());
    store_frequencies(*owned->data);
    const OwnedContents& o = *owned;
    ReportContents& c = owned->contents;
    c.data_path = "examples/accessions.csv";
    c.run_date = "2026-12-30T08:00:00";
    c.options.mismatches = 1;
    c.options.min_loci = 5;
    c.data = owned->data.get();
    c.chances.resize(static_cast<std::size_t>(o.data->locus_count));
    c.expected = {7.4e5, 780, 780, 0.012, 0.31, 1.3e-10};
    for (const auto& [later, earlier] :
         {std::pair{"Nera di Colle", "Fiorella"}, std::pair{"Rossetta di Valle", "Zelinda"},
          std::pair{"Acc. 1215", "Nocellina"}}) {
        IdentityPair pair;
        pair.first = o.position(earlier);
        pair.second = o.position(later);
        pair.compared = 0x3FF;
        pair.listed_as_synonyms = true;
        pair.chance_unrelated = 1.7e-13;
        pair.chance_sibs = 3.2e-5;
        c.pairs.push_back(pair);
        c.groups.push_back({{pair.first, pair.second}});
    }
    c.trios = {exact_trio(o.position("Lucortensia"), o.position("Lucente"), o.position("Ortensia"), 2.1e6),
               exact_trio(o.position("Dorina"), o.position("Doralba"), o.position("Uvalba"), 3.37e7),
               exact_trio(o.position("Doralba Tardiva"), o.position("Doralba"), o.position("Fumosa"), 8.8e5)};
    for (const NearTrio& trio : std::vector<NearTrio>(c.trios)) {
        c.duos.push_back(duo(trio.parent1, trio.offspring, 120));
        c.duos.push_back(duo(trio.parent2, trio.offspring, 95));
    }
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
