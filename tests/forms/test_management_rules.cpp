// The IP, VLAN and reboot schedule tabs as plain values: their checks in
// order, the blocks they build and when those count as changed, and the four
// tabs together in the dialog's order.

#include <gtest/gtest.h>

#include "rules/management/management_form.h"
#include "tests/samples/sample_management_device.h"

namespace {

const std::vector<std::string> kStoredIps = {"10.77.1.5", "10.77.1.6"};

TEST(IpTab, FlagsOnlyWhatDiffers) {
  // ip_mode 0 marks a DHCP device, so keeping its shown addresses counts as no change, although
  // the built block carries ip_mode 1.
  ap_info_stu device = SampleManagementDevice();
  device.ip_mode = 0;  // addressed by DHCP: keeping the addresses is no change
  IpTabValues values = IpTabValuesOf(device);
  EXPECT_TRUE(CheckIpTab(values, device, kStoredIps).passed);
  IpTabSave save = BuildIpTabSave(device, values);
  EXPECT_FALSE(save.ipChanged);
  EXPECT_FALSE(save.nameChanged);
  EXPECT_EQ(save.ip.ip_mode, 1);

  // A name edit alone sets nameChanged and leaves ipChanged off.
  values.name = "mast-5 north";
  save = BuildIpTabSave(device, values);
  EXPECT_FALSE(save.ipChanged);
  EXPECT_TRUE(save.nameChanged);
  EXPECT_EQ(save.name, "mast-5 north");

  values.gateway = "";  // a blank gateway goes as 0.0.0.0
  values.ip = "10.77.1.9";
  save = BuildIpTabSave(device, values);
  EXPECT_TRUE(save.ipChanged);
  // Once the address differs the block is flagged as changed, with the new bytes, zero gateway
  // bytes and restart_flag 0.
  EXPECT_EQ(save.ip.ip, (IpBytes{10, 77, 1, 9}));
  EXPECT_EQ(save.ip.gateway, IpBytes{});
  EXPECT_EQ(save.ip.restart_flag, 0);
}

TEST(IpTab, ChecksInOrderTheNameLast) {
  const ap_info_stu device = SampleManagementDevice(4);  // a strict-name model
  struct Case {
    IpTabValues change;
    const char* message;
  };
  const IpTabValues base = IpTabValuesOf(device);
  // Copies base and applies one edit, so each case starts from the device's own values.
  auto with = [&](auto edit) {
    IpTabValues values = base;
    edit(values);
    return values;
  };
  // Each earlier case also blanks the name, showing that the address checks run before the name
  // checks, and the in-use check after address validity.
  const Case cases[] = {
      {with([](IpTabValues& v) { v.ip = "10.77.1.255", v.name = ""; }),
       "The ip address is invalid!"},
      {with([](IpTabValues& v) { v.ip = "10.77.1.6", v.name = ""; }),
       "The ip address is already in use, please respecify!"},
      {with([](IpTabValues& v) { v.name = ""; }), "The device name can not be empty!"},
      {with([](IpTabValues& v) { v.name = "Mast 5"; }),
       "Device name maximum allowed 32 bytes, only support combination of Chinese, lowercase "
       "letters, 0-9 numbers"},
  };
  for (const Case& c : cases) {
    const CheckResult check = CheckIpTab(c.change, device, kStoredIps);
    EXPECT_EQ(MessageText(check), c.message);
  }
  // Only the empty-name failure sets the focus to the name field.
  EXPECT_EQ(CheckIpTab(with([](IpTabValues& v) { v.name = ""; }), device, kStoredIps).focus,
            FormField::kDeviceName);
}

TEST(VlanTab, RowsByModelAndTheirChecks) {
  const auto labels = [](uint16_t model) {
    std::vector<std::string> shown;
    for (const VlanRow& row : VlanRowsFor(model)) shown.push_back(row.label);
    return shown;
  };
  EXPECT_EQ(labels(10),
            (std::vector<std::string>{"Manage VLAN", "WLAN", "PVID", "LAN2", "LAN3", "LAN4"}));
  EXPECT_EQ(labels(11), (std::vector<std::string>{"Manage VLAN", "WLAN", "PVID", "LAN"}));
  EXPECT_EQ(labels(4), (std::vector<std::string>{"Manage VLAN", "WLAN"}));
  EXPECT_TRUE(IsVlanSettable(1));
  EXPECT_FALSE(IsVlanSettable(2));

  ap_info_stu kt1100 = SampleManagementDevice(11);
  VlanFormValues values = VlanFormValuesOf(kt1100);
  // On a KT1100 the single "LAN" row is backed by the LAN2 field, which is why the error below
  // focuses kVlanLan2 while the hidden LAN3 "0" is ignored.
  values.ids[static_cast<int>(VlanField::kLan2)] = "0";
  values.ids[static_cast<int>(VlanField::kLan3)] = "0";   // not shown on a KT1100
  EXPECT_TRUE(CheckVlanSettings(values, kt1100).passed);  // the box is off
  values.enabled = true;
  CheckResult check = CheckVlanSettings(values, kt1100);
  EXPECT_EQ(MessageText(check), "LAN range:1-4094");
  EXPECT_EQ(check.focus, FormField::kVlanLan2);
  // With the LAN2 error still present the manage message wins, so the manage field is checked
  // before the LAN fields; a blank id fails like 4095.
  values.ids[static_cast<int>(VlanField::kManage)] = "4095";
  EXPECT_EQ(MessageText(CheckVlanSettings(values, kt1100)), "VLAN range:1-4094");
  values.ids[static_cast<int>(VlanField::kManage)] = "";
  EXPECT_EQ(MessageText(CheckVlanSettings(values, kt1100)), "VLAN range:1-4094");
  // Other models check only their two fields.
  EXPECT_TRUE(CheckVlanSettings(VlanFormValues{true, {"1", "4094", "0", "0", "0", "0"}},
                                SampleManagementDevice(4))
                  .passed);
  // Outside AP mode the tab is greyed: what the device reports is kept
  // unchecked, whatever the fields hold.
  kt1100.work_mode = 2;
  kt1100.vlan_en = 1;
  kt1100.vlan_id_lan = 0;
  EXPECT_TRUE(CheckVlanSettings(values, kt1100).passed);
  values.enabled = false;
  const VlanSave kept = BuildVlanSave(kt1100, values);
  EXPECT_FALSE(kept.changed);
  EXPECT_EQ(kept.section, VlanSectionOf(kt1100));
}

TEST(VlanTab, OnSetsTheShownFieldsOffKeepsEveryId) {
  ap_info_stu device = SampleManagementDevice(10);
  VlanFormValues values = VlanFormValuesOf(device);
  VlanSave save = BuildVlanSave(device, values);
  EXPECT_FALSE(save.changed);

  values.enabled = true;
  // ids follow the VlanField order of the labels (manage, WLAN, PVID, LAN2, LAN3, LAN4), but the
  // section stores LAN2 at 6 and PVID at 12, so ids[3] = "10" lands before ids[2] = "9".
  values.ids = {"7", "8", "9", "10", "11", "12"};
  save = BuildVlanSave(device, values);
  EXPECT_TRUE(save.changed);
  EXPECT_EQ(save.section[0], 1);
  EXPECT_EQ(save.section[2], 7);
  EXPECT_EQ(save.section[4], 8);
  EXPECT_EQ(save.section[6], 10);  // LAN2
  EXPECT_EQ(save.section[kVlanRestartFlagAt], 0);
  EXPECT_EQ(save.section[12], 9);  // PVID
  EXPECT_EQ(save.section[14], 11);
  EXPECT_EQ(save.section[16], 12);

  // Off: only the switch changes, whatever the edits hold.
  device.vlan_en = 1;
  values.enabled = false;
  save = BuildVlanSave(device, values);
  EXPECT_TRUE(save.changed);
  device.vlan_en = 0;
  EXPECT_EQ(save.section, VlanSectionOf(device));
}

TEST(RebootScheduleTab, DaysTimeAndTheSwitch) {
  // The time is kept in minutes, so 4 * 60 + 15 = 255 reads back as hour "4" and minute "15";
  // days[i] is bit 1 << (i + 1), so 0x80 sets days[6].
  const RebootSchedule current{0, 0x80, 4 * 60 + 15};
  RebootScheduleValues values = RebootScheduleValuesOf(current);
  EXPECT_EQ(values.hour, "4");
  EXPECT_EQ(values.minute, "15");
  EXPECT_TRUE(values.days[6]);
  EXPECT_FALSE(values.everyday);
  EXPECT_FALSE(BuildRebootScheduleSave(current, values).changed);

  values.enabled = true;
  values.days = {true, false, false, false, true, false, false};
  values.hour = "03";
  values.minute = "30";
  RebootScheduleSave save = BuildRebootScheduleSave(current, values);
  EXPECT_TRUE(save.changed);
  // days[0] and days[4] give 0x02 | 0x20 = 0x22, and "03":"30" gives 3 * 60 + 30 = 210, so a
  // leading zero is accepted.
  EXPECT_EQ(save.schedule, (RebootSchedule{1, 0x22, 210}));

  values.everyday = true;
  // Everyday sets bits 0x02 to 0x80, giving 0xfe, while 0xff also reads back as everyday, so bit
  // 0x01 is ignored when reading.
  EXPECT_EQ(BuildRebootScheduleSave(current, values).schedule.days, 0xfe);
  EXPECT_TRUE(RebootScheduleValuesOf({1, 0xff, 0}).everyday);

  // Switching off keeps the device's days and time, even its stray bit 0x01.
  const RebootSchedule on{1, 0x03, 100};
  values = RebootScheduleValuesOf(on);
  values.enabled = false;
  values.hour = "";
  // When switched off the fields are not checked, so a blank hour passes.
  EXPECT_TRUE(CheckRebootSchedule(values).passed);
  EXPECT_EQ(BuildRebootScheduleSave(on, values).schedule, (RebootSchedule{0, 0x03, 100}));

  values.enabled = true;
  EXPECT_EQ(MessageText(CheckRebootSchedule(values)), "The time can not be empty!");
  // Hours run from 0 to 23, so 24 fails, and a schedule with no day chosen fails even with a valid
  // time.
  values.hour = "24";
  EXPECT_EQ(MessageText(CheckRebootSchedule(values)), "The time is error!");
  values.hour = "23";
  values.minute = "59";
  values.days = {};
  EXPECT_EQ(MessageText(CheckRebootSchedule(values)),
            "Please selectting the day that you want to reboot!");
}

TEST(ManagementForm, ChecksTheTabsInTheDialogsOrderAndGathersTheChanges) {
  const ap_info_stu device = SampleManagementDevice(10);
  ManagementFormValues values = ManagementFormValuesOf(device);
  EXPECT_TRUE(CheckManagementForm(values, device, kStoredIps).passed);
  const DeviceTarget target = TargetOf(device);
  EXPECT_FALSE(BuildManagementConfiguration(target, device, values).HasChanges());

  values.vlan.enabled = true;
  values.vlan.ids[0] = "0";
  values.schedule.enabled = true;
  values.schedule.hour = "";
  // The VLAN error is reported while the blank hour is still there, and a blank SSID then wins
  // over VLAN, so the wireless tab is checked first, then VLAN, then the schedule.
  EXPECT_EQ(MessageText(CheckManagementForm(values, device, kStoredIps)), "VLAN range:1-4094");
  values.wireless.ssid = "";
  EXPECT_EQ(MessageText(CheckManagementForm(values, device, kStoredIps)),
            "The ssid can not be empty!");

  values = ManagementFormValuesOf(device);
  values.wireless.ssid = "south-tower";
  values.schedule.enabled = true;
  const ManagementConfiguration configuration =
      BuildManagementConfiguration(target, device, values);
  EXPECT_EQ(configuration.device.mac, "02:00:00:00:00:05");
  EXPECT_TRUE(configuration.wireless);
  EXPECT_TRUE(configuration.schedule);
  // Only the edited tabs yield a section: the SSID and the schedule switch, while name, VLAN and
  // IP stay empty.
  EXPECT_FALSE(configuration.name || configuration.vlan || configuration.ip);
}

}  // namespace
