#pragma once
// The IP tab of the management dialog as plain values: the device's five
// addresses and its name, the tab's checks in order, and the save that turns
// them into the set_ip block and the new name with their changed flags. The
// Qt tab binds its controls to these; devicectl configure fills them from its
// options.
//
// Pure functions over plain values; any thread.

#include <span>
#include <string>

#include "model/ap_info_stu.h"
#include "model/command_payloads.h"
#include "rules/checks/check_result.h"

// Address texts are empty for a blank control, else dotted decimal; the name
// is UTF-8 as typed.
struct IpTabValues {
  std::string ip;
  std::string mask;
  std::string gateway;
  std::string primaryDns;
  std::string secondaryDns;
  std::string name;

  bool operator==(const IpTabValues&) const = default;
};

// What the tab shows for a device before the user changes anything.
IpTabValues IpTabValuesOf(const ap_info_stu& device);

// IP settings check, address change check (a new address must not be one of
// storedIps, what the store's GetAllIps returned), device name check by the
// device's model; the first failure.
CheckResult CheckIpTab(const IpTabValues& values, const ap_info_stu& device,
                       std::span<const std::string> storedIps);

struct IpTabSave {
  // Static addressing, the five addresses (blank ones 0.0.0.0) and the
  // device's restart flag.
  IpBlock ip;
  bool ipChanged = false;
  std::string name;
  bool nameChanged = false;
};

// The IP block compared with the device's own, its mode counted as static, so
// a device on DHCP whose addresses are kept is not changed; the name compared
// with the device's. Run the checks first.
IpTabSave BuildIpTabSave(const ap_info_stu& device, const IpTabValues& values);
