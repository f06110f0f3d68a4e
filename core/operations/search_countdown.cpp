/*
 * Half-second ticks drive a closing device search: its plan ends at the last tick's time, and each
 * Advance moves the search to the new tick's time until the tick reaches the total.
 */
#include "operations/search_countdown.h"

#include <algorithm>
#include <utility>

namespace {

CDeviceSearch::Duration TickTime(int tick) {
  return CDeviceSearch::Duration(static_cast<long long>(tick) * SearchCountdown::kTickMs);
}

}  // namespace

// With 15 s the total is 30 ticks and the plan ends at 30 × kTickMs; negative seconds give 0
// ticks, and no search is planned unless one is wanted.
SearchCountdown::SearchCountdown(int seconds, bool searchWanted, int searches,
                                 DeviceSearchSteps steps)
    : total_(2 * std::max(0, seconds)),
      search_(std::move(steps),
              DeviceSearchPlan::Closing(TickTime(total_), searchWanted ? searches : 0,
                                        CDeviceSearch::Duration::zero(),
                                        SearchOpening::kReleaseAnnounced)) {}

void SearchCountdown::Reset() {
  tick_ = 1;
  finished_ = false;
  search_.Reset();
}

bool SearchCountdown::Advance() {
  if (finished_) return false;
  ++tick_;
  search_.AdvanceTo(TickTime(tick_));
  finished_ = tick_ >= total_;
  return finished_;
}
