#pragma once

#include "data/genotype_data.h"
#include "format/output_file.h"

namespace morvanti {

// Always in the current working directory, whatever the data file's path.
inline constexpr const char* MICROSAT_FILE_NAME = "microsat.dat";

// One line "number locus size" for every present allele at the header's loci.
void write_microsat_file(const GenotypeData& data, OutputFile& file);

}  // namespace morvanti
