// devicectl set-name, set-ip, transparent-bridge and rv-sync: the Status
// page's configuration commands, each acknowledged by the device.

#include <algorithm>

#include "cli/command_session.h"
#include "cli/command_table.h"
#include "cli/device_refusals.h"
#include "model/device_text.h"
#include "operations/ip_range_operation.h"
#include "operations/rename_operation.h"
#include "operations/switch_operation.h"
#include "protocol/datagram.h"
#include "rules/checks/ip_checks.h"
#include "rules/checks/name_checks.h"
#include "rules/checks/short_range.h"
#include "rules/checks/utf16_text.h"

namespace {

// How many answers of `type` each device had given before the command.
std::vector<std::size_t> AcknowledgementsSoFar(CDeviceEngine& engine,
                                               const std::vector<DeviceTarget>& devices,
                                               uint16_t type) {
  // One count per device, in the same order as `devices`, so that AwaitAcknowledgements can
  // compare each device against its own earlier count by index.
  std::vector<std::size_t> counts;
  counts.reserve(devices.size());
  for (const DeviceTarget& device : devices) {
    counts.push_back(engine.Acknowledgements(device.mac, type));
  }
  return counts;
}

// Waits for a new answer of `type` from every device sent to, then prints
// each device's line; the devices not sent to or not answering are failures.
void AwaitAcknowledgements(CCommandSession& session, const std::vector<DeviceTarget>& devices,
                           uint16_t type, const std::vector<std::size_t>& before,
                           const std::vector<bool>& sent) {
  // A device counts as acknowledged only once its count of `type` answers has grown past the count
  // taken before sending. For example, 3 before and 4 now is acknowledged, while an answer to an
  // earlier command left at 3 is not.
  const auto acknowledged = [&](std::size_t i) {
    return session.engine().Acknowledgements(devices[i].mac, type) > before[i];
  };
  // The wait ends as soon as every device that was sent to has answered, or when the answer time
  // runs out; devices not sent to are never waited for.
  session.WaitUntil(
      [&] {
        for (std::size_t i = 0; i < devices.size(); ++i) {
          if (sent[i] && !acknowledged(i)) return false;
        }
        return true;
      },
      session.AnswerTime());
  // Each device is judged again after the wait and gets exactly one line. "not sent" takes
  // precedence over "no answer", and every device that is not acknowledged is counted once as a
  // failure.
  for (std::size_t i = 0; i < devices.size(); ++i) {
    const bool ok = sent[i] && acknowledged(i);
    if (!ok) session.CountFailure();
    session.PrintResult(devices[i], !sent[i] ? "not sent" : ok ? "acknowledged" : "no answer");
  }
}

int RunSetName(const CommandCall& call) {
  const ParsedArguments& arguments = call.arguments;
  // positional[0] is the MAC and positional[1] is the name; a name given as an empty argument is
  // refused next, before any search.
  if (arguments.positional.size() < 2) {
    call.err << "devicectl: set-name takes one MAC address and a name (see --help)\n";
    return kExitUsage;
  }
  if (arguments.positional[1].empty()) {
    call.err << "devicectl: NAME, the device's new name, needs a value\n";
    return kExitUsage;
  }
  if (arguments.positional.size() > 2) {
    call.err << "devicectl: unexpected argument '" << arguments.positional[2] << "' (see --help)\n";
    return kExitUsage;
  }
  std::vector<std::string> macs;
  // Only the first positional argument goes to ReadMacs, so the name is never read as an address.
  if (!ReadMacs(std::span(arguments.positional).first(1), macs, call.err)) return kExitUsage;
  CDeviceCommand command(call);
  if (!command.Open(macs)) return command.ExitStatus();
  // The device name check of the forms, for the device's model: a name the
  // device cannot take is refused rather than cut.
  for (const CommandTarget& target : command.targets()) {
    const CheckResult check =
        CheckDeviceName(Utf8ToUtf16(arguments.positional[1]), target.record.ap_type);
    if (!check.passed) {
      call.err << "devicectl: " << MessageText(check) << "\n";
      return kExitFailure;
    }
  }
  CCommandSession& session = command.session();
  const std::vector<DeviceTarget> devices = command.Devices();
  // The counts are taken before sending, so an earlier rename's acknowledgement is not mistaken
  // for this one's.
  const auto before = AcknowledgementsSoFar(session.engine(), devices, kMsgSetName);
  std::vector<bool> sent;
  sent.reserve(devices.size());
  for (const DeviceTarget& device : devices) {
    // sent[i] is what SendRename returned for devices[i]; a false becomes "not sent" and a
    // failure.
    sent.push_back(SendRename(session.engine(), device, arguments.positional[1]));
  }
  AwaitAcknowledgements(session, devices, kMsgSetName, before, sent);
  return command.ExitStatus();
}

int RunSetIp(const CommandCall& call) {
  const ParsedArguments& arguments = call.arguments;
  std::vector<std::string> macs;
  if (!ReadMacs(arguments.positional, macs, call.err)) return kExitUsage;
  // An option that is absent and one given an empty value are refused alike here.
  if (arguments.Value("--first").empty() || arguments.Value("--mask").empty()) {
    call.err << "devicectl: set-ip needs --first and --mask (see --help)\n";
    return kExitUsage;
  }
  if (macs.size() > 1 && arguments.Value("--last").empty()) {
    call.err << "devicectl: set-ip for several devices needs --last (see --help)\n";
    return kExitUsage;
  }
  // One device takes the first address: the end of a range would be ignored.
  for (const char* rangeOption : {"--last", "--allow-short-range"}) {
    if (macs.size() == 1 &&
        (arguments.values.contains(rangeOption) || arguments.Has(rangeOption))) {
      call.err << "devicectl: " << rangeOption
               << " applies to several devices; one device takes --first\n";
      return kExitUsage;
    }
  }
  // Every option is converted, absent ones included, and passed in the order first, last, mask,
  // gateway, dns1, dns2, together with the device count for the range check.
  const auto text = [&](const char* option) { return Utf8ToUtf16(arguments.Value(option)); };
  const CheckResult check = CheckIpRange({text("--first"), text("--last"), text("--mask"),
                                          text("--gateway"), text("--dns1"), text("--dns2")},
                                         macs.size());
  if (!check.passed) {
    call.err << "devicectl: " << MessageText(check) << "\n";
    return kExitFailure;
  }
  // The texts are parsed only after CheckIpRange has passed them.
  const auto ip = [&](const char* option) { return ParseIpText(arguments.Value(option)); };
  IpRangeSettings settings{ip("--first"),   ip("--last"), ip("--mask"),
                           ip("--gateway"), ip("--dns1"), ip("--dns2")};
  // The lambda reads settings.inUse each time it is called. The first call sees the default value
  // and the later call sees the addresses gathered after the search. It returns true when the
  // range is refused, which --allow-short-range prevents.
  const auto refuseShortRange = [&] {
    const auto shortRange =
        FindShortRange(settings.first, settings.last, macs.size(), settings.inUse);
    if (!shortRange || arguments.Has("--allow-short-range")) return false;
    call.err << "devicectl: " << ShortRangeStatement(*shortRange)
             << " Give --allow-short-range to go on.\n";
    return true;
  };
  // A range short already is refused before the search.
  if (refuseShortRange()) return kExitFailure;

  CDeviceCommand command(call);
  // Every device's address is wanted, so that none is given to another.
  if (!command.Open(macs, kWholeSegmentSearch)) return command.ExitStatus();
  CCommandSession& session = command.session();
  // Addresses go to the devices in the order they were named, found or not.
  std::vector<DeviceTarget> named;
  named.reserve(macs.size());
  for (const std::string& mac : macs) {
    const auto found =
        std::find_if(command.targets().begin(), command.targets().end(),
                     [&](const CommandTarget& target) { return target.device.mac == mac; });
    named.push_back(found != command.targets().end() ? found->device : DeviceTarget{"", mac, 0});
  }
  // No device is given an address another known device holds.
  settings.inUse = KnownAddressesInUse(session.engine(), session.store(), named);
  // Only a single found device is refused outright when its --first address is held by another
  // known device.
  if (macs.size() == 1 && !command.targets().empty()) {
    if (const CheckResult free = CheckAddressFree(settings.first, settings.inUse); !free.passed) {
      call.err << "devicectl: " << MessageText(free) << "\n";
      return kExitFailure;
    }
  }
  // Checked again with the held addresses known, since they can leave a range too short that
  // passed before the search.
  if (refuseShortRange()) return kExitFailure;
  const std::vector<IpAssignment> plan = AssignRangeAddresses(named, settings);
  std::vector<IpAssignment> moving;
  // A found device with no address in the plan is reported and left out of `moving`, so it is
  // neither sent to nor waited for.
  for (const CommandTarget& target : command.targets()) {
    const auto planned = std::find_if(plan.begin(), plan.end(), [&](const IpAssignment& a) {
      return a.device.mac == target.device.mac;
    });
    if (planned != plan.end()) {
      moving.push_back({target.device, planned->address});
    } else {
      session.PrintResult(target.device, "no address left in the range, unchanged");
    }
  }
  std::vector<DeviceTarget> devices;
  devices.reserve(moving.size());
  for (const IpAssignment& assignment : moving) devices.push_back(assignment.device);
  const auto before = AcknowledgementsSoFar(session.engine(), devices, kMsgSetIp);
  // SendIpAssignments fills in each assignment's `sent`, which is read below; it is also given the
  // stop token.
  SendIpAssignments(session.engine(), moving, settings, session.stop());
  std::vector<bool> sent;
  sent.reserve(moving.size());
  for (const IpAssignment& assignment : moving) sent.push_back(assignment.sent);
  AwaitAcknowledgements(session, devices, kMsgSetIp, before, sent);
  // The new addresses are read from the engine's online list after the wait; a device missing from
  // that list is printed with "-".
  const std::vector<DeviceEntry> online = session.engine().OnlineDevices();
  for (const DeviceTarget& device : devices) {
    const auto entry = std::find_if(online.begin(), online.end(),
                                    [&](const DeviceEntry& e) { return e.mac == device.mac; });
    call.out << device.mac << "  now at " << (entry != online.end() ? entry->ip : "-") << "\n";
  }
  return command.ExitStatus();
}

int RunSwitch(const CommandCall& call, DeviceSwitch which) {
  const std::vector<std::string>& positional = call.arguments.positional;
  // The first positional argument must be exactly "on" or "off"; the MACs follow it.
  if (positional.empty() || (positional[0] != "on" && positional[0] != "off")) {
    call.err << "devicectl: say 'on' or 'off' first (see --help)\n";
    return kExitUsage;
  }
  std::vector<std::string> macs;
  if (!ReadMacs(std::span(positional).subspan(1), macs, call.err)) return kExitUsage;
  CDeviceCommand command(call);
  if (!command.Open(macs)) return command.ExitStatus();
  CCommandSession& session = command.session();
  // Devices whose switch column reads "N/A" get nothing, as on the page.
  std::vector<DeviceTarget> devices;
  for (const CommandTarget& target : command.targets()) {
    // A device whose model or mode lacks this switch gets its note printed and counts as failed,
    // and nothing is sent to it.
    if (const std::string note = MissingSwitchNote(target.record, which); !note.empty()) {
      session.PrintResult(target.device, note);
      session.CountFailure();
    } else {
      devices.push_back(target.device);
    }
  }
  // When every found device lacks the switch, the command fails. When no device was found at all,
  // it goes on with an empty list and sends nothing.
  if (devices.empty() && !command.targets().empty()) {
    call.err << "devicectl: Please select configurable devices!\n";
    return kExitFailure;
  }
  // The same message type is used for the counts taken before sending and for the wait, so only
  // answers to this switch count.
  const uint16_t type = SwitchMessageType(which);
  const auto before = AcknowledgementsSoFar(session.engine(), devices, type);
  const std::vector<bool> sent =
      SendSwitch(session.engine(), devices, which, positional[0] == "on", session.stop());
  AwaitAcknowledgements(session, devices, type, before, sent);
  return command.ExitStatus();
}

}  // namespace

