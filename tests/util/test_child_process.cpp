// A started program kept by its pid and pidfd, its output read through a
// pipe of its own; and processes told apart by their start time, ended only
// when they are the very process recorded and belong to the caller.

#include "util/child_process.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "tests/util/temp_directory.h"
#include "util/process_identity.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Polls `condition` every 10 ms and returns true as soon as it holds. It returns false once
// `limit` has passed without a further check. The condition is always evaluated at least once, so
// a zero limit still reports a condition that already holds.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// Runs `script` through /bin/sh -c with `directory` as its working folder. A start that fails
// records a non-fatal failure carrying the error text and hands back the empty pointer, so each
// caller asserts on the result before using it.
std::unique_ptr<CChildProcess> StartShell(const std::string& script,
                                          const fs::path& directory = "/") {
  std::string error;
  auto child = CChildProcess::Start({"/bin/sh", "-c", script}, directory, error);
  EXPECT_TRUE(child) << error;
  return child;
}

// The real user id in /proc/PID/status, as text.
std::string RealUidOf(pid_t pid) {
  // A status line reads "Uid:\t<real>\t<effective>\t...". The text from offset 5 up to the next
  // tab is the real id: "Uid:\t1000\t1000\t1000\t1000" gives "1000". A missing file or line gives
  // "".
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Uid:\t", 0) == 0) return line.substr(5, line.find('\t', 5) - 5);
  }
  return "";
}

// Collects lines until ReadLine gives back an empty optional. The tests take that to mean the
// output has ended, or no line came within 10 s.
std::vector<std::string> AllLines(CChildProcess& child) {
  std::vector<std::string> lines;
  while (const auto line = child.ReadLine(10s)) lines.push_back(*line);
  return lines;
}

// Standard error is expected interleaved with standard output in write order. A last line without
// a newline ("no end") still counts as a line. The folder is compared in canonical form because
// the temporary path may pass through a symlink, which `pwd` would not show.
TEST(ChildProcess, ItsOutputAndErrorComeInOrderThroughItsOwnPipe) {
  TempDirectory temp;
  // Standard input is /dev/null: `read` ends at once instead of waiting on ours.
  auto child = StartShell(
      "echo one; echo two >&2; read -r line; echo \"in=[$line]\"; pwd; printf 'no end'; exit 3",
      temp.path());
  ASSERT_TRUE(child);
  EXPECT_EQ(AllLines(*child),
            (std::vector<std::string>{"one", "two", "in=[]", fs::canonical(temp.path()).string(),
                                      "no end"}));
  EXPECT_TRUE(child->OutputEnded());
  // OutputEnded can come before the process is reaped, so HasEnded is polled rather than checked
  // once.
  ASSERT_TRUE(WaitFor([&] { return child->HasEnded(); }));
  EXPECT_TRUE(WIFEXITED(child->WaitStatus()));
  EXPECT_EQ(WEXITSTATUS(child->WaitStatus()), 3);
}

