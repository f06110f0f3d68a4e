/*
 * Checks PrintLinksTable and PrintLinksJson on one small network built in memory. Devices are
 * grouped so that each access point comes with the stations whose bridge_mac equals its wireless
 * MAC. Stations whose access point is not in the list follow, one group for each bridge MAC they
 * share. All other devices come last. The table escapes names and ends with a count line. The JSON
 * keeps names exact and is parsed back with ParseJson to check the same tree. An empty device list
 * must still give all three groups, each empty.
 */
#include "cli/links_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "model/device_text.h"
#include "model/record_text.h"
#include "util/json_reader.h"

namespace {

// work_mode values as these tests use them; a router lands among the other devices.
constexpr int kAccessPoint = 1, kStation = 2, kRouter = 7;

ap_info_stu Device(int number, int workMode, const std::string& name) {
  ap_info_stu d{};
  std::snprintf(d.mac, sizeof d.mac, "02:27:00:00:00:%02x", number);
  const uint8_t ip[4] = {10, 77, 1, static_cast<uint8_t>(number)};
  std::memcpy(d.ip, ip, 4);
  const uint8_t wireless[6] = {0x06, 0x27, 0, 0, 0, static_cast<uint8_t>(number)};
  std::memcpy(d.ssid_mac, wireless, 6);
  d.work_mode = static_cast<uint8_t>(workMode);
  // Status 1, shown through StatusText(1) in the JSON check.
  d.ap_status = 1;
  d.channel = 36;
  SetAreaText(d.ap_name, d.ap_name_len, name);
  return d;
}

// A station links to an access point by carrying that access point's wireless MAC as bridge_mac,
// along with the SSID it joined.
ap_info_stu StationOf(int number, const std::string& name, const uint8_t apWirelessMac[6],
                      const std::string& ssid) {
  ap_info_stu d = Device(number, kStation, name);
  std::memcpy(d.bridge_mac, apWirelessMac, 6);
  SetAreaText(d.bridge_ssid, d.bridge_ssid_len, ssid);
  return d;
}

// An access point with two stations (its name with an escape sequence), two
// stations of one absent access point, one of another, and a router.
std::vector<ap_info_stu> Network() {
  std::vector<ap_info_stu> devices;
  // The router comes first and a station comes before its access point, so the grouping in the
  // output cannot come from input order alone.
  devices.push_back(Device(9, kRouter, "gateway"));
  ap_info_stu ap = Device(1, kAccessPoint, "roof\x1b[31m");
  SetAreaText(ap.ssid, ap.ssid_len, "Site-1");
  devices.push_back(StationOf(2, "st-a", ap.ssid_mac, "Site-1"));
  devices.push_back(ap);
  devices.push_back(StationOf(3, "st-b", ap.ssid_mac, "Site-1"));
  // Neither MAC belongs to any listed device. Two stations name the first MAC and one names the
  // second.
  const uint8_t absent[6] = {0x0a, 0, 0, 0, 0, 0x44};
  const uint8_t other[6] = {0x0a, 0, 0, 0, 0, 0x55};
  devices.push_back(StationOf(4, "lost-a", absent, "Lost-1"));
  devices.push_back(StationOf(5, "lost-b", other, "Lost-2"));
  devices.push_back(StationOf(6, "lost-c", absent, "Lost-1"));
  return devices;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // Trailing blanks from column padding are trimmed first, so lines compare exactly.
    lines.push_back(line);
  }
  return lines;
}

