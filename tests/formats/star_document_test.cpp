/*
 * Checks the STAR layer in three steps: parsing text into a document, picking out save frames with
 * their category, and turning raw values into text or numbers. Texts are given inline, so file
 * names such as "x.nef" serve only for messages.
 */
#include "formats/star_document.hpp"

#include <gtest/gtest.h>

#include <string>

#include "formats/read_error.hpp"

namespace orvelle::formats {
namespace {

TEST(StarDocument, SyntaxErrorNamesFileAndGemmisLine) {
  const std::string text = "data_x\nsave_a\n_x.y 1\nloop_\n_a.b\n_a.c\n1 2 3\nstop_\nsave_\n";
  try {
    parse_star_text(text, "bad.nef");
    FAIL();
  } catch (const ReadError& error) {
    EXPECT_EQ(error.line, 4);
    EXPECT_EQ(std::string(error.what()).rfind("bad.nef, line 4: cannot read the STAR syntax (", 0), 0u) << error.what();
  }
}

TEST(StarDocument, FramesInOrderAndTheirCategories) {
  // The tag between the frames belongs to neither and must not appear as a frame. The second frame
  // has no category, which gives "".
  gemmi::cif::Document document = parse_star_text(
      "data_x\nsave_first\n_s.sf_category shifts\nsave_\n_top.tag 1\nsave_second\n_t.value 2\nsave_\n", "x.nef");
  const auto frames = save_frames(document);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0]->name, "first");
  EXPECT_EQ(frame_category(*frames[0], "_s."), "shifts");
  EXPECT_EQ(frame_category(*frames[1], "_t."), "");
}

struct ValueCase {
  std::string raw;
  std::string text;
};

class StarText : public ::testing::TestWithParam<ValueCase> {};

TEST_P(StarText, DropsQuotesAndNulls) { EXPECT_EQ(star_text(GetParam().raw), GetParam().text); }

// Quotes decide: a bare . is null, while '.' is the text of a dot.
INSTANTIATE_TEST_SUITE_P(Values, StarText,
                         ::testing::Values(ValueCase{".", ""}, ValueCase{"?", ""}, ValueCase{"'#13'", "#13"},
                                           ValueCase{"\"15N HSQC\"", "15N HSQC"}, ValueCase{"@13-1", "@13-1"},
                                           ValueCase{"'.'", "."}));

TEST(StarNumber, NullIsNothingAndTextIsAnError) {
  EXPECT_FALSE(star_number(".", "x.nef", 3, "a ppm value").has_value());
  EXPECT_DOUBLE_EQ(star_number("8.25", "x.nef", 3, "a ppm value").value(), 8.25);
  EXPECT_THROW(star_number("8.2x", "x.nef", 3, "a ppm value"), ReadError);
}

}  // namespace
}  // namespace orvelle::formats
