/*
 * Writes timestamped, levelled log lines to a private file and keeps that file under a size cap.
 * MakeLogDirectory builds the folder chain, and Open opens the file and learns its current size.
 * Write appends one line per call and adds the bytes written to size_. RotateIfFull runs after
 * Open and after each Write, and it moves or empties the file once size_ reaches maxBytes_.
 * LogDirectory and HomeDirectory pick the folder from XDG_STATE_HOME, HOME or the password
 * database, in that order.
 */
#include "util/log_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <system_error>

namespace {

std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

std::filesystem::path HomeDirectory() {
  // HOME is taken only when it is absolute; an empty or relative value falls through to the
  // password entry.
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  // getpwuid_r: the log may be opened while other threads run.
  passwd entry{};
  passwd* found = nullptr;
  // The buffer holds the strings the entry points into; when it is too small, getpwuid_r fails
  // with ERANGE and the result is "/".
  std::string buffer(16384, '\0');
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return "/";
}

}  // namespace

// Walks the path one part at a time: "/a/b" makes "/", then "/a", then "/a/b". A part that already
// exists is left with its own mode, not set to 0700.
Status MakeLogDirectory(const std::filesystem::path& directory) {
  std::filesystem::path made;
  for (const auto& part : directory) {
    made /= part;
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
      return Status::FromErrno("cannot make the folder " + Quoted(made));
    }
  }
  struct stat info {};
  // EEXIST also comes from a plain file of that name, so the last part is checked here; stat
  // follows links, so a link to a folder passes.
  if (::stat(directory.c_str(), &info) != 0) {
    return Status::FromErrno("cannot reach the folder " + Quoted(directory));
  }
  if (!S_ISDIR(info.st_mode)) {
    return Status::Failure(Quoted(directory) + " is not a folder");
  }
  return {};
}

namespace {

const char* LevelText(LogLevel level) {
  switch (level) {
    case LogLevel::kWarning:
      return "warning";
    case LogLevel::kNote:
      return "note";
    case LogLevel::kEvent:
      return "event";
  }
  // A level outside the switch gets an empty label.
  return "";
}

std::string LocalTimeText() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char text[40];
  // The 19 characters of date and time, plus ".mmm" from snprintf, fit well within the 40-byte
  // buffer.
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  std::snprintf(text + length, sizeof text - length, ".%03d", static_cast<int>(millis));
  return text;
}

}  // namespace

std::filesystem::path LogDirectory() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // A relative value is to be ignored, as the XDG rules say.
  const std::filesystem::path base = state != nullptr && state[0] == '/'
                                         ? std::filesystem::path(state)
                                         : HomeDirectory() / ".local" / "state";
  return base / APP_PROGRAM_NAME;
}

CLogFile::CLogFile(std::filesystem::path file, uint64_t maxBytes)
    : file_(std::move(file)), maxBytes_(maxBytes) {}

std::filesystem::path CLogFile::DefaultPath() {
  return LogDirectory() / (std::string(APP_PROGRAM_NAME) + ".log");
}

// Appends to the whole name, so "x.log" gives "x.log.1" and not "x.1".
std::filesystem::path CLogFile::PreviousPath() const {
  std::filesystem::path previous = file_;
  previous += ".1";
  return previous;
}

// O_NOFOLLOW makes the open fail on a symbolic link. fd_ is set only after every check passes, so
// a failed Open leaves Write a no-op. size_ starts from the bytes already in the file, and the
// rotate at the end handles a file that was full before this run.
Status CLogFile::Open() {
  if (Status made = MakeLogDirectory(file_.parent_path()); !made) return made;
  UniqueFd fd(::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.Valid()) return Status::FromErrno("cannot open the log file " + Quoted(file_));
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) {
    return Status::FromErrno("cannot read the log file " + Quoted(file_));
  }
  if (!S_ISREG(info.st_mode)) return Status::Failure(Quoted(file_) + " is not a regular file");
  fd_ = std::move(fd);
  size_ = static_cast<uint64_t>(info.st_size);
  RotateIfFull();
  return {};
}

void CLogFile::Write(LogLevel level, std::string_view line) {
  if (!fd_.Valid()) return;
  std::string text = LocalTimeText() + " " + LevelText(level) + ": ";
  text.append(line);
  text += '\n';
  // O_APPEND: one write puts the whole line at the end, whatever else writes.
  const ssize_t written = ::write(fd_.Get(), text.data(), text.size());
  // A failed write (-1) adds nothing; a short write adds only what was written.
  if (written > 0) size_ += static_cast<uint64_t>(written);
  RotateIfFull();
}

// Runs after the write that crosses the cap, so the file can pass maxBytes_ by one line: with a
// 1048576 cap, a line ending at 1048600 triggers the move. The rename replaces any earlier ".1".
// The open descriptor still points at the moved file, so it is replaced by a fresh open. If that
// open fails, fd_ is invalid and Write stops. After ftruncate, O_APPEND sends the next write to
// offset 0.
void CLogFile::RotateIfFull() {
  if (size_ < maxBytes_) return;
  // The full file is kept as the previous one. Where it cannot be moved the
  // cap still holds: the file is emptied instead.
  if (::rename(file_.c_str(), PreviousPath().c_str()) == 0) {
    fd_.Reset(::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  } else if (::ftruncate(fd_.Get(), 0) != 0) {
    fd_.Reset();
  }
  size_ = 0;
}
