/*
 * Tests MatchLinks, which pairs each station with the access point whose wireless MAC its bridge
 * MAC names. Stations left unmatched become orphans, and the remaining devices become others.
 * Describe turns a match into short text using the devices' names and checks that accessPointOf
 * agrees with every grouping. GroupOrphans collects orphans by the access point they name, and
 * LinkDeviceOf builds a LinkDevice from a stored record.
 */
#include "operations/link_match.h"

#include <gtest/gtest.h>

#include <cstring>

#include "model/record_text.h"

namespace {

// A device by name: "ap1" access points, "st1" stations, the rest others.
struct Named {
  // name is only used in Describe's text; MatchLinks never sees it.
  std::string name;
  LinkDevice device;
};

// An access point with a fixed device MAC and mode 1 by default. It has the given wireless MAC and
// an empty bridge MAC and SSID.
LinkDevice Ap(const std::string& wirelessMac, int workMode = 1) {
  return {"02:00:00:00:00:01", workMode, wirelessMac, "", ""};
}
// A station in mode 2. Its own wireless MAC defaults to one that no Ap in these cases uses.
LinkDevice Station(const std::string& bridgeMac, const std::string& ssid = "",
                   const std::string& wirelessMac = "06:00:00:00:ff:01") {
  return {"02:00:00:00:00:02", 2, wirelessMac, bridgeMac, ssid};
}

// The match as text: "ap(st,st) ap()" / "orphan:st=MAC" / "other:name".
std::string Describe(const std::vector<Named>& devices) {
  // The match's indexes are positions in this list, which is why devices[index].name can label
  // them.
  std::vector<LinkDevice> list;
  list.reserve(devices.size());
  for (const Named& named : devices) list.push_back(named.device);
  const LinkMatch match = MatchLinks(list);
  std::string text;
  for (const AccessPointLinks& ap : match.accessPoints) {
    text += devices[ap.accessPoint].name + "(";
    for (std::size_t s = 0; s < ap.stations.size(); ++s) {
      text += (s ? "," : "") + devices[ap.stations[s]].name;
      // A station listed under an access point must map back to that same access point through
      // accessPointOf.
      EXPECT_EQ(match.accessPointOf[ap.stations[s]], ap.accessPoint);
    }
    text += ") ";
  }
  for (const OrphanStation& orphan : match.orphans) {
    text += "orphan:" + devices[orphan.station].name + "=" + orphan.bridgeMac + "/" +
            orphan.bridgeSsid + " ";
    EXPECT_FALSE(match.accessPointOf[orphan.station]);
  }
  for (const std::size_t other : match.others) text += "other:" + devices[other].name + " ";
  // Drops the single trailing space that each entry leaves.
  if (!text.empty()) text.pop_back();
  return text;
}

TEST(LinkMatch, MatchesEachStationToTheAccessPointWhoseWirelessMacItNames) {
  struct Case {
    const char* what;
    std::vector<Named> devices;
    std::string expected;
  };
  // The cases show several rules. MACs compare without regard to case or separator. Modes 5 and 7
  // both become access points only once a station names them. An access point with no stations
  // still appears as "()". When a wireless MAC is repeated, only the first device can take
  // stations.
  const std::vector<Case> cases = {
      {"case and separators do not matter",
       {{"st1", Station("06:AA:BB:CC:DD:01")},
        {"ap1", Ap("06:aa:bb:cc:dd:01")},
        {"st2", Station("06-aa-bb-cc-dd-01")}},
       "ap1(st1,st2)"},
      {"two access points with one SSID are told apart by MAC",
       {{"apA", Ap("06:00:00:00:00:0a")},
        {"apB", Ap("06:00:00:00:00:0b")},
        {"stB", Station("06:00:00:00:00:0b", "Site-1")},
        {"stA", Station("06:00:00:00:00:0a", "Site-1")}},
       "apA(stA) apB(stB)"},
      {"a station whose access point is missing names it",
       {{"ap1", Ap("06:00:00:00:00:01")}, {"lost", Station("0A:00:00:00:00:09", "Lost-1")}},
       "ap1() orphan:lost=0A:00:00:00:00:09/Lost-1"},
      {"a station, or the station itself, is no access point",
       {{"st1", Station("06:00:00:00:00:07", "", "06:00:00:00:00:07")},
        {"st2", Station("06:00:00:00:00:07")}},
       "orphan:st1=06:00:00:00:00:07/ orphan:st2=06:00:00:00:00:07/"},
      {"an unreadable or empty bridge MAC names nothing",
       {{"ap0", Ap("00:00:00:00:00:00")},
        {"st1", Station("00:00:00:00:00:00")},
        {"st2", Station("06:00:00:00:00")},
        {"st3", Station("06:00:00:00:00:0g")}},
       "ap0() orphan:st1=00:00:00:00:00:00/ orphan:st2=06:00:00:00:00/ "
       "orphan:st3=06:00:00:00:00:0g/"},
      {"a device of another mode is an access point once a station names it",
       {{"p2mp", Ap("06:00:00:00:00:05", 5)},
        {"router", Ap("06:00:00:00:00:07", 7)},
        {"st", Station("06:00:00:00:00:05")}},
       "p2mp(st) other:router"},
      {"the first device keeps a wireless MAC given twice",
       {{"ap1", Ap("06:00:00:00:00:01")},
        {"ap2", Ap("06:00:00:00:00:01")},
        {"st", Station("06:00:00:00:00:01")}},
       "ap1(st) ap2()"},
      {"an empty list", {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(c.devices), c.expected) << c.what;
}

TEST(LinkMatch, GroupsOrphansByTheAccessPointTheyName) {
  // Orphans group by bridge MAC, read without regard to case or separator, together with the SSID.
  // Stations 0 and 2 share a group shown with the first spelling, station 3 names the same MAC
  // with another SSID and stands alone, and the two unreadable MACs group by equal text.
  const std::vector<OrphanStation> orphans = {
      {0, "0a:00:00:00:00:01", "Lost-1"}, {1, "0a:00:00:00:00:02", "Lost-2"},
      {2, "0A-00-00-00-00-01", "Lost-1"}, {3, "0a:00:00:00:00:01", "Other"},
      {4, "not a mac", "Lost-1"},         {5, "not a mac", "Lost-1"},
  };
  std::string text;
  for (const MissingAccessPoint& group : GroupOrphans(orphans)) {
    text += group.bridgeMac + "/" + group.bridgeSsid + "(";
    for (const std::size_t station : group.stations) text += std::to_string(station);
    text += ") ";
  }
  EXPECT_EQ(text,
            "0a:00:00:00:00:01/Lost-1(02) 0a:00:00:00:00:02/Lost-2(1) "
            "0a:00:00:00:00:01/Other(3) not a mac/Lost-1(45) ");
}

TEST(LinkMatch, ReadsTheRecordsFields) {
  // The record's ssid_mac becomes the wireless MAC and its bridge_mac the bridge MAC. MacKey packs
  // the six bytes in order, so 06 01 00 00 00 05 gives 0x060100000005.
  ap_info_stu record{};
  SetTerminatedText(record.mac, "02:01:00:00:00:05");
  record.work_mode = 2;
  const uint8_t wireless[6] = {0x06, 1, 0, 0, 0, 5};
  const uint8_t bridge[6] = {0x06, 0xab, 0, 0, 0, 1};
  std::memcpy(record.ssid_mac, wireless, 6);
  std::memcpy(record.bridge_mac, bridge, 6);
  // A UTF-8 bridge SSID has to come through LinkDeviceOf unchanged.
  SetAreaText(record.bridge_ssid, record.bridge_ssid_len, "园区无线");
  const LinkDevice device = LinkDeviceOf(record);
  EXPECT_EQ(device.mac, "02:01:00:00:00:05");
  EXPECT_EQ(device.workMode, 2);
  EXPECT_EQ(MacKey(device.wirelessMac), 0x060100000005u);
  EXPECT_EQ(MacKey(device.bridgeMac), 0x06ab00000001u);
  EXPECT_EQ(device.bridgeSsid, "园区无线");
}

}  // namespace
