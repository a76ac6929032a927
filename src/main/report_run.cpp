// The report run: read and code the data file as morvanti does, store the
// frequencies, run the near searches, the chances and the input checks, and
// write the tables and the summary.
#include "main/report_run.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace morvanti {
namespace {

// The command-line library builds its validators as the program starts,
// before main. Where memory is too short even for that, the exception cannot
// be made and the program would abort: it ends with the message of memory
// that ran out and status 1 instead. report_run puts the usual handler back.
[[noreturn]] void end_without_memory_at_start() {
    std::fputs("morvanti-report: Memory could not be allocated\n", stderr);
    std::_Exit(1);
}

const std::terminate_handler usual_terminate = std::set_terminate(end_without_memory_at_start);

}  // namespace
}  // namespace morvanti

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "checks/data_lines.h"
#include "checks/separator_check.h"
#include "data/data_reader.h"
#include "format/console.h"
#include "main/console_capture.h"
#include "parentage/thread_count.h"
#include "report/progress_bar.h"
#include "assign/pedigree_claims.h"
#include "report/report_analysis.h"
#include "report/report_contents.h"
#include "report/report_page.h"
#include "report/summary.h"
#include "report/report_folder.h"
#include "report/table_folder.h"
#include "stats/allele_frequencies.h"

