#pragma once
// devicectl configure's plan for one device: the device management dialog's
// four tabs filled from the device's record with the options put in the way
// the dialog's controls would take them, the values the dialog would not offer
// refused, the tabs' checks run in the dialog's order, and what the dialog's
// save would send.
//
// Pure functions over plain values (the messages are English); any thread.

#include <span>
#include <string>

#include "cli/configure_options.h"
#include "model/ap_info_stu.h"
#include "model/device_target.h"
#include "model/management_configuration.h"

struct ConfigurePlan {
  // Why nothing is sent: a value the dialog would not offer or a field it
  // greys, or the first failing check's message. Empty when the save can go.
  std::string failure;
  // What the save sends; nothing changed when it has no changes.
  ManagementConfiguration configuration;
};

// The plan for one device from its stored record; storedIps is what the
// store's GetAllIps returned.
ConfigurePlan PlanConfigure(const DeviceTarget& target, const ap_info_stu& device,
                            const ConfigureOptions& options,
                            std::span<const std::string> storedIps);
