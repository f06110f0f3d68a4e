#pragma once
// The program's private runtime folder: scratch files that must not sit beside
// the program (its folder may be read-only once installed) and that no other
// user may read, such as the scratch database and the firmware staged for an
// upgrade. Callable from any thread.

#include <filesystem>
#include <optional>

// Makes `directory` with mode 0700 when it is missing; true when it is then a
// directory (not a link) of the calling user that no one else may enter.
bool MakePrivateDirectory(const std::filesystem::path& directory);

// The system's temporary directory, "/tmp" when it cannot be had.
std::filesystem::path TemporaryDirectory();

// $XDG_RUNTIME_DIR/<program>/ when $XDG_RUNTIME_DIR is an absolute path, else
// <temporary directory>/<program>-<uid>/; the first that MakePrivateDirectory
// accepts, nullopt when neither is (someone else holds the name).
std::optional<std::filesystem::path> PrivateRuntimeDirectory();
