#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "data/genotype_data.h"
#include "data/locus_mask.h"
#include "parentage/relationship_ratios.h"
#include "relations/discovery_rate.h"
#include "relations/relation_options.h"
#include "relations/trio_matches.h"

namespace morvanti {

// Why a trio fails at one locus, as far as the genotypes can tell.
enum class FailureCause : std::uint8_t {
    null_allele,  // a parent and the offspring both homozygous, no allele shared
    repeat_step,  // an unsupplied offspring allele one repeat step from the completing parent's allele
    mismatch,     // anything else
};

// The cause as the tables write it: "null allele", "one repeat step" or
// "mismatch".
const char* failure_cause_text(FailureCause cause);

struct FailingLocus {
    int locus = 0;
    FailureCause cause = FailureCause::mismatch;
};

// The failing loci of a trio, held in the trio itself: at most K of them,
// and K is 5 at the most. Lists of near trios run to millions, where a list
// on the heap for each would cost more than the trio.
class FailingLoci {
   public:
    static constexpr std::size_t CAPACITY = 8;

    FailingLoci() = default;
    FailingLoci(std::initializer_list<FailingLocus> loci) {
        for (const FailingLocus& locus : loci) push_back(locus);
    }

    // Throws std::length_error beyond CAPACITY.
    void push_back(const FailingLocus& failing);
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    FailingLocus operator[](std::size_t at) const { return {loci_[at], static_cast<FailureCause>(causes_[at])}; }

    class Iterator {
       public:
        using value_type = FailingLocus;
        using difference_type = std::ptrdiff_t;
        Iterator(const FailingLoci* loci, std::size_t at) : loci_(loci), at_(at) {}
        FailingLocus operator*() const { return (*loci_)[at_]; }
        Iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator==(const Iterator& other) const { return at_ == other.at_; }

       private:
        const FailingLoci* loci_;
        std::size_t at_;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, count_}; }

   private:
    std::array<std::uint8_t, CAPACITY> loci_{};
    std::array<std::uint8_t, CAPACITY> causes_{};
    std::uint8_t count_ = 0;
};

// A trio (positions; parents unordered, parent1 < parent2) that fails the
// exclusion test at 0 to K compared loci and passes at least M.
struct NearTrio {
    int parent1 = 0;
    int parent2 = 0;
    int offspring = 0;
    LocusMask compared = 0;
    // The five combined ratios over the passing loci, with the observed
    // frequencies and with their 95% upper limits.
    // parent1 is parent (1) of the ratios. A passing locus at which one of
    // the six alleles is no allele index (an other negative value) has no
    // frequencies: it leaves the products alone and is listed in `unrated`.
    RelationshipRatios observed;  // 1s without a rated locus
    RelationshipRatios upper;
    LocusMask unrated = 0;
    // Filled by the scoring of the list (score_trio): the expected number
    // of unrelated parent pairs of the collection that fit this offspring as
    // well, the lod under the error model over
    // every compared locus, whether the three clones also pass with another
    // of them as the offspring (open), whether the offspring is listed as a
    // parent of one of its parents, the synonym groups (-1 for none) and the
    // false-discovery rate.
    double expected_pairs = 0;
    double lod = 0;
    DiscoveryRate rate;
    int offspring_group = -1;
    int parent1_group = -1;
    int parent2_group = -1;
    FailingLoci failing;  // ascending loci
    // morvanti writes this trio in its parents file: it fails nowhere, its
    // three clones are typed and differ pairwise (genotypes_differ).
    bool in_parents_file = false;
    bool direction_open = false;
    bool reciprocal = false;
};

// What describing a trio needs of the data (frequencies stored), made once
// for a list: the data, the repeat step of each locus and the 95% upper
// limit of each allele's frequency.
struct TrioContext {
    const GenotypeData* data = nullptr;
    std::vector<int> steps;
    std::vector<std::vector<double>> limits;
};
TrioContext trio_context(const GenotypeData& data);

// The trio of a match of the trio search (see trio_matches.h), its scores
// left unset: failing loci and their causes, the ratios and the flag of the
// parents file. `trio` is overwritten whole.
void describe_trio(const TrioContext& context, const TrioMatch& match, NearTrio& trio);

// Frequencies must be stored. A trio needs one passing locus at least, also
// when M is 0 (so morvanti's trios without any compared locus are not listed).
// Trios ordered by parent1, parent2, offspring.
std::vector<NearTrio> find_near_trios(const GenotypeData& data, const RelationOptions& options);

// The same trios in the same order, handed to `visit` one by one without
// holding all of them (only the 32-byte matches they are made from, which
// the search sorts first): for lists of millions (dense data, large K).
// `count`, where given, is told how many there are before the first visit.
void visit_near_trios(const GenotypeData& data, const RelationOptions& options,
                      const std::function<void(const NearTrio&)>& visit,
                      const std::function<void(std::size_t)>& count = {});

// The repeat step of a locus: the most common difference between neighbouring
// allele sizes of its table; of equally common differences the smallest (a
// larger one is often a multiple with an allele unseen between). 0 with fewer
// than two sizes.
int repeat_step(const LocusTable& locus);

// The cause of a failing locus, tested in this order:
// - null_allele: the offspring and a parent are both homozygous, for
//   different alleles;
// - repeat_step: one parent carries one offspring allele, and the other
//   offspring allele, which the other parent would have to supply, lies
//   exactly one repeat step (step above 0) from an allele of that other
//   parent, in sizes;
// - mismatch: anything else.
// Sizes are those of the allele table; a value that is no allele index counts
// as the size it was read as.
FailureCause failure_cause(const LocusTable& locus, int step, const AllelePair& parent1, const AllelePair& parent2,
                           const AllelePair& offspring);

}  // namespace morvanti
