#include "operations/upgrade_operation.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

#include "model/command_payloads.h"
#include "model/device_text.h"
#include "operations/device_search.h"
#include "operations/file_server.h"
#include "protocol/datagram.h"
#include "protocol/device_engine.h"
#include "store/sql_management.h"
#include "util/firmware_staging.h"
#include "util/log.h"

namespace {

constexpr CEngineClock::Duration kStep{1000};
// The server is first looked for this many seconds after its start, then
// each second until it runs or it was looked for kServerChecks times.
constexpr int kServerStartSeconds = 3;
constexpr int kServerChecks = 3;
constexpr int kRangePerGroup = 120;
constexpr std::size_t kGroupSize = 10;
// Phase two searches three times, 3 s apart, the last one 1 s before its end.
constexpr int kSearches = 3;
constexpr CEngineClock::Duration kLastSearchBeforeEnd{1000};

// A device in one of these states takes no further part in the transfer.
bool EndsTransfer(int status) {
  return status == kStatusOutline || status == kStatusUpgradeWait ||
         status == kStatusUpgradeSuccess || status == kStatusUpgradeFail;
}

std::vector<std::string> AddressesOf(const std::vector<UpgradeDeviceState>& devices) {
  std::vector<std::string> addresses;
  addresses.reserve(devices.size());
  for (const UpgradeDeviceState& state : devices) addresses.push_back(state.device.ip);
  return addresses;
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
    for (const DeviceTarget& device : request.devices) {
      if (device.model != request.model) continue;
      progress_.devices.push_back({device});
      successesBefore_.push_back(engine.StatusAnswers(device.mac, kStatusUpgradeSuccess));
    }
    failSeen_.assign(progress_.devices.size(), false);
  }

  UpgradeProgress Run() {
    if (progress_.devices.empty()) return End(UpgradeEnd::kNoDevices);
    if (stop_.stop_requested()) return End(UpgradeEnd::kStopped);
    // The server listens only where the devices can reach it.
    const std::vector<std::string> facing =
        LocalAddressesFacing(engine_.AdapterAddresses(), AddressesOf(progress_.devices));
    if (facing.empty()) return End(UpgradeEnd::kUnreachable);
    Result<std::unique_ptr<CFirmwareStaging>> staged =
        CFirmwareStaging::Create(request_.firmware, {static_cast<uint16_t>(request_.port), facing});
    if (!staged) {
      progress_.error = staged.reason();
      return End(UpgradeEnd::kNotStaged);
    }
    staging_ = std::move(*staged);
    // The size of the file set apart: the devices fetch that one.
    if (staging_->FileSize() == 0) return End(UpgradeEnd::kEmptyFile);
    if (staging_->FileSize() > std::numeric_limits<uint32_t>::max()) {
      progress_.error = "the firmware file " + request_.firmware.string() +
                        " is larger than the upgrade command can announce";
      return End(UpgradeEnd::kNotStaged);
    }
    // The devices ask for the file by its own name.
    const std::optional<CommandPayload> payload =
        UpgradePayload(staging_->FileName(), static_cast<uint32_t>(staging_->FileSize()));
    if (!payload) return End(UpgradeEnd::kBadFileName);
    payload_ = *payload;
    // A server that does not start is seen at the checks; the devices are
    // told all the same.
    server_.Start(staging_->SettingsFile(), request_.port);
    serverStarted_ = true;
    const std::size_t groups = (progress_.devices.size() + kGroupSize - 1) / kGroupSize;
    progress_.range = kRangePerGroup * static_cast<int>(groups);
    Report();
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
    if (stop_.stop_requested()) return false;
    NoteEnds();
    StepTransfer();
    if (progress_.phase == UpgradePhase::kTransfer ? StepPhaseOne() : StepPhaseTwo()) return true;
    Report();
    return false;
  }

  void StepSender() {
    if (senderDone_ || second_ < kServerStartSeconds) return;
    ++serverChecks_;
    const bool running = server_.IsRunning();
    if (!running && serverChecks_ < kServerChecks) return;
    senderDone_ = true;
    observer_.OnServerChecked(running, running ? std::string() : server_.FailureReason());
    for (UpgradeDeviceState& state : progress_.devices) {
      if (stop_.stop_requested()) return;
      state.commanded = true;
      // A device not stored "Upgrade fail" has nothing to clear.
      if (Status cleared = store_.ClearUpgradeFail(state.device.mac);
          !cleared && !cleared.IsNotFound()) {
        LogWarning(cleared, "cannot clear the failed upgrade of " + state.device.mac);
      }
      state.sent =
          engine_.SendToDevice(state.device.ip, kMsgUpgrade, payload_, state.device.mac, true);
    }
    transferStart_ = second_;
  }

