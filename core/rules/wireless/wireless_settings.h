#pragma once
// The Wireless tab's values as one plain form, its checks in the tab's
// order, and the save that turns them into the new wireless block. The Qt
// tab fills the form from its controls; the command-line tool can fill it
// from its arguments and run the same checks and save.
//
// Pure functions over plain values; any thread (MessageText of a failed
// check reads the loaded language).

#include <array>
#include <optional>
#include <string>

#include "model/ap_info_stu.h"
#include "model/command_payloads.h"
#include "rules/checks/check_result.h"

struct WepKeyValue {
  std::string text;
  std::optional<int> format;  // 0 ASCII, 1 Hex

  bool operator==(const WepKeyValue&) const = default;
};

// Texts are UTF-8 as typed. A list value is absent when its list selects
// nothing; the save then keeps the device's current value.
struct WirelessFormValues {
  std::string ssid;
  bool ssidHide = false;
  std::optional<int> countryRow;
  std::optional<int> wirelessMode;
  std::optional<int> bandwidth;
  std::optional<int> channel;
  std::optional<int> extensionChannel;
  std::string power;
  std::optional<int> secureMode;
  // Pre-shared key (WPA-PSK, WPA2-PSK, Mixed).
  int cipher = -1;  // 0 AES, 1 TKIP, 2 TKIP&AES; -1 no button checked
  std::string key;
  std::string keyInterval;
  // WEP sub-form.
  std::optional<int> wepAuth;
  std::optional<int> wepKeyIndex;  // 1 to 4
  std::array<WepKeyValue, 4> wepKeys;
  // RADIUS sub-form.
  std::optional<int> radiusCipher;
  std::string radiusServer;  // address text, empty when blank
  std::string radiusPort;
  std::string radiusKey;
  std::string radiusKeyInterval;

  bool operator==(const WirelessFormValues&) const = default;
};

// What the tab shows for a device before the user changes anything.
WirelessFormValues WirelessFormValuesOf(const ap_info_stu& device);

// SSID check, power check, then by security mode the WEP keys, pre-shared key
// or RADIUS check; the first failure.
CheckResult CheckWirelessSettings(const WirelessFormValues& values, const ap_info_stu& device);

struct WirelessSave {
  WirelessBlock block{};
  // The block differs from the device's current one.
  bool changed = false;
};

// The new block from the device's current block and the form: radio count,
// radio on and SSID count 1, the chosen radio values (on 2.4 GHz the
// extension channel only for "11b/g/n" at 40 MHz off Auto, else none), one
// SSID on the device's band, and the fields of the chosen security mode; the
// other modes' fields stay. A list that selects nothing keeps the device's
// value: a country the table lacks keeps the device's code, channel and
// extension channel. Run the checks first: the save reads numbers as typed.
WirelessSave BuildWirelessBlock(const ap_info_stu& device, const WirelessFormValues& values);
