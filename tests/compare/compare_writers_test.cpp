// The synonym and microsat writers on records built in memory; whole runs
// from data files are in the golden cases compare_*.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "compare/microsat_export.h"
#include "compare/synonym_list.h"

namespace morvanti {
namespace {

constexpr int M = MISSING_ALLELE;

// Runs a writer into a temporary file and gives back what it wrote.
template <typename Writer>
std::string written_by(Writer write) {
    std::FILE* stream = std::tmpfile();
    EXPECT_NE(stream, nullptr);
    // EXPECT_NE records the failure but goes on, so the null stream has to be turned away here.
    if (stream == nullptr) return {};
    {
        // The block ends the life of the OutputFile before the stream is read back and closed. The
        // flush must come first, or text still held in the buffer would be absent from the result.
        OutputFile file;
        file.attach(stream);
        write(file);
        EXPECT_TRUE(file.flush());
    }
    // Besides going back to the start, this is the repositioning that C requires between writing
    // and reading on the same stream.
    std::rewind(stream);
    std::string text;
    // c is an int so that EOF stays distinct from a byte of value 255.
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) text.push_back(static_cast<char>(c));
    std::fclose(stream);
    return text;
}

// Takes the next free record and fills the first locus; the other loci keep their defaults. It
// leaves locus_count alone, and the returned reference lets a test set further loci.
CloneRecord& add_clone(GenotypeData& data, int number, const std::string& name, AllelePair first_locus) {
    CloneRecord& clone = data.clones[static_cast<std::size_t>(data.clone_count++)];
    clone.number = number;
    clone.name = name;
    clone.alleles[0] = first_locus;
    return clone;
}

TEST(SynonymList, NoCloneOrOneCloneWritesNothing) {
    auto data = std::make_unique<GenotypeData>();
    EXPECT_EQ(written_by([&](OutputFile& f) { write_synonym_file(*data, f); }), "");
    add_clone(*data, 1, "A", {0, 0});
    EXPECT_EQ(written_by([&](OutputFile& f) { write_synonym_file(*data, f); }), "");
}

// Three equal genotypes give three pairs, each with the later clone in front. The right-hand name
// is padded to 20 characters: "short" gets 15 spaces, while the name of 21 characters is written
// uncut.
TEST(SynonymList, LaterCloneFirstNamesRightAlignedLongNamesWhole) {
    auto data = std::make_unique<GenotypeData>();
    add_clone(*data, 7, "short", {0, 1});
    add_clone(*data, 7, "a name of twenty-one!", {0, 1});
    add_clone(*data, -2, "Twenty characters ok", {0, 1});
    EXPECT_EQ(written_by([&](OutputFile& f) { write_synonym_file(*data, f); }),
              "(7)\ta name of twenty-one! - (7)\t               short\n"
              "(-2)\tTwenty characters ok - (7)\t               short\n"
              "(-2)\tTwenty characters ok - (7)\ta name of twenty-one!\n");
}

// A and B hold the same alleles in swapped order, which counts as a difference. C and D are
// identical but share no locus with both alleles present, and that is not the same as a match.
TEST(SynonymList, PairsWithoutComparableLocusOrWithADifferenceAreLeftOut) {
    auto data = std::make_unique<GenotypeData>();
    add_clone(*data, 1, "A", {0, 1});
    add_clone(*data, 2, "B", {1, 0});
    add_clone(*data, 3, "C", {0, M});
    add_clone(*data, 4, "D", {0, M});
    EXPECT_EQ(written_by([&](OutputFile& f) { write_synonym_file(*data, f); }), "");
}

TEST(MicrosatExport, NoLocusOrNoCloneWritesNothing) {
    auto data = std::make_unique<GenotypeData>();
    add_clone(*data, 1, "A", {0, 0});
    EXPECT_EQ(written_by([&](OutputFile& f) { write_microsat_file(*data, f); }), "");
    // The record of A stays in the table, so this shows that clone_count decides what is written.
    data->clone_count = 0;
    data->locus_count = 1;
    EXPECT_EQ(written_by([&](OutputFile& f) { write_microsat_file(*data, f); }), "");
}

TEST(MicrosatExport, IndicesAreWrittenBackAsSizesFirstBeforeSecond) {
    auto data = std::make_unique<GenotypeData>();
    data->locus_count = 2;
    data->loci[0].name = "Loc A";
    data->loci[0].allele_count = 3;
    // Index 0 with size 0 is a real allele: the expected text has the line "12 Loc A 0".
    data->loci[0].allele_sizes[0] = 0;
    data->loci[0].allele_sizes[1] = 210;
    data->loci[0].allele_sizes[2] = 230;
    data->loci[1].name = "Loc B";
    data->loci[1].allele_count = 1;
    data->loci[1].allele_sizes[0] = 99;
    CloneRecord& first = add_clone(*data, 12, "x*", {2, 0});
    first.alleles[1] = {0, 0};
    // This pair lies beyond locus_count 2, so it must not be written; its values are no indices
    // into any table here.
    first.alleles[2] = {555, 556};
    CloneRecord& second = add_clone(*data, -4, "y", {M, 1});
    // Negative values have no size to look up and are skipped one by one. Clone -4 therefore keeps
    // a single line, from index 1 at Loc A, which is 210.
    second.alleles[1] = {-5, M};
    EXPECT_EQ(written_by([&](OutputFile& f) { write_microsat_file(*data, f); }),
              "12 Loc A 230\n12 Loc A 0\n12 Loc B 99\n12 Loc B 99\n-4 Loc A 210\n");
}

}  // namespace
}  // namespace morvanti
