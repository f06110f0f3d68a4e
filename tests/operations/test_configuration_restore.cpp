// A saved configuration put back through the management save, over the
// engine with the fake transport: onto its own device nothing is sent, onto a
// replacement exactly the messages whose settings differ, in the save's
// order; a file of another model or an address another known device holds is
// refused before anything is built.

#include <gtest/gtest.h>

#include <cstring>

#include "operations/configuration_backup.h"
#include "operations/configuration_restore.h"
#include "protocol/datagram.h"
#include "tests/operations/operation_fixture.h"
#include "tests/samples/sample_management_device.h"

namespace {

const std::string kOriginalIp = "10.77.1.5";
const std::string kSpareIp = "10.77.1.6";

// The original device, saved to a file and read back as restore reads it.
ConfigurationBackup SavedOriginal(const ap_info_stu& original) {
  const Result<ConfigurationBackup> read = ParseBackupJson(BackupJson(BackupOf(original)));
  EXPECT_TRUE(read) << read.reason();
  return read ? *read : ConfigurationBackup{};
}

// A factory-fresh device of the same model at another address.
ap_info_stu Spare() {
  ap_info_stu spare = SampleManagementDevice();
  SetTerminatedText(spare.mac, "02:00:00:00:00:06");
  SetIpText(spare.ip, kSpareIp);
  return spare;
}

class ConfigurationRestore : public testing::Test {
 protected:
  DeviceTarget Known(const ap_info_stu& device) {
    f.Feed(EngineSocket::kAnnounce, AnnouncementOf(device), IpText(device.ip));
    f.Feed(EngineSocket::kReply, ReportOf(device), IpText(device.ip));
    return {IpText(device.ip), TerminatedText(device.mac), device.ap_type};
  }

  // The types sent by the plan's save.
  std::vector<uint16_t> Sent(const RestorePlan& plan) {
    f.transport->ClearSent();
    f.RunOnWorker([&](std::stop_token stop) {
      (void)SendManagementSave(*f.engine, plan.configuration, stop);
    });
    f.Join();
    std::vector<uint16_t> types;
    for (const SentDatagram& datagram : f.transport->Sent())
      types.push_back(datagram.Header().type);
    return types;
  }

  OperationFixture f;
  ap_info_stu original = SampleManagementDevice();
};

TEST_F(ConfigurationRestore, OntoItsOwnDeviceSendsNothing) {
  const DeviceTarget target = Known(original);
  const RestorePlan plan =
      PlanRestore(SavedOriginal(original), target, original, std::vector{kOriginalIp});
  ASSERT_EQ(plan.failure, "");
  EXPECT_FALSE(plan.configuration.HasChanges());
  EXPECT_TRUE(plan.keptNotes.empty());
  EXPECT_TRUE(Sent(plan).empty());
}

TEST_F(ConfigurationRestore, OntoAReplacementSendsExactlyWhatDiffersInOrder) {
  ap_info_stu spare = Spare();
  SetAreaText(spare.ap_name, spare.ap_name_len, "spare");
  spare.restart_en = 1;
  const DeviceTarget target = Known(spare);
  // The original is gone: only the spare is known.
  RestorePlan plan = PlanRestore(SavedOriginal(original), target, spare, std::vector{kSpareIp});
  ASSERT_EQ(plan.failure, "");
  EXPECT_EQ(Sent(plan), (std::vector<uint16_t>{kMsgSetName, kMsgSetRebootSchedule, kMsgSetIp}));
  EXPECT_EQ(*plan.configuration.name, "mast-5");
  EXPECT_EQ(IpText(plan.configuration.ip->ip.data()), kOriginalIp);

  // Its radio, key and VLAN too.
  spare = Spare();
  SetAreaText(spare.ssid, spare.ssid_len, "factory");
  SetAreaText(spare.wpapsk_key_value, spare.wpapsk_key_value_len, "factory-key");
  spare.vlan_en = 1;
  plan = PlanRestore(SavedOriginal(original), target, spare, std::vector{kSpareIp});
  ASSERT_EQ(plan.failure, "");
  EXPECT_EQ(Sent(plan), (std::vector<uint16_t>{kMsgSetWireless, kMsgSetVlan, kMsgSetIp}));
  const WirelessBlock& wireless = *plan.configuration.wireless;
  const auto at = [](std::size_t field) { return field - offsetof(ap_info_stu, rf_count); };
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&wireless[at(offsetof(ap_info_stu, ssid))]),
                        wireless[at(offsetof(ap_info_stu, ssid_len))]),
            "north-tower");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(
                            &wireless[at(offsetof(ap_info_stu, wpapsk_key_value))]),
                        wireless[at(offsetof(ap_info_stu, wpapsk_key_value_len))]),
            "12345678");
  EXPECT_EQ(plan.configuration.vlan->at(0), 0);
}

TEST_F(ConfigurationRestore, KeepsWhatTheDevicesModeTakesFromElsewhere) {
  ap_info_stu station = Spare();
  station.work_mode = kWorkModeStation;
  SetAreaText(station.ssid, station.ssid_len, "their-ap");
  SetAreaText(station.bridge_ssid, station.bridge_ssid_len, "their-ap");
  original.ip_mode = 0;  // on DHCP: its address is not made static elsewhere
  const DeviceTarget target = Known(station);
  const RestorePlan plan =
      PlanRestore(SavedOriginal(original), target, station, std::vector{kSpareIp, kOriginalIp});
  ASSERT_EQ(plan.failure, "");
  EXPECT_FALSE(plan.configuration.ip);
  EXPECT_FALSE(plan.configuration.wireless);
  EXPECT_FALSE(plan.configuration.vlan);
  EXPECT_EQ(plan.keptNotes, (std::vector<std::string>{
                                "ip kept: the saved device took its address by DHCP",
                                "ssid kept: the device's Station mode takes it from its access "
                                "point",
                                "bridge_ssid kept: the bridge link is paired with devicectl "
                                "bridge or the bridge wizard"}));
}

TEST_F(ConfigurationRestore, RefusesAnotherModelAndAnAddressAnotherDeviceHolds) {
  ap_info_stu other = SampleManagementDevice(10);
  const DeviceTarget otherTarget = Known(other);
  RestorePlan plan =
      PlanRestore(SavedOriginal(original), otherTarget, other, std::vector{kOriginalIp});
  EXPECT_NE(plan.failure.find("the device is model"), std::string::npos) << plan.failure;
  EXPECT_FALSE(plan.configuration.HasChanges());

  // The original still answers: its address is not given to the spare.
  const ap_info_stu spare = Spare();
  const DeviceTarget target = Known(spare);
  plan = PlanRestore(SavedOriginal(original), target, spare, std::vector{kOriginalIp, kSpareIp});
  EXPECT_NE(plan.failure, "");
  EXPECT_FALSE(plan.configuration.HasChanges());
  EXPECT_TRUE(Sent(plan).empty());
}

}  // namespace
