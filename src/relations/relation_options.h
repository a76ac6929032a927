#pragma once

namespace morvanti {

// What the near searches of the report allow and require.
struct RelationOptions {
    int mismatches = 1;  // loci allowed to fail (K), 0 to 5
    int min_loci = 0;    // fewest loci compared (pairs, duos) or passing (trios) (M)
    int threads = 1;     // at least 1
};

}  // namespace morvanti
