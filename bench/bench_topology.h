/*
 * BenchNetwork builds every record in one pass: each access point (work mode 1) is followed by its
 * stations (mode 2), whose bridge_mac copies that access point's ssid_mac, then come the orphan
 * stations, then the devices of modes 3 to 7. A running number gives each record both its mac text
 * and its ssid_mac, so no two records share either. The fixed-seed shuffle mixes the kinds while
 * giving the same order on every run.
 */
#pragma once
// A made-up network for the benchmarks of the link match and the upgrade
// waves: access points with their stations bridged to them, stations whose
// access point is absent, and devices of other modes, shuffled.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "model/ap_info_stu.h"
#include "model/record_text.h"

struct BenchTopology {
  int accessPoints = 0;
  int stationsEach = 0;
  int orphans = 0;
  // Must be above zero whenever orphans is, since it is the divisor of o % absentAccessPoints.
  int absentAccessPoints = 0;  // the orphans name these in turn
  int others = 0;
};

// The low 24 bits of number, high byte first: number 300 gives first, 28, 00, 00, 01, 2c; numbers
// past 0xffffff wrap.
inline void SetBenchMac(uint8_t mac[6], uint8_t first, int number) {
  const uint8_t bytes[6] = {first,
                            0x28,
                            0,
                            static_cast<uint8_t>(number >> 16),
                            static_cast<uint8_t>(number >> 8),
                            static_cast<uint8_t>(number)};
  std::memcpy(mac, bytes, 6);
}

inline std::vector<ap_info_stu> BenchNetwork(const BenchTopology& topology) {
  std::vector<ap_info_stu> records;
  // The exact record count, so emplace_back never reallocates and the references that add returns
  // stay valid.
  records.reserve(static_cast<std::size_t>(topology.accessPoints * (1 + topology.stationsEach) +
                                           topology.orphans + topology.others));
  int number = 0;
  // Number 0x010203 gives the mac "02:28:00:01:02:03" and an ssid_mac starting 0x06 with the same
  // last three bytes.
  const auto add = [&](uint8_t workMode) -> ap_info_stu& {
    ap_info_stu& record = records.emplace_back();
    std::snprintf(record.mac, sizeof record.mac, "02:28:00:%02x:%02x:%02x", (number >> 16) & 0xff,
                  (number >> 8) & 0xff, number & 0xff);
    SetBenchMac(record.ssid_mac, 0x06, number++);
    record.work_mode = workMode;
    return record;
  };
  for (int a = 0; a < topology.accessPoints; ++a) {
    uint8_t wireless[6];
    std::memcpy(wireless, add(1).ssid_mac, 6);
    for (int s = 0; s < topology.stationsEach; ++s) {
      ap_info_stu& station = add(2);
      std::memcpy(station.bridge_mac, wireless, 6);
      SetAreaText(station.bridge_ssid, station.bridge_ssid_len, "Site");
    }
  }
  for (int o = 0; o < topology.orphans; ++o) {
    ap_info_stu& station = add(2);
    // The first byte 0x0a never matches the 0x06 of any ssid_mac, so these stations find no access
    // point; with 1,000 orphans and 1,000 absent ones each absent MAC is named once.
    SetBenchMac(station.bridge_mac, 0x0a, o % topology.absentAccessPoints);
    SetAreaText(station.bridge_ssid, station.bridge_ssid_len, "Lost");
  }
  for (int x = 0; x < topology.others; ++x) add(static_cast<uint8_t>(3 + x % 5));
  std::shuffle(records.begin(), records.end(), std::mt19937(28));
  return records;
}
