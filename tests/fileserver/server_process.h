#pragma once
// Runs the FileServer program for a test: writes its settings file, starts it
// on the first free loopback test port from 16969 on, captures its standard
// error and ends it with SIGTERM.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/fileserver/packet_bytes.h"
#include "tests/fileserver/udp_client.h"
#include "util/ini_file.h"

class ServerProcess {
 public:
  ServerProcess() = default;
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  ~ServerProcess() { Stop(); }

  // Serves `directory`; `work` holds FileServer.ini and the captured log.
  bool Start(const std::filesystem::path& directory, const std::filesystem::path& work) {
    // Another test's server may hold a port: only our own folder holds this token.
    const std::string token = work.string();
    std::ofstream(directory / kProbeName) << token;
    const std::filesystem::path ini = work / "FileServer.ini";
    return StartCommand(
        [&](uint16_t port) {
          WriteIni(ini, directory, port);
          return std::vector<std::string>{FILESERVER_PATH, ini.string()};
        },
        kProbeName, token, work / "server.log");
  }

  // Runs the command that `command(port)` prepares for each test port in
  // turn, until the server it starts serves `probeName`, a file that starts
  // with `probeStart` and that only this test serves, on that port.
  bool StartCommand(const std::function<std::vector<std::string>(uint16_t)>& command,
                    const std::string& probeName, const std::string& probeStart,
                    const std::filesystem::path& log) {
    logFile_ = log;
    for (uint16_t port = 16969; port < 17069; ++port) {
      pid_ = Spawn(command(port), logFile_);
      if (pid_ < 0) return false;
      if (WaitUntilServing(port, probeName, probeStart.substr(0, 512))) {
        port_ = port;
        return true;
      }
      Stop();  // the port was taken: try the next
    }
    return false;
  }

  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, &status_, 0);
    pid_ = -1;
  }

  static constexpr const char* kProbeName = "probe.txt";

  uint16_t port() const { return port_; }
  pid_t pid() const { return pid_; }
  std::string Log() const {
    std::ifstream in(logFile_);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Written the way the main program writes it.
  static void WriteIni(const std::filesystem::path& file, const std::filesystem::path& directory,
                       uint16_t port) {
    EXPECT_TRUE(WriteIniValue("SERVER", "Directory", directory.string(), file));
    EXPECT_TRUE(WriteIniValue("SERVER", "Port", std::to_string(port), file));
    EXPECT_TRUE(WriteIniValue("SERVER", "Address", "127.0.0.1", file));
  }

  // Starts a program with standard error into `log`; -1 when fork fails.
  static pid_t Spawn(std::vector<std::string> args, const std::filesystem::path& log) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string logPath = log.string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      FILE* err = std::freopen(logPath.c_str(), "w", stderr);
      if (err == nullptr) ::_exit(126);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    return pid;
  }

 private:
  // The server is up once it serves the probe file of its own folder.
  bool WaitUntilServing(uint16_t port, const std::string& probeName,
                        const std::string& firstBlock) {
    UdpClient probe;
    for (int attempt = 0; attempt < 100; ++attempt) {
      if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      probe.SendTo(port, Request(1, probeName, "octet"));
      const auto answer = probe.Receive(20);
      if (answer && answer->bytes.size() >= 4 && Text(answer->bytes).substr(4) == firstBlock) {
        probe.SendTo(answer->fromPort, Ack(1));
        return true;
      }
    }
    return false;
  }

  pid_t pid_ = -1;
  int status_ = 0;
  uint16_t port_ = 0;
  std::filesystem::path logFile_;
};
