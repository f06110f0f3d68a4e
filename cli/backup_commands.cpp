// devicectl backup and restore: a device's configuration saved to a file of
// its own, and put back onto that device or onto another of the same model
// through the management dialog's save. A file that cannot be read, is
// damaged, is of a newer format or of another model, and a save the dialog's
// checks refuse, send nothing.

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "cli/command_session.h"
#include "cli/command_table.h"
#include "cli/configure_changes.h"
#include "cli/save_sending.h"
#include "operations/backup_file.h"
#include "operations/configuration_restore.h"
#include "protocol/datagram.h"
#include "store/sql_management.h"
#include "util/log.h"

namespace {

// The folder the files go to, made for its owner alone when it is new.
bool PrepareFolder(const std::filesystem::path& folder, std::ostream& err) {
  // Mode 0700 applies only to a folder made here; an existing path keeps its mode, but it must be
  // a directory, since EEXIST is also reported for a plain file of that name.
  if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return true;
    err << "devicectl: \"" << folder.string() << "\" is not a folder\n";
    return false;
  }
  err << "devicectl: cannot make the folder \"" << folder.string() << "\": " << ErrnoText(errno)
      << "\n";
  return false;
}

// Every named device's record is written to its own file; a failed write is counted and the loop
// goes on, so the exit status comes from the session's tally.
int RunBackup(const CommandCall& call) {
  const ParsedArguments& arguments = call.arguments;
  std::vector<std::string> macs;
  if (!ReadMacs(arguments.positional, macs, call.err)) return kExitUsage;
  const std::string folder = arguments.Value("--out");
  if (folder.empty()) {
    call.err << "devicectl: name the folder for the files with --out DIR\n";
    return kExitUsage;
  }
  // Checked before any device is searched for, so a bad folder fails without network traffic.
  if (!PrepareFolder(folder, call.err)) return kExitFailure;

  CDeviceCommand command(call);
  if (!command.Open(macs)) return command.ExitStatus();
  CCommandSession& session = command.session();
  for (const CommandTarget& target : command.targets()) {
    const std::filesystem::path file =
        std::filesystem::path(folder) / BackupFileName(target.device.mac);
    // The file name comes from the device's MAC, so a later backup of the same device lands on the
    // same file.
    if (const Status written = WriteBackupFile(file, BackupOf(target.record)); !written) {
      call.err << "devicectl: " << target.device.mac << ": " << written.reason() << "\n";
      session.CountFailure();
      continue;
    }
    session.PrintResult(target.device, "saved to " + file.string());
  }
  return command.ExitStatus();
}

// The device's line with the messages of the save, one line per field that
// changes, then the saved settings its mode keeps.
void PrintPlan(CCommandSession& session, const CommandTarget& target, const RestorePlan& plan,
               bool dryRun) {
  const ManagementConfiguration& configuration = plan.configuration;
  // A configuration without changes gets a single line; the kept notes below are printed either
  // way.
  if (!configuration.HasChanges()) {
    session.PrintResult(target.device, "no change, nothing sent");
  } else {
    session.PrintResult(target.device, SendsNote(configuration, dryRun));
    // One indented line per changed field, compared against the device's current record.
    for (const FieldChange& change :
         ConfigureChanges(target.record, configuration, plan.restoredFields)) {
      session.out() << "    " << ChangeLine(change) << "\n";
    }
  }
  for (const std::string& note : plan.keptNotes) session.out() << "    " << note << "\n";
}

