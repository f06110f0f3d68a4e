#include "cli/configure_changes.h"

#include <cstddef>
#include <cstring>
#include <functional>
#include <set>

#include "cli/terminal_text.h"
#include "model/command_payloads.h"
#include "model/device_model.h"
#include "model/device_text.h"
#include "model/record_text.h"
#include "protocol/datagram.h"
#include "rules/wireless/country_table.h"
#include "rules/wireless/wireless_lists.h"

namespace {

constexpr const char* kNotAskedNote = "  (not asked: stored value not offered)";
constexpr const char* kMaskedKey = "********";
constexpr int kMinutesPerDay = 24 * 60;

// The record as the device holds it once it has taken every message of the
// save.
ap_info_stu AfterSave(const ap_info_stu& device, const ManagementConfiguration& c) {
  ap_info_stu after = device;
  auto* bytes = reinterpret_cast<uint8_t*>(&after);
  if (c.name) SetAreaText(after.ap_name, after.ap_name_len, *c.name);
  if (c.wireless) {
    std::memcpy(bytes + offsetof(ap_info_stu, rf_count), c.wireless->data(), c.wireless->size());
  }
  if (c.schedule) {
    after.restart_en = c.schedule->enabled;
    after.restart_type = c.schedule->days;
    after.restart_time = c.schedule->minutes;
  }
  if (c.vlan) {
    // The model's part of the section only; byte 8 is the message's restart
    // flag, which no named field holds.
    const std::size_t sent = DeviceModelOf(device.ap_type).HasLongVlanBlock()
                                 ? kSetVlanLongPayloadSize
                                 : kSetVlanShortPayloadSize;
    std::memcpy(bytes + offsetof(ap_info_stu, vlan_en), c.vlan->data(), sent);
  }
  if (c.ip) {
    after.ip_mode = c.ip->ip_mode;
    std::memcpy(after.ip, c.ip->ip.data(), 4);
    std::memcpy(after.ip_mask, c.ip->mask.data(), 4);
    std::memcpy(after.ip_gateway, c.ip->gateway.data(), 4);
    std::memcpy(after.ip_dns1, c.ip->dns1.data(), 4);
    std::memcpy(after.ip_dns2, c.ip->dns2.data(), 4);
  }
  return after;
}

std::string Quoted(const std::string& text) { return "\"" + TerminalText(text) + "\""; }

std::string OnOff(int value) { return value != 0 ? "on" : "off"; }

// The word of `value` among `words` (indexed by value), else the number.
template <std::size_t N>
std::string Word(const char* const (&words)[N], int value) {
  return value >= 0 && static_cast<std::size_t>(value) < N ? words[value] : std::to_string(value);
}

constexpr const char* kSecurityWords[] = {"none",  "wep", "wpa-psk", "wpa2-psk",
                                          "mixed", "wpa", "wpa2"};
constexpr const char* kCipherWords[] = {"aes", "tkip", "tkip-aes"};
constexpr const char* kRadiusCipherWords[] = {"aes", "tkip", "aes-tkip"};
constexpr const char* kWepAuthWords[] = {"open", "share"};
constexpr const char* kWepFormatWords[] = {"ascii", "hex"};
// By bandwidth code, as --bandwidth takes them.
constexpr const char* kBandwidthWords[] = {"20", "40", "auto", "80", "10", "30", "50", "60"};
constexpr const char* kDayWords[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
constexpr uint8_t kMondayBit = 0x02;
constexpr uint8_t kAllDays = 0xfe;

std::string WirelessModeWord(const ap_info_stu& d) {
  const ChoiceList modes = WirelessModeList(BandOf(d.rf_type), d.ap_type, d.network_mode);
  const int index = modes.IndexOf(d.network_mode);
  return index >= 0 ? modes.entries[index].text : std::to_string(d.network_mode);
}

std::string CountryWord(const ap_info_stu& d) {
  const std::string_view code = CountryCodeSlot(d.country_code);
  return code.empty() ? std::to_string(d.country_code) : std::string(code);
}

std::string ChannelWord(int channel) {
  return channel == kAutoChannel ? "auto" : std::to_string(channel);
}

// The secondary channel's number, as --ext-channel takes it.
std::string ExtensionWord(const ap_info_stu& d) {
  switch (d.expand_channel) {
    case kNoExtension:
      return "none";
    case kExtensionBelow:
      return d.channel > 4 ? std::to_string(d.channel - 4) : "below";
    case kExtensionAbove:
      return d.channel != kAutoChannel ? std::to_string(d.channel + 4) : "above";
    default:
      return std::to_string(d.expand_channel);
  }
}

std::string DaysWord(uint8_t days) {
  if ((days & kAllDays) == kAllDays) return "everyday";
  std::string text;
  for (int day = 0; day < 7; ++day) {
    if ((days & (kMondayBit << day)) != 0)
      text += (text.empty() ? "" : ",") + std::string(kDayWords[day]);
  }
  return text.empty() ? "none" : text;
}

std::string TimeWord(uint16_t minutes) {
  if (minutes >= kMinutesPerDay) return std::to_string(minutes);
  const int hour = minutes / 60;
  const int minute = minutes % 60;
  return (hour < 10 ? "0" : "") + std::to_string(hour) + (minute < 10 ? ":0" : ":") +
         std::to_string(minute);
}

std::string KeyWord(const std::string& key) { return key.empty() ? "(none)" : kMaskedKey; }

struct Field {
  const char* name;
  std::function<std::string(const ap_info_stu&)> text;
  // `text` is the key itself, compared but never shown.
  bool isKey = false;
};

#define NUMBER(f)                                                \
  {                                                              \
#f, [](const ap_info_stu& d) { return std::to_string(d.f); } \
  }
#define TEXT(f)                                                               \
  {                                                                           \
#f, [](const ap_info_stu& d) { return Quoted(AreaText(d.f, d.f##_len)); } \
  }
#define KEY(f)                                                              \
  {                                                                         \
#f, [](const ap_info_stu& d) { return AreaText(d.f, d.f##_len); }, true \
  }
#define IP(f)                                            \
  {                                                      \
#f, [](const ap_info_stu& d) { return IpText(d.f); } \
  }
#define WORD(f, words)                                        \
  {                                                           \
#f, [](const ap_info_stu& d) { return Word(words, d.f); } \
  }
#define SWITCH(f)                                       \
  {                                                     \
#f, [](const ap_info_stu& d) { return OnOff(d.f); } \
  }

// Every field a configure save can change, in record order.
const std::vector<Field>& Fields() {
  static const std::vector<Field> fields = {
      NUMBER(ip_mode),
      IP(ip),
      IP(ip_mask),
      IP(ip_gateway),
      IP(ip_dns1),
      IP(ip_dns2),
      TEXT(ap_name),
      SWITCH(restart_en),
      {"restart_type", [](const ap_info_stu& d) { return DaysWord(d.restart_type); }},
      {"restart_time", [](const ap_info_stu& d) { return TimeWord(d.restart_time); }},
      NUMBER(rf_count),
      SWITCH(rf_en),
      NUMBER(rf_type),
      {"country_code", CountryWord},
      {"network_mode", WirelessModeWord},
      WORD(bandwidth, kBandwidthWords),
      {"channel", [](const ap_info_stu& d) { return ChannelWord(d.channel); }},
      {"expand_channel", ExtensionWord},
      NUMBER(tx_power),
      NUMBER(ssid_rf_type),
      NUMBER(ssid_id),
      SWITCH(ssid_hide),
      TEXT(ssid),
      WORD(secure_mode, kSecurityWords),
      WORD(wpapsk_auth_type, kCipherWords),
      KEY(wpapsk_key_value),
      NUMBER(wpapsk_key_time),
      WORD(wep_auth_type, kWepAuthWords),
      NUMBER(wep_key_index),
      WORD(wep_key_type0, kWepFormatWords),
      KEY(wep_key_value0),
      WORD(wep_key_type1, kWepFormatWords),
      KEY(wep_key_value1),
      WORD(wep_key_type2, kWepFormatWords),
      KEY(wep_key_value2),
      WORD(wep_key_type3, kWepFormatWords),
      KEY(wep_key_value3),
      IP(wpa_radius_ip),
      NUMBER(wpa_radius_port),
      WORD(wpa_auth_type, kRadiusCipherWords),
      KEY(wpa_key),
      NUMBER(wpa_key_time),
      NUMBER(ssid_count),
      SWITCH(vlan_en),
      NUMBER(vlan_id),
      NUMBER(vlan_id_wlan),
      NUMBER(vlan_id_lan),
      SWITCH(bridge_transparent),
      SWITCH(tdmaEn),
      NUMBER(vlan_pvid),
      NUMBER(vlan_id_lan3),
      NUMBER(vlan_id_lan4),
  };
  return fields;
}

#undef NUMBER
#undef TEXT
#undef KEY
#undef IP
#undef WORD
#undef SWITCH

// The fields the given options ask for.
std::set<std::string> AskedFields(const ConfigureOptions& o) {
  std::set<std::string> asked;
  const auto ask = [&](bool given, std::initializer_list<const char*> fields) {
    if (given) asked.insert(fields.begin(), fields.end());
  };
  // The IP tab saves the addresses as static ones.
  ask(o.ip || o.mask || o.gateway || o.primaryDns || o.secondaryDns, {"ip_mode"});
  ask(o.ip.has_value(), {"ip"});
  ask(o.mask.has_value(), {"ip_mask"});
  ask(o.gateway.has_value(), {"ip_gateway"});
  ask(o.primaryDns.has_value(), {"ip_dns1"});
  ask(o.secondaryDns.has_value(), {"ip_dns2"});
  ask(o.name.has_value(), {"ap_name"});
  ask(o.schedule.has_value(), {"restart_en", "restart_type", "restart_time"});
  ask(o.country.has_value(), {"country_code"});
  ask(o.wirelessMode.has_value(), {"network_mode"});
  ask(o.bandwidth.has_value(), {"bandwidth"});
  ask(o.channel.has_value(), {"channel"});
  ask(o.extensionChannel.has_value(), {"expand_channel"});
  ask(o.power.has_value(), {"tx_power"});
  ask(o.ssid.has_value(), {"ssid"});
  ask(o.hideSsid.has_value(), {"ssid_hide"});
  ask(o.security.has_value(), {"secure_mode"});
  ask(o.cipher.has_value(), {"wpapsk_auth_type"});
  ask(o.key.has_value(), {"wpapsk_key_value"});
  ask(o.keyInterval.has_value(), {"wpapsk_key_time"});
  ask(o.wepAuth.has_value(), {"wep_auth_type"});
  ask(o.wepDefaultKey.has_value(), {"wep_key_index"});
  for (int key = 0; key < 4; ++key) {
    if (o.wepKeys[key]) asked.insert("wep_key_value" + std::to_string(key));
    if (o.wepFormats[key]) asked.insert("wep_key_type" + std::to_string(key));
  }
  ask(o.radiusServer.has_value(), {"wpa_radius_ip"});
  ask(o.radiusPort.has_value(), {"wpa_radius_port"});
  ask(o.radiusKey.has_value(), {"wpa_key"});
  ask(o.radiusKeyInterval.has_value(), {"wpa_key_time"});
  ask(o.radiusCipher.has_value(), {"wpa_auth_type"});
  ask(o.vlan.has_value(), {"vlan_en"});
  // By VlanField.
  constexpr const char* kVlanFields[kVlanFieldCount] = {
      "vlan_id", "vlan_id_wlan", "vlan_pvid", "vlan_id_lan", "vlan_id_lan3", "vlan_id_lan4"};
  for (int field = 0; field < kVlanFieldCount; ++field) {
    if (o.vlanIds[field]) asked.insert(kVlanFields[field]);
  }
  return asked;
}

}  // namespace

std::vector<FieldChange> ConfigureChanges(const ap_info_stu& device,
                                          const ManagementConfiguration& configuration,
                                          const ConfigureOptions& options) {
  return ConfigureChanges(device, configuration, AskedFields(options));
}

std::vector<FieldChange> ConfigureChanges(const ap_info_stu& device,
                                          const ManagementConfiguration& configuration,
                                          const std::set<std::string>& asked) {
  const ap_info_stu after = AfterSave(device, configuration);
  if (std::memcmp(&after, &device, sizeof device) == 0) return {};
  std::vector<FieldChange> changes;
  for (const Field& field : Fields()) {
    const std::string before = field.text(device);
    const std::string now = field.text(after);
    if (before == now) continue;
    FieldChange change{field.name, before, now, asked.contains(field.name)};
    if (field.isKey) {
      change.before = KeyWord(before);
      change.after = KeyWord(now);
      if (change.after == change.before) change.after += " (another key)";
    }
    changes.push_back(std::move(change));
  }
  return changes;
}

std::string ChangeLine(const FieldChange& change) {
  return change.field + ": " + change.before + " -> " + change.after +
         (change.asked ? "" : kNotAskedNote);
}

std::string SendsNote(const ManagementConfiguration& configuration, bool dryRun) {
  std::string messages;
  for (const ManagementMessage& message : ManagementMessages(configuration)) {
    messages += (messages.empty() ? "" : ", ") + std::string(MessageTypeName(message.type));
  }
  return dryRun ? "would send " + messages + "; nothing sent (--dry-run)" : "sends " + messages;
}
