// Wave planning figures for an upgrade of 10,000 devices, each the median of
// several runs, as wall time and as the process's CPU time:
//   waves_match_plan_ms   the records read for their links, the stations
//                         matched to their access points, and the waves
//                         planned (target: under 50 ms)
//   waves_plan_ms         the waves alone, from a finished match
// The network: 1,000 access points with 7 stations each, 1,000 stations of
// absent access points and 1,000 devices of other modes, shuffled.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <numeric>
#include <random>
#include <vector>

#include "bench/bench_figures.h"
#include "model/ap_info_stu.h"
#include "model/record_text.h"
#include "operations/link_match.h"
#include "operations/wave_plan.h"

namespace {

constexpr int kAccessPoints = 1000;
constexpr int kStationsEach = 7;
constexpr int kOrphans = 1000;
constexpr int kOthers = 1000;
constexpr int kRuns = 9;
constexpr double kTargetMilliseconds = 50.0;

void SetMac(uint8_t mac[6], uint8_t first, int number) {
  const uint8_t bytes[6] = {first,
                            0x27,
                            0,
                            static_cast<uint8_t>(number >> 16),
                            static_cast<uint8_t>(number >> 8),
                            static_cast<uint8_t>(number)};
  std::memcpy(mac, bytes, 6);
}

std::vector<ap_info_stu> Network() {
  std::vector<ap_info_stu> records;
  int number = 0;
  const auto add = [&](uint8_t workMode) -> ap_info_stu& {
    ap_info_stu& record = records.emplace_back();
    std::snprintf(record.mac, sizeof record.mac, "02:27:00:%02x:%02x:%02x", (number >> 16) & 0xff,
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
  for (int o = 0; o < kOrphans; ++o) SetMac(add(2).bridge_mac, 0x0a, o);
  for (int x = 0; x < kOthers; ++x) add(static_cast<uint8_t>(3 + x % 5));
  std::shuffle(records.begin(), records.end(), std::mt19937(27));
  return records;
}

}  // namespace

int main() {
  const std::vector<ap_info_stu> records = Network();
  std::vector<std::size_t> run(records.size());
  std::iota(run.begin(), run.end(), 0);

  Timing whole, planOnly;
  std::size_t waveCount = 0;
  for (int i = 0; i < kRuns; ++i) {
    whole.Measure([&] {
      std::vector<LinkDevice> devices;
      devices.reserve(records.size());
      for (const ap_info_stu& record : records) devices.push_back(LinkDeviceOf(record));
      waveCount = PlanWaves(MatchLinks(devices), run).size();
    });
  }
  std::vector<LinkDevice> devices;
  devices.reserve(records.size());
  for (const ap_info_stu& record : records) devices.push_back(LinkDeviceOf(record));
  const LinkMatch links = MatchLinks(devices);
  for (int i = 0; i < kRuns; ++i) {
    planOnly.Measure([&] { waveCount = PlanWaves(links, run).size(); });
  }
  std::printf("waves_devices %zu\n", records.size());
  std::printf("waves_count %zu\n", waveCount);
  whole.PrintMilliseconds("waves_match_plan_ms");
  planOnly.PrintMilliseconds("waves_plan_ms");
  if (Median(whole.wall) >= kTargetMilliseconds) {
    std::fprintf(stderr, "waves_match_plan_ms is over the target of %.0f ms\n",
                 kTargetMilliseconds);
    return 1;
  }
  return 0;
}
