/*
 * Lists clones that share a genotype, by comparing each clone with all clones before it in file
 * order. The work grows with the square of the number of clones.
 */
#include "compare/synonym_list.h"

#include "compare/genotype_mismatch.h"

namespace morvanti {

namespace {

void write_clone(OutputFile& file, const CloneRecord& clone) {
    file.put('(');
    file.put_int(clone.number);
    file.put(")\t");
    file.put_text(clone.name, 20);
}

}  // namespace

void write_synonym_file(const GenotypeData& data, OutputFile& file) {
    // Pairs, not groups: three clones of one genotype give three lines.
    const auto clones = static_cast<std::size_t>(data.clone_count);
    for (std::size_t i = 1; i < clones; ++i) {
        const CloneRecord& later = data.clones[i];
        for (std::size_t j = 0; j < i; ++j) {
            const CloneRecord& earlier = data.clones[j];
            // Clones without a single comparable position do not count as the same genotype, so
            // they give no line.
            if (!same_genotype(later, earlier)) continue;
            write_clone(file, later);
            file.put(" - ");
            write_clone(file, earlier);
            file.put('\n');
        }
    }
}

}  // namespace morvanti
