#pragma once

// The likelihood block of one trio in its plain form, written line by line as
// the layout reads: the reference the fast block writer is checked against.
#include "data/genotype_data.h"
#include "format/text_buffer.h"

namespace morvanti::reference {

void write_trio_likelihoods(const GenotypeData& data, const CloneRecord& parent1, const CloneRecord& parent2,
                            const CloneRecord& offspring, TextBuffer& file);

}  // namespace morvanti::reference
