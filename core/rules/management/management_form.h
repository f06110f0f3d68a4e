#pragma once
// The four tabs of the management dialog together: their values as a device
// shows them, their checks in the dialog's order (Wireless, IP, VLAN, reboot
// schedule) and what a save sends. The dialog runs each tab's own save and
// then gathers them here; devicectl configure runs the whole of it.
//
// Pure functions over plain values; any thread.

#include <span>
#include <string>

#include "model/management_configuration.h"
#include "rules/checks/check_result.h"
#include "rules/management/ip_tab_settings.h"
#include "rules/management/reboot_schedule_settings.h"
#include "rules/management/vlan_settings.h"
#include "rules/wireless/wireless_settings.h"

struct ManagementFormValues {
  WirelessFormValues wireless;
  IpTabValues ip;
  VlanFormValues vlan;
  RebootScheduleValues schedule;
};

ManagementFormValues ManagementFormValuesOf(const ap_info_stu& device);

// The first failing check of the tabs, in the dialog's order.
CheckResult CheckManagementForm(const ManagementFormValues& values, const ap_info_stu& device,
                                std::span<const std::string> storedIps);

// Only the changed blocks, for `target`.
ManagementConfiguration ManagementConfigurationOf(const DeviceTarget& target,
                                                  const WirelessSave& wireless, const IpTabSave& ip,
                                                  const VlanSave& vlan,
                                                  const RebootScheduleSave& schedule);

// Every tab's save from the values, gathered. Run the checks first.
ManagementConfiguration BuildManagementConfiguration(const DeviceTarget& target,
                                                     const ap_info_stu& device,
                                                     const ManagementFormValues& values);
