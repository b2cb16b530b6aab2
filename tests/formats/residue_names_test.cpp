/*
 * Checks that the one-letter and three-letter residue names map onto each other and that other
 * input is refused with an empty result.
 */
#include "formats/residue_names.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orvelle::formats {
namespace {

TEST(ResidueNames, EveryStandardCodeRoundTripsThroughItsName) {
  const std::string codes = "ACDEFGHIKLMNPQRSTVWY";
  for (const char code : codes) {
    const auto name = three_letter_name(code);
    ASSERT_TRUE(name.has_value()) << code;
    EXPECT_EQ(one_letter_code(*name), code) << *name;
  }
  // Lower case is accepted in both directions.
  EXPECT_EQ(one_letter_code("gly"), 'G');
  EXPECT_EQ(three_letter_name('w'), "TRP");
}

TEST(ResidueNames, NonStandardNamesAndCodesAreRefused) {
  // The last character tested is a blank.
  for (const char code : std::string("BJOUXZ*1 ")) EXPECT_FALSE(is_standard_code(code)) << code;
  for (const char* name : {"MSE", "HOH", "GL", "GLYC", ""}) EXPECT_FALSE(one_letter_code(name).has_value()) << name;
}

}  // namespace
}  // namespace orvelle::formats
