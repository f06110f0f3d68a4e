/*
 * Runs a firmware upgrade wave by wave, and plans those waves from the links between devices.
 * PlanDeviceWaves puts the known records and the requested targets into one index space, then
 * turns the requested indices into waves with MatchLinks and PlanWaves. RunWaveUpgrade fills the
 * report first. For each wave it then records versions and return counts, runs RunUpgrade through
 * a CWaveRun that forwards the reports and notes end times, waits for the devices that succeeded
 * to come back, and classifies every device. A refusal, a server that did not start, a stop, or a
 * failure without keepGoing ends the loop.
 */
#include "operations/wave_upgrade.h"

#include <algorithm>
#include <map>
#include <optional>

#include "operations/link_match.h"
#include "operations/wave_plan.h"

#include "model/device_text.h"
#include "model/record_text.h"
#include "protocol/device_engine.h"
#include "store/sql_management.h"

namespace {

// Pause between checks of the return counts while a wave waits for its devices.
constexpr CEngineClock::Duration kReturnPoll{250};
// Interval between searches during the return wait, so that a device whose announcement was lost
// can still be seen back.
constexpr CEngineClock::Duration kReturnSearchEvery{5000};

// Empty when the store has no record for the MAC, which also happens for a device never seen.
std::string StoredVersion(CSqlManagement& store, const std::string& mac) {
  ap_info_stu record{};
  if (!store.GetDevice(mac, record)) return {};
  return AreaText(record.version, record.version_len);
}

// Passes the run's reports on, and notes when each device ended and whether
// the server started.
class CWaveRun final : public CUpgradeObserver {
 public:
  // endedAt_ and failed_ have one slot per device of the wave, indexed like progress.devices;
  // stop_ is the wave's own stop source, not the caller's.
  CWaveRun(CWaveUpgradeObserver& observer, CEngineClock& clock, std::size_t devices,
           std::stop_source& stop)
      : observer_(observer), clock_(clock), endedAt_(devices), failed_(devices), stop_(stop) {}

  // Forwards first. A server that did not start keeps its reason and stops only this wave's run,
  // so RunWaveUpgrade skips the return wait and ends after the wave.
  void OnServerChecked(bool running, const std::string& reason) override {
    observer_.OnServerChecked(running, reason);
    if (running) return;
    serverFailed_ = true;
    serverReason_ = reason;
    stop_.request_stop();
  }

  // Only commanded devices count. A failure stays recorded even if a later report shows another
  // status. The end time is set once, at the first report that shows success, failure, or a
  // command that was not sent.
  void OnProgress(const UpgradeProgress& progress) override {
    for (std::size_t i = 0; i < progress.devices.size() && i < endedAt_.size(); ++i) {
      const UpgradeDeviceState& state = progress.devices[i];
      if (!state.commanded) continue;
      failed_[i] = failed_[i] || state.status == kStatusUpgradeFail;
      if (!endedAt_[i] && (state.succeeded || failed_[i] || !state.sent)) {
        endedAt_[i] = clock_.Now();
      }
    }
    observer_.OnProgress(progress);
  }

  // Empty while the device has reached no end.
  std::optional<CEngineClock::Duration> EndedAt(std::size_t i) const { return endedAt_[i]; }
  bool Failed(std::size_t i) const { return failed_[i]; }
  bool ServerFailed() const { return serverFailed_; }
  const std::string& ServerReason() const { return serverReason_; }

 private:
  CWaveUpgradeObserver& observer_;
  CEngineClock& clock_;
  std::vector<std::optional<CEngineClock::Duration>> endedAt_;
  std::vector<bool> failed_;
  std::stop_source& stop_;
  bool serverFailed_ = false;
  std::string serverReason_;
};

// Ends meaning the wave's run never started; RunWaveUpgrade marks that wave kNotSent and runs no
// further waves.
bool IsRefusal(UpgradeEnd end) {
  return end == UpgradeEnd::kNotStaged || end == UpgradeEnd::kEmptyFile ||
         end == UpgradeEnd::kBadFileName || end == UpgradeEnd::kUnreachable ||
         end == UpgradeEnd::kNoDevices;
}

// Truncates toward zero, so 95.9 seconds reports as 95.
std::chrono::seconds Seconds(CEngineClock::Duration duration) {
  return std::chrono::duration_cast<std::chrono::seconds>(duration);
}

}  // namespace

