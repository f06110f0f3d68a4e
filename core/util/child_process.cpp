#include "util/child_process.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "util/pidfd.h"

namespace {

constexpr std::size_t kReadChunk = 4096;

// Writes errno into the pipe and ends the child; used between fork and exec,
// where only async-signal-safe calls may be made.
[[noreturn]] void ChildFailed(int pipeFd) {
  const int error = errno;
  (void)!::write(pipeFd, &error, sizeof error);
  ::_exit(127);
}

void DefaultAction(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  ::sigaction(signal, &action, nullptr);
}

// Milliseconds left until `until`, never negative.
int MillisecondsLeft(std::chrono::steady_clock::time_point until) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<long>(left.count(), 0));
}

bool WaitReadable(int fd, int timeoutMs) {
  pollfd watch{fd, POLLIN, 0};
  int ready = 0;
  do {
    ready = ::poll(&watch, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

}  // namespace

Result<std::unique_ptr<CChildProcess>> CChildProcess::Start(
    std::vector<std::string> argv, const std::filesystem::path& workingDirectory) {
  if (argv.empty()) return Status::Failure("no program to start");
  std::vector<char*> arguments;
  arguments.reserve(argv.size() + 1);
  for (std::string& argument : argv) arguments.push_back(argument.data());
  arguments.push_back(nullptr);
  const std::string directory = workingDirectory.string();

  UniqueFd nothing(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  int report[2] = {-1, -1};
  int output[2] = {-1, -1};
  const std::string cannotStart = "cannot start " + argv[0];
  if (!nothing.Valid() || ::pipe2(report, O_CLOEXEC) != 0) return Status::FromErrno(cannotStart);
  UniqueFd reportRead(report[0]), reportWrite(report[1]);
  if (::pipe2(output, O_CLOEXEC) != 0) return Status::FromErrno(cannotStart);
  UniqueFd outputRead(output[0]), outputWrite(output[1]);

  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) return Status::FromErrno(cannotStart);
  if (child == 0) {
    if (::dup2(nothing.Get(), STDIN_FILENO) < 0 || ::dup2(outputWrite.Get(), STDOUT_FILENO) < 0 ||
        ::dup2(outputWrite.Get(), STDERR_FILENO) < 0) {
      ChildFailed(reportWrite.Get());
    }
    // A caller that watches its stop signals on a thread blocks them, and
    // one may ignore SIGPIPE; the program must get them as usual.
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) DefaultAction(signal);
    // Nothing else of the caller's (a lock, a socket) goes to the program.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Ends with its starter until the program takes this over itself (a
    // program with file capabilities or started through pkexec loses it at
    // exec); a starter gone before this line is seen by the check.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
    if (!directory.empty() && ::chdir(directory.c_str()) != 0) ChildFailed(reportWrite.Get());
    ::execv(arguments[0], arguments.data());
    ChildFailed(reportWrite.Get());
  }
  reportWrite.Reset();
  outputWrite.Reset();
  int childError = 0;
  ssize_t got = 0;
  do {
    got = ::read(reportRead.Get(), &childError, sizeof childError);
  } while (got < 0 && errno == EINTR);
  if (got > 0) {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return Status::FromErrno(cannotStart, childError);
  }
  // The child is not reaped until this object reaps it, so its number
  // cannot pass to another process meanwhile.
  UniqueFd pidfd(PidfdOpen(child));
  const std::optional<ProcessIdentity> identity = IdentifyProcess(child);
  if (!pidfd.Valid()) {
    Status failure = Status::FromErrno("cannot watch " + argv[0]);
    ::kill(child, SIGKILL);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return failure;
  }
  ::fcntl(outputRead.Get(), F_SETFL, O_NONBLOCK);
  return std::unique_ptr<CChildProcess>(new CChildProcess(
      identity.value_or(ProcessIdentity{child, 0}), std::move(pidfd), std::move(outputRead)));
}

CChildProcess::CChildProcess(ProcessIdentity identity, UniqueFd pidfd, UniqueFd output)
    : identity_(identity), pidfd_(std::move(pidfd)), output_(std::move(output)) {}

CChildProcess::~CChildProcess() {
  if (!End()) {
    // Not ours to end (still root under pkexec): it ends itself when it sees
    // that its starter is gone; it must not be left a zombie meanwhile.
    ::waitpid(identity_.pid, &waitStatus_, WNOHANG);
  }
}

std::optional<std::string> CChildProcess::ReadLine(std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const std::size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    if (outputEnded_) {
      if (pending_.empty()) return std::nullopt;
      return std::exchange(pending_, std::string());
    }
    char chunk[kReadChunk];
    const ssize_t got = ::read(output_.Get(), chunk, sizeof chunk);
    if (got > 0) {
      pending_.append(chunk, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EAGAIN) {
      if (!WaitReadable(output_.Get(), MillisecondsLeft(until))) return std::nullopt;
    } else if (got == 0 || errno != EINTR) {
      // The end, or an error that reading again cannot mend.
      outputEnded_ = true;
    }
  }
}

bool CChildProcess::HasEnded() {
  if (reaped_) return true;
  const pid_t got = ::waitpid(identity_.pid, &waitStatus_, WNOHANG);
  reaped_ = got == identity_.pid;
  return reaped_;
}

bool CChildProcess::End(std::chrono::milliseconds grace) {
  if (HasEnded()) return true;
  for (int signal : {SIGTERM, SIGKILL}) {
    if (PidfdSendSignal(pidfd_.Get(), signal) != 0 && errno != ESRCH) return false;
    if (WaitReadable(pidfd_.Get(), static_cast<int>(grace.count()))) {
      while (::waitpid(identity_.pid, &waitStatus_, 0) < 0 && errno == EINTR) {
      }
      reaped_ = true;
      return true;
    }
  }
  return false;
}
