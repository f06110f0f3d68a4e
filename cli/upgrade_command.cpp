// devicectl upgrade: any number of devices of one model, in waves of at
// most ten planned so that stations go before the access point they hang
// on, each wave the upgrade dialog's run, followed on the command line.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "cli/command_session.h"
#include "cli/command_table.h"
#include "cli/upgrade_summary.h"
#include "model/command_payloads.h"
#include "model/device_text.h"
#include "operations/process_file_server.h"
#include "operations/upgrade_operation.h"
#include "operations/wave_upgrade.h"
#include "protocol/datagram.h"
#include "store/sql_management.h"
#include "util/readable_file.h"

namespace {

// The UDP port FileServer listens on when --port is not given. 69 is the standard TFTP port.
constexpr int kDefaultTftpPort = 69;
// Default for --return-seconds, the time a wave waits for its upgraded devices to come back.
constexpr int kDefaultReturnSeconds = 130;
// The upgrade dialog's message.
constexpr const char* kEmptyFileMessage = "The upgrade file is empty!";

// Only an exactly lower-case or exactly upper-case suffix passes, so "x.Bin" is refused.
bool IsBinFile(const std::string& path) { return path.ends_with(".bin") || path.ends_with(".BIN"); }

// Prints each wave as it starts, each device's upgrade states as they change
// and the phases of each wave as they begin; nothing with --json, whose
// array is the only output.
class CWaveReport final : public CWaveUpgradeObserver {
 public:
  CWaveReport(std::ostream& out, std::ostream& err, int port, bool quiet)
      : out_(out), err_(err), port_(port), quiet_(quiet) {}

  void OnWaveStart(std::size_t wave, std::size_t waves,
                   const std::vector<DeviceTarget>& devices) override {
    // seen_ is indexed like the wave's devices. It is reset at each wave, together with the flag
    // for the once-only phase line.
    seen_.assign(devices.size(), kStatusOnline);
    upgrading_ = false;
    if (quiet_) return;
    out_ << "Wave " << wave + 1 << " of " << waves << ": " << devices.size()
         << (devices.size() == 1 ? " device\n" : " devices\n");
  }

  // quiet_ silences only out_. The lines explaining why the server did not start go to stderr even
  // with --json.
  void OnServerChecked(bool running, const std::string& reason) override {
    if (running) {
      if (!quiet_) out_ << "Upgrade file transfer progress\n";
      return;
    }
    // An empty reason means the server never reported that it was listening on the port, so the
    // port is named instead.
    if (reason.empty()) {
      err_ << "devicectl: FileServer did not start: it did not say that it listens on UDP port "
           << port_ << "\n";
    } else {
      err_ << "devicectl: FileServer did not start: " << reason << "\n";
    }
  }

  void OnProgress(const UpgradeProgress& progress) override {
    // A device that ends its upgrade restarts and is reported "Online" afresh,
    // so the last upgrade state seen is kept.
    seen_.resize(progress.devices.size(), kStatusOnline);
    for (std::size_t i = 0; i < progress.devices.size(); ++i) {
      // It may be back, and "Online", before its success was read.
      const int status =
          progress.devices[i].succeeded ? int{kStatusUpgradeSuccess} : progress.devices[i].status;
      // A status outside kStatusUpgradeWait..kStatusUpgradeFail is never recorded, and a repeated
      // status prints nothing. For example, a device reported Wait, Wait and then Fail gives two
      // lines.
      if (status >= kStatusUpgradeWait && status <= kStatusUpgradeFail && status != seen_[i]) {
        seen_[i] = status;
        if (!quiet_)
          out_ << "  " << progress.devices[i].device.mac << "  " << StatusText(status) << "\n";
      }
    }
    // The "Firmware upgrading progress" header appears once per wave, at the first progress report
    // in the upgrading phase.
    if (progress.phase != UpgradePhase::kUpgrading || upgrading_) return;
    upgrading_ = true;
    if (!quiet_) out_ << "Firmware upgrading progress\n";
  }

