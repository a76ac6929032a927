/*
 * Looks for allele sizes that do not fit the rest of their locus, by distance and by repeat
 * pattern. Both checks work on the locus tables filled by allele coding, where an allele is an
 * index into ascending sizes with a copy count beside it, and both need a usable repeat step. They
 * weigh sizes by copies, so a rare size cannot define what is normal. size_finding ties each
 * result to the first clone that carries the allele.
 */
#include "checks/size_checks.h"

#include <cmath>
#include <map>
#include <string>

#include "relations/near_trios.h"

namespace morvanti {
namespace {

// The first clone that writes allele `a` at locus k, -1 for none.
int first_with(const GenotypeData& data, int k, int a) {
    for (int i = 0; i < data.clone_count; ++i)
        if (carries(data.clones[static_cast<std::size_t>(i)].alleles[static_cast<std::size_t>(k)], a)) return i;
    return -1;
}

std::string copies_text(int copies) { return std::to_string(copies) + (copies == 1 ? " copy" : " copies"); }

InputCheck size_finding(const GenotypeData& data, int k, int a, const char* code) {
    const int first = first_with(data, k, a);
    InputCheck check;
    check.check = code;
    check.line = first >= 0 ? first + 2 : 0;
    check.clone = first;
    check.locus = k;
    return check;
}

}  // namespace

void check_size_outliers(const GenotypeData& data, std::vector<InputCheck>& checks) {
    for (int k = 0; k < data.locus_count; ++k) {
        const LocusTable& locus = data.loci[static_cast<std::size_t>(k)];
        const int step = repeat_step(locus);
        if (step < 1) continue;
        // The sizes above 0, ascending, with their copies.
        std::vector<int> at;
        int total = 0;
        for (int a = 0; a < locus.allele_count; ++a) {
            if (locus.allele_sizes[static_cast<std::size_t>(a)] <= 0) continue;
            at.push_back(a);
            total += locus.copy_counts[static_cast<std::size_t>(a)];
        }
        // A single size has nothing to lie far from.
        if (at.size() < 2) continue;
        // Rounds up, so that the share is really reached: 11 copies give 9.9 and need 10. The
        // small subtraction keeps a product that floating point puts just above a whole number
        // from asking for one copy more.
        const auto need = static_cast<int>(std::ceil(CORE_SHARE * total - 1e-9));
        const auto size = [&](std::size_t i) { return locus.allele_sizes[static_cast<std::size_t>(at[i])]; };
        const auto copies = [&](std::size_t i) { return locus.copy_counts[static_cast<std::size_t>(at[i])]; };
        // The narrowest window of sizes [low, high] with at least `need` copies.
        std::size_t low = 0;
        // Starts with the whole range, which holds all copies, so a valid window exists before the
        // search begins.
        std::size_t high = at.size() - 1;
        int held = total;
        for (std::size_t from = 0; from < at.size(); ++from) {
            int sum = 0;
            for (std::size_t to = from; to < at.size(); ++to) {
                sum += copies(to);
                // For a given start, the first end that reaches `need` gives the narrowest window,
                // since sizes ascend and going on would only widen it; hence the break below.
                if (sum < need) continue;
                const int width = size(to) - size(from);
                const int best = size(high) - size(low);
                // Starts are tried from the smallest size up, so a window equal in both width and
                // copies does not replace the lower one already found.
                if (width < best || (width == best && sum > held)) {
                    low = from;
                    high = to;
                    held = sum;
                }
                break;
            }
        }
        // With a step of 2 the margin is 10: for a core of 100 to 110, size 120 is still accepted
        // and 121 is an outlier. The same holds below, where 90 passes and 89 does not.
        const int margin = OUTLIER_STEPS * step;
        for (std::size_t i = 0; i < at.size(); ++i) {
            const bool below = size(i) < size(low) - margin;
            const bool above = size(i) > size(high) + margin;
            if (!below && !above) continue;
            InputCheck check = size_finding(data, k, at[i], "size_outlier");
            // Measured from the nearer end of the core, so the distance in the message is positive
            // on both sides.
            const int distance = below ? size(low) - size(i) : size(i) - size(high);
            check.detail = "size " + std::to_string(size(i)) + " (" + copies_text(copies(i)) + ") lies " +
                           std::to_string(distance) + (below ? " below " : " above ") + "the sizes " +
                           std::to_string(size(low)) + " to " + std::to_string(size(high)) + " that hold " +
                           std::to_string(held) + " of the " + std::to_string(total) +
                           " copies, more than " + std::to_string(OUTLIER_STEPS) + " repeat steps of " +
                           std::to_string(step);
            check.advice =
                "check the size: a size far from all others is often a typing slip (a digit wrong or missing) or "
                "a size from another locus";
            checks.push_back(std::move(check));
        }
    }
}

void check_ladder(const GenotypeData& data, std::vector<InputCheck>& checks) {
    for (int k = 0; k < data.locus_count; ++k) {
        const LocusTable& locus = data.loci[static_cast<std::size_t>(k)];
        const int step = repeat_step(locus);
        // With a step of 1 every size has remainder 0, and nothing could be off the ladder.
        if (step < 2) continue;
        std::map<int, int> copies_of_remainder;
        int total = 0;
        for (int a = 0; a < locus.allele_count; ++a) {
            const int size = locus.allele_sizes[static_cast<std::size_t>(a)];
            if (size <= 0) continue;
            // Sizes of 0 and below must stay out of this sum: a negative size would give a
            // negative remainder and a ladder of its own.
            copies_of_remainder[size % step] += locus.copy_counts[static_cast<std::size_t>(a)];
            total += locus.copy_counts[static_cast<std::size_t>(a)];
        }
        int ladder = 0;
        // Starting below 0 lets the first remainder win even with no copies. The map runs by
        // ascending remainder and the comparison is strict, so the smallest one wins a tie.
        int most = -1;
        for (const auto& [remainder, copies] : copies_of_remainder)
            if (copies > most) {
                most = copies;
                ladder = remainder;
            }
        for (int a = 0; a < locus.allele_count; ++a) {
            const int size = locus.allele_sizes[static_cast<std::size_t>(a)];
            const int copies = locus.copy_counts[static_cast<std::size_t>(a)];
            // With step 2 and most copies at 100 and 102, the ladder is remainder 0, and 105 with
            // remainder 1 goes on to the share test.
            if (size <= 0 || size % step == ladder) continue;
            // Exactly the share is not enough to be spared: of 50 copies, a size with 10 is
            // reported and one with 11 is not. The share is taken per size, not per remainder.
            if (static_cast<double>(copies) > MAJOR_SHARE * total) continue;
            InputCheck check = size_finding(data, k, a, "off_ladder");
            check.detail = "size " + std::to_string(size) + " (" + copies_text(copies) +
                           ") is off the ladder of repeat step " + std::to_string(step) +
                           (check.clone >= 0 ? ", first written by " + clone_text(data, check.clone) : "");
            check.advice =
                "check the binning of this size: a size between two ladder steps is often a mis-called or "
                "unbinned fragment";
            checks.push_back(std::move(check));
        }
    }
}

}  // namespace morvanti
