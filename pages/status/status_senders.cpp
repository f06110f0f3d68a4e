/*
 * Sends the Status page's commands through the engine, one retransmitted message per device.
 */
#include "pages/status/status_senders.h"

#include "forms/rules/address_walk.h"
#include "protocol/datagram.h"
#include "protocol/device_engine.h"

void SendRename(CDeviceEngine& engine, const DeviceTarget& device, const std::string& localName) {
  engine.SendToDevice(device.ip, kMsgSetName, SetNamePayload(localName), device.mac, true);
}

void SendIpRange(CDeviceEngine& engine, const std::vector<DeviceTarget>& devices,
                 const IpRangeSettings& settings) {
  const std::vector<IpBytes> addresses =
      AddressesForDevices(settings.first, settings.last, devices.size());
  // Only as many devices as there are addresses are sent to. The engine learns of each move before
  // the set_ip goes out, so the device's answer from its new address can confirm the move.
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    const DeviceTarget& device = devices[i];
    const CommandPayload payload = SetIpPayload(MultiDeviceIpBlock(
        addresses[i], settings.mask, settings.gateway, settings.primaryDns, settings.secondaryDns));
    engine.FollowIpChange(device.mac, device.ip, IpText(addresses[i].data()));
    engine.SendToDevice(device.ip, kMsgSetIp, payload, device.mac, true);
  }
}

void SendSwitch(CDeviceEngine& engine, const std::vector<DeviceTarget>& devices, uint16_t type,
                const CommandPayload& payload) {
  for (const DeviceTarget& device : devices) {
    engine.SendToDevice(device.ip, type, payload, device.mac, true);
  }
}
