// devicectl upgrade: the upgrade dialog's run for up to ten devices of one
// model, followed on the command line.

#include <algorithm>
#include <filesystem>
#include <map>

#include "cli/command_session.h"
#include "cli/command_table.h"
#include "model/command_payloads.h"
#include "model/device_text.h"
#include "operations/process_file_server.h"
#include "operations/upgrade_operation.h"
#include "protocol/datagram.h"
#include "util/readable_file.h"

namespace {

constexpr int kDefaultTftpPort = 69;
// The upgrade dialog's message.
constexpr const char* kEmptyFileMessage = "The upgrade file is empty!";

bool IsBinFile(const std::string& path) { return path.ends_with(".bin") || path.ends_with(".BIN"); }

bool HasEnded(int status) {
  return status == kStatusUpgradeSuccess || status == kStatusUpgradeFail;
}

// Prints each device's upgrade states as they change and the phases as they
// begin. Once every device sent to has ended its upgrade in phase two there
// is nothing left to wait for, and the run is stopped.
class CUpgradeReport final : public CUpgradeObserver {
 public:
  CUpgradeReport(std::ostream& out, std::ostream& err, int port, std::stop_source& stop)
      : out_(out), err_(err), port_(port), stop_(stop) {}

  void OnServerChecked(bool running, const std::string& reason) override {
    if (running) {
      out_ << "Upgrade file transfer progress\n";
      return;
    }
    if (reason.empty()) {
      err_ << "devicectl: FileServer did not start: it did not say that it listens on UDP port "
           << port_ << "\n";
    } else {
      err_ << "devicectl: FileServer did not start: " << reason << "\n";
    }
    serverFailed_ = true;
    stop_.request_stop();
  }

  void OnProgress(const UpgradeProgress& progress) override {
    // A device that ends its upgrade restarts and is reported "Online" afresh,
    // so the last upgrade state seen is kept.
    seen_.resize(progress.devices.size(), kStatusOnline);
    for (std::size_t i = 0; i < progress.devices.size(); ++i) {
      // It may be back, and "Online", before its success was read.
      const int status =
          progress.devices[i].succeeded ? int{kStatusUpgradeSuccess} : progress.devices[i].status;
      if (status >= kStatusUpgradeWait && status <= kStatusUpgradeFail && status != seen_[i]) {
        seen_[i] = status;
        out_ << "  " << progress.devices[i].device.mac << "  " << StatusText(status) << "\n";
      }
    }
    if (progress.phase != UpgradePhase::kUpgrading) return;
    if (!upgrading_) out_ << "Firmware upgrading progress\n";
    upgrading_ = true;
    bool allEnded = true;
    for (std::size_t i = 0; i < progress.devices.size(); ++i) {
      allEnded = allEnded && (!progress.devices[i].sent || HasEnded(seen_[i]));
    }
    if (allEnded) stop_.request_stop();
  }

  bool ServerFailed() const { return serverFailed_; }
  int Seen(std::size_t i) const { return i < seen_.size() ? seen_[i] : kStatusOnline; }

