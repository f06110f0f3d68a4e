/*
 * Turns device values that the Wireless tab's lists lack into list entries and notes.
 * CountryListFor and KeptCountryChannelList build lists that hold a kept value, and
 * KeepUnknownSecurityMode and SelectFirstWhenNone adjust lists already built. DeviceValueNote
 * picks a translated note format by cause and fills in the value's name, which callers can get
 * from ValueName.
 */
#include "rules/wireless/device_values.h"

#include "i18n/language.h"
#include "i18n/text_key.h"
#include "rules/wireless/wireless_lists.h"

namespace {

const char* NoteFormat(UnofferedCause cause) {
  switch (cause) {
    case UnofferedCause::kModel:
      return TextKey("Device: %s, not offered for this model");
    case UnofferedCause::kMode:
      return TextKey("Device: %s, not offered in this wireless mode");
    case UnofferedCause::kCountry:
      return TextKey("Device: %s, not offered for this country and bandwidth");
    case UnofferedCause::kKept:
      return TextKey("Device: %s, not in the list: kept");
    case UnofferedCause::kReplaced:
      // A replaced value shares the plain not-offered note with any cause the switch does not
      // name.
      break;
  }
  return TextKey("Device: %s, not offered");
}

std::string Filled(const char* format, const std::string& name) {
  std::string text = TranslateText(format);
  // Only the first %s of the translated text takes the name; a translation without one is shown
  // unchanged.
  if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
  return text;
}

}  // namespace

ChoiceList CountryListFor(int countryCode) {
  const std::optional<int> row = CountryRowOfCode(countryCode);
  ChoiceList list = CountryList(row);
  if (row) return list;
  const std::string_view code = CountryCodeSlot(countryCode);
  // The kept entry goes first and is not a language key. It is named by the slot's text, or by the
  // number when the slot is empty: code 200 with an empty slot shows "200".
  list.entries.insert(
      list.entries.begin(),
      {code.empty() ? std::to_string(countryCode) : std::string(code), false, kKeptCountry});
  list.selected = 0;
  return list;
}

std::optional<int> CountryRowOfValue(std::optional<int> value) {
  if (!value || *value == kKeptCountry) return std::nullopt;
  return value;
}

ChoiceList KeptCountryChannelList(int deviceChannel, int selectedChannel) {
  ChoiceList list;
  list.entries.push_back({TextKey("Auto"), true, kAutoChannel});
  if (deviceChannel != kAutoChannel) {
    list.entries.push_back({std::to_string(deviceChannel), false, deviceChannel});
  }
  list.Select(selectedChannel, 0);
  return list;
}

void KeepUnknownSecurityMode(ChoiceList& modes, int deviceMode) {
  if (modes.Offers(deviceMode)) return;
  modes.entries.push_back({std::to_string(deviceMode), false, deviceMode});
  // The entry is appended last, so its index is the new size minus one.
  modes.selected = static_cast<int>(modes.entries.size()) - 1;
}

void SelectFirstWhenNone(ChoiceList& list) {
  if (!list.SelectedValue() && !list.entries.empty()) list.selected = 0;
}

std::string ValueName(const ChoiceList& everyValue, int value) {
  const int index = everyValue.IndexOf(value);
  if (index < 0) return std::to_string(value);
  const ChoiceEntry& entry = everyValue.entries[index];
  return entry.isKey ? TranslateText(entry.text) : entry.text;
}

std::string DeviceValueNote(const ChoiceList& list, int deviceValue, const std::string& name,
                            UnofferedCause cause) {
  // The user may since have replaced the kept value, so the note says which. It is the kept note
  // while the list still selects the device's value, else the plain not-offered note.
  if (cause == UnofferedCause::kKept) {
    return Filled(NoteFormat(list.SelectedValue() == deviceValue ? UnofferedCause::kKept
                                                                 : UnofferedCause::kReplaced),
                  name);
  }
  return list.Offers(deviceValue) ? std::string() : Filled(NoteFormat(cause), name);
}
