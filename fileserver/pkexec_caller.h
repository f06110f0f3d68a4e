#pragma once
// The user who started the server through pkexec. The server then runs as
// root only to bind its port: the settings file and the served folder are the
// caller's (often in the caller's private 0700 runtime folder) and are read
// with the caller's rights, so that root's rights never reach a file the
// caller could not read; once the port is bound the process becomes the
// caller for good, so that the caller's program can end it again.
// Called from the main thread before any other thread starts.

#include <sys/types.h>

#include <optional>
#include <string>

#include "util/status.h"

class CPkexecCaller {
 public:
  // The caller named by PKEXEC_UID when this process runs as root and the
  // caller is another user; nullopt otherwise (started directly).
  static std::optional<CPkexecCaller> Find();

  // Takes the caller's effective user, group and groups while keeping root
  // as the real and saved user, so that ActAsRoot() can return.
  Status ActAsCaller() const;
  Status ActAsRoot() const;
  // Becomes the caller for good.
  Status Become() const;

 private:
  CPkexecCaller(uid_t uid, gid_t gid, std::string name);
  Status SetGroups() const;

  uid_t uid_;
  gid_t gid_;
  std::string name_;  // empty when the user has no passwd entry
};
