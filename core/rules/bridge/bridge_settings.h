#pragma once
// The station settings that pair a device with an access point after a site
// survey, shared by the bridge wizard and devicectl bridge: whether the
// device's mode switch allows it, what the security step offers for the
// chosen access point, the checks of the security and IP steps, and the
// set_bridge payload they build.
//
// Pure functions over plain values; any thread (the message texts read the
// loaded language).

#include <optional>
#include <span>
#include <string>

#include "i18n/text_key.h"
#include "model/ap_info_stu.h"
#include "model/command_payloads.h"
#include "model/device_text.h"
#include "model/scan_entry.h"
#include "rules/checks/check_result.h"
#include "rules/checks/ip_checks.h"
#include "rules/wireless/choice_list.h"
#include "rules/wireless/control_states.h"
#include "rules/wireless/wireless_lists.h"

// A device whose mode switch is at the AP position keeps its operation mode.
bool ModeSwitchAllowsBridge(uint8_t modeBtnStatus);
inline constexpr const char* kModeSwitchMessage = TextKey(
    "The Mode Switch is at AP position, please switch it to Off position to modify to other "
    "operating mode.");

// The security step's fields; texts UTF-8 as typed.
struct BridgeLinkValues {
  std::string ssid;
  int channel = kAutoChannel;
  int secureMode = kSecurityNone;  // None or one of the pre-shared key modes
  int cipher = kCipherAes;         // used by the pre-shared key modes
  std::string key;
};

// What the security step shows for a chosen access point.
struct BridgeLinkChoices {
  std::string ssid;
  ChoiceList channels;
  ChoiceList securityModes;
  int cipher = kCipherAes;
  // The access point's security can be joined; otherwise the step explains
  // why not (UnjoinableMessage) and goes no further.
  bool joinable = true;
};

// "None", "WPA-PSK", "WPA2-PSK", "Mixed WPA/WPA2-PSK"; another mode selects
// None.
ChoiceList BridgeSecurityModeList(int current);
// The Wireless tab's channel list for the device's country, band and
// bandwidth, with `channel` selected when offered, else Auto. A device whose
// country the table lacks is offered Auto alone.
ChoiceList BridgeChannelList(const ap_info_stu& device, int channel);
// The security step prefilled from the chosen access point: its SSID, its
// channel when the list offers it, and the mode and cipher of its scan
// security code (WPA-PSK takes AES for TKIP&AES). An access point the step
// cannot join leaves the lists at None and Auto.
BridgeLinkChoices BridgeLinkChoicesFor(const ap_info_stu& device, const ScanEntry& accessPoint);
// The values the choices select.
BridgeLinkValues SelectedLinkValues(const BridgeLinkChoices& choices);

// Why an access point with this scan security code cannot be joined, and
// what the user can do, in the loaded language.
std::string UnjoinableMessage(uint8_t scanSecurityCode);

// The security step's checks: the SSID check with the device's model, then
// for the pre-shared key modes the key check (the step keeps the key update
// interval at 0 and does not check it).
CheckResult CheckBridgeLink(const BridgeLinkValues& link, uint16_t apType);
// The IP step's checks: the IP settings check, then the device address
// change check against the addresses the store knows.
CheckResult CheckBridgeIp(const IpSettingsTexts& texts, const IpBytes& currentIp,
                          std::span<const std::string> storedIps);
// Static addressing with the five addresses (a blank one is 0.0.0.0) and
// restart flag 0. Run the check first.
IpBlock BridgeIpBlock(const IpSettingsTexts& texts);

struct BridgeSettings {
  MacBytes accessPoint{};
  BridgeLinkValues link;
  IpBlock ip;
};

// The device's record with its bridge block describing the link: station
// (bridge_work_mode 2) of the access point, on the channel, with the SSID
// and the security mode; for the pre-shared key modes also the cipher, the
// key and key update interval 0. The block's other bytes are the device's.
ap_info_stu BridgedRecord(const ap_info_stu& device, const BridgeSettings& settings);
// set_bridge: the bridge block of BridgedRecord, then the IP block.
CommandPayload BridgePayload(const ap_info_stu& device, const BridgeSettings& settings);
