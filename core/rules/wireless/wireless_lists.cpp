/*
 * Builds each ChoiceList of the Wireless tab from fixed value tables, with the model's flags from
 * DeviceModelOf deciding which wireless modes and bandwidths appear. Keyed entries hold language
 * keys that are translated when shown, while channel and extension entries hold plain numbers.
 * Each builder fills its list first and then selects the current value through ChoiceList::Select
 * with a fallback.
 */
#include "rules/wireless/wireless_lists.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "i18n/text_key.h"
#include "model/device_model.h"

namespace {

struct KeyedValue {
  const char* key;
  int value;
};

ChoiceList KeyedList(std::initializer_list<KeyedValue> values) {
  ChoiceList list;
  for (const KeyedValue& entry : values) list.entries.push_back({entry.key, true, entry.value});
  return list;
}

ChoiceList KeyedList(std::initializer_list<KeyedValue> values, int current, int fallback) {
  ChoiceList list = KeyedList(values);
  list.Select(current, fallback);
  return list;
}

// A bandwidth's value differs from its place in the lists: Auto is 2 but listed first, and 80 MHz
// is 3 but listed last.
constexpr KeyedValue kAuto{TextKey("Auto"), 2};
constexpr KeyedValue k10MHz{TextKey("10MHz"), 4};
constexpr KeyedValue k20MHz{TextKey("20MHz"), 0};
constexpr KeyedValue k30MHz{TextKey("30MHz"), 5};
constexpr KeyedValue k40MHz{TextKey("40MHz"), 1};
constexpr KeyedValue k50MHz{TextKey("50MHz"), 6};
constexpr KeyedValue k60MHz{TextKey("60MHz"), 7};
constexpr KeyedValue k80MHz{TextKey("80MHz"), 3};

bool IsLeftOut(int channel, bool testCountry, uint16_t apType) {
  // Outside Test, 52 to 64 and 100 to 144 are dropped on every model. Test drops its four channels
  // only on models flagged elevenAc and keeps everything on other models.
  if (!testCountry) return (channel >= 52 && channel <= 64) || (channel >= 100 && channel <= 144);
  if (!DeviceModelOf(apType).elevenAc) return false;
  return channel == 8 || channel == 179 || channel == 181 || channel == 188;
}

ChoiceEntry NumberEntry(int number, int value) { return {std::to_string(number), false, value}; }

}  // namespace

ChoiceList WirelessModeList(Band band, uint16_t apType, int current) {
  // By the header's rule this is the third entry, so an unknown mode lands on 11b/g for 2.4 GHz
  // and 11a/n for 5 GHz.
  constexpr int kThirdEntry = 2;
  if (band == Band::k2_4GHz) {
    return KeyedList({{TextKey("11b"), 1},
                      {TextKey("11g"), 2},
                      {TextKey("11b/g"), kModeElevenBg},
                      {TextKey("11b/g/n"), kModeElevenBgn}},
                     current, kThirdEntry);
  }
  ChoiceList list = KeyedList({{TextKey("11a"), 0}, {TextKey("11n"), 3}, {TextKey("11a/n"), 1}});
  if (DeviceModelOf(apType).elevenAc)
    list.entries.push_back({TextKey("11ac"), true, kModeElevenAc});
  list.Select(current, kThirdEntry);
  return list;
}

ChoiceList BandwidthList(Band band, uint16_t apType, int wirelessMode, int current) {
  ChoiceList list;
  if (band == Band::k5GHz) {
    // narrowBandwidths is checked first, so a model with both flags gets the five-entry list even
    // in 11ac.
    if (DeviceModelOf(apType).narrowBandwidths) {
      list = KeyedList({kAuto, k10MHz, k20MHz, k30MHz, k40MHz});
    } else if (DeviceModelOf(apType).elevenAc) {
      list = wirelessMode == kModeElevenAc
                 ? KeyedList({kAuto, k10MHz, k20MHz, k30MHz, k40MHz, k50MHz, k60MHz, k80MHz})
                 : KeyedList({kAuto, k10MHz, k20MHz, k30MHz, k40MHz});
    } else {
      list = KeyedList({kAuto, k20MHz, k40MHz});
    }
  } else if (wirelessMode == 3 || wirelessMode == kModeElevenBgn) {
    list = KeyedList({kAuto, k20MHz, k40MHz});
  } else if (wirelessMode >= 0 && wirelessMode <= 2) {
    list = KeyedList({k20MHz});
  }
  list.Select(current, 0);
  return list;
}

