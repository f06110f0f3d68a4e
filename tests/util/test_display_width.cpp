/*
 * Checks DisplayWidth, the number of terminal columns a UTF-8 string fills, against a table of
 * cases. East Asian wide characters, fullwidth forms and emoji take two columns. Combining marks,
 * zero-width characters, variation selectors and control bytes take none. Each invalid byte takes
 * one column. PadToWidth is checked to append spaces up to a column count by that same measure,
 * and to leave longer text unchanged.
 */
#include "util/display_width.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A UTF-8 string and the columns it is expected to fill.
struct WidthCase {
  const char* name;
  std::string text;
  std::size_t width;
};
void PrintTo(const WidthCase& row, std::ostream* out) { *out << row.name; }

class DisplayWidthTest : public ::testing::TestWithParam<WidthCase> {};

// Each table row runs as its own test.
TEST_P(DisplayWidthTest, CountsTerminalColumns) {
  EXPECT_EQ(DisplayWidth(GetParam().text), GetParam().width);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DisplayWidthTest,
    ::testing::Values(WidthCase{"Empty", "", 0}, WidthCase{"Ascii", "north mast", 10},
                      WidthCase{"PrecomposedAccent", "caf\xC3\xA9", 4},  // café, U+00E9
                      WidthCase{"CombiningAccent", "cafe\xCC\x81", 4},   // e + U+0301
                      WidthCase{"ChineseTwoEach", "\xE5\xB1\x8B\xE9\xA1\xB6 east", 9},  // 屋顶 east
                      WidthCase{"FullwidthLetter", "\xEF\xBC\xA1", 2},                  // U+FF21
                      WidthCase{"IdeographicSpace", "\xE3\x80\x80", 2},                 // U+3000
                      WidthCase{"Hangul", "\xEA\xB0\x80", 2},                           // U+AC00
                      WidthCase{"Kana", "\xE3\x82\xA2", 2},                             // U+30A2
                      WidthCase{"ExtensionB", "\xF0\xA0\x80\x80", 2},                   // U+20000
                      WidthCase{"Emoji", "\xF0\x9F\x98\x80", 2},                        // U+1F600
                      WidthCase{"ZeroWidthJoinerAndSpace",
                                "a\xE2\x80\x8D\xE2\x80\x8B"
                                "b",
                                2},
                      WidthCase{"VariationSelector", "\xE2\x9C\x88\xEF\xB8\x8F",
                                1},                                                // U+2708 U+FE0F
                      WidthCase{"ThaiVowelAbove", "\xE0\xB8\x81\xE0\xB8\xB4", 1},  // U+0E01 U+0E34
                      WidthCase{"Cyrillic", "\xD0\x9C\xD0\xB8\xD1\x80", 3},
                      WidthCase{"ControlCharacters", "a\tb\x7F", 2},
                      WidthCase{"InvalidBytesOneEach", "a\xFF\xC3", 3}),
    [](const ::testing::TestParamInfo<WidthCase>& info) { return info.param.name; });

// Padding counts columns, not bytes. The two Chinese characters are six bytes and four columns, so
// width 6 adds two spaces. A text already wider than the target is returned unchanged, never cut.
TEST(PadToWidth, FillsUpToTheColumnsAndLeavesWiderTexts) {
  EXPECT_EQ(PadToWidth("ab", 4), "ab  ");
  EXPECT_EQ(PadToWidth("\xE5\xB1\x8B\xE9\xA1\xB6", 6), "\xE5\xB1\x8B\xE9\xA1\xB6  ");
  EXPECT_EQ(PadToWidth("cafe\xCC\x81", 6), "cafe\xCC\x81  ");
  EXPECT_EQ(PadToWidth("too wide", 3), "too wide");
}

}  // namespace
