/*
 * Every matched device gets a role. The run's distinct, in-range indices are split into linked
 * stations, other stations, others and access points. These are packed into waves of at most
 * waveSize. An access point whose own station sits in the still-open last station wave is moved to
 * a wave after it.
 */
#include "operations/wave_plan.h"

#include <algorithm>

namespace {

enum class Role : unsigned char { kOther, kStation, kAccessPoint };

}  // namespace

std::vector<std::vector<std::size_t>> PlanWaves(const LinkMatch& links,
                                                std::span<const std::size_t> run,
                                                std::size_t waveSize) {
  waveSize = std::max<std::size_t>(waveSize, 1);
  const std::size_t count = links.accessPointOf.size();
  std::vector<Role> role(count, Role::kOther);
  for (const AccessPointLinks& ap : links.accessPoints) role[ap.accessPoint] = Role::kAccessPoint;
  for (const OrphanStation& orphan : links.orphans) role[orphan.station] = Role::kStation;
  // This pass runs last, so a device with a known access point is a station even when it is also
  // listed as an access point or an orphan.
  for (std::size_t i = 0; i < count; ++i) {
    if (links.accessPointOf[i]) role[i] = Role::kStation;
  }

  std::vector<bool> inRun(count, false);
  std::vector<std::size_t> linkedStations, otherStations, others, accessPoints;
  for (const std::size_t i : run) {
    if (i >= count || inRun[i]) continue;
    inRun[i] = true;
  }
  std::vector<bool> placed(count, false);
  for (const std::size_t i : run) {
    if (i >= count || placed[i]) continue;
    placed[i] = true;
    switch (role[i]) {
      case Role::kStation:
        (links.accessPointOf[i] && inRun[*links.accessPointOf[i]] ? linkedStations : otherStations)
            .push_back(i);
        break;
      case Role::kAccessPoint:
        accessPoints.push_back(i);
        break;
      case Role::kOther:
        others.push_back(i);
        break;
    }
  }

  std::vector<std::vector<std::size_t>> waves;
  const auto add = [&](std::size_t device) {
    if (waves.empty() || waves.back().size() >= waveSize) waves.emplace_back();
    waves.back().push_back(device);
  };
  for (const auto* group : {&linkedStations, &otherStations, &others}) {
    for (const std::size_t device : *group) add(device);
  }

  // Access points fill up the last wave when none of their stations is in it;
  // the others start the waves after it.
  const std::size_t lastStationWave = waves.empty() ? 0 : waves.size() - 1;
  std::vector<std::size_t> deferred;
  const auto stationInWave = [&](std::size_t ap, std::size_t wave) {
    if (waves.empty()) return false;
    return std::any_of(waves[wave].begin(), waves[wave].end(),
                       [&](std::size_t device) { return links.accessPointOf[device] == ap; });
  };
  for (const std::size_t ap : accessPoints) {
    const bool lastWaveOpen =
        !waves.empty() && waves.size() - 1 == lastStationWave && waves.back().size() < waveSize;
    // With waveSize 10 and eight stations in wave 0, access point A (owning one of them) is
    // deferred, while B (owning none) joins wave 0, which then holds 9.
    if (lastWaveOpen && stationInWave(ap, lastStationWave)) {
      deferred.push_back(ap);
    } else {
      add(ap);
    }
  }
  // Deferred access points go after every station's wave.
  if (!deferred.empty() && waves.size() - 1 == lastStationWave) waves.emplace_back();
  for (const std::size_t ap : deferred) add(ap);
  return waves;
}
