/*
 * Runs the analyses of a report one after the other, each reading what earlier ones stored in the
 * shared ReportContents and storing its own result there. Near-identical pairs come first, because
 * the synonym groups made from them give the folded collection that the later searches, tests and
 * assignments work on. The permutation null, the simulation and the check of recorded pedigrees
 * run only when the contents ask for them. The input checks close the run, since they also report
 * what the pedigree check found.
 */
#include "report/report_analysis.h"

#include <algorithm>
#include <string>

#include "assign/assignment_simulation.h"
#include "assign/parent_assignment.h"
#include "checks/input_checks.h"
#include "data/present_loci.h"
#include "parentage/ordered_writer.h"
#include "relations/chance.h"
#include "relations/chance_sums.h"
#include "relations/duos.h"
#include "relations/listed_trios.h"
#include "relations/near_identity.h"
#include "relations/near_trios.h"
#include "relations/permutation_null.h"
#include "relations/relation_scores.h"
#include "relations/synonym_folding.h"
#include "relations/trio_matches.h"
#include "report/progress_bar.h"
#include "stats/hardy_weinberg.h"

namespace morvanti {
namespace {

// The test of Hardy-Weinberg proportions at every locus, on the folded
// collection (copies of one clone are not independent genotypes); each locus
// draws from its own stream of the run's seed, so the threads do not matter.
std::vector<HardyWeinbergTest> test_proportions(const GenotypeData& folded, const RelationOptions& options,
                                                std::uint64_t seed) {
    // A negative locus count would turn into a huge size, so it is raised to 0 and gives an empty
    // result.
    std::vector<HardyWeinbergTest> tests(static_cast<std::size_t>(std::max(folded.locus_count, 0)));
    HardyWeinbergSettings settings;
    settings.seed = seed;
    const auto no_state = [] { return 0; };
    // Each call writes only the element of its own locus in a vector sized beforehand, so the
    // threads need no lock.
    parallel_for<int>(tests.size(), relation_run_settings(options), no_state, [&](std::size_t locus, int) {
        tests[locus] = locus_hardy_weinberg(folded, static_cast<int>(locus), settings);
    });
    return tests;
}

}  // namespace

// The data pointer must be set, as it is followed at once. Each step has a scope of its own: the
// bar's destructor joins its thread and wipes the line before the next bar starts, also when a
// step throws.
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
        // The order is fixed here: the pairs give the groups, the groups the folded collection,
        // and its frequencies the folded chances. Only then can the pairs be scored, although they
        // were found first, since their scores use those frequencies.
        contents.groups = synonym_groups(contents.pairs);
        contents.folded = fold_synonyms(data, contents.groups);
        contents.folded_chances = locus_chances(data, contents.folded.frequencies);
        score_pairs(contents.pairs, data, contents.folded.frequencies, contents.folded_chances, contents.error_rate,
                    options.threads);
    }
    // This refers into contents.folded, which must not be assigned again while the later steps
    // read it.
    const GenotypeData& folded = *contents.folded.data;
    {
        StepProgress progress(shown, "Hardy-Weinberg tests");
        contents.hardy_weinberg = test_proportions(folded, options, contents.null_settings.seed);
    }
    {
        StepProgress progress(shown, "single parents");
        contents.duos = find_duos(folded, options);
        score_duos(contents.duos, contents.folded, options, contents.error_rate);
    }
    {
        StepProgress progress(shown, "near-miss trios");
        contents.trios = list_trios(contents.folded, options, contents.error_rate);
    }
    {
        StepProgress progress(shown, "chances over the tested");
        contents.run_chances = run_chances(present_loci(data), present_loci(folded), contents.folded_chances, options,
                                           contents.null_settings.seed);
    }
    // With 0 permutations no discovery is rated and contents.null stays as it was handed in.
    if (contents.null_settings.permutations > 0) {
        StepProgress progress(shown, "permutation null");
        // The null is given the scores of the real duos and trios, so both lists must be complete
        // by now; the rating below then works on the same two lists.
        contents.null = permutation_null(data, folded, contents.folded.frequencies, options, contents.null_settings,
                                         duo_lods(contents.duos), contents.trios.lods);
        rate_discoveries(contents.duos, contents.trios, contents.null);
    }
    AssignmentOptions assignment;
    assignment.error_rate = contents.error_rate;
    // At least one locus is asked for even when the search allows none: 0 becomes 1, while 5 stays
    // 5.
    assignment.min_loci = std::max(options.min_loci, 1);
    // Per folded clone, the near-identical clones that are not its synonyms.
    const std::vector<std::vector<int>> partners =
        folded_partners(contents.folded, folded_clone_of(contents.folded, data.clone_count), contents.pairs);
    {
        StepProgress progress(shown, "assignments");
        // Near-identical partners are left out, as with an unsampled parent in
        // the simulation.
        contents.assignments =
            assign_collection(folded, contents.folded.frequencies, assignment, options.threads, &partners);
    }
    if (contents.simulation_settings.simulations > 0) {
        StepProgress progress(shown, "simulated offspring");
        // The simulation gets the same partners and assignment options as the real assignments
        // above; a change to one call alone would make the two differ in method.
        contents.simulation = simulate_assignments(folded, contents.folded.frequencies, partners, assignment,
                                                   contents.simulation_settings, options.threads);
    }
    if (contents.pedigree_given) {
        StepProgress progress(shown, "recorded pedigrees");
        // The claims are checked against the results of nearly every earlier step, so this must
        // follow the assignments and the simulation, whose result supplies the confidence deltas.
        const ClaimInputs inputs{data,
                                 contents.groups,
                                 contents.pairs,
                                 contents.folded,
                                 contents.assignments,
                                 confidence_deltas(contents.simulation),
                                 options,
                                 contents.error_rate};
        contents.pedigree = check_claims(contents.claims, inputs);
    }
    {
        StepProgress progress(shown, "input checks");
        // This assignment replaces the whole list, so the pedigree findings can only be appended
        // after it.
        contents.checks = check_input(data, contents.data_lines);
        // Names of the pedigree file that name no clone, or two.
        for (const ClaimFinding& finding : contents.pedigree.findings) {
            InputCheck check;
            check.check = "pedigree_name";
            check.detail = "pedigree file line " + std::to_string(finding.line) + ", " + finding.column + " '" +
                           finding.value + "': " + finding.what;
            check.advice = "write the name as in the data file, or the clone number";
            contents.checks.push_back(check);
        }
    }
}

}  // namespace morvanti
