#pragma once
// Payloads of the commands sent to one device: configuration (set_ip,
// set_wireless, set_reboot_schedule, set_bridge, set_name, set_vlan, the two
// switches) and control (upgrade). Each is a slice of a Device record that a
// form has edited, or built from the form's values; the record's unnamed bytes
// travel back unchanged. reboot, factory_reset, upgrade_query and site_survey
// carry no payload. Pure functions, any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "model/ap_info_stu.h"
#include "model/device_text.h"

using CommandPayload = std::vector<uint8_t>;

inline constexpr std::size_t kSetIpPayloadSize = 22;
inline constexpr std::size_t kSetWirelessPayloadSize = 328;
inline constexpr std::size_t kSetRebootSchedulePayloadSize = 4;
inline constexpr std::size_t kSetBridgePayloadSize = 326;
inline constexpr std::size_t kSetNamePayloadSize = 33;
inline constexpr std::size_t kSetVlanShortPayloadSize = 10;
inline constexpr std::size_t kSetVlanLongPayloadSize = 22;
inline constexpr std::size_t kSwitchPayloadSize = 12;
inline constexpr std::size_t kUpgradePayloadSize = 268;
// The name area of upgrade is 260 bytes, but its length byte counts to 255.
inline constexpr std::size_t kUpgradeNameMax = 255;

// The IP block of set_ip and set_bridge (record offsets 32..53).
struct IpBlock {
  uint8_t ip_mode = 0;
  IpBytes ip{};
  IpBytes mask{};
  IpBytes gateway{};
  IpBytes dns1{};
  IpBytes dns2{};
  uint8_t restart_flag = 0;

  bool operator==(const IpBlock&) const = default;
};

IpBlock IpBlockOf(const ap_info_stu& device);
// The block the multi-device IP form gives each device: static addressing,
// restart flag 1.
IpBlock MultiDeviceIpBlock(const IpBytes& ip, const IpBytes& mask, const IpBytes& gateway,
                           const IpBytes& dns1, const IpBytes& dns2);

CommandPayload SetIpPayload(const IpBlock& block);

// The wireless block: record 124..451 (rf_count .. the byte after
// ssid_count) as the record holds it, texts in the local code page.
using WirelessBlock = std::array<uint8_t, kSetWirelessPayloadSize>;
WirelessBlock WirelessBlockOf(const ap_info_stu& device);
// The block with the SSID converted for the device and cut to 32 bytes.
CommandPayload SetWirelessPayload(const WirelessBlock& block);
CommandPayload SetWirelessPayload(const ap_info_stu& device);
CommandPayload SetRebootSchedulePayload(const ap_info_stu& device);

// The reboot schedule (record 120..123): on or off, the days (Monday 0x02 to
// Sunday 0x80) and the time in minutes after midnight.
struct RebootSchedule {
  uint8_t enabled = 0;
  uint8_t days = 0;
  uint16_t minutes = 0;

  bool operator==(const RebootSchedule&) const = default;
};
RebootSchedule RebootScheduleOf(const ap_info_stu& device);
CommandPayload SetRebootSchedulePayload(const RebootSchedule& schedule);
// The bridge block (record 452..755, bridge SSID converted) and the IP block.
CommandPayload SetBridgePayload(const ap_info_stu& device, const IpBlock& ip);
// The name converted for the device, cut to 32 bytes at a character boundary.
CommandPayload SetNamePayload(std::string_view localName);
// Record 756..765, or 756..777 for the models with the long block (their
// LAN ports' VLANs, device_model.h); byte 8 is the restart flag: 1 when the
// same save also sends set_ip.
CommandPayload SetVlanPayload(const ap_info_stu& device, bool alsoSetsIp);
// The whole VLAN section, record 756..777, whatever the model; set_vlan
// carries its first 10 or all 22 bytes by the model.
using VlanSection = std::array<uint8_t, kSetVlanLongPayloadSize>;
inline constexpr std::size_t kVlanRestartFlagAt = 8;
VlanSection VlanSectionOf(const ap_info_stu& device);
CommandPayload SetVlanPayload(const VlanSection& section, uint16_t apType, bool alsoSetsIp);
CommandPayload SetTransparentBridgePayload(bool on);
CommandPayload SetTdmaPayload(bool on);
// Nothing when the file name does not fit its length byte.
std::optional<CommandPayload> UpgradePayload(std::string_view fileName, uint32_t fileSize);
