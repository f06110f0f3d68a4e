/*
 * Sends reboot or factory_reset to the selected devices in two groups with a pause between them,
 * using the store to decide which devices go first.
 */
#include "operations/restart_operation.h"

#include "protocol/datagram.h"
#include "protocol/device_engine.h"
#include "store/sql_management.h"

uint16_t RestartMessageType(RestartCommand command) {
  return command == RestartCommand::kReboot ? kMsgReboot : kMsgFactoryReset;
}

std::vector<bool> SendRestart(CDeviceEngine& engine, CSqlManagement& store,
                              const std::vector<DeviceTarget>& devices, RestartCommand command,
                              std::stop_token stop) {
  const uint16_t type = RestartMessageType(command);
  std::vector<bool> sent(devices.size());
  std::vector<std::size_t> later;
  for (std::size_t i = 0; i < devices.size(); ++i) {
    // Whether stored stations name this device as their bridge decides its group.
    if (store.HasBridgedStations(devices[i].mac)) {
      sent[i] = engine.SendToDevice(devices[i].ip, type, {}, devices[i].mac, true);
    } else {
      later.push_back(i);
    }
  }
  // When a stop ends the pause, the flags of the second group stay false.
  if (!engine.Clock().SleepFor(kRestartGroupPause, stop)) return sent;
  for (std::size_t i : later) {
    sent[i] = engine.SendToDevice(devices[i].ip, type, {}, devices[i].mac, true);
  }
  return sent;
}
