/*
 * Copies each locus's stored allele frequencies, cut to its first coded_alleles entries, into a
 * table; at least that many must be stored.
 */
#include "relations/frequency_table.h"

#include "relations/chance.h"

namespace morvanti {

FrequencyTable observed_frequencies(const GenotypeData& data) {
    FrequencyTable table;
    for (int k = 0; k < data.locus_count; ++k) {
        const LocusTable& locus = data.loci[static_cast<std::size_t>(k)];
        table.by_locus.emplace_back(locus.frequencies.begin(), locus.frequencies.begin() + coded_alleles(locus));
    }
    return table;
}

}  // namespace morvanti
