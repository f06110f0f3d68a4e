// devicectl survey: the bridge wizard's site survey of one device.

#include "cli/command_session.h"
#include "cli/command_table.h"
#include "cli/device_json.h"
#include "cli/json_array.h"
#include "cli/text_table.h"
#include "model/device_text.h"
#include "model/record_text.h"
#include "operations/site_survey.h"
#include "rules/bridge/scan_security.h"
#include "rules/bridge/survey_list.h"

namespace {

// Seconds to wait for the scan when --seconds is not given. The accepted range is 1 to 3600.
constexpr int kDefaultSurveySeconds = 10;

int RunSurvey(const CommandCall& call) {
  std::vector<std::string> macs;
  if (!ReadMacs(call.arguments.positional, macs, call.err)) return kExitUsage;
  // ReadMacs can succeed with no address or with several, but the survey needs exactly one.
  if (macs.size() != 1) {
    call.err << "devicectl: survey takes one MAC address\n";
    return kExitUsage;
  }
  int seconds = kDefaultSurveySeconds;
  if (!ReadNumber(call.arguments, "--seconds", 1, 3600, seconds, call.err)) return kExitUsage;
  CDeviceCommand command(call);
  if (!command.Open(macs)) return command.ExitStatus();
  // Open can succeed and still leave no target. That ends as a failure, not as a usage error.
  if (command.targets().empty()) return kExitFailure;
  CCommandSession& session = command.session();
  const DeviceTarget& device = command.targets().front().device;
  // Strongest signal first.
  const SiteSurveyResult result =
      RunSiteSurvey(session.engine(), session.store(), device,
                    {std::chrono::seconds(seconds), kScanSortSignal, false}, session.stop());
  // Three failures are told apart: the request was not sent, the stored survey cannot be read, or
  // the scan was incomplete. Only an incomplete scan still prints its neighbours.
  if (!result.sent) {
    session.PrintResult(device, "not sent");
    return kExitFailure;
  }
  if (!result.stored) {
    call.err << "devicectl: cannot read the survey of " << device.mac << ": "
             << result.stored.reason() << "\n";
    return kExitFailure;
  }
  if (call.arguments.Has("--json")) {
    PrintJsonArray(result.entries, ScanEntryJson, call.out);
  } else {
    // The signal is printed as its raw integer. The security column is the text ScanSecurityOf
    // gives for the entry's secure mode.
    CTextTable table({"MAC", "SSID", "Signal", "Channel", "Security"});
    for (const ScanEntry& entry : result.entries) {
      table.AddRow({MacText(entry.mac), AreaText(entry.ssid, entry.ssid_len),
                    std::to_string(entry.signal), ChannelText(entry.channel),
                    ScanSecurityOf(entry.secure_mode).text});
    }
    table.Print(call.out);
    // An incomplete scan still lists what arrived, is marked in the count line, and then ends with
    // failure below.
    call.out << result.entries.size() << (result.entries.size() == 1 ? " neighbour" : " neighbours")
             << (result.complete ? "\n" : " (the scan did not complete)\n");
  }
  // With --json nothing in stdout marks an incomplete scan, so only this stderr line and the exit
  // status report it.
  if (!result.complete) {
    call.err << "devicectl: " << device.mac << " sent no complete scan within " << seconds
             << " s\n";
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace

const DevicectlCommand kSurveyCommand = {
    "survey",
    "survey MAC [--json]",
    "list the access points a device sees",
    "Usage: devicectl survey MAC [--json] [--seconds N] [--search-seconds N]\n"
    "Asks one device to scan for neighbouring access points and lists them,\n"
    "strongest signal first. Waits at most N seconds (default 10) for the scan.\n"
    "  --json   print a JSON array of neighbour objects\n",
    "--seconds",
    "--json",
    true,
    RunSurvey,
};
