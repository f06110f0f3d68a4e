/*
 * Checks the INI reader and writer against small files written into a temporary folder.
 * ReadIniString is driven by table rows. Each row pairs file bytes with a section, a key, a
 * character cap and the expected text, where "<default>" means the default came back.
 * WriteIniValue rows pair the file before and after one write, and each written value is then read
 * back. Further tests cover missing files, files changed between reads, a writer racing readers,
 * encodings kept on write, rejected texts and a write through a symbolic link.
 */
#include "util/ini_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/util/temp_directory.h"

namespace {

// One read row. name becomes the test name and bytes is the whole file. maxChars caps the answer
// in UTF-16 units, as the surrogate-pair rows show.
struct ReadCase {
  const char* name;
  std::string bytes;
  const char* section;
  const char* key;
  std::size_t maxChars;
  std::string expected;
};
// Lets the test framework print a row by its name instead of dumping its raw bytes.
void PrintTo(const ReadCase& row, std::ostream* out) { *out << row.name; }

// Uses CRLF breaks, and each line feeds a row below: a comment, a key before any section, a padded
// key and value, quoted values, duplicate keys that differ in case, and a repeated section whose
// name differs only in case.
const std::string kSample =
    "; comment line\r\n"
    "top=before any section\r\n"
    "[Color]\r\n"
    "  ChildBkColor  =  10, 20, 30  \r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='1,2'\r\n"
    "HalfQuote=\"abc\r\n"
    "Mixed=\"abc'\r\n"
    "Empty=\r\n"
    "EmptyQuotes=\"\"\r\n"
    "Equals=a=b\r\n"
    "Dup=first\r\n"
    "dup=second\r\n"
    "[color]\r\n"
    "Later=in repeated section\r\n"
    "[ Font ]\r\n"
    "FontName=Arial\r\n";

// Rows that expect "<default>" pass only when the key is not found, because the test passes that
// text as the default. The "Empty" row checks that an empty value does not fall back to it.
std::vector<ReadCase> ReadCases() {
  const std::string chinese = "\xE4\xB8\xAD\xE6\x96\x87";  // two characters
  const std::string emoji = "\xF0\x9F\x98\x80";            // two UTF-16 units
  // Cap rows traced: two copies of the two-character text make four characters, and a cap of 3
  // keeps the first copy plus the first three bytes of the second. With a cap of 3, "ab" plus the
  // two-unit emoji would need 4 units, so the emoji is dropped whole; with a cap of 4 it fits and
  // the trailing c is cut.
  return {
      {"TrimsKeyAndValue", kSample, "Color", "ChildBkColor", 63, "10, 20, 30"},
      {"SectionAndKeyIgnoreCase", kSample, "COLOR", "childbkcolor", 63, "10, 20, 30"},
      {"LookupNamesTrimmed", kSample, " Color ", " ChildBkColor ", 63, "10, 20, 30"},
      {"SectionNameTrimmed", kSample, "Font", "FontName", 63, "Arial"},
      {"OnePairOfQuotesRemoved", kSample, "Color", "Quoted", 63, "  spaced  "},
      {"SingleQuotesRemoved", kSample, "Color", "Single", 63, "1,2"},
      {"UnpairedQuoteKept", kSample, "Color", "HalfQuote", 63, "\"abc"},
      {"DifferentQuotesKept", kSample, "Color", "Mixed", 63, "\"abc'"},
      {"EmptyValueIsNotDefault", kSample, "Color", "Empty", 63, ""},
      {"EmptyQuotesGiveEmpty", kSample, "Color", "EmptyQuotes", 63, ""},
      {"ValueKeepsLaterEquals", kSample, "Color", "Equals", 63, "a=b"},
      {"FirstKeyWins", kSample, "Color", "DUP", 63, "first"},
      {"RepeatedSectionIgnored", kSample, "Color", "Later", 63, "<default>"},
      {"KeyBeforeSectionsIgnored", kSample, "", "top", 63, "<default>"},
      {"CommentIsNoKey", kSample, "Color", "; comment line", 63, "<default>"},
      {"MissingSection", kSample, "Setting", "ChildBkColor", 63, "<default>"},
      {"MissingKey", kSample, "Color", "LineColor", 63, "<default>"},
      {"LfOnly", "[A]\nk=v\nx=y", "a", "x", 63, "y"},
      {"Utf8Bom", "\xEF\xBB\xBF[A]\nk=" + chinese + "\n", "A", "k", 63, chinese},
      {"Utf8NoBom", "[A]\nk=" + chinese + "\n", "A", "k", 63, chinese},
      {"Utf16LeBom", Utf16LeWithBom(u"[ProgramOutStr]\r\nsearch=\u641c\u7d22\r\n"), "ProgramOutStr",
       "Search", 63, "\xE6\x90\x9C\xE7\xB4\xA2"},
      {"Utf16LeLatinCapitalsFold", Utf16LeWithBom(u"[\u00c9T\u00c9]\r\nK=v\r\n"),
       "\xC3\xA9t\xC3\xA9", "k", 63, "v"},
      {"InvalidUtf8Repaired",
       "[A]\nk=a\xFF"
       "b\n",
       "A", "k", 63,
       "a\xEF\xBF\xBD"
       "b"},
      {"CapCountsCharacters", "[A]\nk=" + chinese + chinese + "\n", "A", "k", 3,
       chinese + "\xE4\xB8\xAD"},
      {"CapNeverSplitsSurrogatePair", "[A]\nk=ab" + emoji + "\n", "A", "k", 3, "ab"},
      {"CapCountsSurrogatePairAsTwo", "[A]\nk=ab" + emoji + "c\n", "A", "k", 4, "ab" + emoji},
      {"CapOf63", "[A]\nk=" + std::string(70, 'x') + "\n", "A", "k", 63, std::string(63, 'x')},
      {"EmptyFile", "", "A", "k", 63, "<default>"},
  };
}

class IniReadTest : public ::testing::TestWithParam<ReadCase> {};

// Each row gets its own folder and file, so no row sees another row's file.
TEST_P(IniReadTest, ReadsValue) {
  TempDirectory dir;
  const auto file = dir.Write("test.ini", GetParam().bytes);
  EXPECT_EQ(
      ReadIniString(file, GetParam().section, GetParam().key, "<default>", GetParam().maxChars),
      GetParam().expected);
}

// Row names become test names, so they must stay unique and be made only of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, IniReadTest, ::testing::ValuesIn(ReadCases()),
                         [](const auto& row) { return std::string(row.param.name); });

