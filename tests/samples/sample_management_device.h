#pragma once
// A Device record that passes every check of the management dialog's tabs as
// it stands: the sample wireless device in AP mode at 10.77.1.5/16 (gateway
// 10.77.0.1), named "mast-5", VLAN off with IDs 100, 200, 300, 400, 500, 600,
// and a disabled reboot schedule for Sunday at 04:15.

#include "tests/samples/sample_wireless_device.h"

inline ap_info_stu SampleManagementDevice(uint16_t apType = 1, uint8_t rfType = 0) {
  ap_info_stu device = SampleWirelessDevice(rfType, apType, rfType == 0 ? 4 : 1);
  SetTerminatedText(device.mac, "02:00:00:00:00:05");
  device.work_mode = 1;
  device.ip_mode = 1;
  SetIpText(device.ip, "10.77.1.5");
  SetIpText(device.ip_mask, "255.255.0.0");
  SetIpText(device.ip_gateway, "10.77.0.1");
  SetIpText(device.ip_dns1, "10.77.0.53");
  SetAreaText(device.ap_name, device.ap_name_len, "mast-5");
  device.vlan_en = 0;
  device.vlan_id = 100;
  device.vlan_id_wlan = 200;
  device.vlan_pvid = 300;
  device.vlan_id_lan = 400;
  device.vlan_id_lan3 = 500;
  device.vlan_id_lan4 = 600;
  device.restart_en = 0;
  device.restart_type = 0x80;
  device.restart_time = 4 * 60 + 15;
  return device;
}
