/*
 * Checks the reader of list-directed input, in which values are separated by blanks, tabs or
 * commas and may be left out, repeated or cut short by a slash. Tables of cases give an input text
 * and a list of items; the items are put into storage of their own, read in one call and compared
 * with what they should hold afterwards. A second table does the same for failures and looks at
 * the recorded fault and its message. The remaining tests follow one reader over several calls,
 * since each read begins on a new line and a fault stays in force.
 */
#include "common/free_format_reader.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace orvelle {
namespace {

using Value = std::variant<int, float, std::string>;

// One item of a read: the value it holds before, the value expected after, and for texts the
// field length (0 keeps the whole value).
struct Item {
  // Its kind decides whether an integer, a real or a text is read, so the expected value must be
  // of the same kind.
  Value before;
  Value after;
  int width = 0;
};

// Storage for a list of items and the read items pointing into it.
struct ItemList {
  explicit ItemList(const std::vector<Item>& items) {
    // The read items refer to the elements of this vector. Room for all of them is reserved and
    // the vector is filled before the first reference is taken, as a later reallocation would
    // leave the references dangling.
    values.reserve(items.size());
    for (const Item& item : items) values.push_back(item.before);
    for (std::size_t k = 0; k < items.size(); ++k) {
      Value& v = values[k];
      if (auto* i = std::get_if<int>(&v)) {
        read_items.push_back(integer_item(*i));
      } else if (auto* f = std::get_if<float>(&v)) {
        read_items.push_back(real_item(*f));
      } else {
        read_items.push_back(text_item(std::get<std::string>(v), items[k].width));
      }
    }
  }
  // A copy of the list would have read items that still refer to the values of the first one, so
  // it is used in place.
  std::vector<Value> values;
  std::vector<ReadItem> read_items;
};

struct ReadCase {
  const char* name;
  std::string input;
  std::vector<Item> items;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class FreeFormatRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(FreeFormatRead, FillsItems) {
  const ReadCase& c = GetParam();
  std::istringstream in(c.input);
  FreeFormatReader reader(in, "values.txt");
  ItemList list(c.items);
  ASSERT_TRUE(reader.read(list.read_items, "the test values")) << reader.failure_message();
  for (std::size_t k = 0; k < c.items.size(); ++k) {
    // Every item is compared, also those the input leaves out, which must still hold the value
    // they had before the read.
    EXPECT_EQ(list.values[k], c.items[k].after) << "item " << k + 1;
  }
}

// The starting value of text items; no input contains it, so finding it afterwards proves that the
// item was left alone.
const std::string keep = "keep";

// A null value leaves its item unchanged but uses it up: "1,,3" skips the second item and gives 3
// to the third. A slash leaves all remaining items as they were. In "2*,7" the count stands for
// two nulls and the comma only ends them, so 7 goes to the third item. Starting values such as 9
// differ from the numbers in the input, so that a skipped item can be told from one that was read.
INSTANTIATE_TEST_SUITE_P(
    Rules, FreeFormatRead,
    ::testing::Values(
        ReadCase{"blank_tab_and_comma_separators", "1\t2 ,  3,4 \t", {{0, 1}, {0, 2}, {0, 3}, {0, 4}}},
        ReadCase{"two_commas_give_a_null", "1,,3", {{9, 1}, {9, 9}, {9, 3}}},
        ReadCase{"blanks_between_two_commas_still_a_null", "1 , , 3", {{9, 1}, {9, 9}, {9, 3}}},
        ReadCase{"leading_comma_gives_a_null", ",2", {{9, 9}, {9, 2}}},
        ReadCase{"slash_ends_the_read", "1 2 / 3", {{9, 1}, {9, 2}, {9, 9}}},
        ReadCase{"slash_right_after_a_value", "1/3", {{9, 1}, {9, 9}}},
        ReadCase{"slash_first_keeps_everything", "/ 1 2", {{9, 9}, {9.5f, 9.5f}}},
        ReadCase{"quoted_texts_hold_blanks_commas_slashes_and_doubled_quotes",
                 "'a b,c/d'  \"say \"\"hi\"\"\" 'it''s'",
                 {{keep, std::string("a b,c/d")}, {keep, std::string("say \"hi\"")}, {keep, std::string("it's")}}},
        ReadCase{"unquoted_text_ends_at_blank_tab_comma_slash",
                 "ab cd\tef,gh/ij",
                 {{keep, std::string("ab")},
                  {keep, std::string("cd")},
                  {keep, std::string("ef")},
                  {keep, std::string("gh")},
                  {keep, keep}}},
        ReadCase{"text_cut_and_padded_to_its_field",
                 "abcdef xy",
                 {{keep, std::string("abc"), 3}, {keep, std::string("xy  "), 4}}},
        ReadCase{"repeat_count_gives_copies_and_bare_count_nulls",
                 "3*0.5 2*",
                 {{9.0f, 0.5f}, {9.0f, 0.5f}, {9.0f, 0.5f}, {9.0f, 9.0f}, {9.0f, 9.0f}}},
        ReadCase{"repeat_count_then_comma_then_value", "2*,7", {{1, 1}, {1, 1}, {1, 7}}},
        ReadCase{"repeat_count_of_a_quoted_text", "2*'a b' c",
                 {{keep, std::string("a b")}, {keep, std::string("a b")}, {keep, std::string("c")}}},
        ReadCase{"integers_signed_with_leading_zeros", "+5 -12 007 -2147483648 2147483647",
                 {{0, 5}, {0, -12}, {0, 7}, {0, -2147483647 - 1}, {0, 2147483647}}},
        ReadCase{"reals_with_point_exponent_e_or_d", "1.5E3 -2.5d-1 .5 5. 1e2 +3 1.25D+01",
                 {{0.0f, 1500.0f}, {0.0f, -0.25f}, {0.0f, 0.5f}, {0.0f, 5.0f}, {0.0f, 100.0f}, {0.0f, 3.0f},
                  {0.0f, 12.5f}}},
        ReadCase{"mixed_kinds_in_one_read", "2 1.5 GS(HA)", {{0, 2}, {0.0f, 1.5f}, {keep, std::string("GS(HA)")}}},
        ReadCase{"read_goes_on_over_empty_and_blank_lines", "\n\n  1\n\n\t \n2", {{0, 1}, {0, 2}}},
        ReadCase{"cr_before_lf_belongs_to_the_line_end", "ab\r\n3\r\n", {{keep, std::string("ab")}, {0, 3}}},
        ReadCase{"cr_elsewhere_is_an_ordinary_character", "a\rb c", {{keep, std::string("a\rb")}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FreeFormatReader, DropsTheRestOfTheLineAndCountsAssignedItems) {
  std::istringstream in("1 2 3\n4 ,, 6\n  7 rest\n");
  FreeFormatReader reader(in, "values.txt");
  int a = 0;
  int b = 0;
  int c = 0;
  ASSERT_TRUE(reader.read(integer_item(a), "first"));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(reader.assigned(), 1);
  const ReadItem two[] = {integer_item(b), integer_item(c)};
  ASSERT_TRUE(reader.read(two, "second"));  // the 2 3 after the first value are not read
  EXPECT_EQ(b, 4);
  EXPECT_EQ(c, 0);  // a null value
  // The count covers the latest read alone and leaves out nulls: of "4 ,, 6" only the 4 was
  // stored, and the 6 is never reached.
  EXPECT_EQ(reader.assigned(), 1);
  ASSERT_TRUE(reader.read(integer_item(a), "third"));
  EXPECT_EQ(a, 7);
  EXPECT_EQ(reader.line_number(), 3);
  // The word after the 7 is dropped with its line, so this read meets the end of the file and not
  // a bad integer.
  EXPECT_FALSE(reader.read(integer_item(a), "fourth"));
  EXPECT_TRUE(reader.failure().end_of_file);
}

struct ErrorCase {
  const char* name;
  std::string input;
  std::vector<Item> items;
  bool end_of_file;
  // The line of the bad value, or the last line read when the file ends too early; 0 for an empty
  // file.
  int line;
  std::string expected;  // what the message says was expected
  std::string found;     // the bad value as it stood
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class FreeFormatReadError : public ::testing::TestWithParam<ErrorCase> {};

// Checks the parts of the failure one by one, then looks for them in the message without fixing
// its full wording.
TEST_P(FreeFormatReadError, NamesFileLineAndWhatWasExpected) {
  const ErrorCase& c = GetParam();
  std::istringstream in(c.input);
  FreeFormatReader reader(in, "peaks.txt");
  ItemList list(c.items);
  ASSERT_FALSE(reader.read(list.read_items, "the test record"));
  EXPECT_EQ(reader.failure().end_of_file, c.end_of_file);
  EXPECT_EQ(reader.failure().line, c.line);
  EXPECT_EQ(reader.failure().found, c.found);
  const std::string message = reader.failure_message();
  EXPECT_NE(message.find("peaks.txt"), std::string::npos) << message;
  EXPECT_NE(message.find("line " + std::to_string(c.line)), std::string::npos) << message;
  EXPECT_NE(message.find(c.expected), std::string::npos) << message;
  EXPECT_NE(message.find("the test record"), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Errors, FreeFormatReadError,
    ::testing::Values(
        ErrorCase{"text_for_an_integer", "abc", {{0, 0}}, false, 1, "an integer", "abc"},
        ErrorCase{"bad_value_on_a_later_line", "1\n\n2 x", {{0, 0}, {0, 0}, {0, 0}}, false, 3, "an integer", "x"},
        ErrorCase{"integer_overflow", "2147483648", {{0, 0}}, false, 1, "an integer", "2147483648"},
        ErrorCase{"integer_underflow", "-2147483649", {{0, 0}}, false, 1, "an integer", "-2147483649"},
        ErrorCase{"real_for_an_integer", "1.5", {{0, 0}}, false, 1, "an integer", "1.5"},
        ErrorCase{"quoted_digits_for_an_integer", "'5'", {{0, 0}}, false, 1, "an integer", "5"},
        ErrorCase{"cr_inside_a_number", "1\r2\n", {{0, 0}}, false, 1, "an integer", "1\r2"},
        ErrorCase{"two_points", "1.5.2", {{0.0f, 0.0f}}, false, 1, "a real number", "1.5.2"},
        ErrorCase{"exponent_without_digits", "1e", {{0.0f, 0.0f}}, false, 1, "a real number", "1e"},
        ErrorCase{"point_alone", ".", {{0.0f, 0.0f}}, false, 1, "a real number", "."},
        ErrorCase{"real_overflow", "1e39", {{0.0f, 0.0f}}, false, 1, "a real number", "1e39"},
        ErrorCase{"zero_repeat_count", "0*5", {{0, 0}}, false, 1, "an integer", "0*"},
        ErrorCase{"file_ends_inside_the_list", "1\n\n", {{0, 0}, {0, 0}}, true, 2, "an integer", ""},
        ErrorCase{"empty_file", "", {{0.0f, 0.0f}}, true, 0, "a real number", ""},
        ErrorCase{"unclosed_quote_runs_to_the_end", "'abc\ndef\n", {{keep, keep}}, true, 2, "a text", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Blanks and commas separate nothing here and stay in the line, while a carriage return before the
// line feed is removed. The last line counts even without a line end.
TEST(FreeFormatReader, ReadLineTakesWholeLinesWithoutTheirLineEnd) {
  std::istringstream in("  a b, c\r\nsecond");
  FreeFormatReader reader(in, "control.txt");
  std::string line;
  ASSERT_TRUE(reader.read_line(line, "one"));
  EXPECT_EQ(line, "  a b, c");
  ASSERT_TRUE(reader.read_line(line, "two"));
  EXPECT_EQ(line, "second");
  EXPECT_FALSE(reader.read_line(line, "the third line"));
  EXPECT_NE(reader.failure_message().find("the third line"), std::string::npos);
}

// A line may hold at most MAX_LINE_LENGTH characters, so that a file without line ends cannot
// take all memory; the line before it reads as usual.
TEST(FreeFormatReader, ALineBeyondTheLengthLimitIsAReadError) {
  const struct {
    std::size_t length;
    // Whether the line is accepted: exactly the limit passes, one character more does not.
    bool read;
  } cases[] = {{MAX_LINE_LENGTH, true}, {MAX_LINE_LENGTH + 1, false}, {10 * MAX_LINE_LENGTH, false}};
  for (const auto& c : cases) {
    // The short line in front shows that earlier input still reads as usual, and the 8 behind
    // gives the reader something it could wrongly go on to.
    std::istringstream in("7\n" + std::string(c.length, '5') + "\n8\n");
    FreeFormatReader reader(in, "long.txt");
    int first = 0;
    ASSERT_TRUE(reader.read(integer_item(first), "the first value"));
    std::string line;
    EXPECT_EQ(reader.read_line(line, "the long line"), c.read) << c.length;
    if (c.read) {
      EXPECT_EQ(line.size(), c.length);
    } else {
      // The message names the line as longer and does not quote it. The number is written out, so
      // it has to change together with MAX_LINE_LENGTH.
      EXPECT_EQ(reader.failure_message(),
                "long.txt, line 2: expected a line of at most 1048576 characters (the long line), found \"a longer "
                "line\"");
      // The 8 on the next line would be a good integer, so success here would mean that the fault
      // had been passed over.
      EXPECT_FALSE(reader.read(integer_item(first), "a value after it"));  // the reader stays at the fault
    }
  }
}

}  // namespace
}  // namespace orvelle
