/*
 * Turns the coded genotype data and the notes on the file's text into a list of findings with a
 * place and advice. check_input hands one vector to the checks in turn, so the order of its calls
 * sets the order of the report. The checks in this namespace read their inputs without changing
 * them and append what they find. Clones and loci are handled by position, and line_of turns a
 * clone position into a file line. Alleles arrive coded, so checks that look at sizes first go
 * through the size table of the locus.
 */
#include "checks/input_checks.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "checks/allele_field_checks.h"
#include "checks/data_lines.h"
#include "checks/homonym_check.h"
#include "checks/name_xml_check.h"
#include "checks/quoted_field_checks.h"
#include "checks/size_checks.h"
#include "stats/allele_frequencies.h"

namespace morvanti {
namespace {

// Shares of missing alleles above which a locus or a clone is reported.
constexpr double LOCUS_MISSING_LIMIT = 0.10;
constexpr double CLONE_MISSING_LIMIT = 0.20;

// Clones stand one per line from line 2 on: nothing between them ends the data.
int line_of(int clone) { return clone + 2; }

// The size an allele value stands for: coded values are indices into the
// locus' size table, negative values stay as read.
int size_of(const LocusTable& locus, int value) {
    // With allele_sizes {148, 152}, value 1 gives 152, while -5 stays -5. Callers here skip
    // MISSING_ALLELE first, so it is never taken for a size.
    return value >= 0 ? locus.allele_sizes[static_cast<std::size_t>(value)] : value;
}

// The clone name as read, without the '*' the reader appends and without the
// line end of a line that ends after the name.
std::string read_name(const CloneRecord& clone) {
    std::string name = clone.name;
    // The '*' stands after the line end, so it must come off first: "Ann\n*" becomes "Ann\n", then
    // "Ann". In the other order the line end would not be the last character and would stay.
    if (clone.incomplete == 1 && !name.empty()) name.pop_back();
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

// Rounds to tenths of a percent in whole numbers: 0.1875 gives 187.5 + 0.5 = 188 tenths, printed
// as "18.8%". Shares must not be negative, because the cast rounds correctly only from zero up.
std::string percent(double share) {
    const long tenths = static_cast<long>(share * 1000 + 0.5);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}

const AllelePair& pair_at(const GenotypeData& data, int clone, int locus) {
    return data.clones[static_cast<std::size_t>(clone)].alleles[static_cast<std::size_t>(locus)];
}

const LocusTable& locus_at(const GenotypeData& data, int locus) { return data.loci[static_cast<std::size_t>(locus)]; }

void check_cut_short(const DataLines& lines, std::vector<InputCheck>& checks) {
    // An end line with nothing clone-like after it is an ordinary end of the data and gives no
    // finding.
    if (lines.end_line == 0 || lines.later_clone_lines == 0) return;
    const int end_line = lines.end_line;
    const int clone_like = lines.later_clone_lines;
    InputCheck check;
    check.check = "data_cut_short";
    check.line = end_line;
    check.detail = "the data end at line " + std::to_string(end_line) + ", which has no clone name; " +
                   std::to_string(clone_like) + " later line" + (clone_like == 1 ? "" : "s") +
                   (clone_like == 1 ? " looks like a clone line" : " look like clone lines") + ", the first at line " +
                   std::to_string(lines.first_later_clone_line);
    check.advice = "remove the empty row (or give the line its clone name) so that the clones after it are read";
    checks.push_back(std::move(check));
}

void check_duplicate_numbers(const GenotypeData& data, std::vector<InputCheck>& checks) {
    std::map<int, int> first_with_number;
    for (int i = 0; i < data.clone_count; ++i) {
        const int number = data.clones[static_cast<std::size_t>(i)].number;
        // emplace leaves an existing entry alone, so the map keeps the first clone of each number.
        // If clones 0, 3 and 5 share a number, the findings for 3 and 5 both name clone 0.
        const auto [found, inserted] = first_with_number.emplace(number, i);
        if (inserted) continue;
        InputCheck check;
        check.check = "duplicate_number";
        check.line = line_of(i);
        check.clone = i;
        check.detail = "clone number " + std::to_string(number) + " is also that of " + clone_text(data, found->second);
        check.advice =
            "give every clone its own number: microsat.dat and the synonym and parents files name clones by it";
        checks.push_back(std::move(check));
    }
}

// Goes through the loci one by one, reporting each descending pair at once and remembering who
// first wrote each ordered pair. Only when all clones of a locus are seen can it tell which sizes
// occur in both orders. Those findings wait in a vector of their own, so that they follow the
// descending ones of all loci.
void check_allele_order(const GenotypeData& data, std::vector<InputCheck>& checks) {
    std::vector<InputCheck> both_orders;
    for (int k = 0; k < data.locus_count; ++k) {
        const LocusTable& locus = locus_at(data, k);
        // First clone with each ordered pair of distinct sizes.
        std::map<std::pair<int, int>, int> first_written;
        for (int i = 0; i < data.clone_count; ++i) {
            const AllelePair& pair = pair_at(data, i, k);
            if (pair.first == MISSING_ALLELE || pair.second == MISSING_ALLELE) continue;
            const int a = size_of(locus, pair.first);
            const int b = size_of(locus, pair.second);
            // Two equal sizes have no order to get wrong.
            if (a == b) continue;
            // The pair is recorded before ascending ones are skipped, because the search for both
            // orders needs ascending pairs as well.
            first_written.emplace(std::pair{a, b}, i);
            if (a < b) continue;
            InputCheck check;
            check.check = "descending_heterozygote";
            check.line = line_of(i);
            check.clone = i;
            check.locus = k;
            check.detail = "sizes written " + std::to_string(a) + "," + std::to_string(b) + " (descending)";
            check.advice =
                "write the two sizes of a locus in ascending order: the synonym test of morvanti compares "
                "them in the order written";
            checks.push_back(std::move(check));
        }
        for (const auto& [sizes, clone] : first_written) {
            // Starting from the descending pair alone reports each pair of sizes once per locus.
            // If clone 4 first wrote 152,148 and clone 1 first wrote 148,152, the entry (152, 148)
            // finds (148, 152), and the finding stands at clone 4 and names both.
            if (sizes.first < sizes.second) continue;
            const auto ascending = first_written.find({sizes.second, sizes.first});
            if (ascending == first_written.end()) continue;
            InputCheck check;
            check.check = "both_orders";
            check.line = line_of(clone);
            check.clone = clone;
            check.locus = k;
            check.detail = "sizes " + std::to_string(sizes.second) + " and " + std::to_string(sizes.first) +
                           " written in both orders: descending first by " + clone_text(data, clone) +
                           ", ascending first by " + clone_text(data, ascending->second);
            check.advice = "write the sizes in ascending order everywhere, so that equal genotypes compare as equal";
            both_orders.push_back(std::move(check));
        }
    }
    checks.insert(checks.end(), both_orders.begin(), both_orders.end());
}

// Gives one finding per locus and size, not per clone, so a file that writes 0 for every missing
// allele does not flood the report. The map is ordered by size, so the lowest size of a locus
// comes first.
void check_sizes_not_positive(const GenotypeData& data, std::vector<InputCheck>& checks) {
    for (int k = 0; k < data.locus_count; ++k) {
        const LocusTable& locus = locus_at(data, k);
        std::map<int, std::pair<int, int>> seen;  // size -> (count, first clone)
        for (int i = 0; i < data.clone_count; ++i) {
            const AllelePair& pair = pair_at(data, i, k);
            // The alleles are tested one by one, so a pair with one missing allele still has its
            // other one checked.
            for (const int value : {pair.first, pair.second}) {
                if (value == MISSING_ALLELE) continue;
                const int size = size_of(locus, value);
                if (size > 0) continue;
                // A new entry starts at count 0 and the next line raises new and existing entries
                // alike. A clone that writes 0,0 adds two to the count and stays the first clone
                // for that size.
                auto [entry, inserted] = seen.emplace(size, std::pair{0, i});
                ++entry->second.first;
            }
        }
        for (const auto& [size, entry] : seen) {
            InputCheck check;
            check.check = "size_not_positive";
            check.line = line_of(entry.second);
            check.clone = entry.second;
            check.locus = k;
            check.detail = "size " + std::to_string(size) + " written " + std::to_string(entry.first) +
                           (entry.first == 1 ? " time" : " times") + ", first by " + clone_text(data, entry.second);
            check.advice = size == 0 ? "leave a missing allele empty: 0 counts as an allele of size 0"
                                     : "leave a missing allele empty: a negative size is compared like an allele";
            checks.push_back(std::move(check));
        }
    }
}

void check_missing(const GenotypeData& data, std::vector<InputCheck>& checks) {
    // Without clones there are no alleles to take a share of.
    if (data.clone_count > 0) {
        for (int k = 0; k < data.locus_count; ++k) {
            const int missing = locus_missing_alleles(data, k);
            const double share = locus_missing_share(data, k);
            if (share <= LOCUS_MISSING_LIMIT) continue;
            InputCheck check;
            check.check = "locus_missing";
            check.line = 1;
            check.locus = k;
            check.detail = std::to_string(missing) + " of " + std::to_string(2 * data.clone_count) + " alleles (" +
                           percent(share) + ") missing";
            check.advice = "retype the locus or leave it out: clones are compared only where both alleles are known";
            checks.push_back(std::move(check));
        }
    }
    // With no loci the share below would be 0 divided by 0.
    if (data.locus_count == 0) return;
    for (int i = 0; i < data.clone_count; ++i) {
        int missing = 0;
        for (int k = 0; k < data.locus_count; ++k) missing += missing_alleles(pair_at(data, i, k));
        const double share = static_cast<double>(missing) / (2.0 * data.locus_count);
        // The limit itself still passes: with 5 loci, 2 of 10 alleles missing is 20% and gives no
        // finding, while 3 of 10 does. A clone with all alleles missing is left to check_untyped,
        // so it is not reported twice.
        if (missing == 2 * data.locus_count || share <= CLONE_MISSING_LIMIT) continue;  // untyped: reported below
        InputCheck check;
        check.check = "clone_missing";
        check.line = line_of(i);
        check.clone = i;
        check.detail = std::to_string(missing) + " of " + std::to_string(2 * data.locus_count) + " alleles (" +
                       percent(share) + ") missing";
        check.advice = "retype the clone: with few loci compared it matches others by chance";
        checks.push_back(std::move(check));
    }
}

void check_untyped(const GenotypeData& data, std::vector<InputCheck>& checks) {
    for (int i = 0; i < data.clone_count; ++i) {
        bool typed = false;
        // One known allele at one locus is enough, and the search stops there. Such a clone may
        // still be reported by check_missing for its share.
        for (int k = 0; k < data.locus_count && !typed; ++k) typed = missing_alleles(pair_at(data, i, k)) < 2;
        if (typed) continue;
        InputCheck check;
        check.check = "untyped_clone";
        check.line = line_of(i);
        check.clone = i;
        check.detail = "no allele at any of the " + std::to_string(data.locus_count) + " loci";
        check.advice = "type the clone or remove its line; it takes part in no comparison";
        checks.push_back(std::move(check));
    }
}

void check_locus_names(const GenotypeData& data, std::vector<InputCheck>& checks) {
    for (int k = 0; k < data.locus_count; ++k) {
        const std::string& name = locus_at(data, k).name;
        // The line end kept in the name is the sign looked for here; a name stripped of it earlier
        // would give no finding.
        if (name.empty() || name.back() != '\n') continue;
        InputCheck check;
        check.check = "locus_name_line_end";
        check.line = 1;
        check.locus = k;
        check.detail = "the last locus name is the last field of the header, so it keeps the line end";
        check.advice = "end the header line with a comma after the last locus name (its empty second column)";
        checks.push_back(std::move(check));
    }
}

}  // namespace

// Takes the clone's position, not its number, and does not check the range: the position must be
// below clone_count. The number printed comes from the record and may be shared by several clones,
// which is why the line is given too.
std::string clone_text(const GenotypeData& data, int clone) {
    const CloneRecord& record = data.clones[static_cast<std::size_t>(clone)];
    return "clone " + std::to_string(record.number) + " (" + read_name(record) + ") at line " +
           std::to_string(line_of(clone));
}

std::vector<InputCheck> check_input(const GenotypeData& data, const DataLines& lines) {
    std::vector<InputCheck> checks;
    // Findings about the text of the file come first, since a cut or shifted file also affects
    // what the checks of the genotypes see.
    check_cut_short(lines, checks);
    check_quoted_fields(data, lines, checks);
    check_allele_fields(data, lines, checks);
    check_duplicate_numbers(data, checks);
    check_homonyms(data, checks);
    check_xml_names(data, checks);
    check_allele_order(data, checks);
    check_sizes_not_positive(data, checks);
    check_size_outliers(data, checks);
    check_ladder(data, checks);
    check_missing(data, checks);
    check_untyped(data, checks);
    check_locus_names(data, checks);
    return checks;
}

}  // namespace morvanti
