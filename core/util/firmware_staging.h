#pragma once
// CFirmwareStaging: the firmware file of one upgrade, set apart so that the
// TFTP server serves that file and nothing else. The TFTP server has no
// authentication and answers anyone on the segment, so it must never serve
// the folder the file was picked from (Downloads, the home folder...).
//
// Create() makes a fresh directory of the user's own (mode 0700) in the
// program's private runtime directory, named "upgrade-PID-START-XXXXXX" after
// the process that makes it (its process id and start time, see
// ProcessIdentity), holding
//   FileServer.ini   the server's settings: section SERVER, Directory = the
//                    "firmware" folder below, Port, and Address when given;
//   firmware/        (0700) only the chosen file, under its own name: a hard
//                    link where the file system allows it, else a copy whose
//                    size is checked;
//   FileServer.pid   once the server runs: its identity, written by the
//                    program that started it.
// The settings file stays out of the served folder, so it cannot be fetched
// either. Nothing is written beside the program, whose folder may be
// read-only once installed.
//
// The object owns the directory: it is removed with everything in it when the
// object is destroyed, and by Create() itself when a step fails half-way. A
// program that dies during an upgrade cannot remove it: Create() first
// removes every such directory of a process that no longer runs, after ending
// the server its pid file names when that very server still runs. Not
// copyable; create and destroy it on the thread that runs the upgrade.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "util/status.h"

class CFirmwareStaging {
 public:
  struct ServerSettings {
    uint16_t port = 69;
    // Local IPv4 addresses to serve on; empty: every local address.
    std::vector<std::string> addresses;
  };

  static constexpr std::string_view kSettingsFileName = "FileServer.ini";
  static constexpr std::string_view kServedFolderName = "firmware";
  static constexpr std::string_view kServerPidFileName = "FileServer.pid";

  // Stages `firmware` below the program's private runtime directory (see
  // PrivateRuntimeDirectory). A failure names the file or folder and says
  // what failed.
  static Result<std::unique_ptr<CFirmwareStaging>> Create(const std::filesystem::path& firmware,
                                                          const ServerSettings& settings);
  // The same below `runtimeDirectory`, which must exist.
  static Result<std::unique_ptr<CFirmwareStaging>> Create(
      const std::filesystem::path& firmware, const ServerSettings& settings,
      const std::filesystem::path& runtimeDirectory);

  // Removes the directories below `runtimeDirectory` that upgrades of
  // processes no longer running left, and ends the servers they name.
  static void RemoveAbandoned(const std::filesystem::path& runtimeDirectory);

  ~CFirmwareStaging();
  CFirmwareStaging(const CFirmwareStaging&) = delete;
  CFirmwareStaging& operator=(const CFirmwareStaging&) = delete;

  // The private directory that holds everything below.
  const std::filesystem::path& Directory() const { return directory_; }
  // What the server serves: holds only the staged file.
  std::filesystem::path ServedDirectory() const { return directory_ / kServedFolderName; }
  std::filesystem::path SettingsFile() const { return directory_ / kSettingsFileName; }
  std::filesystem::path StagedFile() const { return ServedDirectory() / fileName_; }
  // The chosen file's own name and size: what the upgrade command announces.
  const std::string& FileName() const { return fileName_; }
  uint64_t FileSize() const { return fileSize_; }
  // True for a hard link, false for a copy.
  bool IsLinked() const { return linked_; }

 private:
  explicit CFirmwareStaging(std::filesystem::path directory);
  Status Stage(int source, const std::filesystem::path& firmware);
  Status WriteSettings(const ServerSettings& settings) const;

  std::filesystem::path directory_;
  std::string fileName_;
  uint64_t fileSize_ = 0;
  bool linked_ = false;
};
