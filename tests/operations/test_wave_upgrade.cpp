// Upgrades in waves over the engine with the fake transport and the manual
// clock: a failure stops the run before the next wave unless the run keeps
// going, and a wave waits for its upgraded devices to come back.

#include "operations/wave_upgrade.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <mutex>

#include "model/command_payloads.h"
#include "operations/file_server.h"
#include "tests/operations/operation_fixture.h"
#include "tests/util/temp_directory.h"

namespace {

using Sent = std::vector<std::pair<std::string, long>>;

// A station and an access point, each upgraded in a wave of its own; kModel is used for the
// request's model, the devices and their announcements and reports alike.
const std::string kStation = "00:11:22:33:44:01";
const std::string kAccessPoint = "00:11:22:33:44:02";
constexpr uint16_t kModel = 3;

// A file server that serves nothing. It counts Start calls and keeps a running flag under a mutex,
// because the run's worker thread and the test thread both use it. Start always succeeds.
class CQuietFileServer final : public CFileServer {
 public:
  bool Start(const std::filesystem::path&, int) override {
    std::lock_guard lock(mutex_);
    ++starts;
    running = true;
    return true;
  }
  bool IsRunning() override {
    std::lock_guard lock(mutex_);
    return running;
  }
  void Stop() override {
    std::lock_guard lock(mutex_);
    running = false;
  }
  int Starts() {
    std::lock_guard lock(mutex_);
    return starts;
  }
  bool Running() {
    std::lock_guard lock(mutex_);
    return running;
  }

 private:
  std::mutex mutex_;
  int starts = 0;
  bool running = false;
};

// Records each wave start as "wave/waves first-MAC" with the wave counted from 1, e.g. wave 0 of 2
// with the station gives "1/2 00:11:22:33:44:01". It reads devices.front(), so every wave must
// hold a device, as each wave here holds one.
class CWaveRecorder final : public CWaveUpgradeObserver {
 public:
  void OnServerChecked(bool, const std::string&) override {}
  void OnProgress(const UpgradeProgress&) override {}
  void OnWaveStart(std::size_t wave, std::size_t waves,
                   const std::vector<DeviceTarget>& devices) override {
    std::lock_guard lock(mutex_);
    starts_.push_back(std::to_string(wave + 1) + "/" + std::to_string(waves) + " " +
                      devices.front().mac);
  }
  std::vector<std::string> Starts() {
    std::lock_guard lock(mutex_);
    return starts_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> starts_;
};

class WaveUpgrade : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // Points the runtime directory at a temporary one for this test, before the run starts.
    setenv("XDG_RUNTIME_DIR", runtimeDir_.path().c_str(), 1);
    // Two waves of one device each: the station first, then the access point.
    request_.waves = {{f.Device(kStation, "10.77.1.1", kModel)},
                      {f.Device(kAccessPoint, "10.77.1.2", kModel)}};
    request_.each.model = kModel;
    request_.each.firmware = firmwareDir_.Write("fw-3.0.bin", std::string(1000, 'x'));
    // A wave waits at most this long for its upgraded devices to come back. The access point here
    // comes back 9 s after its wave starts, inside the limit.
    request_.returnLimit = std::chrono::seconds(20);
  }
  void TearDown() override {
    // Stops and joins the worker before the members its lambda writes to (report_, server_,
    // observer_) are destroyed, even when a test ends with the run still waiting.
    f.worker.request_stop();
    if (f.worker.joinable()) f.worker.join();
  }
  void Start() {
    // The run fills report_ on the worker thread, so the test reads report_ only after f.Join().
    f.RunOnWorker([this](std::stop_token stop) {
      report_ = RunWaveUpgrade(*f.engine, f.store, server_, request_, observer_, stop);
    });
  }
  // Moves the clock in 1000 ms steps and then settles, e.g. Seconds(3) from 0 ends at 3000 ms.
  void Seconds(int count) {
    for (int i = 0; i < count; ++i) f.Advance(1000);
    f.Settle();
  }
  void Answer(const std::string& mac, const std::string& ip, uint8_t state) {
    // A single state byte; in this test 1 means failed and 2 means succeeded.
    f.Feed(EngineSocket::kReply, DeviceDatagram(kMsgUpgradeStatus, mac, {state}), ip);
  }
  // The device is back from its restart, with the firmware's version.
  void ComesBack(const std::string& mac, const std::string& ip) {
    f.Feed(EngineSocket::kAnnounce, Announcement(mac, kModel), ip);
    std::vector<uint8_t> report = Report(mac, ip, kModel, "roof", 3);
    const std::string old = "V2.1.0";
    // The report builder always writes "V2.1.0". It is swapped in place for "V3.0.0", which has
    // the same length, so no offset moves. The ASSERT returns only from this helper if the text is
    // not found.
    auto at = std::search(report.begin(), report.end(), old.begin(), old.end());
    ASSERT_NE(at, report.end());
    std::copy_n("V3.0.0", old.size(), at);
    f.Feed(EngineSocket::kReply, report, ip);
  }

