/*
 * Hands out addresses by turning the range ends into 32-bit numbers and walking upward. The walk
 * skips .0, .255 and any address another device holds, then turns each number back into octets.
 * UsableAddressCount counts the same .0 and .255 skips by arithmetic instead of walking, and it
 * ignores held addresses.
 */
#include "rules/checks/address_walk.h"

#include <algorithm>
#include <cstdint>

#include "rules/checks/address_rules.h"

namespace {

IpBytes AddressFromNumber(uint32_t number) {
  return {static_cast<uint8_t>(number >> 24), static_cast<uint8_t>(number >> 16),
          static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number)};
}

// Usable addresses among the numbers below `end`: 254 in every whole block
// of 256, and those of the last partial block past its .0.
uint64_t UsableBelow(uint64_t end) {
  const uint64_t partial = end % 256;
  // For example, an end of 300 gives one whole block (254) plus a partial block of 44 numbers, 43
  // of them past .0, for 297 in all.
  return end / 256 * 254 + (partial == 0 ? 0 : std::min<uint64_t>(partial - 1, 254));
}

}  // namespace

bool AddressesInUse::HeldByOther(const IpBytes& address, std::size_t device) const {
  // An address no known device holds is free straight away.
  if (!held.contains(AddressNumber(address))) return false;
  // An index past own leaves no address to keep, so any holder counts as another device. An equal
  // own address means this device already holds it and may keep it.
  return device >= own.size() || own[device] != address;
}

std::vector<IpBytes> AddressesForDevices(const IpBytes& first, const IpBytes& last,
                                         std::size_t deviceCount, const AddressesInUse& inUse) {
  if (deviceCount == 0) return {};
  // A single device gets the first address unchanged, with no .0, .255 or held-address test.
  if (deviceCount == 1) return {first};
  const uint32_t begin = AddressNumber(first);
  const uint32_t end = AddressNumber(last);
  std::vector<IpBytes> addresses;
  if (end < begin) return addresses;
  addresses.reserve(std::min<uint64_t>(deviceCount, uint64_t{end} - begin + 1));
  // 64-bit so that a range ending at 255.255.255.255 still ends.
  for (uint64_t number = begin; number <= end && addresses.size() < deviceCount; ++number) {
    const auto lastOctet = static_cast<uint8_t>(number);
    if (lastOctet == 0 || lastOctet == 255) continue;
    const IpBytes address = AddressFromNumber(static_cast<uint32_t>(number));
    // addresses.size() is the index of the device that would take this address, because devices
    // take addresses in selection order.
    if (inUse.HeldByOther(address, addresses.size())) continue;
    addresses.push_back(address);
  }
  return addresses;
}

uint64_t UsableAddressCount(const IpBytes& first, const IpBytes& last) {
  const uint64_t begin = AddressNumber(first);
  const uint64_t end = AddressNumber(last);
  if (end < begin) return 0;
  return UsableBelow(end + 1) - UsableBelow(begin);
}
