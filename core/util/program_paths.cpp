/*
 * Finds the folder of the running executable once and resolves resource names against it. A
 * resource is looked for beside the program first, then in the installed share folder.
 * GetFileVersionText returns the build's version string.
 */
#include "util/program_paths.h"

#include <system_error>

const std::string& GetExeDirectory() {
  static const std::string directory = [] {
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    std::filesystem::path folder =
        error ? std::filesystem::current_path(error) : program.parent_path();
    std::string text = folder.string();
    if (text.empty() || text.back() != '/') text += '/';
    return text;
  }();
  return directory;
}

std::filesystem::path FindProgramResource(const std::string& name) {
  std::filesystem::path besideProgram = std::filesystem::path(GetExeDirectory()) / name;
  std::error_code error;
  // Errors from exists count as absent, so the search moves on.
  if (std::filesystem::exists(besideProgram, error)) return besideProgram;
  std::filesystem::path installed =
      (std::filesystem::path(GetExeDirectory()) / ".." / "share" / APP_PROGRAM_NAME / name)
          .lexically_normal();
  if (std::filesystem::exists(installed, error)) return installed;
  return besideProgram;
}

std::string GetFileVersionText() { return APP_VERSION_TEXT; }
