#include "fileserver/pkexec_caller.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

CPkexecCaller::CPkexecCaller(uid_t uid, gid_t gid, std::string name)
    : uid_(uid), gid_(gid), name_(std::move(name)) {}

std::optional<CPkexecCaller> CPkexecCaller::Find() {
  const char* uidText = std::getenv("PKEXEC_UID");
  if (::geteuid() != 0 || uidText == nullptr) return std::nullopt;
  uid_t uid = 0;
  const char* end = uidText + std::strlen(uidText);
  if (std::from_chars(uidText, end, uid).ptr != end || uid == 0) return std::nullopt;
  const passwd* user = ::getpwuid(uid);
  if (user == nullptr) return CPkexecCaller(uid, static_cast<gid_t>(uid), "");
  return CPkexecCaller(uid, user->pw_gid, user->pw_name);
}

Status CPkexecCaller::SetGroups() const {
  const int result = name_.empty() ? ::setgroups(0, nullptr) : ::initgroups(name_.c_str(), gid_);
  if (result == 0) return {};
  return Status::FromErrno("cannot take the groups of user " + std::to_string(uid_));
}

Status CPkexecCaller::ActAsCaller() const {
  if (Status grouped = SetGroups(); !grouped) return grouped;
  if (::setegid(gid_) != 0 || ::seteuid(uid_) != 0) {
    return Status::FromErrno("cannot act as user " + std::to_string(uid_));
  }
  return {};
}

Status CPkexecCaller::ActAsRoot() const {
  if (::seteuid(0) != 0 || ::setegid(0) != 0) return Status::FromErrno("cannot act as root again");
  return {};
}

Status CPkexecCaller::Become() const {
  if (Status grouped = SetGroups(); !grouped) return grouped;
  if (::setgid(gid_) != 0 || ::setuid(uid_) != 0) {
    return Status::FromErrno("cannot return to user " + std::to_string(uid_));
  }
  return {};
}
