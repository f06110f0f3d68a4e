/*
 * Runs one firmware upgrade to its end on the calling thread, as a state machine that ticks once a
 * second. RunUpgrade builds an UpgradeMachine. Its Run checks the request, rewrites and restarts
 * the file server, then calls Tick each second until the machine ends or the stop token fires.
 * Each tick first checks the server and sends the upgrade command once. It then watches the
 * transfer until every commanded device settles or the limit passes, and moves progress from the
 * transfer phase to the upgrading phase, where device searches are broadcast near the end. After
 * every tick, statuses are read from the store and passed to the observer.
 */
#include "operations/upgrade_operation.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <system_error>

#include "operations/file_server.h"
#include "protocol/command_payloads.h"
#include "protocol/datagram.h"
#include "protocol/device_engine.h"
#include "store/device_text.h"
#include "store/sql_management.h"

namespace {

constexpr CEngineClock::Duration kStep{1000};
// The server is first looked for this many seconds after its start, then
// each second until it runs or it was looked for kServerChecks times.
constexpr int kServerStartSeconds = 3;
constexpr int kServerChecks = 3;
// Phase one's progress range is 120 for each started group of ten devices. For example, 25 devices
// make 3 groups, which gives a range of 360.
constexpr int kRangePerGroup = 120;
constexpr std::size_t kGroupSize = 10;
// Phase two searches three times, 3 s apart, the last one 1 s before its end.
constexpr int kSearches = 3;
constexpr int kSearchSpacing = 3;
constexpr int kLastSearchBeforeEnd = 1;

// A device in one of these states takes no further part in the transfer.
bool EndsTransfer(int status) {
  return status == kStatusOutline || status == kStatusUpgradeWait ||
         status == kStatusUpgradeSuccess || status == kStatusUpgradeFail;
}

// A file that cannot be sized is announced as 0 bytes, and one larger than the uint32 maximum is
// announced as that maximum. Only a null result from UpgradePayload stops the run here.
std::optional<CommandPayload> PayloadFor(const std::filesystem::path& firmware) {
  std::error_code error;
  const auto size = std::filesystem::file_size(firmware, error);
  const uint32_t bytes =
      error
          ? 0
          : static_cast<uint32_t>(std::min<uintmax_t>(size, std::numeric_limits<uint32_t>::max()));
  return UpgradePayload(firmware.filename().string(), bytes);
}

class UpgradeMachine {
 public:
  UpgradeMachine(CDeviceEngine& engine, CSqlManagement& store, CFileServer& server,
                 const UpgradeRequest& request, CUpgradeObserver& observer, std::stop_token stop)
      : engine_(engine),
        store_(store),
        server_(server),
        request_(request),
        observer_(observer),
        stop_(std::move(stop)) {
    // Devices of another model are left out of the run, so they never appear in progress and are
    // never sent the upgrade.
    for (const DeviceTarget& device : request.devices) {
      if (device.model == request.model) progress_.devices.push_back({device});
    }
  }

  UpgradeProgress Run() {
    const std::optional<CommandPayload> payload = PayloadFor(request_.firmware);
    if (!payload) return End(UpgradeEnd::kBadFileName);
    if (progress_.devices.empty()) return End(UpgradeEnd::kNoDevices);
    if (stop_.stop_requested()) return End(UpgradeEnd::kStopped);
    payload_ = *payload;
    // The server is stopped before its settings are rewritten. If the writing fails, it stays
    // stopped, because End restarts nothing and stops the server only for finished, all-failed and
    // stopped runs.
    server_.Stop();
    if (!server_.WriteSettings({request_.firmware.parent_path(), request_.port})) {
      return End(UpgradeEnd::kSettingsNotWritten);
    }
    // A server that does not start is seen at the checks; the devices are
    // told all the same.
    server_.Start();
    const std::size_t groups = (progress_.devices.size() + kGroupSize - 1) / kGroupSize;
    progress_.range = kRangePerGroup * static_cast<int>(groups);
    Report();
    // SleepFor returning false, as when the stop token fires, ends the run as stopped. A true
    // result from Tick means End has already filled progress_.
    while (engine_.Clock().SleepFor(kStep, stop_)) {
      if (Tick()) return progress_;
    }
    return End(UpgradeEnd::kStopped);
  }

 private:
  // One second; true when the run has ended.
  bool Tick() {
    ++second_;
    StepSender();
    // A stop seen here skips the rest of this tick, and the next SleepFor then ends the run as
    // stopped.
    if (stop_.stop_requested()) return false;
    StepTransfer();
    if (progress_.phase == UpgradePhase::kTransfer ? StepPhaseOne() : StepPhaseTwo()) return true;
    Report();
    return false;
  }

