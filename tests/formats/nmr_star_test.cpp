/*
 * Checks the reading of NMR-STAR entries in two stages. The first suite pins
 * quote_frame_references, which works on plain text and puts quotes round bare $ references. The
 * other tests call read_nmr_star on files and check the sequence, the shifts, the agreement
 * between the two, and the errors for entries that contradict themselves or lack the needed
 * content.
 */
#include "formats/nmr_star.hpp"

#include <gtest/gtest.h>

#include <string>

#include "formats/read_error.hpp"

namespace orvelle::formats {
namespace {

const std::string SHARED = ORVELLE_TEST_DATA_DIR "/../../shared/data/formats/";

struct QuoteCase {
  std::string text;
  std::string quoted;
};

class QuoteFrameReferences : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteFrameReferences, QuotesBareReferencesOnly) {
  EXPECT_EQ(quote_frame_references(GetParam().text), GetParam().quoted);
}

// A name that holds a single quote gets double quotes instead. Quoted values, comments, text
// between semicolon lines and a $ inside a word stay as they are. In 'it''s $x' the inner quotes
// do not end the value, as no blank follows them, so only $y is quoted.
INSTANTIATE_TEST_SUITE_P(Texts, QuoteFrameReferences,
                         ::testing::Values(QuoteCase{"  1 ubiquitin 1 $ubq . .\n", "  1 ubiquitin 1 '$ubq' . .\n"},
                                           QuoteCase{"_a.b\t$Ex-cond_1\n", "_a.b\t'$Ex-cond_1'\n"},
                                           QuoteCase{"_a.b $it's\n", "_a.b \"$it's\"\n"},
                                           QuoteCase{"_a.b '$kept as it is'\n", "_a.b '$kept as it is'\n"},
                                           QuoteCase{"_a.b 'it''s $x' $y\n", "_a.b 'it''s $x' '$y'\n"},
                                           QuoteCase{"_a.b x # $comment\n", "_a.b x # $comment\n"},
                                           QuoteCase{";\n $in text\n;\n$after\n", ";\n $in text\n;\n'$after'\n"},
                                           QuoteCase{"a$b\n", "a$b\n"}));

TEST(NmrStar, ReadsTheUbiquitinEntry) {
  const NmrStarEntry entry = read_nmr_star(SHARED + "bmr5387_ubiquitin.str");
  ASSERT_EQ(entry.sequence.residues.size(), 76u);
  EXPECT_EQ(entry.sequence.residues.front().name, "MET");
  EXPECT_EQ(entry.sequence.residues.back().number, 76);
  ASSERT_EQ(entry.shift_lists.size(), 1u);
  const auto& entries = entry.shift_lists[0].entries;
  ASSERT_FALSE(entries.empty());
  const ShiftEntry& first = entries.front();  // 1 . 1 1 1 1 MET CA C 13 54.5 0.05
  // The separators keep the fields apart, so a character that slips from one field to the next
  // would show.
  EXPECT_EQ(first.chain_code + "|" + first.sequence_code + "|" + first.residue_name + "|" + first.atom_name,
            "1|1|MET|CA");
  EXPECT_DOUBLE_EQ(first.value, 54.5);
  EXPECT_DOUBLE_EQ(first.uncertainty.value(), 0.05);
  for (const ShiftEntry& e : entries) {
    // The sequence code serves as an index below, so it must be a number from 1 to 76; the two
    // ASSERTs stop the test before residues is read out of bounds.
    const int number = std::stoi(e.sequence_code);
    ASSERT_GE(number, 1);
    ASSERT_LE(number, 76);
    // This entry numbers its residues from 1, hence the minus one: code 76 is looked up at index
    // 75.
    EXPECT_EQ(e.residue_name, entry.sequence.residues[number - 1].name) << e.sequence_code;
  }
}

TEST(NmrStar, KeepsTheFirstResidueNumberOfTheCompIndex) {
  const NmrStarEntry entry = read_nmr_star(ORVELLE_TEST_DATA_DIR "/formats/data/entity_from_5.str");
  ASSERT_EQ(entry.sequence.residues.size(), 3u);
  // Numbering may start above 1, but the vector index still counts from zero.
  EXPECT_EQ(entry.sequence.first_number(), 5);
  EXPECT_EQ(entry.sequence.residues[2].code, 'I');
}

TEST(NmrStar, OneLetterCodeMustMatchTheCompIndex) {
  try {
    read_nmr_star(ORVELLE_TEST_DATA_DIR "/formats/data/entity_disagrees.str");
    FAIL();
  } catch (const ReadError& error) {
    // The message gives the line, both sources that disagree, and the residue and letter where
    // they part.
    EXPECT_NE(std::string(error.what())
                  .find("line 5: expected _Entity.Polymer_seq_one_letter_code to match "
                        "_Entity_comp_index at residue 3, found \"K\""),
              std::string::npos)
        << error.what();
  }
}

TEST(NmrStar, RefusesAFileWithoutEntityOrShifts) {
  // A NEF file is STAR as well, so the refusal has to come from what it holds and not from its
  // syntax.
  EXPECT_THROW(read_nmr_star(SHARED + "nef_commented_example.nef"), ReadError);
}

}  // namespace
}  // namespace orvelle::formats
