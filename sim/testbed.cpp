/*
 * Sets up and tears down the end-to-end network and a devsim child process. TestNetwork runs the
 * testnet script through the shell and moves the calling thread between network namespaces with
 * setns. DevsimProcess forks devsim into the device namespace with pipes on its standard input and
 * output, and waits for its "ready" line. It then sends one control line per answer and sets aside
 * the log lines that arrive in between.
 */
#include "sim/testbed.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

namespace {

// Runs a command through the shell, returning its exit status and output.
int RunCommand(const std::string& command, std::string& output) {
  output.clear();
  // Standard error is merged into the output; -1 stands for a failed popen or for a command that
  // did not exit normally.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char chunk[512];
  while (std::fgets(chunk, sizeof chunk, pipe)) output += chunk;
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Interface names are the network's name and three more characters, within
// the kernel's 15.
std::string ProcessUniqueName(const std::string& name) {
  char suffix[5];
  // Only the low 16 bits of the process id fit into four hex digits: "devsim-e2e" in process
  // 0x12345 becomes "devsim2345".
  std::snprintf(suffix, sizeof suffix, "%04x", static_cast<unsigned>(getpid()) & 0xffffu);
  return name.substr(0, 6) + suffix;
}
}  // namespace

bool RunningAsRoot() { return geteuid() == 0; }

TestNetwork::TestNetwork(const std::string& name, std::vector<std::string> subnets)
    : name_(ProcessUniqueName(name)),
      subnets_(std::move(subnets)),
      programNs_(name_ + "-pc"),
      deviceNs_(name_ + "-dev") {}

TestNetwork::~TestNetwork() {
  // The thread goes back to its own namespace first, so the teardown script does not run inside
  // the program's namespace.
  LeaveProgramSide();
  if (up_) {
    std::string output;
    RunCommand(std::string(TESTNET_SCRIPT) + " down --name " + name_, output);
  }
}

bool TestNetwork::Up(std::string& error) {
  std::string command = std::string(TESTNET_SCRIPT) + " up --name " + name_;
  for (const std::string& subnet : subnets_) command += " --subnet " + subnet;
  std::string output;
  up_ = true;  // whatever part was made is removed again
  if (RunCommand(command, output) != 0) {
    error = "testnet.sh up failed: " + output;
    return false;
  }
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    // The value starts after the 17-character prefix; when several such lines appear, the last one
    // wins.
    if (line.rfind("HOSTNICS_INCLUDE=", 0) == 0) include_ = line.substr(17);
  }
  if (include_.empty()) error = "testnet.sh printed no HOSTNICS_INCLUDE: " + output;
  return !include_.empty();
}

bool TestNetwork::EnterProgramSide(std::string& error) {
  // The starting namespace is opened only on the first entry, so repeated entries still return to
  // the namespace the thread started in.
  if (originalNs_ < 0) originalNs_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  const int target = open(("/var/run/netns/" + programNs_).c_str(), O_RDONLY | O_CLOEXEC);
  if (originalNs_ < 0 || target < 0 || setns(target, CLONE_NEWNET) != 0) {
    error = "cannot enter namespace " + programNs_ + ": " + std::strerror(errno);
    if (target >= 0) close(target);
    return false;
  }
  close(target);
  return true;
}

void TestNetwork::LeaveProgramSide() {
  if (originalNs_ < 0) return;
  setns(originalNs_, CLONE_NEWNET);
  close(originalNs_);
  originalNs_ = -1;
}

std::string TestNetwork::ProgramInterface(std::size_t i) const {
  return name_ + "m" + std::to_string(i);
}

bool TestNetwork::RunOnProgramSide(const std::string& command) {
  std::string output;
  return RunCommand("ip netns exec " + programNs_ + " " + command, output) == 0;
}

DevsimProcess::~DevsimProcess() { Stop(); }

