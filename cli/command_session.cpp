/*
 * Runs the shared opening of device commands and the session they then send through.
 * CDeviceCommand::Open reads --search-seconds, opens the resources, builds a CCommandSession on
 * their engine and store, starts it, searches until every named MAC is stored, and resolves the
 * MACs into targets. Each device Resolve drops raises the session's failure count, and that count
 * decides the exit status once Open has succeeded. Every wait runs on the engine's clock and gives
 * up when the stop token is signalled.
 */
#include "cli/command_session.h"

#include <algorithm>
#include <iomanip>

#include "cli/devicectl_resources.h"
#include "model/device_text.h"
#include "operations/device_search.h"
#include "operations/reach_hints.h"
#include "settings/app_settings.h"
#include "store/sql_management.h"

namespace {

constexpr int kDefaultSearchSeconds = 10;
// The polling step of WaitUntil, and the longest time a sleep runs before it notices a stop.
constexpr auto kAnswerPoll = std::chrono::milliseconds(20);
// Added once after all the retransmissions, for the answer to be handled.
constexpr auto kAnswerSlack = std::chrono::milliseconds(500);

// A store that cannot be read finds nothing; Resolve says why.
bool IsStored(CSqlManagement& store, const std::string& mac) {
  ap_info_stu device{};
  // A read that succeeds but finds no record leaves mac empty; Resolve makes the same check.
  return store.GetDevice(mac, device) && device.mac[0] != '\0';
}

void PrintUnsent(std::ostream& out, const std::string& mac, const std::string& ip,
                 const std::string& why) {
  // Pads the MAC and address to the same widths as PrintResult, so unsent and result lines line
  // up.
  out << std::left << std::setw(18) << mac << "  " << std::setw(15) << ip << "  " << why << "\n";
}

}  // namespace

CCommandSession::CCommandSession(CDeviceEngine& engine, CSqlManagement& store, std::ostream& out,
                                 std::ostream& err, std::stop_token stop)
    : engine_(engine), store_(store), out_(out), err_(err), stop_(std::move(stop)) {}

bool CCommandSession::Start() {
  const AppSettings settings = ReadAppSettings();
  if (const Status started =
          engine_.Start(settings.retransmission_interval, settings.retransmission_max);
      !started) {
    // The engine is asked which ports were in use; if none are reported, its own reason is printed
    // instead.
    const std::vector<uint16_t> ports = engine_.PortsInUse();
    if (ports.empty()) {
      err_ << "devicectl: " << started.reason() << "\n";
    } else {
      err_ << "devicectl:";
      for (const std::string& sentence : PortsInUseText(ports)) err_ << " " << sentence;
      err_ << "\n";
    }
    return false;
  }
  interval_ = std::max(settings.retransmission_interval, kMinRetransmissionInterval);
  // A negative retry count counts as zero, so AnswerTime then covers the first send only.
  retries_ = std::max(settings.retransmission_max, 0);
  return true;
}

void CCommandSession::Search(std::chrono::seconds limit, const std::function<bool()>& enough) {
  CDeviceSearch search(DeviceSearchSteps::Of(engine_), DeviceSearchPlan::Fresh(limit));
  // A stop ends the search; the caller reads the stop token.
  static_cast<void>(search.Run(engine_.Clock(), enough, stop_));
}

std::vector<CommandTarget> CCommandSession::Resolve(const std::vector<std::string>& macs) {
  std::vector<CommandTarget> targets;
  for (const std::string& mac : macs) {
    CommandTarget target;
    if (const Status read = store_.GetDevice(mac, target.record); !read) {
      PrintUnsent(out_, mac, "-",
                  "cannot be read from the store (" + read.reason() + "), nothing sent");
      ++failures_;
      continue;
    }
    if (target.record.mac[0] == '\0') {
      PrintUnsent(out_, mac, "-", "unknown device, nothing sent");
      ++failures_;
      continue;
    }
    // The address comes from the stored record, which the search has just refreshed.
    target.device = {IpText(target.record.ip), mac, target.record.ap_type};
    // A device the engine cannot reach gets a hint built from the addresses of every known device.
    if (!engine_.Reaches(target.device.ip)) {
      PrintUnsent(out_, mac, target.device.ip,
                  OutsideEverySubnetText(target.record, KnownDeviceAddresses(engine_, store_)));
      ++failures_;
      continue;
    }
    targets.push_back(target);
  }
  return targets;
}

std::chrono::milliseconds CCommandSession::AnswerTime() const {
  // For example, an interval of 200 ms with 3 retries gives 200 × 4 + 500 = 1300 ms.
  return std::chrono::milliseconds(interval_) * (retries_ + 1) + kAnswerSlack;
}

bool CCommandSession::WaitUntil(const std::function<bool()>& done,
                                std::chrono::milliseconds limit) {
  CEngineClock& clock = engine_.Clock();
  const auto end = clock.Now() + limit;
  // done is tested first, so a condition that already holds returns true even with a zero limit.
  // SleepFor returning false, on a stop, ends the wait.
  while (!done()) {
    if (clock.Now() >= end || !clock.SleepFor(kAnswerPoll, stop_)) return false;
  }
  return true;
}

void CCommandSession::PrintResult(const DeviceTarget& device, const std::string& note) {
  out_ << std::left << std::setw(18) << device.mac << "  " << std::setw(15) << device.ip << "  "
       << std::setw(16) << StatusText(store_.GetDeviceStatus(device.mac)) << "  " << note << "\n";
}

int CCommandSession::ExitStatus() const { return failures_ > 0 ? kExitFailure : kExitSuccess; }

bool CDeviceCommand::Open(const std::vector<std::string>& macs,
                          std::chrono::seconds minimumSearch) {
  int searchSeconds = kDefaultSearchSeconds;
  // A search of no time finds nothing to send to.
  if (!ReadNumber(call_.arguments, "--search-seconds", 1, 86400, searchSeconds, call_.err)) {
    openStatus_ = kExitUsage;
    return false;
  }
  // From here on, a false return means failure (1), unless the stop check below sets interrupted.
  openStatus_ = kExitFailure;
  if (!call_.resources.Open(call_.err)) return false;
  session_.emplace(call_.resources.engine(), call_.resources.store(), call_.out, call_.err,
                   call_.stop);
  if (!session_->Start()) return false;
  CEngineClock& clock = session_->engine().Clock();
  const auto searchStart = clock.Now();
  // The search stops once minimumSearch has passed and every MAC is stored. With the default of
  // zero, it ends as soon as all the MACs are stored.
  session_->Search(std::chrono::seconds(searchSeconds), [&] {
    return clock.Now() - searchStart >= minimumSearch &&
           std::all_of(macs.begin(), macs.end(),
                       [&](const std::string& mac) { return IsStored(session_->store(), mac); });
  });
  if (call_.stop.stop_requested()) {
    call_.err << "devicectl: interrupted; nothing sent\n";
    openStatus_ = kExitInterrupted;
    return false;
  }
  // Runs only when no stop came, so an interrupted opening sends nothing and resolves nothing.
  targets_ = session_->Resolve(macs);
  openStatus_ = kExitSuccess;
  return true;
}

std::vector<DeviceTarget> CDeviceCommand::Devices() const {
  std::vector<DeviceTarget> devices;
  for (const CommandTarget& target : targets_) devices.push_back(target.device);
  return devices;
}

int CDeviceCommand::ExitStatus() const {
  // A failed Open may leave session_ empty, so its own status is used then; after success, the
  // session's failure count decides.
  return openStatus_ != kExitSuccess ? openStatus_ : session_->ExitStatus();
}
