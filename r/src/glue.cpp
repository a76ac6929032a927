// The R side of the report: reads a data file with the reader of the
// programs, runs the same analyses and hands every table back as the text
// its writer makes, for R to parse. Nothing here computes a figure itself.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "assign/pedigree_claims.h"
#include "data/data_reader.h"
#include "format/console.h"
#include "main/console_capture.h"
#include "format/text_buffer.h"
#include "parentage/stop_request.h"
#include "parentage/thread_count.h"
#include "report/list_counts.h"
#include "report/report_analysis.h"
#include "report/report_contents.h"
#include "report/summary.h"
#include "report/tables.h"
#include "stats/allele_frequencies.h"

// R's headers last: their macros stay out of the shared headers.
#include <Rcpp.h>
#include <R_ext/Utils.h>

using namespace morvanti;

namespace {

std::string without_line_end(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// Reads, codes and counts the data file as the report program does; an R
// error with its message when the file cannot be read or stops the reading.
// What the reader printed otherwise goes to `warnings`, for R to raise: a
// warning raised here could jump over the destructors (options(warn = 2)).
std::unique_ptr<GenotypeData> read_data(const std::string& path, const std::string& label,
                                        std::vector<std::string>& warnings) {
    auto data = std::make_unique<GenotypeData>();
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) Rcpp::stop("Could not open file " + label + " !");
    ReadOutcome outcome;
    std::string printed;
    {
        ConsoleCapture capture;
        outcome = read_data_file(file, *data, REPORT_LIMITS);
        std::fclose(file);
        if (outcome == ReadOutcome::ok) {
            count_allele_copies(*data);
            for (int k = 0; k < data->locus_count; ++k) store_allele_frequencies(*data, k);
        }
        printed = capture.release();
    }
    if (outcome == ReadOutcome::unreadable) Rcpp::stop("Could not open file " + label + " !");
    if (outcome != ReadOutcome::ok) Rcpp::stop(label + ": " + without_line_end(printed));
    if (!printed.empty()) warnings.push_back(label + ": " + without_line_end(printed));
    return data;
}

void check_interrupt(void*) { R_CheckUserInterrupt(); }

// True when the user has interrupted: R_CheckUserInterrupt would jump out
// of this function, so it runs inside R_ToplevelExec, which catches the jump.
bool interrupt_pending() { return R_ToplevelExec(check_interrupt, nullptr) == FALSE; }

// Runs the analyses on a worker thread while this, R's thread, checks for
// an interrupt ten times a second; an interrupt asks the runs of units to
// stop, and the worker is joined before R hears of it, so no thread of the
// call is left running.
void analyse_interruptibly(ReportContents& contents) {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::exception_ptr failure;
    stop_requested = false;
    const auto body = [&] {
        try {
            analyse_collection(contents, false);
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard lock(mutex);
        done = true;
        finished.notify_all();
    };
    std::thread worker;
    try {
        worker = std::thread(body);
    } catch (const std::system_error&) {
        body();  // no thread to be had: the run cannot be interrupted, but it runs
    }
    bool interrupted = false;
    if (worker.joinable()) {
        for (;;) {
            std::unique_lock lock(mutex);
            if (finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return done; })) break;
            lock.unlock();
            if (!interrupted && interrupt_pending()) {
                interrupted = true;
                stop_requested = true;
            }
        }
        worker.join();
    }
    stop_requested = false;
    if (interrupted) throw Rcpp::internal::InterruptedException();
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::bad_alloc&) {
            Rcpp::stop("Memory could not be allocated");
        } catch (const std::exception& error) {
            Rcpp::stop(error.what());
        }
    }
}

int option_int(const Rcpp::List& options, const char* name) { return Rcpp::as<int>(options[name]); }
double option_double(const Rcpp::List& options, const char* name) { return Rcpp::as<double>(options[name]); }

Rcpp::List list_count(const ListCount& count) {
    return Rcpp::List::create(Rcpp::Named("listed") = static_cast<double>(count.listed),
                              Rcpp::Named("exact") = static_cast<double>(count.exact),
                              Rcpp::Named("expected_exact") = count.expected_exact,
                              Rcpp::Named("expected_near") = count.expected_near,
                              Rcpp::Named("tested") = count.tested);
}

}  // namespace