// Known records take indices 0 to known.size()-1 in their order. A requested MAC not among them
// gets the next index and a link device carrying only its MAC, so it is linked to nothing.
std::vector<std::vector<DeviceTarget>> PlanDeviceWaves(const std::vector<DeviceTarget>& devices,
                                                       const std::vector<ap_info_stu>& known) {
  std::vector<LinkDevice> links;
  links.reserve(known.size() + devices.size());
  std::map<std::string, std::size_t> indexOf;
  for (const ap_info_stu& record : known) {
    indexOf.emplace(TerminatedText(record.mac), links.size());
    links.push_back(LinkDeviceOf(record));
  }
  // One slot per known record; only the requested indices are ever filled and read back.
  std::vector<DeviceTarget> byIndex(links.size());
  std::vector<std::size_t> run;
  for (const DeviceTarget& device : devices) {
    const auto [at, added] = indexOf.emplace(device.mac, links.size());
    if (added) {
      links.push_back({device.mac});
      byIndex.emplace_back();
    }
    // Copies the whole requested target into the slot; a MAC requested twice keeps the later
    // target, and its index enters run twice.
    DeviceTarget& target = byIndex[at->second] = device;
    if (target.name.empty() && !added) {
      const ap_info_stu& record = known[at->second];
      target.name = AreaText(record.ap_name, record.ap_name_len);
    }
    // run holds the requested indices in request order, while MatchLinks sees every known device,
    // so unrequested devices still shape the links.
    run.push_back(at->second);
  }
  std::vector<std::vector<DeviceTarget>> waves;
  for (const auto& wave : PlanWaves(MatchLinks(links), run)) {
    auto& targets = waves.emplace_back();
    for (const std::size_t i : wave) targets.push_back(byIndex[i]);
  }
  return waves;
}

// False for an empty report, so a run with no devices is never all upgraded.
bool WaveUpgradeReport::AllUpgraded() const {
  return !devices.empty() && std::all_of(devices.begin(), devices.end(), [](const auto& device) {
    return device.result == WaveDeviceResult::kUpgraded;
  });
}

