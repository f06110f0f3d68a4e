/*
 * Moves the Wireless tab's values between a device record and the form. WirelessFormValuesOf reads
 * a record through the same lists the tab builds, CheckWirelessSettings validates the form, and
 * BuildWirelessBlock writes the form onto a copy of the record. The writers start from the
 * device's own record, so any field the form leaves without a value keeps what the device holds. A
 * save counts as a change only when the wireless block of the written record differs from that of
 * the device record, both set to one radio and one SSID.
 */
#include "rules/wireless/wireless_settings.h"

#include "model/record_text.h"
#include "rules/checks/address_rules.h"
#include "rules/checks/name_checks.h"
#include "rules/checks/security_checks.h"
#include "rules/checks/text_rules.h"
#include "rules/checks/utf16_text.h"
#include "rules/checks/value_checks.h"
#include "rules/wireless/control_states.h"
#include "rules/wireless/device_values.h"
#include "rules/wireless/radio_choices.h"

namespace {

constexpr int kWepKeys = 4;

// The number a digits field holds; an empty field counts as 0.
int FieldNumber(const std::string& text) { return LeadingDecimalValue(Utf8ToUtf16(text)); }

// Rewrites a text area only when the text changes, so bytes a device left
// behind its text do not count as a change.
template <std::size_t N>
void PutText(char (&area)[N], uint8_t& length, const std::string& text) {
  if (AreaText(area, length) == text) return;
  SetAreaText(area, length, text);
}

template <typename Field>
void PutChoice(Field& field, std::optional<int> value) {
  // An absent value leaves the field as the copied record has it, so a list with nothing selected
  // never overwrites the device's value.
  if (value) field = static_cast<Field>(*value);
}

struct WepKeyFields {
  uint8_t& type;
  char (&text)[26];
  uint8_t& length;
};

// Any index other than 0 to 2 maps to key 3; the callers here pass 0 to 3.
WepKeyFields WepKey(ap_info_stu& device, int key) {
  switch (key) {
    case 0:
      return {device.wep_key_type0, device.wep_key_value0, device.wep_key_value0_len};
    case 1:
      return {device.wep_key_type1, device.wep_key_value1, device.wep_key_value1_len};
    case 2:
      return {device.wep_key_type2, device.wep_key_value2, device.wep_key_value2_len};
    default:
      return {device.wep_key_type3, device.wep_key_value3, device.wep_key_value3_len};
  }
}

void PutRadio(const ap_info_stu& device, const WirelessFormValues& values, ap_info_stu& next) {
  // A kept country has no row, so country_code stays the device's own.
  if (values.countryRow) {
    // A country without a code slot cannot be told to the device.
    PutChoice(next.country_code, CountryCodeOfRow(*values.countryRow));
  }
  PutChoice(next.network_mode, values.wirelessMode);
  PutChoice(next.bandwidth, values.bandwidth);
  PutChoice(next.channel, values.channel);
  // Power is written from its text every time, unlike the optional choices above.
  next.tx_power = static_cast<uint8_t>(FieldNumber(values.power));
  if (BandOf(device.rf_type) == Band::k2_4GHz) {
    // The side is written only for 11b/g/n at exactly 40 MHz on a chosen channel. Auto bandwidth
    // (value 2) or the Auto channel writes kNoExtension, and on 5 GHz expand_channel stays as the
    // device had it.
    const bool paired = next.network_mode == kModeElevenBgn && next.bandwidth == kBandwidth40 &&
                        next.channel != kAutoChannel;
    // Without a channel list (a country the table lacks) the side is kept
    // with the channel.
    next.expand_channel =
        paired ? static_cast<uint8_t>(values.extensionChannel.value_or(device.expand_channel))
               : static_cast<uint8_t>(kNoExtension);
  }
}

void PutSecurity(const WirelessFormValues& values, ap_info_stu& next) {
  PutChoice(next.secure_mode, values.secureMode);
  if (!values.secureMode) return;
  const int mode = *values.secureMode;
  if (UsesPreSharedKey(mode)) {
    // Any cipher other than AES or TKIP, including -1 for an unknown one, is written as
    // kCipherTkipAes.
    next.wpapsk_auth_type = static_cast<uint8_t>(
        values.cipher == kCipherAes || values.cipher == kCipherTkip ? values.cipher
                                                                    : kCipherTkipAes);
    PutText(next.wpapsk_key_value, next.wpapsk_key_value_len, values.key);
    next.wpapsk_key_time = static_cast<uint32_t>(FieldNumber(values.keyInterval));
  } else if (mode == kSecurityWep) {
    PutChoice(next.wep_auth_type, values.wepAuth);
    PutChoice(next.wep_key_index, values.wepKeyIndex);
    for (int key = 0; key < kWepKeys; ++key) {
      const WepKeyFields fields = WepKey(next, key);
      PutChoice(fields.type, values.wepKeys[key].format);
      PutText(fields.text, fields.length, values.wepKeys[key].text);
    }
  } else if (UsesRadius(mode)) {
    PutChoice(next.wpa_auth_type, values.radiusCipher);
    PutText(next.wpa_key, next.wpa_key_len, values.radiusKey);
    next.wpa_key_time = static_cast<uint32_t>(FieldNumber(values.radiusKeyInterval));
    // A server text that does not parse leaves the device's address as it was.
    if (const auto server = ParseAddressText(Utf8ToUtf16(values.radiusServer))) {
      std::copy(server->begin(), server->end(), next.wpa_radius_ip);
    }
    next.wpa_radius_port = static_cast<uint16_t>(FieldNumber(values.radiusPort));
  }
}

}  // namespace

