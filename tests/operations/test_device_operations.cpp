// The short workflows: restart order and pause, the IP range, the site
// survey, each on a worker thread with the engine's manual clock.

#include <gtest/gtest.h>

#include <cstring>

#include "model/command_payloads.h"
#include "operations/ip_range_operation.h"
#include "operations/restart_operation.h"
#include "operations/site_survey.h"
#include "rules/checks/address_walk.h"
#include "tests/operations/operation_fixture.h"

namespace {

using Sent = std::vector<std::pair<std::string, long>>;

// Three device MACs, which PairStation turns into an access point and its station, plus one
// unrelated device.
const std::string kAp = "00:11:22:33:44:01";
const std::string kStation = "00:11:22:33:44:02";
const std::string kOther = "00:11:22:33:44:03";

class Restart : public ::testing::Test {
 protected:
  // The station uses the access point as its bridge access point.
  void PairStation() {
    // Writes the same link MAC into the access point's ssid_mac and the station's bridge_mac, and
    // puts the station in Station mode. HasBridgedStations then confirms that the store sees the
    // pairing the restart order depends on.
    ap_info_stu ap{}, station{};
    ASSERT_TRUE(f.store.GetDevice(kAp, ap));
    ASSERT_TRUE(f.store.GetDevice(kStation, station));
    const uint8_t linkMac[6] = {0x02, 0xaa, 0xbb, 0xcc, 0xdd, 0x01};
    std::memcpy(ap.ssid_mac, linkMac, 6);
    std::memcpy(station.bridge_mac, linkMac, 6);
    station.work_mode = kWorkModeStation;
    ASSERT_TRUE(f.store.UpsertDevice(ap));
    ASSERT_TRUE(f.store.UpsertDevice(station));
    ASSERT_TRUE(f.store.HasBridgedStations(kAp));
  }
  void Start(RestartCommand command) {
    f.RunOnWorker([this, command](std::stop_token stop) {
      // sent_ gets one flag per device in devices_ order, not in the order the messages went out.
      sent_ = SendRestart(*f.engine, f.store, devices_, command, stop);
    });
  }

