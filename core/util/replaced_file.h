#pragma once
// Writes a whole file so that a reader sees either the old contents or the
// new, never part of them: the text goes to a hidden temporary file in the
// same folder (".NAME.XXXXXX", which a collector of "*.prom" files skips),
// which is then renamed over the file. The file is readable by every user,
// as a monitoring agent running as another user needs. Any thread.

#include <filesystem>
#include <string_view>

#include "util/status.h"

// A failure names the file and the reason; the temporary file is removed.
Status ReplaceFile(const std::filesystem::path& path, std::string_view contents);
