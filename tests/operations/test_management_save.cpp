// The management save over the engine with the fake transport: only the
// changed messages, in their fixed order, the restart flags when the VLAN
// and the address change together, the VLAN length by model, the engine told
// of the move before set_ip, and the wait that follows.

#include <gtest/gtest.h>

#include "operations/management_save.h"
#include "protocol/datagram.h"
#include "tests/operations/operation_fixture.h"

namespace {

const std::string kMac = "00:11:22:33:44:01";
const std::string kIp = "10.77.1.1";

// A configuration with every block changed, the address block asking for a
// restart.
ManagementConfiguration Everything(const DeviceTarget& device) {
  ManagementConfiguration configuration;
  configuration.device = device;
  configuration.name = "roof-2";
  WirelessBlock wireless{};
  wireless[0] = 1;
  configuration.wireless = wireless;
  configuration.schedule = RebootSchedule{1, 0x22, 210};
  VlanSection vlan{};
  for (std::size_t i = 0; i < vlan.size(); ++i) vlan[i] = static_cast<uint8_t>(0x40 + i);
  vlan[kVlanRestartFlagAt] = 0;
  configuration.vlan = vlan;
  IpBlock ip;
  ip.ip_mode = 1;
  ip.ip = {10, 77, 1, 99};
  ip.mask = {255, 255, 0, 0};
  ip.restart_flag = 1;
  configuration.ip = ip;
  return configuration;
}

std::vector<uint16_t> Types(const std::vector<SentDatagram>& sent) {
  std::vector<uint16_t> types;
  types.reserve(sent.size());
  for (const SentDatagram& datagram : sent) types.push_back(datagram.Header().type);
  return types;
}

TEST(ManagementSave, SendsEveryChangeInOrderAndRestartsOnceForVlanAndAddress) {
  OperationFixture f;
  const DeviceTarget device = f.Device(kMac, kIp, 10);
  f.transport->ClearSent();
  const ManagementConfiguration configuration = Everything(device);
  std::vector<ManagementSend> results;
  f.RunOnWorker(
      [&](std::stop_token stop) { results = SendManagementSave(*f.engine, configuration, stop); });
  f.Join();

  const std::vector<SentDatagram> sent = f.transport->Sent();
  ASSERT_EQ(Types(sent), (std::vector<uint16_t>{kMsgSetName, kMsgSetWireless, kMsgSetRebootSchedule,
                                                kMsgSetVlan, kMsgSetIp}));
  for (const SentDatagram& datagram : sent) EXPECT_EQ(datagram.Mac(), kMac);
  EXPECT_EQ(sent[0].Payload(), SetNamePayload("roof-2"));
  EXPECT_EQ(sent[1].Payload().size(), kSetWirelessPayloadSize);
  EXPECT_EQ(sent[2].Payload(), (std::vector<uint8_t>{1, 0x22, 210, 0}));
  // The KT1000's long block, asking for the restart; set_ip then does not.
  std::vector<uint8_t> vlan(configuration.vlan->begin(), configuration.vlan->end());
  vlan[kVlanRestartFlagAt] = 1;
  EXPECT_EQ(sent[3].Payload(), vlan);
  EXPECT_EQ(sent[4].Payload()[21], 0);
  EXPECT_EQ(sent[4].Payload()[1], 10);
  EXPECT_EQ(sent[4].Payload()[4], 99);
  EXPECT_EQ(results.size(), 5u);
  for (const ManagementSend& result : results) EXPECT_TRUE(result.sent);

  // The engine was told of the move: the answer from the old address moves
  // the device's entry to the new one.
  EXPECT_EQ(f.Entry(kMac)->new_ip, "10.77.1.99");
  f.Feed(EngineSocket::kReply, DeviceDatagram(kMsgSetIp, kMac, sent[4].Payload(), 10), kIp);
  EXPECT_EQ(f.Entry(kMac)->ip, "10.77.1.99");
  EXPECT_EQ(WaitAfterManagementSave(configuration), kVlanRestartWait);
}

TEST(ManagementSave, SendsOnlyWhatChangedWithTheFlagsAsBuilt) {
  struct Case {
    const char* what;
    uint16_t model;
    bool vlan;
    bool ip;
    std::vector<uint16_t> types;
    std::size_t vlanLength;
    std::optional<RestartWait> wait;
  };
  const Case cases[] = {
      {"schedule only", 2, false, false, {kMsgSetRebootSchedule}, 0, std::nullopt},
      {"VLAN of a KT600", 6, true, false, {kMsgSetRebootSchedule, kMsgSetVlan}, 10, std::nullopt},
      {"VLAN of a KT1100", 11, true, false, {kMsgSetRebootSchedule, kMsgSetVlan}, 22, std::nullopt},
      {"address only", 2, false, true, {kMsgSetRebootSchedule, kMsgSetIp}, 0, kAddressChangeWait},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OperationFixture f;
    ManagementConfiguration configuration = Everything(f.Device(kMac, kIp, c.model));
    configuration.name.reset();
    configuration.wireless.reset();
    if (!c.vlan) configuration.vlan.reset();
    if (!c.ip) configuration.ip.reset();
    f.transport->ClearSent();
    SendManagementSave(*f.engine, configuration);
    const std::vector<SentDatagram> sent = f.transport->Sent();
    EXPECT_EQ(Types(sent), c.types);
    for (const SentDatagram& datagram : sent) {
      // Alone, each keeps the flag its tab built: set_vlan none, set_ip the device's.
      if (datagram.Header().type == kMsgSetVlan) {
        EXPECT_EQ(datagram.Payload().size(), c.vlanLength);
        EXPECT_EQ(datagram.Payload()[kVlanRestartFlagAt], 0);
      }
      if (datagram.Header().type == kMsgSetIp) {
        EXPECT_EQ(datagram.Payload()[21], 1);
      }
    }
    EXPECT_EQ(WaitAfterManagementSave(configuration), c.wait);
  }
}

TEST(ManagementSave, NothingChangedOrAStopSendsNothing) {
  OperationFixture f;
  const DeviceTarget device = f.Device(kMac, kIp, 2);
  f.transport->ClearSent();
  ManagementConfiguration unchanged;
  unchanged.device = device;
  EXPECT_FALSE(unchanged.HasChanges());
  EXPECT_TRUE(SendManagementSave(*f.engine, unchanged).empty());
  EXPECT_EQ(WaitAfterManagementSave(unchanged), std::nullopt);

  std::stop_source stop;
  stop.request_stop();
  const std::vector<ManagementSend> results =
      SendManagementSave(*f.engine, Everything(device), stop.get_token());
  ASSERT_EQ(results.size(), 5u);
  for (const ManagementSend& result : results) EXPECT_FALSE(result.sent);
  EXPECT_TRUE(f.transport->Sent().empty());
  EXPECT_EQ(f.Entry(kMac)->new_ip, "");
}

}  // namespace
