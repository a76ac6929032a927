#include "report/report_analysis.h"

#include "checks/input_checks.h"
#include "relations/chance.h"
#include "relations/chance_sums.h"
#include "relations/duos.h"
#include "relations/near_identity.h"
#include "relations/near_trios.h"
#include "relations/permutation_null.h"
#include "relations/relation_scores.h"
#include "relations/synonym_folding.h"
#include "report/progress_bar.h"

namespace morvanti {

void analyse_collection(ReportContents& contents, bool shown) {
    const GenotypeData& data = *contents.data;
    {
        StepProgress progress(shown, "chances");
        contents.chances = locus_chances(data);
    }
    const RelationOptions& options = contents.options;
    {
        StepProgress progress(shown, "near-identical pairs");
        contents.pairs = find_near_identical_pairs(data, options);
        contents.groups = synonym_groups(contents.pairs);
        contents.folded = fold_synonyms(data, contents.groups);
        contents.folded_chances = locus_chances(data, contents.folded.frequencies);
        score_pairs(contents.pairs, data, contents.folded.frequencies, contents.folded_chances, contents.error_rate,
                    options.threads);
    }
    const GenotypeData& folded = *contents.folded.data;
    {
        StepProgress progress(shown, "single parents");
        contents.duos = find_duos(folded, options);
        score_duos(contents.duos, contents.folded, options, contents.error_rate);
    }
    {
        StepProgress progress(shown, "near-miss trios");
        contents.trios = find_near_trios(folded, options);
        score_trios(contents.trios, contents.folded, options, contents.error_rate);
    }
    {
        StepProgress progress(shown, "chances over the tested");
        contents.run_chances = run_chances(present_masks(data), present_masks(folded), contents.folded_chances,
                                           options, contents.null_settings.seed);
    }
    if (contents.null_settings.permutations > 0) {
        StepProgress progress(shown, "permutation null");
        contents.null = permutation_null(data, folded, contents.folded.frequencies, options, contents.null_settings,
                                         duo_lods(contents.duos), trio_lods(contents.trios));
        rate_discoveries(contents.duos, contents.trios, contents.null);
    }
    {
        StepProgress progress(shown, "input checks");
        contents.checks = check_input(data, contents.data_path);
    }
}

}  // namespace morvanti
