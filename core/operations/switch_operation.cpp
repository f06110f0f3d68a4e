/*
 * A switch is mapped to its message type, and a device's model (and, for the transparent bridge,
 * its operation mode) decides whether it has that switch. The payload is built once and sent to
 * each device in order with retransmission. A flag per device records whether its datagram went
 * out.
 */
#include "operations/switch_operation.h"

#include "model/command_payloads.h"
#include "model/device_model.h"
#include "protocol/datagram.h"
#include "protocol/device_engine.h"

uint16_t SwitchMessageType(DeviceSwitch which) {
  return which == DeviceSwitch::kTransparentBridge ? kMsgSetTransparentBridge : kMsgSetTdma;
}

bool CanSetSwitch(const ap_info_stu& device, DeviceSwitch which) {
  return which == DeviceSwitch::kTransparentBridge
             ? CanSetTransparentBridge(device.ap_type, device.work_mode)
             : DeviceModelOf(device.ap_type).tdmaSwitch;
}

std::vector<bool> SendSwitch(CDeviceEngine& engine, const std::vector<DeviceTarget>& devices,
                             DeviceSwitch which, bool on, std::stop_token stop) {
  const CommandPayload payload = which == DeviceSwitch::kTransparentBridge
                                     ? SetTransparentBridgePayload(on)
                                     : SetTdmaPayload(on);
  std::vector<bool> sent(devices.size());
  // The stop is checked before each send, so the devices after a stop keep the false they started
  // with.
  for (std::size_t i = 0; i < devices.size() && !stop.stop_requested(); ++i) {
    sent[i] =
        engine.SendToDevice(devices[i].ip, SwitchMessageType(which), payload, devices[i].mac, true);
  }
  return sent;
}
