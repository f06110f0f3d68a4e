#pragma once
// A process told apart from any later process that reuses its number: its
// process id and its start time (in clock ticks after boot, from
// /proc/PID/stat). A program that records the identity of a process it started
// (in a pid file, say) can later end exactly that process, or learn that it
// is gone, without ever looking for it by name: a process that holds file
// capabilities, or one started through pkexec, hides its executable's path
// from its own user. Callable from any thread.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct ProcessIdentity {
  pid_t pid = 0;
  uint64_t startTime = 0;

  friend bool operator==(const ProcessIdentity&, const ProcessIdentity&) = default;
};

// The identity of the running process `pid`; nullopt when there is none.
std::optional<ProcessIdentity> IdentifyProcess(pid_t pid);

// True while that very process runs (a zombie has ended).
bool IsRunning(const ProcessIdentity& process);

// "PID START": the text form a pid file holds, and back.
std::string IdentityText(const ProcessIdentity& process);
std::optional<ProcessIdentity> ParseIdentity(std::string_view text);

// Writes `process` to a new file `file` (mode 0600, never through a link);
// false when the file exists or cannot be written.
bool WritePidFile(const std::filesystem::path& file, const ProcessIdentity& process);
std::optional<ProcessIdentity> ReadPidFile(const std::filesystem::path& file);

// Ends that very process when it runs and belongs to the calling user:
// SIGTERM, then SIGKILL when it has not ended after `grace`. Waits for its
// end (on a pidfd, without polling). True when it is not running any more.
bool EndProcess(const ProcessIdentity& process,
                std::chrono::milliseconds grace = std::chrono::milliseconds(1000));
