/*
 * Builds the settings that make a device a station of a surveyed access point.
 * BridgeLinkChoicesFor turns a scan entry into channel and security lists and SelectedLinkValues
 * reads them back; CheckBridgeLink and CheckBridgeIp validate the two steps before BridgedRecord
 * writes the link into a copy of the device's record and BridgePayload pairs that with the block
 * from BridgeIpBlock. Nothing is kept between calls.
 */
#include "rules/bridge/bridge_settings.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "i18n/language.h"
#include "model/record_text.h"
#include "rules/bridge/scan_security.h"
#include "rules/checks/address_rules.h"
#include "rules/checks/name_checks.h"
#include "rules/checks/security_checks.h"
#include "rules/checks/utf16_text.h"

namespace {

// The only mode switch values that let a device become a station; any other value blocks the
// bridge.
constexpr uint8_t kModeSwitchOff = 0;
constexpr uint8_t kModeSwitchStation = 2;
// The ip_mode that BridgeIpBlock always writes.
constexpr uint8_t kStaticAddressing = 1;

// The link's security settings in the bridge block are laid out as the
// record's own security block, from secure_mode on.
constexpr std::size_t SecurityOffset(std::size_t recordOffset) {
  // Turns a record field's offset into an index into bridge_security: kLinkMode is 0 and every
  // other index is that field's distance from secure_mode in the record.
  return recordOffset - offsetof(ap_info_stu, secure_mode);
}
constexpr std::size_t kLinkMode = SecurityOffset(offsetof(ap_info_stu, secure_mode));
constexpr std::size_t kLinkCipher = SecurityOffset(offsetof(ap_info_stu, wpapsk_auth_type));
constexpr std::size_t kLinkKey = SecurityOffset(offsetof(ap_info_stu, wpapsk_key_value));
constexpr std::size_t kLinkKeyLength = SecurityOffset(offsetof(ap_info_stu, wpapsk_key_value_len));
constexpr std::size_t kLinkKeyTime = SecurityOffset(offsetof(ap_info_stu, wpapsk_key_time));
constexpr std::size_t kKeyArea = sizeof(ap_info_stu::wpapsk_key_value);

// None plus whatever UsesPreSharedKey accepts; every other mode is removed from the bridge list.
bool IsBridgeSecurityMode(int mode) { return mode == kSecurityNone || UsesPreSharedKey(mode); }

}  // namespace

bool ModeSwitchAllowsBridge(uint8_t modeBtnStatus) {
  return modeBtnStatus == kModeSwitchOff || modeBtnStatus == kModeSwitchStation;
}

ChoiceList BridgeSecurityModeList(int current) {
  ChoiceList list = SecurityModeList(current);
  // Filtering comes before Select, so the selection indexes the shortened list; a current mode
  // removed here selects entry 0 instead.
  std::erase_if(list.entries,
                [](const ChoiceEntry& entry) { return !IsBridgeSecurityMode(entry.value); });
  list.Select(current, 0);
  return list;
}

ChoiceList BridgeChannelList(const ap_info_stu& device, int channel) {
  ChoiceList list = ChannelList(CountryRowOfCode(device.country_code), BandOf(device.rf_type),
                                device.bandwidth, device.ap_type, channel);
  // A country with no channel table row gives an empty list; Auto is then the single entry and
  // selected.
  if (list.entries.empty()) {
    list.entries.push_back({TextKey("Auto"), true, kAutoChannel});
    list.selected = 0;
  }
  return list;
}

BridgeLinkChoices BridgeLinkChoicesFor(const ap_info_stu& device, const ScanEntry& accessPoint) {
  const ScanSecurity security = ScanSecurityOf(accessPoint.secure_mode);
  BridgeLinkChoices choices;
  choices.ssid = AreaText(accessPoint.ssid, accessPoint.ssid_len);
  choices.joinable = security.secureMode.has_value();
  // An unjoinable access point passes channel 0, so the list is left at Auto.
  choices.channels = BridgeChannelList(device, choices.joinable ? accessPoint.channel : 0);
  choices.securityModes = BridgeSecurityModeList(security.secureMode.value_or(kSecurityNone));
  // A scan row without a cipher (None, WEP, unknown) yields AES; otherwise CipherForMode maps it
  // for the mode, as WPA-PSK with TKIP&AES becomes AES.
  choices.cipher =
      security.cipher < 0 ? kCipherAes : CipherForMode(security.secureMode, security.cipher);
  return choices;
}

