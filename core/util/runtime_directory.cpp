/*
 * Chooses and checks the program's private runtime folder. Every candidate goes through
 * MakePrivateDirectory, which makes it when missing and accepts it only after
 * PrivateDirectoryFault passes. The session folder under XDG_RUNTIME_DIR is tried first, then the
 * fallback in the temporary directory. RemovePrivateRuntimeDirectoryIfEmpty removes either folder
 * only when it is empty.
 */
#include "util/runtime_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

#include "util/unique_fd.h"

namespace {

std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

// The check of MakePrivateDirectory, on a folder opened without following a
// link; "" when it passes.
std::string PrivateDirectoryFault(const std::filesystem::path& directory) {
  // O_NOFOLLOW with O_DIRECTORY makes the open fail on a link or a non-folder, and fstat then
  // checks the very folder that was opened.
  UniqueFd fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!fd.Valid() || ::fstat(fd.Get(), &info) != 0) return Quoted(directory) + " is not a folder";
  if (info.st_uid != ::geteuid()) return Quoted(directory) + " belongs to another user";
  // Any group or other permission bit fails the check, even read alone.
  if ((info.st_mode & 077) != 0) return Quoted(directory) + " may be entered by other users";
  return "";
}

}  // namespace

Status MakePrivateDirectory(const std::filesystem::path& directory) {
  // An existing folder is kept as it is; only the check below decides whether it can be used.
  if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
    return Status::FromErrno("cannot make the folder " + Quoted(directory));
  }
  std::string fault = PrivateDirectoryFault(directory);
  if (fault.empty()) return {};
  return Status::Failure(std::move(fault));
}

std::filesystem::path TemporaryDirectory() {
  std::error_code error;
  std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  return error ? std::filesystem::path("/tmp") : temporary;
}

std::filesystem::path FallbackRuntimeDirectory() {
  // With effective uid 1000, this is "<temp>/<program>-1000".
  return TemporaryDirectory() / (std::string(APP_PROGRAM_NAME) + "-" + std::to_string(::geteuid()));
}

std::optional<std::filesystem::path> SessionRuntimeDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/') return std::nullopt;
  struct stat info {};
  // stat follows links, so a link to a folder of the user is accepted; the folder must belong to
  // the effective uid.
  if (::stat(runtime, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
    return std::nullopt;
  }
  return std::filesystem::path(runtime);
}

Result<std::filesystem::path> PrivateRuntimeDirectory() {
  if (const auto session = SessionRuntimeDirectory()) {
    const std::filesystem::path directory = *session / APP_PROGRAM_NAME;
    // A session folder that does not do is passed over for the fallback.
    if (MakePrivateDirectory(directory)) return directory;
  }
  const std::filesystem::path directory = FallbackRuntimeDirectory();
  const Status made = MakePrivateDirectory(directory);
  if (made) return directory;
  return Status::Failure("no private folder for the program's scratch files: " + made.reason() +
                         "; set XDG_RUNTIME_DIR to a folder of your own (mode 0700), or have "
                         "that folder removed");
}

void RemovePrivateRuntimeDirectoryIfEmpty() {
  if (const auto session = SessionRuntimeDirectory()) {
    ::rmdir((*session / APP_PROGRAM_NAME).c_str());
  }
  // Only the private folder: rmdir would also take another user's empty
  // one from a temporary folder without the sticky bit.
  const std::filesystem::path fallback = FallbackRuntimeDirectory();
  // rmdir fails, doing nothing, while the folder holds anything.
  if (PrivateDirectoryFault(fallback).empty()) ::rmdir(fallback.c_str());
}
