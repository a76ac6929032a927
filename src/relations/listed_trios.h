#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "relations/discovery_rate.h"
#include "relations/near_trios.h"
#include "relations/relation_options.h"
#include "relations/synonym_folding.h"
#include "relations/trio_matches.h"

namespace morvanti {

// What reading a listed trio again needs; made by list_trios.
struct TrioReading;

// The near trios of a collection as the report lists them, strongest first
// by lod (a not-a-number the weakest; ties by offspring, then parent 1, then
// parent 2, by their positions in the data file). On dense data a list runs
// to millions of trios: it holds each trio's match and lod (40 bytes), not
// the trio described (184), and a trio is described and scored again
// whenever it is read.
struct ListedTrios {
    std::vector<TrioMatch> matches;    // folded positions, in list order
    std::vector<double> lods;          // in list order
    std::vector<DiscoveryRate> rates;  // in list order; empty without a null
    std::size_t exact = 0;             // trios that fail nowhere
    std::shared_ptr<const TrioReading> reading;
    std::vector<NearTrio> held;  // a list given whole (held_trios); then no matches
};

// The near trios of the folded collection (as find_near_trios finds them),
// scored with the error rate, in list order. The list refers to the folded
// genotypes, which must outlive it.
ListedTrios list_trios(const FoldedCollection& folded, const RelationOptions& options, double error_rate);

// Trios given whole and already scored (positions of the data file), put in
// list order: for lists made by hand.
ListedTrios held_trios(std::vector<NearTrio> trios);

std::size_t trio_count(const ListedTrios& list);
bool trio_exact(const ListedTrios& list, std::size_t at);

// The trios at positions [from, to) of the list, described, scored and given
// their false-discovery rates, handed to `visit` in list order; they are
// described in blocks on the threads of the list's options.
void read_trios(const ListedTrios& list, std::size_t from, std::size_t to,
                const std::function<void(const NearTrio&)>& visit);

// The trios at the given positions of the list, in the order given.
std::vector<NearTrio> trios_at(const ListedTrios& list, const std::vector<std::size_t>& positions);

}  // namespace morvanti
