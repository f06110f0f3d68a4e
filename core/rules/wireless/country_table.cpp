/*
 * Holds the country table behind the Wireless tab's country and channel lists: named channel
 * lists, country rows naming one list per band and bandwidth group, and the device's numbered
 * country code slots. A device's country code is a slot index, mapped to a row by matching code
 * text. A row, band and bandwidth pick a list name, which is looked up for the list text, and
 * ChannelNumbers turns that text into numbers. Unknown indexes or names give an empty view or
 * nullopt.
 */
#include "rules/wireless/country_table.h"

#include "i18n/text_key.h"

namespace {

// Each list is comma-separated text beginning with 0; some entries carry a letter after the
// number, which ChannelNumbers drops. Rows reach a list by name, so a misspelt name yields an
// empty list rather than a compile error.
constexpr NamedChannelList kChannelLists[] = {
    {"1a", "0,1,2,3,4,5,6,7,8,9,10,11,12,13"},
    {"1b", "0,1,2,3,4,5,6,7,8,9,10,11"},
    {"2a",
     "0,36,40,44,48,52,56,60,64,100,104,108,112,116,120,124,128,132,136,140,149,153,157,161,165"},
    {"2b", "0,52,56,60,64,149,153,157,161,165"},
    {"2c",
     "0,36,40,44,48,52,56,60,64,100,104,108,112,116,120,124,128,132,136,140,144,149,153,157,161,"
     "165"},
    {"2d", "0,36,40,44,48,52,56,60,64,100,104,108,112,116,120,124,128,132,136,140"},
    {"2e", "0,52,56,60,64,100,104,108,112,116,120,124,128,132,136,140,149,153,157,161,165"},
    {"2f", "0,36,40,44,48,149,153,157,161,165"},
    {"2g", "0,149,153,157,161,165"},
    {"2h", "0,36,40,44,48"},
    {"2i",
     "0,8,36,40,44,48,52,56,60,64,100,104,108,112,116,120,124,128,132,136,140,149,153,157,161,165,"
     "179,181,188"},
    {"3a",
     "0,36l,40u,44l,48u,52l,56u,60l,64u,100l,104u,108l,112u,120u,128u,132l,136u,140l,149l,153u,"
     "157l,161u"},
    {"3b", "0,52l,56u,60l,64u,149l,153u,157l,161u"},
    {"3c",
     "0,36l,40u,44l,48u,52l,56u,60l,64u,100l,104u,108l,112u,116l,120u,124l,128u,132l,136u,140l,"
     "144u,149l,153u,157l,161u"},
    {"3d", "0,36l,40u,44l,48u,52l,56u,60l,64u,100l,104u,108l,112u,116l,120u,124l,128u,132l,136u"},
    {"3e", "0,52l,56u,60l,64u,100l,104u,108l,112u,120u,128u,132l,136u,140l,149l,153u,157l,161u"},
    {"3f",
     "0,36l,40u,44l,48u,52l,56u,60l,64u,100l,104u,108l,112u,116l,120u,124l,128u,132l,136u,149,153,"
     "157,161"},
    {"3g", "0,149,153,157,161"},
    {"3h", "0,36,40,44,48"},
    {"3i", "0,36,40,44,48,149,153,157,161"},
    {"3j",
     "0,8,36,40,44,48,52,56,60,64,100,104,108,112,116,120,124,128,132,136,140,149,153,157,161,179,"
     "181,188"},
    {"4a", "0,36,40,44,48,52,56,60,64,100,104,108,112,132,136,140,144,149,153,157,161"},
    {"4b", "0,52,56,60,64,149,153,157,161"},
    {"4c", "0,36,40,44,48,52,56,60,64,100,104,108,112,116,120,124,128,149,153,157,161"},
    {"4d",
     "0,36,40,44,48,52,56,60,64,100,104,108,112,116,120,124,128,132,136,140,144,149,153,157,161"},
    {"4e", "0,36,40,44,48,52,56,60,64,100,104,108,112,116,120,124,128"},
    {"4f", "0,36,40,44,48,52,56,60,64,100,104,108,112,116,120,124,128,132,136,140,149,153,157,161"},
    {"4g", "0,52,56,60,64,100,104,108,112,116,120,124,128,132,136,140,149,153,157,161"},
    {"4h", "0,149,153,157,161"},
    {"4i", "0,36,40,44,48,149,153,157,161"},
    {"4j", "0,36,40,44,48"},
    {"4k",
     "0,8,36,40,44,48,52,56,60,64,100,104,108,112,116,120,124,128,132,136,140,149,153,157,161,179,"
     "181,188"},
};

// Each row holds its code text, the language key of its name and four list names: the 2.4 GHz
// list, then the three 5 GHz lists ListIndex chooses between. Every row's code has a slot, but
// several slots have no row.
constexpr CountryRow kRows[kCountryRowCount] = {
    {"AU", TextKey("Australia"), {"1a", "2a", "3a", "4a"}},
    {"AR", TextKey("Argentina"), {"1a", "2b", "3b", "4b"}},
    {"BR", TextKey("Brazil"), {"1a", "2a", "3a", "4c"}},
    {"CA", TextKey("Canada"), {"1b", "2c", "3c", "4d"}},
    {"CN", TextKey("China"), {"1a", "2c", "3c", "4d"}},
    {"CO", TextKey("Colombia"), {"1b", "2c", "3c", "4d"}},
    {"CZ", TextKey("CzechRepublic"), {"1a", "2d", "3d", "4e"}},
    {"EG", TextKey("Egypt"), {"1a", "2d", "3d", "4e"}},
    {"GB", TextKey("England"), {"1a", "2d", "3d", "4e"}},
    {"FR", TextKey("France"), {"1a", "2d", "3d", "4e"}},
    {"DE", TextKey("Germany"), {"1a", "2d", "3d", "4e"}},
    {"HK", TextKey("Hong Kong"), {"1a", "2a", "3a", "4f"}},
    {"IN", TextKey("India"), {"1a", "2a", "3a", "4f"}},
    {"ID", TextKey("Indonesia"), {"1a", "2a", "3a", "4f"}},
    {"IR", TextKey("Iran"), {"1a", "2e", "3e", "4g"}},
    {"IQ", TextKey("Iraq"), {"1a", "2a", "3a", "4f"}},
    {"MY", TextKey("Malaysia"), {"1a", "2e", "3e", "4g"}},
    {"MX", TextKey("Mexico"), {"1b", "2a", "3a", "4f"}},
    {"PE", TextKey("Peru"), {"1a", "2e", "3e", "4g"}},
    {"PK", TextKey("Pakistan"), {"1a", "2e", "3e", "4g"}},
    {"PH", TextKey("Philippines"), {"1a", "2a", "3a", "4f"}},
    {"PL", TextKey("Poland"), {"1a", "2d", "3d", "4e"}},
    {"RO", TextKey("Romania"), {"1a", "2d", "3d", "4e"}},
    {"RU", TextKey("Russia"), {"1a", "2f", "3f", "4c"}},
    {"SA", TextKey("Saudi Arabia"), {"1a", "2a", "3a", "4f"}},
    {"ZA", TextKey("South Afica"), {"1a", "2a", "3a", "4c"}},
    {"ES", TextKey("Spain"), {"1a", "2d", "3d", "4e"}},
    {"TW", TextKey("Taiwan"), {"1b", "2e", "3e", "4g"}},
    {"TH", TextKey("Thailand"), {"1a", "2a", "3a", "4f"}},
    {"TR", TextKey("Turkey"), {"1a", "2d", "3d", "4e"}},
    {"AE", TextKey("United Arab Emirates"), {"1a", "2g", "3g", "4h"}},
    {"US", TextKey("United States"), {"1b", "2a", "3a", "4f"}},
    {"UA", TextKey("Ukraine"), {"1a", "2f", "3f", "4i"}},
    {"VE", TextKey("Venezuela"), {"1a", "2e", "3e", "4g"}},
    {"VN", TextKey("Vietnam"), {"1a", "2d", "3d", "4e"}},
    {"IT", TextKey("Italy"), {"1a", "2h", "3h", "4j"}},
    {"AM", TextKey("Armenia"), {"1a", "2h", "3h", "4j"}},
    {"HU", TextKey("Hungary"), {"1a", "2h", "3h", "4j"}},
    {"KR", TextKey("Korea"), {"1a", "2f", "3i", "4i"}},
    {"AUT", TextKey("Austria"), {"1a", "2f", "3i", "4i"}},
    {"CHL", TextKey("Chile"), {"1a", "2f", "3i", "4i"}},
    {"Test", TextKey("Test"), {"1a", "2i", "3j", "4k"}},
};

// Slots 62 to 255 are empty.
constexpr std::string_view kCodeSlots[] = {
    "CN", "US", "GB", "ES", "IT", "FR", "DE", "NL",  "CZ",  "PL",   "EE", "RU", "TR",
    "SE", "CH", "DK", "BE", "BG", "AM", "FI", "SI",  "SK",  "RO",   "PT", "AT", "GR",
    "CA", "MX", "BR", "AR", "CL", "CO", "PE", "LV",  "IN",  "ID",   "PH", "VN", "TH",
    "KR", "HK", "TW", "MY", "NZ", "AU", "PK", "AE",  "IQ",  "SA",   "ZA", "EG", "MA",
    "IL", "BD", "IR", "NP", "UA", "VE", "HU", "AUT", "CHL", "Test",
};
// Pins the slot count at 62; inserting a code before the end would move every later code to
// another number.
static_assert(std::size(kCodeSlots) == 62);

// Every lookup taking a row index goes through this before reading kRows.
bool IsRow(int row) { return row >= 0 && row < kCountryRowCount; }

// Which of a row's four lists a band and bandwidth take (0 based).
int ListIndex(Band band, int bandwidth) {
  // Example: Australia's row on 5 GHz gets "2a" for bandwidth 0, "3a" for 1 and "4a" for 3; on 2.4
  // GHz it gets "1a" for any bandwidth.
  if (band == Band::k2_4GHz) return 0;
  switch (bandwidth) {
    case 1:
      return 2;
    case 3:
    case 6:
    case 7:
      return 3;
    default:
      return 1;
  }
}

}  // namespace

