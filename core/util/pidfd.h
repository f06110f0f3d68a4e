#pragma once
// pidfd_open and pidfd_send_signal through their system calls: Debian 12's
// <sys/pidfd.h> declares them without C linkage, so C++ cannot link them.

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

// A descriptor that refers to process `pid` for as long as it is open, even
// after the process has ended and its number was given to another; -1 with
// errno set when there is no such process.
inline int PidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

inline int PidfdSendSignal(int pidfd, int signal) {
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}
