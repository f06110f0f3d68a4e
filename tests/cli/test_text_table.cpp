#include "cli/text_table.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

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
    EXPECT_EQ(DisplayWidth(lines[i].substr(0, at)), 31u) << lines[i];
    EXPECT_EQ(lines[i].substr(at), "V2.1.0   1 2:3:4") << lines[i];
  }
}

TEST(TextTable, AShortRowGetsEmptyCells) {
  CTextTable table({"MAC", "SSID"});
  table.AddRow({"02:00:00:00:00:01"});
  std::ostringstream out;
  table.Print(out);
  EXPECT_EQ(out.str(), "MAC                SSID\n02:00:00:00:00:01  \n");
}

}  // namespace
