#pragma once
// CLogFile: the window's log sink, a file of the user's own (mode 0600) in
// the program's state folder, "Application.log". Each line is written with
// the local time and its level as soon as it comes, so nothing is lost when
// the program dies. The file is capped: once it holds `maxBytes` or more it
// becomes "Application.log.1" (replacing the one before) and a new file is
// begun, so the log never takes more than about twice the cap.
//
// A file that cannot be written costs the lines, never the program: Write
// gives up quietly, and Open says why the file could not be had.
//
// The log calls Write under its own lock; Open before installing the sink.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "util/log.h"
#include "util/status.h"
#include "util/unique_fd.h"

// $XDG_STATE_HOME/<program>/ when XDG_STATE_HOME is an absolute path, else
// ~/.local/state/<program>/, as the XDG base directory rules place a
// program's state.
std::filesystem::path LogDirectory();

// Makes `directory` and every missing folder above it, each with mode 0700.
Status MakeLogDirectory(const std::filesystem::path& directory);

class CLogFile final : public CLogSink {
 public:
  static constexpr uint64_t kDefaultMaxBytes = 1024 * 1024;

  explicit CLogFile(std::filesystem::path file, uint64_t maxBytes = kDefaultMaxBytes);

  // LogDirectory()/<program>.log
  static std::filesystem::path DefaultPath();

  // Makes the folder (mode 0700) when missing and opens the file for
  // appending.
  Status Open();
  const std::filesystem::path& Path() const { return file_; }
  // The file the cap moves the full log to.
  std::filesystem::path PreviousPath() const;

  void Write(LogLevel level, std::string_view line) override;

 private:
  void RotateIfFull();

  std::filesystem::path file_;
  uint64_t maxBytes_;
  UniqueFd fd_;
  uint64_t size_ = 0;
};
