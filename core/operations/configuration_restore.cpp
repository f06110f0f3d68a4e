/*
 * Turns a parsed backup into a management save for one device. PlanRestore starts from the
 * device's own record. It copies in each saved field that differs, unless that field's group has
 * to stay as the device has it. Kept fields are gathered by group, with a reason and a note for
 * each group. The merged record then goes through the management form's check, and the
 * configuration is built from the form values. A model mismatch or a failed check returns the plan
 * with failure set and no configuration built.
 */
#include "operations/configuration_restore.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "model/device_text.h"
#include "rules/management/management_form.h"
#include "rules/management/vlan_settings.h"
#include "rules/wireless/control_states.h"

namespace {

// The ip_mode value for static addressing. Any other saved value keeps the address group as the
// device has it.
constexpr uint8_t kStaticAddressing = 1;

bool DiffersFrom(const ap_info_stu& a, const ap_info_stu& b, const BackupField& field) {
  const auto* left = reinterpret_cast<const uint8_t*>(&a);
  const auto* right = reinterpret_cast<const uint8_t*>(&b);
  if (std::memcmp(left + field.offset, right + field.offset, field.size) != 0) return true;
  // Text fields also compare their length byte, since two areas with identical bytes can hold
  // texts of different lengths.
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

// Why the group's saved settings stay as the device has them; none when
// they are restored.
std::optional<KeptBecause> KeptReason(BackupGroup group, const ConfigurationBackup& backup,
                                      const ap_info_stu& device) {
  // The locks come from the device's current work mode, not the saved one. A channel field locked
  // both ways is reported under the radio reason, because that test comes first.
  const OperatingModeLocks locks = LocksFor(device.work_mode);
  switch (group) {
    case BackupGroup::kAddress:
      if (backup.settings.ip_mode != kStaticAddressing) return KeptBecause::kSavedWithDhcp;
      return std::nullopt;
    case BackupGroup::kRadio:
      if (locks.radioLocked) return KeptBecause::kRadioFromAccessPoint;
      return std::nullopt;
    case BackupGroup::kChannel:
      if (locks.radioLocked) return KeptBecause::kRadioFromAccessPoint;
      if (locks.channelLocked) return KeptBecause::kChannelFromUplink;
      return std::nullopt;
    case BackupGroup::kVlan:
      if (!IsVlanSettable(device.work_mode)) return KeptBecause::kVlanOnlyInApMode;
      return std::nullopt;
    case BackupGroup::kBridgeLink:
      // The bridge link is kept in every case, whatever the file holds.
      return KeptBecause::kBridgeLinkPairedAnew;
    case BackupGroup::kName:
    case BackupGroup::kSchedule:
    case BackupGroup::kWireless:
      return std::nullopt;
  }
  return std::nullopt;
}

std::string KeptReasonText(KeptBecause reason, const ap_info_stu& device) {
  const std::string mode = WorkModeText(device.work_mode);
  switch (reason) {
    case KeptBecause::kSavedWithDhcp:
      return "the saved device took its address by DHCP";
    case KeptBecause::kRadioFromAccessPoint:
      return "the device's " + mode + " mode takes it from its access point";
    case KeptBecause::kChannelFromUplink:
      return "the device's " + mode + " mode takes it from its uplink";
    case KeptBecause::kVlanOnlyInApMode:
      return "VLAN can be set only in AP mode, not in " + mode;
    case KeptBecause::kBridgeLinkPairedAnew:
      return "the bridge link is paired with devicectl bridge or the bridge wizard";
  }
  return {};
}

}  // namespace

RestorePlan PlanRestore(const ConfigurationBackup& backup, const DeviceTarget& target,
                        const ap_info_stu& device, std::span<const std::string> storedIps) {
  RestorePlan plan;
  // The target is set before any check, so even a plan that fails names its device.
  plan.configuration.device = target;
  if (backup.model != device.ap_type) {
    plan.failure = "the file holds a configuration for model " + ModelText(backup.model) +
                   ", and the device is model " + ModelText(device.ap_type);
    return plan;
  }
  ap_info_stu wanted = device;
  // The kept fields that differ, one entry for each group in record order.
  for (const BackupField& field : BackupFields()) {
    // ip_mode tells whether the addresses are restored; the tab saves static.
    if (std::strcmp(field.name, "ip_mode") == 0) continue;
    // A field equal on both sides is neither restored nor listed as kept.
    if (!DiffersFrom(backup.settings, device, field)) continue;
    const std::optional<KeptBecause> reason = KeptReason(field.group, backup, device);
    if (!reason) {
      CopyField(backup.settings, wanted, field);
      plan.restoredFields.insert(field.name);
      continue;
    }
    // Kept groups are looked up by group, so each group appears once. The groups appear in the
    // order of their first differing field in the table.
    const auto same = std::find_if(plan.kept.begin(), plan.kept.end(),
                                   [&](const KeptSettings& k) { return k.group == field.group; });
    if (same == plan.kept.end()) {
      plan.kept.push_back({field.group, *reason, {field.name}});
    } else {
      same->fields.emplace_back(field.name);
    }
  }
  for (const KeptSettings& kept : plan.kept) {
    std::string fields;
    for (const std::string& field : kept.fields) fields += (fields.empty() ? "" : ", ") + field;
    // The note is the field names joined by ", ", then " kept: " and the reason. The reason text
    // includes WorkModeText of the device's current mode.
    plan.keptNotes.push_back(fields + " kept: " + KeptReasonText(kept.reason, device));
  }
  // The check runs on the merged record. Restored values therefore pass the same rules as a dialog
  // save, including the check against storedIps.
  const ManagementFormValues values = ManagementFormValuesOf(wanted);
  if (const CheckResult check = CheckManagementForm(values, device, storedIps); !check.passed) {
    plan.failure = MessageText(check);
    return plan;
  }
  plan.configuration = BuildManagementConfiguration(target, device, values);
  return plan;
}
