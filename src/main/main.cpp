// The run: read the data file, then write the statistics, microsat, synonym,
// parents and likelihood files, in this order.
#include <cstdio>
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
#include "main/base_name.h"
#include "parentage/trio_search.h"
#include "stats/statistics_report.h"

namespace morvanti {
namespace {

void say(std::string_view text) { console().put(text); }

[[noreturn]] void fail_with_file(const char* before, const std::string& name, const char* after) {
    say(before);
    say(name);
    say(after);
    stop_run();
}

// Closes a finished output file; a write that failed ends the run.
void finish(OutputFile& file) {
    if (!file.close()) fail_with_file("Could not write file ", file.path(), " !\n");
}

// An output file must never replace the data file, under any spelling of its path.
void refuse_to_replace(const std::string& data_path, const std::string& output_name) {
    std::error_code error;
    if (std::filesystem::exists(output_name, error) && std::filesystem::equivalent(output_name, data_path, error))
        fail_with_file("Output file ", output_name, " would replace the data file !\n");
}

int run(int argc, char** argv) {
    say("This is MORVANTI v3.01\n\n");
    if (argc < 2) {
        say("Usage: MORVANTI <datafile.csv>\n");
        stop_run();
    }
    const std::string data_path = argv[1];

    std::FILE* data_file = std::fopen(data_path.c_str(), "r");
    if (data_file == nullptr) fail_with_file("Could not open file ", data_path, " !\n");
    auto data = std::make_unique<GenotypeData>();
    const ReadOutcome outcome = read_data_file(data_file, *data);
    std::fclose(data_file);
    if (outcome == ReadOutcome::unreadable) fail_with_file("Could not open file ", data_path, " !\n");
    if (outcome == ReadOutcome::stopped) stop_run();

    say("Read ");
    console().put_int(data->clone_count);
    say(" clones with ");
    console().put_int(data->locus_count);
    say(" Loci\n");

    std::string base = data_path;
    make_base_name(base);
    const std::string statistics_name = base + "stat";
    const std::string synonym_name = base + "syn";
    const std::string parents_name = base + "par";
    const std::string likelihood_name = base + "lik";
    for (const std::string& name : {statistics_name, std::string(MICROSAT_FILE_NAME), synonym_name, parents_name,
                                    likelihood_name})
        refuse_to_replace(data_path, name);

    {
        OutputFile statistics;
        if (!statistics.create(statistics_name)) stop_run();
        write_lists(*data, statistics);
        write_statistics(*data, statistics);
        finish(statistics);
    }

    say("Writing microsat input data\n");
    {
        OutputFile microsat;
        if (!microsat.create(MICROSAT_FILE_NAME))
            fail_with_file("Could not create file ", MICROSAT_FILE_NAME, " !\n");
        write_microsat_file(*data, microsat);
        finish(microsat);
    }

    {
        OutputFile synonyms;
        if (!synonyms.create(synonym_name)) stop_run();
        write_synonym_file(*data, synonyms);
        finish(synonyms);
    }

    say("Calculating Parents ...\n");
    {
        OutputFile parents;
        OutputFile likelihoods;
        if (!parents.create(parents_name)) stop_run();
        if (!likelihoods.create(likelihood_name)) stop_run();
        search_trios(*data, parents, likelihoods);
        finish(parents);
        finish(likelihoods);
    }

    say("Program finished.\n");
    console().flush();
    return 0;
}

}  // namespace
}  // namespace morvanti

int main(int argc, char** argv) {
    try {
        return morvanti::run(argc, argv);
    } catch (const std::bad_alloc&) {
        morvanti::say("Memory could not be allocated\n");
        morvanti::stop_run();
    }
}
