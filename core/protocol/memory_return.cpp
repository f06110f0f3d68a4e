#include "protocol/memory_return.h"

#include <malloc.h>

void CMemoryReturn::AfterBurst() {
  if (!TryTrim()) owed_ = true;
}

void CMemoryReturn::Settle() {
  if (owed_ && TryTrim()) owed_ = false;
}

bool CMemoryReturn::TryTrim() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  auto last = last_trim_.load();
  const auto interval =
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(kMinTrimInterval).count();
  if (last != 0 && now - last < interval) return false;
  // One thread trims; another that sees the time change meanwhile leaves it.
  if (!last_trim_.compare_exchange_strong(last, now)) return false;
  malloc_trim(0);
  return true;
}
