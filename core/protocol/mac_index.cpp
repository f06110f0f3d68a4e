/*
 * Maps MACs, parsed to 48-bit numbers, to slot numbers in one open-addressing table whose buckets
 * hold slot plus one, zero meaning empty. Keys are not stored; the owner's callback reads them
 * back from the slot. The table stays a power of two in size and at most half full, Erase shifts
 * later entries back rather than leaving markers, and Fit shrinks it after mass removal.
 */
#include "protocol/mac_index.h"

#include <array>
#include <cstdio>
#include <utility>

namespace {

constexpr std::size_t kMacTextSize = 17;
constexpr std::size_t kMinBuckets = 16;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// Accepts exactly 17 characters, pairs of lower-case hex digits joined by colons;
// "00:11:22:33:44:0a" gives 0x00112233440a, and upper-case digits are refused.
std::optional<uint64_t> ParseMacKey(const std::string& mac) {
  if (mac.size() != kMacTextSize) return std::nullopt;
  uint64_t key = 0;
  for (std::size_t i = 0; i < kMacTextSize; i += 3) {
    const int high = HexDigit(mac[i]);
    const int low = HexDigit(mac[i + 1]);
    if (high < 0 || low < 0 || (i + 2 < kMacTextSize && mac[i + 2] != ':')) return std::nullopt;
    key = (key << 8) | static_cast<uint64_t>(high * 16 + low);
  }
  return key;
}

std::string MacKeyText(uint64_t key) {
  std::array<char, kMacTextSize + 1> text{};
  std::snprintf(
      text.data(), text.size(), "%02x:%02x:%02x:%02x:%02x:%02x",
      static_cast<unsigned>((key >> 40) & 0xff), static_cast<unsigned>((key >> 32) & 0xff),
      static_cast<unsigned>((key >> 24) & 0xff), static_cast<unsigned>((key >> 16) & 0xff),
      static_cast<unsigned>((key >> 8) & 0xff), static_cast<unsigned>(key & 0xff));
  return {text.data(), kMacTextSize};
}

CMacIndex::CMacIndex(std::function<uint64_t(uint32_t)> keyOf) : key_of_(std::move(keyOf)) {}

std::size_t CMacIndex::Home(uint64_t key) const {
  // Made-up and real MACs alike differ mostly in their last bytes: mix them
  // all into the bits the mask keeps.
  key ^= key >> 29;
  key *= 0xbf58476d1ce4e5b9ULL;
  key ^= key >> 32;
  // The mask works only because the bucket count is always a power of two.
  return static_cast<std::size_t>(key) & (buckets_.size() - 1);
}

std::optional<uint32_t> CMacIndex::Find(uint64_t key) const {
  if (size_ == 0) return std::nullopt;
  for (std::size_t at = Home(key);; at = (at + 1) & (buckets_.size() - 1)) {
    const uint32_t held = buckets_[at];
    if (held == 0) return std::nullopt;
    if (key_of_(held - 1) == key) return held - 1;
  }
}

void CMacIndex::Insert(uint64_t key, uint32_t slot) {
  // Doubles, from 16 at first, before an insert would fill more than half the buckets: with 8
  // entries in 16 buckets, the ninth rehashes to 32.
  if ((size_ + 1) * 2 > buckets_.size()) Rehash(std::max(kMinBuckets, buckets_.size() * 2));
  std::size_t at = Home(key);
  while (buckets_[at] != 0) at = (at + 1) & (buckets_.size() - 1);
  buckets_[at] = slot + 1;
  ++size_;
}

void CMacIndex::Erase(uint64_t key) {
  if (size_ == 0) return;
  const std::size_t mask = buckets_.size() - 1;
  std::size_t hole = Home(key);
  while (buckets_[hole] != 0 && key_of_(buckets_[hole] - 1) != key) hole = (hole + 1) & mask;
  if (buckets_[hole] == 0) return;
  // Moves back every later entry of the run that the hole would cut off
  // from its home bucket.
  for (std::size_t next = (hole + 1) & mask; buckets_[next] != 0; next = (next + 1) & mask) {
    const std::size_t home = Home(key_of_(buckets_[next] - 1));
    // An entry stays when its home lies cyclically in (hole, next]; with hole 5 and next 7, home 6
    // stays put while home 4 moves into the hole.
    const bool reachable =
        hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
    if (reachable) continue;
    buckets_[hole] = buckets_[next];
    hole = next;
  }
  buckets_[hole] = 0;
  --size_;
}

void CMacIndex::Clear() {
  std::vector<uint32_t>().swap(buckets_);
  size_ = 0;
}

void CMacIndex::Fit() {
  std::size_t wanted = kMinBuckets;
  while (wanted < size_ * 2) wanted *= 2;
  if (size_ == 0) {
    Clear();
  } else if (wanted * 4 <= buckets_.size()) {
    Rehash(wanted * 2);
  }
}

void CMacIndex::Rehash(std::size_t buckets) {
  std::vector<uint32_t> old(buckets, 0);
  old.swap(buckets_);
  for (const uint32_t held : old) {
    if (held == 0) continue;
    std::size_t at = Home(key_of_(held - 1));
    while (buckets_[at] != 0) at = (at + 1) & (buckets_.size() - 1);
    buckets_[at] = held;
  }
}