// A missing program fails with one fixed message naming it. A missing working folder fails with
// the system's reason for that folder.
TEST(ChildProcess, AProgramThatCannotRunIsOneLineAndNoProcess) {
  std::string error;
  EXPECT_FALSE(CChildProcess::Start({"/nonexistent/FileServer"}, "/", error));
  EXPECT_EQ(error, "cannot start /nonexistent/FileServer: No such file or directory");
  EXPECT_FALSE(CChildProcess::Start({"/bin/true"}, "/nonexistent-folder", error));
  // The empty-string optional from Start is what the failed-start checks above rely on; here the
  // check only needs the reason text to appear somewhere in `error`.
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
  // Nothing was left to reap.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}

// The shell ignores SIGTERM, so End has to fall back to SIGKILL after its 200 ms grace period. The
// identity is taken beforehand so that IsRunning can show afterwards that this exact process is
// gone.
TEST(ChildProcess, EndTakesSigkillForAProgramThatIgnoresSigterm) {
  auto child = StartShell("trap '' TERM; echo ready; while :; do sleep 1; done");
  ASSERT_TRUE(child);
  ASSERT_EQ(child->ReadLine(10s), "ready");
  EXPECT_FALSE(child->HasEnded());
  const ProcessIdentity identity = child->Identity();
  EXPECT_TRUE(IsRunning(identity));
  EXPECT_TRUE(child->End(200ms));
  EXPECT_TRUE(WIFSIGNALED(child->WaitStatus()));
  EXPECT_EQ(WTERMSIG(child->WaitStatus()), SIGKILL);
  EXPECT_FALSE(IsRunning(identity));
}

// The child is started and read from on a thread that is joined at once. The test expects the
// process to receive SIGTERM as a consequence of that thread ending, not of the test process
// ending.
TEST(ChildProcess, ItEndsWhenTheThreadThatStartedItEnds) {
  std::unique_ptr<CChildProcess> child;
  std::thread([&] {
    child = StartShell("echo ready; exec sleep 60");
    if (child) child->ReadLine(10s);
  }).join();
  ASSERT_TRUE(child);
  EXPECT_TRUE(WaitFor([&] { return child->HasEnded(); }));
  EXPECT_TRUE(WIFSIGNALED(child->WaitStatus()));
  EXPECT_EQ(WTERMSIG(child->WaitStatus()), SIGTERM);
}

// An identity pairs a pid with a start time, so the same pid with start time + 1 is not running.
// Pid 0 has no identity. The text form reads back with a trailing newline but refuses extra
// fields, signs, zero and leading spaces.
TEST(ProcessIdentity, TellsAProcessFromALaterOneWithItsNumber) {
  const auto self = IdentifyProcess(::getpid());
  ASSERT_TRUE(self);
  EXPECT_TRUE(IsRunning(*self));
  EXPECT_FALSE(IsRunning({self->pid, self->startTime + 1}));
  EXPECT_FALSE(IdentifyProcess(0));
  EXPECT_EQ(ParseIdentity(IdentityText(*self) + "\n"), self);
  for (const char* bad : {"", "12", "12 x", "-3 5", "0 5", "12 5 6", " 12 5"}) {
    EXPECT_FALSE(ParseIdentity(bad)) << bad;
  }

  TempDirectory temp;
  const fs::path file = temp.path() / "FileServer.pid";
  // A pid file is created with mode 0600. It is never written over, and it is not read through a
  // symlink.
  ASSERT_TRUE(WritePidFile(file, *self));
  EXPECT_EQ(ReadPidFile(file), self);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(WritePidFile(file, *self)) << "an existing pid file was written over";
  fs::create_symlink("FileServer.pid", temp.path() / "link.pid");
  EXPECT_FALSE(ReadPidFile(temp.path() / "link.pid"));
}

// EndProcess returns true both when a process was ended and when there was nothing matching to
// end. A pid whose start time differs must therefore leave the child running.
TEST(ProcessIdentity, OnlyTheVeryProcessOfTheCallerIsEnded) {
  auto child = StartShell("echo ready; exec sleep 60");
  ASSERT_TRUE(child);
  ASSERT_EQ(child->ReadLine(10s), "ready");
  const ProcessIdentity identity = child->Identity();
  // The same number with another start time is another process: left alone.
  EXPECT_TRUE(EndProcess({identity.pid, identity.startTime + 1}));
  EXPECT_FALSE(child->HasEnded());
  EXPECT_TRUE(EndProcess(identity));
  EXPECT_TRUE(WaitFor([&] { return child->HasEnded(); }));
  EXPECT_TRUE(EndProcess(identity)) << "an ended process counts as ended";

  // Starting a process as another user needs root, so the rest of the test only runs as root.
  if (::geteuid() != 0) return;
  // Another user's process is never ended, even by root.
  auto other = StartShell(
      "echo ready; exec setpriv --reuid=65534 --regid=65534 --clear-groups "
      "sleep 60");
  ASSERT_TRUE(other);
  ASSERT_EQ(other->ReadLine(10s), "ready");
  // "ready" is echoed before setpriv switches users, so the test waits until /proc shows the real
  // uid 65534 before trying to end the process.
  ASSERT_TRUE(WaitFor([&] { return RealUidOf(other->Identity().pid) == "65534"; }));
  EXPECT_FALSE(EndProcess(other->Identity()));
  EXPECT_FALSE(other->HasEnded());
}

}  // namespace
