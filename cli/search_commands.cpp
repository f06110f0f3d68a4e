// devicectl adapters and search: the local adapters as the engine sees them,
// and the devices a search finds.

#include <algorithm>
#include <string>

#include "cli/command_table.h"
#include "cli/device_json.h"
#include "cli/devicectl_resources.h"
#include "cli/found_devices.h"
#include "cli/json_array.h"
#include "cli/last_search.h"
#include "cli/terminal_text.h"
#include "cli/text_table.h"
#include "model/device_text.h"
#include "model/record_text.h"
#include "operations/reach_hints.h"
#include "protocol/device_engine.h"
#include "store/device_list_csv.h"
#include "store/sql_management.h"

namespace {

// The search time when --seconds is not given. ReadNumber reads into the variable that starts with
// this value.
constexpr int kDefaultSearchSeconds = 10;

// One row per device found. Name, version and SSID are cut by their own length fields, and the MAC
// by its terminator. CTextTable escapes every cell before printing.
void PrintDeviceTable(const std::vector<ap_info_stu>& devices, std::ostream& out) {
  CTextTable table(
      {"MAC", "IP", "Type", "Status", "Name", "Version", "SSID", "Channel", "Up time"});
  for (const ap_info_stu& d : devices) {
    table.AddRow({TerminatedText(d.mac), IpText(d.ip), ModelText(d.ap_type),
                  ListedStatusText(d.ap_status), AreaText(d.ap_name, d.ap_name_len),
                  AreaText(d.version, d.version_len), AreaText(d.ssid, d.ssid_len),
                  ChannelText(d.channel), UpTimeText(d.up_time)});
  }
  table.Print(out);
  // The count line under the table uses the singular only for exactly one: "1 device", but "0
  // devices" and "3 devices".
  out << devices.size() << (devices.size() == 1 ? " device\n" : " devices\n");
}

// Prints the adapter's name, MAC and description on one line, then each IPv4 address indented with
// its mask and gateway, then its DNS servers.
void PrintAdapterTable(const std::vector<HostNicsInfo>& adapters, std::ostream& out) {
  for (const HostNicsInfo& a : adapters) {
    out << TerminalText(TerminatedText(a.adapter_name)) << "  " << MacText(a.hardware_address)
        << "  " << TerminalText(TerminatedText(a.description)) << "\n";
    // The count is clamped to 0..kHostNicMaxAddresses, so a negative or too large address_count
    // never indexes outside the addresses array.
    for (int i = 0; i < std::clamp(a.address_count, 0, kHostNicMaxAddresses); ++i) {
      const HostNicAddress& address = a.addresses[i];
      out << "    " << TerminatedText(address.ip) << "/" << TerminatedText(address.mask);
      const std::string gateway = TerminatedText(address.gateway);
      // An empty gateway is left out rather than shown as a bare "via".
      if (!gateway.empty()) out << " via " << gateway;
      out << "\n";
    }
    const std::string dns1 = TerminatedText(a.dns1), dns2 = TerminatedText(a.dns2);
    // The DNS line appears only when the first server is set. The second server follows after a
    // blank only when it is set too.
    if (!dns1.empty()) out << "    DNS " << dns1 << (dns2.empty() ? "" : " " + dns2) << "\n";
  }
}

// The Status page's list with its English headers: a file exported from
// the program in English has the same columns.
std::vector<CsvColumn> StatusListColumns() {
  // The order of this list is the column order of the CSV output, and each text is that column's
  // header.
  return {{PageColumn::kName, "Location"},
          {PageColumn::kType, "Type"},
          {PageColumn::kIp, "IP"},
          {PageColumn::kMac, "MAC"},
          {PageColumn::kWorkMode, "OperationMode"},
          {PageColumn::kSsid, "SSID"},
          {PageColumn::kChannel, "Channel"},
          {PageColumn::kVersion, "Version"},
          {PageColumn::kTransparentBridge, "Transparent bridge"},
          {PageColumn::kTdma, "RV-SYNC"},
          {PageColumn::kUpTime, "Time"}};
}

int RunAdapters(const CommandCall& call) {
  // Any positional argument is a usage error. A failure to open the resources is a plain failure.
  if (!NoPositional(call.arguments, call.err)) return kExitUsage;
  if (!call.resources.Open(call.err)) return kExitFailure;
  const std::vector<HostNicsInfo> adapters = call.resources.engine().RefreshAdapters();
  if (call.arguments.Has("--json")) {
    PrintJsonArray(adapters, AdapterJson, call.out);
  } else {
    PrintAdapterTable(adapters, call.out);
  }
  // An empty list still exits with success. The hint on stderr is the only sign that no adapter
  // was found.
  if (adapters.empty()) PrintHint(NoAdapterText(), call.err);
  return kExitSuccess;
}

int RunSearch(const CommandCall& call) {
  if (!NoPositional(call.arguments, call.err)) return kExitUsage;
  // --json and --csv each choose the whole format of stdout, so giving both is refused rather than
  // letting one of them win.
  if (call.arguments.Has("--json") && call.arguments.Has("--csv")) {
    call.err << "devicectl: search prints --json or --csv, not both\n";
    return kExitUsage;
  }
  // The table and the CSV file have no key columns.
  if (call.arguments.Has("--show-keys") && !call.arguments.Has("--json")) {
    call.err << "devicectl: --show-keys applies to --json only\n";
    return kExitUsage;
  }
  int seconds = kDefaultSearchSeconds;
  // Accepts 0 to 86400 seconds, one day at most. A value outside that range stops the command with
  // a usage error.
  if (!ReadNumber(call.arguments, "--seconds", 0, 86400, seconds, call.err)) return kExitUsage;
  // A stop request ends the search early; what was found is still listed.
  const std::optional<std::vector<ap_info_stu>> found =
      SearchSegment(call, std::chrono::seconds(seconds));
  // An empty optional means the search failed. An empty list is a successful search that found no
  // device.
  if (!found) return kExitFailure;
  const std::vector<ap_info_stu>& devices = *found;
  // After a stop request the list may be partial, so it does not replace the last-search file that
  // completion reads.
  if (!call.stop.stop_requested()) {
    std::vector<std::string> macs;
    macs.reserve(devices.size());
    for (const ap_info_stu& device : devices) macs.push_back(TerminatedText(device.mac));
    // Only the shell's completion reads the list; the search has its result.
    [[maybe_unused]] const bool kept = WriteLastSearch(macs);
  }
  if (call.arguments.Has("--json")) {
    // --show-keys is the only option passed to DeviceJson. The check above already limits it to
    // --json.
    const DeviceJsonOptions options{call.arguments.Has("--show-keys")};
    PrintJsonArray(
        devices, [&](const ap_info_stu& device) { return DeviceJson(device, options); }, call.out);
  } else if (call.arguments.Has("--csv")) {
    // The CSV uses StatusListColumns, so its columns match those of a file exported from the
    // Status page.
    WriteDeviceListCsv(call.out, StatusListColumns(), devices);
  } else {
    PrintDeviceTable(devices, call.out);
  }
  return kExitSuccess;
}

}  // namespace