namespace morvanti {
namespace {

constexpr const char* PROGRAM = "morvanti-report";
constexpr const char* VERSION = "morvanti-report 3.01";
constexpr int DONE = 0;
constexpr int FAILED = 1;
constexpr int USAGE = 2;
constexpr int MAX_THREADS = 256;

struct ReportOptions {
    std::string data_path;  // "-" for standard input
    char delimiter = FIELD_DELIMITER;
    std::string output;  // empty: the default folder
    int mismatches = 1;
    std::optional<int> min_loci;
    int threads = 0;
    double error_rate = 0.01;
    int permutations = 20;
    std::int64_t seed = 1;
    int simulations = 10000;
    double parents_sampled = 0.8;
    double outside_parents = 0.0;
    double selfing = 0.0;
    double sibs = 0.2;
    std::optional<double> simulated_error;
    std::string pedigree;
    bool quiet = false;
};

void say_error(const std::string& message) {
    OutputFile err;
    err.attach(stderr);
    err.put(PROGRAM);
    err.put(": ");
    err.put(message);
    if (message.empty() || message.back() != '\n') err.put('\n');
}

// The message when memory ran out, made without allocating any: stderr is
// unbuffered.
void say_out_of_memory() {
    std::fputs(PROGRAM, stderr);
    std::fputs(": Memory could not be allocated\n", stderr);
}

// Parses the command line; a status when the run ends here (help, version,
// usage error).
std::optional<int> parse_options(int argc, char** argv, ReportOptions& options) {
    CLI::App app{
        "Near-identity, single parents, near-miss trios, chance expectations and input checks of a "
        "morvanti data file, as tab-separated tables.",
        PROGRAM};
    app.set_version_flag("--version", VERSION);
    app.add_option("DATAFILE", options.data_path, "the data file, '-' for standard input")->required();
    std::string delimiter = ",";
    app.add_option("-d,--delimiter", delimiter, "field separator of the data file: ',', ';' or tab")
        ->check(CLI::Validator(
            [](const std::string& value) {
                const bool known = value == "," || value == ";" || value == "tab" || value == "\\t" || value == "\t";
                return known ? std::string() : "the delimiter must be ',', ';' or tab, not " + value;
            },
            "',' ';' tab"))
        ->default_val(",");
    app.add_option("-o,--output", options.output,
                   "folder of the tables (default: beside the data file, its name without the last extension "
                   "followed by '.report')");
    app.add_option("-k,--mismatches", options.mismatches, "loci allowed to fail in the near tests")
        ->check(CLI::Range(0, 5))
        ->default_val(1);
    app.add_option("-m,--min-loci", options.min_loci,
                   "fewest loci compared for a pair, duo or trio to be listed (default: half the loci, rounded up)")
        ->check(CLI::Range(1, MAX_LOCI));
    app.add_option("-j,--threads", options.threads, "threads of the searches (default: the CPUs the process may use)")
        ->check(CLI::Range(1, MAX_THREADS));
    app.add_option("-e,--error-rate", options.error_rate,
                   "chance that a clone's genotype at a locus is typed wrongly, in the scores")
        ->check(CLI::Range(0.0, 0.2))
        ->default_val(0.01);
    app.add_option("--permutations", options.permutations,
                   "shuffled collections of the permutation null (0 for none)")
        ->check(CLI::Range(0, 100000))
        ->default_val(20);
    app.add_option("--seed", options.seed, "seed of the permutation null and of sampled chance figures")
        ->check(CLI::NonNegativeNumber)
        ->default_val(1);
    app.add_option("--simulations", options.simulations,
                   "simulated offspring that give the assignments their confidence (0 for none)")
        ->check(CLI::Range(0, 10000000))
        ->default_val(10000);
    app.add_option("--parents-sampled", options.parents_sampled,
                   "share of the true parents assumed to be in the collection, in the simulation")
        ->check(CLI::Range(0.0, 1.0))
        ->default_val(0.8);
    app.add_option("--outside-parents", options.outside_parents,
                   "share of the parents not in the collection that come from outside it, in the simulation")
        ->check(CLI::Range(0.0, 1.0))
        ->default_val(0.0);
    app.add_option("--selfing", options.selfing, "chance that a simulated offspring is selfed")
        ->check(CLI::Range(0.0, 1.0))
        ->default_val(0.0);
    app.add_option("--sibs", options.sibs, "share of simulated offspring with a simulated full sib among the candidates")
        ->check(CLI::Range(0.0, 1.0))
        ->default_val(0.2);
    app.add_option("--simulated-error", options.simulated_error,
                   "typing error of the simulated genotypes (default: the error rate of the scores)")
        ->check(CLI::Range(0.0, 0.2));
    app.add_option("-p,--pedigree", options.pedigree,
                   "recorded pedigrees to check: a table with the columns offspring, parent1 and parent2");
    app.add_flag("-q,--quiet", options.quiet, "no progress bar");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help() << std::flush;
        return DONE;
    } catch (const CLI::CallForVersion&) {
        std::cout << VERSION << '\n' << std::flush;
        return DONE;
    } catch (const CLI::ParseError& error) {
        say_error(std::string(error.what()) + "\nTry '" + PROGRAM + " --help' for more information.");
        return USAGE;
    }
    if (options.threads == 0) options.threads = available_cpus();
    options.delimiter = delimiter == "tab" || delimiter == "\\t" ? '\t' : delimiter[0];
    return std::nullopt;
}

// Reads, codes and counts the data file, from one open file read once (so a
// pipe or standard input serves as well as a file), noting for the input
// checks what the text shows, the lines after the end of the data included.
// False after the message.
bool read_data(const ReportOptions& options, GenotypeData& data, DataLines& lines) {
    const std::string& path = options.data_path;
    const bool standard_input = path == "-";
    std::FILE* file = standard_input ? stdin : std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        say_error("Could not open file " + path + " !");
        return false;
    }
    ConsoleCapture capture;
    lines.delimiter = options.delimiter;
    const ReadOutcome outcome = read_noted_data(file, data, REPORT_LIMITS, lines);
    if (!standard_input) std::fclose(file);
    if (outcome == ReadOutcome::ok) {
        count_allele_copies(data);
        for (int k = 0; k < data.locus_count; ++k) store_allele_frequencies(data, k);
    }
    const std::string printed = capture.release();
    if (outcome == ReadOutcome::unreadable) {
        say_error("Could not open file " + path + " !");
        return false;
    }
    if (!printed.empty()) say_error(path + ": " + printed);
    if (outcome != ReadOutcome::ok) return false;
    if (const std::string problem = separator_problem(lines, data); !problem.empty()) {
        say_error(path + ": " + problem);
        return false;
    }
    return true;
}

std::string local_time_now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[32] = "";
    if (::localtime_r(&now, &local) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    return text;
}