const DevicectlCommand kSetNameCommand = {
    "set-name",
    "set-name MAC NAME",
    "rename a device",
    "Usage: devicectl set-name MAC NAME [--search-seconds N]\n"
    "Renames one device and waits for its acknowledgement. The name is checked as\n"
    "the program checks it: at most 32 bytes of UTF-8, Chinese and ASCII characters\n"
    "(KT400 and LM50: Chinese, letters, digits and ! # $ % & ( ) * + - . / < = > ?\n"
    "@ ^ _ ~); a name the device cannot take is refused and nothing is sent.\n",
    "",
    "",
    true,
    RunSetName,
};

const DevicectlCommand kSetIpCommand = {
    "set-ip",
    "set-ip MAC... --first A ...",
    "give devices static addresses from a range",
    "Usage: devicectl set-ip MAC... --first A [--last B] --mask M [--gateway G]\n"
    "                  [--dns1 D] [--dns2 D] [--allow-short-range]\n"
    "                  [--search-seconds N]\n"
    "Gives the devices static addresses: one device takes A; several take the\n"
    "addresses from A to B in order, skipping those ending in .0 and .255 and\n"
    "those that other devices found hold. An address another device holds is\n"
    "refused for one device.\n"
    "  --allow-short-range   use a range with fewer such addresses than devices;\n"
    "                        the devices named last keep their addresses (without\n"
    "                        it such a range is refused and nothing is sent)\n",
    "--first --last --mask --gateway --dns1 --dns2",
    "--allow-short-range",
    true,
    RunSetIp,
};

