#pragma once
// Checks a file the user named for reading (a firmware file) before anything
// is done with it, so that the message says what is wrong with it: missing,
// a folder, not a regular file, or not readable, in the system's words.

#include <cstdint>
#include <filesystem>

#include "util/status.h"

// The size of the regular file at `path`, which this process may read.
Result<uint64_t> ReadableFileSize(const std::filesystem::path& path);
