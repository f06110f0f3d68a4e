#pragma once
// The transparent-bridge and RV-SYNC switches of several devices (the Status
// page's switch forms and devicectl): the same switch message to every
// device in selection order. Calls only the engine's send, so it may run on
// any thread.

#include <cstdint>
#include <stop_token>
#include <vector>

#include "model/device_target.h"

class CDeviceEngine;

enum class DeviceSwitch { kTransparentBridge, kRvSync };

// set_transparent_bridge or set_tdma.
uint16_t SwitchMessageType(DeviceSwitch which);

// Whether the device has the switch: the transparent bridge by its model and
// operation mode, RV-SYNC by its model. Its switch column reads "N/A"
// otherwise, and nothing is sent to it.
bool CanSetSwitch(const ap_info_stu& device, DeviceSwitch which);

// Sends the switch, on or off, to each device in order, with retransmission.
// One flag per device: whether its datagram went out (false as well for
// devices not reached because a stop was requested).
std::vector<bool> SendSwitch(CDeviceEngine& engine, const std::vector<DeviceTarget>& devices,
                             DeviceSwitch which, bool on, std::stop_token stop = {});
