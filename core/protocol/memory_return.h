#pragma once
// CMemoryReturn: gives the pages the allocator keeps free back to the system
// after a burst of work (a search of thousands of devices, a flood of
// datagrams) and after many entries are freed at once (made-up devices aged
// out, their requests given up). glibc keeps freed memory in the arena of the
// thread that allocated it, fragmented among what is still in use, so without
// this a program that once held a flood keeps its size.
//
// Trimming while the burst goes on gives back pages that are taken again at
// once, so a burst is trimmed after it: when a periodic Settle finds little
// new work since the one before. A release of many entries is trimmed at
// once. Either happens at most once per kMinTrimInterval: trimming walks
// every arena and costs milliseconds.
//
// Thread safety: every member may be called from any thread.

#include <atomic>
#include <cstddef>
#include <functional>

#include "protocol/engine_clock.h"

class CMemoryReturn {
 public:
  static constexpr CEngineClock::Duration kMinTrimInterval{1000};
  // Some seconds of a thousand devices' keepalives; a search of thousands of
  // devices or a flood is far more.
  static constexpr std::size_t kWorkWorthATrim = 20000;
  // Work between two Settle calls below this is no burst going on.
  static constexpr std::size_t kQuietWork = kWorkWorthATrim / 4;
  // Entries (devices, commands) freed at once that are worth a trim.
  static constexpr std::size_t kReleaseWorthATrim = 1000;

  // `trim` gives the free pages back; null: malloc_trim.
  explicit CMemoryReturn(std::function<void()> trim = {});

  // Datagrams handled by a worker.
  void NoteWork(std::size_t items);
  // `items` entries were freed at once, at `now` on the engine's clock.
  void NoteRelease(std::size_t items, CEngineClock::Duration now);
  // Called periodically: trims once a burst of work is over, or when a
  // release could not be trimmed at once.
  void Settle(CEngineClock::Duration now);

 private:
  void TrimIfWorth(CEngineClock::Duration now, bool burstOver);

  std::function<void()> trim_;
  std::atomic<std::size_t> work_{0};      // since the last trim
  std::atomic<std::size_t> settled_{0};   // work_ at the last Settle
  std::atomic<std::size_t> released_{0};  // since the last trim
  std::atomic<bool> trimmed_once_{false};
  std::atomic<CEngineClock::Duration::rep> last_trim_{0};
};
