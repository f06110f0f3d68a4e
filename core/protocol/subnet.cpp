/*
 * Works on IPv4 addresses as 32-bit numbers, first octet highest. It tests subnet membership,
 * derives each adapter address's directed broadcast, and picks a free host address for a device
 * inside its subnet, written as address/prefix text.
 */
#include "protocol/subnet.h"

#include <algorithm>
#include <bit>

#include "model/device_text.h"
#include "model/record_text.h"

namespace {

bool IsUnset(std::string_view ip) { return ip.empty() || ip == "0.0.0.0"; }

uint32_t Number(std::string_view ip) {
  const IpBytes bytes = ParseIpText(ip);
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
         bytes[3];
}

std::string Text(uint32_t number) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(number >> 24), static_cast<uint8_t>(number >> 16),
                            static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number)};
  return IpText(bytes);
}

// The prefix length of a contiguous mask, or -1.
int PrefixLength(uint32_t mask) {
  const int ones = std::countl_one(mask);
  return ones + std::countr_zero(mask) == 32 ? ones : -1;
}

constexpr int kDefaultPrefix = 24;
// A /31 or /32 has no host besides the device for the PC.
constexpr int kLongestUsablePrefix = 30;

}  // namespace

bool IsInSameSubnet(std::string_view adapterIp, std::string_view mask, std::string_view deviceIp) {
  if (adapterIp == "0.0.0.0" || IsUnset(deviceIp) || IsUnset(mask)) return false;
  const uint32_t maskNumber = Number(mask);
  return (Number(adapterIp) & maskNumber) == (Number(deviceIp) & maskNumber);
}

std::vector<std::string> DirectedBroadcasts(const std::vector<HostNicsInfo>& adapters) {
  std::vector<std::string> broadcasts;
  for (const HostNicsInfo& adapter : adapters) {
    // A negative count reads nothing, and a count past the array is cut to kHostNicMaxAddresses.
    const int count = std::clamp(adapter.address_count, 0, kHostNicMaxAddresses);
    for (int i = 0; i < count; ++i) {
      const std::string ip = TerminatedText(adapter.addresses[i].ip);
      const std::string mask = TerminatedText(adapter.addresses[i].mask);
      if (IsUnset(ip) || IsUnset(mask)) continue;
      const std::string broadcast = Text(Number(ip) | ~Number(mask));
      // Addresses sharing a subnet give one broadcast, kept in the order first seen.
      if (std::find(broadcasts.begin(), broadcasts.end(), broadcast) == broadcasts.end()) {
        broadcasts.push_back(broadcast);
      }
    }
  }
  return broadcasts;
}

std::string SuggestAddressInSubnet(std::string_view deviceIp, std::string_view deviceMask,
                                   std::string_view deviceGateway,
                                   const std::unordered_set<std::string>& taken) {
  if (IsUnset(deviceIp)) return {};
  int prefix = IsUnset(deviceMask) ? -1 : PrefixLength(Number(deviceMask));
  // A missing or non-contiguous mask, /0, /31 or /32 falls back to /24.
  if (prefix < 1 || prefix > kLongestUsablePrefix) prefix = kDefaultPrefix;
  const uint32_t mask = ~uint32_t{0} << (32 - prefix);
  const uint32_t network = Number(deviceIp) & mask;
  const uint32_t broadcast = network | ~mask;
  const uint32_t device = Number(deviceIp);
  // With no gateway, the gateway test repeats the device test.
  const uint32_t gateway = IsUnset(deviceGateway) ? device : Number(deviceGateway);

  std::string text;
  const auto isFree = [&](uint32_t host) {
    // Leaves the tested address in `text`, which the return then uses.
    text = Text(host);
    return host != device && host != gateway && !taken.contains(text);
  };
  // Each host passed over is used, so the walk ends after taken.size() + 3
  // steps even in a /1.
  for (uint32_t host = broadcast - 2; host >= network + 2 && host <= broadcast - 2; --host) {
    if (isFree(host)) return CidrText(text, Text(mask));
  }
  // Tried last are the host just below the broadcast and the first one after the network, .254 and
  // .1 in a /24.
  for (const uint32_t host : {broadcast - 1, network + 1}) {
    if (isFree(host)) return CidrText(text, Text(mask));
  }
  return {};
}

std::string CidrText(std::string_view ip, std::string_view mask) {
  const int prefix = PrefixLength(Number(mask));
  return std::string(ip) + "/" + (prefix >= 0 ? std::to_string(prefix) : std::string(mask));
}