WirelessFormValues WirelessFormValuesOf(const ap_info_stu& device) {
  const RadioChoices radio = InitialRadioChoices(device);
  WirelessFormValues values;
  values.ssid = AreaText(device.ssid, device.ssid_len);
  values.ssidHide = device.ssid_hide != 0;
  // The values are read through InitialRadioChoices, so they are the lists' selections with their
  // fallbacks. A value the tab would replace comes back already replaced, and a kept country comes
  // back as no row.
  values.countryRow = CountryRowOfValue(radio.countries.SelectedValue());
  values.wirelessMode = radio.wirelessModes.SelectedValue();
  values.bandwidth = radio.bandwidths.SelectedValue();
  values.channel = radio.channels.SelectedValue();
  values.extensionChannel = radio.extensionChannels.SelectedValue();
  values.power = std::to_string(device.tx_power);
  values.secureMode = SecurityModeList(device.secure_mode).SelectedValue();
  // Ciphers above kCipherTkipAes read as -1, which PutSecurity turns into kCipherTkipAes for a
  // pre-shared key mode.
  values.cipher = device.wpapsk_auth_type <= kCipherTkipAes ? device.wpapsk_auth_type : -1;
  values.key = AreaText(device.wpapsk_key_value, device.wpapsk_key_value_len);
  values.keyInterval = std::to_string(device.wpapsk_key_time);
  values.wepAuth = WepAuthList(device.wep_auth_type).SelectedValue();
  values.wepKeyIndex = WepDefaultKeyList(device.wep_key_index).SelectedValue();
  // WepKey binds non-const references, so the keys are read from a copy of the const record.
  ap_info_stu copy = device;
  for (int key = 0; key < kWepKeys; ++key) {
    const WepKeyFields fields = WepKey(copy, key);
    values.wepKeys[key] = {AreaText(fields.text, fields.length),
                           WepKeyFormatList(fields.type).SelectedValue()};
  }
  values.radiusCipher = RadiusCipherList(device.wpa_auth_type).SelectedValue();
  values.radiusServer = IpText(device.wpa_radius_ip);
  values.radiusPort = std::to_string(device.wpa_radius_port);
  values.radiusKey = AreaText(device.wpa_key, device.wpa_key_len);
  values.radiusKeyInterval = std::to_string(device.wpa_key_time);
  return values;
}

CheckResult CheckWirelessSettings(const WirelessFormValues& values, const ap_info_stu& device) {
  // The checks run in order (SSID, power, then the chosen security mode's fields) and stop at the
  // first failure. Without a known security mode, only SSID and power are checked.
  if (CheckResult ssid = CheckSsid(Utf8ToUtf16(values.ssid), device.ap_type); !ssid.passed) {
    return ssid;
  }
  if (CheckResult power =
          CheckPower(Utf8ToUtf16(values.power), device.tx_power_min, device.tx_power_max);
      !power.passed) {
    return power;
  }
  if (!values.secureMode) return CheckResult::Pass();
  const int mode = *values.secureMode;
  if (mode == kSecurityWep) {
    std::array<std::u16string, kWepKeys> texts;
    std::array<WepKeyEntry, kWepKeys> keys;
    for (int key = 0; key < kWepKeys; ++key) {
      texts[key] = Utf8ToUtf16(values.wepKeys[key].text);
      keys[key] = {texts[key],
                   values.wepKeys[key].format == 1 ? WepKeyFormat::kHex : WepKeyFormat::kAscii};
    }
    // When no default key is selected, the check uses key 1.
    return CheckWepKeys(keys, values.wepKeyIndex.value_or(1));
  }
  if (UsesPreSharedKey(mode)) {
    return CheckPreSharedKey(Utf8ToUtf16(values.key), Utf8ToUtf16(values.keyInterval),
                             KeyIntervalRule::kChecked);
  }
  if (UsesRadius(mode)) {
    return CheckRadius(Utf8ToUtf16(values.radiusServer), Utf8ToUtf16(values.radiusPort),
                       Utf8ToUtf16(values.radiusKey), Utf8ToUtf16(values.radiusKeyInterval));
  }
  return CheckResult::Pass();
}

WirelessSave BuildWirelessBlock(const ap_info_stu& device, const WirelessFormValues& values) {
  ap_info_stu current = device;
  // Both records are set to one radio and one SSID, so a device reporting other counts is not seen
  // as changed for that alone.
  current.rf_count = 1;
  current.ssid_count = 1;
  ap_info_stu next = current;
  next.rf_en = 1;  // a radio that was off is switched on, and counts as a change

  PutRadio(device, values, next);
  // The single SSID is tied to the radio's band and given id 0.
  next.ssid_rf_type = next.rf_type;
  next.ssid_id = 0;
  next.ssid_hide = values.ssidHide ? 1 : 0;
  PutText(next.ssid, next.ssid_len, values.ssid);
  PutSecurity(values, next);

  WirelessSave save;
  save.block = WirelessBlockOf(next);
  save.changed = save.block != WirelessBlockOf(current);
  return save;
}