bool DevsimProcess::Start(const std::string& deviceNamespace,
                          const std::vector<std::string>& arguments, std::string& error) {
  int in[2], out[2];
  // O_CLOEXEC keeps the unused pipe ends out of devsim; the copies that dup2 makes on its standard
  // input and output do not carry the flag, so they survive execv.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
    error = "pipe failed";
    return false;
  }
  const std::string nsPath = "/var/run/netns/" + deviceNamespace;
  std::vector<std::string> argv{DEVSIM_PATH};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> cargv;
  cargv.reserve(argv.size() + 1);
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) {
    error = "fork failed";
    return false;
  }
  if (pid_ == 0) {
    const int ns = open(nsPath.c_str(), O_RDONLY);
    // Exit status 127 marks a namespace or exec failure; the parent then sees the pipe close with
    // no "ready" line.
    if (ns < 0 || setns(ns, CLONE_NEWNET) != 0) _exit(127);
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    execv(cargv[0], cargv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  toChild_ = in[1];
  fromChild_ = out[0];
  std::string line;
  // A failed start leaves no child behind: Stop asks it to quit, then kills and reaps it.
  if (!ReadLine(line, std::chrono::seconds(10)) || line.rfind("ready", 0) != 0) {
    error = "devsim did not start (" + line + ")";
    Stop();
    return false;
  }
  return true;
}

bool DevsimProcess::ReadLine(std::string& line, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Complete lines are taken from the buffer before any read. Bytes after the newline wait for
    // the next call, and a partial line stays buffered on time-out or end of file.
    const auto nl = buffer_.find('\n');
    if (nl != std::string::npos) {
      line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || fromChild_ < 0) return false;
    pollfd fd{fromChild_, POLLIN, 0};
    // Each poll waits only for the time left until the deadline.
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) return false;
    char chunk[65536];
    const ssize_t got = read(fromChild_, chunk, sizeof chunk);
    if (got <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(got));
  }
}

std::string DevsimProcess::Control(const std::string& line, std::chrono::milliseconds timeout) {
  if (toChild_ < 0) return {};
  const std::string text = line + "\n";
  // A short write counts as a failure and is answered with an empty string, the same as a
  // time-out.
  if (write(toChild_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return {};
  std::string answer;
  while (ReadLine(answer, timeout)) {
    // Log lines that devsim prints between answers are kept for TakeLog; the first other line is
    // taken as the answer.
    if (answer.rfind("rx ", 0) == 0 || answer.rfind("tftp ", 0) == 0) {
      log_.push_back(answer);
      continue;
    }
    return answer;
  }
  return {};
}

// "searches=3 commands=5" gives searches 3 and commands 5.
std::map<std::string, long> DevsimProcess::Stats() { return ParseNumberFields(Control("stats")); }

std::vector<std::string> DevsimProcess::TakeLog() {
  // Whatever arrived since the last answer is still in the pipe.
  Control("stats");
  return std::exchange(log_, {});
}

void DevsimProcess::Stop() {
  if (pid_ <= 0) return;
  if (toChild_ >= 0) {
    const char quit[] = "quit\n";
    [[maybe_unused]] const ssize_t written = write(toChild_, quit, sizeof quit - 1);
  }
  // Polls up to 100 times at 10 ms intervals, about a second, before sending SIGKILL; the child is
  // reaped either way.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
    usleep(10000);
  }
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  if (toChild_ >= 0) close(toChild_);
  if (fromChild_ >= 0) close(fromChild_);
  toChild_ = fromChild_ = -1;
}

std::map<std::string, long> ParseNumberFields(const std::string& line) {
  std::map<std::string, long> fields;
  std::istringstream words(line);
  for (std::string word; words >> word;) {
    const auto equals = word.find('=');
    if (equals == std::string::npos) continue;
    // A word without '=' is skipped, a value that is not a number reads as 0, and a repeated name
    // keeps its last value: "a=1 b=x a=2" gives a 2 and b 0.
    fields[word.substr(0, equals)] = std::strtol(word.c_str() + equals + 1, nullptr, 10);
  }
  return fields;
}

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // strtol skips the spaces after the six-character "VmRSS:" label; -1 means the line was not
    // found.
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}
