/*
 * Checks the logging front end and the log file. Lines go to whatever sink a CLogSinkScope
 * installs, and the scope puts back the previous sink when it ends. Warnings have control
 * characters escaped and a failed Status appended, and events are kept only after
 * WantLogEvents(true). The CLogFile tests cover where the file lives given XDG_STATE_HOME and
 * HOME, its permissions, its rollover to a second file, and a file that cannot be opened.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "tests/util/recording_log_sink.h"
#include "tests/util/temp_directory.h"
#include "util/log.h"
#include "util/log_file.h"

namespace {

namespace fs = std::filesystem;

// Escapes traced: ESC becomes \e, a newline \n, a tab \t, byte 1 \x01, and a backslash is doubled.
// A failed Status adds ": " and its reason, and a successful Status logs nothing at all.
TEST(Log, LinesReachTheSinkEscapedAndEventsOnlyWhenAskedFor) {
  auto sink = std::make_shared<CRecordingLogSink>();
  {
    const CLogSinkScope scope(sink);
    LogWarning("a name with\x1b[31m colour and\na second line\t\x01 \\");
    LogWarning(Status::Failure("disk full"), "cannot store the report of 00:11:22:33:44:55");
    LogWarning(Status(), "success is no warning");
    LogNote("FileServer: sent fw.bin");
    EXPECT_FALSE(LogEventsWanted());
    LogEvent("not asked for");
    WantLogEvents(true);
    EXPECT_TRUE(LogEventsWanted());
    LogEvent("sent: set_name to 00:11:22:33:44:55 (10.77.1.2)");
  }
  EXPECT_EQ(sink->Lines(LogLevel::kWarning),
            (std::vector<std::string>{"a name with\\e[31m colour and\\na second line\\t\\x01 \\\\",
                                      "cannot store the report of 00:11:22:33:44:55: disk full"}));
  EXPECT_EQ(sink->Lines(LogLevel::kNote), std::vector<std::string>{"FileServer: sent fw.bin"});
  EXPECT_EQ(sink->Lines(LogLevel::kEvent),
            std::vector<std::string>{"sent: set_name to 00:11:22:33:44:55 (10.77.1.2)"});
  // The scope has put back the sink before it (none): nothing is kept, and
  // no event is asked for.
  EXPECT_FALSE(LogEventsWanted());
  LogWarning("after the scope");
  // The warning logged after the scope never reached the sink, so there are still only two warning
  // lines.
  EXPECT_EQ(sink->Lines(LogLevel::kWarning).size(), 2u);
}

// The tests set HOME and XDG_STATE_HOME, which are shared by the whole process. Their values, or
// their absence, are saved before each test and put back after it.
class LogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_STATE_HOME", "HOME"}) {
      const char* value = getenv(name);
      saved_.emplace_back(name,
                          value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

  TempDirectory temp_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(LogFile, IsInTheUsersStateFolder) {
  setenv("HOME", (temp_.path() / "home").c_str(), 1);
  setenv("XDG_STATE_HOME", (temp_.path() / "state").c_str(), 1);
  EXPECT_EQ(LogDirectory(), temp_.path() / "state" / APP_PROGRAM_NAME);
  // A relative value is no state folder.
  setenv("XDG_STATE_HOME", "state", 1);
  EXPECT_EQ(LogDirectory(), temp_.path() / "home" / ".local" / "state" / APP_PROGRAM_NAME);
  // With XDG_STATE_HOME unset, the HOME fallback is used as well, and the file is named after the
  // program with ".log" added.
  unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(CLogFile::DefaultPath(), temp_.path() / "home" / ".local" / "state" / APP_PROGRAM_NAME /
                                         (std::string(APP_PROGRAM_NAME) + ".log"));
}

TEST_F(LogFile, IsWrittenAtOnceAndCappedAtTwoFiles) {
  constexpr uint64_t kCap = 4096;
  const fs::path folder = temp_.path() / "state" / APP_PROGRAM_NAME;
  CLogFile log(folder / "Application.log", kCap);
  ASSERT_TRUE(log.Open()) << log.Open().reason();
  // The folders it made, and the file, are the user's alone.
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(log.Path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  {
    // The log lives on this stack, so the shared_ptr gets a deleter that does nothing; otherwise
    // the scope's last owner would delete it.
    const CLogSinkScope scope(std::shared_ptr<CLogSink>(&log, [](CLogSink*) {}));
    LogWarning("cannot store the report of 00:11:22:33:44:55: database or disk is full");
    // On disk before the program goes on: nothing is lost when it dies.
    const std::string first = temp_.Read(log.Path().lexically_relative(temp_.path()));
    EXPECT_NE(first.find(" warning: cannot store the report of 00:11:22:33:44:55: database or "
                         "disk is full\n"),
              std::string::npos)
        << first;
    // Each note is over 25 bytes, so 400 of them write more than 10,000 bytes, over twice the
    // 4096-byte cap. The file rolls over more than once, yet only two files may remain.
    for (int i = 0; i < 400; ++i) LogNote("FileServer: line " + std::to_string(i));
  }
  ASSERT_TRUE(fs::exists(log.PreviousPath()));
  EXPECT_LE(fs::file_size(log.Path()), kCap);
  // The previous file may end a little past the cap, and the test allows 100 bytes of slack.
  EXPECT_LE(fs::file_size(log.PreviousPath()), kCap + 100);
  EXPECT_NE(
      temp_.Read(log.Path().lexically_relative(temp_.path())).find(" note: FileServer: line 399\n"),
      std::string::npos);
  // Only the newest two files are kept.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);

  // A file already at its cap is moved aside when it is opened again.
  CLogFile again(folder / "Application.log", 16);
  ASSERT_TRUE(again.Open());
  EXPECT_EQ(fs::file_size(again.Path()), 0u);
}

TEST_F(LogFile, ThatCannotBeOpenedSaysWhy) {
  // A plain file named "state" blocks making the folder, so Open fails with the system's "Not a
  // directory" text in its reason.
  temp_.Write("state", "a file where the folder should be");
  CLogFile log(temp_.path() / "state" / APP_PROGRAM_NAME / "Application.log");
  const Status opened = log.Open();
  ASSERT_FALSE(opened);
  EXPECT_NE(opened.reason().find("Not a directory"), std::string::npos) << opened.reason();
  // Lines given to it anyway are dropped without harm.
  log.Write(LogLevel::kWarning, "lost");
}

}  // namespace
