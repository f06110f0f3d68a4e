// Statuses that clear: a device that answers that it restarts is read afresh
// when it is seen again, so "Restarting", "Reseting" and the like give way
// to "Online"; a search reads every answering device afresh. On the
// recording transport and the manual clock.

#include <gtest/gtest.h>

#include "protocol/command_answer_handler.h"
#include "tests/protocol/engine_fixture.h"

namespace {

using std::chrono::seconds;

const std::string kMac = "00:11:22:33:44:0a";
const std::string kIp = "10.77.1.5";

class DeviceReturns : public ::testing::Test {
 protected:
  DeviceReturns() {
    // Up for a day when found.
    f.Feed(EngineSocket::kAnnounce, Announcement(kMac), kIp);
    f.Feed(EngineSocket::kReply, Report(kMac, kIp, 1, "roof", 86400), kIp);
    f.transport->ClearSent();
  }

  // The command goes out and the device answers it with `result`.
  void Command(uint16_t type, uint8_t result, std::vector<uint8_t> payload = {}) {
    ASSERT_TRUE(f.engine->SendToDevice(kIp, type, payload, kMac, true));
    f.Feed(EngineSocket::kReply, DeviceDatagram(type, kMac, {result}), kIp);
  }
  // The device announces itself; true when it was asked for its report.
  bool AnnounceAsksForReport() {
    f.transport->ClearSent();
    f.Feed(EngineSocket::kAnnounce, Announcement(kMac), kIp);
    return !f.transport->SentOfType(kMsgDeviceInfo).empty();
  }
  bool KeepaliveAsksForReport(uint32_t upTime) {
    f.transport->ClearSent();
    f.Feed(EngineSocket::kKeepalive, Keepalive(kMac, upTime), kIp);
    return !f.transport->SentOfType(kMsgDeviceInfo).empty();
  }
  // The device answers the report request.
  void Reports(uint32_t upTime) {
    f.Feed(EngineSocket::kReply, Report(kMac, kIp, 1, "roof", upTime), kIp);
  }
  int Status() { return f.store.GetDeviceStatus(kMac); }
  std::size_t Returns() { return f.engine->Returns(kMac); }

