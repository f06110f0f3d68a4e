/*
 * Describes the VLAN tab per model and moves IDs between the device record and the tab's texts.
 * Each model's row list decides which ID fields are checked and written; the operating mode
 * decides whether anything is checked or changed at all. Saves copy the whole record, change only
 * the allowed fields, and compare the resulting VLAN section with the device's own.
 */
#include "rules/management/vlan_settings.h"

#include <algorithm>

#include "i18n/text_key.h"
#include "model/device_model.h"
#include "rules/checks/text_rules.h"
#include "rules/checks/utf16_text.h"
#include "rules/checks/value_checks.h"

namespace {

constexpr uint8_t kWorkModeAp = 1;

// label is the row's caption and checkLabel starts its range message; they differ only for Manage
// VLAN, whose message begins with "VLAN".
constexpr VlanRow kManageRow{VlanField::kManage, TextKey("Manage VLAN"), TextKey("VLAN"),
                             FormField::kVlanManage};
constexpr VlanRow kWlanRow{VlanField::kWlan, TextKey("WLAN"), TextKey("WLAN"),
                           FormField::kVlanWlan};
constexpr VlanRow kPvidRow{VlanField::kPvid, TextKey("PVID"), TextKey("PVID"),
                           FormField::kVlanPvid};
// KT1100 has one LAN port: the LAN2 field, named LAN.
constexpr VlanRow kLanRow{VlanField::kLan2, TextKey("LAN"), TextKey("LAN"), FormField::kVlanLan2};
constexpr VlanRow kLan2Row{VlanField::kLan2, TextKey("LAN2"), TextKey("LAN2"),
                           FormField::kVlanLan2};
constexpr VlanRow kLan3Row{VlanField::kLan3, TextKey("LAN3"), TextKey("LAN3"),
                           FormField::kVlanLan3};
constexpr VlanRow kLan4Row{VlanField::kLan4, TextKey("LAN4"), TextKey("LAN4"),
                           FormField::kVlanLan4};

// The record is packed, so its fields are read and written by value.
uint16_t IdOf(const ap_info_stu& device, VlanField field) {
  // kLan4 leaves the switch, so every path, including a value outside the enum, returns a field.
  switch (field) {
    case VlanField::kManage:
      return device.vlan_id;
    case VlanField::kWlan:
      return device.vlan_id_wlan;
    case VlanField::kPvid:
      return device.vlan_pvid;
    case VlanField::kLan2:
      return device.vlan_id_lan;
    case VlanField::kLan3:
      return device.vlan_id_lan3;
    case VlanField::kLan4:
      break;
  }
  return device.vlan_id_lan4;
}

// Writes one ID into the copy the save builds; the kLan2 case serves both the LAN and the LAN2
// row.
void SetId(ap_info_stu& device, VlanField field, uint16_t id) {
  switch (field) {
    case VlanField::kManage:
      device.vlan_id = id;
      break;
    case VlanField::kWlan:
      device.vlan_id_wlan = id;
      break;
    case VlanField::kPvid:
      device.vlan_pvid = id;
      break;
    case VlanField::kLan2:
      device.vlan_id_lan = id;
      break;
    case VlanField::kLan3:
      device.vlan_id_lan3 = id;
      break;
    case VlanField::kLan4:
      device.vlan_id_lan4 = id;
      break;
  }
}

}  // namespace

std::vector<VlanRow> VlanRowsFor(uint16_t apType) {
  // A one-LAN model gets Manage, WLAN, PVID and LAN, its LAN text going to the kLan2 field; kNone,
  // or any value outside the enum, gets Manage and WLAN.
  switch (DeviceModelOf(apType).vlanLans) {
    case VlanLans::kThree:
      return {kManageRow, kWlanRow, kPvidRow, kLan2Row, kLan3Row, kLan4Row};
    case VlanLans::kOne:
      return {kManageRow, kWlanRow, kPvidRow, kLanRow};
    case VlanLans::kNone:
      break;
  }
  return {kManageRow, kWlanRow};
}

bool ShowsVlanField(uint16_t apType, VlanField field) {
  const std::vector<VlanRow> rows = VlanRowsFor(apType);
  return std::any_of(rows.begin(), rows.end(),
                     [&](const VlanRow& row) { return row.field == field; });
}

bool IsVlanSettable(uint8_t workMode) { return workMode == kWorkModeAp; }

VlanFormValues VlanFormValuesOf(const ap_info_stu& device) {
  VlanFormValues values;
  values.enabled = device.vlan_en != 0;
  // All six IDs are filled, shown or not, as decimal text of the stored numbers.
  for (int field = 0; field < kVlanFieldCount; ++field) {
    values.ids[field] = std::to_string(IdOf(device, static_cast<VlanField>(field)));
  }
  return values;
}

CheckResult CheckVlanSettings(const VlanFormValues& values, const ap_info_stu& device) {
  // An unchecked box or a non-AP mode passes before any ID is read; otherwise the rows' order
  // decides which bad ID is reported.
  if (!values.enabled || !IsVlanSettable(device.work_mode)) return CheckResult::Pass();
  for (const VlanRow& row : VlanRowsFor(device.ap_type)) {
    const std::string& id = values.ids[static_cast<int>(row.field)];
    if (CheckResult check = CheckVlanId(Utf8ToUtf16(id), row.checkLabel, row.focus);
        !check.passed) {
      return check;
    }
  }
  return CheckResult::Pass();
}

VlanSave BuildVlanSave(const ap_info_stu& device, const VlanFormValues& values) {
  // Working on a copy keeps every byte the tab does not touch as the device has it.
  ap_info_stu next = device;
  if (IsVlanSettable(device.work_mode)) next.vlan_en = values.enabled ? 1 : 0;
  // IDs are written only for the model's rows; the check has kept them within 1-4094, so the
  // 16-bit cast keeps the value.
  if (IsVlanSettable(device.work_mode) && values.enabled) {
    for (const VlanRow& row : VlanRowsFor(device.ap_type)) {
      SetId(next, row.field,
            static_cast<uint16_t>(
                LeadingDecimalValue(Utf8ToUtf16(values.ids[static_cast<int>(row.field)]))));
    }
  }
  VlanSave save;
  save.section = VlanSectionOf(next);
  save.section[kVlanRestartFlagAt] = 0;
  // Fields a model does not show keep their bytes, so the whole section
  // compares as the bytes the model sends.
  save.changed = save.section != VlanSectionOf(device);
  return save;
}
