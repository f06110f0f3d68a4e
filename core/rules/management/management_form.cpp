/*
 * Combines the four management tabs: reads their starting values from one device record, runs
 * their checks in a fixed order stopping at the first failure, and merges each tab's save into one
 * configuration. Each tab's save compares against that same record, so only blocks that differ
 * from it reach the configuration.
 */
#include "rules/management/management_form.h"

ManagementFormValues ManagementFormValuesOf(const ap_info_stu& device) {
  return {WirelessFormValuesOf(device), IpTabValuesOf(device), VlanFormValuesOf(device),
          RebootScheduleValuesOf(RebootScheduleOf(device))};
}

CheckResult CheckManagementForm(const ManagementFormValues& values, const ap_info_stu& device,
                                std::span<const std::string> storedIps) {
  if (CheckResult check = CheckWirelessSettings(values.wireless, device); !check.passed) {
    return check;
  }
  if (CheckResult check = CheckIpTab(values.ip, device, storedIps); !check.passed) return check;
  if (CheckResult check = CheckVlanSettings(values.vlan, device); !check.passed) {
    return check;
  }
  // The schedule check's result, pass or fail, is the form's result once the other three tabs
  // pass.
  return CheckRebootSchedule(values.schedule);
}

ManagementConfiguration ManagementConfigurationOf(const DeviceTarget& target,
                                                  const WirelessSave& wireless, const IpTabSave& ip,
                                                  const VlanSave& vlan,
                                                  const RebootScheduleSave& schedule) {
  ManagementConfiguration configuration;
  configuration.device = target;
  // A tab whose save is unchanged leaves its member of the configuration as default-constructed,
  // so nothing is sent for it.
  if (ip.nameChanged) configuration.name = ip.name;
  if (wireless.changed) configuration.wireless = wireless.block;
  if (schedule.changed) configuration.schedule = schedule.schedule;
  if (vlan.changed) configuration.vlan = vlan.section;
  if (ip.ipChanged) configuration.ip = ip.ip;
  return configuration;
}

ManagementConfiguration BuildManagementConfiguration(const DeviceTarget& target,
                                                     const ap_info_stu& device,
                                                     const ManagementFormValues& values) {
  return ManagementConfigurationOf(
      target, BuildWirelessBlock(device, values.wireless), BuildIpTabSave(device, values.ip),
      BuildVlanSave(device, values.vlan),
      BuildRebootScheduleSave(RebootScheduleOf(device), values.schedule));
}
