/*
 * Finds the cache path of the last search's MAC list, and rewrites the list by writing a
 * per-process temporary file beside it and renaming that over the old list.
 */
#include "cli/last_search.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

std::optional<std::filesystem::path> LastSearchPath() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  std::filesystem::path folder;
  // A relative XDG_CACHE_HOME is invalid and to be ignored.
  if (cache != nullptr && cache[0] == '/') {
    folder = cache;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    folder = std::filesystem::path(home) / ".cache";
  } else {
    return std::nullopt;
  }
  // With HOME=/home/u and no XDG_CACHE_HOME the path is /home/u/.cache/ followed by
  // APP_PROGRAM_NAME and last-search.
  return folder / APP_PROGRAM_NAME / "last-search";
}

bool WriteLastSearch(const std::vector<std::string>& macs) {
  const std::optional<std::filesystem::path> path = LastSearchPath();
  if (!path) return false;
  std::error_code error;
  std::filesystem::create_directories(path->parent_path(), error);
  if (error) return false;
  // The pid suffix keeps two devicectl runs from writing the same temporary file.
  const std::filesystem::path next = path->string() + "." + std::to_string(getpid());
  {
    std::ofstream out(next, std::ios::trunc);
    for (const std::string& mac : macs) out << mac << "\n";
    out.flush();
    // After the flush a write error shows in the stream state, and the partial file is removed.
    if (!out) {
      std::filesystem::remove(next, error);
      return false;
    }
  }
  std::filesystem::rename(next, *path, error);
  if (error) std::filesystem::remove(next, error);
  return !error;
}