TEST(LinksText, TableShowsEachAccessPointThenTheMissingOnesThenTheRest) {
  std::ostringstream out;
  PrintLinksTable(Network(), out);
  const std::vector<std::string> lines = Lines(out.str());
  // The first column of each line, up to its first two blanks after text.
  std::vector<std::string> firstColumn;
  // A station's first column keeps its two-blank indent, because the search for the end starts
  // after the first non-blank.
  for (const std::string& line : lines) {
    const std::size_t text = line.find_first_not_of(' ');
    firstColumn.push_back(line.substr(0, line.find("  ", text)));
  }
  ASSERT_FALSE(firstColumn.empty());
  // The last line is the count summary, which is checked on its own.
  firstColumn.pop_back();
  EXPECT_EQ(firstColumn,
            (std::vector<std::string>{
                "Name", "roof\\e[31m", "  st-a", "  st-b", "access point not found", "  lost-a",
                "  lost-c", "access point not found", "  lost-b", "other devices", "  gateway"}))
      << out.str();
  EXPECT_EQ(lines.back(),
            "1 access point, 2 linked stations, 3 stations without their access point, 1 other "
            "device");
  // No raw escape byte reaches the table; the name shows as \e[31m instead.
  EXPECT_EQ(out.str().find('\x1b'), std::string::npos);
  // The access point's row: its address, MAC, channel and SSID.
  EXPECT_NE(lines[1].find("10.77.1.1"), std::string::npos);
  EXPECT_NE(lines[1].find("02:27:00:00:00:01"), std::string::npos);
  EXPECT_NE(lines[1].find("36"), std::string::npos);
  EXPECT_NE(lines[1].find("Site-1"), std::string::npos);
  // A missing access point's row: the MAC and SSID its stations name.
  EXPECT_NE(lines[4].find("0a:00:00:00:00:44"), std::string::npos) << lines[4];
  EXPECT_NE(lines[4].find("Lost-1"), std::string::npos) << lines[4];
}

TEST(LinksText, JsonHasTheSameTreeWithTheExactTexts) {
  std::ostringstream out;
  PrintLinksJson(Network(), out);
  const Result<JsonValue> parsed = ParseJson(out.str());
  ASSERT_TRUE(parsed) << parsed.reason() << "\n" << out.str();
  const JsonValue* accessPoints = parsed->Find("access_points");
  const JsonValue* missing = parsed->Find("access_point_not_found");
  const JsonValue* others = parsed->Find("others");
  ASSERT_TRUE(accessPoints && missing && others) << out.str();

  ASSERT_EQ(accessPoints->items.size(), 1u);
  const JsonValue& ap = accessPoints->items[0];
  // Unlike the table, the JSON keeps the escape byte exactly, as JSON string escaping allows.
  EXPECT_EQ(ap.Find("name")->text, "roof\x1b[31m");
  EXPECT_EQ(ap.Find("ip")->text, "10.77.1.1");
  EXPECT_EQ(ap.Find("mac")->text, "02:27:00:00:00:01");
  EXPECT_EQ(ap.Find("channel")->Integer(0, 255), 36);
  EXPECT_EQ(ap.Find("ssid")->text, "Site-1");
  const JsonValue* stations = ap.Find("stations");
  ASSERT_TRUE(stations);
  ASSERT_EQ(stations->items.size(), 2u);
  EXPECT_EQ(stations->items[0].Find("mac")->text, "02:27:00:00:00:02");
  EXPECT_EQ(stations->items[1].Find("name")->text, "st-b");
  // The status is given as StatusText's wording, not as the raw number.
  EXPECT_EQ(stations->items[1].Find("status")->text, StatusText(1));

  ASSERT_EQ(missing->items.size(), 2u);
  EXPECT_EQ(missing->items[0].Find("bridge_mac")->text, "0a:00:00:00:00:44");
  EXPECT_EQ(missing->items[0].Find("bridge_ssid")->text, "Lost-1");
  // Both stations naming the 0x44 MAC share one group, in the order they were added.
  ASSERT_EQ(missing->items[0].Find("stations")->items.size(), 2u);
  EXPECT_EQ(missing->items[0].Find("stations")->items[1].Find("name")->text, "lost-c");
  EXPECT_EQ(missing->items[1].Find("stations")->items[0].Find("name")->text, "lost-b");

  ASSERT_EQ(others->items.size(), 1u);
  EXPECT_EQ(others->items[0].Find("name")->text, "gateway");
  // Other devices keep work_mode as a number, here 7.
  EXPECT_EQ(others->items[0].Find("work_mode")->Integer(0, 255), kRouter);
}

TEST(LinksText, NoDevicesIsAnEmptyTree) {
  std::ostringstream table, json;
  PrintLinksTable({}, table);
  PrintLinksJson({}, json);
  // The summary uses plural nouns for zero counts.
  EXPECT_EQ(Lines(table.str()).back(),
            "0 access points, 0 linked stations, 0 stations without their access point, 0 "
            "other devices");
  const Result<JsonValue> parsed = ParseJson(json.str());
  ASSERT_TRUE(parsed) << parsed.reason();
  for (const char* name : {"access_points", "access_point_not_found", "others"}) {
    ASSERT_TRUE(parsed->Find(name)) << name;
    EXPECT_TRUE(parsed->Find(name)->items.empty()) << name;
  }
}

}  // namespace
