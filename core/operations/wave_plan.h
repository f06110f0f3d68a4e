#pragma once
// The order in which a network survives an upgrade of many devices, in waves
// of at most ten (the most one upgrade run takes):
//   - stations first, those whose access point is in the run before the rest,
//     then the devices that are neither stations nor access points;
//   - access points last;
//   - a station whose access point is in the run is always in an earlier
//     wave than that access point, so that no station is cut off from the
//     program while its own upgrade still needs the link.
// Within each group the devices keep the order of the run.
//
// Pure; any thread. Linear in the size of the match and the run.

#include <cstddef>
#include <span>
#include <vector>

#include "operations/link_match.h"

inline constexpr std::size_t kWaveSize = 10;

// `run` holds indices into the list that `links` was matched over (which may
// hold more devices than the run: a station whose access point is known but
// not upgraded is still a station). A repeated index counts once. Each wave
// holds at most `waveSize` (at least 1) indices; no wave is empty.
std::vector<std::vector<std::size_t>> PlanWaves(const LinkMatch& links,
                                                std::span<const std::size_t> run,
                                                std::size_t waveSize = kWaveSize);