// A lambda without captures converts to the plain function pointer that `run` holds, which carries
// the switch that RunSwitch needs.
const DevicectlCommand kTransparentBridgeCommand = {
    "transparent-bridge",
    "transparent-bridge on|off MAC...",
    "switch the transparent bridge",
    "Usage: devicectl transparent-bridge on|off MAC... [--search-seconds N]\n"
    "Switches the devices' transparent bridge on or off. Devices without one (a\n"
    "KT400 or LM50, or a device in Repeater, P2MP, WISP or Router mode) get\n"
    "nothing and count as failed.\n",
    "",
    "",
    true,
    [](const CommandCall& call) { return RunSwitch(call, DeviceSwitch::kTransparentBridge); },
};

const DevicectlCommand kRvSyncCommand = {
    "rv-sync",
    "rv-sync on|off MAC...",
    "switch RV-SYNC (TDMA)",
    "Usage: devicectl rv-sync on|off MAC... [--search-seconds N]\n"
    "Switches the devices' RV-SYNC (TDMA) mode on or off. Devices of models\n"
    "without it (all but KT600, KT800 to KT1100, LM90 to LM110) get nothing and\n"
    "count as failed.\n",
    "",
    "",
    true,
    [](const CommandCall& call) { return RunSwitch(call, DeviceSwitch::kRvSync); },
};
