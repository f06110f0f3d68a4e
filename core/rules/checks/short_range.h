#pragma once
// A range of addresses that holds fewer usable addresses than there are
// devices: the devices at the end of the selection would keep their
// addresses. The multi-device IP form asks before it uses such a range;
// devicectl set-ip refuses it unless told to go on. Pure functions; the
// question is translated, so call it once the language has been loaded.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "model/device_text.h"
#include "rules/checks/address_walk.h"

struct ShortRange {
  uint64_t usable = 0;      // addresses the walk can hand out to these devices
  std::size_t devices = 0;  // devices selected
  std::size_t LeftOver() const { return devices - static_cast<std::size_t>(usable); }
};

// The shortfall of the range from first to last for deviceCount devices,
// once the addresses other known devices hold are passed over; nothing when
// it holds enough, and with fewer than two devices (one device takes the
// first address as it is).
std::optional<ShortRange> FindShortRange(const IpBytes& first, const IpBytes& last,
                                         std::size_t deviceCount, const AddressesInUse& inUse = {});

// The form's question in the current language, filled.
std::string ShortRangeQuestion(const ShortRange& range);
// The same statement in English, without the question, for devicectl.
std::string ShortRangeStatement(const ShortRange& range);
