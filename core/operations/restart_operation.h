#pragma once
// Restarting or resetting several devices (the Reboot and Restore pages and
// devicectl reboot/reset). Devices that stored stations use as their bridge
// access point go first, in selection order; then, after a pause that is
// always made, the others in selection order, so that the stations find
// their access point again when they come back.
//
// Calls the engine's send and the store's HasBridgedStations and waits on the
// engine's clock; runs on a worker thread.

#include <chrono>
#include <cstdint>
#include <stop_token>
#include <vector>

#include "model/device_target.h"

class CDeviceEngine;
class CSqlManagement;

enum class RestartCommand { kReboot, kFactoryReset };

inline constexpr std::chrono::milliseconds kRestartGroupPause{200};

// reboot or factory_reset.
uint16_t RestartMessageType(RestartCommand command);

// Sends the command (no payload, retransmitted) to the access points first,
// waits kRestartGroupPause on the engine's clock, then sends it to the rest.
// A stop request during the pause ends the run before the second group. One
// flag per device: whether its datagram went out.
std::vector<bool> SendRestart(CDeviceEngine& engine, CSqlManagement& store,
                              const std::vector<DeviceTarget>& devices, RestartCommand command,
                              std::stop_token stop = {});
