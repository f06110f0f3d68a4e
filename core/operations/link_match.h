#pragma once
// Which access point each station hangs on: a station (work_mode 2) names
// its access point by that AP's wireless MAC (bridge_mac = the AP's
// ssid_mac). The MAC decides, never the SSID: two access points may share
// an SSID. MAC texts are compared without regard to case or to ':' or '-'.
//
// An access point here is a device in access-point mode, or any other
// device that is not a station and that some station names. A station whose
// MAC names no device of the list (or itself) is an orphan; what it names is
// kept so that it can be shown. Every other device is among `others`.
//
// Pure functions over plain values; any thread. Linear in the number of
// devices.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/ap_info_stu.h"

// What the match reads of one device.
struct LinkDevice {
  std::string mac;          // the device's own MAC text
  int workMode = 0;         // work_mode
  std::string wirelessMac;  // ssid_mac: what its stations name
  std::string bridgeMac;    // bridge_mac: the access point a station names
  std::string bridgeSsid;   // bridge_ssid: that access point's SSID
};

LinkDevice LinkDeviceOf(const ap_info_stu& record);

struct AccessPointLinks {
  std::size_t accessPoint = 0;        // index into the matched list
  std::vector<std::size_t> stations;  // its stations, in list order
};

struct OrphanStation {
  std::size_t station = 0;
  std::string bridgeMac;  // the missing access point's MAC, as the station names it
  std::string bridgeSsid;
};

struct LinkMatch {
  std::vector<AccessPointLinks> accessPoints;  // in list order
  std::vector<OrphanStation> orphans;          // in list order
  std::vector<std::size_t> others;             // in list order
  // For each device of the list: the index of the access point it hangs on.
  std::vector<std::optional<std::size_t>> accessPointOf;
};

// The MAC as a 48-bit number; nothing for a text that is not six hex pairs
// or for the all-zero address, which names no device.
std::optional<uint64_t> MacKey(std::string_view text);

LinkMatch MatchLinks(std::span<const LinkDevice> devices);
// The match over stored records; the indices are those of `records`.
LinkMatch MatchRecordLinks(std::span<const ap_info_stu> records);

// An access point that stations name but that is not in the list: the MAC
// and SSID they name it by, and those stations in list order.
struct MissingAccessPoint {
  std::string bridgeMac;
  std::string bridgeSsid;
  std::vector<std::size_t> stations;
};

// The orphans by the access point they name, in the order each is first
// named. Stations that name one MAC (compared as MatchLinks compares it) by
// different SSIDs stay apart: either SSID may be the wrong one.
std::vector<MissingAccessPoint> GroupOrphans(std::span<const OrphanStation> orphans);
