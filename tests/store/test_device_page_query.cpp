/*
 * Exercises CSqlManagement::QueryDevicePage and QueryDeviceList on the StoreTest fixture. The
 * tests cover page arithmetic for page numbers in and out of range, and results appended to the
 * caller's vector with the total added to the caller's counter. They check that records come back
 * whole, that the search text matches any of several columns literally, and that only ASCII
 * letters match in either case. Sort orders are compared with an order computed in the test by a
 * stable sort over the inserted devices. The last test checks that a searched list is the
 * unsearched list with non-matching rows removed, for each key and direction.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "store/sqlite_database.h"
#include "tests/store/store_test_support.h"

namespace {

using DevicePages = StoreTest;

struct PageCase {
  int pageNumber;
  std::size_t records;
};

TEST_F(DevicePages, ThirtyOneRowsInPagesOfFifteen) {
  for (int i = 0; i < 31; ++i) ASSERT_TRUE(store().UpsertDevice(MakeDevice(i)));
  // 31 rows in pages of 15 give 3 pages of 15, 15 and 1 rows. Pages 4 and 50, and the out-of-range
  // 0 and -3, still succeed but add no rows.
  const PageCase cases[] = {{1, 15}, {2, 15}, {3, 1}, {4, 0}, {50, 0}, {0, 0}, {-3, 0}};
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.pageNumber);
    // Starting with two entries shows that records are appended after what the caller holds.
    std::vector<ap_info_stu> page(2);  // records are appended after these
    int pageCount = -1;
    int total = 5;  // the total is added to the caller's counter
    ASSERT_TRUE(store().QueryDevicePage(0, 15, c.pageNumber, 1, "", page, pageCount, total));
    EXPECT_EQ(page.size(), 2 + c.records);
    EXPECT_EQ(pageCount, 3);
    // The counter began at 5 and 31 rows are added, giving 36.
    EXPECT_EQ(total, 36);
  }
  // Key 0 ascending orders by MAC text, so the third page holds only the highest index, 30.
  EXPECT_EQ(PageMacs(0, 15, 3, 1), std::vector<std::string>{MacOf(30)});

  // One page as large as a caller may ask holds every row.
  std::vector<ap_info_stu> page;
  int pageCount = 0;
  int total = 0;
  ASSERT_TRUE(store().QueryDevicePage(0, INT_MAX, 1, 1, "", page, pageCount, total));
  EXPECT_EQ(page.size(), 31u);
  EXPECT_EQ(pageCount, 1);
  // Page INT_MAX of pages of INT_MAX rows adds no rows, so the vector stays at the 31 from the
  // previous call. The total still adds 31: 31 + 31 = 62.
  ASSERT_TRUE(store().QueryDevicePage(0, INT_MAX, INT_MAX, 1, "", page, pageCount, total));
  EXPECT_EQ(page.size(), 31u);
  EXPECT_EQ(total, 62);
  // Descending order puts the lowest MAC, index 0, alone on the last page.
  EXPECT_EQ(PageMacs(0, 15, 3, 0), std::vector<std::string>{MacOf(0)});
}

TEST_F(DevicePages, NoRowsAndNoPageSize) {
  std::vector<ap_info_stu> page;
  int pageCount = 7;
  int total = 0;
  ASSERT_TRUE(store().QueryDevicePage(1, 15, 1, 1, "", page, pageCount, total));
  EXPECT_TRUE(page.empty());
  EXPECT_EQ(pageCount, 0);
  EXPECT_EQ(total, 0);

  ASSERT_TRUE(store().UpsertDevice(MakeDevice(1)));
  pageCount = 7;
  // A page size of 0 fails and leaves both the vector and pageCount as they were.
  EXPECT_FALSE(store().QueryDevicePage(1, 0, 1, 1, "", page, pageCount, total));
  EXPECT_TRUE(page.empty());
  EXPECT_EQ(pageCount, 7);
}

TEST_F(DevicePages, PagesCarryWholeRecords) {
  ap_info_stu device = MakeDevice(4);
  device.vlan_id = 1234;
  device.bridge_channel = 9;
  ASSERT_TRUE(store().UpsertDevice(device));
  std::vector<ap_info_stu> page;
  int pageCount = 0;
  int total = 0;
  ASSERT_TRUE(store().QueryDevicePage(1, 15, 1, 1, "", page, pageCount, total));
  ASSERT_EQ(page.size(), 1u);
  ap_info_stu expected{};
  ASSERT_TRUE(store().GetDevice(MacOf(4), expected));
  // The whole packed record is compared byte for byte with what GetDevice reads for the same MAC.
  EXPECT_EQ(std::memcmp(&page[0], &expected, sizeof expected), 0);
  // `+` reads a field of the packed record by value: a reference to it may be
  // misaligned.
  EXPECT_EQ(+page[0].vlan_id, 1234);
  EXPECT_EQ(page[0].bridge_channel, 9);
}

TEST_F(DevicePages, IpOrderIsTheOrderAddressesAreReadIn) {
  ASSERT_TRUE(store().UpsertDevice(MakeDevice(1, "192.168.1.5")));
  ASSERT_TRUE(store().UpsertDevice(MakeDevice(2, "192.168.0.10")));
  ASSERT_TRUE(store().UpsertDevice(MakeDevice(3, "10.0.0.200")));
  ASSERT_TRUE(store().UpsertDevice(MakeDevice(4, "192.168.10.1")));
  ASSERT_TRUE(store().UpsertDevice(MakeDevice(5, "255.255.255.254")));
  const std::vector<std::string> ascending = {MacOf(3), MacOf(2), MacOf(1), MacOf(4), MacOf(5)};
  EXPECT_EQ(AllMacs(1, 1), ascending);
  EXPECT_EQ(AllMacs(1, 0), std::vector<std::string>(ascending.rbegin(), ascending.rend()));
}

// The whole list is the pages one after another, whatever the key, the
// direction and the filter, and is appended to what the caller holds.
TEST_F(DevicePages, TheWholeListIsThePagesInOrder) {
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(store().UpsertDevice(MakeDevice(i)));
  for (const int key : {0, 1, 2, 12}) {
    for (const int ascending : {0, 1}) {
      // The three texts cover no filter, a filter matching some devices, and a filter matching
      // none.
      for (const std::string search : {"", "Net1", "no such device"}) {
        SCOPED_TRACE(testing::Message() << key << " " << ascending << " '" << search << "'");
        // The single placeholder record stays first, and the list is appended after it, so the
        // comparison starts at index 1.
        std::vector<ap_info_stu> devices(1);
        ASSERT_TRUE(store().QueryDeviceList(key, ascending, search, devices));
        std::vector<std::string> macs;
        for (std::size_t i = 1; i < devices.size(); ++i) macs.emplace_back(devices[i].mac);
        EXPECT_EQ(macs, AllMacs(key, ascending, search));
      }
    }
  }
}

class DeviceSearch : public StoreTest {
 protected:
  // Gives each device a chosen name, SSID and version, so a test controls which searched columns
  // hold its text.
  void Add(int index, std::string_view ip, std::string_view name, std::string_view ssid = "net",
           std::string_view version = "V1") {
    ap_info_stu device = MakeDevice(index, ip);
    SetAreaText(device.ap_name, device.ap_name_len, name);
    SetAreaText(device.ssid, device.ssid_len, ssid);
    SetAreaText(device.version, device.version_len, version);
    ASSERT_TRUE(store().UpsertDevice(device));
  }

  std::vector<std::string> Found(const std::string& text) {
    std::vector<ap_info_stu> page;
    int pageCount = 0;
    int total = 0;
    // One page of 100 holds every row these tests add, so total must equal the page's size.
    EXPECT_TRUE(store().QueryDevicePage(0, 100, 1, 1, text, page, pageCount, total));
    EXPECT_EQ(total, static_cast<int>(page.size()));
    std::vector<std::string> names;
    names.reserve(page.size());
    for (const ap_info_stu& device : page) names.emplace_back(device.ap_name, device.ap_name_len);
    return names;
  }
};

TEST_F(DeviceSearch, MatchesAnySearchedColumn) {
  Add(1, "192.168.0.1", "lan one");
  Add(2, "10.0.0.2", "named 192.168.x");
  Add(3, "10.0.0.3", "by ssid", "ssid-192.168");
  Add(4, "10.0.0.4", "by version", "net", "192.168-fw");
  Add(5, "10.0.0.5", "unrelated", "net", "V2");
  using Names = std::vector<std::string>;
  // 192.168 matches through the address, the name, the SSID and the version in turn. The device
  // whose columns lack it is left out.
  EXPECT_EQ(Found("192.168"), (Names{"lan one", "named 192.168.x", "by ssid", "by version"}));
  EXPECT_EQ(Found("LAN ONE"), Names{"lan one"});  // letters match in either case
  EXPECT_EQ(Found(MacOf(4)), Names{"by version"});
  EXPECT_EQ(Found("KT100").size(), 5u);    // model text
  EXPECT_EQ(Found("WPA2").size(), 0u);     // nobody uses it yet
  EXPECT_EQ(Found("Disable").size(), 5u);  // security mode text
  EXPECT_EQ(Found("0:0:0").size(), 5u);    // up time text
  EXPECT_EQ(Found("nothing like it").size(), 0u);
  EXPECT_EQ(Found("").size(), 5u);
}

TEST_F(DeviceSearch, NumberColumnsMatchTheirDecimalText) {
  ap_info_stu device = MakeDevice(1);
  device.channel = 149;
  device.tx_power = 27;
  SetAreaText(device.ap_name, device.ap_name_len, "radio");
  ASSERT_TRUE(store().UpsertDevice(device));
  Add(2, "10.0.0.2", "other");
  // Channel 149 and transmit power 27 are found through their decimal text. Device 2, with channel
  // 36 and power 20, matches neither.
  EXPECT_EQ(Found("149"), std::vector<std::string>{"radio"});
  EXPECT_EQ(Found("27"), std::vector<std::string>{"radio"});
}

TEST_F(DeviceSearch, FindsTheStatusWord) {
  Add(1, "10.0.0.1", "first");
  Add(2, "10.0.0.2", "second");
  ASSERT_TRUE(store().SetDeviceStatus(MacOf(2), kStatusUpgradeFail));
  // The status word is searched as text: the device still online matches only the online word, and
  // the failed upgrade only the failure word.
  EXPECT_EQ(Found(StatusText(kStatusOnline)), std::vector<std::string>{"first"});
  EXPECT_EQ(Found(StatusText(kStatusUpgradeFail)), std::vector<std::string>{"second"});
}

TEST_F(DeviceSearch, SpecialCharactersMatchOnlyThemselves) {
  Add(1, "10.0.0.1", "50% duty");
  Add(2, "10.0.0.2", "500 units");
  Add(3, "10.0.0.3", "a_b");
  Add(4, "10.0.0.4", "axb");
  Add(5, "10.0.0.5", "back\\slash");
  Add(6, "10.0.0.6", "it's here");
  Add(7, "10.0.0.7", "say \"hi\"");
  Add(8, "10.0.0.8", "unit\x1fsep");
  Add(9, "10.0.0.9", "plain");
  struct Case {
    std::string text;
    std::vector<std::string> names;
  };
  // % and _ are wildcards in SQL LIKE, and backslash often serves as LIKE's escape. Here each must
  // match only itself: "%" finds only the name with a percent sign, and "_" finds a_b but not axb.
  // Single and double quotes also match literally. A text containing a quote and SQL words finds
  // nothing.
  const Case cases[] = {
      {"50%", {"50% duty"}},
      {"%", {"50% duty"}},
      {"a_b", {"a_b"}},
      {"_", {"a_b"}},
      {"\\", {"back\\slash"}},
      {"k\\s", {"back\\slash"}},
      {"'", {"it's here"}},
      {"it's", {"it's here"}},
      {"\"hi\"", {"say \"hi\""}},
      {"' OR 1=1 --", {}},
      {"\x1f", {"unit\x1fsep"}},
      // Searched columns are joined with that byte internally; it must not
      // let a search text reach from one column into the next.
      {"unit\x1fsep\x1f", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Found(c.text), c.names);
  }
}

TEST_F(DeviceSearch, OnlyAsciiLettersMatchInEitherCase) {
  // A name whose first letter is outside ASCII, one with a raw high byte, and a mixed-case ASCII
  // name.
  Add(1, "10.0.0.1",
      "\xc3\x81"
      "BC accented");                    // "ÁBC": a capital letter outside ASCII
  Add(2, "10.0.0.2", "\xc1X raw byte");  // 0xC1 differs from 0xE1 only in the case bit
  Add(3, "10.0.0.3", "abcdefgHIJKLMNOPqrs");
  // The UTF-8 bytes of á differ from those of Á only by 0x20 in the second byte. Only ASCII
  // letters fold, so neither that pair nor 0xC1 and 0xE1 match across case. The mixed-case ASCII
  // text does match.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"\xc3\x81"
       "bc",
       {"\xc3\x81"
        "BC accented"}},
      {"\xc3\xa1"
       "bc",
       {}},  // "á" is not "Á"
      {"\xc1x", {"\xc1X raw byte"}},
      {"\xe1x", {}},
      {"hijklmnopQRS", {"abcdefgHIJKLMNOPqrs"}},
  };
  for (const auto& [text, names] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Found(text), names);
  }
}

// The filter keeps a copy of the search texts between searches: every kind of
// change in between shows at the next search, a few rows or many at once, and
// also a change another connection made to the file.
TEST_F(DeviceSearch, FollowsEveryChangeBetweenSearches) {
  using Names = std::vector<std::string>;
  // Forty filler rows put the later changes among many unchanged rows.
  for (int i = 10; i < 50; ++i) Add(i, "10.0.1." + std::to_string(i), "filler");
  Add(1, "10.0.0.1", "alpha");
  Add(2, "10.0.0.2", "beta");
  Add(3, "10.0.0.3", "gamma");
  EXPECT_EQ(Found("ta"), Names{"beta"});

  // Upserting an existing MAC replaces its record, so beta becomes renamed. Together with the
  // delete, the new row and the status change, one search must reflect four kinds of change.
  Add(2, "10.0.0.2", "renamed");
  ASSERT_TRUE(store().DeleteDevice(MacOf(3)));
  Add(4, "10.0.0.4", "delta");
  ASSERT_TRUE(store().SetDeviceStatus(MacOf(1), kStatusUpgradeFail));
  EXPECT_EQ(Found("ta"), Names{"delta"});
  EXPECT_EQ(Found("gamma"), Names{});
  EXPECT_EQ(Found(StatusText(kStatusUpgradeFail)), Names{"alpha"});

  // Renaming indices 10 to 39 leaves the 10 fillers numbered 40 to 49 under their old name.
  for (int i = 10; i < 40; ++i) Add(i, "10.0.1." + std::to_string(i), "tower");
  EXPECT_EQ(Found("filler").size(), 10u);
  EXPECT_EQ(Found("tower").size(), 30u);

  ASSERT_TRUE(store().ExecuteSql("SELECT 1"));  // commits the grouped writes
  EXPECT_EQ(Found("ta"), Names{"delta"});
  // A separate connection changes the file directly. The next search must see outsider and must no
  // longer find delta under ta.
  SqliteDatabase other;
  ASSERT_TRUE(other.Open(directory_.path() / "data.db"));
  ASSERT_TRUE(other.Execute("UPDATE ap_info SET ap_name='outsider' WHERE ap_name='delta'"));
  EXPECT_EQ(Found("outsider"), Names{"outsider"});
  EXPECT_EQ(Found("ta"), Names{});
}

// Every sort key against an ordering computed here: ascending by the key's
// value (texts ignoring letter case), ties in insertion order; descending is
// the exact reverse.
struct SortKeyCase {
  int key;
  std::function<std::string(const ap_info_stu&)> text;  // for text keys
  std::function<int64_t(const ap_info_stu&)> number;    // for number keys
};

// Folds only A to Z, to mirror the store's ASCII-only case-insensitive ordering in the expected
// lists.
std::string Folded(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

TEST_F(DevicePages, EverySortKeyInBothDirections) {
  std::vector<ap_info_stu> devices;
  std::vector<int> statuses;
  const char* names[] = {"alpha", "Bravo", "charlie", "ALPHA", "delta", "bravo2", "Echo"};
  for (int i = 0; i < 40; ++i) {
    // 37 is odd and so coprime to 64, so i from 0 to 39 gives 40 distinct indices (1 → 37, 2 → 10,
    // …), none of them in insertion order.
    const int index = (i * 37) % 64;  // MACs not in insertion order
    // The third byte cycles 0 to 2 and the fourth falls from 200 to 5, so every address differs.
    const std::string ip = "192.168." + std::to_string(i % 3) + "." + std::to_string(200 - i * 5);
    ap_info_stu device = MakeDevice(index, ip);
    // Every index is below 64, so this character is the '0' of the fourth MAC byte. Each MAC then
    // reads A0 or a0 there, and the order depends on the last byte.
    device.mac[9] = (i % 4 == 0) ? 'A' : 'a';  // MAC texts differing only in case sort together
    SetAreaText(device.ap_name, device.ap_name_len, names[i % 7]);
    // 266 does not fit in 8 bits, so the type order must compare the full 16-bit value.
    device.ap_type = static_cast<uint16_t>(i % 5 == 0 ? 266 : 1 + i % 4);
    device.work_mode = static_cast<uint8_t>(1 + i % 7);
    SetAreaText(device.ssid, device.ssid_len, i % 2 ? "Net" : "net-" + std::to_string(i % 6));
    // Channels take only 0, 36, 72, 108 and 144, giving many ties that must keep insertion order.
    device.channel = static_cast<uint8_t>((i * 13) % 5 * 36);
    device.secure_mode = static_cast<uint8_t>(i % 7);
    device.tx_power = static_cast<uint8_t>(10 + i % 9);
    // Folded, "v1.10" sorts before "v1.2" as text, since '1' < '2' at the fourth character.
    SetAreaText(device.version, device.version_len, i % 3 ? "V1.2" : "v1.10");
    device.bridge_transparent = static_cast<uint8_t>(i % 2);
    device.tdmaEn = static_cast<uint8_t>((i / 2) % 2);
    device.up_time = static_cast<uint32_t>((i * 7919) % 1000);
    ASSERT_TRUE(store().UpsertDevice(device));
    // For example, i = 12 gets the upgrade-wait status, i = 4 gets restarting and i = 5 keeps 1.
    // Only statuses other than 1 are written.
    const int status = i % 6 == 0 ? kStatusUpgradeWait : (i % 4 == 0 ? kStatusRestarting : 1);
    if (status != 1) {
      ASSERT_TRUE(store().SetDeviceStatus(device.mac, status));
    }
    devices.push_back(device);
    statuses.push_back(status);
  }

  const auto text = [](auto field) {
    return [field](const ap_info_stu& d) { return Folded(field(d)); };
  };
  // Key 13 has neither a text nor a number function, so the comparator below falls through to the
  // recorded statuses.
  const std::vector<SortKeyCase> cases = {
      {0, text([](const ap_info_stu& d) { return std::string(d.mac); }), {}},
      {1, {}, [](const ap_info_stu& d) { return int64_t{IpNumber(d.ip)}; }},
      {2, text([](const ap_info_stu& d) { return std::string(d.ap_name, d.ap_name_len); }), {}},
      {3, {}, [](const ap_info_stu& d) { return int64_t{d.ap_type}; }},
      {4, {}, [](const ap_info_stu& d) { return int64_t{d.work_mode}; }},
      {5, text([](const ap_info_stu& d) { return std::string(d.ssid, d.ssid_len); }), {}},
      {6, {}, [](const ap_info_stu& d) { return int64_t{d.channel}; }},
      {7, {}, [](const ap_info_stu& d) { return int64_t{d.secure_mode}; }},
      {8, {}, [](const ap_info_stu& d) { return int64_t{d.tx_power}; }},
      {9, text([](const ap_info_stu& d) { return std::string(d.version, d.version_len); }), {}},
      {10, {}, [](const ap_info_stu& d) { return int64_t{d.bridge_transparent}; }},
      {11, {}, [](const ap_info_stu& d) { return int64_t{d.tdmaEn}; }},
      {12, {}, [](const ap_info_stu& d) { return int64_t{d.up_time}; }},
      {13, {}, {}},
      // Unknown keys sort by address.
      {14, {}, [](const ap_info_stu& d) { return int64_t{IpNumber(d.ip)}; }},
      {-1, {}, [](const ap_info_stu& d) { return int64_t{IpNumber(d.ip)}; }},
  };
  for (const SortKeyCase& c : cases) {
    SCOPED_TRACE(c.key);
    std::vector<std::size_t> order(devices.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // stable_sort keeps insertion order among equal keys. Descending is then checked as the exact
    // reverse, ties included.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      if (c.text) return c.text(devices[a]) < c.text(devices[b]);
      if (c.number) return c.number(devices[a]) < c.number(devices[b]);
      return statuses[a] < statuses[b];
    });
    std::vector<std::string> expected;
    expected.reserve(order.size());
    for (std::size_t i : order) expected.emplace_back(devices[i].mac);
    EXPECT_EQ(AllMacs(c.key, 1), expected);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(AllMacs(c.key, 0), expected);
  }

  // A search narrows the same order.
  std::vector<std::string> expected;
  for (const ap_info_stu& d : devices) {
    if (Folded(std::string(d.ap_name, d.ap_name_len)) == "alpha") expected.emplace_back(d.mac);
  }
  // Pages of 2 rows spread the matches over several pages.
  std::vector<std::string> found = AllMacs(0, 1, "alpha", 2);
  // Every index is distinct, so the last MAC bytes differ and no two folded MACs are equal. A
  // plain sort is enough here.
  std::sort(expected.begin(), expected.end(),
            [](const std::string& a, const std::string& b) { return Folded(a) < Folded(b); });
  EXPECT_EQ(found, expected);
}

// A searched list is the whole list with the other rows left out, for every
// key and direction: pages near its end are read from the far end of the
// order, and ties (equal names, channels, ...) keep their places.
TEST_F(DevicePages, SearchedPagesAreTheWholeListNarrowed) {
  std::vector<std::string> towers;
  for (int i = 0; i < 41; ++i) {
    ap_info_stu device = MakeDevice((i * 29) % 64);
    // Two of every three devices are towers, named "Tower n" or "tower n" with n from 0 to 3. This
    // gives names that tie when letter case is ignored.
    const bool tower = i % 3 != 1;
    SetAreaText(device.ap_name, device.ap_name_len,
                (tower ? (i % 2 ? "Tower " : "tower ") : "mast ") + std::to_string(i % 4));
    device.channel = static_cast<uint8_t>(36 + i % 3 * 4);
    device.up_time = static_cast<uint32_t>(i % 5);
    ASSERT_TRUE(store().UpsertDevice(device));
    if (tower) towers.emplace_back(device.mac);
  }
  for (int key = 0; key < 14; ++key) {
    for (const int ascending : {0, 1}) {
      SCOPED_TRACE(testing::Message() << key << " " << ascending);
      std::vector<std::string> expected = AllMacs(key, ascending);
      std::erase_if(expected, [&](const std::string& mac) {
        return std::find(towers.begin(), towers.end(), mac) == towers.end();
      });
      // The capitalised search text, in pages of 4, must give exactly the unsearched order with
      // the masts removed.
      EXPECT_EQ(AllMacs(key, ascending, "TOWER", 4), expected);
    }
  }
}

}  // namespace
