#pragma once
// Static addresses from a range for several devices (the multi-device IP
// form and devicectl set-ip): one address per device in selection order,
// skipping those that end in .0 or .255 and those other known devices hold,
// and set_ip to each device that got one, after telling the engine that the
// device moves so that its online entry follows it.
//
// The sends call only the engine's operations, so they may run on any thread.

#include <stop_token>
#include <vector>

#include "model/device_target.h"
#include "operations/ip_range_settings.h"

class CDeviceEngine;
class CSqlManagement;

struct IpAssignment {
  DeviceTarget device;
  IpBytes address{};
  bool sent = false;  // set by the send: the first set_ip datagram went out
};

// The addresses the devices the engine lists and the store holds are at, and
// those of the selected devices, as the range walk passes over them. Reads
// the engine and the store.
AddressesInUse KnownAddressesInUse(const CDeviceEngine& engine, CSqlManagement& store,
                                   const std::vector<DeviceTarget>& selection);

// Which device gets which address, in selection order: one device takes the
// first address as it is; devices left over when the range runs out are not
// in the result. Pure.
std::vector<IpAssignment> AssignRangeAddresses(const std::vector<DeviceTarget>& devices,
                                               const IpRangeSettings& settings);

// For each assignment in order: FollowIpChange, then set_ip (static
// addressing, restart flag 1, the range's mask, gateway and DNS), with
// retransmission. A stop request ends the loop before the next device.
void SendIpAssignments(CDeviceEngine& engine, std::vector<IpAssignment>& assignments,
                       const IpRangeSettings& settings, std::stop_token stop = {});

// Both: the assignments, with what was sent.
std::vector<IpAssignment> SendIpRange(CDeviceEngine& engine,
                                      const std::vector<DeviceTarget>& devices,
                                      const IpRangeSettings& settings, std::stop_token stop = {});
