#pragma once
// What devicectl refuses before it sends, as the Status page refuses it: a
// switch command to a device whose switch column reads "N/A". Each refusal
// is the note of the device's result line. Pure functions; any thread.

#include <string>

#include "model/ap_info_stu.h"
#include "operations/switch_operation.h"

// Why the switch is not sent to the device (its model, or for the
// transparent bridge its operation mode, has none); empty when it may be.
std::string MissingSwitchNote(const ap_info_stu& device, DeviceSwitch which);