WaveUpgradeReport RunWaveUpgrade(CDeviceEngine& engine, CSqlManagement& store, CFileServer& server,
                                 const WaveUpgradeRequest& request, CWaveUpgradeObserver& observer,
                                 std::stop_token stop) {
  WaveUpgradeReport report;
  for (std::size_t w = 0; w < request.waves.size(); ++w) {
    for (const DeviceTarget& device : request.waves[w]) {
      // Every device of every wave is listed up front with the default kNotReached, so devices of
      // waves never reached still appear.
      report.devices.push_back({device, w, StoredVersion(store, device.mac)});
    }
  }
  CEngineClock& clock = engine.Clock();
  std::size_t first = 0;  // the wave's first device in the report
  // first grows by each wave's size in the increment and stays the report index of the wave's
  // first device; after two waves of 3 and 2 devices it is 5.
  for (std::size_t w = 0; w < request.waves.size(); first += request.waves[w].size(), ++w) {
    if (stop.stop_requested()) break;
    const std::vector<DeviceTarget>& wave = request.waves[w];
    std::vector<std::size_t> returnsBefore;
    for (std::size_t i = 0; i < wave.size(); ++i) {
      // Read again right before the wave, so it reflects the store after the earlier waves.
      report.devices[first + i].versionBefore = StoredVersion(store, wave[i].mac);
      // A device counts as back only once this count has risen above its value here.
      returnsBefore.push_back(engine.Returns(wave[i].mac));
    }
    observer.OnWaveStart(w, request.waves.size(), wave);
    ++report.wavesRun;
    const auto start = clock.Now();

    std::stop_source waveStop;
    // Forwards the caller's stop into waveStop while the wave lasts; if a stop is already
    // requested, the callback runs at once.
    const std::stop_callback linked(stop, [&] { waveStop.request_stop(); });
    CWaveRun run(observer, clock, wave.size(), waveStop);
    UpgradeRequest upgrade = request.each;
    upgrade.devices = wave;
    const UpgradeProgress last =
        RunUpgrade(engine, store, server, upgrade, run, waveStop.get_token());
    // Refusals keep the wave's devices as kNotSent and end all waves; refused and error keep the
    // reason.
    if (IsRefusal(last.end)) {
      report.refused = last.end;
      report.error = last.error;
      for (std::size_t i = 0; i < wave.size(); ++i) {
        report.devices[first + i].result = WaveDeviceResult::kNotSent;
      }
      break;
    }

    // The devices that succeeded restart; the wave waits for them to be back.
    const auto back = [&](std::size_t i) { return engine.Returns(wave[i].mac) > returnsBefore[i]; };
    std::vector<bool> succeeded(wave.size(), false);
    std::vector<std::optional<CEngineClock::Duration>> backAt(wave.size());
    // Devices beyond the last progress report stay not succeeded.
    for (std::size_t i = 0; i < last.devices.size() && i < wave.size(); ++i) {
      succeeded[i] = last.devices[i].succeeded;
    }
    const auto returnEnd = clock.Now() + request.returnLimit;
    auto nextSearch = clock.Now() + kReturnSearchEvery;
    while (!run.ServerFailed()) {
      bool waiting = false;
      for (std::size_t i = 0; i < wave.size(); ++i) {
        if (!succeeded[i] || backAt[i]) continue;
        if (back(i)) {
          backAt[i] = clock.Now();
        } else {
          waiting = true;
        }
      }
      // Leaves the wait when nothing is awaited (at once when no device succeeded), at
      // returnLimit, or when the sleep, watching the caller's stop, returns false.
      if (!waiting || clock.Now() >= returnEnd || !clock.SleepFor(kReturnPoll, stop)) break;
      if (clock.Now() >= nextSearch) {
        engine.SearchDevices();
        nextSearch = clock.Now() + kReturnSearchEvery;
      }
    }

    bool anyFailed = false;
    const auto waveEnd = clock.Now();
    // Checks run in order: succeeded and back, succeeded only, reported failure, commanded but not
    // sent, then no end.
    for (std::size_t i = 0; i < wave.size(); ++i) {
      WaveDeviceOutcome& outcome = report.devices[first + i];
      const bool sent = i < last.devices.size() && last.devices[i].sent;
      outcome.lastStatus = store.GetDeviceStatus(wave[i].mac);
      std::optional<CEngineClock::Duration> endedAt = run.EndedAt(i);
      if (succeeded[i] && backAt[i]) {
        outcome.result = WaveDeviceResult::kUpgraded;
        outcome.versionAfter = StoredVersion(store, wave[i].mac);
        endedAt = backAt[i];
      } else if (succeeded[i]) {
        outcome.result = WaveDeviceResult::kNotBack;
        endedAt = waveEnd;
      } else if (run.Failed(i)) {
        outcome.result = WaveDeviceResult::kFailed;
      } else if (i < last.devices.size() && last.devices[i].commanded && !sent) {
        outcome.result = WaveDeviceResult::kNotSent;
      } else {
        outcome.result = WaveDeviceResult::kNoEnd;
        endedAt = waveEnd;
      }
      // Time from the wave's start to the device's end; a device with no recorded end uses the
      // wave's end.
      outcome.time = Seconds(endedAt.value_or(waveEnd) - start);
      // kNotBack counts as a failure as well.
      anyFailed = anyFailed || outcome.result != WaveDeviceResult::kUpgraded;
    }
    observer.OnWaveEnd(w,
                       {report.devices.begin() + static_cast<std::ptrdiff_t>(first),
                        report.devices.begin() + static_cast<std::ptrdiff_t>(first + wave.size())});
    if (run.ServerFailed()) {
      report.serverFailed = true;
      report.serverReason = run.ServerReason();
      break;
    }
    // Only when a later wave remains; a failure in the last wave leaves stoppedOnFailure false.
    if (anyFailed && !request.keepGoing && w + 1 < request.waves.size()) {
      report.stoppedOnFailure = true;
      break;
    }
  }
  // Reflects only the caller's stop; a server failure that stopped the wave does not set it.
  report.stopped = stop.stop_requested();
  return report;
}
