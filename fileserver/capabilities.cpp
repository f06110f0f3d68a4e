/*
 * Clears every capability set with a single capset call that uses the version 3 header and a
 * zeroed data array; pid 0 in the header targets the calling thread.
 */
#include "fileserver/capabilities.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool DropCapabilities(std::string& error) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  // An empty permitted set also empties the ambient set.
  __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capset, &header, none) != 0) {
    error = std::string("cannot give up the capabilities: ") + std::strerror(errno);
    return false;
  }
  return true;
}
