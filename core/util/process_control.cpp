/*
 * Builds the argument list that starts a program either directly or behind pkexec. NeedsPkexec
 * asks for pkexec only when the program needs the bind-service right, the caller is not root and
 * the file lacks that capability. CommandLineWithRights then finds pkexec on PATH itself, and it
 * returns an empty list when pkexec cannot be found.
 */
#include "util/process_control.h"

#include <linux/capability.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

// Found on the PATH the way a shell would, without running one.
std::optional<std::string> FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  // An unset PATH searches "/usr/bin:/bin". Empty entries, as in "a::b", are skipped rather than
  // taken as the current folder.
  std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (dir.empty()) continue;
    std::string candidate = std::string(dir) + "/" + name;
    // access checks execute permission with the real user and group ids.
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

}  // namespace

bool HasBindServiceCapability(const std::filesystem::path& program) {
  vfs_ns_cap_data caps{};
  // A missing attribute gives -1 and so false. A smaller version-1 attribute is XATTR_CAPS_SZ_1
  // bytes and still passes the size check.
  const ssize_t size = ::getxattr(program.c_str(), "security.capability", &caps, sizeof caps);
  if (size < static_cast<ssize_t>(XATTR_CAPS_SZ_1)) return false;
  const uint32_t magic = caps.magic_etc;
  const bool effective = (magic & VFS_CAP_FLAGS_EFFECTIVE) != 0;
  const uint32_t permitted = caps.data[0].permitted;
  // Only data[0] is read, because CAP_NET_BIND_SERVICE lies within the low 32 capability bits.
  return effective && (permitted & (1u << CAP_NET_BIND_SERVICE)) != 0;
}

bool NeedsPkexec(const std::filesystem::path& program, ProgramRights rights) {
  return rights == ProgramRights::kBindServicePort && ::geteuid() != 0 &&
         !HasBindServiceCapability(program);
}

std::vector<std::string> CommandLineWithRights(const std::filesystem::path& program,
                                               const std::vector<std::string>& arguments,
                                               ProgramRights rights) {
  std::vector<std::string> args;
  if (NeedsPkexec(program, rights)) {
    const auto pkexec = FindOnPath("pkexec");
    if (!pkexec) return {};
    args.push_back(*pkexec);
  }
  // pkexec wants an absolute program path.
  args.push_back(std::filesystem::absolute(program).string());
  args.insert(args.end(), arguments.begin(), arguments.end());
  return args;
}
