#include "compare/microsat_export.h"

namespace morvanti {

namespace {

// A negative value is a missing allele or a negative number kept as read.
void write_allele(OutputFile& file, const CloneRecord& clone, const LocusTable& locus, std::int32_t allele) {
    if (allele < 0) return;
    file.put_int(clone.number);
    file.put(' ');
    file.put(locus.name);
    file.put(' ');
    file.put_int(locus.allele_sizes[static_cast<std::size_t>(allele)]);
    file.put('\n');
}

}  // namespace

void write_microsat_file(const GenotypeData& data, OutputFile& file) {
    // Pairs beyond the header's loci are left out.
    const auto clones = static_cast<std::size_t>(data.clone_count);
    const auto loci = static_cast<std::size_t>(data.locus_count);
    for (std::size_t i = 0; i < clones; ++i) {
        const CloneRecord& clone = data.clones[i];
        for (std::size_t k = 0; k < loci; ++k) {
            const LocusTable& locus = data.loci[k];
            write_allele(file, clone, locus, clone.alleles[k].first);
            write_allele(file, clone, locus, clone.alleles[k].second);
        }
    }
}

}  // namespace morvanti
