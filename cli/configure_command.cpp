// devicectl configure: the device management dialog's save from the command
// line. Each named device is saved from its own stored record with the
// options put in; every device is checked before anything is sent, and a
// refusal or failed check anywhere sends nothing at all. Before sending, or
// instead of it with --dry-run, each device's plan is printed: the messages
// and every field they change.

#include "cli/command_session.h"
#include "cli/command_table.h"
#include "cli/configure_changes.h"
#include "cli/configure_options.h"
#include "cli/configure_plan.h"
#include "cli/save_sending.h"
#include "protocol/datagram.h"
#include "store/sql_management.h"
#include "util/log.h"

namespace {

// The device's line with the messages of the save, then one line per field
// that changes.
void PrintPlan(CCommandSession& session, const CommandTarget& target, const ConfigurePlan& plan,
               const ConfigureOptions& options, bool dryRun) {
  // A device with no changes gets one line and no field lines.
  const ManagementConfiguration& configuration = plan.configuration;
  if (!configuration.HasChanges()) {
    session.PrintResult(target.device, "no change, nothing sent");
    return;
  }
  session.PrintResult(target.device, SendsNote(configuration, dryRun));
  // ConfigureChanges rebuilds the asked-for fields from the options for each device, so the "(not
  // asked ...)" marks match the options given.
  for (const FieldChange& change : ConfigureChanges(target.record, configuration, options)) {
    session.out() << "    " << ChangeLine(change) << "\n";
  }
}

int RunConfigure(const CommandCall& call) {
  const ParsedArguments& arguments = call.arguments;
  std::vector<std::string> macs;
  if (!ReadMacs(arguments.positional, macs, call.err)) return kExitUsage;
  ConfigureOptions options;
  if (!ParseConfigureOptions(arguments, options, call.err)) return kExitUsage;
  // --ip names a single address, so giving it for several devices would give them all the same
  // address. This is refused before any search.
  if (options.ip && macs.size() > 1) {
    call.err << "devicectl: --ip names one device's address; give one MAC, or use set-ip for "
                "several\n";
    return kExitUsage;
  }

  CDeviceCommand command(call);
  if (!command.Open(macs)) return command.ExitStatus();
  CCommandSession& session = command.session();
  std::vector<std::string> storedIps;
  // If the stored addresses cannot be read, a warning is logged and planning goes on with an empty
  // list instead of stopping.
  if (const Status read = session.store().GetAllIps(storedIps); !read) {
    LogWarning(read, "cannot read the addresses of the stored devices");
    storedIps.clear();
  }

  std::vector<ConfigurePlan> plans;
  bool refused = false;
  // Every target is planned and every refusal is reported, not only the first. Any refusal returns
  // before a plan is printed or a save is sent, so no device is changed.
  for (const CommandTarget& target : command.targets()) {
    plans.push_back(PlanConfigure(target.device, target.record, options, storedIps));
    if (!plans.back().failure.empty()) {
      call.err << "devicectl: " << target.device.mac << ": " << plans.back().failure << "\n";
      refused = true;
    }
  }
  if (refused) return kExitFailure;
  const bool dryRun = arguments.Has("--dry-run");
  // `plans` is in the same order as command.targets(), so plans[i] belongs to targets()[i].
  for (std::size_t i = 0; i < plans.size(); ++i) {
    PrintPlan(session, command.targets()[i], plans[i], options, dryRun);
  }
  // With --dry-run the command returns right after printing, and the exit status reflects only the
  // search and the checks.
  if (dryRun) return command.ExitStatus();

  std::vector<ManagementConfiguration> configurations;
  configurations.reserve(plans.size());
  // The configurations go to SendSaves in target order, one per device, including those of devices
  // that have no change.
  for (const ConfigurePlan& plan : plans) configurations.push_back(plan.configuration);
  SendSaves(session, configurations);
  return command.ExitStatus();
}

}  // namespace

const DevicectlCommand kConfigureCommand = {
    "configure",
    "configure MAC... [options] [--dry-run]",
    "save device settings as the management dialog does",
    "Usage: devicectl configure MAC... [options] [--search-seconds N]\n"
    "Saves the devices' settings as the device management dialog does: each device\n"
    "from its own record, the options put in, the dialog's checks run in its order,\n"
    "and only what changed sent (set_name, set_wireless, set_reboot_schedule,\n"
    "set_vlan, set_ip), each acknowledgement awaited. An option not given keeps the\n"
    "device's value. A value the dialog would not offer the device, a field it\n"
    "greys, or a failing check is reported and nothing is sent to any device.\n"
    "Before sending, each device's messages are printed with every field they\n"
    "change (column: old -> new). A field no option asked for changes when the\n"
    "dialog does not offer its stored value; it is marked \"(not asked: stored\n"
    "value not offered)\".\n"
    "  --dry-run   print that plan and send nothing (exit status 0 when every\n"
    "              device passes the checks)\n"
    "  --name TEXT\n"
    "  --ip A --mask M --gateway G --dns1 D --dns2 D      (--ip: one device only)\n"
    "  --ssid TEXT --hide-ssid on|off\n"
    "  --wireless-mode 11b|11g|11b/g|11b/g/n|11a|11n|11a/n|11ac\n"
    "  --bandwidth 20|40|80|10|30|50|60|auto --country CODE\n"
    "  --channel N|auto --ext-channel N --power N\n"
    "  --security none|wep|wpa-psk|wpa2-psk|mixed|wpa|wpa2\n"
    "  --cipher aes|tkip|tkip-aes --key TEXT --key-interval N\n"
    "  --wep-auth open|share --wep-default 1..4 --wep-key1 .. --wep-key4 TEXT\n"
    "  --wep-format1 --wep-format2 --wep-format3 --wep-format4 ascii|hex\n"
    "  --radius-ip A --radius-port N --radius-key TEXT --radius-interval N\n"
    "  --radius-cipher aes|tkip|aes-tkip\n"
    "  --vlan on|off --vlan-id N --wlan-vlan N --pvid N --lan-vlan N\n"
    "  --lan3-vlan N --lan4-vlan N\n"
    "  --schedule off|DAYS@HH:MM   (DAYS: everyday, or a comma list of\n"
    "                              mon,tue,wed,thu,fri,sat,sun)\n",
    kConfigureValueOptions,
    "--dry-run",
    true,
    RunConfigure,
};
