#pragma once
// The countdown of the dialogs that wait while devices restart or change
// address: a tick every 500 ms from 1 up to the total, over a closing device
// search whose searches, when wanted, fall 3 s (six ticks) apart and end on
// the last tick, the announced devices released just before the first of
// them (15 s with three searches: release and search at tick 18, search at
// 24 and 30). A plain value; the owner's thread.

#include "operations/device_search.h"

class SearchCountdown {
 public:
  static constexpr int kTickMs = 500;

  SearchCountdown(int seconds, bool searchWanted, int searches, DeviceSearchSteps steps);

  // Starts again from tick 1 with every search still to come.
  void Reset();
  // Moves one tick on and makes the release and the search that fall on it.
  // True on the last tick; nothing happens after it.
  bool Advance();

  int CurrentTick() const { return tick_; }
  int TotalTicks() const { return total_; }
  int SearchesLeft() const { return search_.SearchesLeft(); }
  bool IsFinished() const { return finished_; }

 private:
  int total_;
  CDeviceSearch search_;
  int tick_ = 1;
  bool finished_ = false;
};
