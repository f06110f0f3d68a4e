#pragma once
// Address arithmetic on IP texts for choosing local addresses and search
// destinations.

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/host_nics_info.h"

// False when the adapter address is "0.0.0.0", the device address is empty or
// "0.0.0.0", or the mask is empty or "0.0.0.0"; otherwise whether both
// addresses are in one subnet under the mask.
bool IsInSameSubnet(std::string_view adapterIp, std::string_view mask, std::string_view deviceIp);

// The directed broadcast address of every usable address of the adapters,
// without duplicates, in order of first appearance.
std::vector<std::string> DirectedBroadcasts(const std::vector<HostNicsInfo>& adapters);

// An address for the PC in the subnet of a device that no local subnet holds,
// as "a.b.c.d/prefix": the subnet is the device's address under its own mask,
// or under 255.255.255.0 when the mask is unset, not contiguous or leaves no
// room for the PC. Hosts are tried from the subnet's last host but one
// downwards (its first and last hosts are the usual gateways, so they come
// last), skipping the device's address, its gateway and `taken` (IP texts).
// Empty when
// the device's address is unset or no host is free.
std::string SuggestAddressInSubnet(std::string_view deviceIp, std::string_view deviceMask,
                                   std::string_view deviceGateway,
                                   const std::unordered_set<std::string>& taken);

// "a.b.c.d/prefix" for an address and a contiguous mask; the mask's text
// instead of the prefix for any other mask.
std::string CidrText(std::string_view ip, std::string_view mask);
