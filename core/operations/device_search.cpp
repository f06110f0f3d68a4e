/*
 * Turns a plan into an ascending list of search times when constructed, then plays it. AdvanceTo
 * makes every time up to the elapsed one due, runs the opening steps just before the first of them
 * and one search for all that fell due together, and marks the search finished once the elapsed
 * time reaches the length. Run drives AdvanceTo from the engine clock. An empty step is skipped.
 */
#include "operations/device_search.h"

#include <algorithm>
#include <utility>

#include "protocol/device_engine.h"

DeviceSearchSteps DeviceSearchSteps::Of(CDeviceEngine& engine) {
  return {[&engine] { engine.ReleaseAnnounced(); }, [&engine] { engine.DropAnnounced(); },
          [&engine] { engine.PurgeStale(); }, [&engine] { engine.RequestFreshReports(); },
          [&engine] { engine.SearchDevices(); }};
}

DeviceSearchPlan DeviceSearchPlan::Fresh(Duration length) {
  return {length, SearchOpening::kFresh, true, 0, {}};
}

DeviceSearchPlan DeviceSearchPlan::Closing(Duration length, int searches, Duration lastBeforeEnd,
                                           SearchOpening opening) {
  // A negative search count becomes zero.
  return {length, opening, false, std::max(0, searches), lastBeforeEnd};
}

namespace {

std::vector<CDeviceSearch::Duration> SearchTimes(const DeviceSearchPlan& plan) {
  std::vector<CDeviceSearch::Duration> times;
  if (plan.fromStart) {
    // A search of no length still searches once.
    times.push_back(CDeviceSearch::Duration::zero());
    // Example: length 10 s gives 0, 3, 6 and 9 s; length 9 s gives 0, 3 and 6 s, because the end
    // itself is excluded.
    for (CDeviceSearch::Duration at = CDeviceSearch::kRepeat; at < plan.length;
         at += CDeviceSearch::kRepeat) {
      times.push_back(at);
    }
    return times;
  }
  // Example: length 20 s, 3 searches, last 2 s before the end gives 12, 15 and 18 s; length 5 s, 3
  // searches, 1 s before the end gives -2 (dropped), 1 and 4 s.
  const CDeviceSearch::Duration last = plan.length - plan.lastBeforeEnd;
  for (int before = plan.closingSearches - 1; before >= 0; --before) {
    const CDeviceSearch::Duration at = last - before * CDeviceSearch::kRepeat;
    // A wait too short for all its searches makes those that fit.
    if (at >= CDeviceSearch::Duration::zero()) times.push_back(at);
  }
  return times;
}

}  // namespace

CDeviceSearch::CDeviceSearch(DeviceSearchSteps steps, const DeviceSearchPlan& plan)
    : steps_(std::move(steps)),
      length_(std::max(plan.length, Duration::zero())),
      opening_(plan.opening),
      times_(SearchTimes(plan)) {}

void CDeviceSearch::Reset() {
  next_ = 0;
  finished_ = false;
}

void CDeviceSearch::Open() {
  switch (opening_) {
    case SearchOpening::kNothing:
      return;
    case SearchOpening::kReleaseAnnounced:
      if (steps_.releaseAnnounced) steps_.releaseAnnounced();
      return;
    case SearchOpening::kFresh:
      // Release before forgetting, so the devices stop announcing to us;
      // then the next search reads every device that answers afresh.
      if (steps_.releaseAnnounced) steps_.releaseAnnounced();
      if (steps_.dropAnnounced) steps_.dropAnnounced();
      if (steps_.purgeStale) steps_.purgeStale();
      if (steps_.requestFreshReports) steps_.requestFreshReports();
      return;
  }
}

bool CDeviceSearch::AdvanceTo(Duration elapsed) {
  if (finished_) return false;
  bool due = false;
  while (next_ < times_.size() && times_[next_] <= elapsed) {
    // The opening runs only as the first time passes; a plan with no times never opens.
    if (next_ == 0) Open();
    ++next_;
    due = true;
  }
  if (due && steps_.searchDevices) steps_.searchDevices();
  // Once finished, every later call returns false until Reset.
  finished_ = elapsed >= length_;
  return due;
}

bool CDeviceSearch::Run(CEngineClock& clock, const std::function<bool()>& enough,
                        std::stop_token stop) {
  const Duration start = clock.Now();
  // A fresh plan's first search goes out here, before any sleep.
  AdvanceTo(Duration::zero());
  while (!finished_ && !enough()) {
    // enough is checked before each sleep; a stopped sleep returns false without a further
    // advance.
    if (!clock.SleepFor(kPoll, stop)) return false;
    AdvanceTo(clock.Now() - start);
  }
  return true;
}
