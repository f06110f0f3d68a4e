#include "util/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "util/runtime_directory.h"

namespace fs = std::filesystem;

namespace {

// A holder that lets go removes its file; a lock taken on a file that is no
// longer at the path meanwhile holds nothing.
bool IsStillAt(int fd, const fs::path& path) {
  struct stat opened {};
  struct stat there {};
  return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &there) == 0 &&
         opened.st_dev == there.st_dev && opened.st_ino == there.st_ino;
}

constexpr int kAttempts = 5;

}  // namespace

fs::path CSingleInstanceLock::LockPath(std::string_view name) {
  if (const auto session = SessionRuntimeDirectory()) return *session / name;
  return FallbackRuntimeDirectory() / name;
}

CSingleInstanceLock::CSingleInstanceLock(std::string_view name) : path_(LockPath(name)) {
  const bool inSession = SessionRuntimeDirectory().has_value();
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // Made again on each attempt: a holder that just let go may have removed it.
    if (!inSession) {
      const Result<fs::path> directory = PrivateRuntimeDirectory();
      if (!directory) {
        error_ = directory.reason();
        return;
      }
    }
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
      if (errno == ENOENT) continue;
      error_ = "cannot open the lock file " + path_.string() + ": " + std::strerror(errno);
      return;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      const int lockError = errno;
      ::close(fd_);
      fd_ = -1;
      if (lockError == EWOULDBLOCK) {
        state_ = State::kHeldElsewhere;
      } else {
        error_ = "cannot lock " + path_.string() + ": " + std::strerror(lockError);
      }
      return;
    }
    if (IsStillAt(fd_, path_)) {
      state_ = State::kHeld;
      return;
    }
    ::close(fd_);
    fd_ = -1;
  }
  error_ = "cannot lock " + path_.string() + ": it keeps being replaced";
}

CSingleInstanceLock::~CSingleInstanceLock() {
  if (fd_ < 0) return;
  // Removed while still held, so no other copy can hold the lock on it.
  ::unlink(path_.c_str());
  ::close(fd_);
  RemovePrivateRuntimeDirectoryIfEmpty();
}