// Only rfType 0 is 2.4 GHz; every other value counts as 5 GHz.
Band BandOf(uint8_t rfType) { return rfType == 0 ? Band::k2_4GHz : Band::k5GHz; }

std::span<const CountryRow> CountryRows() { return kRows; }

std::span<const NamedChannelList> NamedChannelLists() { return kChannelLists; }

// Linear search by name; an unknown name gives an empty view, which ChannelNumbers turns into no
// channels.
std::string_view ChannelListByName(std::string_view name) {
  for (const NamedChannelList& list : kChannelLists) {
    if (list.name == name) return list.channels;
  }
  return {};
}

// Indexes outside the listed slots, negative ones included, give an empty view.
std::string_view CountryCodeSlot(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kCodeSlots))) return {};
  return kCodeSlots[index];
}

// Maps a slot index to a row through the code text: 1 gives "US" and row 31; 7 gives "NL", which
// no row has, so nullopt.
std::optional<int> CountryRowOfCode(int countryCode) {
  const std::string_view code = CountryCodeSlot(countryCode);
  if (code.empty()) return std::nullopt;
  for (int row = 0; row < kCountryRowCount; ++row) {
    if (kRows[row].code == code) return row;
  }
  return std::nullopt;
}

// Takes the first slot whose code text equals the row's; row 31 ("US") gives 1, and "AUT" and
// "CHL" match slots 59 and 60 rather than the two-letter "AT" and "CL" slots.
std::optional<uint8_t> CountryCodeOfRow(int row) {
  if (!IsRow(row)) return std::nullopt;
  for (int slot = 0; slot < static_cast<int>(std::size(kCodeSlots)); ++slot) {
    if (kCodeSlots[slot] == kRows[row].code) return static_cast<uint8_t>(slot);
  }
  return std::nullopt;
}

// Returns the row's language key, not a translated name; a bad row gives an empty view.
std::string_view CountryName(int row) { return IsRow(row) ? kRows[row].name : std::string_view(); }

// A row outside the table gives an empty view before ListIndex is consulted.
std::string_view ChannelListText(int row, Band band, int bandwidth) {
  if (!IsRow(row)) return {};
  return ChannelListByName(kRows[row].listNames[ListIndex(band, bandwidth)]);
}

// Reads each comma-separated piece's leading digits: "0,36l,40u" gives 0, 36 and 40. A piece with
// no leading digit gives 0, so ",," gives two zeros, while a trailing comma adds nothing because
// the loop stops once the text is empty.
std::vector<int> ChannelNumbers(std::string_view listText) {
  std::vector<int> numbers;
  while (!listText.empty()) {
    const std::size_t comma = listText.find(',');
    const std::string_view piece = listText.substr(0, comma);
    int number = 0;
    for (const char c : piece) {
      if (c < '0' || c > '9') break;
      number = number * 10 + (c - '0');
    }
    numbers.push_back(number);
    if (comma == std::string_view::npos) break;
    listText.remove_prefix(comma + 1);
  }
  return numbers;
}
