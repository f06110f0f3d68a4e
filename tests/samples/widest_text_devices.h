#pragma once
// Made-up devices with the widest texts the device lists must show: MAC texts
// that differ only at the end (02:01:00:00:00:01 to :05), a 20-character
// version, long and Chinese names and SSIDs, a KT1000 and "Universal
// Repeater", every position of the mode switch, and one device in
// 172.16.200.0, outside the made-up adapters' subnets.

#include <cstdio>
#include <iterator>
#include <vector>

#include "model/ap_info_stu.h"
#include "model/device_text.h"
#include "model/record_text.h"

inline std::vector<ap_info_stu> WidestTextDevices() {
  const struct {
    uint16_t model;
    uint8_t workMode;
    const char* ip;
    const char* name;
    const char* version;
    const char* ssid;
    uint8_t channel;
    uint8_t transparent;
    uint32_t upTime;
  } made[] = {
      {6, 3, "192.168.100.254", "Rooftop north mast 2", "KT600-V2.4.1-240611a",
       "campus-backhaul-5g", 149, 1, 1234567},
      {1, 1, "192.168.100.2", "屋顶北侧天线", "V2.1.0", "link", 36, 0, 3600},
      {10, 2, "10.77.255.254", "Warehouse east gate", "KT1000-V3.0.12-24061", "监控回传网络", 0, 1,
       86399},
      {4, 2, "10.77.1.9", "pole-17", "V1.0.7", "ap-17", 44, 0, 59},
      {265, 5, "172.16.200.200", "Tower B / sector 3", "LM90-V5.2.0-release", "p2mp-sector-3", 157,
       1, 31536000},
  };
  std::vector<ap_info_stu> devices;
  for (std::size_t i = 0; i < std::size(made); ++i) {
    ap_info_stu device{};
    std::snprintf(device.mac, sizeof device.mac, "02:01:00:00:00:%02zx", i + 1);
    device.ap_type = made[i].model;
    device.work_mode = made[i].workMode;
    device.up_time = made[i].upTime;
    SetIpText(device.ip, made[i].ip);
    SetAreaText(device.ap_name, device.ap_name_len, made[i].name);
    SetAreaText(device.version, device.version_len, made[i].version);
    SetAreaText(device.ssid, device.ssid_len, made[i].ssid);
    device.channel = made[i].channel;
    device.bridge_transparent = made[i].transparent;
    device.tdmaEn = 1;
    device.secure_mode = static_cast<uint8_t>((i * 2 + 3) % 7);
    device.tx_power = static_cast<uint8_t>(17 + 2 * i);
    device.mode_btn_status = static_cast<uint8_t>(i % 3);  // Off, AP, Station
    devices.push_back(device);
  }
  return devices;
}
