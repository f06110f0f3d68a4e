// The online list's storage: MAC keys, the flat MAC index, and entries that
// give their memory back once they leave, in the order first seen.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

#include "protocol/mac_index.h"
#include "protocol/online_list.h"

namespace {

struct MacCase {
  const char* text;
  bool valid;
};

TEST(MacKey, OnlyTheLowerCaseMacTextIsAKey) {
  const MacCase cases[] = {
      {"00:11:22:33:44:0a", true},  {"ff:ff:ff:ff:ff:ff", true},  {"00:00:00:00:00:00", true},
      {"00:11:22:33:44:0A", false}, {"00:11:22:33:44:0", false},  {"00:11:22:33:44:0a ", false},
      {"00-11-22-33-44-0a", false}, {"0g:11:22:33:44:0a", false}, {"", false},
  };
  for (const MacCase& c : cases) {
    const std::optional<uint64_t> key = ParseMacKey(c.text);
    EXPECT_EQ(key.has_value(), c.valid) << c.text;
    if (key) EXPECT_EQ(MacKeyText(*key), c.text);
  }
}

TEST(MacIndex, FindsWhatItHoldsThroughInsertsAndErasesAndShrinks) {
  std::vector<uint64_t> keys;
  CMacIndex index([&](uint32_t slot) { return keys[slot]; });
  std::unordered_map<uint64_t, uint32_t> reference;
  std::mt19937_64 rng(7);
  // Runs of neighbouring MACs, as a flood or a vendor's range makes them.
  for (uint32_t slot = 0; slot < 20000; ++slot) {
    const uint64_t key = slot % 3 == 0 ? (rng() & 0xffffffffffffULL) : 0x001122000000ULL + slot;
    keys.push_back(key);
    if (reference.contains(key)) continue;
    index.Insert(key, slot);
    reference[key] = slot;
  }
  std::vector<uint64_t> erased;
  for (const auto& [key, slot] : reference) {
    if (rng() % 4 != 0) erased.push_back(key);
  }
  for (uint64_t key : erased) {
    index.Erase(key);
    reference.erase(key);
  }
  index.Erase(0x123);  // not held: nothing changes
  const std::size_t before = index.BytesHeld();
  index.Fit();
  EXPECT_LT(index.BytesHeld(), before);
  EXPECT_EQ(index.Size(), reference.size());
  for (const auto& [key, slot] : reference) EXPECT_EQ(index.Find(key), slot);
  for (uint64_t key : erased) EXPECT_FALSE(index.Find(key));
}

DeviceEntry Announced(uint64_t key, const std::string& ip) {
  DeviceEntry entry;
  entry.mac = MacKeyText(key);
  entry.ip = ip;
  return entry;
}

TEST(OnlineList, MadeUpDevicesThatLeaveGiveTheirMemoryBack) {
  COnlineList online(65536);
  const std::size_t empty = online.BytesHeld();
  const std::vector<uint64_t> real = {0x0011220000aaULL, 0x0011220000bbULL, 0x0011220000ccULL};
  std::vector<std::string> realMacs;
  realMacs.reserve(real.size());
  for (uint64_t key : real) realMacs.push_back(MacKeyText(key));
  // Three real devices among 30,000 made-up ones that announce once.
  for (uint64_t i = 0; i < 30000; ++i) {
    if (i % 10000 == 5000) {
      const uint64_t key = real[i / 10000];
      ASSERT_TRUE(online.Announce(Announced(key, "10.77.1." + std::to_string(i / 10000))).listed);
    }
    ASSERT_TRUE(online.Announce(Announced(0x02ee00000000ULL + i, "10.77.9.9")).listed);
  }
  EXPECT_EQ(online.Size(), 30003u);
  const std::size_t full = online.BytesHeld();
  for (int pass = 0; pass < 4; ++pass) {
    for (const std::string& mac : realMacs) {
      online.Keepalive(mac, "10.77.1.1", 10, {}, CEngineClock::Duration{0});
    }
    online.AgeingPass();
  }
  ASSERT_EQ(online.Size(), 3u);
  std::vector<std::string> left;
  for (const DeviceEntry& entry : online.Snapshot()) left.push_back(entry.mac);
  EXPECT_EQ(left, realMacs);
  // At most a block for each device that stayed.
  EXPECT_LT(online.BytesHeld() - empty, full / 30);

  // The room they left is taken again, and every device is found.
  for (uint64_t i = 0; i < 1000; ++i)
    online.Announce(Announced(0x02ff00000000ULL + i, "10.77.9.8"));
  EXPECT_EQ(online.Size(), 1003u);
  EXPECT_TRUE(online.Contains(realMacs[1]));
  EXPECT_TRUE(online.Find(MacKeyText(0x02ff00000000ULL + 999)));
  EXPECT_FALSE(online.Contains(MacKeyText(0x02ee00000000ULL + 7)));
  online.DropAnnounced();
  EXPECT_EQ(online.Size(), 0u);
  EXPECT_EQ(online.BytesHeld(), empty);
}

}  // namespace
