/*
 * Turns the changed blocks of a management configuration into set messages, sends them to one
 * device in that order, and tells how long to wait for it afterwards. ManagementMessages decides
 * the restart flags, and SendManagementSave walks that list through the engine.
 * WaitAfterManagementSave reads the same configuration to pick the wait.
 */
#include "operations/management_save.h"

#include "protocol/datagram.h"
#include "protocol/device_engine.h"

std::vector<ManagementMessage> ManagementMessages(const ManagementConfiguration& configuration) {
  std::vector<ManagementMessage> messages;
  if (configuration.name) messages.push_back({kMsgSetName, SetNamePayload(*configuration.name)});
  if (configuration.wireless) {
    messages.push_back({kMsgSetWireless, SetWirelessPayload(*configuration.wireless)});
  }
  if (configuration.schedule) {
    messages.push_back({kMsgSetRebootSchedule, SetRebootSchedulePayload(*configuration.schedule)});
  }
  // When both blocks are present, set_vlan is built to carry the restart, and set_ip's own flag is
  // cleared below, so the device restarts once.
  const bool both = configuration.vlan && configuration.ip;
  if (configuration.vlan) {
    messages.push_back(
        {kMsgSetVlan, SetVlanPayload(*configuration.vlan, configuration.device.model, both)});
  }
  if (configuration.ip) {
    IpBlock block = *configuration.ip;
    // The restart the VLAN change asks for takes the new address with it.
    if (both) block.restart_flag = 0;
    messages.push_back({kMsgSetIp, SetIpPayload(block)});
  }
  return messages;
}

std::vector<ManagementSend> SendManagementSave(CDeviceEngine& engine,
                                               const ManagementConfiguration& configuration,
                                               std::stop_token stop) {
  const DeviceTarget& device = configuration.device;
  std::vector<ManagementSend> results;
  for (const ManagementMessage& message : ManagementMessages(configuration)) {
    // After a stop, every remaining message is still listed as not sent, so the result keeps one
    // entry per message.
    if (stop.stop_requested()) {
      results.push_back({message.type, false});
      continue;
    }
    if (message.type == kMsgSetIp) {
      // The engine gets the current and the new address before set_ip goes out.
      engine.FollowIpChange(device.mac, device.ip, IpText(configuration.ip->ip.data()));
    }
    results.push_back({message.type, engine.SendToDevice(device.ip, message.type, message.payload,
                                                         device.mac, true)});
  }
  return results;
}

std::optional<RestartWait> WaitAfterManagementSave(const ManagementConfiguration& configuration) {
  if (!configuration.ip) return std::nullopt;
  return configuration.vlan ? kVlanRestartWait : kAddressChangeWait;
}