 private:
  std::ostream& out_;
  std::ostream& err_;
  const int port_;
  std::stop_source& stop_;
  std::vector<int> seen_;
  bool upgrading_ = false;
  bool serverFailed_ = false;
};

// Why the upgrade of the devices named failed, for the one line on stderr:
// the devices' own lines on the standard output say how each one ended.
std::string UpgradeFailureText(std::size_t devices, std::size_t upgraded, bool acknowledged,
                               bool interrupted) {
  if (interrupted) {
    return "interrupted; the upgrade was ended before every device had reported its end";
  }
  if (!acknowledged) return "no device acknowledged the upgrade command";
  return std::to_string(devices - upgraded) + " of " + std::to_string(devices) +
         (devices == 1 ? " device was" : " devices were") + " not upgraded";
}

int RunUpgradeCommand(const CommandCall& call) {
  const ParsedArguments& arguments = call.arguments;
  std::vector<std::string> macs;
  if (!ReadMacs(arguments.positional, macs, call.err)) return kExitUsage;
  if (macs.size() > kMaxUpgradeDevices) {
    call.err << "devicectl: Maximum selection of 10 devices!\n";
    return kExitUsage;
  }
  UpgradeRequest request;
  int port = kDefaultTftpPort, transferSeconds = static_cast<int>(request.transferLimit.count()),
      upgradeSeconds = static_cast<int>(request.upgradeLimit.count());
  if (!ReadNumber(arguments, "--port", 1, 65535, port, call.err) ||
      !ReadNumber(arguments, "--transfer-seconds", 1, 3600, transferSeconds, call.err) ||
      !ReadNumber(arguments, "--upgrade-seconds", 1, 3600, upgradeSeconds, call.err)) {
    return kExitUsage;
  }
  const std::string file = arguments.Value("--file");
  if (file.empty()) {
    call.err << "devicectl: Please select the upgrade file!\n";
    return kExitUsage;
  }
  if (!IsBinFile(file)) {
    call.err << "devicectl: Upgrade file is not .bin file!\n";
    return kExitUsage;
  }
  // Named as given, so that the message shows what the user typed.
  const Result<uint64_t> size = ReadableFileSize(file);
  if (!size) {
    call.err << "devicectl: " << size.reason() << "\n";
    return kExitFailure;
  }
  if (*size == 0) {
    call.err << "devicectl: " << kEmptyFileMessage << " (" << file << " has 0 bytes)\n";
    return kExitFailure;
  }
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(file, error);
  if (!UpgradePayload(path.filename().string(), static_cast<uint32_t>(*size))) {
    call.err << "devicectl: the file name is longer than 255 bytes\n";
    return kExitUsage;
  }

  CDeviceCommand command(call);
  if (!command.Open(macs)) return command.ExitStatus();
  if (command.targets().empty()) return kExitFailure;
  const std::vector<DeviceTarget> devices = command.Devices();
  if (std::any_of(devices.begin(), devices.end(), [&](const DeviceTarget& device) {
        return device.model != devices.front().model;
      })) {
    call.err << "devicectl: the devices are of several models; upgrade one model at a time\n";
    return kExitFailure;
  }
  request.devices = devices;
  request.model = devices.front().model;
  request.firmware = path;
  request.port = port;
  request.transferLimit = std::chrono::seconds(transferSeconds);
  request.upgradeLimit = std::chrono::seconds(upgradeSeconds);

  CCommandSession& session = command.session();
  std::map<std::string, std::size_t> acknowledgedBefore;
  for (const DeviceTarget& device : devices) {
    acknowledgedBefore[device.mac] = session.engine().Acknowledgements(device.mac, kMsgUpgrade);
  }
  CProcessFileServer server = CProcessFileServer::OfProgram();
  std::stop_source stop;
  const std::stop_callback interrupted(call.stop, [&] { stop.request_stop(); });
  CUpgradeReport report(call.out, call.err, port, stop);
  const UpgradeProgress last =
      RunUpgrade(session.engine(), session.store(), server, request, report, stop.get_token());
  switch (last.end) {
    case UpgradeEnd::kNotStaged:
      call.err << "devicectl: " << last.error << "\n";
      return kExitFailure;
    case UpgradeEnd::kUnreachable:
      call.err << "devicectl: no device is in a subnet of a local adapter\n";
      return kExitFailure;
    case UpgradeEnd::kEmptyFile:
      call.err << "devicectl: " << kEmptyFileMessage << " (" << file << " has 0 bytes)\n";
      return kExitFailure;
    default:
      break;
  }
  if (report.ServerFailed()) return kExitFailure;
  std::size_t upgraded = 0;
  bool acknowledged = false;
  for (std::size_t i = 0; i < last.devices.size(); ++i) {
    const UpgradeDeviceState& state = last.devices[i];
    const bool ok = state.sent && report.Seen(i) == kStatusUpgradeSuccess;
    if (ok) ++upgraded;
    if (!ok) session.CountFailure();
    acknowledged =
        acknowledged || session.engine().Acknowledgements(state.device.mac, kMsgUpgrade) >
                            acknowledgedBefore[state.device.mac];
    session.PrintResult(state.device, !state.sent ? "not sent"
                                      : ok        ? "Upgrade success"
                                                  : "ended as " + StatusText(report.Seen(i)));
  }
  const int status = command.ExitStatus();
  if (status != kExitSuccess) {
    call.err << "devicectl: "
             << UpgradeFailureText(macs.size(), upgraded, acknowledged, call.stop.stop_requested())
             << "\n";
  }
  // The line above has said that it was interrupted.
  return call.stop.stop_requested() ? kExitInterrupted : status;
}

}  // namespace

const DevicectlCommand kUpgradeCommand = {
    "upgrade",
    "upgrade --file F.bin MAC...",
    "upgrade the firmware of up to ten devices",
    "Usage: devicectl upgrade --file F.bin MAC... [--port P] [--transfer-seconds N]\n"
    "                  [--upgrade-seconds N] [--search-seconds N]\n"
    "Upgrades the firmware of up to ten devices of one model. The TFTP server\n"
    "service/FileServer serves that one file, set apart in a private folder, on\n"
    "UDP port P (default 69) of the addresses facing the devices while they\n"
    "fetch it. Phase one (at most 120 s) waits for the transfer, phase two (at\n"
    "most 130 s) for the devices to report the end.\n",
    "--file --port --transfer-seconds --upgrade-seconds",
    "",
    true,
    RunUpgradeCommand,
};
