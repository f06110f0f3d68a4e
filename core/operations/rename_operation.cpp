/*
 * Sends set_name to one device's address and MAC through the engine, with retransmission,
 * reporting the first send.
 */
#include "operations/rename_operation.h"

#include "model/command_payloads.h"
#include "protocol/datagram.h"
#include "protocol/device_engine.h"

bool SendRename(CDeviceEngine& engine, const DeviceTarget& device, const std::string& localName) {
  return engine.SendToDevice(device.ip, kMsgSetName, SetNamePayload(localName), device.mac, true);
}
