// When the engine gives the allocator's free pages back: after a burst of
// work is over, and at once after many entries are freed, at most once a
// second.

#include <gtest/gtest.h>

#include "protocol/memory_return.h"

namespace {

using std::chrono::milliseconds;

class MemoryReturn : public ::testing::Test {
 protected:
  int trims = 0;
  CMemoryReturn memory{[this] { ++trims; }};
};

TEST_F(MemoryReturn, ABurstIsTrimmedOnceItIsOver) {
  memory.NoteWork(CMemoryReturn::kWorkWorthATrim - 1);
  memory.Settle(milliseconds(2000));
  EXPECT_EQ(trims, 0);  // a few keepalives are not worth it

  // Still flooding: the pages would be taken again at once.
  memory.NoteWork(CMemoryReturn::kWorkWorthATrim);
  memory.Settle(milliseconds(4000));
  memory.NoteWork(CMemoryReturn::kQuietWork);
  memory.Settle(milliseconds(6000));
  EXPECT_EQ(trims, 0);
  memory.NoteWork(CMemoryReturn::kQuietWork - 1);
  memory.Settle(milliseconds(8000));
  EXPECT_EQ(trims, 1);
  // Nothing new since.
  memory.Settle(milliseconds(10000));
  memory.Settle(milliseconds(12000));
  EXPECT_EQ(trims, 1);
}

TEST_F(MemoryReturn, AReleaseOfManyEntriesIsTrimmedAtOnceAtMostOnceASecond) {
  memory.NoteRelease(CMemoryReturn::kReleaseWorthATrim - 1, milliseconds(0));
  EXPECT_EQ(trims, 0);
  memory.NoteRelease(1, milliseconds(10));
  EXPECT_EQ(trims, 1);
  // Within the second: left for the next Settle after it.
  memory.NoteRelease(CMemoryReturn::kReleaseWorthATrim, milliseconds(500));
  memory.Settle(milliseconds(900));
  EXPECT_EQ(trims, 1);
  memory.Settle(milliseconds(1010));
  EXPECT_EQ(trims, 2);
  memory.Settle(milliseconds(3000));
  memory.NoteRelease(0, milliseconds(5000));
  EXPECT_EQ(trims, 2);
}

}  // namespace