// The file is read, a target is found, a plan is checked against the stored addresses, the plan is
// printed, and only then, unless --dry-run is given, is the save sent.
int RunRestore(const CommandCall& call) {
  const ParsedArguments& arguments = call.arguments;
  if (arguments.positional.size() != 1) {
    call.err << "devicectl: name one configuration file (see --help)\n";
    return kExitUsage;
  }
  const std::string& file = arguments.positional.front();
  std::optional<std::string> to;
  // --to is optional; a value that does not normalise to a MAC is a usage error.
  if (arguments.values.contains("--to")) {
    to = NormalisedMac(arguments.Value("--to"));
    if (!to) {
      call.err << "devicectl: '" << arguments.Value("--to")
               << "' is not a MAC address (aa:bb:cc:dd:ee:ff)\n";
      return kExitUsage;
    }
  }
  // The file is read before any search, so a damaged or unreadable file ends the command without
  // network traffic.
  const Result<ConfigurationBackup> backup = ReadBackupFile(file);
  if (!backup) {
    call.err << "devicectl: " << backup.reason() << "; nothing sent\n";
    return kExitFailure;
  }
  // Without --to, the MAC stored in the backup names the target.
  const std::string mac = to.value_or(backup->mac);

  CDeviceCommand command(call);
  // Every device's address is wanted, so that none is given to another.
  if (!command.Open({mac}, kWholeSegmentSearch)) return command.ExitStatus();
  // When the device was not found, Open has already set the exit status.
  if (command.targets().empty()) return command.ExitStatus();
  CCommandSession& session = command.session();
  std::vector<std::string> storedIps;
  // If the addresses cannot be read, the plan is made against an empty list, so no stored device
  // is seen as holding the saved address.
  if (const Status read = session.store().GetAllIps(storedIps); !read) {
    LogWarning(read, "cannot read the addresses of the stored devices");
    storedIps.clear();
  }
  // Only one MAC was asked for, so the first target is the only one.
  const CommandTarget& target = command.targets().front();
  const RestorePlan plan = PlanRestore(*backup, target.device, target.record, storedIps);
  if (!plan.failure.empty()) {
    call.err << "devicectl: " << mac << ": " << plan.failure << "; nothing sent\n";
    return kExitFailure;
  }
  const bool dryRun = arguments.Has("--dry-run");
  PrintPlan(session, target, plan, dryRun);
  if (dryRun) return command.ExitStatus();
  // A span of the single planned configuration; sending and waiting for acknowledgements happen in
  // SendSaves.
  SendSaves(session, {&plan.configuration, 1});
  return command.ExitStatus();
}

}  // namespace

// The help text promises mode 0600 files and a replaced file of the same name; both depend on
// WriteBackupFile.
const DevicectlCommand kBackupCommand = {
    "backup",
    "backup MAC... --out DIR",
    "save the devices' configurations to files",
    "Usage: devicectl backup MAC... --out DIR [--search-seconds N]\n"
    "Saves each device's configuration to its own file in DIR, named after its\n"
    "MAC (00-11-22-33-44-55.json): the model, the firmware version, and every\n"
    "setting the device management dialog and the bridge wizard edit, as JSON.\n"
    "The files hold the devices' keys in clear: they are readable by their owner\n"
    "alone (mode 0600), and DIR is made so when it does not exist. A file of the\n"
    "same name is replaced.\n"
    "  --out DIR   the folder for the files\n",
    "--out",
    "",
    true,
    RunBackup,
};

const DevicectlCommand kRestoreCommand = {
    "restore",
    "restore FILE [--to MAC] [--dry-run]",
    "put a saved configuration back onto a device",
    "Usage: devicectl restore FILE [--to MAC] [--dry-run] [--search-seconds N]\n"
    "Puts the configuration saved by devicectl backup in FILE back onto its own\n"
    "device, or with --to onto another device of the same model, such as its\n"
    "replacement. It is saved as the device management dialog saves: the\n"
    "dialog's checks run, and only what differs is sent (set_name, set_wireless,\n"
    "set_reboot_schedule, set_vlan, set_ip), each acknowledgement awaited. The\n"
    "plan is printed first, every field that changes as column: old -> new.\n"
    "Settings the device's operation mode takes from elsewhere (the radio of a\n"
    "station, the VLAN outside AP mode) are kept and listed, addresses saved\n"
    "from a device on DHCP are kept, and the bridge link is not sent: pair the\n"
    "device with devicectl bridge.\n"
    "Nothing is sent when the file is damaged, of a newer format or of another\n"
    "model, when a check fails, or when the saved address is held by another\n"
    "device devicectl knows.\n"
    "  --to MAC    restore onto this device instead of the one the file names\n"
    "  --dry-run   print that plan and send nothing\n",
    "--to",
    "--dry-run",
    true,
    RunRestore,
};