  OperationFixture f;
  TempDirectory runtimeDir_;
  TempDirectory firmwareDir_;
  CQuietFileServer server_;
  CWaveRecorder observer_;
  WaveUpgradeRequest request_;
  WaveUpgradeReport report_;
};

TEST_P(WaveUpgrade, AFailureStopsTheRunBeforeTheNextWaveUnlessItKeepsGoing) {
  request_.keepGoing = GetParam();
  Start();
  Seconds(3);
  // The upgrade goes out at 3000 ms, after the server's 3 s.
  EXPECT_EQ(f.SentTo(kMsgUpgrade), (Sent{{kStation, 3000}}));
  Answer(kStation, "10.77.1.1", 1);  // failed
  if (!request_.keepGoing) {
    // One more second lets the run see the failure and end without starting wave 2.
    f.Advance(1000);
    f.Join();
    EXPECT_TRUE(report_.stoppedOnFailure);
    EXPECT_EQ(report_.wavesRun, 1u);
    EXPECT_EQ(observer_.Starts(), std::vector<std::string>{"1/2 " + kStation});
    ASSERT_EQ(report_.devices.size(), 2u);
    EXPECT_EQ(report_.devices[0].result, WaveDeviceResult::kFailed);
    EXPECT_EQ(report_.devices[1].result, WaveDeviceResult::kNotReached);
    EXPECT_EQ(f.SentTo(kMsgUpgrade).size(), 1u);
    EXPECT_FALSE(report_.AllUpgraded());
    EXPECT_FALSE(server_.Running());
    return;
  }
  // The next wave starts at once, its upgrade after the server's 3 s.
  Seconds(4);
  // The failure answer came at 3 s and wave 2 starts then. Its upgrade goes out 3 s later, at 4 s
  // + 3 s = 7000 ms.
  EXPECT_EQ(f.SentTo(kMsgUpgrade), (Sent{{kStation, 3000}, {kAccessPoint, 7000}}));
  Answer(kAccessPoint, "10.77.1.2", 2);  // succeeded: it restarts
  Seconds(1);
  // The wave waits for it to be back.
  Seconds(5);
  // The server was started once for each wave.
  EXPECT_EQ(server_.Starts(), 2);
  ComesBack(kAccessPoint, "10.77.1.2");
  // A quarter second is enough for the run to notice the return and finish.
  f.Advance(250);
  f.Join();
  EXPECT_FALSE(report_.stoppedOnFailure);
  EXPECT_EQ(report_.wavesRun, 2u);
  EXPECT_EQ(observer_.Starts(),
            (std::vector<std::string>{"1/2 " + kStation, "2/2 " + kAccessPoint}));
  ASSERT_EQ(report_.devices.size(), 2u);
  EXPECT_EQ(report_.devices[0].result, WaveDeviceResult::kFailed);
  const WaveDeviceOutcome& upgraded = report_.devices[1];
  EXPECT_EQ(upgraded.result, WaveDeviceResult::kUpgraded);
  EXPECT_EQ(upgraded.versionBefore, "V2.1.0");
  EXPECT_EQ(upgraded.versionAfter, "V3.0.0");
  EXPECT_EQ(upgraded.time.count(), 9);  // from the wave's start at 4 s to its return at 13 s
  EXPECT_FALSE(report_.AllUpgraded());
}

INSTANTIATE_TEST_SUITE_P(KeepGoing, WaveUpgrade, ::testing::Bool());

}  // namespace
