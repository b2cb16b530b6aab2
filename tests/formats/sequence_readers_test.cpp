/*
 * Checks the sequence readers on small data files: which one-letter codes and residue numbers come
 * out, and which error text a bad file gives. Two parameterized suites feed rows of cases to one
 * body for good files and another for bad ones. The remaining tests read a NEF file, once through
 * the general reader and once as a loaded project that is asked for single chains.
 */
#include "formats/sequence_readers.hpp"

#include <gtest/gtest.h>

#include <string>

#include "formats/read_error.hpp"

namespace orvelle::formats {
namespace {

const std::string DATA = ORVELLE_TEST_DATA_DIR "/formats/data/";
// Climbs two levels out of the test data folder, so these files are found only while that folder
// layout holds.
const std::string SHARED = ORVELLE_TEST_DATA_DIR "/../../shared/data/formats/";

std::string codes_of(const Sequence& sequence) {
  std::string codes;
  for (const Residue& residue : sequence.residues) codes += residue.code;
  return codes;
}

struct SequenceCase {
  std::string path;
  // Counts only where the file has no numbering of its own: -4 is taken for the FASTA file, but
  // numbered.seq starts at 12 although 1 is given.
  int first_number;  // given by the caller
  std::string codes;
  int expected_first;
};

class SequenceFile : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(SequenceFile, ReadsCodesAndNumbers) {
  const SequenceCase& c = GetParam();
  const Sequence sequence = read_sequence_file(c.path, c.first_number);
  EXPECT_EQ(codes_of(sequence), c.codes);
  // Must stop the test here, because first_number() and front() below need at least one residue.
  ASSERT_FALSE(sequence.residues.empty());
  EXPECT_EQ(sequence.first_number(), c.expected_first);
  // Numbers rise by exactly one and do not skip zero: 15 residues from -4 end at 10.
  for (std::size_t i = 1; i < sequence.residues.size(); ++i) {
    EXPECT_EQ(sequence.residues[i].number, sequence.residues[i - 1].number + 1) << c.path;
  }
  EXPECT_EQ(sequence.residues.front().name.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SequenceFile,
    ::testing::Values(SequenceCase{DATA + "two_records.fasta", 1, "MQIFVKTLTGKTITL", 1},
                      SequenceCase{DATA + "two_records.fasta", -4, "MQIFVKTLTGKTITL", -4},
                      SequenceCase{DATA + "plain.txt", 1, "MQIFVKTLTGKTITLEVEPS", 1},
                      SequenceCase{DATA + "numbered.seq", 1, "MQCH", 12},
                      SequenceCase{SHARED + "xeasy_basic.seq", 1, "HMRQTMLVT", 1},
                      SequenceCase{SHARED + "bmr5387_ubiquitin.str", 7,
                                   "MQIFVKTLTGKTITLEVEPSDTIENVKAKIQDKEGIPPDQQRLIFAGKQLEDGRTLSDYNIQKESTLHLVLRLRGG", 1}));

TEST(SequenceFile, NefChainIsTheMolecularSystem) {
  const Sequence sequence = read_sequence_file(SHARED + "sec5_ccpn.nef");
  // 3 to 97 is 95 numbers, so count, first and last together leave no room for a gap.
  ASSERT_EQ(sequence.residues.size(), 95u);
  EXPECT_EQ(sequence.first_number(), 3);
  EXPECT_EQ(sequence.residues.back().number, 97);
  EXPECT_EQ(sequence.residues.front().chain_code, "A");
}

struct SequenceErrorCase {
  std::string file;
  std::string message_part;
};

class SequenceFileError : public ::testing::TestWithParam<SequenceErrorCase> {};

TEST_P(SequenceFileError, NamesWhereAndWhat) {
  try {
    read_sequence_file(DATA + GetParam().file);
    // Reached only when the reader does not throw; FAIL() returns from the test.
    FAIL() << "no error for " << GetParam().file;
  } catch (const ReadError& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().message_part), std::string::npos) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SequenceFileError,
    ::testing::Values(
        SequenceErrorCase{"plain_digit.txt",
                          "plain_digit.txt, line 2: expected a one-letter residue code at column 4, found \"1\""},
        SequenceErrorCase{"nonstandard.fasta",
                          "nonstandard.fasta, line 2: expected a one-letter residue code at column 5, found \"X\""},
        SequenceErrorCase{"no_header.fasta", "line 1: expected a FASTA header line beginning with '>', found \"MQIF\""},
        SequenceErrorCase{"header_only.fasta", "header_only.fasta: holds no residues"},
        SequenceErrorCase{"blank.txt", "blank.txt: holds no residues"},
        SequenceErrorCase{"gap.seq", "gap.seq, line 2: expected residue number 13"},
        SequenceErrorCase{"linker.seq", "linker.seq, line 2: expected a three-letter amino-acid name, found \"LL2\""}));

TEST(NefChainSequence, RefusesInsertionCodesAndNonStandardResidues) {
  const NefProject project = read_nef(SHARED + "nef_commented_example.nef");
  const auto message_of = [&](const std::string& chain) {
    try {
      nef_chain_sequence(project, chain);
    } catch (const ReadError& error) {
      return std::string(error.what());
    }
    // No error gives an empty string, in which no expected part is found, so the expectation
    // fails.
    return std::string();
  };
  EXPECT_NE(message_of("A").find("residue 24B of chain A"), std::string::npos) << message_of("A");
  EXPECT_NE(message_of("E").find("a standard amino acid for residue 15 of chain E, found \"MOH\""), std::string::npos)
      << message_of("E");
  EXPECT_NE(message_of("Q").find("has no chain Q"), std::string::npos);
  // A chain that can be read is returned although other chains of the same project are refused.
  EXPECT_EQ(codes_of(nef_chain_sequence(project, "C")), "GPDGPD");
}

}  // namespace
}  // namespace orvelle::formats
