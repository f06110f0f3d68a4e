/*
 * Checks that key options can be read from their own value, a file, standard input or a terminal
 * prompt. Each case first parses the arguments against an option list that WithKeyFileOptions has
 * extended, then calls ReadKeys on the parsed values. ReadKeys writes each key back under its
 * plain option name and drops the -file option. The cases cover stripped line breaks, empty files,
 * conflicting sources, multi-line, overlong, missing and directory files. The last case checks
 * that echo on a pseudo-terminal is turned off for typing and back on afterwards.
 */
#include "cli/key_options.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <thread>

#include "tests/util/temp_directory.h"
#include "util/unique_fd.h"

namespace {

// The key options of a configure command. Passed through WithKeyFileOptions, each one gets its
// -file partner, such as --wep-key1-file.
constexpr char kConfigureKeys[] = "--key --radius-key --wep-key1 --wep-key2 --wep-key3 --wep-key4";

struct KeyRun {
  KeyReading result;
  ParsedArguments parsed;
  std::string err;
};

// Parses, then reads keys, with both steps writing to one error stream whose text ends up in err.
// The parse is expected to succeed every time, so every refusal a test checks comes from ReadKeys.
KeyRun ReadWith(const std::vector<std::string>& args, int input = -1) {
  KeyRun run;
  std::ostringstream err;
  EXPECT_TRUE(ParseArguments(args, WithKeyFileOptions(kConfigureKeys), "", run.parsed, err))
      << err.str();
  // A default-constructed std::stop_token never reports a stop request, so the read is never cut
  // short here.
  run.result = ReadKeys(run.parsed, input, std::stop_token(), err);
  run.err = err.str();
  return run;
}

// A pipe whose write end has been given `text` and closed.
UniqueFd PipeHolding(const std::string& text) {
  int ends[2];
  EXPECT_EQ(pipe(ends), 0);
  // The whole text is written before anything reads, so it must fit in the pipe's buffer or this
  // write would block.
  EXPECT_EQ(write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  // Closing the write end lets the reader see end-of-file after the text, so a key without a final
  // line break still ends.
  close(ends[1]);
  return UniqueFd(ends[0]);
}

TEST(KeyOptions, EveryKeyOptionGetsAFileOption) {
  // Only key options gain a -file form, appended after the list; --ssid, --channel and --name get
  // none.
  EXPECT_EQ(WithKeyFileOptions("--ssid --key --channel"), "--ssid --key --channel --key-file");
  EXPECT_EQ(WithKeyFileOptions("--name"), "--name");
}

TEST(KeyOptions, KeysComeFromFilesAndStandardInputWithoutTheirLineBreak) {
  TempDirectory dir;
  const std::string psk = dir.Write("psk", "pass phrase 1\n").string();
  // A CRLF ending: both the carriage return and the line feed are dropped.
  const std::string radius = dir.Write("radius", "radius-secret\r\n").string();
  const std::string wep = dir.Write("wep", "12345").string();
  const UniqueFd input = PipeHolding("wep key two\n");
  // One key of each source at once: three files, "-" for the pipe and one literal value.
  const KeyRun run = ReadWith({"--key-file", psk, "--radius-key-file", radius, "--wep-key1-file",
                               wep, "--wep-key2", "-", "--wep-key3", "typed"},
                              input.Get());
  ASSERT_EQ(run.result, KeyReading::kRead) << run.err;
  EXPECT_EQ(run.parsed.Value("--key"), "pass phrase 1");
  EXPECT_EQ(run.parsed.Value("--radius-key"), "radius-secret");
  EXPECT_EQ(run.parsed.Value("--wep-key1"), "12345");
  EXPECT_EQ(run.parsed.Value("--wep-key2"), "wep key two");
  EXPECT_EQ(run.parsed.Value("--wep-key3"), "typed");
  // The -file option is gone from the values once its key has been read in.
  EXPECT_FALSE(run.parsed.values.contains("--key-file"));
  EXPECT_TRUE(run.err.empty()) << run.err;

  // "KEY-file -" reads standard input too; an empty file is an empty key.
  const UniqueFd other = PipeHolding("from-stdin");
  const std::string empty = dir.Write("empty", "").string();
  const KeyRun dash = ReadWith({"--key-file", "-", "--wep-key4-file", empty}, other.Get());
  ASSERT_EQ(dash.result, KeyReading::kRead) << dash.err;
  EXPECT_EQ(dash.parsed.Value("--key"), "from-stdin");
  // The key is present as an empty string, not absent.
  EXPECT_TRUE(dash.parsed.values.contains("--wep-key4"));
  EXPECT_EQ(dash.parsed.Value("--wep-key4"), "");
}

TEST(KeyOptions, WhatCannotBeAKeyIsRefusedWithTheReason) {
  TempDirectory dir;
  const std::string twoLines = dir.Write("two", "first\nsecond\n").string();
  // One byte past kKeyFileLimit, the shortest file that must be refused.
  const std::string longFile = dir.Write("long", std::string(kKeyFileLimit + 1, 'k')).string();
  const std::string missing = (dir.path() / "missing").string();
  struct Case {
    std::vector<std::string> args;
    KeyReading result;
    std::string err;
  };
  // Conflicting sources are bad usage, while a file that cannot hold a key is a failure. Each case
  // writes exactly one line, led by the program name and ending with the option or the system's
  // reason.
  const Case cases[] = {
      {{"--key", "k", "--key-file", twoLines},
       KeyReading::kBadUsage,
       "devicectl: give --key or --key-file, not both\n"},
      {{"--key", "-", "--wep-key1-file", "-"},
       KeyReading::kBadUsage,
       "devicectl: only one key can come from standard input\n"},
      {{"--key-file", twoLines},
       KeyReading::kFailed,
       "devicectl: the key file " + twoLines + " holds more than the one line of a key (--key)\n"},
      {{"--radius-key-file", longFile},
       KeyReading::kFailed,
       "devicectl: the key file " + longFile + " is too long for a key (--radius-key)\n"},
      {{"--key-file", missing},
       KeyReading::kFailed,
       "devicectl: cannot read the key file " + missing + ": No such file or directory\n"},
      {{"--key-file", dir.path().string()},
       KeyReading::kFailed,
       "devicectl: cannot read the key file " + dir.path().string() + ": Is a directory\n"},
  };
  for (const Case& c : cases) {
    const KeyRun run = ReadWith(c.args);
    EXPECT_EQ(run.result, c.result) << c.err;
    EXPECT_EQ(run.err, c.err);
  }
}

// On a terminal the key is asked for, and what is typed is not echoed.
TEST(KeyOptions, AKeyTypedOnATerminalIsNotEchoed) {
  // The test writes on the master side as the keyboard, and ReadKeys reads the slave side as its
  // terminal.
  const UniqueFd master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  ASSERT_TRUE(master.Valid());
  // grantpt and unlockpt must both succeed before the slave named by ptsname can be opened.
  ASSERT_EQ(grantpt(master.Get()), 0);
  ASSERT_EQ(unlockpt(master.Get()), 0);
  const UniqueFd terminal(open(ptsname(master.Get()), O_RDWR | O_NOCTTY | O_CLOEXEC));
  ASSERT_TRUE(terminal.Valid());

  KeyRun run;
  std::ostringstream err;
  std::ostringstream parseErr;
  ASSERT_TRUE(
      ParseArguments({"--key", "-"}, WithKeyFileOptions(kConfigureKeys), "", run.parsed, parseErr));
  // ReadKeys runs on its own thread because it blocks until a whole line arrives.
  std::thread reader([&] { run.result = ReadKeys(run.parsed, terminal.Get(), {}, err); });
  // Typed once echo is off, as a person types after the prompt.
  termios mode{};
  // Up to 500 checks 10 ms apart, about 5 s, for ReadKeys to clear ECHO. Writing before that could
  // echo the key.
  for (int i = 0; i < 500; ++i) {
    ASSERT_EQ(tcgetattr(terminal.Get(), &mode), 0);
    if ((mode.c_lflag & ECHO) == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ((mode.c_lflag & ECHO), 0u);
  const std::string typed = "typed secret\n";
  ASSERT_EQ(write(master.Get(), typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  reader.join();
  ASSERT_EQ(run.result, KeyReading::kRead);
  EXPECT_EQ(run.parsed.Value("--key"), "typed secret");
  // The prompt goes to the error stream, and the line break after it stands in for the unechoed
  // input.
  EXPECT_EQ(err.str(), "devicectl: --key: \n");
  // Echo is back on, and the terminal showed nothing of the key.
  ASSERT_EQ(tcgetattr(terminal.Get(), &mode), 0);
  EXPECT_NE((mode.c_lflag & ECHO), 0u);
  std::string shown;
  char buffer[256];
  // With a zero time-out, poll only reports bytes already waiting, so the loop drains the master
  // without blocking.
  pollfd ready{master.Get(), POLLIN, 0};
  while (poll(&ready, 1, 0) > 0) {
    const ssize_t count = read(master.Get(), buffer, sizeof buffer);
    if (count <= 0) break;
    shown.append(buffer, static_cast<std::size_t>(count));
  }
  EXPECT_EQ(shown.find("secret"), std::string::npos) << shown;
}

}  // namespace
