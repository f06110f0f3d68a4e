#pragma once
// Text forms of the Device record's coded fields, and the address texts.
// The same texts are written into the store's text columns, shown in the grids
// and matched by the list filter. Translated forms use the current language.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Status codes of ap_status. kAnnounced marks devices seen only by an
// announcement; it is never stored.
enum DeviceStatus : int {
  kStatusOutline = 0,
  kStatusOnline = 1,
  kStatusBridgeSuccess = 2,
  kStatusBridgeFail = 3,
  kStatusRestarting = 4,
  kStatusReseting = 5,
  kStatusUpgradeWait = 6,
  kStatusUpgrading = 7,
  kStatusUpgradeSuccess = 8,
  kStatusUpgradeFail = 9,
  kStatusAnnounced = 10,
};

// Operation modes of work_mode that the rules single out.
inline constexpr uint8_t kWorkModeStation = 2;
inline constexpr uint8_t kWorkModeRepeater = 3;  // Universal Repeater
inline constexpr uint8_t kWorkModeWisp = 6;

std::string ModelText(uint16_t code);
uint16_t ModelCode(std::string_view name);
// Whether the device's transparent bridge can be switched: its model has the
// switch and its operation mode is not one of 4 to 7, which have none.
bool CanSetTransparentBridge(uint16_t model, int workMode);

std::string StatusText(int code);
std::string WorkModeText(int code);
std::string SecureModeText(int code);
std::string ChannelText(int channel);
std::string UpTimeText(uint32_t seconds);
// What a switch column shows for a device without that switch; not translated.
inline constexpr const char* kNotApplicableText = "N/A";
std::string TransparentBridgeText(uint16_t model, int workMode, int on);
std::string TdmaText(uint16_t model, int on);
// Where the device's mode switch stands (mode_btn_status): "Off" (0),
// "Station" (2), else "AP", the position that keeps the operation mode.
std::string ModeSwitchText(int position);

using IpBytes = std::array<uint8_t, 4>;
using MacBytes = std::array<uint8_t, 6>;

std::string IpText(const uint8_t ip[4]);
IpBytes ParseIpText(std::string_view text);
// Writes the address into a record's four-byte field, as ParseIpText reads it.
void SetIpText(uint8_t ip[4], std::string_view text);
std::string MacText(const uint8_t mac[6]);
MacBytes ParseMacText(std::string_view text);

// The address as a number with the first octet most significant, so that
// ordering by it orders addresses as they are read.
uint32_t IpNumber(const uint8_t ip[4]);
