/*
 * Finds or creates a per-user folder for private runtime files. PrivateRuntimeDirectory tries a
 * program subfolder of $XDG_RUNTIME_DIR first, then a uid-suffixed folder in the temporary
 * directory, and accepts a folder only after MakePrivateDirectory checks its type, owner and mode.
 */
#include "util/runtime_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

bool MakePrivateDirectory(const std::filesystem::path& directory) {
  ::mkdir(directory.c_str(), 0700);
  struct stat info {};
  if (::lstat(directory.c_str(), &info) != 0) return false;
  // lstat does not follow links, so a symlink at the name fails S_ISDIR; masking with 077 rejects
  // any group or other permission bit.
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

std::filesystem::path TemporaryDirectory() {
  std::error_code error;
  std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  return error ? std::filesystem::path("/tmp") : temporary;
}

std::optional<std::filesystem::path> PrivateRuntimeDirectory() {
  const std::string program = APP_PROGRAM_NAME;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/') {
    const std::filesystem::path directory = std::filesystem::path(runtime) / program;
    if (MakePrivateDirectory(directory)) return directory;
  }
  const std::filesystem::path directory =
      TemporaryDirectory() / (program + "-" + std::to_string(::geteuid()));
  if (MakePrivateDirectory(directory)) return directory;
  return std::nullopt;
}
