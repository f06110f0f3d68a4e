#pragma once
// The MAC addresses the last devicectl search listed, one a line, kept in
// $XDG_CACHE_HOME/<program>/last-search (else ~/.cache/...), so that the
// shell's completion can offer them without searching again. The list is a
// convenience: a search that cannot write it has still done its work.
//
// Main thread only.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Where the list goes; nullopt without XDG_CACHE_HOME and HOME.
std::optional<std::filesystem::path> LastSearchPath();

// Replaces the list with `macs` in one step (a reader never sees half of
// it); false when it cannot be written.
[[nodiscard]] bool WriteLastSearch(const std::vector<std::string>& macs);