// The default is cut by the same cap, so "fallback" with a cap of 4 gives "fall". A folder given
// as the file reads like a missing file.
TEST(IniRead, MissingFileGivesDefaultCut) {
  TempDirectory dir;
  EXPECT_EQ(ReadIniString(dir.path() / "none.ini", "A", "k", "fallback", 63), "fallback");
  EXPECT_EQ(ReadIniString(dir.path() / "none.ini", "A", "k", "fallback", 4), "fall");
  EXPECT_EQ(ReadIniString(dir.path(), "A", "k", "dir", 63), "dir");
}

TEST(IniRead, SeesFileChangedAfterCaching) {
  TempDirectory dir;
  const auto file = dir.Write("test.ini", "[A]\nk=one\n");
  EXPECT_EQ(ReadIniString(file, "A", "k", "", 63), "one");
  dir.Write("test.ini", "[A]\nk=three\n");  // other size
  EXPECT_EQ(ReadIniString(file, "A", "k", "", 63), "three");
  dir.Write("test.ini", "[A]\nk=four!\n");  // same size, newer time
  // times[0] leaves the access time alone, and times[1] sets a fixed modification time of
  // 4000000000 seconds. "three" and "four!" have the same size, so only the time can tell the two
  // writes apart, even if both fell in the same clock tick.
  struct timespec times[2] = {{0, UTIME_OMIT}, {4000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  EXPECT_EQ(ReadIniString(file, "A", "k", "", 63), "four!");
  // Once the file is removed after being read, the default comes back again.
  std::filesystem::remove(file);
  EXPECT_EQ(ReadIniString(file, "A", "k", "gone", 63), "gone");
}

// Four readers each read an unchanged key 500 times while this thread writes another key 50 times.
// Any read that does not return "yes" would mean a reader saw a partly written file.
TEST(IniRead, ConcurrentReadersAndWriterAgree) {
  TempDirectory dir;
  const auto file = dir.Write("test.ini", "[A]\nk=0\nfixed=yes\n");
  std::vector<std::thread> readers;
  readers.reserve(4);
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&] {
      for (int i = 0; i < 500; ++i)
        if (ReadIniString(file, "A", "fixed", "", 63) != "yes") ++wrong;
    });
  }
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(WriteIniValue("A", "k", std::to_string(i), file));
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(wrong.load(), 0);
  // The last write used i = 49, so the final value is "49".
  EXPECT_EQ(ReadIniString(file, "A", "k", "", 63), "49");
}

