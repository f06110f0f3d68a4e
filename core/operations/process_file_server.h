#pragma once
// CProcessFileServer: the FileServer program, started as
//   FileServer --config <settings file> --parent <this process>
// Port 69 needs privilege: the server is started directly as root or when
// its file holds cap_net_bind_service, else through pkexec; a port from 1024
// up, or 0 for one the system chooses, is started directly. The server is kept by its process id
// and a pidfd (through pkexec too, which becomes the server), never looked for by name: a server
// with file capabilities, or one started through pkexec, hides its executable from its user. Its
// identity goes into "FileServer.pid" beside the settings file, so that the next upgrade can end it
// when this program died without ending it.
//
// The server listens once it has said so on its output. Its output is a pipe
// of this object, never this program's own: the lines it says before it
// listens are its reason when it does not, and the lines after (one per
// transfer) are passed on to the program's log by a relay thread, which also
// logs a warning when the server ends before it is stopped.
// The server ends by itself when the thread that started it ends, so that
// thread must keep it until Stop.
//
// One object per upgrade; Start, IsRunning, FailureReason and Stop from one
// thread at a time. The destructor stops the server.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "operations/file_server.h"

class CChildProcess;

class CProcessFileServer final : public CFileServer {
 public:
  explicit CProcessFileServer(const std::filesystem::path& program);
  ~CProcessFileServer() override;
  CProcessFileServer(CProcessFileServer&&) noexcept;
  CProcessFileServer& operator=(CProcessFileServer&&) = delete;
  // FileServer in the program's service/ folder: beside the program, or in
  // share/<program>/service/ of an installed copy.
  static CProcessFileServer OfProgram();

  bool Start(const std::filesystem::path& settingsFile, int port) override;
  bool IsRunning() override;
  std::string FailureReason() override;
  void Stop() override;
  // The port the running server said it bound (the system's choice when its
  // settings asked for port 0); 0 until it listens.
  uint16_t BoundPort();

 private:
  // Takes in what the server said so far, without waiting.
  void ReadWhatItSaid();

  std::filesystem::path program_;
  std::unique_ptr<CChildProcess> process_;
  bool throughPkexec_ = false;
  bool listening_ = false;
  uint16_t boundPort_ = 0;
  std::vector<std::string> said_;  // before it listened
  std::string startError_;
  std::jthread relay_;
};
