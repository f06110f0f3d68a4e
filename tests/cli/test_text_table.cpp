/*
 * Checks that CTextTable lays rows out in columns sized by DisplayWidth, the terminal cells a text
 * takes, rather than by bytes. It also checks that TerminalText rewrites control characters,
 * hidden formatting and broken UTF-8 as visible escapes. Cells are escaped before they are
 * measured, so an escape sequence in a name counts at its escaped width and cannot shift later
 * columns. Each column is padded to its widest cell, header included, and followed by two blanks.
 */
#include "cli/text_table.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/terminal_text.h"
#include "util/display_width.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The columns that follow Chinese, accented and combined names start in the
// same terminal column on every line.
TEST(TextTable, AlignsColumnsByDisplayWidth) {
  // Four columns: the MAC and the names vary in width, while every row has the same version and up
  // time.
  CTextTable table({"MAC", "Name", "Version", "Up time"});
  const std::vector<std::string> names = {
      "mast",
      "\xE5\xB1\x8B\xE9\xA1\xB6 east",  // 屋顶 east
      "caf\xC3\xA9",                    // café
      "cafe\xCC\x81 north",             // café with a combining accent
      "\xE5\x8C\x97\xE4\xBA\xAC\xE5\xB1\x8B\xE9\xA1\xB6\xE5\x8F\xB0",  // five Chinese characters
  };
  for (const std::string& name : names) {
    table.AddRow({"02:00:00:00:00:01", name, "V2.1.0", "1 2:3:4"});
  }
  std::ostringstream out;
  table.Print(out);
  const std::vector<std::string> lines = Lines(out.str());
  ASSERT_EQ(lines.size(), names.size() + 1);
  // The widest name is the five Chinese characters: ten columns.
  EXPECT_EQ(lines[0], "MAC                Name        Version  Up time");
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::size_t at = lines[i].find("V2.1.0");
    ASSERT_NE(at, std::string::npos) << lines[i];
    // 31 = 17 for the MAC, 2 blanks, 10 for the widest name and 2 blanks, whatever bytes each name
    // takes.
    EXPECT_EQ(DisplayWidth(lines[i].substr(0, at)), 31u) << lines[i];
    // "V2.1.0" is padded to the width of "Version", 7, then 2 blanks follow; the last column gets
    // no padding.
    EXPECT_EQ(lines[i].substr(at), "V2.1.0   1 2:3:4") << lines[i];
  }
}

TEST(TextTable, AShortRowGetsEmptyCells) {
  CTextTable table({"MAC", "SSID"});
  table.AddRow({"02:00:00:00:00:01"});
  std::ostringstream out;
  table.Print(out);
  // A missing cell prints as empty: the MAC is followed by its two separating blanks, then the
  // line ends.
  EXPECT_EQ(out.str(), "MAC                SSID\n02:00:00:00:00:01  \n");
}

struct EscapeCase {
  const char* name;
  std::string text;
  std::string shown;
};

TEST(TerminalText, ControlCharactersAndHiddenFormattingAreShownEscaped) {
  const EscapeCase cases[] = {
      {"plain", "roof-a", "roof-a"},
      {"chinese and accents", "\xE5\xB1\x8B\xE9\xA1\xB6 caf\xC3\xA9",
       "\xE5\xB1\x8B\xE9\xA1\xB6 caf\xC3\xA9"},
      {"colour sequence", "\x1b[31mred\x1b[0m", "\\e[31mred\\e[0m"},
      {"line breaks and tab", "a\nb\r\tc", "a\\nb\\r\\tc"},
      {"bell, backspace, form feed, vertical tab", "\a\b\f\v", "\\a\\b\\f\\v"},
      {"other control bytes and DEL", std::string("\0\x01\x7f", 3), "\\x00\\x01\\x7f"},
      {"backslash", "a\\nb", "a\\\\nb"},
      {"C1 control sequence introducer",
       "x\xC2\x9B"
       "31m",
       "x\\u009b31m"},
      {"right-to-left override",
       "abc\xE2\x80\xAE"
       "def",
       "abc\\u202edef"},
      {"line separator",
       "a\xE2\x80\xA8"
       "b",
       "a\\u2028b"},
      {"invalid and cut UTF-8", "a\xFF\xE5\xB1", "a\\xff\\xe5\\xb1"},
  };
  for (const EscapeCase& c : cases) EXPECT_EQ(TerminalText(c.text), c.shown) << c.name;
}

// A device name holding an escape sequence and a line break stays on its
// row, in its column.
TEST(TextTable, CellsAreEscapedBeforeTheColumnsAreMeasured) {
  CTextTable table({"Name", "SSID"});
  table.AddRow({"\x1b]0;owned\x07roof\nnorth", "link"});
  table.AddRow({"mast", "link"});
  std::ostringstream out;
  table.Print(out);
  // Escaped, the first name is 23 columns wide, so Name is padded to 25 and SSID starts after it
  // on every line.
  EXPECT_EQ(out.str(),
            "Name                     SSID\n"
            "\\e]0;owned\\aroof\\nnorth  link\n"
            "mast                     link\n");
}

}  // namespace
