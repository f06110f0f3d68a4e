#include "cli/device_json.h"

#include <gtest/gtest.h>

#include <cstring>

#include "model/device_text.h"
#include "model/record_text.h"

namespace {

// A station bridged to an access point, with every kind of column filled.
ap_info_stu BridgedStation() {
  ap_info_stu d{};
  std::memcpy(d.mac, "00:1b:21:aa:0f:9c", 17);
  d.ap_type = 266;
  d.ap_status = 4;
  d.work_mode = 2;
  d.mode_btn_status = 1;
  d.up_time = 93784;
  d.ip_mode = 1;
  const uint8_t ip[4] = {192, 168, 0, 10}, mask[4] = {255, 255, 255, 0},
                gateway[4] = {192, 168, 0, 1}, dns[4] = {8, 8, 4, 4};
  std::memcpy(d.ip, ip, 4);
  std::memcpy(d.ip_mask, mask, 4);
  std::memcpy(d.ip_gateway, gateway, 4);
  std::memcpy(d.ip_dns1, dns, 4);
  SetAreaText(d.ap_name, d.ap_name_len, "North \"mast\"\t\xe5\x8c\x97");
  SetAreaText(d.version, d.version_len, "V2.1.3");
  d.restart_en = 1;
  d.restart_type = 2;
  d.restart_time = 0x0317;
  d.rf_count = 1;
  d.rf_en = 1;
  d.rf_type = 2;
  d.country_code = 5;
  d.network_mode = 9;
  d.bandwidth = 2;
  d.channel = 149;
  d.expand_channel = 1;
  d.tx_power = 27;
  d.tx_power_min = 5;
  d.tx_power_max = 30;
  d.ssid_count = 1;
  d.ssid_rf_type = 2;
  d.ssid_id = 0;
  d.ssid_hide = 1;
  const uint8_t ssidMac[6] = {0x00, 0x1b, 0x21, 0xaa, 0x0f, 0x9d};
  std::memcpy(d.ssid_mac, ssidMac, 6);
  SetAreaText(d.ssid, d.ssid_len, "Link-7");
  d.secure_mode = 3;
  d.wpapsk_auth_type = 2;
  SetAreaText(d.wpapsk_key_value, d.wpapsk_key_value_len, "secret\\key");
  d.wpapsk_key_time = 86400;
  d.wep_auth_type = 1;
  d.wep_key_index = 2;
  d.wep_key_type1 = 1;
  SetAreaText(d.wep_key_value1, d.wep_key_value1_len, "abcde");
  const uint8_t radius[4] = {10, 0, 0, 5};
  std::memcpy(d.wpa_radius_ip, radius, 4);
  d.wpa_radius_port = 1812;
  d.wpa_auth_type = 1;
  SetAreaText(d.wpa_key, d.wpa_key_len, "radius");
  d.wpa_key_time = 3600;
  d.bridge_work_mode = 1;
  const uint8_t bridgeMac[6] = {0x06, 0x0f, 0x9c, 0x00, 0x00, 0x01};
  std::memcpy(d.bridge_mac, bridgeMac, 6);
  d.bridge_channel = 149;
  SetAreaText(d.bridge_ssid, d.bridge_ssid_len, "Backhaul");
  d.vlan_en = 1;
  d.vlan_id = 100;
  d.vlan_id_wlan = 200;
  d.vlan_id_lan = 300;
  d.bridge_transparent = 1;
  d.tdmaEn = 0;
  d.vlan_pvid = 1;
  d.vlan_id_lan3 = 3;
  d.vlan_id_lan4 = 4;
  return d;
}

// Keys in table order, numbers bare, texts quoted and escaped, addresses as
// text and ip_num as the stored number; the switch texts in English and the
// keys masked.
TEST(DeviceJson, RecordBecomesOneObjectKeyedByColumn) {
  EXPECT_EQ(DeviceJson(BridgedStation()),
            "{"
            "\"mac\":\"00:1b:21:aa:0f:9c\","
            "\"ap_type\":266,"
            "\"ap_type_str\":\"LM100\","
            "\"ap_status\":4,"
            "\"ap_status_str\":\"Restarting\","
            "\"work_mode\":2,"
            "\"work_mode_str\":\"Station\","
            "\"mode_btn_status\":1,"
            "\"up_time\":93784,"
            "\"up_time_str\":\"1 2:3:4\","
            "\"ip_mode\":1,"
            "\"ip_num\":3232235530,"
            "\"ip\":\"192.168.0.10\","
            "\"ip_mask\":\"255.255.255.0\","
            "\"ip_gateway\":\"192.168.0.1\","
            "\"ip_dns1\":\"8.8.4.4\","
            "\"ip_dns2\":\"0.0.0.0\","
            "\"ap_name\":\"North \\\"mast\\\"\\t\xe5\x8c\x97\","
            "\"version\":\"V2.1.3\","
            "\"restart_en\":1,"
            "\"restart_type\":2,"
            "\"restart_time\":791,"
            "\"rf_count\":1,"
            "\"rf_en\":1,"
            "\"rf_type\":2,"
            "\"country_code\":5,"
            "\"network_mode\":9,"
            "\"bandwidth\":2,"
            "\"channel\":149,"
            "\"expand_channel\":1,"
            "\"tx_power\":27,"
            "\"tx_power_min\":5,"
            "\"tx_power_max\":30,"
            "\"ssid_count\":1,"
            "\"ssid_rf_type\":2,"
            "\"ssid_id\":0,"
            "\"ssid_hide\":1,"
            "\"ssid_mac\":\"00:1b:21:aa:0f:9d\","
            "\"ssid\":\"Link-7\","
            "\"secure_mode\":3,"
            "\"secure_mode_str\":\"WPA2_PSK\","
            "\"wpapsk_auth_type\":2,"
            "\"wpapsk_key_value\":\"********\","
            "\"wpapsk_key_time\":86400,"
            "\"wep_auth_type\":1,"
            "\"wep_key_index\":2,"
            "\"wep_key_value0\":\"\","
            "\"wep_key_type0\":0,"
            "\"wep_key_value1\":\"********\","
            "\"wep_key_type1\":1,"
            "\"wep_key_value2\":\"\","
            "\"wep_key_type2\":0,"
            "\"wep_key_value3\":\"\","
            "\"wep_key_type3\":0,"
            "\"wpa_auth_type\":1,"
            "\"wpa_radius_ip\":\"10.0.0.5\","
            "\"wpa_radius_port\":1812,"
            "\"wpa_key\":\"********\","
            "\"wpa_key_time\":3600,"
            "\"bridge_work_mode\":1,"
            "\"bridge_mac\":\"06:0f:9c:00:00:01\","
            "\"bridge_channel\":149,"
            "\"bridge_ssid\":\"Backhaul\","
            "\"vlan_en\":1,"
            "\"vlan_id\":100,"
            "\"vlan_id_wlan\":200,"
            "\"vlan_id_lan\":300,"
            "\"bridge_transparent\":1,"
            "\"bridge_transparent_str\":\"On\","
            "\"tdmaEn\":0,"
            "\"tdmaEn_str\":\"Off\","
            "\"vlan_pvid\":1,"
            "\"vlan_id_lan3\":3,"
            "\"vlan_id_lan4\":4"
            "}");
}

// Text areas are read by the record's rule, as the store reads them.
TEST(DeviceJson, TextAreasEndAtTheirLengthTheAreaOrAZeroByte) {
  ap_info_stu d{};
  std::memset(d.ap_name, 'x', sizeof d.ap_name);
  d.ap_name_len = 200;
  std::memcpy(d.version, "V2\0junk", 7);
  d.version_len = 7;
  const std::string json = DeviceJson(d);
  EXPECT_NE(json.find("\"ap_name\":\"" + std::string(32, 'x') + "\","), std::string::npos) << json;
  EXPECT_NE(json.find("\"version\":\"V2\","), std::string::npos) << json;
}

// Only when asked for do the keys show, as they are; an empty key stays
// empty either way.
TEST(DeviceJson, KeysShowOnlyWhenAskedFor) {
  const std::string masked = DeviceJson(BridgedStation());
  const std::string shown = DeviceJson(BridgedStation(), {.showKeys = true});
  for (const std::string& secret : {"secret", "abcde", "\"radius\""}) {
    EXPECT_EQ(masked.find(secret), std::string::npos) << secret;
    EXPECT_NE(shown.find(secret), std::string::npos) << secret;
  }
  EXPECT_NE(shown.find("\"wpapsk_key_value\":\"secret\\\\key\""), std::string::npos) << shown;
  EXPECT_NE(shown.find("\"wep_key_value1\":\"abcde\""), std::string::npos) << shown;
  EXPECT_NE(shown.find("\"wpa_key\":\"radius\""), std::string::npos) << shown;
  for (const std::string& json : {masked, shown}) {
    EXPECT_NE(json.find("\"wep_key_value0\":\"\""), std::string::npos) << json;
  }
}

// A device that only announced itself is listed as such, as in the table.
TEST(DeviceJson, AnAnnouncedDeviceIsAnnounced) {
  ap_info_stu d{};
  d.ap_status = kStatusAnnounced;
  EXPECT_NE(DeviceJson(d).find("\"ap_status\":10,\"ap_status_str\":\"Announced\""),
            std::string::npos)
      << DeviceJson(d);
}

struct SwitchCase {
  const char* name;
  uint16_t model;
  uint8_t workMode;
  uint8_t transparentBridge;
  uint8_t tdma;
  const char* transparentBridgeText;
  const char* tdmaText;
};
void PrintTo(const SwitchCase& row, std::ostream* out) { *out << row.name; }

class DeviceJsonSwitches : public ::testing::TestWithParam<SwitchCase> {};

// The switch columns in English whatever language files exist, with the raw
// numbers beside them.
TEST_P(DeviceJsonSwitches, SayOnOffOrNotApplicable) {
  const SwitchCase& row = GetParam();
  ap_info_stu d{};
  d.ap_type = row.model;
  d.work_mode = row.workMode;
  d.bridge_transparent = row.transparentBridge;
  d.tdmaEn = row.tdma;
  const std::string json = DeviceJson(d);
  EXPECT_NE(json.find("\"bridge_transparent\":" + std::to_string(row.transparentBridge) +
                      ",\"bridge_transparent_str\":\"" + row.transparentBridgeText + "\""),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"tdmaEn\":" + std::to_string(row.tdma) + ",\"tdmaEn_str\":\"" +
                      row.tdmaText + "\""),
            std::string::npos)
      << json;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeviceJsonSwitches,
    ::testing::Values(SwitchCase{"BothOn", 266, 1, 1, 1, "On", "On"},
                      SwitchCase{"BothOff", 6, 2, 0, 0, "Off", "Off"},
                      SwitchCase{"NoTdmaOnTheModel", 7, 1, 1, 1, "On", "N/A"},
                      SwitchCase{"StrictModelHasNeither", 261, 1, 1, 0, "N/A", "N/A"},
                      SwitchCase{"NoTransparentBridgeInWispMode", 6, 6, 1, 1, "N/A", "On"}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return info.param.name; });

// A neighbour's security is the text of its scan code, not of a device's
// security mode.
TEST(DeviceJson, ScanEntriesNameTheirSecurityByTheScanCode) {
  ScanEntry entry{};
  const uint8_t mac[6] = {0x06, 0x0f, 0x9c, 0, 0, 1};
  std::memcpy(entry.mac, mac, 6);
  entry.signal = -61;
  entry.channel = 149;
  entry.secure_mode = 6;
  SetAreaText(entry.ssid, entry.ssid_len, "Backhaul");
  entry.bandwidth = 1;
  EXPECT_EQ(ScanEntryJson(entry),
            "{\"mac\":\"06:0f:9c:00:00:01\",\"ssid\":\"Backhaul\",\"signal\":-61,"
            "\"channel\":149,\"secure_mode\":6,\"secure_mode_str\":\"WPA2-PSK/TKIP&AES\","
            "\"exchannel\":0,\"bandwidth\":1}");
  entry.secure_mode = 11;
  EXPECT_NE(ScanEntryJson(entry).find("\"secure_mode_str\":\"Unknown security\""),
            std::string::npos);
}

}  // namespace
