#pragma once
// A Device record with every wireless field filled, for the tests of the
// wireless rules and of the Wireless tab: country China, power 20 in 10 to
// 27, WPA2-PSK with TKIP&AES, a WEP key 1 and a RADIUS server.

#include <algorithm>

#include "model/ap_info_stu.h"
#include "model/device_text.h"
#include "model/record_text.h"

inline ap_info_stu SampleWirelessDevice(uint8_t rfType = 0, uint16_t apType = 1, uint8_t mode = 4,
                                        uint8_t bandwidth = 1) {
  ap_info_stu device{};
  device.ap_type = apType;
  device.rf_count = 1;
  device.rf_en = 1;
  device.rf_type = rfType;
  device.country_code = 0;  // CN
  device.network_mode = mode;
  device.bandwidth = bandwidth;
  device.channel = rfType == 0 ? 6 : 149;
  device.expand_channel = 1;
  device.tx_power = 20;
  device.tx_power_min = 10;
  device.tx_power_max = 27;
  device.ssid_rf_type = rfType;
  device.ssid_count = 1;
  SetAreaText(device.ssid, device.ssid_len, "north-tower");
  device.secure_mode = 3;
  device.wpapsk_auth_type = 2;
  SetAreaText(device.wpapsk_key_value, device.wpapsk_key_value_len, "12345678");
  device.wpapsk_key_time = 3600;
  device.wep_key_index = 1;
  SetAreaText(device.wep_key_value0, device.wep_key_value0_len, "abcde");
  const IpBytes server = ParseIpText("10.0.0.9");
  std::copy(server.begin(), server.end(), device.wpa_radius_ip);
  device.wpa_radius_port = 1812;
  SetAreaText(device.wpa_key, device.wpa_key_len, "radius-secret");
  return device;
}
