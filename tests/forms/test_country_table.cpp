/*
 * Tests the wireless country table: the named channel lists and their sizes, each country row and
 * its per-column lists, the two-way link between rows and the 62 country-code slots, and which
 * list a row gives for a band and bandwidth. The tables are read as fixed data, so the tests check
 * their shape and cross-references rather than build anything. ChannelNumbers turns list text into
 * integers and is what most checks compare, while list text is compared directly where a row's
 * choice is checked.
 */
#include "rules/wireless/country_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

TEST(CountryTable, EveryNamedListHasItsChannelCount) {
  // Keyed by list name: equal sizes plus every list name being found here means no list falls
  // outside this set.
  const std::map<std::string, std::size_t> counts = {
      {"1a", 14}, {"1b", 12}, {"2a", 25}, {"2b", 10}, {"2c", 26}, {"2d", 20}, {"2e", 21},
      {"2f", 10}, {"2g", 6},  {"2h", 5},  {"2i", 29}, {"3a", 22}, {"3b", 9},  {"3c", 25},
      {"3d", 19}, {"3e", 18}, {"3f", 23}, {"3g", 5},  {"3h", 5},  {"3i", 9},  {"3j", 28},
      {"4a", 21}, {"4b", 9},  {"4c", 21}, {"4d", 25}, {"4e", 17}, {"4f", 24}, {"4g", 20},
      {"4h", 5},  {"4i", 9},  {"4j", 5},  {"4k", 28}};
  // ASSERT stops the test on a size mismatch, so the loop below never reads a name missing from
  // the map.
  ASSERT_EQ(NamedChannelLists().size(), counts.size());
  for (const NamedChannelList& list : NamedChannelLists()) {
    SCOPED_TRACE(std::string(list.name));
    // Guards the at() call below, which would throw on a missing key.
    ASSERT_TRUE(counts.contains(std::string(list.name)));
    EXPECT_EQ(ChannelNumbers(list.channels).size(), counts.at(std::string(list.name)));
  }
}

TEST(CountryTable, EveryRowsListsParseAndStartWithAuto) {
  ASSERT_EQ(CountryRows().size(), std::size_t(kCountryRowCount));
  for (const CountryRow& row : CountryRows()) {
    SCOPED_TRACE(row.name);
    EXPECT_LE(row.code.size(), 7u);
    EXPECT_LE(std::string(row.name).size(), 32u);
    // Each row holds kChannelListsPerRow list names, and column 0 must name a list starting with
    // '1', column 1 one starting with '2', and so on.
    for (int list = 0; list < kChannelListsPerRow; ++list) {
      // The list's name tells which column it belongs in.
      EXPECT_EQ(row.listNames[list][0], '1' + list);
      const std::vector<int> channels = ChannelNumbers(ChannelListByName(row.listNames[list]));
      // Every list has at least five channels, begins with 0 and rises strictly, so no list
      // repeats a channel.
      ASSERT_GE(channels.size(), 5u);
      EXPECT_EQ(channels.front(), 0);
      for (std::size_t i = 1; i < channels.size(); ++i) EXPECT_LT(channels[i - 1], channels[i]);
    }
  }
}

