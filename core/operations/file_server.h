#pragma once
// The TFTP server program the devices fetch their firmware from, as the
// upgrade drives it: start it on a settings file, ask whether it listens, end
// it. The upgrade writes the settings file itself (CFirmwareStaging), in a
// private folder of its own. CProcessFileServer runs the real program; tests
// pass a fake.
//
// Called from the upgrade's worker thread.

#include <filesystem>
#include <string>

class CFileServer {
 public:
  virtual ~CFileServer() = default;
  // Starts the server on `settingsFile`, which names the folder it serves
  // and the UDP `port` it listens on. True when it was started; it listens
  // only once it has bound its port, and may end before (its port taken,
  // say), which IsRunning then tells.
  virtual bool Start(const std::filesystem::path& settingsFile, int port) = 0;
  // Whether the server last started has said that it listens and still runs.
  virtual bool IsRunning() = 0;
  // Why the server does not run, as far as known: its own words when it
  // gave them (one line, English). Empty while it runs or when nothing is known.
  virtual std::string FailureReason() { return {}; }
  // Ends the server last started, if it runs.
  virtual void Stop() = 0;
};
