#pragma once
// Starting the TFTP server program with the rights it needs, and finding and
// ending running programs by executable name. Only processes of the calling
// user are found and ended. Blocking calls meant for the user-interface thread;
// safe to call from a program that runs other threads (only async-signal-safe
// calls happen between fork and exec).

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a started program needs: the right to bind a port below 1024 (the TFTP
// server on port 69), or nothing beyond the caller's own rights.
enum class ProgramRights { kBindServicePort, kCaller };

// Starts `program` with `arguments` in the program's own folder, with a clean
// signal mask. For kBindServicePort it starts directly when the caller is root
// or the program file holds the effective cap_net_bind_service capability,
// otherwise through pkexec; kCaller always starts it directly. With `wait` it
// returns once the program has ended, and false when pkexec reports refused or
// failed authentication. False when the program (or pkexec) cannot be started.
bool RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                bool wait, ProgramRights rights = ProgramRights::kBindServicePort);

// The command line RunProgram runs for `program`, `arguments` and `rights`:
// the program's absolute path and its arguments, after pkexec's path when it
// must go through pkexec. Empty when it must and pkexec is not installed.
std::vector<std::string> CommandLineWithRights(const std::filesystem::path& program,
                                               const std::vector<std::string>& arguments,
                                               ProgramRights rights);
// True when a program that needs `rights` is started through pkexec.
bool NeedsPkexec(const std::filesystem::path& program, ProgramRights rights);
// The same with `parameters` split at blanks (double quotes group).
bool RunProgram(const std::filesystem::path& program, std::string_view parameters, bool wait);

// The first process of the calling user (other than the caller) whose
// executable file name equals `executableName` exactly and, when `argument`
// is not empty, that was given `argument` as one of its arguments.
std::optional<pid_t> FindProcessByName(std::string_view executableName,
                                       std::string_view argument = {});

// Ends every process that FindProcessByName finds, one after the other: SIGTERM,
// then SIGKILL after a short wait. Stops and returns false as soon as one
// cannot be ended; true when none is left.
bool KillProcessByName(std::string_view executableName, std::string_view argument = {});

// Parameters as RunProgram splits them.
std::vector<std::string> SplitParameters(std::string_view parameters);

// True when the file holds cap_net_bind_service as a permitted and effective
// file capability.
bool HasBindServiceCapability(const std::filesystem::path& program);
