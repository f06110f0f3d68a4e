#include "operations/configuration_restore.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "model/device_text.h"
#include "rules/management/management_form.h"
#include "rules/management/vlan_settings.h"
#include "rules/wireless/control_states.h"

namespace {

constexpr uint8_t kStaticAddressing = 1;

bool DiffersFrom(const ap_info_stu& a, const ap_info_stu& b, const BackupField& field) {
  const auto* left = reinterpret_cast<const uint8_t*>(&a);
  const auto* right = reinterpret_cast<const uint8_t*>(&b);
  if (std::memcmp(left + field.offset, right + field.offset, field.size) != 0) return true;
  return field.kind == BackupField::Kind::kText &&
         left[field.lengthOffset] != right[field.lengthOffset];
}

void CopyField(const ap_info_stu& from, ap_info_stu& to, const BackupField& field) {
  const auto* source = reinterpret_cast<const uint8_t*>(&from);
  auto* target = reinterpret_cast<uint8_t*>(&to);
  std::memcpy(target + field.offset, source + field.offset, field.size);
  if (field.kind == BackupField::Kind::kText) {
    target[field.lengthOffset] = source[field.lengthOffset];
  }
}

// Why the group's saved settings stay as the device has them; empty when
// they are restored.
std::string KeptReason(BackupGroup group, const ConfigurationBackup& backup,
                       const ap_info_stu& device) {
  const OperatingModeLocks locks = LocksFor(device.work_mode);
  const std::string mode = WorkModeText(device.work_mode);
  switch (group) {
    case BackupGroup::kAddress:
      return backup.settings.ip_mode != kStaticAddressing
                 ? "the saved device took its address by DHCP"
                 : "";
    case BackupGroup::kRadio:
      return locks.radioLocked ? "the device's " + mode + " mode takes it from its access point"
                               : "";
    case BackupGroup::kChannel:
      if (locks.radioLocked) return "the device's " + mode + " mode takes it from its access point";
      return locks.channelLocked ? "the device's " + mode + " mode takes it from its uplink" : "";
    case BackupGroup::kVlan:
      return IsVlanSettable(device.work_mode) ? ""
                                              : "VLAN can be set only in AP mode, not in " + mode;
    case BackupGroup::kBridgeLink:
      return "the bridge link is paired with devicectl bridge or the bridge wizard";
    case BackupGroup::kName:
    case BackupGroup::kSchedule:
    case BackupGroup::kWireless:
      return "";
  }
  return "";
}

}  // namespace

RestorePlan PlanRestore(const ConfigurationBackup& backup, const DeviceTarget& target,
                        const ap_info_stu& device, std::span<const std::string> storedIps) {
  RestorePlan plan;
  plan.configuration.device = target;
  if (backup.model != device.ap_type) {
    plan.failure = "the file holds the configuration of a " + ModelText(backup.model) +
                   ", and the device is a " + ModelText(device.ap_type);
    return plan;
  }
  ap_info_stu wanted = device;
  // The kept fields that differ, one line for each group in record order.
  std::vector<std::pair<BackupGroup, std::string>> kept;
  for (const BackupField& field : BackupFields()) {
    // ip_mode tells whether the addresses are restored; the tab saves static.
    if (std::strcmp(field.name, "ip_mode") == 0) continue;
    if (!DiffersFrom(backup.settings, device, field)) continue;
    if (KeptReason(field.group, backup, device).empty()) {
      CopyField(backup.settings, wanted, field);
      plan.restoredFields.insert(field.name);
      continue;
    }
    const auto group = std::find_if(kept.begin(), kept.end(),
                                    [&](const auto& entry) { return entry.first == field.group; });
    if (group == kept.end()) {
      kept.emplace_back(field.group, field.name);
    } else {
      group->second += std::string(", ") + field.name;
    }
  }
  for (const auto& [group, fields] : kept) {
    plan.keptNotes.push_back(fields + " kept: " + KeptReason(group, backup, device));
  }
  const ManagementFormValues values = ManagementFormValuesOf(wanted);
  if (const CheckResult check = CheckManagementForm(values, device, storedIps); !check.passed) {
    plan.failure = MessageText(check);
    return plan;
  }
  plan.configuration = BuildManagementConfiguration(target, device, values);
  return plan;
}
