#include "fuzz/reader_check.h"

#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "data/data_reader.h"
#include "data/genotype_data.h"
#include "format/console.h"

namespace morvanti::fuzz {
namespace {

// The next line of a text file as the reader is to see it: up to and with
// its line feed (the last line also without); a carriage return right before
// the line feed dropped; a line cut at its first NUL byte. False at the end.
bool plain_line(std::string_view& text, std::string& line) {
    if (text.empty()) return false;
    const std::size_t feed = text.find('\n');
    const std::size_t length = feed == std::string_view::npos ? text.size() : feed + 1;
    line.assign(text.substr(0, length));
    text.remove_prefix(length);
    if (const std::size_t nul = line.find('\0'); nul != std::string::npos) {
        line.resize(nul);
    } else if (line.size() >= 2 && line.back() == '\n' && line[line.size() - 2] == '\r') {
        line.erase(line.size() - 2, 1);
    }
    return true;
}

// Every comma ends a field; the last field is the rest of the line. Each
// field is followed by a comma or by the end of the line's text.
void plain_fields(const std::string& line, std::vector<std::string_view>& fields) {
    fields.clear();
    const std::string_view rest(line);
    std::size_t start = 0;
    for (std::size_t comma; (comma = rest.find(',', start)) != std::string_view::npos; start = comma + 1)
        fields.push_back(rest.substr(start, comma - start));
    fields.push_back(rest.substr(start));
}

// A "%d" conversion by the C library: false when there is no number; a
// number beyond 32 bits sets `out_of_range`. The conversion stops at the
// comma or the end of text after the field.
bool plain_number(std::string_view field, std::int32_t& value, bool& out_of_range) {
    const char* start = field.data();
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(start, &end, 10);
    if (end == start) return false;
    if (errno == ERANGE || n < INT32_MIN || n > INT32_MAX) {
        out_of_range = true;
        return false;
    }
    value = static_cast<std::int32_t>(n);
    return true;
}

struct PlainClone {
    std::int32_t number = 0;
    std::string name;
    std::array<AllelePair, MAX_LOCI> sizes{};
    std::int32_t typed_loci = 0;
    std::int32_t incomplete = 0;
};

struct PlainData {
    std::vector<std::string> loci;
    std::vector<PlainClone> clones;
    std::size_t clone_count = 0;  // the clones above are kept between inputs
    bool out_of_range = false;    // the program stops on such data
};

void plain_reading(std::string_view text, PlainData& data) {
    data.loci.clear();
    data.clone_count = 0;
    data.out_of_range = false;
    std::string line;
    std::vector<std::string_view> fields;
    if (!plain_line(text, line)) return;
    plain_fields(line, fields);
    for (std::size_t f = 2; f < fields.size() && data.loci.size() < MAX_LOCI && !fields[f].empty(); f += 2)
        data.loci.emplace_back(fields[f]);
    while (plain_line(text, line)) {
        plain_fields(line, fields);
        if (fields.size() < 2 || fields[1].empty()) break;
        if (data.clone_count == data.clones.size()) data.clones.emplace_back();
        PlainClone& clone = data.clones[data.clone_count++];
        clone = PlainClone{};
        plain_number(fields[0], clone.number, data.out_of_range);
        clone.name.assign(fields[1]);
        for (std::size_t f = 2; f < fields.size(); f += 2) {
            const std::size_t k = (f - 2) / 2;
            if (k >= MAX_LOCI) break;
            AllelePair& pair = clone.sizes[k];
            plain_number(fields[f], pair.first, data.out_of_range);
            if (f + 1 >= fields.size()) break;
            plain_number(fields[f + 1], pair.second, data.out_of_range);
            if (pair.first > 0 || pair.second > 0) {
                ++clone.typed_loci;
            } else {
                clone.incomplete = 1;
            }
        }
        if (clone.incomplete) clone.name.push_back('*');
    }
}

std::string shown(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
            out += hex;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string pairs_text(const std::array<AllelePair, MAX_LOCI>& pairs) {
    std::string out;
    for (const AllelePair& p : pairs) out += " " + std::to_string(p.first) + "/" + std::to_string(p.second);
    return out;
}

std::string clone_text(std::int32_t number, const std::string& name, const std::array<AllelePair, MAX_LOCI>& sizes,
                       std::int32_t typed_loci, std::int32_t incomplete) {
    return "number " + std::to_string(number) + " name " + shown(name) + " typed " + std::to_string(typed_loci) +
           " incomplete " + std::to_string(incomplete) + " sizes" + pairs_text(sizes);
}

// The size an allele value stands for after coding: an index of the locus'
// table, or the value itself when it is negative or beyond the coded loci.
std::int32_t size_of(const GenotypeData& data, int k, std::int32_t value) {
    if (k >= data.locus_count || value < 0) return value;
    return data.loci[static_cast<std::size_t>(k)].allele_sizes[static_cast<std::size_t>(value)];
}

// The invariants the later steps index the tables by.
std::string check_tables(const GenotypeData& data) {
    if (data.locus_count < 0 || data.locus_count > MAX_LOCI) return "locus_count " + std::to_string(data.locus_count);
    if (data.clone_count < 0 || data.clone_count > MAX_CLONES) return "clone_count " + std::to_string(data.clone_count);
    for (int k = 0; k < data.locus_count; ++k) {
        const LocusTable& locus = data.loci[static_cast<std::size_t>(k)];
        if (locus.allele_count < 0 || locus.allele_count > MAX_ALLELES)
            return "locus " + std::to_string(k) + " allele_count " + std::to_string(locus.allele_count);
        for (int a = 0; a < locus.allele_count; ++a) {
            const std::int32_t size = locus.allele_sizes[static_cast<std::size_t>(a)];
            if (size < 0 || (a > 0 && size <= locus.allele_sizes[static_cast<std::size_t>(a - 1)]))
                return "locus " + std::to_string(k) + " sizes not ascending at " + std::to_string(a);
        }
        for (int i = 0; i < data.clone_count; ++i) {
            const AllelePair& pair = data.clones[static_cast<std::size_t>(i)].alleles[static_cast<std::size_t>(k)];
            for (const std::int32_t allele : {pair.first, pair.second})
                if (allele >= locus.allele_count)
                    return "clone " + std::to_string(i) + " locus " + std::to_string(k) + " allele " +
                           std::to_string(allele) + " of " + std::to_string(locus.allele_count);
        }
    }
    return {};
}

std::string compare(const GenotypeData& data, const PlainData& plain) {
    if (static_cast<std::size_t>(data.locus_count) != plain.loci.size())
        return "loci: program " + std::to_string(data.locus_count) + ", plain " + std::to_string(plain.loci.size());
    for (int k = 0; k < data.locus_count; ++k) {
        const std::string& name = data.loci[static_cast<std::size_t>(k)].name;
        if (name != plain.loci[static_cast<std::size_t>(k)])
            return "locus " + std::to_string(k) + ": program " + shown(name) + ", plain " +
                   shown(plain.loci[static_cast<std::size_t>(k)]);
    }
    if (static_cast<std::size_t>(data.clone_count) != plain.clone_count)
        return "clones: program " + std::to_string(data.clone_count) + ", plain " + std::to_string(plain.clone_count);
    for (int k = 0; k < data.locus_count; ++k) {
        // The table holds exactly the distinct sizes of 0 or more.
        std::vector<std::int32_t> sizes;
        for (std::size_t i = 0; i < plain.clone_count; ++i)
            for (const std::int32_t s : {plain.clones[i].sizes[static_cast<std::size_t>(k)].first,
                                         plain.clones[i].sizes[static_cast<std::size_t>(k)].second})
                if (s >= 0) sizes.push_back(s);
        std::sort(sizes.begin(), sizes.end());
        sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
        const LocusTable& locus = data.loci[static_cast<std::size_t>(k)];
        if (!std::equal(sizes.begin(), sizes.end(), locus.allele_sizes.begin(),
                        locus.allele_sizes.begin() + locus.allele_count) ||
            static_cast<std::size_t>(locus.allele_count) != sizes.size())
            return "locus " + std::to_string(k) + ": program has " + std::to_string(locus.allele_count) +
                   " sizes, plain " + std::to_string(sizes.size());
    }
    for (int i = 0; i < data.clone_count; ++i) {
        const CloneRecord& c = data.clones[static_cast<std::size_t>(i)];
        std::array<AllelePair, MAX_LOCI> sizes{};
        for (int k = 0; k < MAX_LOCI; ++k) {
            const AllelePair& pair = c.alleles[static_cast<std::size_t>(k)];
            sizes[static_cast<std::size_t>(k)] = {size_of(data, k, pair.first), size_of(data, k, pair.second)};
        }
        const PlainClone& p = plain.clones[static_cast<std::size_t>(i)];
        const auto same_pair = [](const AllelePair& a, const AllelePair& b) {
            return a.first == b.first && a.second == b.second;
        };
        if (c.number == p.number && c.name == p.name && c.typed_loci == p.typed_loci && c.incomplete == p.incomplete &&
            std::equal(sizes.begin(), sizes.end(), p.sizes.begin(), same_pair))
            continue;
        const std::string program = clone_text(c.number, c.name, sizes, c.typed_loci, c.incomplete);
        const std::string expected = clone_text(p.number, p.name, p.sizes, p.typed_loci, p.incomplete);
        return "clone " + std::to_string(i) + "\nprogram: " + program + "\nplain:   " + expected;
    }
    return {};
}

// "Locus %d : %s" for every locus, then "Reading clone : %s" for every clone
// with the name as read, before the '*' of an incomplete clone.
std::string plain_messages(const PlainData& plain) {
    std::string text;
    for (std::size_t k = 0; k < plain.loci.size(); ++k)
        text += "Locus " + std::to_string(k + 1) + " : " + plain.loci[k] + "\n";
    for (std::size_t i = 0; i < plain.clone_count; ++i) {
        const PlainClone& clone = plain.clones[i];
        text += "Reading clone : " + clone.name.substr(0, clone.name.size() - (clone.incomplete ? 1 : 0)) + "\n";
    }
    return text;
}

// The tables of every input, kept between inputs: they are large, and the
// reader must fill what it uses whatever was there before.
GenotypeData& tables() {
    static const std::unique_ptr<GenotypeData> data = std::make_unique<GenotypeData>();
    return *data;
}

}  // namespace

std::string check_reader(const std::uint8_t* bytes, std::size_t size) {
    GenotypeData& data = tables();
    // Leftovers of the input before that a faulty reader would show.
    for (int i = 0; i < data.clone_count; ++i) {
        CloneRecord& c = data.clones[static_cast<std::size_t>(i)];
        c.typed_loci = c.incomplete = c.number = 0x5A5A;
        for (AllelePair& pair : c.alleles) pair = {0x5A5A, 0x5A5A};
    }
    data.locus_count = data.clone_count = 0x5A5A;

    // fmemopen wants a buffer of at least one byte; it only reads from it.
    char empty = 0;
    std::FILE* file = size == 0 ? fmemopen(&empty, 1, "r") : fmemopen(const_cast<std::uint8_t*>(bytes), size, "r");
    if (file == nullptr) return "fmemopen failed";
    if (size == 0) std::fgetc(file);
    // The progress messages go to memory while the file is read.
    char* printed = nullptr;
    std::size_t printed_size = 0;
    std::FILE* sink = open_memstream(&printed, &printed_size);
    if (sink == nullptr) {
        std::fclose(file);
        return "open_memstream failed";
    }
    redirect_console(sink);
    const ReadOutcome outcome = read_data_file(file, data, MORVANTI_LIMITS);
    redirect_console(stdout);
    std::fclose(file);
    std::fclose(sink);
    const std::string messages(printed, printed_size);
    std::free(printed);

    if (outcome == ReadOutcome::unreadable) return "an input in memory read as unreadable";
    if (outcome == ReadOutcome::stopped) return {};
    if (std::string fault = check_tables(data); !fault.empty()) return fault;
    static PlainData plain;
    plain_reading(std::string_view(reinterpret_cast<const char*>(bytes), size), plain);
    if (plain.out_of_range) return "the program read a number beyond 32 bits";
    if (std::string fault = compare(data, plain); !fault.empty()) return fault;
    if (size < 32768) {
        const std::string expected = plain_messages(plain);
        if (messages != expected) return "messages differ\nprogram:\n" + messages + "\nplain:\n" + expected;
    }
    return {};
}

}  // namespace morvanti::fuzz
