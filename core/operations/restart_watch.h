#pragma once
// What became of each device of a reboot or factory reset (the Reboot and
// Restore pages) by the end of the wait: back (seen again after its answer,
// and read afresh), no answer to the command, refused it, or answered and is
// not back yet. The watch notes the engine's counts for each device before
// the command goes out, and compares them when asked.
//
// Reads only the engine's counters; any thread.

#include <cstddef>
#include <vector>

#include "model/device_target.h"
#include "operations/restart_operation.h"

class CDeviceEngine;

enum class RestartOutcome {
  kBack,
  kNoAnswer,  // nothing answered the command (or it could not be sent)
  kRefused,   // answered without saying that it restarts
  kNotBack,   // said that it restarts, and has not been seen since
};

struct RestartResult {
  DeviceTarget device;
  RestartOutcome outcome = RestartOutcome::kNoAnswer;
};

class CRestartWatch {
 public:
  // Call before the command goes out to `devices`.
  CRestartWatch(const CDeviceEngine& engine, std::vector<DeviceTarget> devices,
                RestartCommand command);

  // Each device's outcome so far, in the order given.
  std::vector<RestartResult> Results() const;

 private:
  struct Counts {
    std::size_t acknowledgements = 0;
    std::size_t restartAnswers = 0;
    std::size_t returns = 0;
  };
  Counts CountsOf(const DeviceTarget& device) const;

  const CDeviceEngine& engine_;
  std::vector<DeviceTarget> devices_;
  RestartCommand command_;
  std::vector<Counts> before_;
};
