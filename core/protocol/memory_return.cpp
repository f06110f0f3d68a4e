#include "protocol/memory_return.h"

#include <malloc.h>

#include <utility>

CMemoryReturn::CMemoryReturn(std::function<void()> trim) : trim_(std::move(trim)) {
  if (!trim_) trim_ = [] { malloc_trim(0); };
}

void CMemoryReturn::NoteWork(std::size_t items) { work_ += items; }

void CMemoryReturn::NoteRelease(std::size_t items, CEngineClock::Duration now) {
  if (items == 0) return;
  released_ += items;
  TrimIfWorth(now, false);
}

void CMemoryReturn::Settle(CEngineClock::Duration now) {
  const std::size_t work = work_.load();
  const std::size_t before = settled_.exchange(work);
  // work_ may have been reset by a trim since the last call.
  const std::size_t recent = work >= before ? work - before : work;
  TrimIfWorth(now, recent < kQuietWork);
}

void CMemoryReturn::TrimIfWorth(CEngineClock::Duration now, bool burstOver) {
  const bool burst = burstOver && work_ >= kWorkWorthATrim;
  if (!burst && released_ < kReleaseWorthATrim) return;
  auto last = last_trim_.load();
  if (trimmed_once_ && now.count() - last < kMinTrimInterval.count()) return;
  // One caller trims; another that sees the time change meanwhile leaves it.
  if (!last_trim_.compare_exchange_strong(last, now.count())) return;
  trimmed_once_ = true;
  work_ = 0;
  settled_ = 0;
  released_ = 0;
  trim_();
}
