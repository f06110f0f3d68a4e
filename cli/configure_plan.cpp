/*
 * Plans devicectl configure for one device. It starts from the management form values the device's
 * record gives and applies the options tab by tab, as the dialog's controls would take them.
 * Wireless comes first: greyed fields, then the radio choices in cascade order, then the SSID,
 * power and security. VLAN comes next, and the IP and schedule tabs never refuse. One Refusal,
 * shared by these steps, keeps the first message. CheckManagementForm runs only once every option
 * has been applied, and the configuration is built only when the check passes.
 */
#include "cli/configure_plan.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/configure_words.h"
#include "model/device_text.h"
#include "rules/management/management_form.h"
#include "rules/wireless/control_states.h"
#include "rules/wireless/device_values.h"
#include "rules/wireless/radio_choices.h"
#include "rules/wireless/wireless_lists.h"

namespace {

// Collects the first refusal.
class Refusal {
 public:
  // Keeps only the first reason and ignores later ones. It always returns false, so callers can
  // write return refusal.Refuse(...).
  bool Refuse(std::string why) {
    if (text_.empty()) text_ = std::move(why);
    return false;
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

std::vector<std::string> EntryTexts(const ChoiceList& list) {
  std::vector<std::string> words;
  for (const ChoiceEntry& entry : list.entries) words.push_back(entry.text);
  return words;
}

// The text of the selected entry, or "none".
std::string SelectedText(const ChoiceList& list) {
  // "none" when the list has no selected value, as when no entry is selected.
  return list.SelectedValue() ? list.entries[list.selected].text : "none";
}

std::vector<std::string> BandwidthWords(const ChoiceList& list) {
  std::vector<std::string> words;
  // Turns the list's keys back into the words the option takes, "40MHz" into "40" and "Auto" into
  // "auto", so that messages offer words the user can type.
  for (const ChoiceEntry& entry : list.entries) words.push_back(BandwidthWord(entry.text));
  return words;
}

// kAutoChannel is shown as "auto", the word that --channel takes.
std::string ChannelWord(int channel) {
  return channel == kAutoChannel ? "auto" : std::to_string(channel);
}

std::vector<std::string> ChannelWords(const ChoiceList& list) {
  std::vector<std::string> words;
  for (const ChoiceEntry& entry : list.entries) words.push_back(ChannelWord(entry.value));
  return words;
}

// Exact text match; returns the first matching index, or -1 when no entry has the text.
int IndexOfText(const ChoiceList& list, const std::string& text) {
  for (std::size_t i = 0; i < list.entries.size(); ++i) {
    if (list.entries[i].text == text) return static_cast<int>(i);
  }
  return -1;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Compares codes with both sides lowercased, so "us" and "US" find the same row. Returns the first
// matching row, or nullopt so that the caller can list every code.
std::optional<int> CountryRowOf(const std::string& code) {
  const std::span<const CountryRow> rows = CountryRows();
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (Lower(std::string(rows[row].code)) == Lower(code)) return static_cast<int>(row);
  }
  return std::nullopt;
}

// Where the channels come from, for the messages.
std::string ChannelContext(const RadioChoices& radio, const RadioContext& context) {
  const std::optional<int> row = CountryRowOfValue(radio.countries.SelectedValue());
  const std::string country = row ? std::string(CountryRows()[*row].code)
                                  : "the device's own country, which the table lacks";
  const int index = radio.bandwidths.selected;
  const bool hasBandwidth = index >= 0 && index < static_cast<int>(radio.bandwidths.entries.size());
  return country + (context.band == Band::k2_4GHz ? ", 2.4 GHz" : ", 5 GHz") +
         (hasBandwidth ? ", bandwidth " + BandwidthWord(radio.bandwidths.entries[index].text) : "");
}

// Falls back to "mode 7" (with the actual number) when WorkModeText has no text for the mode.
std::string WorkModeName(uint8_t workMode) {
  const std::string text = WorkModeText(workMode);
  return text.empty() ? "mode " + std::to_string(workMode) : text;
}

// Looks the mode up in kSecurityWords. An unset mode matches no value there, so it also gives
// "none".
std::string SecurityWord(std::optional<int> mode) {
  for (const Word& word : kSecurityWords) {
    if (mode == word.value) return std::string(word.word);
  }
  return "none";
}

// The first option of a group that was given, or null.
struct OptionGiven {
  const char* option;
  bool given;
};
const char* FirstGiven(std::initializer_list<OptionGiven> options) {
  for (const OptionGiven& option : options) {
    if (option.given) return option.option;
  }
  return nullptr;
}

// True when any of the WEP options was given: auth, default key, any of the four keys, or any of
// the four formats.
bool AnyWep(const ConfigureOptions& o) {
  return o.wepAuth || o.wepDefaultKey ||
         std::any_of(o.wepKeys.begin(), o.wepKeys.end(),
                     [](const auto& k) { return k.has_value(); }) ||
         std::any_of(o.wepFormats.begin(), o.wepFormats.end(),
                     [](const auto& f) { return f.has_value(); });
}

// True when any of the five RADIUS options was given.
bool AnyRadius(const ConfigureOptions& o) {
  return o.radiusServer || o.radiusPort || o.radiusKey || o.radiusKeyInterval || o.radiusCipher;
}

// The fields Station and Universal Repeater take from their access point, and
// those WISP takes from its uplink.
bool RefuseGreyedWireless(const ap_info_stu& device, const ConfigureOptions& o, Refusal& refusal) {
  const OperatingModeLocks locks = LocksFor(device.work_mode);
  const char* channel = FirstGiven({{"--country", o.country.has_value()},
                                    {"--channel", o.channel.has_value()},
                                    {"--ext-channel", o.extensionChannel.has_value()}});
  const char* radio = FirstGiven({{"--ssid", o.ssid.has_value()},
                                  {"--hide-ssid", o.hideSsid.has_value()},
                                  {"--wireless-mode", o.wirelessMode.has_value()},
                                  {"--security", o.security.has_value()},
                                  {"--cipher", o.cipher.has_value()},
                                  {"--key", o.key.has_value()},
                                  {"--key-interval", o.keyInterval.has_value()},
                                  {"a WEP option", AnyWep(o)},
                                  {"a RADIUS option", AnyRadius(o)}});
  const std::string mode = WorkModeName(device.work_mode);
  if (locks.radioLocked && (radio || channel)) {
    return refusal.Refuse(std::string(radio ? radio : channel) + " cannot be set on a device in " +
                          mode +
                          " mode, which takes it from its access point (the wireless settings "
                          "offered: --bandwidth, --power)");
  }
  if (locks.channelLocked && channel) {
    return refusal.Refuse(std::string(channel) + " cannot be set on a device in " + mode +
                          " mode, which takes its channel from its uplink");
  }
  return true;
}

// Works on a copy of the shown choices, in the dialog's cascade order. Each After*Changed call
// recomputes the lists that follow it, so a bandwidth is looked up among those the newly chosen
// mode offers, and a channel among those the new country and bandwidth offer. Nothing reaches
// values until every step has passed.
bool ApplyRadio(const ap_info_stu& device, const ConfigureOptions& o, WirelessFormValues& values,
                Refusal& refusal) {
  const RadioContext context = RadioContextOf(device);
  const RadioChoices shown = InitialRadioChoices(device);
  RadioChoices radio = shown;
  if (o.country) {
    const std::optional<int> row = CountryRowOf(*o.country);
    if (!row) {
      std::vector<std::string> codes;
      for (const CountryRow& country : CountryRows()) codes.emplace_back(country.code);
      return refusal.Refuse("country " + *o.country +
                            " is not in the country table (offered: " + Joined(codes) + ")");
    }
    radio.countries.selected = radio.countries.IndexOf(*row);
    AfterCountryChanged(context, radio);
  }
  if (o.wirelessMode) {
    const int index = IndexOfText(radio.wirelessModes, *o.wirelessMode);
    if (index < 0) {
      return refusal.Refuse("wireless mode " + *o.wirelessMode +
                            " is not offered for this device (offered: " +
                            Joined(EntryTexts(radio.wirelessModes)) + ")");
    }
    radio.wirelessModes.selected = index;
    AfterWirelessModeChanged(context, radio);
  }
  if (o.bandwidth) {
    const int index = IndexOfText(radio.bandwidths, *o.bandwidth);
    if (index < 0) {
      return refusal.Refuse("bandwidth " + BandwidthWord(*o.bandwidth) +
                            " is not offered in wireless mode " +
                            SelectedText(radio.wirelessModes) +
                            " (offered: " + Joined(BandwidthWords(radio.bandwidths)) + ")");
    }
    radio.bandwidths.selected = index;
    AfterBandwidthChanged(context, radio);
  }
  if (o.channel) {
    const int index = radio.channels.IndexOf(*o.channel);
    if (index < 0) {
      return refusal.Refuse("channel " + ChannelWord(*o.channel) + " is not offered for " +
                            ChannelContext(radio, context) +
                            " (offered: " + Joined(ChannelWords(radio.channels)) + ")");
    }
    radio.channels.selected = index;
    AfterChannelChanged(context, radio);
  }
  if (o.extensionChannel) {
    // The extension channel list must be enabled after the choices above; giving --ext-channel
    // while it is greyed is refused before the number is looked at.
    if (!radio.extensionChannels.enabled) {
      return refusal.Refuse(
          "--ext-channel is greyed: an extension channel is offered on 2.4 GHz in 11b/g/n at a "
          "bandwidth other than 20 MHz on a channel other than auto");
    }
    // Entries are matched by text, so the number is compared through its decimal form, for example
    // 6 against "6".
    const int index = IndexOfText(radio.extensionChannels, std::to_string(*o.extensionChannel));
    if (index < 0) {
      return refusal.Refuse(
          "extension channel " + std::to_string(*o.extensionChannel) +
          " is not offered (offered: " + Joined(EntryTexts(radio.extensionChannels)) + ")");
    }
    radio.extensionChannels.selected = index;
  }
  // A value not given stays as the device has it; when a new choice no longer
  // offers it, the user has to choose.
  if (!o.bandwidth && radio.bandwidths.SelectedValue() != shown.bandwidths.SelectedValue()) {
    return refusal.Refuse(
        "the device's bandwidth " + BandwidthWord(SelectedText(shown.bandwidths)) +
        " is not offered in wireless mode " + SelectedText(radio.wirelessModes) +
        "; give --bandwidth (offered: " + Joined(BandwidthWords(radio.bandwidths)) + ")");
  }
  // When the device had no selected channel, the message shows "auto" through
  // value_or(kAutoChannel).
  if (!o.channel && radio.channels.SelectedValue() != shown.channels.SelectedValue()) {
    return refusal.Refuse("the device's channel " +
                          ChannelWord(shown.channels.SelectedValue().value_or(kAutoChannel)) +
                          " is not offered for " + ChannelContext(radio, context) +
                          "; give --channel (offered: " + Joined(ChannelWords(radio.channels)) +
                          ")");
  }
  // Reached only when every radio check has passed, so values get the whole set of choices
  // together.
  values.countryRow = CountryRowOfValue(radio.countries.SelectedValue());
  values.wirelessMode = radio.wirelessModes.SelectedValue();
  values.bandwidth = radio.bandwidths.SelectedValue();
  values.channel = radio.channels.SelectedValue();
  values.extensionChannel = radio.extensionChannels.SelectedValue();
  return true;
}

// shownMode is the security mode from the device's record, and mode is the one in force after
// --security. Options the resulting mode greys are refused: "--security wep --key x" gives "--key
// applies to ... not wep".
bool ApplySecurity(const ConfigureOptions& o, WirelessFormValues& values, Refusal& refusal) {
  const std::optional<int> shownMode = values.secureMode;
  if (o.security) values.secureMode = o.security;
  const std::optional<int> mode = values.secureMode;
  const SecurityControls controls = SecurityControlsFor(mode);
  const std::string modeWord = SecurityWord(mode);
  if (const char* option = FirstGiven({{"--cipher", o.cipher.has_value()},
                                       {"--key", o.key.has_value()},
                                       {"--key-interval", o.keyInterval.has_value()}});
      option && !controls.preSharedKey) {
    return refusal.Refuse(std::string(option) +
                          " applies to the security modes wpa-psk, wpa2-psk and mixed, not " +
                          modeWord);
  }
  if (AnyWep(o) && !controls.wepForm) {
    return refusal.Refuse("the WEP options apply to the security mode wep, not " + modeWord);
  }
  if (AnyRadius(o) && !controls.radiusForm) {
    return refusal.Refuse("the RADIUS options apply to the security modes wpa and wpa2, not " +
                          modeWord);
  }
  if (controls.preSharedKey) {
    if (o.cipher) {
      // The mixed cipher is allowed only where the mode's controls offer both ciphers.
      if (*o.cipher == kCipherTkipAes && !controls.tkipAndAes) {
        return refusal.Refuse("cipher tkip-aes is not offered with " + modeWord +
                              " (offered: aes, tkip)");
      }
      values.cipher = *o.cipher;
    } else {
      // Without --cipher, the stored cipher is mapped as the new mode would show it. If that
      // differs from how the old mode showed it, changing the mode alone would change the cipher,
      // so the user must give --cipher.
      const int kept = CipherForMode(mode, values.cipher);
      if (kept != CipherForMode(shownMode, values.cipher)) {
        return refusal.Refuse("the device's cipher tkip-aes is not offered with " + modeWord +
                              "; give --cipher (offered: aes, tkip)");
      }
      values.cipher = kept;
    }
  }
  // The remaining values are copied as given; the group checks above have already refused those
  // the mode greys.
  if (o.key) values.key = *o.key;
  if (o.keyInterval) values.keyInterval = *o.keyInterval;
  if (o.wepAuth) values.wepAuth = o.wepAuth;
  if (o.wepDefaultKey) values.wepKeyIndex = o.wepDefaultKey;
  for (int key = 0; key < 4; ++key) {
    if (o.wepKeys[key]) values.wepKeys[key].text = *o.wepKeys[key];
    if (o.wepFormats[key]) values.wepKeys[key].format = o.wepFormats[key];
  }
  if (o.radiusCipher) values.radiusCipher = o.radiusCipher;
  if (o.radiusServer) values.radiusServer = *o.radiusServer;
  if (o.radiusPort) values.radiusPort = *o.radiusPort;
  if (o.radiusKey) values.radiusKey = *o.radiusKey;
  if (o.radiusKeyInterval) values.radiusKeyInterval = *o.radiusKeyInterval;
  return true;
}

// The greyed check comes first, so a locked mode gets its locked message rather than a message
// about the choice lists. Security comes last, after the radio and the plain fields.
bool ApplyWireless(const ap_info_stu& device, const ConfigureOptions& o, WirelessFormValues& values,
                   Refusal& refusal) {
  if (!RefuseGreyedWireless(device, o, refusal) || !ApplyRadio(device, o, values, refusal)) {
    return false;
  }
  if (o.ssid) values.ssid = *o.ssid;
  if (o.hideSsid) values.ssidHide = *o.hideSsid;
  if (o.power) values.power = *o.power;
  return ApplySecurity(o, values, refusal);
}

// Touches nothing when no VLAN option was given. Otherwise VLAN has to be settable in the device's
// work mode, and each given ID has to be one of the fields the model shows.
bool ApplyVlan(const ap_info_stu& device, const ConfigureOptions& o, VlanFormValues& values,
               Refusal& refusal) {
  const bool anyId = std::any_of(o.vlanIds.begin(), o.vlanIds.end(),
                                 [](const auto& id) { return id.has_value(); });
  if (!o.vlan && !anyId) return true;
  if (!IsVlanSettable(device.work_mode)) {
    return refusal.Refuse("VLAN can be set only on a device in AP mode, not in " +
                          WorkModeName(device.work_mode) + " mode");
  }
  if (o.vlan) values.enabled = *o.vlan;
  for (int field = 0; field < kVlanFieldCount; ++field) {
    if (!o.vlanIds[field]) continue;
    if (!ShowsVlanField(device.ap_type, static_cast<VlanField>(field))) {
      std::vector<std::string> offered;
      for (const VlanRow& row : VlanRowsFor(device.ap_type)) {
        offered.emplace_back(kVlanOptions[static_cast<int>(row.field)]);
      }
      return refusal.Refuse(std::string(kVlanOptions[field]) + " is not a VLAN field of the " +
                            ModelText(device.ap_type) + " (offered: " + Joined(offered) + ")");
    }
    // values.enabled already includes --vlan, so "--vlan on --pvid 5" passes. An ID given while
    // VLAN stays off, whether from the device or from --vlan off, is refused.
    if (!values.enabled) {
      return refusal.Refuse(std::string(kVlanOptions[field]) +
                            " needs VLAN on (--vlan on): the IDs are greyed while it is off");
    }
    values.ids[field] = *o.vlanIds[field];
  }
  return true;
}

// Pairs each option with its field by reference; a given text overwrites the field even when it is
// empty, and the name is kept on the IP tab.
void ApplyIp(const ConfigureOptions& o, IpTabValues& values) {
  const std::pair<const std::optional<std::string>&, std::string&> fields[] = {
      {o.ip, values.ip},
      {o.mask, values.mask},
      {o.gateway, values.gateway},
      {o.primaryDns, values.primaryDns},
      {o.secondaryDns, values.secondaryDns},
      {o.name, values.name}};
  for (const auto& [given, field] : fields) {
    if (given) field = *given;
  }
}

// Only a given --schedule changes the tab; "off" clears enabled and returns before the days and
// time are copied.
void ApplySchedule(const ConfigureOptions& o, RebootScheduleValues& values) {
  if (!o.schedule) return;
  values.enabled = o.schedule->enabled;
  // Switching off keeps the days and time the tab shows.
  if (!values.enabled) return;
  values.days = o.schedule->days;
  values.everyday = o.schedule->everyday;
  values.hour = o.schedule->hour;
  values.minute = o.schedule->minute;
}

}  // namespace

// On a refusal or a failed check, failure holds the message and the configuration is left empty.
// storedIps reach only the form check. An empty failure means the configuration can be sent.
ConfigurePlan PlanConfigure(const DeviceTarget& target, const ap_info_stu& device,
                            const ConfigureOptions& options,
                            std::span<const std::string> storedIps) {
  ManagementFormValues values = ManagementFormValuesOf(device);
  Refusal refusal;
  if (!ApplyWireless(device, options, values.wireless, refusal) ||
      !ApplyVlan(device, options, values.vlan, refusal)) {
    return {refusal.Text(), {}};
  }
  ApplyIp(options, values.ip);
  ApplySchedule(options, values.schedule);
  // The form check sees the values with every option applied, as the dialog's save would check
  // them.
  if (const CheckResult check = CheckManagementForm(values, device, storedIps); !check.passed) {
    return {MessageText(check), {}};
  }
  return {"", BuildManagementConfiguration(target, device, values)};
}