  OperationFixture f;
  // In selection order: the station is named before its access point.
  std::vector<DeviceTarget> devices_ = {f.Device(kStation, "10.77.1.2"),
                                        f.Device(kOther, "10.77.1.3"), f.Device(kAp, "10.77.1.1")};
  std::vector<bool> sent_;
};

// The access point is sent at 0 ms. At 199 ms nothing more has gone out, and at 200 ms the station
// and the other device follow in selection order. All three flags are true.
TEST_F(Restart, TheAccessPointGoesFirstTheOthersAfterThePauseInOrder) {
  PairStation();
  Start(RestartCommand::kReboot);
  f.Settle();
  EXPECT_EQ(f.SentTo(kMsgReboot), (Sent{{kAp, 0}}));
  f.Advance(199);
  f.Settle();
  EXPECT_EQ(f.SentTo(kMsgReboot).size(), 1u);
  f.Advance(1);
  f.Join();
  EXPECT_EQ(f.SentTo(kMsgReboot), (Sent{{kAp, 0}, {kStation, 200}, {kOther, 200}}));
  EXPECT_EQ(sent_, (std::vector<bool>{true, true, true}));
}

// With no station paired, no device goes first: all three wait the full 200 ms pause and go out in
// selection order.
TEST_F(Restart, UnrelatedDevicesAllWaitForThePause) {
  Start(RestartCommand::kFactoryReset);
  f.Settle();
  EXPECT_TRUE(f.SentTo(kMsgFactoryReset).empty());
  f.Advance(200);
  f.Join();
  EXPECT_EQ(f.SentTo(kMsgFactoryReset), (Sent{{kStation, 200}, {kOther, 200}, {kAp, 200}}));
}

// Stopping the worker during the pause leaves only the access point sent. Its flag is last in
// sent_ because the access point is last in devices_.
TEST_F(Restart, AStopDuringThePauseSendsNothingMore) {
  PairStation();
  Start(RestartCommand::kReboot);
  f.Settle();
  f.worker.request_stop();
  f.Join();
  EXPECT_EQ(f.SentTo(kMsgReboot), (Sent{{kAp, 0}}));
  EXPECT_EQ(sent_, (std::vector<bool>{false, false, true}));
}

TEST(IpRange, SkipsNetworkAndBroadcastAddressesAndLeavesTheRestWhenItRunsOut) {
  OperationFixture f;
  const std::vector<DeviceTarget> devices = {
      f.Device("00:11:22:33:44:01", "10.77.1.11"), f.Device("00:11:22:33:44:02", "10.77.1.12"),
      f.Device("00:11:22:33:44:03", "10.77.1.13"), f.Device("00:11:22:33:44:04", "10.77.1.14")};
  IpRangeSettings settings;
  settings.first = {10, 77, 3, 254};
  settings.last = {10, 77, 4, 2};
  settings.mask = {255, 255, 0, 0};
  settings.gateway = {10, 77, 0, 1};
  const std::vector<IpAssignment> assigned = SendIpRange(*f.engine, devices, settings);

  const std::vector<IpBytes> expected = {{10, 77, 3, 254}, {10, 77, 4, 1}, {10, 77, 4, 2}};
  ASSERT_EQ(assigned.size(), expected.size());
  const std::vector<SentDatagram> sent = f.transport->SentOfType(kMsgSetIp);
  ASSERT_EQ(sent.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(assigned[i].device.mac, devices[i].mac);
    EXPECT_EQ(assigned[i].address, expected[i]);
    EXPECT_TRUE(assigned[i].sent);
    // Static addressing, the new address, the range's mask and gateway,
    // restart flag 1; the engine follows the device to its new address.
    EXPECT_EQ(sent[i].Mac(), devices[i].mac);
    // Compares everything after the datagram header with a payload built from the same block, so
    // the whole set-IP message is checked byte for byte.
    const std::vector<uint8_t> payload(sent[i].bytes.begin() + kDatagramHeaderSize,
                                       sent[i].bytes.end());
    EXPECT_EQ(payload, SetIpPayload(MultiDeviceIpBlock(expected[i], settings.mask, settings.gateway,
                                                       {}, {})));
    EXPECT_EQ(payload[21], 1);
    // Each device's engine entry records its new address as text, which is how the engine follows
    // it there.
    EXPECT_EQ(f.Entry(devices[i].mac)->new_ip, IpText(expected[i].data()));
  }
  // The range ran out: the last device is left as it is.
  EXPECT_EQ(f.Entry(devices[3].mac)->new_ip, "");
  // UsableAddressCount gives the same three that were assigned.
  EXPECT_EQ(UsableAddressCount(settings.first, settings.last), 3u);
}

// Builds one survey page. Byte 0 is the total page count, byte 1 the page id, byte 2 the entry
// count, then the entries. In each entry, byte 5 makes the neighbour MAC distinct and byte 6
// carries the signal; for page 1, entry 0 gets byte 5 = 1 + 16 = 17.
std::vector<uint8_t> ScanPage(uint8_t count, uint8_t id, std::vector<int8_t> signals) {
  std::vector<uint8_t> payload(kScanPageHeaderSize + kScanEntrySize * signals.size());
  payload[0] = count;
  payload[1] = id;
  payload[2] = static_cast<uint8_t>(signals.size());
  for (std::size_t i = 0; i < signals.size(); ++i) {
    uint8_t* entry = payload.data() + kScanPageHeaderSize + kScanEntrySize * i;
    entry[5] = static_cast<uint8_t>(i + 1 + id * 16);  // a distinct neighbour MAC
    entry[6] = static_cast<uint8_t>(signals[i]);
  }
  return payload;
}

TEST(SiteSurvey, EndsAtTheLastPageOrAtItsLimit) {
  OperationFixture f;
  const DeviceTarget device = f.Device(kAp, "10.77.1.1");
  constexpr int kSignal = 4;
  SiteSurveyResult result;
  const SiteSurveyOptions options{std::chrono::seconds(30), kSignal, false};
  f.RunOnWorker([&](std::stop_token stop) {
    result = RunSiteSurvey(*f.engine, f.store, device, options, stop);
  });
  f.Settle();
  // Page 0 of 2 carries two neighbours and page 1 carries one. With the page whose id is 1 of a
  // count of 2, the last page is in and the survey ends complete.
  f.Feed(EngineSocket::kReply, DeviceDatagram(kMsgSiteSurvey, kAp, ScanPage(2, 0, {-70, -50})),
         "10.77.1.1");
  f.Advance(100);
  f.Settle();
  f.Feed(EngineSocket::kReply, DeviceDatagram(kMsgSiteSurvey, kAp, ScanPage(2, 1, {-60})),
         "10.77.1.1");
  f.Advance(100);
  f.Join();
  EXPECT_TRUE(result.sent);
  EXPECT_TRUE(result.complete);
  ASSERT_EQ(result.entries.size(), 3u);
  // The entries come back strongest first, -50, -60, -70, whatever order they arrived in.
  EXPECT_EQ(result.entries[0].signal, -50);
  EXPECT_EQ(result.entries[2].signal, -70);
  // The request is never retransmitted.
  EXPECT_EQ(f.SentTo(kMsgSiteSurvey), (Sent{{kAp, 0}}));
  // The survey leaves no command pending in the engine once it ends.
  EXPECT_TRUE(f.engine->PendingCommands().empty());

  // A second survey clears the old neighbours; a lost last page ends it at
  // its limit with what did arrive.
  f.RunOnWorker([&](std::stop_token stop) {
    result = RunSiteSurvey(*f.engine, f.store, device, options, stop);
  });
  f.Settle();
  f.Feed(EngineSocket::kReply, DeviceDatagram(kMsgSiteSurvey, kAp, ScanPage(2, 0, {-80})),
         "10.77.1.1");
  // It started at 200 ms: still waiting 100 ms before its 30 s are up.
  for (int step = 0; step < 299; ++step) f.Advance(100);
  f.Settle();
  // 200 ms plus 299 steps of 100 ms is 30100 ms. The limit is 30200 ms, so the next step must end
  // the survey.
  EXPECT_EQ(f.clock->Now().count(), 30100);
  f.Advance(100);
  f.Join();
  // Only page 0 of 2 arrived, so the survey is incomplete. It holds just that page's one entry,
  // and the three from the first survey are gone.
  EXPECT_FALSE(result.complete);
  ASSERT_EQ(result.entries.size(), 1u);
  EXPECT_EQ(result.entries[0].signal, -80);
}

}  // namespace
