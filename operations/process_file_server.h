#pragma once
// CProcessFileServer: the FileServer program, started with the path of its
// settings file on its command line. Port 69 needs privilege: the server is
// started directly as root or when its file holds cap_net_bind_service, else
// through pkexec; a port from 1024 up is started directly. Only servers of
// the calling user that read this settings file are found and ended, so
// another program's server is left alone.
//
// One object per upgrade; any one thread at a time.

#include <filesystem>

#include "operations/file_server.h"

class CProcessFileServer final : public CFileServer {
 public:
  CProcessFileServer(std::filesystem::path program, std::filesystem::path settingsFile);
  // service/FileServer and service/FileServer.ini beside the running program.
  static CProcessFileServer BesideProgram();

  bool WriteSettings(const FileServerSettings& settings) override;
  bool Start() override;
  bool IsRunning() override;
  void Stop() override;

  const std::filesystem::path& SettingsFile() const { return settingsFile_; }

 private:
  std::filesystem::path program_;
  std::filesystem::path settingsFile_;
  int port_ = 69;
};
