/*
 * Reads the value options of devicectl configure into ConfigureOptions and checks each one against
 * the words or form that option takes. ParseConfigureOptions first copies the free-text options as
 * given. It then runs the checking readers in a fixed chain that stops at the first bad value, so
 * err gets a single line. Each reader returns true and leaves its field unset when its option is
 * absent, and writes the field only on a good value. The bandwidth word becomes the bandwidth
 * list's key at the very end, after every check has passed.
 */
#include "cli/configure_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/configure_words.h"
#include "rules/wireless/wireless_lists.h"

// Blank-separated in one string. Each option this file reads is in it, the six VLAN options under
// the words of kVlanOptions.
const char kConfigureValueOptions[] =
    "--name --ip --mask --gateway --dns1 --dns2 "
    "--ssid --hide-ssid --wireless-mode --bandwidth --country --channel --ext-channel --power "
    "--security --cipher --key --key-interval "
    "--wep-auth --wep-default --wep-key1 --wep-key2 --wep-key3 --wep-key4 "
    "--wep-format1 --wep-format2 --wep-format3 --wep-format4 "
    "--radius-ip --radius-port --radius-key --radius-interval --radius-cipher "
    "--vlan --vlan-id --wlan-vlan --pvid --lan-vlan --lan3-vlan --lan4-vlan --schedule";

namespace {

// Each table maps an option word to the int stored in ConfigureOptions, and ReadWord matches the
// words exactly and case-sensitively.
constexpr Word kOnOff[] = {{"on", 1}, {"off", 0}};
constexpr Word kCipherWords[] = {{"aes", 0}, {"tkip", 1}, {"tkip-aes", 2}};
// This table spells the mixed cipher "aes-tkip", while kCipherWords spells it "tkip-aes"; both
// store 2.
constexpr Word kRadiusCipherWords[] = {{"aes", 0}, {"tkip", 1}, {"aes-tkip", 2}};
constexpr Word kWepAuthWords[] = {{"open", 0}, {"share", 1}};
// The default WEP key is stored as its number 1 to 4, not as an index from 0.
constexpr Word kWepDefaultWords[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}};
constexpr Word kWepFormatWords[] = {{"ascii", 0}, {"hex", 1}};
// The position of a day word is its index in ScheduleOption::days, so "mon" sets days[0] and "sun"
// sets days[6].
constexpr std::string_view kDayWords[kWeekDays] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
// The wireless mode words are the mode list's keys.
constexpr std::string_view kWirelessModeWords[] = {"11b", "11g", "11b/g", "11b/g/n",
                                                   "11a", "11n", "11a/n", "11ac"};
// These words stay as given until ParseConfigureOptions turns them into list keys with
// BandwidthKey, so "40" becomes "40MHz" and "auto" becomes "Auto".
constexpr std::string_view kBandwidthWords[] = {"20", "40", "80", "10", "30", "50", "60", "auto"};

// Indexed like wepFormats, so kWepFormatOptions[0] fills wepFormats[0].
constexpr const char* kWepFormatOptions[4] = {"--wep-format1", "--wep-format2", "--wep-format3",
                                              "--wep-format4"};

// The option's text when it was given, else nullopt; a given but empty value still counts as
// given.
std::optional<std::string> Given(const ParsedArguments& parsed, const std::string& option) {
  const auto found = parsed.values.find(option);
  if (found == parsed.values.end()) return std::nullopt;
  return found->second;
}

// Leaves out untouched when the option is absent or its word is unknown. A miss lists the whole
// table in order, for example "--cipher takes aes, tkip, tkip-aes, not 'AES'".
bool ReadWord(const ParsedArguments& parsed, const std::string& option, std::span<const Word> words,
              std::optional<int>& out, std::ostream& err) {
  const std::optional<std::string> text = Given(parsed, option);
  if (!text) return true;
  for (const Word& word : words) {
    if (word.word == *text) {
      out = word.value;
      return true;
    }
  }
  std::vector<std::string> offered;
  for (const Word& word : words) offered.emplace_back(word.word);
  err << "devicectl: " << option << " takes " << Joined(offered) << ", not '" << *text << "'\n";
  return false;
}

