// The device search workflow over the engine with the fake transport and the
// manual clock: what a fresh search does first, when it searches again and
// what ends it; and where a closing search's searches fall.

#include "operations/device_search.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "tests/operations/operation_fixture.h"

namespace {

using std::chrono::milliseconds;

const std::string kReported = "00:11:22:33:44:0a";
const std::string kAnnounced = "00:11:22:33:44:0b";
const std::string kGone = "00:11:22:33:44:0c";

class DeviceSearchTest : public testing::Test, public OperationFixture {
 protected:
  // A reported device, one that only announced itself and a row of a device
  // no longer online.
  void SetUp() override {
    Device(kReported, "10.77.1.1");
    Feed(EngineSocket::kAnnounce, Announcement(kAnnounced), "10.77.1.2");
    ap_info_stu gone{};
    std::strcpy(gone.mac, kGone.c_str());
    ASSERT_TRUE(store.UpsertDevice(gone));
    transport->ClearSent();
  }

  std::vector<long> SearchTimes() const {
    std::vector<long> times;
    for (const SentDatagram& datagram : transport->SentOfType(kMsgDiscover)) {
      times.push_back(datagram.at.count());
    }
    return times;
  }

  void RunFresh(milliseconds length, std::function<bool()> enough, bool& completed) {
    RunOnWorker([this, length, enough = std::move(enough), &completed](std::stop_token stop) {
      CDeviceSearch search(DeviceSearchSteps::Of(*engine), DeviceSearchPlan::Fresh(length));
      completed = search.Run(engine->Clock(), enough, stop);
    });
  }
  // Moves the clock on in the search's polling steps until `until`.
  void AdvanceUntil(milliseconds until) {
    while (clock->Now() < until) Advance(static_cast<int>(CDeviceSearch::kPoll.count()));
  }
};

TEST_F(DeviceSearchTest, FreshSearchStartsAfreshThenSearchesEveryThreeSecondsUntilItsEnd) {
  bool completed = false;
  RunFresh(
      milliseconds(10000), [] { return false; }, completed);
  Settle();

  // Before the first search: the announced device was released and forgotten,
  // the row of the device gone was deleted, and the reported one is read afresh.
  EXPECT_EQ(SentTo(kMsgRelease), (std::vector<std::pair<std::string, long>>{{kAnnounced, 0}}));
  EXPECT_FALSE(Entry(kAnnounced));
  EXPECT_EQ(StoredMacs(), std::vector<std::string>{kReported});
  ASSERT_TRUE(Entry(kReported));
  EXPECT_TRUE(Entry(kReported)->report_due);
  EXPECT_EQ(SearchTimes(), std::vector<long>{0});

  AdvanceUntil(milliseconds(10000));
  Join();
  EXPECT_TRUE(completed);
  EXPECT_EQ(SearchTimes(), (std::vector<long>{0, 3000, 6000, 9000}));
  EXPECT_EQ(SentTo(kMsgRelease).size(), 1u);
}

TEST_F(DeviceSearchTest, FreshSearchEndsWhenEnoughWasFound) {
  std::atomic<bool> found = false;
  bool completed = false;
  RunFresh(
      milliseconds(30000), [&found] { return found.load(); }, completed);
  AdvanceUntil(milliseconds(4000));
  found = true;
  // The search may have seen it already and ended without sleeping again.
  clock->Advance(CDeviceSearch::kPoll);
  Join();
  EXPECT_TRUE(completed);
  EXPECT_EQ(SearchTimes(), (std::vector<long>{0, 3000}));
}

TEST_F(DeviceSearchTest, StopEndsTheSearchAtOnce) {
  bool completed = true;
  RunFresh(
      milliseconds(30000), [] { return false; }, completed);
  AdvanceUntil(milliseconds(3500));
  worker.request_stop();
  Join();
  EXPECT_FALSE(completed);
  EXPECT_EQ(SearchTimes(), (std::vector<long>{0, 3000}));
}

// devicectl search --seconds 0: the opening and one search, then the end.
TEST_F(DeviceSearchTest, FreshSearchOfNoLengthSearchesOnce) {
  bool completed = false;
  RunFresh(
      milliseconds(0), [] { return false; }, completed);
  Join();
  EXPECT_TRUE(completed);
  EXPECT_EQ(SearchTimes(), std::vector<long>{0});
  EXPECT_EQ(SentTo(kMsgRelease).size(), 1u);
}

struct ClosingCase {
  const char* name;
  long lengthMs;
  int searches;
  long lastBeforeEndMs;
  SearchOpening opening;
  long stepMs;
  std::vector<long> searchedAt;
  std::vector<long> releasedAt;
};

class ClosingSearch : public testing::TestWithParam<ClosingCase> {};

TEST_P(ClosingSearch, SearchesFallBeforeTheEnd) {
  const ClosingCase& row = GetParam();
  long now = 0;
  std::vector<long> searchedAt;
  std::vector<long> releasedAt;
  int otherSteps = 0;
  const auto other = [&otherSteps] { ++otherSteps; };
  CDeviceSearch search({.releaseAnnounced = [&] { releasedAt.push_back(now); },
                        .dropAnnounced = other,
                        .purgeStale = other,
                        .requestFreshReports = other,
                        .searchDevices = [&] { searchedAt.push_back(now); }},
                       DeviceSearchPlan::Closing(milliseconds(row.lengthMs), row.searches,
                                                 milliseconds(row.lastBeforeEndMs), row.opening));
  while (!search.IsFinished()) {
    now += row.stepMs;
    search.AdvanceTo(milliseconds(now));
  }
  EXPECT_EQ(now, row.lengthMs);
  EXPECT_EQ(searchedAt, row.searchedAt);
  EXPECT_EQ(releasedAt, row.releasedAt);
  EXPECT_EQ(otherSteps, 0);
  EXPECT_EQ(search.SearchesLeft(), 0);
  EXPECT_FALSE(search.AdvanceTo(milliseconds(now + 60000)));
}

INSTANTIATE_TEST_SUITE_P(
    DeviceSearch, ClosingSearch,
    testing::Values(
        ClosingCase{"restart_wait",
                    15000,
                    3,
                    0,
                    SearchOpening::kReleaseAnnounced,
                    500,
                    {9000, 12000, 15000},
                    {9000}},
        ClosingCase{"upgrade_end",
                    120000,
                    3,
                    1000,
                    SearchOpening::kNothing,
                    1000,
                    {113000, 116000, 119000},
                    {}},
        ClosingCase{"no_search", 60000, 0, 0, SearchOpening::kReleaseAnnounced, 500, {}, {}},
        // A wait too short for all its searches makes those that fit.
        ClosingCase{
            "short_wait", 4000, 3, 0, SearchOpening::kReleaseAnnounced, 500, {1000, 4000}, {1000}},
        // Searches that fell due between two coarse steps go out as one.
        ClosingCase{
            "coarse_steps", 18000, 3, 0, SearchOpening::kNothing, 6000, {12000, 18000}, {}}),
    [](const testing::TestParamInfo<ClosingCase>& row) { return row.param.name; });

}  // namespace
