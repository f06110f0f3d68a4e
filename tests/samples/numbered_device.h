#pragma once
// Device n of a model as the page tests and the screenshots list it: online,
// MAC 02:00:00:00:00:<n>, in AP mode at 10.77.1.<n>/16 (gateway 10.77.0.1),
// named "mast-<n>" with SSID "link-<n>", version V2.1.0, up 100·n seconds,
// on channel 36 at power 20.

#include <cstring>
#include <string>

#include "model/ap_info_stu.h"
#include "model/device_text.h"
#include "model/record_text.h"

inline ap_info_stu NumberedDevice(int n, uint16_t model = 2) {
  ap_info_stu device{};
  const uint8_t mac[6] = {0x02, 0, 0, 0, 0, static_cast<uint8_t>(n)};
  const std::string macText = MacText(mac);
  std::memcpy(device.mac, macText.c_str(), macText.size() + 1);
  device.ap_type = model;
  device.ap_status = kStatusOnline;
  device.work_mode = 1;
  device.up_time = static_cast<uint32_t>(100 * n);
  device.ip_mode = 1;
  SetIpText(device.ip, "10.77.1." + std::to_string(n));
  SetIpText(device.ip_mask, "255.255.0.0");
  SetIpText(device.ip_gateway, "10.77.0.1");
  SetAreaText(device.ap_name, device.ap_name_len, "mast-" + std::to_string(n));
  SetAreaText(device.version, device.version_len, "V2.1.0");
  SetAreaText(device.ssid, device.ssid_len, "link-" + std::to_string(n));
  device.channel = 36;
  device.tx_power = 20;
  return device;
}
