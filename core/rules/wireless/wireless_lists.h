#pragma once
// The lists of the Wireless tab and its two security sub-forms, built from
// the device's band, model (ap_type) and current values, with the fallback
// each list takes when the current value is not offered. The bridge wizard
// takes its channel list from here too, and the command-line tool can ask
// whether a value would be offered (ChoiceList::Offers).
//
// Pure functions; any thread.

#include <cstdint>
#include <optional>

#include "rules/wireless/choice_list.h"
#include "rules/wireless/country_table.h"

// Values of the lists that the rules below look at.
inline constexpr int kModeElevenBg = 0;   // 2.4 GHz "11b/g"
inline constexpr int kModeElevenBgn = 4;  // 2.4 GHz "11b/g/n"
inline constexpr int kModeElevenAc = 2;   // 5 GHz "11ac"
inline constexpr int kBandwidth20 = 0;
inline constexpr int kBandwidth40 = 1;
inline constexpr int kAutoChannel = 0;
inline constexpr int kExtensionBelow = 0;  // primary channel minus 4
inline constexpr int kExtensionAbove = 1;  // primary channel plus 4
inline constexpr int kNoExtension = 2;

// 2.4 GHz: "11b", "11g", "11b/g", "11b/g/n"; 5 GHz: "11a", "11n", "11a/n",
// and "11ac" on KT1000 and KT1100. An unknown mode selects the third entry.
ChoiceList WirelessModeList(Band band, uint16_t apType, int current);

// By band, model and wireless mode; an unknown bandwidth selects the first
// entry. 2.4 GHz with a mode above "11b/g/n" offers nothing.
ChoiceList BandwidthList(Band band, uint16_t apType, int wirelessMode, int current);

// The country row's list for the band and bandwidth, "Auto" for 0. Every
// country but Test leaves out channels 52 to 64 and 100 to 144; Test on
// KT1000 and KT1100 leaves out 8, 179, 181 and 188 instead. An unknown
// channel selects Auto. Without a country the list is empty.
ChoiceList ChannelList(std::optional<int> countryRow, Band band, int bandwidth, uint16_t apType,
                       int current);

// The secondary channel of a 40 MHz pair on 2.4 GHz, as the channel's number
// with the value kExtensionBelow or kExtensionAbove. Enabled only for
// "11b/g/n" with a bandwidth other than 20 MHz and a channel other than Auto;
// otherwise empty and disabled. With two entries `expandChannel` picks the
// position (kNoExtension picks the first).
ChoiceList ExtensionChannelList(Band band, int wirelessMode, int bandwidth,
                                const ChoiceList& channels, int expandChannel);

// Every row of the country table, by name; the value is the row.
ChoiceList CountryList(std::optional<int> selectedRow);

// "None" 0 to "WPA2" 6; an unknown mode selects nothing.
ChoiceList SecurityModeList(int current);

// WEP sub-form: "Open" 0, "Share" 1; "Key 1" to "Key 4" valued 1 to 4;
// "ASCII" 0, "Hex" 1. RADIUS sub-form: "AES" 0, "TKIP" 1, "AES/TKIP" 2.
// Unknown values select nothing.
ChoiceList WepAuthList(int current);
ChoiceList WepDefaultKeyList(int keyIndex);
ChoiceList WepKeyFormatList(int current);
ChoiceList RadiusCipherList(int current);
