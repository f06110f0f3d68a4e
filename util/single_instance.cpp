/*
 * Holds an exclusive, non-blocking flock on a per-user lock file, so a second holder of the same
 * name sees it as taken. The file lives in $XDG_RUNTIME_DIR when that is an existing absolute
 * directory, else in a private runtime-<uid> folder under the temporary directory. The lock lasts
 * until the destructor closes the descriptor.
 */
#include "util/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "util/runtime_directory.h"

namespace fs = std::filesystem;

namespace {

// The session's runtime directory, when it has one.
const char* XdgRuntimeDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code error;
  return runtime != nullptr && runtime[0] == '/' && fs::is_directory(runtime, error) ? runtime
                                                                                     : nullptr;
}

}  // namespace

fs::path CSingleInstanceLock::LockPath(std::string_view name) {
  if (const char* runtime = XdgRuntimeDirectory()) return fs::path(runtime) / name;
  return TemporaryDirectory() / ("runtime-" + std::to_string(geteuid())) / name;
}

CSingleInstanceLock::CSingleInstanceLock(std::string_view name) {
  const fs::path path = LockPath(name);
  // Only the fallback folder is created and checked for privacy; the session runtime directory is
  // used as it stands.
  if (XdgRuntimeDirectory() == nullptr && !MakePrivateDirectory(path.parent_path())) return;
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) return;
  if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    state_ = State::kHeld;
    return;
  }
  // EWOULDBLOCK means another open of the file already holds the lock; any other flock error is
  // reported as kFailed.
  state_ = errno == EWOULDBLOCK ? State::kHeldElsewhere : State::kFailed;
  close(fd_);
  fd_ = -1;
}

CSingleInstanceLock::~CSingleInstanceLock() {
  if (fd_ >= 0) close(fd_);
}
