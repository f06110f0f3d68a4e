/*
 * Replaces a file's contents in one step. The text is written to a unique hidden temporary file
 * beside the target, the temporary file is given mode 0644 and closed, and it is then renamed over
 * the target. On any failure the temporary file is unlinked.
 */
#include "util/replaced_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "util/unique_fd.h"

namespace {

// Loops because write may take only part of the text; EINTR is retried.
Status WriteAll(int fd, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t written = ::write(fd, contents.data(), contents.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return Status::FromErrno("write");
    }
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace

Status ReplaceFile(const std::filesystem::path& path, std::string_view contents) {
  const std::string context = "cannot write \"" + path.string() + "\"";
  if (!path.has_filename()) return Status::Failure(context + ": not a file name");
  std::string temporary =
      (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
  // mkostemp fills in the XXXXXX inside temporary's buffer, so temporary then names the created
  // file, which has mode 0600.
  UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd.Valid()) return Status::FromErrno(context);
  Status written = WriteAll(fd.Get(), contents);
  if (written && ::fchmod(fd.Get(), 0644) != 0) written = Status::FromErrno("fchmod");
  // The close result is checked because a write error can first show at close.
  if (written && ::close(fd.Release()) != 0) written = Status::FromErrno("close");
  if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
    written = Status::FromErrno("rename");
  }
  if (!written) {
    ::unlink(temporary.c_str());
    return written.Within(context);
  }
  return {};
}
