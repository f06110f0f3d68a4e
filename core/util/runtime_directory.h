#pragma once
// The program's private runtime folder: scratch files that must not sit beside
// the program (its folder may be read-only once installed) and that no other
// user may read, such as the scratch database, the instance lock without a
// session runtime folder, and the firmware staged for an upgrade.
//
// It is $XDG_RUNTIME_DIR/<program>/ when the session has a runtime folder,
// else <temporary directory>/<program>-<uid>/. The second name can be guessed
// by anyone, so another user may have made it first: it is used only when it
// is a folder (not a link) of the calling user that no one else may enter,
// and it is never taken over or changed otherwise. The program removes it at
// the end of its run when nothing is left in it.
// Callable from any thread.

#include <filesystem>
#include <optional>
#include <string>

#include "util/status.h"

// Makes `directory` with mode 0700 when it is missing; success when it is
// then a directory (not a link) of the calling user that no one else may
// enter, else a failure that says why.
Status MakePrivateDirectory(const std::filesystem::path& directory);

// The system's temporary directory, "/tmp" when it cannot be had.
std::filesystem::path TemporaryDirectory();

// $XDG_RUNTIME_DIR when it names a folder of the calling user; nullopt otherwise.
std::optional<std::filesystem::path> SessionRuntimeDirectory();

// <temporary directory>/<program>-<uid>/: the private runtime folder without
// a session runtime folder, whether it can be had or not.
std::filesystem::path FallbackRuntimeDirectory();

// The private runtime folder, made when missing. When it cannot be had, the
// failure says why and what to do, in one line for the user.
Result<std::filesystem::path> PrivateRuntimeDirectory();

// Removes the private runtime folder when it is empty; at the end of a run.
void RemovePrivateRuntimeDirectoryIfEmpty();