// Beside the data file: its name without the last extension, then ".report"
// (a leading '.' belongs to the name). Unlike the five files of morvanti, cut
// at the path's first '.', a '.' in a folder name does not move it.
std::string default_folder(const std::string& data_path) {
    if (data_path == "-") return "stdin.report";
    const std::size_t slash = data_path.find_last_of('/');
    const std::size_t name_from = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = data_path.find_last_of('.');
    const bool has_extension = dot != std::string::npos && dot > name_from;
    return (has_extension ? data_path.substr(0, dot) : data_path) + ".report";
}

int run_report(int argc, char** argv) {
    ReportOptions options;
    if (const auto status = parse_options(argc, argv, options)) return *status;
    const bool shown = progress_shown(options.quiet);

    std::vector<PedigreeClaim> claims;
    if (!options.pedigree.empty()) {
        PedigreeReading reading = read_pedigree_file(options.pedigree);
        if (!reading.error.empty()) {
            say_error(reading.error + "\nTry '" + PROGRAM + " --help' for more information.");
            return USAGE;
        }
        claims = std::move(reading.claims);
    }

    auto data = std::make_unique<GenotypeData>();
    DataLines lines;
    if (!read_data(options, *data, lines)) return FAILED;

    const std::string folder = options.output.empty() ? default_folder(options.data_path) : options.output;
    if (const std::string problem = prepare_output_folder(folder, options.data_path); !problem.empty()) {
        say_error(problem);
        return FAILED;
    }

    ReportContents contents;
    contents.data_path = options.data_path;
    contents.run_date = local_time_now();
    contents.data_lines = std::move(lines);
    contents.data = data.get();
    contents.options.mismatches = options.mismatches;
    contents.options.min_loci = options.min_loci.value_or(std::max(1, (data->locus_count + 1) / 2));
    contents.options.threads = options.threads;
    contents.error_rate = options.error_rate;
    contents.null_settings = {options.permutations, static_cast<std::uint64_t>(options.seed), options.error_rate};
    contents.pedigree_given = !options.pedigree.empty();
    contents.claims = std::move(claims);
    SimulationOptions& simulation = contents.simulation_settings;
    simulation.simulations = options.simulations;
    simulation.parents_sampled = options.parents_sampled;
    simulation.outside_parents = options.outside_parents;
    simulation.selfing = options.selfing;
    simulation.sibs = options.sibs;
    simulation.error_rate = options.simulated_error.value_or(options.error_rate);
    simulation.seed = static_cast<std::uint64_t>(options.seed);
    analyse_collection(contents, shown);

    // The report is built in a private folder beside the target and takes
    // its place whole; a run that fails or is stopped leaves the earlier one.
    ReportBuild build;
    const auto on_wait = [&] {
        if (!options.quiet) say_error("waiting for another run to finish with " + folder);
    };
    if (const std::string problem = build.start(folder, on_wait); !problem.empty()) {
        say_error(problem);
        return FAILED;
    }
    {
        StepProgress progress(shown, "tables");
        if (const std::string problem = write_table_files(contents, build.path(), folder); !problem.empty()) {
            say_error(problem);
            return FAILED;
        }
    }
#ifdef MORVANTI_REPORT_PAGE
    {
        StepProgress progress(shown, "report page");
        if (const std::string problem = write_report_page_files(contents, build.path(), folder); !problem.empty()) {
            say_error(problem);
            return FAILED;
        }
    }
#endif
    if (const std::string problem = build.finish(); !problem.empty()) {
        say_error(problem);
        return FAILED;
    }
    for (const std::string& note : build.notes()) say_error(note);

    OutputFile out;
    out.attach(stdout);
    write_summary(contents, folder, out);
    if (!out.flush()) {
        say_error("could not write the summary to standard output");
        return FAILED;
    }
    return DONE;
}

}  // namespace

int report_run(int argc, char** argv) {
    std::set_terminate(usual_terminate);
    // A closed standard output or a file over the size limit is a failed
    // write with its message and status, not the end of the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        try {
            return run_report(argc, argv);
        } catch (const std::bad_alloc&) {
            say_out_of_memory();
        } catch (const std::exception& error) {
            say_error(error.what());
        }
    } catch (const std::bad_alloc&) {
        // The message of another failure could not be made.
        say_out_of_memory();
    }
    return FAILED;
}

}  // namespace morvanti
