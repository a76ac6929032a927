// The run: read the data file, then write the statistics, microsat, synonym,
// parents and likelihood files, in this order.
#include "main/run.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>

#include "compare/microsat_export.h"
#include "compare/synonym_list.h"
#include "data/data_reader.h"
#include "data/genotype_data.h"
#include "format/console.h"
#include "format/internal_error.h"
#include "main/base_name.h"
#include "parentage/trio_search.h"
#include "stats/statistics_report.h"

namespace morvanti {
namespace {

// Carries out a whole run and turns every outcome into one status. run hands run_steps to
// guarded_run, which catches whatever the steps throw and flushes the shared console last, so text
// sent through say can still fail the run at that point. Inside run_steps the data are loaded once
// and passed to each writer in turn; the first step that fails returns at once, leaving the files
// finished before it in place.
void say(std::string_view text) { console().put(text); }

constexpr int FAILED = -1;

// Gives the failure status back so that a caller can report and leave in one return statement;
// finish ignores it and returns false instead.
int fail_with_file(const char* before, const std::string& name, const char* after) {
    say(before);
    say(name);
    say(after);
    return FAILED;
}

// Closes a finished output file; false, after the message, when a write failed.
bool finish(OutputFile& file) {
    if (file.close()) return true;
    fail_with_file("Could not write file ", file.path(), " !\n");
    return false;
}

// An output file must never replace the data file, under any spelling of its path.
bool would_replace(const std::string& data_path, const std::string& output_name) {
    std::error_code error;
    // A name that does not exist yet has nothing to replace. For an existing one, equivalent
    // compares the files themselves, so a link or a relative path to the data file is caught too.
    return std::filesystem::exists(output_name, error) && std::filesystem::equivalent(output_name, data_path, error);
}

int run_steps(int argc, char** argv) {
    say("This is MORVANTI v3.01\n\n");
    if (argc < 2) {
        say("Usage: MORVANTI <datafile.csv>\n");
        return FAILED;
    }
    const std::string data_path = argv[1];

    std::FILE* data_file = std::fopen(data_path.c_str(), "r");
    if (data_file == nullptr) return fail_with_file("Could not open file ", data_path, " !\n");
    auto data = std::make_unique<GenotypeData>();
    const ReadOutcome outcome = read_data_file(data_file, *data, MORVANTI_LIMITS);
    // Closed before the outcome is looked at, so the early returns below need no cleanup.
    std::fclose(data_file);
    if (outcome == ReadOutcome::unreadable) return fail_with_file("Could not open file ", data_path, " !\n");
    if (outcome == ReadOutcome::stopped) return FAILED;

    say("Read ");
    console().put_int(data->clone_count);
    say(" clones with ");
    console().put_int(data->locus_count);
    say(" Loci\n");

    // A copy, because make_base_name changes its argument and data_path is still needed for the
    // comparison below.
    std::string base = data_path;
    make_base_name(base);
    const std::string statistics_name = base + "stat";
    const std::string synonym_name = base + "syn";
    const std::string parents_name = base + "par";
    const std::string likelihood_name = base + "lik";
    // All names are checked before the first create, so a clash on the last one stops the run with
    // no output file touched.
    for (const std::string& name :
         {statistics_name, std::string(MICROSAT_FILE_NAME), synonym_name, parents_name, likelihood_name})
        if (would_replace(data_path, name))
            return fail_with_file("Output file ", name, " would replace the data file !\n");

    {
        // The block ends the life of the file object before the next step; finish closes it
        // explicitly because only then can a failed write change the status.
        OutputFile statistics;
        if (!statistics.create(statistics_name)) return FAILED;
        write_lists(*data, statistics);
        write_statistics(*data, statistics);
        if (!finish(statistics)) return FAILED;
    }

    say("Writing microsat input data\n");
    {
        OutputFile microsat;
        if (!microsat.create(MICROSAT_FILE_NAME))
            return fail_with_file("Could not create file ", MICROSAT_FILE_NAME, " !\n");
        write_microsat_file(*data, microsat);
        if (!finish(microsat)) return FAILED;
    }

    {
        OutputFile synonyms;
        if (!synonyms.create(synonym_name)) return FAILED;
        write_synonym_file(*data, synonyms);
        if (!finish(synonyms)) return FAILED;
    }

    say("Calculating Parents ...\n");
    {
        OutputFile parents;
        OutputFile likelihoods;
        if (!parents.create(parents_name)) return FAILED;
        if (!likelihoods.create(likelihood_name)) return FAILED;
        // One search fills both files, so both must be open before it starts.
        search_trios(*data, parents, likelihoods);
        if (!finish(parents) || !finish(likelihoods)) return FAILED;
    }

    say("Program finished.\n");
    return 0;
}

}  // namespace

int guarded_run(const std::function<int()>& steps) {
    // Starts as failed, so the handlers only need to print: a throw leaves -1, and only a normal
    // return of steps replaces it.
    int status = FAILED;
    try {
        status = steps();
    } catch (const std::bad_alloc&) {
        say("Memory could not be allocated\n");
    } catch (const InternalError&) {
        say("Internal program error !\n");
    } catch (...) {
        // Nothing else is thrown on purpose; whatever it was, the run is void.
        say("Internal program error !\n");
    }
    // Standard output that could not be written fails the run; the files
    // written stay as they are.
    if (!console().flush()) {
        // Goes to stderr directly, since the console has just failed. A run whose steps gave 0
        // ends with -1 here.
        std::fputs("Could not write standard output !\n", stderr);
        status = FAILED;
    }
    return status;
}

int run(int argc, char** argv) {
    return guarded_run([&] { return run_steps(argc, argv); });
}

}  // namespace morvanti
