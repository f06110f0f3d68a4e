#pragma once
// CMemoryReturn: gives the pages the allocator keeps free back to the system
// after a burst of work (a search of thousands of devices, a flood of
// datagrams). glibc keeps freed memory in the arena of the thread that freed
// it, so without this a program that once held a flood keeps its size.
//
// The workers count the datagrams they handle; Settle, called by a periodic
// pass, trims once enough work has been done since the last trim, and at
// most once per kMinTrimInterval: trimming walks every arena and costs
// milliseconds, nothing beside a second of real work.
//
// Thread safety: every member may be called from any thread.

#include <atomic>
#include <chrono>
#include <cstddef>

class CMemoryReturn {
 public:
  static constexpr std::chrono::milliseconds kMinTrimInterval{1000};
  // Some seconds of a thousand devices' keepalives; a search of thousands of
  // devices or a flood is far more.
  static constexpr std::size_t kWorkWorthATrim = 20000;

  void NoteWork(std::size_t items);
  // Trims when the work done since the last trim is worth it.
  void Settle();

 private:
  std::atomic<std::size_t> work_{0};
  std::atomic<std::chrono::steady_clock::rep> last_trim_{0};
};
