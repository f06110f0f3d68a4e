#pragma once
// CProcessFileServer: the FileServer program, started as
//   FileServer --config <settings file>
// Port 69 needs privilege: the server is started directly as root or when
// its file holds cap_net_bind_service, else through pkexec; a port from 1024
// up is started directly. Only servers of the calling user that were given
// this settings file are found and ended, so another program's server is
// left alone. Nothing is written beside the program.
//
// One object per upgrade; any one thread at a time.

#include <filesystem>

#include "operations/file_server.h"

class CProcessFileServer final : public CFileServer {
 public:
  explicit CProcessFileServer(const std::filesystem::path& program);
  // FileServer in the program's service/ folder: beside the program, or in
  // share/<program>/service/ of an installed copy.
  static CProcessFileServer OfProgram();

  bool Start(const std::filesystem::path& settingsFile, int port) override;
  bool IsRunning() override;
  void Stop() override;

  const std::filesystem::path& Program() const { return program_; }

 private:
  std::filesystem::path program_;
  std::filesystem::path settingsFile_;
};
