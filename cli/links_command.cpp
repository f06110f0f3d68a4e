// devicectl links: which station hangs on which access point, from a search
// of the whole segment.

#include <chrono>

#include "cli/command_table.h"
#include "cli/found_devices.h"
#include "cli/links_text.h"

namespace {

constexpr int kDefaultSearchSeconds = 10;

int RunLinks(const CommandCall& call) {
  if (!NoPositional(call.arguments, call.err)) return kExitUsage;
  int seconds = kDefaultSearchSeconds;
  if (!ReadNumber(call.arguments, "--search-seconds", 1, 86400, seconds, call.err)) {
    return kExitUsage;
  }
  // A station's access point may answer last: the whole time is searched.
  // A stop request ends the search early; what was found is still shown.
  const std::optional<std::vector<ap_info_stu>> found =
      SearchSegment(call, std::chrono::seconds(seconds));
  if (!found) return kExitFailure;
  const std::vector<ap_info_stu>& devices = *found;
  if (call.arguments.Has("--json")) {
    PrintLinksJson(devices, call.out);
  } else {
    PrintLinksTable(devices, call.out);
  }
  return kExitSuccess;
}

}  // namespace

const DevicectlCommand kLinksCommand = {
    "links",
    "links [--json]",
    "which station hangs on which access point",
    "Usage: devicectl links [--json] [--search-seconds N]\n"
    "Searches the local network for N seconds (default 10), then shows each\n"
    "access point (name, IP, MAC, channel, SSID) with the stations bridged to it\n"
    "under it (name, IP, MAC, status). A station names its access point by that\n"
    "AP's wireless MAC; stations that name one not found are listed under\n"
    "\"access point not found\" with the MAC and SSID they name, and every other\n"
    "device comes last. A last line counts each kind.\n"
    "  --json               print the same tree as a JSON object with the arrays\n"
    "                       access_points (each with its stations),\n"
    "                       access_point_not_found and others\n"
    "  --search-seconds N   how long to search (1 to 86400)\n",
    "--search-seconds",
    "--json",
    false,
    RunLinks,
};
