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
#include <ctime>
#include <functional>
#include <numeric>
#include <vector>

#include "bench/bench_figures.h"
#include "bench/bench_topology.h"
#include "model/ap_info_stu.h"
#include "operations/link_match.h"
#include "operations/wave_plan.h"

namespace {

constexpr int kAccessPoints = 1000;
constexpr int kStationsEach = 7;
constexpr int kOrphans = 1000;
constexpr int kOthers = 1000;
constexpr int kRuns = 9;
constexpr double kTargetMilliseconds = 50.0;

}  // namespace

int main() {
  const std::vector<ap_info_stu> records =
      BenchNetwork({kAccessPoints, kStationsEach, kOrphans, kOrphans, kOthers});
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
