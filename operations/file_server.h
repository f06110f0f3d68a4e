#pragma once
// The TFTP server program the devices fetch their firmware from, as the
// upgrade drives it: write its settings, start it, ask whether it runs, end
// it. CProcessFileServer runs the real program; tests pass a fake.
//
// Called from the upgrade's worker thread.

#include <filesystem>

struct FileServerSettings {
  std::filesystem::path directory;  // the folder whose files are served by name
  int port = 69;
};

class CFileServer {
 public:
  virtual ~CFileServer() = default;
  // Writes the settings the server reads when it starts.
  virtual bool WriteSettings(const FileServerSettings& settings) = 0;
  // Starts the server. True when it was started; it may still end at once
  // (its port taken, say), which IsRunning then tells.
  virtual bool Start() = 0;
  virtual bool IsRunning() = 0;
  // Ends the running server, if any.
  virtual void Stop() = 0;
};
