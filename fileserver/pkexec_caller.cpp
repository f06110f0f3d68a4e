/*
 * Reads the pkexec caller from PKEXEC_UID and switches the process between that user and root.
 * ActAsCaller changes only the effective IDs, so ActAsRoot can undo it, while Become changes the
 * real, effective and saved IDs. Group lists are set before user IDs because setgroups and
 * initgroups need privilege that is lost once the user changes.
 */
#include "fileserver/pkexec_caller.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

bool Failed(std::string& error, const std::string& what) {
  error = what + ": " + std::strerror(errno);
  return false;
}

}  // namespace

CPkexecCaller::CPkexecCaller(uid_t uid, gid_t gid, std::string name)
    : uid_(uid), gid_(gid), name_(std::move(name)) {}

std::optional<CPkexecCaller> CPkexecCaller::Find() {
  const char* uidText = std::getenv("PKEXEC_UID");
  // A caller exists only when the process is root and PKEXEC_UID is set. Trailing characters or a
  // uid of 0 mean there is no separate caller.
  if (::geteuid() != 0 || uidText == nullptr) return std::nullopt;
  uid_t uid = 0;
  const char* end = uidText + std::strlen(uidText);
  if (std::from_chars(uidText, end, uid).ptr != end || uid == 0) return std::nullopt;
  const passwd* user = ::getpwuid(uid);
  // Without a passwd entry the group is taken to equal the uid, and SetGroups clears the
  // supplementary groups.
  if (user == nullptr) return CPkexecCaller(uid, static_cast<gid_t>(uid), "");
  return CPkexecCaller(uid, user->pw_gid, user->pw_name);
}

bool CPkexecCaller::SetGroups(std::string& error) const {
  const int result = name_.empty() ? ::setgroups(0, nullptr) : ::initgroups(name_.c_str(), gid_);
  return result == 0 || Failed(error, "cannot take the groups of user " + std::to_string(uid_));
}

bool CPkexecCaller::ActAsCaller(std::string& error) const {
  if (!SetGroups(error)) return false;
  if (::setegid(gid_) != 0 || ::seteuid(uid_) != 0) {
    return Failed(error, "cannot act as user " + std::to_string(uid_));
  }
  return true;
}

bool CPkexecCaller::ActAsRoot(std::string& error) const {
  // The user is restored first, because the effective uid must be 0 again before setegid(0) is
  // allowed.
  if (::seteuid(0) != 0 || ::setegid(0) != 0) return Failed(error, "cannot act as root again");
  return true;
}

bool CPkexecCaller::Become(std::string& error) const {
  if (!SetGroups(error)) return false;
  // The group is set before the user, because setgid needs root.
  if (::setgid(gid_) != 0 || ::setuid(uid_) != 0) {
    return Failed(error, "cannot return to user " + std::to_string(uid_));
  }
  return true;
}