  void StepSender() {
    // With these constants, the server is checked at seconds 3, 4 and 5. The first check that
    // finds it running, or the third check whatever it finds, sends the command to every device.
    if (senderDone_ || second_ < kServerStartSeconds) return;
    ++serverChecks_;
    const bool running = server_.IsRunning();
    if (!running && serverChecks_ < kServerChecks) return;
    senderDone_ = true;
    observer_.OnServerChecked(running);
    for (UpgradeDeviceState& state : progress_.devices) {
      // A stop in the middle of this loop leaves the remaining devices uncommanded and
      // transferStart_ unset, so no transfer is ever watched.
      if (stop_.stop_requested()) return;
      state.commanded = true;
      store_.ClearUpgradeFail(state.device.mac);
      state.sent =
          engine_.SendToDevice(state.device.ip, kMsgUpgrade, payload_, state.device.mac, true);
    }
    transferStart_ = second_;
  }

  void StepTransfer() {
    // This is skipped in the second the command went out, so devices get at least one full tick
    // before they are judged settled.
    if (!transferStart_ || transferEnded_ || second_ == *transferStart_) return;
    const bool allSettled =
        std::all_of(progress_.devices.begin(), progress_.devices.end(), [&](const auto& state) {
          // Devices that were never commanded count as settled.
          return !state.commanded || EndsTransfer(store_.GetDeviceStatus(state.device.mac));
        });
    // The transfer ends once transferLimit seconds have passed since the command, or once every
    // commanded device is in an ending state. Devices still waiting for the upgrade are then asked
    // once for their state.
    if (second_ - *transferStart_ < request_.transferLimit.count() && !allSettled) return;
    transferEnded_ = true;
    for (const UpgradeDeviceState& state : progress_.devices) {
      if (state.commanded && store_.IsUpgradeWaiting(state.device.mac)) {
        engine_.SendToDevice(state.device.ip, kMsgUpgradeQuery, {}, state.device.mac, true);
      }
    }
  }

  // True when the run has ended.
  bool StepPhaseOne() {
    ++progress_.position;
    // Phase one also ends when its progress range is used up and the transfer has not, in which
    // case StepTransfer keeps running during phase two until the transfer ends.
    if (!transferEnded_ && progress_.position < progress_.range) return false;
    // All failed means every device in the run, commanded or not, is stored as failed.
    if (std::all_of(progress_.devices.begin(), progress_.devices.end(), [&](const auto& state) {
          return store_.GetDeviceStatus(state.device.mac) == kStatusUpgradeFail;
        })) {
      End(UpgradeEnd::kAllFailed);
      return true;
    }
    progress_.phase = UpgradePhase::kUpgrading;
    progress_.position = 0;
    progress_.range = static_cast<int>(request_.upgradeLimit.count());
    searchesLeft_ = kSearches;
    return false;
  }

  bool StepPhaseTwo() {
    const int seconds = ++progress_.position;
    const int nextSearchAt =
        progress_.range - kLastSearchBeforeEnd - kSearchSpacing * (searchesLeft_ - 1);
    if (searchesLeft_ > 0 && seconds == nextSearchAt) {
      engine_.SearchDevices();
      --searchesLeft_;
    }
    if (seconds < progress_.range) return false;
    End(UpgradeEnd::kFinished);
    return true;
  }

  // Every report rereads each device's status from the store, so the observer always sees stored
  // values rather than values the machine tracked itself.
  void Report() {
    for (UpgradeDeviceState& state : progress_.devices) {
      state.status = store_.GetDeviceStatus(state.device.mac);
    }
    observer_.OnProgress(progress_);
  }

  UpgradeProgress End(UpgradeEnd end) {
    if (end == UpgradeEnd::kFinished || end == UpgradeEnd::kAllFailed ||
        end == UpgradeEnd::kStopped) {
      server_.Stop();
    }
    progress_.phase = UpgradePhase::kEnded;
    progress_.end = end;
    Report();
    return progress_;
  }

  CDeviceEngine& engine_;
  CSqlManagement& store_;
  CFileServer& server_;
  const UpgradeRequest& request_;
  CUpgradeObserver& observer_;
  std::stop_token stop_;
  CommandPayload payload_;
  UpgradeProgress progress_;
  int second_ = 0;
  int serverChecks_ = 0;
  bool senderDone_ = false;
  std::optional<int> transferStart_;
  bool transferEnded_ = false;
  int searchesLeft_ = 0;
};

}  // namespace

UpgradeProgress RunUpgrade(CDeviceEngine& engine, CSqlManagement& store, CFileServer& server,
                           const UpgradeRequest& request, CUpgradeObserver& observer,
                           std::stop_token stop) {
  return UpgradeMachine(engine, store, server, request, observer, std::move(stop)).Run();
}
