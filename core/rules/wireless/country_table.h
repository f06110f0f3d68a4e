#pragma once
// The country table the Wireless tab and the bridge wizard offer channels
// from: 42 rows, each a country code, a country name (a language key, written
// as stored, misspellings included) and four channel lists, and the country
// code list that maps a device's `country_code` (an index, not a row number)
// to a code. Channel lists are texts of numbers joined by ","; 0 stands for
// Auto, and a number in a 40 MHz list may carry the letter l or u, which
// readers ignore.
//
// Static data and pure functions; any thread.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The device's rf_type: 0 is 2.4 GHz, any other value 5 GHz.
enum class Band { k2_4GHz, k5GHz };
Band BandOf(uint8_t rfType);

struct NamedChannelList {
  std::string_view name;      // "1a" .. "4k"
  std::string_view channels;  // "0,1,2,..."
};

// List 1 for 2.4 GHz, list 2 for 5 GHz at 20 MHz (and 10, 30 MHz and Auto),
// list 3 for 5 GHz at 40 MHz, list 4 for 5 GHz at 80, 50 and 60 MHz.
inline constexpr int kChannelListsPerRow = 4;

struct CountryRow {
  std::string_view code;  // up to 7 characters
  const char* name;       // language key
  std::array<std::string_view, kChannelListsPerRow> listNames;
};

inline constexpr int kCountryRowCount = 42;
inline constexpr int kCountryCodeSlots = 256;
// The row whose lists keep the channels every other country leaves out.
inline constexpr std::string_view kTestCountryName = "Test";

std::span<const CountryRow> CountryRows();
std::span<const NamedChannelList> NamedChannelLists();
// The channels of a named list; empty for an unknown name.
std::string_view ChannelListByName(std::string_view name);

// The text of country code slot `index` (0 to 255); empty for unused slots
// and indexes outside the list.
std::string_view CountryCodeSlot(int index);

// Row of a device country_code: the first row whose code is the slot's text;
// none for an empty slot or a code no row has.
std::optional<int> CountryRowOfCode(int countryCode);
// country_code of a row: the first slot holding the row's code.
std::optional<uint8_t> CountryCodeOfRow(int row);
// The language key of a row's name; empty for a row outside the table.
std::string_view CountryName(int row);

// The list a row offers for a band and a bandwidth value (0 20MHz, 1 40MHz,
// 2 Auto, 3 80MHz, 4 10MHz, 5 30MHz, 6 50MHz, 7 60MHz; another value takes
// the 20 MHz list); empty for a row outside the table.
std::string_view ChannelListText(int row, Band band, int bandwidth);

// The numbers of a channel list text, each piece read by its leading decimal
// digits (so "36l" is 36), in list order.
std::vector<int> ChannelNumbers(std::string_view listText);