  EngineFixture f;
};

TEST_F(DeviceReturns, ARebootedDeviceThatComesBackIsOnlineAgain) {
  Command(kMsgReboot, 0);
  EXPECT_EQ(Status(), kStatusRestarting);
  EXPECT_EQ(f.engine->StatusAnswers(kMac, kStatusRestarting), 1u);
  EXPECT_EQ(Returns(), 0u);

  // Back a few seconds later, before the entry ages: it announces itself.
  f.clock->Advance(seconds(5));
  f.engine->RunAgeingPass();
  ASSERT_TRUE(AnnounceAsksForReport());
  // The request waits for its answer like any other.
  ASSERT_EQ(f.engine->PendingCommands().size(), 1u);
  EXPECT_FALSE(f.engine->PendingCommands()[0].keeps_status);
  EXPECT_EQ(Status(), kStatusRestarting);
  Reports(4);
  EXPECT_EQ(Status(), kStatusOnline);
  EXPECT_EQ(Returns(), 1u);
  // Seen once, it is a known device again.
  EXPECT_FALSE(AnnounceAsksForReport());
  EXPECT_FALSE(KeepaliveAsksForReport(14));
  EXPECT_EQ(Returns(), 1u);
}

TEST_F(DeviceReturns, ASlowReturnAfterTheRowAgedOutCountsAsWell) {
  Command(kMsgFactoryReset, 0);
  EXPECT_EQ(Status(), kStatusReseting);
  // Silent for four ageing passes: the entry and the row go.
  for (int pass = 0; pass < 4; ++pass) f.engine->RunAgeingPass();
  EXPECT_FALSE(f.Entry(kMac));
  EXPECT_TRUE(f.StoredMacs().empty());
  ASSERT_TRUE(AnnounceAsksForReport());
  Reports(20);
  EXPECT_EQ(Status(), kStatusOnline);
  EXPECT_EQ(Returns(), 1u);
}

TEST_F(DeviceReturns, ADeviceThatNeverReturnsIsNotCountedAndItsRowGoes) {
  Command(kMsgReboot, 0);
  for (int pass = 0; pass < 3; ++pass) f.engine->RunAgeingPass();
  EXPECT_EQ(Status(), kStatusRestarting);
  f.engine->RunAgeingPass();
  EXPECT_TRUE(f.StoredMacs().empty());
  EXPECT_EQ(Returns(), 0u);
  // Another device's answers count nothing for it.
  f.Report("00:11:22:33:44:0b", "10.77.1.6");
  EXPECT_EQ(Returns(), 0u);
}

TEST_F(DeviceReturns, ARefusedRebootLeavesTheDeviceAsItWas) {
  Command(kMsgReboot, 1);
  EXPECT_EQ(Status(), kStatusOnline);
  EXPECT_EQ(f.engine->Acknowledgements(kMac, kMsgReboot), 1u);
  EXPECT_EQ(f.engine->StatusAnswers(kMac, kStatusRestarting), 0u);
  EXPECT_FALSE(AnnounceAsksForReport());
  f.clock->Advance(kReturnGrace);
  EXPECT_FALSE(KeepaliveAsksForReport(86500));
}

TEST_F(DeviceReturns, AKeepaliveWhoseUpTimeWentBackIsARestart) {
  // The reboot's answer was lost, but the device restarted all the same.
  ASSERT_TRUE(f.engine->SendToDevice(kIp, kMsgReboot, {}, kMac, true));
  ASSERT_TRUE(f.store.SetDeviceStatus(kMac, kStatusBridgeSuccess));
  EXPECT_FALSE(KeepaliveAsksForReport(86410));
  ASSERT_TRUE(KeepaliveAsksForReport(3));
  Reports(3);
  EXPECT_EQ(Status(), kStatusOnline);
  EXPECT_EQ(Returns(), 1u);
  EXPECT_FALSE(KeepaliveAsksForReport(13));
}

TEST_F(DeviceReturns, AVlanSaveOnADeviceThatDoesNotRestartClearsAfterTheGrace) {
  std::vector<uint8_t> vlan(10);
  vlan[0] = 1;
  Command(kMsgSetVlan, 0, vlan);
  // The report asked for at the answer keeps "Restarting".
  ASSERT_EQ(f.transport->SentOfType(kMsgDeviceInfo).size(), 1u);
  Reports(86401);
  EXPECT_EQ(Status(), kStatusRestarting);

  // Its keepalives run on: up all along, but too soon to tell.
  f.clock->Advance(seconds(10));
  EXPECT_FALSE(KeepaliveAsksForReport(86411));
  EXPECT_EQ(Status(), kStatusRestarting);
  f.clock->Advance(kReturnGrace - seconds(10));
  ASSERT_TRUE(KeepaliveAsksForReport(86421));
  Reports(86421);
  EXPECT_EQ(Status(), kStatusOnline);
  EXPECT_EQ(Returns(), 1u);
  f.clock->Advance(seconds(10));
  EXPECT_FALSE(KeepaliveAsksForReport(86431));
}

TEST_F(DeviceReturns, AVlanSaveOnADeviceThatRestartsClearsWhenItIsBack) {
  Command(kMsgSetVlan, 0, std::vector<uint8_t>(10));
  Reports(86401);  // the report the answer asked for, sent before it restarted
  EXPECT_EQ(Status(), kStatusRestarting);
  f.clock->Advance(seconds(8));
  ASSERT_TRUE(KeepaliveAsksForReport(2));
  Reports(2);
  EXPECT_EQ(Status(), kStatusOnline);
}

TEST_F(DeviceReturns, TheEndOfAnUpgradeAwaitsTheRestartThatFollows) {
  f.Feed(EngineSocket::kReply, DeviceDatagram(kMsgUpgradeStatus, kMac, {2}), kIp);
  EXPECT_EQ(Status(), kStatusUpgradeSuccess);
  EXPECT_EQ(f.engine->StatusAnswers(kMac, kStatusUpgradeSuccess), 1u);
  ASSERT_TRUE(AnnounceAsksForReport());
  Reports(1);
  EXPECT_EQ(Status(), kStatusOnline);
  // A failed upgrade leaves the device up and its status stays.
  f.Feed(EngineSocket::kReply, DeviceDatagram(kMsgUpgradeStatus, kMac, {1}), kIp);
  EXPECT_FALSE(AnnounceAsksForReport());
  EXPECT_EQ(Status(), kStatusUpgradeFail);
}

TEST_F(DeviceReturns, ASearchReadsEveryAnsweringDeviceAfresh) {
  Command(kMsgSetBridge, 0, std::vector<uint8_t>(326));
  Reports(86401);
  EXPECT_EQ(Status(), kStatusBridgeSuccess);
  // The bridged device does not restart; an ordinary search leaves it.
  EXPECT_FALSE(AnnounceAsksForReport());
  EXPECT_EQ(Status(), kStatusBridgeSuccess);

  f.engine->RequestFreshReports();
  ASSERT_TRUE(AnnounceAsksForReport());
  Reports(86402);
  EXPECT_EQ(Status(), kStatusOnline);
  // Once: the searches that follow do not ask again.
  EXPECT_FALSE(AnnounceAsksForReport());
  // Nothing came back from a restart.
  EXPECT_EQ(Returns(), 0u);
}

// A flood of answers with made-up MACs must not grow the counts; a device
// the engine counted before still counts after it left the list and its row.
TEST_F(DeviceReturns, AnswersCountOnlyForDevicesTheEngineKnows) {
  const std::string madeUp = "00:11:22:33:44:99";
  f.Feed(EngineSocket::kReply, DeviceDatagram(kMsgUpgradeStatus, madeUp, {2}), "10.77.1.9");
  EXPECT_EQ(f.engine->StatusAnswers(madeUp, kStatusUpgradeSuccess), 0u);

  f.Feed(EngineSocket::kReply, DeviceDatagram(kMsgUpgradeStatus, kMac, {0}), kIp);  // waits
  const std::size_t before = f.engine->StatusAnswers(kMac, kStatusUpgradeSuccess);
  for (int pass = 0; pass < 4; ++pass) f.engine->RunAgeingPass();
  ASSERT_FALSE(f.Entry(kMac));
  f.Feed(EngineSocket::kReply, DeviceDatagram(kMsgUpgradeStatus, kMac, {2}), kIp);
  EXPECT_EQ(f.engine->StatusAnswers(kMac, kStatusUpgradeSuccess), before + 1);
}

}  // namespace
