/*
 * Builds the set of addresses in use, pairs devices with addresses from AddressesForDevices in
 * selection order, and sends set_ip for each pair. SendIpRange does both in that order and returns
 * the pairs with their send results.
 */
#include "operations/ip_range_operation.h"

#include "model/command_payloads.h"
#include "operations/reach_hints.h"
#include "protocol/datagram.h"
#include "protocol/device_engine.h"
#include "rules/checks/address_rules.h"
#include "rules/checks/address_walk.h"

AddressesInUse KnownAddressesInUse(const CDeviceEngine& engine, CSqlManagement& store,
                                   const std::vector<DeviceTarget>& selection) {
  AddressesInUse inUse;
  for (const std::string& ip : KnownDeviceAddresses(engine, store)) {
    // Texts that parse to the all-zero address are left out of the held set.
    if (const IpBytes address = ParseIpText(ip); address != IpBytes{}) {
      inUse.held.insert(AddressNumber(address));
    }
  }
  inUse.own.reserve(selection.size());
  // The selection's current addresses, one per device in selection order, as they parse.
  for (const DeviceTarget& device : selection) inUse.own.push_back(ParseIpText(device.ip));
  return inUse;
}

std::vector<IpAssignment> AssignRangeAddresses(const std::vector<DeviceTarget>& devices,
                                               const IpRangeSettings& settings) {
  const std::vector<IpBytes> addresses =
      AddressesForDevices(settings.first, settings.last, devices.size(), settings.inUse);
  std::vector<IpAssignment> assignments;
  // Gets one pair per returned address, so devices beyond the last address get no assignment.
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    assignments.push_back({devices[i], addresses[i]});
  }
  return assignments;
}

void SendIpAssignments(CDeviceEngine& engine, std::vector<IpAssignment>& assignments,
                       const IpRangeSettings& settings, std::stop_token stop) {
  for (IpAssignment& assignment : assignments) {
    if (stop.stop_requested()) return;
    const DeviceTarget& device = assignment.device;
    const CommandPayload payload =
        SetIpPayload(MultiDeviceIpBlock(assignment.address, settings.mask, settings.gateway,
                                        settings.primaryDns, settings.secondaryDns));
    // Called before the send, since the device may take its new address as soon as the datagram
    // arrives.
    engine.FollowIpChange(device.mac, device.ip, IpText(assignment.address.data()));
    // Records only whether the send went out; a stop leaves the remaining assignments false.
    assignment.sent = engine.SendToDevice(device.ip, kMsgSetIp, payload, device.mac, true);
  }
}

std::vector<IpAssignment> SendIpRange(CDeviceEngine& engine,
                                      const std::vector<DeviceTarget>& devices,
                                      const IpRangeSettings& settings, std::stop_token stop) {
  std::vector<IpAssignment> assignments = AssignRangeAddresses(devices, settings);
  SendIpAssignments(engine, assignments, settings, stop);
  return assignments;
}
