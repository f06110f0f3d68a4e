#pragma once
// CMacIndex: finds a slot number by MAC address, in one flat table with no
// allocation per device (open addressing, linear probing). The online list
// keeps its tens of thousands of entries this way so that freeing them frees
// whole pages, rather than leaving small nodes scattered among the memory
// of everything else.
//
// Thread safety: none; its owner locks.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A MAC text ("00:11:22:33:44:0a", lower-case) as a number; nothing for any
// other text.
std::optional<uint64_t> ParseMacKey(const std::string& mac);
std::string MacKeyText(uint64_t key);

class CMacIndex {
 public:
  // `keyOf` gives the MAC of a slot the index holds.
  explicit CMacIndex(std::function<uint64_t(uint32_t)> keyOf);

  std::optional<uint32_t> Find(uint64_t key) const;
  // `key` must not be in the index yet.
  void Insert(uint64_t key, uint32_t slot);
  void Erase(uint64_t key);
  void Clear();
  // Shrinks the table when far fewer slots are indexed than it has room for.
  void Fit();
  std::size_t Size() const { return size_; }
  std::size_t BytesHeld() const { return buckets_.capacity() * sizeof(uint32_t); }

 private:
  std::size_t Home(uint64_t key) const;
  void Rehash(std::size_t buckets);

  std::function<uint64_t(uint32_t)> key_of_;
  std::vector<uint32_t> buckets_;  // slot + 1; 0 is empty
  std::size_t size_ = 0;
};
