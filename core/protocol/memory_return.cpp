#include "protocol/memory_return.h"

#include <malloc.h>

void CMemoryReturn::NoteWork(std::size_t items) { work_ += items; }

void CMemoryReturn::Settle() {
  if (work_ < kWorkWorthATrim) return;
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  const auto interval =
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(kMinTrimInterval);
  auto last = last_trim_.load();
  if (last != 0 && now.count() - last < interval.count()) return;
  // One caller trims; another that sees the time change meanwhile leaves it.
  if (!last_trim_.compare_exchange_strong(last, now.count())) return;
  work_ = 0;
  malloc_trim(0);
}
