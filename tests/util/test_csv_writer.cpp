/*
 * Tests of the CSV writer, which puts a UTF-8 byte-order mark before the first row and ends every
 * row with CRLF. A field is quoted when it holds a comma, quote, CR or LF, and inner quotes are
 * doubled. With kNeutralise, a field starting with =, @, +, - or a tab gets a leading apostrophe
 * unless it reads as a number. Each table case runs on a fresh writer over a string stream. The
 * other tests cover when the mark is written and how a failed stream is reported.
 */
#include "util/csv_writer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kBom = "\xEF\xBB\xBF";

// One row written by a fresh writer. `expected` is compared with the output after the mark.
struct RowCase {
  const char* name;
  std::vector<std::string> fields;
  CCsvWriter::Formulas formulas;
  std::string expected;  // the row after the byte-order mark
};
// Lets gtest print a failing case by its name rather than by its fields.
void PrintTo(const RowCase& row, std::ostream* out) { *out << row.name; }

using enum CCsvWriter::Formulas;

std::vector<RowCase> RowCases() {
  // For FormulaNeutralised, "=HYPERLINK("x")" first gets the apostrophe. Its quotes are then
  // doubled and, because it holds quotes, the whole field is wrapped: "'=HYPERLINK(""x"")". In
  // NumbersKept, "-65" and "+3" stay bare because they are numbers.
  return {
      {"PlainFields",
       {"AP-1", "00:11:22:33:44:55", "192.168.1.20"},
       kNeutralise,
       "AP-1,00:11:22:33:44:55,192.168.1.20\r\n"},
      {"EmptyFields", {"", "x", ""}, kNeutralise, ",x,\r\n"},
      {"NoFields", {}, kNeutralise, "\r\n"},
      {"Comma", {"Roof, north"}, kNeutralise, "\"Roof, north\"\r\n"},
      {"QuotesDoubled", {"say \"hi\""}, kNeutralise, "\"say \"\"hi\"\"\"\r\n"},
      {"LineFeed", {"a\nb"}, kNeutralise, "\"a\nb\"\r\n"},
      {"CarriageReturn", {"a\rb"}, kNeutralise, "\"a\rb\"\r\n"},
      {"CommaQuoteAndNewline",
       {"Mast 3, \"east\"\r\nspare", "ok"},
       kNeutralise,
       "\"Mast 3, \"\"east\"\"\r\nspare\",ok\r\n"},
      {"ChineseName", {"北门网桥", "在线"}, kNeutralise, "北门网桥,在线\r\n"},
      {"ChineseWithComma", {"北门，网桥,2"}, kNeutralise, "\"北门，网桥,2\"\r\n"},
      {"FormulaNeutralised", {"=HYPERLINK(\"x\")"}, kNeutralise, "\"'=HYPERLINK(\"\"x\"\")\"\r\n"},
      {"AtPlusMinusNeutralised",
       {"@SUM(A1)", "+cmd", "-x", "-"},
       kNeutralise,
       "'@SUM(A1),'+cmd,'-x,'-\r\n"},
      {"TabNeutralised", {"\tx"}, kNeutralise, "'\tx\r\n"},
      {"NumbersKept", {"-65", "+3", "-2.5", "12"}, kNeutralise, "-65,+3,-2.5,12\r\n"},
      {"FormulaKeptWhenAsked", {"=1+1", "-x"}, kKeep, "=1+1,-x\r\n"},
      {"InnerSignsUntouched", {"a=b", "x-y"}, kNeutralise, "a=b,x-y\r\n"},
  };
}

class CsvRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(CsvRowTest, WritesRow) {
  std::ostringstream out;
  CCsvWriter writer(out, GetParam().formulas);
  ASSERT_TRUE(writer.WriteRow(GetParam().fields));
  EXPECT_EQ(out.str(), kBom + GetParam().expected);
}

// The case name becomes the test name, so it has to be a valid gtest identifier.
INSTANTIATE_TEST_SUITE_P(Cases, CsvRowTest, ::testing::ValuesIn(RowCases()),
                         [](const auto& row) { return std::string(row.param.name); });

// The mark is written with the first row, not at construction, and only once per writer.
TEST(CsvWriter, ByteOrderMarkOnlyBeforeTheFirstRow) {
  std::ostringstream out;
  CCsvWriter writer(out);
  EXPECT_EQ(out.str(), "");
  ASSERT_TRUE(writer.WriteRow({"Name", "IP"}));
  ASSERT_TRUE(writer.WriteRow({"桥 1", "10.0.0.2"}));
  EXPECT_EQ(out.str(), kBom + "Name,IP\r\n桥 1,10.0.0.2\r\n");
}

// A stream that is already bad makes WriteRow return false instead of appearing to succeed.
TEST(CsvWriter, FailedStreamIsReported) {
  std::ostringstream out;
  out.setstate(std::ios::badbit);
  CCsvWriter writer(out);
  EXPECT_FALSE(writer.WriteRow({"a"}));
}

}  // namespace
