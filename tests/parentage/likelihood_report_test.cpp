/*
 * Checks the text of the likelihood blocks in two ways: against expected text written out by hand,
 * and against a plain reference form that must give the same characters. Small helpers build locus
 * tables and clones directly, without a data file or the statistics step. The tests with fixed
 * text send each block through a real output file, while the random test keeps one writer for
 * thousands of trios in memory, so that anything it remembers between blocks is put to use.
 * Alleles are given as indexes into a locus's sizes, and negative values stand for alleles that
 * have no index.
 */
#include "parentage/likelihood_report.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "format/output_file.h"
#include "reference_likelihoods.h"
#include "support/run_program.h"

namespace morvanti {
namespace {

using testing::read_file;
using testing::ScratchDir;

// These pieces recur in each expected block. The indent of 41 puts the ratios under their titles
// when the genotypes take 40 characters, as they do for LocA; a wider locus line does not move the
// ratios.
const std::string rule(80, '=');
const std::string heads = "    XxY   (1)xX   rel(2)x(1) (2)xX  rel(1)x(2)\n";
const std::string indent(41, ' ');

// A locus table as the statistics step leaves it.
void set_locus(LocusTable& locus, const std::string& name, const std::vector<int>& sizes,
               const std::vector<int>& copies) {
    // Sizes and copies must be equally long and fit the table, as nothing is checked here. The
    // frequencies need a second loop because each is divided by the total of all copies: for 5, 3,
    // 8 and 4 copies the total is 20 and the frequencies are 0.25, 0.15, 0.4 and 0.2.
    locus.name = name;
    locus.allele_count = static_cast<int>(sizes.size());
    locus.gene_count = 0;
    for (std::size_t j = 0; j < sizes.size(); ++j) {
        locus.allele_sizes[j] = sizes[j];
        locus.copy_counts[j] = copies[j];
        locus.gene_count += copies[j];
    }
    for (std::size_t j = 0; j < sizes.size(); ++j)
        locus.frequencies[j] = static_cast<double>(copies[j]) / static_cast<double>(locus.gene_count);
}

// The pairs hold indexes, not sizes: {0, 2} at LocA means 100 and 104. They fill the loci from the
// first on, and the loci not given keep what a new record holds.
CloneRecord clone(const std::string& name, std::initializer_list<AllelePair> pairs) {
    CloneRecord c;
    c.name = name;
    std::size_t k = 0;
    for (const AllelePair& pair : pairs) c.alleles[k++] = pair;
    return c;
}

// The block as the fast writer writes it into a file, after checking that the
// plain form writes the same text.
std::string block(const GenotypeData& data, const CloneRecord& parent1, const CloneRecord& parent2,
                  const CloneRecord& offspring) {
    ScratchDir dir;
    const auto path = dir.path() / "block.lik";
    OutputFile file;
    EXPECT_TRUE(file.create(path.string()));
    LikelihoodBlockWriter writer(data);
    writer.write(parent1, parent2, offspring, file);
    // The file is closed before it is read back, so that text still held in a buffer is in it.
    EXPECT_TRUE(file.close());
    const std::string text = read_file(path);
    TextBuffer plain;
    reference::write_trio_likelihoods(data, parent1, parent2, offspring, plain);
    // A difference is reported without stopping, so the caller still gets the text and compares it
    // with its own.
    EXPECT_EQ(text, plain.text());
    return text;
}

// LocA: sizes 100 102 104 106 with 5, 3, 8 and 4 copies.
void set_loc_a(LocusTable& locus) { set_locus(locus, "LocA", {100, 102, 104, 106}, {5, 3, 8, 4}); }

TEST(LikelihoodReport, OneLocusBlockShowsGenotypesRatiosAndTheirProducts) {
    auto data = std::make_unique<GenotypeData>();
    data->locus_count = 1;
    set_loc_a(data->loci[0]);
    const CloneRecord mum = clone("Mum", {{0, 2}});
    const CloneRecord dad = clone("Dad*", {{1, 3}});
    const CloneRecord kid = clone("Kid", {{2, 1}});

    // Kid gets 104 from Mum and 102 from Dad* with chance 1/4, and a random genotype 104 102 has
    // chance 2 x 0.4 x 0.15 = 0.12, so the first ratio is 2.083333. With Mum alone the chance is
    // 0.5 x 0.15 = 0.075, which gives 3.333333. The second row uses higher frequencies: its
    // 0.859905 is 0.5 divided by about 0.5815, where 104 has 0.4 in the first row. With one locus
    // the products are the same numbers, rounded.
    EXPECT_EQ(block(*data, mum, dad, kid),
              "\nKid  = Mum x Dad* \n" + rule + "\n" + "  LocA (104 102) = (100 104) x (102 106)" + heads + indent +
                  "2.083333 3.333333 1.538462 1.250000 1.111111\n" + indent +
                  "0.667948 1.553539 1.216773 0.859905 0.924676\n" + rule + "\n" +
                  "Combined over all loci\n"
                  " with observed allele frequencies: 2.08e+000 3.33e+000 1.54e+000 1.25e+000 1.11e+000\n"
                  " with 95% upper CI:                6.68e-001 1.55e+000 1.22e+000 8.60e-001 9.25e-001\n");
}

TEST(LikelihoodReport, LocusWithAnAlleleThatIsNoIndexShowsItsValueAndOnes) {
    auto data = std::make_unique<GenotypeData>();
    data->locus_count = 3;
    set_loc_a(data->loci[0]);
    set_locus(data->loci[1], "LongGap", {100, 102, 104, 106}, {5, 3, 8, 4});
    // The four-digit size shows that sizes are set three wide and push the rest of the line to the
    // right when they need more. One copy against three gives 1234 the frequency 0.75, so the
    // first ratio is 0.5 / 0.5625 = 0.888889.
    set_locus(data->loci[2], "LocB", {7, 1234}, {1, 3});
    // At the second locus Mum has -5 and Kid has a missing allele. Both are printed as the values
    // they are, and the locus counts as 1 in each product: 2.083333 x 0.888889 = 1.85.
    const CloneRecord mum = clone("Mum", {{0, 2}, {-5, 2}, {0, 1}});
    const CloneRecord dad = clone("Dad", {{1, 3}, {1, 3}, {1, 1}});
    const CloneRecord kid = clone("Kid", {{2, 1}, {1, MISSING_ALLELE}, {1, 1}});

    // The products are those of LocA and LocB alone.
    EXPECT_EQ(block(*data, mum, dad, kid),
              "\nKid  = Mum x Dad \n" + rule + "\n" + "  LocA (104 102) = (100 104) x (102 106)" + heads + indent +
                  "2.083333 3.333333 1.538462 1.250000 1.111111\n" + indent +
                  "0.667948 1.553539 1.216773 0.859905 0.924676\n" + "LongGap (102  -1) = ( -5 104) x (102 106)" +
                  heads + indent + "1.000000 1.000000 1.000000 1.000000 1.000000\n" + indent +
                  "1.000000 1.000000 1.000000 1.000000 1.000000\n" + "  LocB (1234 1234) = (  7 1234) x (1234 1234)" +
                  heads + indent + "0.888889 1.333333 1.142857 0.666667 0.800000\n" + indent +
                  "0.563348 1.061459 1.029813 0.530730 0.693433\n" + rule + "\n" +
                  "Combined over all loci\n"
                  " with observed allele frequencies: 1.85e+000 4.44e+000 1.76e+000 8.33e-001 8.89e-001\n"
                  " with 95% upper CI:                3.76e-001 1.65e+000 1.25e+000 4.56e-001 6.41e-001\n");
}

TEST(LikelihoodReport, BlockWithoutLociShowsTheEmptyProducts) {
    // The number of loci is left at its initial 0. The clones carry alleles all the same, and
    // these must not appear; a product over no loci is 1.
    auto data = std::make_unique<GenotypeData>();
    const CloneRecord a = clone("A", {{4, 5}});
    const CloneRecord b = clone("B", {{4, 5}});
    const CloneRecord c = clone("C", {{4, 4}});
    EXPECT_EQ(block(*data, a, b, c),
              "\nC  = A x B \n" + rule + "\n" + rule + "\n" +
                  "Combined over all loci\n"
                  " with observed allele frequencies: 1.00e+000 1.00e+000 1.00e+000 1.00e+000 1.00e+000\n"
                  " with 95% upper CI:                1.00e+000 1.00e+000 1.00e+000 1.00e+000 1.00e+000\n");
}

// Random trios on loci of 1 to 255 sizes, with missing and uncoded negative
// alleles, written one after another by one writer: every block as in the
// plain form, also after the writer has forgotten what it remembered.
TEST(LikelihoodReport, WriterAgreesWithThePlainFormOnRandomTrios) {
    // A fixed seed and plain remainders in place of library distributions give the same trios with
    // every standard library, so a failing trio number can be found again.
    std::mt19937 random(12);
    auto data = std::make_unique<GenotypeData>();
    data->locus_count = 7;
    const std::vector<int> allele_counts = {1, 2, 3, 12, 60, 61, ALLELE_CAPACITY};
    for (int k = 0; k < data->locus_count; ++k) {
        std::vector<int> sizes;
        std::vector<int> copies;
        // Each size gets 1 to 40 copies, never 0, so no frequency is zero and no ratio divides by
        // one.
        for (int v = 0; v < allele_counts[static_cast<std::size_t>(k)]; ++v) {
            sizes.push_back(80 + 3 * v);
            copies.push_back(1 + static_cast<int>(random() % 40));
        }
        set_locus(data->loci[static_cast<std::size_t>(k)], "L" + std::to_string(k + 1), sizes, copies);
    }
    const auto allele = [&](int k) {
        // Of 100 rolls, 4 give a missing allele, 2 give -7, 64 pick among the first three sizes
        // and 30 among all of them. The smaller of count and 3 keeps the index valid at loci with
        // only one or two sizes.
        const int roll = static_cast<int>(random() % 100);
        if (roll < 4) return MISSING_ALLELE;
        if (roll < 6) return -7;
        // Few alleles most of the time, so that readings repeat.
        const int count = data->loci[static_cast<std::size_t>(k)].allele_count;
        return static_cast<int>(random() % static_cast<unsigned>(roll < 70 ? std::min(count, 3) : count));
    };
    std::vector<CloneRecord> clones(40);
    for (std::size_t c = 0; c < clones.size(); ++c) {
        clones[c].name = "Clone" + std::to_string(c) + (c % 5 == 0 ? "*" : "");
        for (int k = 0; k < data->locus_count; ++k)
            clones[c].alleles[static_cast<std::size_t>(k)] = {allele(k), allele(k)};
    }
    LikelihoodBlockWriter writer(*data);
    TextBuffer fast;
    TextBuffer plain;
    // The three indexes live outside the loop because a repeated trio uses those of the round
    // before.
    std::size_t x = 0;
    std::size_t y = 0;
    std::size_t o = 0;
    for (int trio = 0; trio < 6000; ++trio) {
        // Every third trio is the one before, whose lines are remembered.
        if (trio % 3 != 2) {
            // The draws are independent, so one clone may be both parents or its own offspring;
            // the two forms must agree there too. Of every three rounds two draw and one repeats,
            // which makes 2000 repeats in 6000 rounds.
            x = random() % clones.size();
            y = random() % clones.size();
            o = random() % clones.size();
        }
        // Only the texts are emptied; the writer is kept, since what it carries over from earlier
        // trios is under test.
        fast.clear();
        plain.clear();
        writer.write(clones[x], clones[y], clones[o], fast);
        reference::write_trio_likelihoods(*data, clones[x], clones[y], clones[o], plain);
        ASSERT_EQ(fast.text(), plain.text()) << "trio " << trio;
    }
}

}  // namespace
}  // namespace morvanti
