#include "fileserver/capabilities.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

Status DropCapabilities() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  // An empty permitted set also empties the ambient set.
  __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capset, &header, none) != 0) {
    return Status::FromErrno("cannot give up the capabilities");
  }
  return {};
}
