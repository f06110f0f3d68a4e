#pragma once
// The command line that starts the TFTP server program with the rights it
// needs: directly, or through pkexec.

#include <filesystem>
#include <string>
#include <vector>

// What a started program needs: the right to bind a port below 1024 (the TFTP
// server on port 69), or nothing beyond the caller's own rights.
enum class ProgramRights { kBindServicePort, kCaller };

// The command line that starts `program` with `arguments` and `rights`:
// the program's absolute path and its arguments, after pkexec's path when it
// must go through pkexec. Empty when it must and pkexec is not installed.
std::vector<std::string> CommandLineWithRights(const std::filesystem::path& program,
                                               const std::vector<std::string>& arguments,
                                               ProgramRights rights);
// True when a program that needs `rights` is started through pkexec.
bool NeedsPkexec(const std::filesystem::path& program, ProgramRights rights);

// True when the file holds cap_net_bind_service as a permitted and effective
// file capability.
bool HasBindServiceCapability(const std::filesystem::path& program);
