#pragma once
// CMemoryReturn: gives the pages the allocator keeps free back to the system
// after a burst of work (a search of thousands of devices, a flood of
// datagrams). glibc keeps freed memory in the arena of the thread that used
// it, so without this a program that once held a flood keeps its size.
//
// Trimming walks every arena and costs milliseconds, so it runs at most once
// per kMinTrimInterval; a burst that ends sooner is owed its trim, which
// Settle pays (the engine's periodic passes call it).
//
// Thread safety: every member may be called from any thread.

#include <atomic>
#include <chrono>

class CMemoryReturn {
 public:
  static constexpr std::chrono::milliseconds kMinTrimInterval{250};

  // A burst has just ended: trims now, or owes it when one ran just before.
  void AfterBurst();
  // Trims if a trim is owed and the interval has passed.
  void Settle();

 private:
  bool TryTrim();

  std::atomic<std::chrono::steady_clock::rep> last_trim_{0};
  std::atomic<bool> owed_{false};
};
