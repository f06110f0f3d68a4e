#pragma once
// The firmware upgrade of up to ten devices of one model (the upgrade dialog
// and devicectl upgrade), as one state machine stepped once a second on the
// engine's clock:
//
//   start    the firmware file set apart in a private folder of its own
//            (CFirmwareStaging) with the server's settings: the port and the
//            local addresses that face the devices; a file of 0 bytes is
//            refused; the server started on those settings, so it serves
//            that one file and nothing beside it; phase one begins:
//            position 0 of 120 for each started group of ten devices.
//   3 s on   the server checked up to three times 1 s apart; once it has
//            said that it listens, or after the third check, each device of
//            the chosen model in turn has its stored "Upgrade fail" cleared
//            and gets upgrade (retransmitted). The transfer count starts.
//   transfer each second; it ends when the transfer limit has passed or every
//            device being upgraded is stored as "Outline", "Upgrade wait",
//            "Upgrade success" or "Upgrade fail" (no row counts as "Outline"),
//            or has succeeded and restarted meanwhile, or never got the
//            command; then
//            upgrade_query goes to each device that is waiting. It counts on
//            into phase two when phase one ended first.
//   phase 1  the position advances each second; when the transfer has ended
//            or the position reaches the range end, phase one is over: if
//            every device of the chosen model is stored as "Upgrade fail",
//            the run ends; when every device has reported the end of its
//            upgrade, it is finished; otherwise phase two begins.
//   phase 2  position 0 of the upgrade limit (130 s), advancing each second;
//            device searches at 7, 4 and 1 s before its end (123, 126, 129).
//            It ends early, finished, once every device has reported the
//            end of its upgrade.
//   end      the server is ended, and the private folder removed, at the
//            end of phase two, after "all failed" and when a stop is
//            requested.
//
// A device's end is its "Upgrade success" answer during the run (the
// engine's count of them, so a success left from an earlier upgrade does not
// count), or "Upgrade fail" as stored once the command went out, kept once
// seen; a device whose command did not go out has none to wait for.
//
// Every second, and once at the end, the observer is told the phase, the
// position and range, and each device's stored status, so a dialog or the
// command line can follow the run.
//
// RunUpgrade calls the engine's send and search, the store and the file
// server, stages the file below the program's private runtime folder
// (PrivateRuntimeDirectory), waits only on the engine's clock, and calls the observer on its
// own thread; it runs on a worker thread (a CSenderSlot).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include "model/device_target.h"

class CDeviceEngine;
class CFileServer;
class CSqlManagement;

inline constexpr std::size_t kMaxUpgradeDevices = 10;

struct UpgradeRequest {
  std::vector<DeviceTarget> devices;  // the selected devices, in order
  uint16_t model = 0;                 // the chosen type: only these are upgraded
  std::filesystem::path firmware;     // the file; only it is served, under its own name
  int port = 69;                      // the server's UDP port
  std::chrono::seconds transferLimit{120};
  std::chrono::seconds upgradeLimit{130};
};

enum class UpgradePhase {
  kTransfer,   // phase one: "Upgrade file transfer progress"
  kUpgrading,  // phase two: "Firmware upgrading progress"
  kEnded,
};

enum class UpgradeEnd {
  kRunning,
  kFinished,     // phase two ran to its end
  kAllFailed,    // every device failed: no phase two
  kStopped,      // a stop was requested
  kNotStaged,    // the file could not be set apart for the server (error says why)
  kEmptyFile,    // the file holds no byte: no device can be upgraded with it
  kBadFileName,  // the file name does not fit upgrade
  kNoDevices,    // no device of the chosen model
  kUnreachable,  // no device of the chosen model is in a local subnet
  // In these last five cases no server was started and nothing was sent.
};

struct UpgradeDeviceState {
  DeviceTarget device;
  bool commanded = false;  // upgrade was due to it (it is being upgraded)
  bool sent = false;       // and its datagram went out
  int status = 0;          // stored ap_status, read each second
  // It answered "Upgrade success" during the run. It restarts then, and is
  // stored "Online" again once it is back.
  bool succeeded = false;
};

struct UpgradeProgress {
  UpgradePhase phase = UpgradePhase::kTransfer;
  UpgradeEnd end = UpgradeEnd::kRunning;
  int position = 0;
  int range = 0;
  std::vector<UpgradeDeviceState> devices;  // those of the chosen model, in order
  std::string error;                        // for kNotStaged: one line, in English
};

class CUpgradeObserver {
 public:
  virtual ~CUpgradeObserver() = default;
  // Once, after the server checks and before anything is sent: whether the
  // server listens, and when not, why (the server's own words where it gave
  // them, English; may be empty). The run goes on either way unless a stop is
  // requested here.
  virtual void OnServerChecked(bool running, const std::string& reason) = 0;
  // Every second while the run goes on, and once at its end.
  virtual void OnProgress(const UpgradeProgress& progress) = 0;
};

// Runs the whole upgrade and returns its last progress report.
UpgradeProgress RunUpgrade(CDeviceEngine& engine, CSqlManagement& store, CFileServer& server,
                           const UpgradeRequest& request, CUpgradeObserver& observer,
                           std::stop_token stop);