// Maps "on" to true and "off" to false through kOnOff; any other word fails with ReadWord's
// message.
bool ReadSwitch(const ParsedArguments& parsed, const std::string& option, std::optional<bool>& out,
                std::ostream& err) {
  std::optional<int> value;
  if (!ReadWord(parsed, option, kOnOff, value, err)) return false;
  if (value) out = *value != 0;
  return true;
}

// Empty text counts as digits, because all_of over no characters is true; the cast to unsigned
// char keeps isdigit defined for bytes above 127.
bool IsDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// A field the dialog takes digits only into.
bool ReadDigits(const ParsedArguments& parsed, const std::string& option,
                std::optional<std::string>& out, std::ostream& err) {
  const std::optional<std::string> text = Given(parsed, option);
  if (!text) return true;
  // An empty value passes this check and is stored as an empty string.
  if (!IsDigits(*text)) {
    err << "devicectl: " << option << " takes digits only, not '" << *text << "'\n";
    return false;
  }
  out = text;
  return true;
}

// The whole text must parse as a decimal from 1 to 255. "6" gives 6, "6a" fails because from_chars
// stops before the 'a', and "0", "256", "-1" and "+6" fail. "auto" gives kAutoChannel only where
// autoAllowed is true.
bool ReadChannelNumber(const ParsedArguments& parsed, const std::string& option, bool autoAllowed,
                       std::optional<int>& out, std::ostream& err) {
  const std::optional<std::string> text = Given(parsed, option);
  if (!text) return true;
  if (autoAllowed && *text == "auto") {
    out = kAutoChannel;
    return true;
  }
  int number = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
  if (error != std::errc() || end != text->data() + text->size() || number < 1 || number > 255) {
    err << "devicectl: " << option << " takes a channel number" << (autoAllowed ? " or auto" : "")
        << ", not '" << *text << "'\n";
    return false;
  }
  out = number;
  return true;
}

// Stores the matched word's own text rather than a number. The caller's word list also serves as
// the error message's list of offered words.
bool ReadKeyWord(const ParsedArguments& parsed, const std::string& option,
                 std::span<const std::string_view> words, std::optional<std::string>& out,
                 std::ostream& err) {
  const std::optional<std::string> text = Given(parsed, option);
  if (!text) return true;
  if (std::find(words.begin(), words.end(), *text) != words.end()) {
    out = text;
    return true;
  }
  std::vector<std::string> offered(words.begin(), words.end());
  err << "devicectl: " << option << " takes " << Joined(offered) << ", not '" << *text << "'\n";
  return false;
}

// off, or DAYS@HH:MM with DAYS everyday or a comma list of day words.
bool ReadSchedule(const ParsedArguments& parsed, std::optional<ScheduleOption>& out,
                  std::ostream& err) {
  // Tracing "mon,fri@07:30": at is 7 and colon is 10, so hour is "07", minute is "30", and the
  // days part "mon,fri" sets days[0] and days[4]. Hour and minute are checked here for digits
  // only.
  const std::optional<std::string> text = Given(parsed, "--schedule");
  if (!text) return true;
  ScheduleOption schedule;
  // "off" skips all parsing and stores a schedule whose enabled is false and whose days are all
  // false.
  if (*text != "off") {
    const std::size_t at = text->find('@');
    // The colon is searched for from the '@', so that a colon before it is not taken as the
    // time's. With no '@', valid is false whatever this finds.
    const std::size_t colon = text->find(':', at == std::string::npos ? 0 : at);
    bool valid = at != std::string::npos && colon != std::string::npos;
    if (valid) {
      schedule.enabled = true;
      schedule.hour = text->substr(at + 1, colon - at - 1);
      schedule.minute = text->substr(colon + 1);
      valid = IsDigits(schedule.hour) && IsDigits(schedule.minute);
      std::string_view days = std::string_view{*text}.substr(0, at);
      if (days == "everyday") {
        schedule.everyday = true;
        schedule.days.fill(true);
        // Clearing the days skips the list loop, so "everyday" cannot be combined with day words.
        days = {};
      }
      // Each comma-separated day must be one of kDayWords; a repeated day just sets the same flag
      // again.
      while (valid && !days.empty()) {
        const std::size_t comma = days.find(',');
        const std::string_view day = days.substr(0, comma);
        const auto found = std::find(std::begin(kDayWords), std::end(kDayWords), day);
        valid = found != std::end(kDayWords);
        if (valid) schedule.days[found - std::begin(kDayWords)] = true;
        // The last day has no comma after it, so npos empties days and ends the loop.
        days = comma == std::string_view::npos ? std::string_view() : days.substr(comma + 1);
      }
    }
    if (!valid) {
      err << "devicectl: --schedule takes off or DAYS@HH:MM (DAYS: everyday, or a comma list of "
             "mon,tue,wed,thu,fri,sat,sun), not '"
          << *text << "'\n";
      return false;
    }
  }
  // out is set for "off" as well as for a schedule that is switched on.
  out = schedule;
  return true;
}

}  // namespace

