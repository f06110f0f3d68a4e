#pragma once
// The VLAN tab of the management dialog as plain values: which ID fields a
// model shows (KT1000 all six, KT1100 four with its one LAN port, every other
// model Manage VLAN and WLAN), whether the device's operating mode lets the
// tab be used (AP only), the checks of the shown fields in order, and the save
// that builds the VLAN section with its changed flag. The Qt tab binds its
// controls to these; devicectl configure fills them from its options.
//
// Pure functions over plain values; any thread.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/ap_info_stu.h"
#include "model/command_payloads.h"
#include "rules/checks/check_result.h"

// The ID fields, in the tab's order (and the order they are checked in).
enum class VlanField { kManage, kWlan, kPvid, kLan2, kLan3, kLan4 };
inline constexpr int kVlanFieldCount = 6;

struct VlanRow {
  VlanField field;
  const char* label;       // language key of the row's label
  const char* checkLabel;  // language key that starts the row's range message
  FormField focus;
};

// The rows a model shows, in order.
std::vector<VlanRow> VlanRowsFor(uint16_t apType);
// Whether the model shows the field.
bool ShowsVlanField(uint16_t apType, VlanField field);

// Only an access point's VLAN can be set; in every other operating mode the
// tab is greyed and its save keeps the device's values.
bool IsVlanSettable(uint8_t workMode);

// The box and the six ID texts (digits as typed), indexed by VlanField.
struct VlanFormValues {
  bool enabled = false;
  std::array<std::string, kVlanFieldCount> ids;

  bool operator==(const VlanFormValues&) const = default;
};

VlanFormValues VlanFormValuesOf(const ap_info_stu& device);

// With the box checked, the VLAN ID check of each field the device's model
// shows, in order. An unchecked box, and a greyed tab, check nothing: the
// user could not correct what a device outside AP mode reports.
CheckResult CheckVlanSettings(const VlanFormValues& values, const ap_info_stu& device);

struct VlanSave {
  VlanSection section{};
  // The bytes set_vlan would carry for the model differ from the device's.
  bool changed = false;
};

// Box checked: VLAN on and the shown fields' values; unchecked: VLAN off and
// every ID as the device has it. A greyed tab keeps the device's settings
// and changes nothing. The restart flag is 0 (the save sets it when the
// address changes too). Run the checks first.
VlanSave BuildVlanSave(const ap_info_stu& device, const VlanFormValues& values);
