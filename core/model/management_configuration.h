#pragma once
// The request of the management dialog's save (and devicectl configure): what
// the form rules build and the operations send.

#include <optional>
#include <string>

#include "model/command_payloads.h"
#include "model/device_target.h"

// What one save sends; an absent block is unchanged and not sent.
struct ManagementConfiguration {
  // The address, MAC and model of the device as the list showed it; the
  // model decides the length of set_vlan.
  DeviceTarget device;
  std::optional<std::string> name;  // as typed (local text); converted when sent
  std::optional<WirelessBlock> wireless;
  std::optional<RebootSchedule> schedule;
  std::optional<VlanSection> vlan;
  std::optional<IpBlock> ip;

  bool HasChanges() const { return name || wireless || schedule || vlan || ip; }
};
