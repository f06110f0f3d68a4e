#pragma once
// CChildProcess: a program this process started and keeps hold of, by its
// pid and a pidfd, until it has ended and been reaped. Its standard input is
// /dev/null; its standard output and error both go into one pipe that only
// this object reads, so the program never holds the caller's own output open
// (a script piping the caller into another program would otherwise wait for
// the child too). The child starts with no blocked signals and the default
// action for the stop signals and SIGPIPE.
//
// ReadLine is called from one thread at a time; HasEnded, End and the
// destructor from one other thread at most (a relay may read while the owner
// ends the program). The destructor ends the program if it still runs.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "util/process_identity.h"
#include "util/status.h"
#include "util/unique_fd.h"

class CChildProcess {
 public:
  // Starts `argv` (argv[0]: the program's absolute path) in
  // `workingDirectory`. A failure says in one line why the program cannot
  // be started (it does not exist, it may not be run).
  static Result<std::unique_ptr<CChildProcess>> Start(
      std::vector<std::string> argv, const std::filesystem::path& workingDirectory);
  ~CChildProcess();
  CChildProcess(const CChildProcess&) = delete;
  CChildProcess& operator=(const CChildProcess&) = delete;

  const ProcessIdentity& Identity() const { return identity_; }

  // The next line of its output, without the line end, waiting at most
  // `timeout` for it. nullopt when none came in time or the output has ended
  // (OutputEnded tells which).
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
  bool OutputEnded() const { return outputEnded_; }

  // True once the program has ended; it is reaped then and WaitStatus holds
  // how it ended.
  bool HasEnded();
  int WaitStatus() const { return waitStatus_; }

  // Ends the program (SIGTERM, then SIGKILL after `grace`) and reaps it.
  // False when it cannot be ended (it runs as another user, as under pkexec
  // before it has become the caller again).
  bool End(std::chrono::milliseconds grace = std::chrono::milliseconds(1000));

 private:
  CChildProcess(ProcessIdentity identity, UniqueFd pidfd, UniqueFd output);

  ProcessIdentity identity_;
  UniqueFd pidfd_;
  UniqueFd output_;
  std::string pending_;  // output read but not yet returned as a line
  bool outputEnded_ = false;
  bool reaped_ = false;
  int waitStatus_ = 0;
};
