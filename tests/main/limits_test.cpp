// Whole runs at the limits of the data model: 1000 clones, 50 allele pairs a
// line and 60 distinct sizes at a locus run through; one more of any stops the
// run before it creates an output file.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "data/genotype_data.h"
#include "support/run_program.h"

namespace morvanti::testing {
namespace {

// Size of allele index i: 100, 102, ..., 218 for the 60 indices.
int size_of(int index) { return 100 + 2 * index; }

struct Clone {
    std::string name;
    int number = 0;
    std::array<std::array<int, 2>, MAX_LOCI> sizes{};  // a size, or MISSING_ALLELE for an empty field
};

// Positions of the planted clones: an offspring before both of its parents,
// and two clones with one genotype.
constexpr int OFFSPRING = 50;
constexpr int PARENT1 = 300;
constexpr int PARENT2 = 700;
constexpr int SYNONYM_EARLIER = 200;
constexpr int SYNONYM_LATER = 900;

// The largest data set the limits allow, the same on every host. Clones 1 to
// 30 carry the 60 sizes of every locus between them, each size once per
// locus, so no clone among them shares an allele with another. The others
// draw their sizes at random among the 60, now and then without a second
// allele: with 60 sizes at 50 loci no two random clones agree and no random
// trio passes the exclusion test, so the synonym and parents files hold only
// the planted lines. At locus k the parents carry (a, a+1) and (a+2, a+3),
// the offspring (a+2, a); neither parent fits as the offspring of the others.
std::vector<Clone> maximal_clones() {
    std::mt19937 random(20240607);
    std::vector<Clone> clones(MAX_CLONES);
    for (int i = 0; i < MAX_CLONES; ++i) {
        Clone& clone = clones[static_cast<std::size_t>(i)];
        clone.name = "C" + std::to_string(i + 1);
        clone.number = 7000 + i;
        for (int k = 0; k < MAX_LOCI; ++k) {
            auto& pair = clone.sizes[static_cast<std::size_t>(k)];
            if (i < MAX_ALLELES / 2) {
                pair = {size_of((2 * i + k) % MAX_ALLELES), size_of((2 * i + 1 + k) % MAX_ALLELES)};
            } else {
                pair[0] = size_of(static_cast<int>(random() % MAX_ALLELES));
                pair[1] = size_of(static_cast<int>(random() % MAX_ALLELES));
                if (random() % 40 == 0) pair[1] = MISSING_ALLELE;
            }
        }
    }
    for (int k = 0; k < MAX_LOCI; ++k) {
        const int a = (7 * k) % (MAX_ALLELES - 3);
        const auto at = static_cast<std::size_t>(k);
        clones[PARENT1].sizes[at] = {size_of(a), size_of(a + 1)};
        clones[PARENT2].sizes[at] = {size_of(a + 2), size_of(a + 3)};
        clones[OFFSPRING].sizes[at] = {size_of(a + 2), size_of(a)};
    }
    clones[SYNONYM_LATER].sizes = clones[SYNONYM_EARLIER].sizes;
    return clones;
}

std::string locus_name(int k) { return "L" + std::to_string(k + 1); }

std::string header() {
    std::string text = "Nr,Name";
    for (int k = 0; k < MAX_LOCI; ++k) text += "," + locus_name(k) + ",";
    return text + "\n";
}

// The clone's line; `extra` goes after its last allele field.
std::string clone_line(const Clone& clone, const std::string& extra = "") {
    std::string line = std::to_string(clone.number) + "," + clone.name;
    for (const auto& pair : clone.sizes)
        for (const int size : pair) line += "," + (size == MISSING_ALLELE ? std::string() : std::to_string(size));
    return line + extra + "\n";
}

std::string data_text(const std::vector<Clone>& clones) {
    std::string text = header();
    for (const Clone& clone : clones) text += clone_line(clone);
    return text;
}

const std::string banner = "This is MORVANTI v3.01\n\n";

// What a run prints up to and including the first `count` clones.
std::string printed_reading(const std::vector<Clone>& clones, int count) {
    std::string text = banner;
    for (int k = 0; k < MAX_LOCI; ++k) text += "Locus " + std::to_string(k + 1) + " : " + locus_name(k) + "\n";
    for (int i = 0; i < count; ++i) text += "Reading clone : " + clones[static_cast<std::size_t>(i)].name + "\n";
    return text;
}

const char* const output_files[] = {"data.stat", "microsat.dat", "data.syn", "data.par", "data.lik"};

std::string right_aligned(const std::string& text, std::size_t width) {
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + separator.size())
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    return parts;
}

std::size_t count_of(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

void expect_statistics_file(const std::string& file, const std::vector<Clone>& clones) {
    const std::string rule(31, '=');
    std::string lists = "\nList of loci\n" + rule + "\n";
    for (int k = 0; k < MAX_LOCI; ++k) lists += "\tLocus" + std::to_string(k + 1) + ": " + locus_name(k) + "\n";
    lists += "\nList of clones\n" + rule + "\n";
    for (int i = 0; i < MAX_CLONES; ++i)
        lists += "\tClone" + std::to_string(i + 1) + ": " + clones[static_cast<std::size_t>(i)].name + "\n";
    lists += "\nIn total 50 loci, 1000 clones\n\nStatistics\n" + rule + "\n\n";
    ASSERT_EQ(file.substr(0, lists.size()), lists);

    std::string size_row(20, ' ');
    for (int j = 0; j < MAX_ALLELES; ++j) size_row += right_aligned(std::to_string(size_of(j)), 7) + " ";
    const auto blocks = split(file.substr(lists.size()), "\n" + std::string(75, '-') + "\n");
    ASSERT_EQ(blocks.size(), static_cast<std::size_t>(MAX_LOCI) + 1);
    for (int k = 0; k < MAX_LOCI; ++k) {
        const std::string& block = blocks[static_cast<std::size_t>(k)];
        const std::string head = "Locus " + std::to_string(k + 1) + " : '" + locus_name(k) +
                                 "'\nNumber of Alleles : 60\n" + size_row + "\nAllele Frequency      ";
        EXPECT_EQ(block.substr(0, head.size()), head) << locus_name(k);
        int gene_count = 0;
        for (const Clone& clone : clones)
            for (const int size : clone.sizes[static_cast<std::size_t>(k)]) gene_count += size != MISSING_ALLELE;
        EXPECT_EQ(count_of(block, "\nsum " + std::to_string(gene_count) + "\n"), 1u) << locus_name(k);
    }
    // 1 - PE stays below 0.1 at each locus with 60 sizes, so the total
    // exclusion probability differs from 1 by less than 1e-50.
    // The two identity totals are tiny products: only their form is checked.
    const std::string exclusion = "\n\nTotal Exclusion Probability :  1.000000000000\n";
    const std::string pi = "Total Probability of Identity (PI): ";
    const std::string sib = "Total Probability of Identity (sib): ";
    const std::string& last = blocks.back();
    const auto exponent_form = [](const std::string& text) {
        // d.dddddde-ddd, the first digit not 0
        if (text.size() != 13 || text[0] < '1' || text[0] > '9' || text[1] != '.' || text[8] != 'e' || text[9] != '-')
            return false;
        for (const std::size_t at : {2u, 3u, 4u, 5u, 6u, 7u, 10u, 11u, 12u})
            if (text[at] < '0' || text[at] > '9') return false;
        return true;
    };
    const std::size_t pi_at = exclusion.size() + pi.size();
    const std::size_t sib_at = pi_at + 14 + sib.size();
    ASSERT_EQ(last.size(), sib_at + 14) << last;
    EXPECT_EQ(last.substr(0, exclusion.size()), exclusion) << last;
    EXPECT_EQ(last.substr(exclusion.size(), pi.size()), pi) << last;
    EXPECT_TRUE(exponent_form(last.substr(pi_at, 13)) && last[pi_at + 13] == '\n') << last;
    EXPECT_EQ(last.substr(pi_at + 14, sib.size()), sib) << last;
    EXPECT_TRUE(exponent_form(last.substr(sib_at, 13)) && last[sib_at + 13] == '\n') << last;
}

std::string expected_microsat_file(const std::vector<Clone>& clones) {
    std::string text;
    for (const Clone& clone : clones)
        for (int k = 0; k < MAX_LOCI; ++k)
            for (const int size : clone.sizes[static_cast<std::size_t>(k)])
                if (size != MISSING_ALLELE)
                    text += std::to_string(clone.number) + " " + locus_name(k) + " " + std::to_string(size) + "\n";
    return text;
}

TEST(Limits, MaximalDataSetWritesAllFiveFiles) {
    const auto clones = maximal_clones();
    ScratchDir dir;
    write_file(dir.path() / "data.csv", data_text(clones));
    const RunResult run = run_morvanti(dir.path(), "data.csv");
    ASSERT_EQ(run.status, 0) << run.out.substr(run.out.size() > 500 ? run.out.size() - 500 : 0);
    EXPECT_EQ(run.out, printed_reading(clones, MAX_CLONES) +
                           "Read 1000 clones with 50 Loci\nWriting microsat input data\nCalculating Parents ...\n"
                           "Program finished.\n");
    const auto files = files_in(dir.path());
    for (const char* name : output_files) ASSERT_TRUE(files.count(name)) << name;

    expect_statistics_file(files.at("data.stat"), clones);

    // One line per present allele: a few second alleles are missing.
    std::size_t present = 0;
    for (const Clone& clone : clones)
        for (const auto& pair : clone.sizes) present += (pair[0] != MISSING_ALLELE) + (pair[1] != MISSING_ALLELE);
    const std::string& microsat = files.at("microsat.dat");
    EXPECT_EQ(count_of(microsat, "\n"), present);
    EXPECT_EQ(microsat, expected_microsat_file(clones));

    EXPECT_EQ(files.at("data.syn"), "(7900)\t                C901 - (7200)\t                C201\n");
    EXPECT_EQ(files.at("data.par"), " C51 = C301 x C701 (7050 = 7300 x 7700)\n");

    // One block of 3 lines per locus and 7 more, for the planted trio alone.
    const std::string& likelihoods = files.at("data.lik");
    const std::string block_head = "\nC51  = C301 x C701 \n" + std::string(80, '=') +
                                   "\n    L1 (104 100) = (100 102) x (104 106)    XxY   (1)xX   rel(2)x(1) (2)xX  "
                                   "rel(1)x(2)\n";
    EXPECT_EQ(likelihoods.substr(0, block_head.size()), block_head);
    EXPECT_EQ(count_of(likelihoods, "\n"), 3u * MAX_LOCI + 7);
    EXPECT_EQ(count_of(likelihoods, "Combined over all loci\n"), 1u);
}

// Data within the limits that differ from the maximal set only in what the
// reader passes over give the same run, file for file.
TEST(Limits, WhatTheReaderPassesOverAtTheLimitsChangesNothing) {
    const auto clones = maximal_clones();
    const std::string maximal = data_text(clones);
    ScratchDir reference;
    write_file(reference.path() / "data.csv", maximal);
    const RunResult expected = run_morvanti(reference.path(), "data.csv");
    ASSERT_EQ(expected.status, 0);
    const auto expected_files = files_in(reference.path());

    std::string empty_extra_pair = header();
    for (int i = 0; i < MAX_CLONES; ++i)
        empty_extra_pair += clone_line(clones[static_cast<std::size_t>(i)], i == 499 ? ",," : "");
    struct Case {
        const char* what;
        std::string data;
    };
    const Case cases[] = {
        {"empty fields of a 51st allele pair", empty_extra_pair},
        {"clone lines after an empty line that follows the 1000th clone",
         maximal + "\n8000,C1001,100,102\n8001,C1002,104,106\n"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        write_file(dir.path() / "data.csv", c.data);
        const RunResult run = run_morvanti(dir.path(), "data.csv");
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(run.out, expected.out) << c.what;
        auto files = files_in(dir.path());
        EXPECT_EQ(files.at("data.csv"), c.data) << c.what;
        files.at("data.csv") = maximal;
        EXPECT_TRUE(files == expected_files) << c.what;
    }
}

TEST(Limits, OneMoreThanTheLimitStopsBeforeAnyOutputFile) {
    const auto clones = maximal_clones();

    Clone extra_clone = clones[123];
    extra_clone.name = "C1001";
    extra_clone.number = 8000;

    std::string extra_pair = header();
    for (int i = 0; i < MAX_CLONES; ++i)
        extra_pair += clone_line(clones[static_cast<std::size_t>(i)], i == 499 ? ",,130" : "");

    auto extra_size = clones;
    extra_size[600].sizes[37][0] = 98;  // below the 60 sizes of the set

    struct Case {
        const char* what;
        std::string data;
        std::string printed;
    };
    const Case cases[] = {
        {"a 1001st clone", data_text(clones) + clone_line(extra_clone),
         printed_reading(clones, MAX_CLONES) + "Too many clones (more than 1000) at line 1002 !\n"},
        {"a number in a 51st allele pair", extra_pair,
         printed_reading(clones, 499) + "Too many allele columns at line 501 !\n"},
        {"a 61st size at a locus", data_text(extra_size),
         printed_reading(clones, MAX_CLONES) + "Too many alleles (more than 60) at locus L38 !\n"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        write_file(dir.path() / "data.csv", c.data);
        const RunResult run = run_morvanti(dir.path(), "data.csv");
        EXPECT_EQ(run.status, 255) << c.what;
        EXPECT_EQ(run.out, c.printed) << c.what;
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"data.csv"}) << c.what;
    }
}

}  // namespace
}  // namespace morvanti::testing
