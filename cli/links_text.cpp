/*
 * Lays the link match of a device list out as a table or as JSON. Both printers call
 * MatchRecordLinks, which gives indexes into `devices`, and GroupOrphans, which groups the
 * stations whose access point is absent; every row or object is built by indexing back into the
 * span. The table indents stations and group members under a heading row and ends with a count
 * line. The JSON builds each element as one string, and PrintArray prints the three members in a
 * fixed order.
 */
#include "cli/links_text.h"

#include <string>
#include <vector>

#include "cli/device_json.h"
#include "cli/text_table.h"
#include "model/device_text.h"
#include "model/record_text.h"
#include "operations/link_match.h"

namespace {

// Stations and the devices of a group are indented under their heading.
constexpr const char* kIndent = "  ";

// Name and SSID are areas with their own length fields, not terminated texts.
std::string Name(const ap_info_stu& d) { return AreaText(d.ap_name, d.ap_name_len); }
std::string Ssid(const ap_info_stu& d) { return AreaText(d.ssid, d.ssid_len); }

// With wireless false, as for stations, the Channel and SSID cells stay empty.
std::vector<std::string> Row(const ap_info_stu& d, const std::string& indent, bool wireless) {
  return {indent + Name(d),
          IpText(d.ip),
          TerminatedText(d.mac),
          WorkModeText(d.work_mode),
          ListedStatusText(d.ap_status),
          wireless ? ChannelText(d.channel) : "",
          wireless ? Ssid(d) : ""};
}

// Plural(1, "access point", "access points") gives "1 access point"; a count of 0 gives "0 access
// points".
std::string Plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The members every device's object starts with.
std::string DeviceMembers(const ap_info_stu& d) {
  return "\"name\":" + JsonString(Name(d)) + ",\"ip\":" + JsonString(IpText(d.ip)) +
         ",\"mac\":" + JsonString(TerminatedText(d.mac)) +
         ",\"status\":" + JsonString(ListedStatusText(d.ap_status));
}

// `stations` holds indexes into `devices`; each one becomes an object of the common members only.
std::string StationsJson(std::span<const ap_info_stu> devices,
                         const std::vector<std::size_t>& stations) {
  std::string json = "[";
  for (std::size_t i = 0; i < stations.size(); ++i) {
    json += (i > 0 ? "," : "") + std::string("{") + DeviceMembers(devices[stations[i]]) + "}";
  }
  return json + "]";
}

// A member holding an array, one element a line.
void PrintArray(const char* name, const std::vector<std::string>& elements, bool last,
                std::ostream& out) {
  // For an empty array this prints ` "others": []`, then a line break when last, or a comma and a
  // line break otherwise.
  out << " " << JsonString(name) << ": [";
  for (std::size_t i = 0; i < elements.size(); ++i) {
    out << (i > 0 ? ",\n  " : "\n  ") << elements[i];
  }
  out << (elements.empty() ? "]" : "\n ]") << (last ? "\n" : ",\n");
}

}  // namespace

void PrintLinksTable(std::span<const ap_info_stu> devices, std::ostream& out) {
  const LinkMatch match = MatchRecordLinks(devices);
  const std::vector<MissingAccessPoint> missing = GroupOrphans(match.orphans);
  CTextTable table({"Name", "IP", "MAC", "Mode", "Status", "Channel", "SSID"});
  std::size_t linked = 0;
  for (const AccessPointLinks& ap : match.accessPoints) {
    table.AddRow(Row(devices[ap.accessPoint], "", true));
    // Every station of every access point adds to the linked count.
    for (const std::size_t station : ap.stations)
      table.AddRow(Row(devices[station], kIndent, false));
    linked += ap.stations.size();
  }
  for (const MissingAccessPoint& group : missing) {
    // A group heading shows the MAC and the SSID the stations name in the MAC and SSID columns.
    table.AddRow({"access point not found", "", group.bridgeMac, "", "", "", group.bridgeSsid});
    for (const std::size_t station : group.stations) {
      table.AddRow(Row(devices[station], kIndent, false));
    }
  }
  if (!match.others.empty()) {
    // The heading is added only when some device is neither an access point nor a station.
    table.AddRow({"other devices"});
    for (const std::size_t other : match.others) table.AddRow(Row(devices[other], kIndent, true));
  }
  table.Print(out);
  // Orphans are counted as stations, not groups: three stations naming two missing access points
  // count 3.
  out << Plural(match.accessPoints.size(), "access point", "access points") << ", "
      << Plural(linked, "linked station", "linked stations") << ", "
      << Plural(match.orphans.size(), "station without its access point",
                "stations without their access point")
      << ", " << Plural(match.others.size(), "other device", "other devices") << "\n";
}

void PrintLinksJson(std::span<const ap_info_stu> devices, std::ostream& out) {
  const LinkMatch match = MatchRecordLinks(devices);
  std::vector<std::string> accessPoints, missing, others;
  for (const AccessPointLinks& ap : match.accessPoints) {
    const ap_info_stu& d = devices[ap.accessPoint];
    // channel is a bare number, while the texts are JSON strings.
    accessPoints.push_back("{" + DeviceMembers(d) + ",\"channel\":" + std::to_string(d.channel) +
                           ",\"ssid\":" + JsonString(Ssid(d)) +
                           ",\"stations\":" + StationsJson(devices, ap.stations) + "}");
  }
  for (const MissingAccessPoint& group : GroupOrphans(match.orphans)) {
    missing.push_back("{\"bridge_mac\":" + JsonString(group.bridgeMac) +
                      ",\"bridge_ssid\":" + JsonString(group.bridgeSsid) +
                      ",\"stations\":" + StationsJson(devices, group.stations) + "}");
  }
  for (const std::size_t other : match.others) {
    const ap_info_stu& d = devices[other];
    // Only the other devices carry work_mode, both as a number and as its text.
    others.push_back("{" + DeviceMembers(d) + ",\"work_mode\":" + std::to_string(d.work_mode) +
                     ",\"work_mode_str\":" + JsonString(WorkModeText(d.work_mode)) +
                     ",\"channel\":" + std::to_string(d.channel) +
                     ",\"ssid\":" + JsonString(Ssid(d)) + "}");
  }
  // The members come in a fixed order, and each array is printed even when empty.
  out << "{\n";
  PrintArray("access_points", accessPoints, false, out);
  PrintArray("access_point_not_found", missing, false, out);
  PrintArray("others", others, true, out);
  out << "}\n";
}
