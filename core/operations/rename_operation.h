#pragma once
// The Status page's rename: set_name to one device. Calls only the engine's
// send, so it may run on any thread.

#include <string>

#include "model/device_target.h"

class CDeviceEngine;

// set_name with `localName` converted for the device and cut to its 32 bytes
// at a character boundary, retransmitted until acknowledged. True when the
// first datagram went out.
bool SendRename(CDeviceEngine& engine, const DeviceTarget& device, const std::string& localName);
