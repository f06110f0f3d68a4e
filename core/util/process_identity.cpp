/*
 * Tells processes apart by pid plus start time read from /proc, so that a reused pid is not
 * mistaken for the recorded process. ReadStat parses /proc/PID/stat and feeds IdentifyProcess and
 * IsRunning. IdentityText and ParseIdentity give the text form that WritePidFile and ReadPidFile
 * store. EndProcess pins the process with a pidfd before checking its identity and owner, then
 * signals and waits on that pidfd.
 */
#include "util/process_identity.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "util/pidfd.h"
#include "util/unique_fd.h"

namespace {

struct ProcStat {
  char state = '?';
  uint64_t startTime = 0;
};

// /proc/PID/stat: "pid (comm) state ppid ..."; the name may hold blanks and
// parentheses, so the fields are counted from the last ')'. The start time is
// field 22, the 20th after the name.
std::optional<ProcStat> ReadStat(pid_t pid) {
  // An unreadable file leaves text empty; with no ')', the result is nullopt.
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t nameEnd = text.rfind(')');
  if (nameEnd == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(nameEnd + 1));
  std::vector<std::string> words{std::istream_iterator<std::string>(fields),
                                 std::istream_iterator<std::string>()};
  // words[0] is field 3 (the state), so field 22, the start time, is words[19].
  constexpr std::size_t kStartTimeIndex = 19;
  if (words.size() <= kStartTimeIndex || words[0].size() != 1) return std::nullopt;
  ProcStat stat;
  stat.state = words[0][0];
  const std::string& start = words[kStartTimeIndex];
  if (std::from_chars(start.data(), start.data() + start.size(), stat.startTime).ec != std::errc())
    return std::nullopt;
  return stat;
}

std::optional<uid_t> RealUid(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // The Uid line holds the real, effective, saved and filesystem ids; only the first, the real
    // uid, is read.
    if (line.rfind("Uid:", 0) == 0) {
      std::istringstream ids(line.substr(4));
      uid_t uid = 0;
      if (ids >> uid) return uid;
    }
  }
  return std::nullopt;
}

// 'Z' is a zombie and 'X' is dead; both count as ended.
bool HasEnded(const ProcStat& stat) { return stat.state == 'Z' || stat.state == 'X'; }

// Waits until the process behind `pidfd` has ended; true when it did in time.
bool WaitForEnd(int pidfd, std::chrono::milliseconds limit) {
  pollfd watch{pidfd, POLLIN, 0};
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    const int ready = ::poll(&watch, 1, static_cast<int>(std::max<long>(left.count(), 0)));
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return false;
  }
}

}  // namespace

std::optional<ProcessIdentity> IdentifyProcess(pid_t pid) {
  if (pid <= 0) return std::nullopt;
  const std::optional<ProcStat> stat = ReadStat(pid);
  if (!stat || HasEnded(*stat)) return std::nullopt;
  return ProcessIdentity{pid, stat->startTime};
}

bool IsRunning(const ProcessIdentity& process) {
  if (process.pid <= 0) return false;
  const std::optional<ProcStat> stat = ReadStat(process.pid);
  // The start time must match as well, so a new process that got the same pid reads as not
  // running.
  return stat && !HasEnded(*stat) && stat->startTime == process.startTime;
}

std::string IdentityText(const ProcessIdentity& process) {
  return std::to_string(process.pid) + " " + std::to_string(process.startTime);
}

std::optional<ProcessIdentity> ParseIdentity(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  ProcessIdentity process;
  const std::string_view pid = text.substr(0, blank), start = text.substr(blank + 1);
  const auto pidRead = std::from_chars(pid.data(), pid.data() + pid.size(), process.pid);
  const auto startRead =
      std::from_chars(start.data(), start.data() + start.size(), process.startTime);
  // Each number must use its whole part, so "12x 5" and "12  5" (two blanks) are rejected, as is a
  // pid of 0.
  if (pidRead.ec != std::errc() || pidRead.ptr != pid.data() + pid.size() ||
      startRead.ec != std::errc() || startRead.ptr != start.data() + start.size() ||
      process.pid <= 0) {
    return std::nullopt;
  }
  return process;
}

bool WritePidFile(const std::filesystem::path& file, const ProcessIdentity& process) {
  // O_EXCL makes the open fail when the file exists, so an existing pid file is never overwritten.
  UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.Valid()) return false;
  const std::string text = IdentityText(process) + "\n";
  if (::write(fd.Get(), text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    return false;
  // Release hands the descriptor over so that an error from close is seen here; without it,
  // UniqueFd would close the descriptor again.
  return ::close(fd.Release()) == 0;
}

std::optional<ProcessIdentity> ReadPidFile(const std::filesystem::path& file) {
  // O_NONBLOCK keeps a FIFO at that path from hanging the open.
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!fd.Valid()) return std::nullopt;
  char text[64] = {};
  // One read of at most 63 bytes; the last byte stays as the terminator.
  const ssize_t got = ::read(fd.Get(), text, sizeof text - 1);
  if (got <= 0) return std::nullopt;
  return ParseIdentity(std::string_view(text, static_cast<std::size_t>(got)));
}

bool EndProcess(const ProcessIdentity& process, std::chrono::milliseconds grace) {
  // The pidfd holds on to the process found by number; checked after it is
  // open, its start time proves that it is the process recorded.
  UniqueFd pidfd(PidfdOpen(process.pid));
  // ESRCH means there is no such process, which counts as already ended; any other failure counts
  // as not ended.
  if (!pidfd.Valid()) return errno == ESRCH;
  if (!IsRunning(process)) return true;
  const std::optional<uid_t> owner = RealUid(process.pid);
  // A process whose real uid differs from the caller's is never signalled, and the result is
  // false.
  if (!owner || *owner != ::getuid()) return false;
  // ESRCH here means the process ended between the check and the signal.
  if (PidfdSendSignal(pidfd.Get(), SIGTERM) != 0) return errno == ESRCH;
  if (WaitForEnd(pidfd.Get(), grace)) return true;
  if (PidfdSendSignal(pidfd.Get(), SIGKILL) != 0) return errno == ESRCH;
  // The wait after SIGKILL gets the same grace as the wait after SIGTERM.
  return WaitForEnd(pidfd.Get(), grace);
}
