#pragma once
// Runs the FileServer program for a test: writes its settings file, starts it
// on a loopback port the system chooses, reads that port from the line it
// says once it listens, captures its standard error and ends it with SIGTERM.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "util/file_server_ready.h"
#include "util/ini_file.h"

class ServerProcess {
 public:
  ServerProcess() = default;
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  ~ServerProcess() { Stop(); }

  // Serves `directory`; `work` holds FileServer.ini and the captured log.
  bool Start(const std::filesystem::path& directory, const std::filesystem::path& work) {
    const std::filesystem::path ini = work / "FileServer.ini";
    WriteIni(ini, directory);
    return StartCommand({FILESERVER_PATH, ini.string()}, work / "server.log");
  }

  // Runs `command`, a server whose settings ask for port 0, until it says
  // that it listens, and keeps the port it names. False when it ended or
  // said nothing else within a generous limit.
  bool StartCommand(const std::vector<std::string>& command, const std::filesystem::path& log) {
    logFile_ = log;
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) return false;
    pid_ = Spawn(command, logFile_, output[1]);
    ::close(output[1]);
    const std::optional<std::string> line = ReadLine(output[0]);
    ::close(output[0]);
    const std::optional<uint16_t> port = line ? FileServerReadyPort(*line) : std::nullopt;
    if (pid_ < 0 || !port) {
      Stop();
      return false;
    }
    port_ = *port;
    return true;
  }

  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, &status_, 0);
    pid_ = -1;
  }

  // Stop(), for a server that must end within `limit`; false when it did
  // not, and it was killed.
  bool StopWithin(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return true;
    ::kill(pid_, SIGTERM);
    const auto until = std::chrono::steady_clock::now() + limit;
    bool ended = false;
    while (!(ended = ::waitpid(pid_, &status_, WNOHANG) == pid_) &&
           std::chrono::steady_clock::now() < until) {
      ::usleep(10'000);
    }
    if (!ended) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status_, 0);
    }
    pid_ = -1;
    return ended;
  }
  // How the server ended, once stopped.
  int ExitStatus() const { return status_; }

  uint16_t port() const { return port_; }
  pid_t pid() const { return pid_; }
  std::string Log() const {
    std::ifstream in(logFile_);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Written the way the main program writes it; port 0 lets the system choose.
  static void WriteIni(const std::filesystem::path& file, const std::filesystem::path& directory,
                       uint16_t port = 0) {
    EXPECT_TRUE(WriteIniValue("SERVER", "Directory", directory.string(), file));
    EXPECT_TRUE(WriteIniValue("SERVER", "Port", std::to_string(port), file));
    EXPECT_TRUE(WriteIniValue("SERVER", "Address", "127.0.0.1", file));
  }

  // Starts a program with standard error into `log` and, when `output` is a
  // descriptor, standard output into it; -1 when fork fails.
  static pid_t Spawn(std::vector<std::string> args, const std::filesystem::path& log,
                     int output = -1) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string logPath = log.string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      FILE* err = std::freopen(logPath.c_str(), "w", stderr);
      if (err == nullptr) ::_exit(126);
      if (output >= 0 && ::dup2(output, STDOUT_FILENO) != STDOUT_FILENO) ::_exit(126);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    return pid;
  }

 private:
  // The first line on `fd`; nothing when it closed or stayed silent first.
  static std::optional<std::string> ReadLine(int fd) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string line;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      pollfd readable{fd, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
        return std::nullopt;
      }
      char c = 0;
      if (::read(fd, &c, 1) != 1) return std::nullopt;
      if (c == '\n') return line;
      line += c;
    }
  }

  pid_t pid_ = -1;
  int status_ = 0;
  uint16_t port_ = 0;
  std::filesystem::path logFile_;
};
