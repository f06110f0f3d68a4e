#pragma once
// What the Wireless tab shows where the device holds a value its lists do
// not offer, so that no list is ever blank and the user always sees what the
// device holds now.
//
// A value the tab would replace (a wireless mode, bandwidth or channel not
// offered for the device's model, mode or country; a WEP or RADIUS choice
// this program does not know) is shown replaced by the list's fallback, which
// the save then writes, with a note naming the device's own value. A value the
// tab keeps (a country this program's table lacks, an unknown security mode)
// gets an entry of its own that keeps it, and a note that says so; with such a
// country the channel list offers Auto and the device's channel.
//
// Pure functions; any thread once the language is loaded (the notes are
// translated).

#include <optional>
#include <string>

#include "rules/wireless/choice_list.h"
#include "rules/wireless/country_table.h"

// The value of the entry that keeps a country the table lacks.
inline constexpr int kKeptCountry = -1;

// Every row of the country table; when the device's country code has no row,
// a first entry named after the code keeps it, selected.
ChoiceList CountryListFor(int countryCode);
// The country row a country list's value stands for: none for the kept entry.
std::optional<int> CountryRowOfValue(std::optional<int> value);

// The channels offered with a kept country: Auto, and the device's channel
// when it is not Auto; `selectedChannel` is selected when offered, else Auto.
ChoiceList KeptCountryChannelList(int deviceChannel, int selectedChannel);

// An unknown security mode of the device as an entry of its own, selected, so
// the save keeps it (none of the modes' fields is shown or changed).
void KeepUnknownSecurityMode(ChoiceList& modes, int deviceMode);

// A list that selects nothing while it has entries selects its first entry:
// what the save writes in place of a value the list does not offer.
void SelectFirstWhenNone(ChoiceList& list);

// Why a device's value is not in a list.
enum class UnofferedCause {
  kModel,     // not offered for the device's model (wireless mode)
  kMode,      // not offered in the wireless mode chosen (bandwidth)
  kCountry,   // not offered for the country and bandwidth chosen (channel)
  kReplaced,  // a choice this program does not know; the list's value is saved instead
  kKept,      // not in the list, and kept as the device has it
};

// The name of a list's value: its entry's text (translated), else the number.
std::string ValueName(const ChoiceList& everyValue, int value);

// The note beside a list that does not offer the device's value `deviceValue`
// (its name `name`); empty when the list offers it. A value the list holds
// only to keep it (kKept: ask only for such a value) always has its note,
// which says whether it is still kept.
std::string DeviceValueNote(const ChoiceList& list, int deviceValue, const std::string& name,
                            UnofferedCause cause);
