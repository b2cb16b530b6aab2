/*
 * Checks which amino-acid letters a pair of CA and CB shifts allows for a given sequence, and how
 * the tags and labels of spin systems are written. The table of cases tests only whether letters
 * occur in the returned string; their order is tested apart, through the first letter. Tags and
 * labels are compared as exact text, except where a label is cut to its length.
 */
#include "prepare/residue_types.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orvelle::prepare {
namespace {

constexpr const char* ALL = "ACDEFGHIKLMNPQRSTVWY";

struct TypeCase {
  const char* name;
  std::optional<double> ca, cb;
  const char* sequence;
  const char* must_hold;     // letters that must be named
  const char* must_not_hold; // letters that must not be named
};

class ResidueTypes : public ::testing::TestWithParam<TypeCase> {};

// A letter in neither list is left open: for Alanine, A must appear and G, P, S, T, L and V must
// not, while C or K may do either.
TEST_P(ResidueTypes, NamesTheTypesTheShiftsAllow) {
  const TypeCase& c = GetParam();
  const std::string letters = residue_types(c.ca, c.cb, c.sequence);
  for (const char* l = c.must_hold; *l; ++l) EXPECT_NE(letters.find(*l), std::string::npos) << *l << " in " << letters;
  for (const char* l = c.must_not_hold; *l; ++l) EXPECT_EQ(letters.find(*l), std::string::npos) << *l << " in " << letters;
}

// The last case repeats the shifts of LongSideChain with the sequence MKGA, so E, Q and R must
// drop out and K stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResidueTypes,
    ::testing::Values(TypeCase{"Glycine", 45.3, std::nullopt, ALL, "G", "ACDEFHIKLMNPQRSTVWY"},
                      TypeCase{"Alanine", 52.9, 19.1, ALL, "A", "GPSTLV"},
                      TypeCase{"Serine", 58.5, 63.8, ALL, "S", "AGPLVK"},
                      TypeCase{"Threonine", 62.0, 69.8, ALL, "T", "AGPLK"},
                      TypeCase{"LongSideChain", 56.8, 30.2, ALL, "EKQR", "AGPST"},
                      TypeCase{"NoShiftsEveryTypeButProline", std::nullopt, std::nullopt, ALL, "ACDEFGHIKLMNQRSTVWY", "P"},
                      TypeCase{"OnlyTypesOfTheSequence", 56.8, 30.2, "MKGA", "K", "EQRGA"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResidueTypes, MostProbableFirst) {
  EXPECT_EQ(residue_types(52.9, 19.1, ALL).front(), 'A');
  EXPECT_EQ(residue_types(45.3, std::nullopt, ALL).front(), 'G');
}

TEST(SpinSystemTag, Base36) {
  // Digits run from 0 to 9 and then a to z: 47 is 1 * 36 + 11, hence 1b.
  const std::pair<int, const char*> cases[] = {{1, "1"}, {10, "a"}, {35, "z"}, {36, "10"}, {47, "1b"}, {1296, "100"}};
  for (const auto& [number, tag] : cases) EXPECT_EQ(spin_system_tag(number), tag) << number;
}

TEST(TaggedLabel, AlphabeticalAndCutToItsLength) {
  EXPECT_EQ(tagged_label("TS", "a"), "S(a)T(a)");
  EXPECT_EQ(tagged_label("K", "1a", "27"), "K(1a)27");
  // 19 letters with a 3-character tag need 114 characters: the least probable go.
  const std::string label = tagged_label("LKEAQRVIDSTFYNMHCWG", "2bc");
  // Each letter takes six characters here, as in L(2bc), so at most 16 fit in 100. L leads the
  // input and must stay; G ends it and must go.
  EXPECT_LE(label.size(), 100u);
  EXPECT_NE(label.find("L(2bc)"), std::string::npos);
  EXPECT_EQ(label.find("G(2bc)"), std::string::npos);
}

}  // namespace
}  // namespace orvelle::prepare
