#pragma once
// CDeviceSearch: the one way the program searches for devices. A search runs
// for a set time, counted from its start, and broadcasts discover at the times
// its plan gives, kRepeat apart, with its opening steps made just before the
// first of them:
//  - a fresh search (the Search button, devicectl) releases and forgets the
//    devices that only announced themselves, deletes the rows of devices no
//    longer online and asks every answering device for its full report, then
//    searches at once and again every 3 s until its end;
//  - a closing search (the waits while devices restart or change address, the
//    end of an upgrade) searches its last few times before its end, after
//    releasing the announced devices when its plan says so.
// Its owner moves it on with AdvanceTo (a timer's tick, a worker's second),
// or Run waits on the engine clock until the end or until enough was found.
// Searches that fall due together go out as one.
//
// A plain value over the engine's steps (a test may count them instead); its
// owner's thread.

#include <functional>
#include <stop_token>
#include <vector>

#include "protocol/engine_clock.h"

class CDeviceEngine;

// The engine's members a search calls.
struct DeviceSearchSteps {
  std::function<void()> releaseAnnounced;
  std::function<void()> dropAnnounced;
  std::function<void()> purgeStale;
  std::function<void()> requestFreshReports;
  std::function<void()> searchDevices;

  // The steps of `engine`, which must outlive the search.
  static DeviceSearchSteps Of(CDeviceEngine& engine);
};

// What happens just before the first search.
enum class SearchOpening { kNothing, kReleaseAnnounced, kFresh };

struct DeviceSearchPlan {
  using Duration = CEngineClock::Duration;

  Duration length{};
  SearchOpening opening = SearchOpening::kNothing;
  // At the start and every kRepeat after while before the end; otherwise
  // `closingSearches`, the last one `lastBeforeEnd` before the end.
  bool fromStart = false;
  int closingSearches = 0;
  Duration lastBeforeEnd{};

  static DeviceSearchPlan Fresh(Duration length);
  static DeviceSearchPlan Closing(Duration length, int searches, Duration lastBeforeEnd,
                                  SearchOpening opening);
};

class CDeviceSearch {
 public:
  using Duration = CEngineClock::Duration;
  static constexpr Duration kRepeat{3000};
  // How often Run looks at `enough` and the clock.
  static constexpr Duration kPoll{50};

  CDeviceSearch(DeviceSearchSteps steps, const DeviceSearchPlan& plan);

  // Starts again from time zero with every search still to come.
  void Reset();
  // Makes the steps due up to `elapsed` since the start, in order; later
  // calls with earlier times do nothing. Returns true when a search went out.
  bool AdvanceTo(Duration elapsed);
  // Runs the search on `clock` from now until its end or until `enough` is
  // true, looking every kPoll. False when `stop` ended it first.
  [[nodiscard]] bool Run(CEngineClock& clock, const std::function<bool()>& enough,
                         std::stop_token stop);

  bool IsFinished() const { return finished_; }
  int SearchesLeft() const { return static_cast<int>(times_.size() - next_); }
  Duration Length() const { return length_; }

 private:
  void Open();

  DeviceSearchSteps steps_;
  Duration length_;
  SearchOpening opening_;
  std::vector<Duration> times_;
  std::size_t next_ = 0;
  bool finished_ = false;
};
