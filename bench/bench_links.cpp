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
#include <vector>

#include "bench/bench_figures.h"
#include "bench/bench_topology.h"
#include "model/ap_info_stu.h"
#include "operations/link_match.h"

namespace {

constexpr int kAccessPoints = 4900;
constexpr int kStationsEach = 9;
constexpr int kOrphans = 500;
constexpr int kAbsentAccessPoints = 100;
constexpr int kOthers = 500;
constexpr int kRuns = 9;
constexpr double kTargetMilliseconds = 100.0;

}  // namespace

int main() {
  const std::vector<ap_info_stu> records =
      BenchNetwork({kAccessPoints, kStationsEach, kOrphans, kAbsentAccessPoints, kOthers});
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