  void StepTransfer() {
    if (!transferStart_ || transferEnded_ || second_ == *transferStart_) return;
    NoteSuccesses();
    const bool allSettled =
        std::all_of(progress_.devices.begin(), progress_.devices.end(), [&](const auto& state) {
          return !state.commanded || state.succeeded ||
                 EndsTransfer(store_.GetDeviceStatus(state.device.mac));
        });
    if (second_ - *transferStart_ < request_.transferLimit.count() && !allSettled &&
        !AllSettledOrUnsent()) {
      return;
    }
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
    if (!transferEnded_ && progress_.position < progress_.range) return false;
    if (std::all_of(progress_.devices.begin(), progress_.devices.end(), [&](const auto& state) {
          return store_.GetDeviceStatus(state.device.mac) == kStatusUpgradeFail;
        })) {
      End(UpgradeEnd::kAllFailed);
      return true;
    }
    // Nothing left to wait for: no phase two.
    if (AllEnded()) {
      End(UpgradeEnd::kFinished);
      return true;
    }
    progress_.phase = UpgradePhase::kUpgrading;
    progress_.position = 0;
    progress_.range = static_cast<int>(request_.upgradeLimit.count());
    closingSearch_.emplace(
        DeviceSearchSteps::Of(engine_),
        DeviceSearchPlan::Closing(progress_.range * kStep, kSearches, kLastSearchBeforeEnd,
                                  SearchOpening::kNothing));
    return false;
  }

  bool StepPhaseTwo() {
    if (AllEnded()) {
      End(UpgradeEnd::kFinished);
      return true;
    }
    const int seconds = ++progress_.position;
    closingSearch_->AdvanceTo(seconds * kStep);
    if (seconds < progress_.range) return false;
    End(UpgradeEnd::kFinished);
    return true;
  }

  void Report() {
    NoteSuccesses();
    for (UpgradeDeviceState& state : progress_.devices) {
      state.status = store_.GetDeviceStatus(state.device.mac);
    }
    observer_.OnProgress(progress_);
  }

  // From the engine's count of answers: a device that restarts at once after
  // its success may be "Online" again before its status is next read.
  void NoteSuccesses() {
    for (std::size_t i = 0; i < progress_.devices.size(); ++i) {
      UpgradeDeviceState& state = progress_.devices[i];
      state.succeeded =
          state.commanded &&
          engine_.StatusAnswers(state.device.mac, kStatusUpgradeSuccess) > successesBefore_[i];
    }
  }

  // Each device's end: its success from the engine's count of answers, its
  // failure once stored (a failure stored before was cleared when the command
  // went out), kept once seen.
  void NoteEnds() {
    NoteSuccesses();
    for (std::size_t i = 0; i < progress_.devices.size(); ++i) {
      const UpgradeDeviceState& state = progress_.devices[i];
      if (state.commanded && !failSeen_[i]) {
        failSeen_[i] = store_.GetDeviceStatus(state.device.mac) == kStatusUpgradeFail;
      }
    }
  }

  // A device whose upgrade command did not go out has nothing to report.
  bool Ended(std::size_t i) const {
    const UpgradeDeviceState& state = progress_.devices[i];
    return state.commanded && (!state.sent || state.succeeded || failSeen_[i]);
  }

  // Every device has reported the end of its upgrade, or never got it.
  bool AllEnded() const {
    for (std::size_t i = 0; i < progress_.devices.size(); ++i) {
      if (!Ended(i)) return false;
    }
    return true;
  }

  // The transfer has nothing left to wait for: every device has ended, is
  // stored as settled, or never got the command.
  bool AllSettledOrUnsent() {
    for (std::size_t i = 0; i < progress_.devices.size(); ++i) {
      const UpgradeDeviceState& state = progress_.devices[i];
      if (!state.commanded || Ended(i)) continue;
      if (!EndsTransfer(store_.GetDeviceStatus(state.device.mac))) return false;
    }
    return true;
  }

  UpgradeProgress End(UpgradeEnd end) {
    if (serverStarted_) server_.Stop();
    // The server is gone: nothing serves from the private folder any more.
    staging_.reset();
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
  std::unique_ptr<CFirmwareStaging> staging_;
  bool serverStarted_ = false;
  CommandPayload payload_;
  UpgradeProgress progress_;
  std::vector<std::size_t> successesBefore_;  // per device of progress_
  std::vector<bool> failSeen_;                // per device of progress_
  int second_ = 0;
  int serverChecks_ = 0;
  bool senderDone_ = false;
  std::optional<int> transferStart_;
  bool transferEnded_ = false;
  std::optional<CDeviceSearch> closingSearch_;
};

}  // namespace

UpgradeProgress RunUpgrade(CDeviceEngine& engine, CSqlManagement& store, CFileServer& server,
                           const UpgradeRequest& request, CUpgradeObserver& observer,
                           std::stop_token stop) {
  return UpgradeMachine(engine, store, server, request, observer, std::move(stop)).Run();
}
