#include "util/readable_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "util/unique_fd.h"

Result<uint64_t> ReadableFileSize(const std::filesystem::path& path) {
  const std::string named = "cannot read \"" + path.string() + "\"";
  // Non-blocking, so that a FIFO named by mistake cannot hang the open.
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file.Valid()) {
    // A folder the user may not read is still a folder.
    struct stat info {};
    if (errno == EACCES && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      return Status::Failure(named + ": it is a folder, not a file");
    }
    return Status::FromErrno(named);
  }
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) return Status::FromErrno(named);
  if (S_ISDIR(info.st_mode)) return Status::Failure(named + ": it is a folder, not a file");
  if (!S_ISREG(info.st_mode)) return Status::Failure(named + ": it is not a regular file");
  return static_cast<uint64_t>(info.st_size);
}
