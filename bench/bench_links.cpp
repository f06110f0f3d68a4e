// The link match of devicectl links and the Device links page over 50,000
// devices, the median of several runs, as wall time and as the process's CPU
// time:
//   links_match_ms   the records read for their links, each station matched
//                    to its access point and the orphans grouped by the
//                    access point they name (target: under 100 ms)
// The network: 4,900 access points with 9 stations each, 500 stations of
// 100 absent access points and 500 devices of other modes, shuffled.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "bench/bench_figures.h"
#include "model/ap_info_stu.h"
#include "model/record_text.h"
#include "operations/link_match.h"

namespace {

constexpr int kAccessPoints = 4900;
constexpr int kStationsEach = 9;
constexpr int kOrphans = 500;
constexpr int kAbsentAccessPoints = 100;
constexpr int kOthers = 500;
constexpr int kRuns = 9;
constexpr double kTargetMilliseconds = 100.0;

void SetMac(uint8_t mac[6], uint8_t first, int number) {
  const uint8_t bytes[6] = {first,
                            0x28,
                            0,
                            static_cast<uint8_t>(number >> 16),
                            static_cast<uint8_t>(number >> 8),
                            static_cast<uint8_t>(number)};
  std::memcpy(mac, bytes, 6);
}

std::vector<ap_info_stu> Network() {
  std::vector<ap_info_stu> records;
  records.reserve(kAccessPoints * (1 + kStationsEach) + kOrphans + kOthers);
  int number = 0;
  const auto add = [&](uint8_t workMode) -> ap_info_stu& {
    ap_info_stu& record = records.emplace_back();
    std::snprintf(record.mac, sizeof record.mac, "02:28:00:%02x:%02x:%02x", (number >> 16) & 0xff,
                  (number >> 8) & 0xff, number & 0xff);
    SetMac(record.ssid_mac, 0x06, number++);
    record.work_mode = workMode;
    return record;
  };
  for (int a = 0; a < kAccessPoints; ++a) {
    uint8_t wireless[6];
    std::memcpy(wireless, add(1).ssid_mac, 6);
    for (int s = 0; s < kStationsEach; ++s) {
      ap_info_stu& station = add(2);
      std::memcpy(station.bridge_mac, wireless, 6);
      SetAreaText(station.bridge_ssid, station.bridge_ssid_len, "Site");
    }
  }
  for (int o = 0; o < kOrphans; ++o) {
    ap_info_stu& station = add(2);
    SetMac(station.bridge_mac, 0x0a, o % kAbsentAccessPoints);
    SetAreaText(station.bridge_ssid, station.bridge_ssid_len, "Lost");
  }
  for (int x = 0; x < kOthers; ++x) add(static_cast<uint8_t>(3 + x % 5));
  std::shuffle(records.begin(), records.end(), std::mt19937(28));
  return records;
}

}  // namespace

int main() {
  const std::vector<ap_info_stu> records = Network();
  Timing match;
  std::size_t accessPoints = 0, missing = 0;
  for (int i = 0; i < kRuns; ++i) {
    match.Measure([&] {
      const LinkMatch links = MatchRecordLinks(records);
      accessPoints = links.accessPoints.size();
      missing = GroupOrphans(links.orphans).size();
    });
  }
  std::printf("links_devices %zu\n", records.size());
  std::printf("links_access_points %zu\n", accessPoints);
  std::printf("links_missing_access_points %zu\n", missing);
  match.PrintMilliseconds("links_match_ms");
  if (accessPoints != kAccessPoints || missing != kAbsentAccessPoints) {
    std::fprintf(stderr, "the match found %zu access points and %zu missing ones\n", accessPoints,
                 missing);
    return 1;
  }
  if (Median(match.wall) >= kTargetMilliseconds) {
    std::fprintf(stderr, "links_match_ms is over the target of %.0f ms\n", kTargetMilliseconds);
    return 1;
  }
  return 0;
}