TEST(CountryTable, RowsAndCodeSlotsMapBothWays) {
  std::set<int> slotsWithRows;
  // A row's slot must lead back to that same row, so no two rows can share a slot.
  for (int row = 0; row < kCountryRowCount; ++row) {
    const std::optional<uint8_t> code = CountryCodeOfRow(row);
    ASSERT_TRUE(code.has_value()) << CountryName(row);
    EXPECT_EQ(CountryRowOfCode(*code), row);
    slotsWithRows.insert(*code);
  }
  // Twenty of the slots 0 to 61 name countries the table has no row for.
  std::set<std::string> withoutRow;
  for (int slot = 0; slot < 62; ++slot) {
    ASSERT_FALSE(CountryCodeSlot(slot).empty()) << slot;
    if (!CountryRowOfCode(slot)) withoutRow.insert(std::string(CountryCodeSlot(slot)));
    // A slot has a row exactly when some row named it above, so CountryRowOfCode invents no extra
    // links.
    EXPECT_EQ(CountryRowOfCode(slot).has_value(), slotsWithRows.contains(slot)) << slot;
  }
  EXPECT_EQ(withoutRow,
            (std::set<std::string>{"NL", "EE", "SE", "CH", "DK", "BE", "BG", "FI", "SI", "SK",
                                   "PT", "AT", "GR", "CL", "LV", "NZ", "MA", "IL", "BD", "NP"}));
  // Past the last slot, past a byte and negative all give empty text and no row, and one past the
  // last row gives no code.
  for (const int slot : {62, 255, 256, -1}) {
    EXPECT_TRUE(CountryCodeSlot(slot).empty()) << slot;
    EXPECT_FALSE(CountryRowOfCode(slot).has_value()) << slot;
  }
  EXPECT_FALSE(CountryCodeOfRow(kCountryRowCount).has_value());
}

// name is the instance name, while rowName is the table's display text, which can differ, as
// "South Afica" with a space; code may be longer than two letters, as "AUT" or "Test".
struct LookupCase {
  const char* name;
  int countryCode;
  const char* rowName;
  const char* code;
};

// Found by gtest through argument lookup, so failures print only the case name.
void PrintTo(const LookupCase& row, std::ostream* out) { *out << row.name; }

class CodeLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(CodeLookup, SlotTextFindsTheRowByCode) {
  const std::optional<int> row = CountryRowOfCode(GetParam().countryCode);
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(CountryName(*row), GetParam().rowName);
  EXPECT_EQ(CountryRows()[*row].code, GetParam().code);
}

// The lambda names each instance after its name field, which gtest requires to be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, CodeLookup,
                         ::testing::Values(LookupCase{"China", 0, "China", "CN"},
                                           LookupCase{"England", 2, "England", "GB"},
                                           LookupCase{"CzechRepublic", 8, "CzechRepublic", "CZ"},
                                           LookupCase{"SouthAfica", 49, "South Afica", "ZA"},
                                           LookupCase{"AustriaLongCode", 59, "Austria", "AUT"},
                                           LookupCase{"Test", 61, "Test", "Test"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CountryTable, ListByBandAndBandwidth) {
  const int australia = *CountryRowOfCode(44);
  // At 2.4 GHz bandwidth 1 picks the first column's list; at 5 GHz bandwidths 0, 2, 4 and 5 pick
  // column 2, 1 picks column 3, and 3, 6 and 7 pick column 4.
  EXPECT_EQ(ChannelListText(australia, Band::k2_4GHz, 1), ChannelListByName("1a"));
  for (const int bandwidth : {0, 2, 4, 5}) {
    EXPECT_EQ(ChannelListText(australia, Band::k5GHz, bandwidth), ChannelListByName("2a"));
  }
  EXPECT_EQ(ChannelListText(australia, Band::k5GHz, 1), ChannelListByName("3a"));
  for (const int bandwidth : {3, 6, 7}) {
    EXPECT_EQ(ChannelListText(australia, Band::k5GHz, bandwidth), ChannelListByName("4a"));
  }
  // A row of -1 gives empty text.
  EXPECT_TRUE(ChannelListText(-1, Band::k5GHz, 0).empty());
  EXPECT_EQ(BandOf(0), Band::k2_4GHz);
  EXPECT_EQ(BandOf(1), Band::k5GHz);
  EXPECT_EQ(BandOf(7), Band::k5GHz);
}

TEST(CountryTable, ChannelNumbersIgnoreThePairLetters) {
  // A letter after the digits is dropped, so "36l" reads as 36, and empty text gives no channels.
  EXPECT_EQ(ChannelNumbers("0,36l,40u,149"), (std::vector<int>{0, 36, 40, 149}));
  EXPECT_TRUE(ChannelNumbers("").empty());
}

}  // namespace