// The whole analysis of the report program on the data file `path`, named
// `label` in messages and the summary. `options` holds the checked options;
// NA min_loci, threads and simulated_error take the program's defaults. An
// empty `pedigree` checks no recorded pedigrees.
// [[Rcpp::export(.report_tables)]]
Rcpp::List report_tables(std::string path, std::string label, Rcpp::List options, std::string pedigree) {
    std::vector<PedigreeClaim> claims;
    if (!pedigree.empty()) {
        PedigreeReading reading = read_pedigree_file(pedigree);
        if (!reading.error.empty()) Rcpp::stop(reading.error);
        claims = std::move(reading.claims);
    }
    std::vector<std::string> warnings;
    const std::unique_ptr<GenotypeData> data = read_data(path, label, warnings);

    ReportContents contents;
    contents.data_path = path;
    contents.data = data.get();
    contents.options.mismatches = option_int(options, "mismatches");
    const int min_loci = option_int(options, "min_loci");
    contents.options.min_loci = min_loci == NA_INTEGER ? std::max(1, (data->locus_count + 1) / 2) : min_loci;
    const int threads = option_int(options, "threads");
    contents.options.threads = threads == NA_INTEGER ? available_cpus() : threads;
    contents.error_rate = option_double(options, "error_rate");
    const double seed = option_double(options, "seed");
    contents.null_settings = {option_int(options, "permutations"), static_cast<std::uint64_t>(seed),
                              contents.error_rate};
    contents.pedigree_given = !pedigree.empty();
    contents.claims = std::move(claims);
    SimulationOptions& simulation = contents.simulation_settings;
    simulation.simulations = option_int(options, "simulations");
    simulation.parents_sampled = option_double(options, "parents_sampled");
    simulation.outside_parents = option_double(options, "outside_parents");
    simulation.selfing = option_double(options, "selfing");
    simulation.sibs = option_double(options, "sibs");
    const double simulated_error = option_double(options, "simulated_error");
    simulation.error_rate = Rcpp::NumericVector::is_na(simulated_error) ? contents.error_rate : simulated_error;
    simulation.seed = static_cast<std::uint64_t>(seed);
    {
        ConsoleCapture capture;
        analyse_interruptibly(contents);
        if (const std::string printed = capture.release(); !printed.empty())
            warnings.push_back(label + ": " + without_line_end(printed));
    }

    Rcpp::CharacterVector tables;
    Rcpp::CharacterVector names;
    TextBuffer text;
    for (const TableFile& table : TABLE_FILES) {
        text.clear();
        table.write(contents, text);
        std::string name = table.name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tsv") == 0) name.resize(name.size() - 4);
        names.push_back(name);
        tables.push_back(std::string(text.text()));
    }
    tables.names() = names;

    contents.data_path = label;
    text.clear();
    write_summary(contents, "", text);
    const ListCounts counts = list_counts(contents);
    return Rcpp::List::create(
        Rcpp::Named("tables") = tables, Rcpp::Named("summary") = std::string(text.text()),
        Rcpp::Named("clones") = data->clone_count, Rcpp::Named("loci") = data->locus_count,
        Rcpp::Named("mismatches") = contents.options.mismatches, Rcpp::Named("min_loci") = contents.options.min_loci,
        Rcpp::Named("synonym_groups") = static_cast<double>(contents.groups.size()),
        Rcpp::Named("pairs") = list_count(counts.pairs), Rcpp::Named("duos") = list_count(counts.duos),
        Rcpp::Named("duos_likelier_sibs") = static_cast<double>(counts.duos_likelier_sibs),
        Rcpp::Named("duos_likelier_same") = static_cast<double>(counts.duos_likelier_same),
        Rcpp::Named("trios") = list_count(counts.trios), Rcpp::Named("warnings") = warnings);
}

// The data file as the reader sees it: clone numbers and names (without the
// '*' of an incomplete clone and without a line end), the locus names, and
// the allele sizes as read (NA for a missing allele), two columns per locus.
// [[Rcpp::export(.read_data)]]
Rcpp::List read_data_frame(std::string path, std::string label) {
    std::vector<std::string> warnings;
    const std::unique_ptr<GenotypeData> data = read_data(path, label, warnings);
    const int clones = data->clone_count;
    const int loci = data->locus_count;
    Rcpp::IntegerVector numbers(clones);
    Rcpp::CharacterVector names(clones);
    Rcpp::IntegerMatrix alleles(clones, 2 * loci);
    for (int c = 0; c < clones; ++c) {
        const CloneRecord& clone = data->clones[static_cast<std::size_t>(c)];
        numbers[c] = clone.number;
        std::string name = clone.name;
        if (clone.incomplete != 0 && !name.empty() && name.back() == '*') name.pop_back();
        names[c] = without_line_end(name);
        for (int k = 0; k < loci; ++k) {
            const LocusTable& locus = data->loci[static_cast<std::size_t>(k)];
            const AllelePair& pair = clone.alleles[static_cast<std::size_t>(k)];
            const auto size = [&](std::int32_t allele) {
                if (allele == MISSING_ALLELE) return NA_INTEGER;
                return is_allele_index(locus, allele) ? locus.allele_sizes[static_cast<std::size_t>(allele)] : allele;
            };
            alleles(c, 2 * k) = size(pair.first);
            alleles(c, 2 * k + 1) = size(pair.second);
        }
    }
    Rcpp::CharacterVector locus_names(loci);
    for (int k = 0; k < loci; ++k) locus_names[k] = without_line_end(data->loci[static_cast<std::size_t>(k)].name);
    return Rcpp::List::create(Rcpp::Named("number") = numbers, Rcpp::Named("name") = names,
                              Rcpp::Named("loci") = locus_names, Rcpp::Named("alleles") = alleles,
                              Rcpp::Named("warnings") = warnings);
}