ChoiceList ChannelList(std::optional<int> countryRow, Band band, int bandwidth, uint16_t apType,
                       int current) {
  ChoiceList list;
  if (!countryRow) return list;
  const bool testCountry = CountryName(*countryRow) == kTestCountryName;
  for (const int channel : ChannelNumbers(ChannelListText(*countryRow, band, bandwidth))) {
    if (IsLeftOut(channel, testCountry, apType)) continue;
    // Channel 0 becomes the translated Auto entry; every other channel shows its number.
    list.entries.push_back(channel == kAutoChannel ? ChoiceEntry{TextKey("Auto"), true, channel}
                                                   : NumberEntry(channel, channel));
  }
  list.Select(current, 0);
  return list;
}

ChoiceList ExtensionChannelList(Band band, int wirelessMode, int bandwidth,
                                const ChoiceList& channels, int expandChannel) {
  ChoiceList list;
  list.enabled = false;
  const std::optional<int> channel = channels.SelectedValue();
  if (band != Band::k2_4GHz || wirelessMode != kModeElevenBgn || bandwidth == kBandwidth20 ||
      !channel || *channel == kAutoChannel) {
    return list;
  }
  list.enabled = true;
  // Room above is judged from the list's length, not its channel numbers. With Auto and 1 to 13
  // the list has 14 entries, so 14 - 5 = 9 and channels 10 to 13 get only the lower side.
  const int lastWithRoomAbove = static_cast<int>(channels.entries.size()) - 5;
  // Channels 1 to 4 have no channel four below, so they pair only upward: channel 3 gives 7.
  if (*channel >= 1 && *channel <= 4) {
    list.entries.push_back(NumberEntry(*channel + 4, kExtensionAbove));
  } else if (*channel > lastWithRoomAbove) {
    list.entries.push_back(NumberEntry(*channel - 4, kExtensionBelow));
  } else {
    list.entries.push_back(NumberEntry(*channel - 4, kExtensionBelow));
    list.entries.push_back(NumberEntry(*channel + 4, kExtensionAbove));
  }
  // The entries sit at positions 0 (below) and 1 (above), matching their values, so a stored side
  // of 0 or 1 is used directly as the position. kNoExtension or a single entry picks position 0.
  list.selected =
      list.entries.size() == 1 || expandChannel < 0 || expandChannel > 1 ? 0 : expandChannel;
  return list;
}

ChoiceList CountryList(std::optional<int> selectedRow) {
  ChoiceList list;
  for (int row = 0; row < kCountryRowCount; ++row) {
    list.entries.push_back({std::string(CountryName(row)), true, row});
  }
  // Without a row nothing is selected; CountryListFor then puts the kept entry in front.
  if (selectedRow) list.Select(*selectedRow, -1);
  return list;
}

ChoiceList SecurityModeList(int current) {
  return KeyedList({{TextKey("None"), 0},
                    {TextKey("WEP"), 1},
                    {TextKey("WPA-PSK"), 2},
                    {TextKey("WPA2-PSK"), 3},
                    {TextKey("Mixed WPA/WPA2-PSK"), 4},
                    {TextKey("WPA"), 5},
                    {TextKey("WPA2"), 6}},
                   current, -1);
}

ChoiceList WepAuthList(int current) {
  return KeyedList({{TextKey("Open"), 0}, {TextKey("Share"), 1}}, current, -1);
}

ChoiceList WepDefaultKeyList(int keyIndex) {
  return KeyedList(
      {{TextKey("Key 1"), 1}, {TextKey("Key 2"), 2}, {TextKey("Key 3"), 3}, {TextKey("Key 4"), 4}},
      keyIndex, -1);
}

ChoiceList WepKeyFormatList(int current) {
  return KeyedList({{TextKey("ASCII"), 0}, {TextKey("Hex"), 1}}, current, -1);
}

ChoiceList RadiusCipherList(int current) {
  return KeyedList({{TextKey("AES"), 0}, {TextKey("TKIP"), 1}, {TextKey("AES/TKIP"), 2}}, current,
                   -1);
}
