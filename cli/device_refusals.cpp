/*
 * Builds the note for a switch command that devicectl does not send: empty when CanSetSwitch
 * allows the switch, otherwise the model's lack of that switch, or for the transparent bridge the
 * operation mode.
 */
#include "cli/device_refusals.h"

#include "model/device_model.h"
#include "model/device_text.h"

std::string MissingSwitchNote(const ap_info_stu& device, DeviceSwitch which) {
  if (CanSetSwitch(device, which)) return {};
  if (which == DeviceSwitch::kRvSync) {
    return "model " + ModelText(device.ap_type) + " has no RV-SYNC switch, nothing sent";
  }
  if (!DeviceModelOf(device.ap_type).HasTransparentBridgeSwitch()) {
    return "model " + ModelText(device.ap_type) + " has no transparent bridge switch, nothing sent";
  }
  return "no transparent bridge switch in " + WorkModeText(device.work_mode) +
         " mode, nothing sent";
}