const DevicectlCommand kAdaptersCommand = {
    "adapters",
    "adapters [--json]",
    "the local adapters as the device engine sees them",
    "Usage: devicectl adapters [--json]\n"
    "Lists the local network adapters and IPv4 addresses the device engine uses.\n"
    "Only physical (PCI or USB) adapters count; name virtual ones in\n"
    "HOSTNICS_INCLUDE=name1,name2 to use them. Without any, says so on stderr.\n"
    "  --json   print a JSON array of adapter objects\n",
    "",
    "--json",
    false,
    RunAdapters,
};

const DevicectlCommand kSearchCommand = {
    "search",
    "search [--seconds N] [--json|--csv]",
    "search for devices for N seconds and list them",
    "Usage: devicectl search [--seconds N] [--json [--show-keys] | --csv]\n"
    "Searches the local network for devices for N seconds (default 10), sending a\n"
    "new search every 3 seconds, then lists every device found. When none\n"
    "answered, says on stderr what to check and which adapters were searched;\n"
    "the exit status is 0 all the same.\n"
    "  --seconds N   how long to search (0 to 86400)\n"
    "  --json        print a JSON array of device objects keyed by column name;\n"
    "                the WPA-PSK, WEP and RADIUS keys show as ********\n"
    "  --show-keys   print those keys in clear\n"
    "  --csv         print CSV (UTF-8 with a byte-order mark) with the columns of\n"
    "                the program's Status page\n",
    "--seconds",
    "--json --show-keys --csv",
    false,
    RunSearch,
};
