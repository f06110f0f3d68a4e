#pragma once
// The addresses the multi-device IP form hands out, one per selected device in
// selection order, and the number of addresses a range offers. Pure functions.

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "model/device_text.h"

// The addresses known devices hold, which the walk passes over as it passes
// over .0 and .255, so that no device is given another's address. A device
// may keep its own.
struct AddressesInUse {
  std::unordered_set<uint32_t> held;  // AddressNumber of each known device's address
  std::vector<IpBytes> own;           // each selected device's address, in selection order

  // Whether a device other than selected device `device` holds `address`.
  bool HeldByOther(const IpBytes& address, std::size_t device) const;
};

// One device takes the first address as it is. Several devices take the
// addresses from first to last, both included, in increasing order, skipping
// those whose last octet is 0 or 255 and those that other known devices hold;
// the walk stops when every device has one or the range is used up, so the
// result may be shorter than deviceCount (the devices at the end of the
// selection keep their address). A last address below the first gives none.
std::vector<IpBytes> AddressesForDevices(const IpBytes& first, const IpBytes& last,
                                         std::size_t deviceCount, const AddressesInUse& inUse = {});

// How many addresses of the range from first to last, both included, end in
// neither .0 nor .255; 0 when last is below first.
uint64_t UsableAddressCount(const IpBytes& first, const IpBytes& last);
