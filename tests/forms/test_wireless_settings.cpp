/*
 * Tests the wireless-settings rules. BuildWirelessBlock turns a device record and the edited form
 * values into the bytes of the wireless block and reports whether anything changed.
 * CheckWirelessSettings validates the form and names the first failing check and the field to
 * focus. Each test starts from the sample device, takes the form values it would show through
 * WirelessFormValuesOf, edits a few of them, and reads the resulting block back into a record
 * through AsRecord to compare fields by name. Two parameterized tables cover the extension-channel
 * rule and the order in which checks report.
 */
#include "rules/wireless/wireless_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/record_text.h"
#include "rules/wireless/country_table.h"
#include "tests/samples/sample_wireless_device.h"

namespace {

// The block begins at rf_count, so block byte i is record byte kBlockStart + i, and
// offsetof(ap_info_stu, f) - kBlockStart is field f's place in a block or payload.
constexpr std::size_t kBlockStart = offsetof(ap_info_stu, rf_count);

// Returns a fresh copy on each call, so each test edits its own record.
ap_info_stu Device() { return SampleWirelessDevice(); }

// The block as a record, to read its fields by name.
ap_info_stu AsRecord(const WirelessBlock& block) {
  // Zero-initialized, so fields before rf_count read as zero. Only the copied range holds block
  // values, and the block must not run past the end of the record.
  ap_info_stu record{};
  std::memcpy(reinterpret_cast<uint8_t*>(&record) + kBlockStart, block.data(), block.size());
  return record;
}

// With every secure_mode from 0 to 6, feeding back the device's own form values must report no
// change.
TEST(WirelessSave, NothingChangedIsNoChange) {
  for (int mode = 0; mode <= 6; ++mode) {
    ap_info_stu device = Device();
    device.secure_mode = static_cast<uint8_t>(mode);
    device.rf_count = 2;  // taken as one radio in both blocks
    const WirelessSave save = BuildWirelessBlock(device, WirelessFormValuesOf(device));
    // Streaming the mode labels a failure with the loop value that caused it.
    EXPECT_FALSE(save.changed) << mode;
  }
  // Bytes a device left behind a text do not count.
  ap_info_stu device = Device();
  // Index 40 is taken to lie past the sample key's length, so the change check must compare texts
  // by their length and not whole arrays.
  device.wpapsk_key_value[40] = 'x';
  EXPECT_FALSE(BuildWirelessBlock(device, WirelessFormValuesOf(device)).changed);
}

// Saving from the form writes rf_en 1, so a device whose radio was off counts as changed even when
// no form value was edited.
TEST(WirelessSave, ARadioThatWasOffIsSwitchedOn) {
  ap_info_stu device = Device();
  device.rf_en = 0;
  const WirelessSave save = BuildWirelessBlock(device, WirelessFormValuesOf(device));
  EXPECT_TRUE(save.changed);
  EXPECT_EQ(AsRecord(save.block).rf_en, 1);
}

// ssid_id 3 and ssid_rf_type 1 are set only to show that saving resets both to 0 and writes
// exactly one radio and one SSID.
TEST(WirelessSave, PutsTheChosenValuesAndOneSsid) {
  ap_info_stu device = Device();
  device.ssid_id = 3;
  device.ssid_rf_type = 1;
  WirelessFormValues values = WirelessFormValuesOf(device);
  values.countryRow = 0;  // Australia, slot 44
  values.channel = 9;
  values.extensionChannel = 0;
  // Power comes from the form as text; "25" is parsed to tx_power 25.
  values.power = "25";
  values.ssid = "new-ssid";
  values.ssidHide = true;
  const WirelessSave save = BuildWirelessBlock(device, values);
  EXPECT_TRUE(save.changed);
  const ap_info_stu next = AsRecord(save.block);
  EXPECT_EQ(next.rf_count, 1);
  EXPECT_EQ(next.ssid_count, 1);
  EXPECT_EQ(next.country_code, 44);
  EXPECT_EQ(next.channel, 9);
  EXPECT_EQ(next.expand_channel, 0);
  EXPECT_EQ(next.tx_power, 25);
  EXPECT_EQ(next.ssid_rf_type, 0);
  EXPECT_EQ(next.ssid_id, 0);
  EXPECT_EQ(next.ssid_hide, 1);
  EXPECT_EQ(AreaText(next.ssid, next.ssid_len), "new-ssid");
  // The block also carries the power bounds. The maximum of 27 matches the check table below,
  // where "28" fails with the range message.
  EXPECT_EQ(next.tx_power_min, 10);
  EXPECT_EQ(next.tx_power_max, 27);
  // The sent form converts the SSID for the device at the same place.
  const CommandPayload payload = SetWirelessPayload(save.block);
  EXPECT_EQ(payload.size(), kSetWirelessPayloadSize);
  // The payload keeps the block's offsets; 8 is the length of "new-ssid".
  EXPECT_EQ(payload[offsetof(ap_info_stu, ssid_len) - kBlockStart], 8);
}

// One row of the extension-channel table: form wireless mode, bandwidth choice and channel, the
// device's rf_type, and the expand_channel the saved block must hold.
struct ExtensionCase {
  const char* name;
  int mode;
  int bandwidth;
  int channel;
  uint8_t rfType;
  int expected;
};

// gtest prints the row's name in failure messages instead of its raw bytes.
void PrintTo(const ExtensionCase& row, std::ostream* out) { *out << row.name; }

class SavedExtension : public ::testing::TestWithParam<ExtensionCase> {};

// The form always asks for extension 1. Only mode 4 with bandwidth 1, a fixed channel and rf_type
// 0 keeps it. Auto bandwidth (2), auto channel (0) or mode 0 save 2, and rf_type 1 keeps the
// device's 7.
TEST_P(SavedExtension, OnlyFortyMegahertzElevenBgnOffAuto) {
  ap_info_stu device = Device();
  device.rf_type = GetParam().rfType;
  device.expand_channel = 7;  // kept on 5 GHz
  WirelessFormValues values = WirelessFormValuesOf(device);
  values.wirelessMode = GetParam().mode;
  values.bandwidth = GetParam().bandwidth;
  values.channel = GetParam().channel;
  values.extensionChannel = 1;
  EXPECT_EQ(AsRecord(BuildWirelessBlock(device, values).block).expand_channel, GetParam().expected);
}

// The last argument names each instance after its row, as in SavedExtension/Table.Forty.
INSTANTIATE_TEST_SUITE_P(Table, SavedExtension,
                         ::testing::Values(ExtensionCase{"Forty", 4, 1, 6, 0, 1},
                                           ExtensionCase{"AutoBandwidthNone", 4, 2, 6, 0, 2},
                                           ExtensionCase{"AutoChannelNone", 4, 1, 0, 0, 2},
                                           ExtensionCase{"ElevenBgNone", 0, 1, 6, 0, 2},
                                           ExtensionCase{"FiveGHzKeepsItsOwn", 4, 1, 36, 1, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

// Switching the security mode must rewrite only that mode's fields. The psk, wep and radius ranges
// run between consecutive field offsets, so they rely on the record's field order.
TEST(WirelessSave, OnlyTheChosenModesFieldsChange) {
  const ap_info_stu device = Device();
  const WirelessBlock before = WirelessBlockOf(device);
  // Turns two record offsets into a half-open range of block offsets.
  auto range = [](std::size_t from, std::size_t to) {
    return std::make_pair(from - kBlockStart, to - kBlockStart);
  };
  const auto psk =
      range(offsetof(ap_info_stu, wpapsk_auth_type), offsetof(ap_info_stu, wep_auth_type));
  const auto wep =
      range(offsetof(ap_info_stu, wep_auth_type), offsetof(ap_info_stu, wpa_radius_ip));
  const auto radius =
      range(offsetof(ap_info_stu, wpa_radius_ip), offsetof(ap_info_stu, ssid_count));
  // True when the range holds the same bytes before and after the save.
  auto same = [&](const WirelessBlock& after, std::pair<std::size_t, std::size_t> part) {
    return std::equal(before.begin() + part.first, before.begin() + part.second,
                      after.begin() + part.first);
  };

  WirelessFormValues values = WirelessFormValuesOf(device);
  // Mode 1 uses the WEP fields. Key index 2 is chosen, and wepKeys[1] supplies the text and type
  // that land in wep_key_value1 and wep_key_type1.
  values.secureMode = 1;
  values.wepAuth = 1;
  values.wepKeyIndex = 2;
  values.wepKeys[1] = {"0123456789", 1};
  WirelessBlock after = BuildWirelessBlock(device, values).block;
  ap_info_stu next = AsRecord(after);
  EXPECT_EQ(next.secure_mode, 1);
  EXPECT_EQ(next.wep_auth_type, 1);
  EXPECT_EQ(next.wep_key_index, 2);
  EXPECT_EQ(next.wep_key_type1, 1);
  EXPECT_EQ(AreaText(next.wep_key_value1, next.wep_key_value1_len), "0123456789");
  EXPECT_TRUE(same(after, psk));
  EXPECT_TRUE(same(after, radius));

  values = WirelessFormValuesOf(device);
  values.secureMode = 6;
  values.radiusCipher = 2;
  values.radiusServer = "10.0.0.5";
  // Empty port and interval texts are saved as 0, as the two checks below show.
  values.radiusPort = "";
  values.radiusKey = "secret";
  values.radiusKeyInterval = "";
  after = BuildWirelessBlock(device, values).block;
  next = AsRecord(after);
  EXPECT_EQ(next.wpa_auth_type, 2);
  EXPECT_EQ(IpText(next.wpa_radius_ip), "10.0.0.5");
  // `+` reads a field of the packed record by value: a reference to it may be
  // misaligned.
  EXPECT_EQ(+next.wpa_radius_port, 0);
  EXPECT_EQ(+next.wpa_key_time, 0u);
  EXPECT_EQ(AreaText(next.wpa_key, next.wpa_key_len), "secret");
  EXPECT_TRUE(same(after, psk));
  EXPECT_TRUE(same(after, wep));

  values = WirelessFormValuesOf(device);
  values.secureMode = 2;
  values.cipher = -1;  // no button: TKIP&AES
  // 64 characters is the longest key the check accepts (8~64 HEX). Its length is stored as 64.
  values.key = std::string(64, 'a');
  // An empty interval saves wpapsk_key_time 0.
  values.keyInterval = "";
  after = BuildWirelessBlock(device, values).block;
  next = AsRecord(after);
  EXPECT_EQ(next.wpapsk_auth_type, 2);
  EXPECT_EQ(next.wpapsk_key_value_len, 64);
  EXPECT_EQ(+next.wpapsk_key_time, 0u);
  EXPECT_TRUE(same(after, wep));
  EXPECT_TRUE(same(after, radius));
}

// Code 7 has no table row, so the form has no countryRow. The block then keeps the device's
// country code and channel 6, and nothing counts as changed.
TEST(WirelessSave, ACountryWithoutARowKeepsTheDevicesCode) {
  ap_info_stu device = Device();
  device.country_code = 7;  // NL: no row in the table
  WirelessFormValues values = WirelessFormValuesOf(device);
  EXPECT_FALSE(values.countryRow.has_value());
  EXPECT_EQ(values.channel, 6);
  const WirelessSave save = BuildWirelessBlock(device, values);
  EXPECT_FALSE(save.changed);
  EXPECT_EQ(AsRecord(save.block).country_code, 7);
  EXPECT_EQ(AsRecord(save.block).channel, 6);
}

// One row of the check table: an edit applied to the device's form values, the expected message
// key, and the field the check should focus.
struct CheckCase {
  const char* name;
  void (*edit)(WirelessFormValues&);
  const char* message;  // empty: passes
  FormField focus;
};

void PrintTo(const CheckCase& row, std::ostream* out) { *out << row.name; }

class WirelessChecks : public ::testing::TestWithParam<CheckCase> {};

// A row passes exactly when its message is empty. The message key and the focus must match too,
// including kNone for checks that move no focus.
TEST_P(WirelessChecks, InTheTabsOrder) {
  ap_info_stu device = Device();
  WirelessFormValues values = WirelessFormValuesOf(device);
  GetParam().edit(values);
  const CheckResult result = CheckWirelessSettings(values, device);
  EXPECT_EQ(result.passed, std::string(GetParam().message).empty());
  EXPECT_EQ(result.messageKey, GetParam().message);
  EXPECT_EQ(result.focus, GetParam().focus);
}

// When two edits both fail, the earlier check in the tab's order wins. An empty SSID with power 99
// reports only the SSID.
INSTANTIATE_TEST_SUITE_P(
    Table, WirelessChecks,
    ::testing::Values(
        CheckCase{"Unchanged", [](WirelessFormValues&) {}, "", FormField::kNone},
        CheckCase{"EmptySsidBeforeBadPower",
                  [](WirelessFormValues& v) {
                    v.ssid.clear();
                    // 99 would also fail the power check, but the SSID check comes first.
                    v.power = "99";
                  },
                  "The ssid can not be empty!", FormField::kSsid},
        CheckCase{"PowerBeforeKey",
                  [](WirelessFormValues& v) {
                    // 28 is one above the maximum of 27, so the range message comes before the
                    // short key is looked at.
                    v.power = "28";
                    v.key = "short";
                  },
                  "Power value range:%d-%d", FormField::kPower},
        CheckCase{"ShortKey", [](WirelessFormValues& v) { v.key = "short"; },
                  "Please enter a key for 8~63 ASCII characters or 8~64 HEX characters!",
                  FormField::kNone},
        CheckCase{"KeyInterval", [](WirelessFormValues& v) { v.keyInterval = "59"; },
                  "The key update interval range: 60~99999 or 0!", FormField::kKeyInterval},
        CheckCase{"NoneChecksNoKey",
                  [](WirelessFormValues& v) {
                    // Mode 0 has no key check, so an empty key passes.
                    v.secureMode = 0;
                    v.key.clear();
                  },
                  "", FormField::kNone},
        CheckCase{"WepDefaultKeyEmpty",
                  [](WirelessFormValues& v) {
                    v.secureMode = 1;
                    // The sample device's second WEP key is taken to be empty, so the message
                    // names key2 and moves no focus.
                    v.wepKeyIndex = 2;
                  },
                  "Please enter the WEP key2!", FormField::kNone},
        CheckCase{"RadiusBlankServer",
                  [](WirelessFormValues& v) {
                    v.secureMode = 5;
                    // Modes 5 and 6 need a RADIUS server address; a blank one fails.
                    v.radiusServer.clear();
                  },
                  "Please enter a valid RADIUS Server address!", FormField::kNone},
        CheckCase{"RadiusPasses",
                  [](WirelessFormValues& v) {
                    v.secureMode = 6;
                    v.radiusServer = "10.0.0.5";
                    // "0" is allowed by the interval rule 60~99999 or 0.
                    v.radiusKeyInterval = "0";
                  },
                  "", FormField::kNone}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