 private:
  std::ostream& out_;
  std::ostream& err_;
  const int port_;
  const bool quiet_;
  // The last upgrade state printed for each device of the current wave, by its position in
  // progress.devices.
  std::vector<int> seen_;
  bool upgrading_ = false;
};

// The model a firmware file is for, from --model (a name or a code) or, when
// not given, from the one model name its file name holds ("kt300-v3.bin").
bool ReadFileModel(const ParsedArguments& arguments, const std::filesystem::path& file,
                   uint16_t& model, std::ostream& err) {
  const std::string given = arguments.Value("--model");
  std::set<uint16_t> codes;
  // The candidates are the codes 1 to 0x200 whose ModelText maps back to the same code through
  // ModelCode.
  for (uint16_t code = 1; code <= 0x200; ++code) {
    if (ModelCode(ModelText(code)) == code) codes.insert(code);
  }
  if (!given.empty()) {
    for (const uint16_t code : codes) {
      // --model matches a model name exactly, case included, or the code written in decimal.
      if (given == ModelText(code) || given == std::to_string(code)) {
        model = code;
        return true;
      }
    }
    err << "devicectl: unknown model " << given << "\n";
    return false;
  }
  std::string name = file.filename().string();
  // The file name is upper-cased before matching, so "kt300-v3.bin" is compared in upper case
  // against each model name.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // The longest name found: "KT1000" holds "KT100".
  std::vector<uint16_t> found;
  for (const uint16_t code : codes) {
    if (name.find(ModelText(code)) != std::string::npos) found.push_back(code);
  }
  // Drops each found name that is contained in another found name. With KT100 and KT1000 both
  // found in "KT1000-V2.BIN", KT100 is dropped and KT1000 stays.
  std::erase_if(found, [&](uint16_t code) {
    return std::any_of(found.begin(), found.end(), [&](uint16_t other) {
      return other != code && ModelText(other).find(ModelText(code)) != std::string::npos;
    });
  });
  // No match at all, or two names where neither contains the other, is an error that --model
  // settles.
  if (found.size() == 1) {
    model = found.front();
    return true;
  }
  err << "devicectl: the file name does not say which model it is for; give --model NAME\n";
  return false;
}

// Every stored device, for the links of the stations; the named devices
// added when the store lacks them.
std::vector<ap_info_stu> KnownDevices(CSqlManagement& store, std::ostream& err) {
  std::vector<ap_info_stu> devices;
  // A failed read is reported but does not stop the command. The empty list is returned and the
  // command goes on.
  if (const Status read = store.QueryDeviceList(0, 1, "", devices); !read) {
    err << "devicectl: cannot read the devices for their links (" << read.reason()
        << "); the waves keep the order given\n";
  }
  return devices;
}

// Why the upgrade of the devices named failed, for the one line on stderr:
// the summary says how each one ended.
std::string UpgradeFailureText(std::size_t devices, std::size_t upgraded, bool acknowledged,
                               bool interrupted) {
  // An interruption outranks the other causes, and a run that no device acknowledged outranks a
  // count. With 5 devices of which 3 were upgraded, the text is "2 of 5 devices were not
  // upgraded".
  if (interrupted) {
    return "interrupted; the upgrade was ended before every device had reported its end";
  }
  if (!acknowledged) return "no device acknowledged the upgrade command";
  return std::to_string(devices - upgraded) + " of " + std::to_string(devices) +
         (devices == 1 ? " device was" : " devices were") + " not upgraded";
}

// Arguments and the file are checked before the device command is opened. Then the targets are
// resolved, the waves planned and the acknowledgement counts recorded. The waves are then run, and
// the command prints the summary and picks the exit status.
int RunUpgradeCommand(const CommandCall& givenCall) {
  const ParsedArguments& arguments = givenCall.arguments;
  const bool json = arguments.Has("--json");
  const bool all = arguments.Has("--all");
  // With --json the array is the only output: the lines of the devices that
  // cannot be sent to become its elements too.
  std::ostringstream discarded;
  // With --json, everything written through call.out is dropped. Only the summary at the end
  // writes to givenCall.out directly.
  const CommandCall call{arguments, json ? discarded : givenCall.out, givenCall.err, givenCall.stop,
                         givenCall.resources};
  std::vector<std::string> macs;
  if (all) {
    if (!arguments.positional.empty()) {
      call.err << "devicectl: give the devices' MAC addresses or --all, not both\n";
      return kExitUsage;
    }
  } else {
    if (!ReadMacs(arguments.positional, macs, call.err)) return kExitUsage;
    // --model only chooses which devices --all picks. With MAC addresses named, the model comes
    // from the resolved devices.
    if (!arguments.Value("--model").empty()) {
      call.err << "devicectl: --model applies to --all only\n";
      return kExitUsage;
    }
  }
  UpgradeRequest each;
  // The defaults for the transfer and upgrade limits are those of a default UpgradeRequest.
  int port = kDefaultTftpPort, transferSeconds = static_cast<int>(each.transferLimit.count()),
      upgradeSeconds = static_cast<int>(each.upgradeLimit.count()),
      returnSeconds = kDefaultReturnSeconds;
  // Each number is range-checked in turn. The first bad one stops with a usage error, and the
  // later ones are not read.
  if (!ReadNumber(arguments, "--port", 1, 65535, port, call.err) ||
      !ReadNumber(arguments, "--transfer-seconds", 1, 3600, transferSeconds, call.err) ||
      !ReadNumber(arguments, "--upgrade-seconds", 1, 3600, upgradeSeconds, call.err) ||
      !ReadNumber(arguments, "--return-seconds", 1, 3600, returnSeconds, call.err)) {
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
  uint16_t fileModel = 0;
  // Only --all needs the model ahead of time. It decides which stored devices are picked.
  if (all && !ReadFileModel(arguments, file, fileModel, call.err)) return kExitUsage;
  // Named as given, so that the message shows what the user typed.
  const Result<uint64_t> size = ReadableFileSize(file);
  if (!size) {
    call.err << "devicectl: " << size.reason() << "\n";
    return kExitFailure;
  }
  // A zero-byte file is refused before any device is contacted.
  if (*size == 0) {
    call.err << "devicectl: " << kEmptyFileMessage << " (" << file << " has 0 bytes)\n";
    return kExitFailure;
  }
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(file, error);
  // The payload is built only as a check. A false result is taken to mean that the file name is
  // too long.
  if (!UpgradePayload(path.filename().string(), static_cast<uint32_t>(*size))) {
    call.err << "devicectl: the file name is longer than 255 bytes\n";
    return kExitUsage;
  }

  CDeviceCommand command(call);
  // --all needs every device of the segment, not only those named.
  if (!command.Open(macs, all ? kWholeSegmentSearch : std::chrono::seconds(0))) {
    return command.ExitStatus();
  }
  CCommandSession& session = command.session();
  // Read after Open. With --all it is also the list from which the model's devices are picked.
  const std::vector<ap_info_stu> known = KnownDevices(session.store(), call.err);
  std::vector<CommandTarget> targets = command.targets();
  if (all) {
    for (const ap_info_stu& device : known) {
      if (device.ap_type == fileModel) macs.push_back(TerminatedText(device.mac));
    }
    if (macs.empty()) {
      call.err << "devicectl: the search found no device of model " << ModelText(fileModel) << "\n";
      return kExitFailure;
    }
    // With --all, Resolve decides which of the picked MAC addresses become targets. The rest are
    // listed as not sent at the end.
    targets = session.Resolve(macs);
  }
  if (targets.empty()) return kExitFailure;
  // Each target is compared with the first, and a single different model refuses the whole run.
  if (std::any_of(targets.begin(), targets.end(), [&](const CommandTarget& target) {
        return target.device.model != targets.front().device.model;
      })) {
    call.err << "devicectl: the devices are of several models; upgrade one model at a time\n";
    return kExitFailure;
  }

  WaveUpgradeRequest request;
  std::vector<DeviceTarget> devices;
  devices.reserve(targets.size());
  for (const CommandTarget& target : targets) devices.push_back(target.device);
  // The waves are planned from the targets and from the links of the known devices, which may be
  // empty after a failed read.
  request.waves = PlanDeviceWaves(devices, known);
  request.each.model = targets.front().device.model;
  request.each.firmware = path;
  request.each.port = port;
  request.each.transferLimit = std::chrono::seconds(transferSeconds);
  request.each.upgradeLimit = std::chrono::seconds(upgradeSeconds);
  request.returnLimit = std::chrono::seconds(returnSeconds);
  request.keepGoing = arguments.Has("--keep-going");

  // Acknowledgement counts before the run. A later count above them shows that a device answered
  // the upgrade command.
  std::map<std::string, std::size_t> acknowledgedBefore;
  for (const CommandTarget& target : targets) {
    acknowledgedBefore[target.device.mac] =
        session.engine().Acknowledgements(target.device.mac, kMsgUpgrade);
  }
  CProcessFileServer server = CProcessFileServer::OfProgram();
  CWaveReport progress(call.out, call.err, port, json);
  WaveUpgradeReport report =
      RunWaveUpgrade(session.engine(), session.store(), server, request, progress, call.stop);
  // A refused run prints only its reason and no summary.
  switch (report.refused) {
    case UpgradeEnd::kNotStaged:
      call.err << "devicectl: " << report.error << "\n";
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

  // The devices that could not be sent to close the list.
  std::vector<WaveDeviceOutcome> summary = report.devices;
  // With --all, macs holds every stored device of the model, so a picked device that did not
  // resolve also appears as not sent.
  for (const std::string& mac : macs) {
    if (std::none_of(targets.begin(), targets.end(),
                     [&](const CommandTarget& target) { return target.device.mac == mac; })) {
      WaveDeviceOutcome unsent;
      unsent.device.mac = mac;
      unsent.result = WaveDeviceResult::kNotSent;
      summary.push_back(unsent);
    }
  }
  if (json) {
    PrintUpgradeSummaryJson(summary, givenCall.out);
  } else {
    PrintUpgradeSummary(summary, call.out);
  }
  // A FileServer failure ends with failure after the summary has been printed. OnServerChecked has
  // already said why.
  if (report.serverFailed) return kExitFailure;

  std::size_t upgraded = 0;
  bool acknowledged = false;
  for (const WaveDeviceOutcome& device : report.devices) {
    if (device.result == WaveDeviceResult::kUpgraded) {
      ++upgraded;
    } else {
      // Each device that was not upgraded is counted as a failure on the session before ExitStatus
      // is read.
      session.CountFailure();
    }
    // Once any device's count has risen, acknowledged stays true. operator[] reads 0 for a MAC
    // that is not in the map.
    acknowledged =
        acknowledged || session.engine().Acknowledgements(device.device.mac, kMsgUpgrade) >
                            acknowledgedBefore[device.device.mac];
  }
  const int status = command.ExitStatus();
  if (report.stoppedOnFailure) {
    call.err << "devicectl: a device of wave " << report.wavesRun << " of " << request.waves.size()
             << " was not upgraded; the waves after it were not started (--keep-going goes on)\n";
  }
  if (status != kExitSuccess) {
    call.err << "devicectl: "
             << UpgradeFailureText(summary.size(), upgraded, acknowledged || report.wavesRun == 0,
                                   call.stop.stop_requested())
             << "\n";
  }
  // The line above has said that it was interrupted.
  return call.stop.stop_requested() ? kExitInterrupted : status;
}

}  // namespace

const DevicectlCommand kUpgradeCommand = {
    "upgrade",
    "upgrade --file F.bin MAC...|--all",
    "upgrade the firmware of devices of one model, in waves of ten",
    "Usage: devicectl upgrade --file F.bin (MAC... | --all [--model NAME])\n"
    "                  [--keep-going] [--json] [--port P] [--transfer-seconds N]\n"
    "                  [--upgrade-seconds N] [--return-seconds N] [--search-seconds N]\n"
    "Upgrades the firmware of any number of devices of one model, in waves of at\n"
    "most ten: stations first, those whose access point is upgraded too in an\n"
    "earlier wave than their access point, access points last. The TFTP server\n"
    "service/FileServer serves that one file, set apart in a private folder, on\n"
    "UDP port P (default 69) of the addresses facing the devices while they\n"
    "fetch it. In each wave, phase one (at most 120 s) waits for the transfer,\n"
    "phase two (at most 130 s) for the devices to report the end, and then the\n"
    "wave waits at most N s (--return-seconds, default 130) for the upgraded\n"
    "devices to come back. A device that is not upgraded stops the run before\n"
    "the next wave. The end is a table of every device: MAC, name, wave,\n"
    "firmware version before and after, result and time. The exit status is 0\n"
    "only when every device was upgraded. Ctrl-C ends the current wave's\n"
    "transfers and its server; the devices of later waves show \"not reached\".\n"
    "  --all         every device of the file's model that the search finds\n"
    "  --model NAME  the model the file is for, with --all (default: the model\n"
    "                name in the file name, such as KT300 in kt300-v3.bin)\n"
    "  --keep-going  go on with the next wave after a device was not upgraded\n"
    "  --json        print the table as a JSON array of device objects only\n",
    "--file --port --transfer-seconds --upgrade-seconds --return-seconds --model",
    "--all --keep-going --json",
    true,
    RunUpgradeCommand,
};
