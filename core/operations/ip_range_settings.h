#pragma once
// What the multi-device IP form hands to the Status page's sender: the range
// the device addresses are taken from, the addresses known devices hold,
// which the walk passes over, and the settings every device gets. A plain
// value, copied to the sender thread.

#include "model/device_text.h"
#include "rules/checks/address_walk.h"

struct IpRangeSettings {
  IpBytes first{};
  IpBytes last{};
  IpBytes mask{};
  IpBytes gateway{};
  IpBytes primaryDns{};
  IpBytes secondaryDns{};
  AddressesInUse inUse{};
};