BridgeLinkValues SelectedLinkValues(const BridgeLinkChoices& choices) {
  BridgeLinkValues values;
  values.ssid = choices.ssid;
  // An empty selection reads as Auto and None; the key stays empty for the user to type.
  values.channel = choices.channels.SelectedValue().value_or(kAutoChannel);
  values.secureMode = choices.securityModes.SelectedValue().value_or(kSecurityNone);
  values.cipher = choices.cipher;
  return values;
}

std::string UnjoinableMessage(uint8_t scanSecurityCode) {
  std::string text = TranslateText(
      "This access point uses %s security, which cannot be joined here. Set the access point to "
      "no security, WPA-PSK, WPA2-PSK or Mixed WPA/WPA2-PSK, or set this device up as a station "
      "in its web page.");
  // The format comes from a language file, so it is never handed to printf.
  if (const std::size_t at = text.find("%s"); at != std::string::npos) {
    // Only the first "%s" is replaced, with the translated security name; a translation lacking it
    // is returned unchanged.
    text.replace(at, 2, TranslateText(ScanSecurityOf(scanSecurityCode).text));
  }
  return text;
}

CheckResult CheckBridgeLink(const BridgeLinkValues& link, uint16_t apType) {
  if (CheckResult ssid = CheckSsid(Utf8ToUtf16(link.ssid), apType); !ssid.passed) return ssid;
  if (UsesPreSharedKey(link.secureMode)) {
    // The interval is passed as "0" and left unchecked, matching the key time BridgedRecord
    // zeroes.
    return CheckPreSharedKey(Utf8ToUtf16(link.key), u"0", KeyIntervalRule::kNotChecked);
  }
  return CheckResult::Pass();
}

CheckResult CheckBridgeIp(const IpSettingsTexts& texts, const IpBytes& currentIp,
                          std::span<const std::string> storedIps) {
  if (CheckResult settings = CheckIpSettings(texts); !settings.passed) return settings;
  // The address change is checked only once the settings themselves pass.
  return CheckAddressChange(texts.ip, currentIp, storedIps);
}

IpBlock BridgeIpBlock(const IpSettingsTexts& texts) {
  const auto address = [](std::u16string_view text) {
    return ParseAddressText(text).value_or(IpBytes{});
  };
  IpBlock block;
  block.ip_mode = kStaticAddressing;
  block.ip = address(texts.ip);
  block.mask = address(texts.mask);
  block.gateway = address(texts.gateway);
  block.dns1 = address(texts.primaryDns);
  block.dns2 = address(texts.secondaryDns);
  block.restart_flag = 0;
  return block;
}

ap_info_stu BridgedRecord(const ap_info_stu& device, const BridgeSettings& settings) {
  const BridgeLinkValues& link = settings.link;
  // Starts from a full copy, so every byte not written below stays the device's.
  ap_info_stu record = device;
  record.bridge_work_mode = kWorkModeStation;
  std::copy(settings.accessPoint.begin(), settings.accessPoint.end(), record.bridge_mac);
  record.bridge_channel = static_cast<uint8_t>(link.channel);
  SetAreaText(record.bridge_ssid, record.bridge_ssid_len, link.ssid);
  uint8_t* security = record.bridge_security;
  security[kLinkMode] = static_cast<uint8_t>(link.secureMode);
  // For None the cipher, key, key length and key time bytes keep the device's values.
  if (UsesPreSharedKey(link.secureMode)) {
    security[kLinkCipher] = static_cast<uint8_t>(CipherForMode(link.secureMode, link.cipher));
    // The key goes into its kKeyArea-byte area, with its length in the byte at kLinkKeyLength.
    SetAreaText(reinterpret_cast<char*>(security + kLinkKey), kKeyArea, security[kLinkKeyLength],
                link.key);
    std::memset(security + kLinkKeyTime, 0, sizeof(ap_info_stu::wpapsk_key_time));
  }
  return record;
}

CommandPayload BridgePayload(const ap_info_stu& device, const BridgeSettings& settings) {
  return SetBridgePayload(BridgedRecord(device, settings), settings.ip);
}