// Checks run in the order below, so with several bad values the first in this order is the one
// reported. Fields read before a failure stay filled in o.
bool ParseConfigureOptions(const ParsedArguments& parsed, ConfigureOptions& o, std::ostream& err) {
  const std::pair<const char*, std::optional<std::string>*> texts[] = {
      {"--name", &o.name},
      {"--ip", &o.ip},
      {"--mask", &o.mask},
      {"--gateway", &o.gateway},
      {"--dns1", &o.primaryDns},
      {"--dns2", &o.secondaryDns},
      {"--ssid", &o.ssid},
      {"--country", &o.country},
      {"--key", &o.key},
      {"--wep-key1", &o.wepKeys[0]},
      {"--wep-key2", &o.wepKeys[1]},
      {"--wep-key3", &o.wepKeys[2]},
      {"--wep-key4", &o.wepKeys[3]},
      {"--radius-ip", &o.radiusServer},
      {"--radius-port", &o.radiusPort},
      {"--radius-key", &o.radiusKey}};
  // These texts are copied unchecked; the plan and the form checks judge them later.
  for (const auto& [option, field] : texts) *field = Given(parsed, option);

  bool ok = ReadDigits(parsed, "--power", o.power, err) &&
            ReadDigits(parsed, "--key-interval", o.keyInterval, err) &&
            ReadDigits(parsed, "--radius-interval", o.radiusKeyInterval, err);
  // kVlanOptions is indexed by VlanField, so each ID lands in vlanIds at its field's index.
  for (int field = 0; ok && field < kVlanFieldCount; ++field) {
    ok = ReadDigits(parsed, kVlanOptions[field], o.vlanIds[field], err);
  }
  ok = ok && ReadSwitch(parsed, "--hide-ssid", o.hideSsid, err) &&
       ReadSwitch(parsed, "--vlan", o.vlan, err) &&
       ReadKeyWord(parsed, "--wireless-mode", kWirelessModeWords, o.wirelessMode, err) &&
       ReadKeyWord(parsed, "--bandwidth", kBandwidthWords, o.bandwidth, err) &&
       ReadChannelNumber(parsed, "--channel", true, o.channel, err) &&
       ReadChannelNumber(parsed, "--ext-channel", false, o.extensionChannel, err) &&
       ReadWord(parsed, "--security", kSecurityWords, o.security, err) &&
       ReadWord(parsed, "--cipher", kCipherWords, o.cipher, err) &&
       ReadWord(parsed, "--radius-cipher", kRadiusCipherWords, o.radiusCipher, err) &&
       ReadWord(parsed, "--wep-auth", kWepAuthWords, o.wepAuth, err) &&
       ReadWord(parsed, "--wep-default", kWepDefaultWords, o.wepDefaultKey, err);
  for (int key = 0; ok && key < 4; ++key) {
    ok = ReadWord(parsed, kWepFormatOptions[key], kWepFormatWords, o.wepFormats[key], err);
  }
  ok = ok && ReadSchedule(parsed, o.schedule, err);
  // Runs only after every check has passed; "40" becomes "40MHz" and "auto" becomes "Auto", the
  // keys that IndexOfText compares in the plan.
  if (ok && o.bandwidth) o.bandwidth = BandwidthKey(*o.bandwidth);
  return ok;
}