// One write row: the file before the write (empty means no file is created), the section, key and
// value to write, and the exact bytes expected after the write.
struct WriteCase {
  const char* name;
  std::string before;
  const char* section;
  const char* key;
  const char* value;
  std::string after;
};
void PrintTo(const WriteCase& row, std::ostream* out) { *out << row.name; }

// In these rows the matched key keeps its spelling from the file but loses its padding. A new key
// goes after the section's last line and before any blank line. A new section is appended after a
// blank line, and a line break is added first if the file lacked one. Values with outer blanks or
// quotes are wrapped in double quotes, so the reader's trimming and quote removal give them back
// unchanged.
std::vector<WriteCase> WriteCases() {
  return {
      {"NewFile", "", "SERVER", "Directory", "/srv/fw", "[SERVER]\nDirectory=/srv/fw\n"},
      {"ReplacesKeyKeepingOtherLines", "; note\n[SERVER]\nPort=69\ndirectory = old \n[X]\na=1\n",
       "server", "DIRECTORY", "/new", "; note\n[SERVER]\nPort=69\ndirectory=/new\n[X]\na=1\n"},
      {"KeepsCrLf", "[S]\r\nk=1\r\nj=2\r\n", "S", "k", "9", "[S]\r\nk=9\r\nj=2\r\n"},
      {"AddsKeyAtEndOfSection", "[S]\na=1\n\n[T]\nb=2\n", "S", "c", "3",
       "[S]\na=1\nc=3\n\n[T]\nb=2\n"},
      {"AddsKeyToSectionWithoutFinalBreak", "[S]\na=1", "S", "c", "3", "[S]\na=1\nc=3\n"},
      {"AddsKeyToEmptySection", "[S]\n[T]\n", "S", "c", "3", "[S]\nc=3\n[T]\n"},
      {"AppendsSection", "[S]\na=1\n", "T", "b", "2", "[S]\na=1\n\n[T]\nb=2\n"},
      {"AppendsSectionAfterUnterminatedLine", "[S]\na=1", "T", "b", "2", "[S]\na=1\n\n[T]\nb=2\n"},
      {"OnlyFirstSectionEdited", "[S]\na=1\n[S]\nb=2\n", "S", "b", "3",
       "[S]\na=1\nb=3\n[S]\nb=2\n"},
      {"QuotesValueWithOuterBlanks", "", "S", "k", " x ", "[S]\nk=\" x \"\n"},
      {"QuotesQuotedValue", "", "S", "k", "'x'", "[S]\nk=\"'x'\"\n"},
      {"EmptyValue", "[S]\nk=old\n", "S", "k", "", "[S]\nk=\n"},
  };
}

class IniWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWriteTest, RewritesFile) {
  TempDirectory dir;
  const auto file = dir.path() / "test.ini";
  // An empty "before" leaves the file absent, so the NewFile row checks that a write creates the
  // file.
  if (!GetParam().before.empty()) dir.Write("test.ini", GetParam().before);
  ASSERT_TRUE(WriteIniValue(GetParam().section, GetParam().key, GetParam().value, file));
  EXPECT_EQ(dir.Read("test.ini"), GetParam().after);
  // The cap of 1023 is larger than every row's value, so this read checks the round trip and not
  // the cap.
  EXPECT_EQ(ReadIniString(file, GetParam().section, GetParam().key, "<default>", 1023),
            GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniWriteTest, ::testing::ValuesIn(WriteCases()),
                         [](const auto& row) { return std::string(row.param.name); });

// The write keeps the UTF-16 LE encoding, its BOM and its CRLF breaks, and stores the UTF-8 value
// it is given as UTF-16.
TEST(IniWrite, Utf16FileStaysUtf16) {
  TempDirectory dir;
  const auto file =
      dir.Write("lang.lng", Utf16LeWithBom(u"[ProgramOutStr]\r\nOK=\u786e\u5b9a\r\n"));
  ASSERT_TRUE(WriteIniValue("ProgramOutStr", "Cancel", "\xE5\x8F\x96\xE6\xB6\x88", file));
  EXPECT_EQ(dir.Read("lang.lng"),
            Utf16LeWithBom(u"[ProgramOutStr]\r\nOK=\u786e\u5b9a\r\nCancel=\u53d6\u6d88\r\n"));
}

TEST(IniWrite, Utf8BomKept) {
  TempDirectory dir;
  const auto file = dir.Write("a.ini", "\xEF\xBB\xBF[S]\nk=1\n");
  ASSERT_TRUE(WriteIniValue("S", "k", "2", file));
  EXPECT_EQ(dir.Read("a.ini"), "\xEF\xBB\xBF[S]\nk=2\n");
}

// Bytes that are not valid UTF-8 on other lines are kept byte for byte. A read, by contrast,
// repairs such bytes in its result, as InvalidUtf8Repaired shows.
TEST(IniWrite, KeepsInvalidBytesOfOtherLines) {
  TempDirectory dir;
  const auto file = dir.Write("a.ini", "[S]\nraw=\xFF\xFE\x80\nk=1\n");
  ASSERT_TRUE(WriteIniValue("S", "k", "2", file));
  EXPECT_EQ(dir.Read("a.ini"), "[S]\nraw=\xFF\xFE\x80\nk=2\n");
}

// A line break, a NUL, an equals sign or bracket in a key, or an empty key would change the file's
// structure. Each such write returns false and leaves the file as it was.
TEST(IniWrite, RejectsTextsThatWouldBreakTheFile) {
  TempDirectory dir;
  const auto file = dir.Write("a.ini", "[S]\nk=1\n");
  EXPECT_FALSE(WriteIniValue("S", "k", "2\n[Evil]\nx=1", file));
  EXPECT_FALSE(WriteIniValue("S\n", "k", "2", file));
  EXPECT_FALSE(WriteIniValue("S", "a=b", "2", file));
  EXPECT_FALSE(WriteIniValue("S", "[T]", "2", file));
  EXPECT_FALSE(WriteIniValue("S", "", "2", file));
  // The string_view of length 3 carries the NUL inside it; a plain C string would end at the NUL.
  EXPECT_FALSE(WriteIniValue("S", "k", std::string_view("a\0b", 3), file));
  EXPECT_EQ(dir.Read("a.ini"), "[S]\nk=1\n");
}

// Writing through the link changes its target and keeps both the link and the target's 0600 mode.
// Exactly two folder entries, the file and the link, mean no temporary file was left behind.
TEST(IniWrite, KeepsModeAndLinkAndLeavesNoTemporaryFile) {
  TempDirectory dir;
  const auto real = dir.Write("real.ini", "[S]\nk=1\n");
  ::chmod(real.c_str(), 0600);
  const auto link = dir.path() / "link.ini";
  std::filesystem::create_symlink(real, link);
  ASSERT_TRUE(WriteIniValue("S", "k", "2", link));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(dir.Read("real.ini"), "[S]\nk=2\n");
  struct stat info {};
  ASSERT_EQ(::stat(real.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            2);
}

// The parent folder does not exist, so the write fails instead of creating it.
TEST(IniWrite, FailsInMissingDirectory) {
  TempDirectory dir;
  EXPECT_FALSE(WriteIniValue("S", "k", "1", dir.path() / "no" / "a.ini"));
}

}  // namespace
