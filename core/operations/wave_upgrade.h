#pragma once
// The firmware upgrade of any number of devices of one model, in waves
// planned beforehand (PlanWaves): each wave is one run of the upgrade
// (RunUpgrade), one wave after the other.
//
// A wave ends when each of its devices has reported the end of its upgrade
// and, after a success, has come back (restarted and stored again from a
// fresh report; its version then is the version after), or when its time
// has run out: the upgrade run's transfer and upgrade limits, then at most
// `returnLimit` for the devices to come back, with a search every few
// seconds for those whose announcement was lost.
//
// A device that failed stops the run before the next wave unless
// `keepGoing`. A stop (SIGINT) ends the current wave's upgrade run, which
// ends its server and removes the firmware it set apart, and the waves after
// it are not reached. A server that does not start ends the run the same
// way.
//
// Calls the engine, the store and the server from the calling thread, waits
// only on the engine's clock, and calls the observer on that thread.

#include <chrono>
#include <cstddef>
#include <stop_token>
#include <string>
#include <vector>

#include "model/ap_info_stu.h"
#include "operations/upgrade_operation.h"

struct WaveUpgradeRequest {
  std::vector<std::vector<DeviceTarget>> waves;
  // The model, the file, the port and the limits of each wave's run; its
  // devices are those of the wave.
  UpgradeRequest each;
  std::chrono::seconds returnLimit{130};
  bool keepGoing = false;
};

enum class WaveDeviceResult {
  kNotReached,  // its wave did not start
  kUpgraded,    // success, and back
  kNotBack,     // success, but not seen back within the time
  kFailed,      // it reported that its upgrade failed
  kNoEnd,       // no end reported within the time, or the run was stopped first
  kNotSent,     // the upgrade command could not be sent to it
};

struct WaveDeviceOutcome {
  DeviceTarget device;
  std::size_t wave = 0;
  std::string versionBefore;  // as stored before its wave
  std::string versionAfter;   // as stored once back; empty when not back
  WaveDeviceResult result = WaveDeviceResult::kNotReached;
  int lastStatus = 0;            // the stored status when its wave ended
  std::chrono::seconds time{0};  // from its wave's start to its end
};

struct WaveUpgradeReport {
  std::vector<WaveDeviceOutcome> devices;  // wave by wave, in each wave's order
  std::size_t wavesRun = 0;
  bool stopped = false;           // a stop was requested
  bool stoppedOnFailure = false;  // a failure kept the next wave from starting
  bool serverFailed = false;      // the server did not start (serverReason says why)
  std::string serverReason;
  // A wave's run that could not start: kNotStaged, kEmptyFile, kBadFileName,
  // kUnreachable or kNoDevices, with `error` for kNotStaged; kRunning otherwise.
  UpgradeEnd refused = UpgradeEnd::kRunning;
  std::string error;

  bool AllUpgraded() const;
};

// What a command line or a dialog follows: each wave's start, then the
// upgrade run's reports of that wave (CUpgradeObserver).
class CWaveUpgradeObserver : public CUpgradeObserver {
 public:
  // Before the wave's run: its number (from 0), how many waves there are.
  virtual void OnWaveStart(std::size_t wave, std::size_t waves,
                           const std::vector<DeviceTarget>& devices) = 0;
  // After the wave, once its devices are back or its time has run out.
  virtual void OnWaveEnd(std::size_t /*wave*/, const std::vector<WaveDeviceOutcome>& /*devices*/) {}
};

// The waves of `devices` (PlanWaves), their links read from `known`, every
// device the program knows (a station whose access point is known but not
// upgraded is still a station). A device `known` lacks is neither station
// nor access point. A device without a name takes the name `known` has.
std::vector<std::vector<DeviceTarget>> PlanDeviceWaves(const std::vector<DeviceTarget>& devices,
                                                       const std::vector<ap_info_stu>& known);

WaveUpgradeReport RunWaveUpgrade(CDeviceEngine& engine, CSqlManagement& store, CFileServer& server,
                                 const WaveUpgradeRequest& request, CWaveUpgradeObserver& observer,
                                 std::stop_token stop);
