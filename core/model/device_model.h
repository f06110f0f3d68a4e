#pragma once
// The models of device the program knows and what each can do: the one place
// where a model's name and its differences live. A code or a name not in the
// table is shown and treated as the first model, KT100.

#include <cstdint>
#include <span>
#include <string_view>

// The LAN ports whose VLAN set_vlan carries besides the management and WLAN
// VLANs; a model with any has the long set_vlan block.
enum class VlanLans : uint8_t { kNone, kOne, kThree };

struct DeviceModel {
  uint16_t code = 0;
  const char* name = "";
  // Names of letters, digits, '-' and '_' only; such a model has no
  // transparent bridge switch.
  bool strictNames = false;
  bool tdmaSwitch = false;
  // On 5 GHz only the bandwidths up to 40 MHz.
  bool narrowBandwidths = false;
  // 802.11ac: the 11ac mode, its wider bandwidths and the test country's channels.
  bool elevenAc = false;
  VlanLans vlanLans = VlanLans::kNone;

  bool HasTransparentBridgeSwitch() const { return !strictNames; }
  bool HasLongVlanBlock() const { return vlanLans != VlanLans::kNone; }
};

std::span<const DeviceModel> DeviceModels();
const DeviceModel& DeviceModelOf(uint16_t code);
const DeviceModel& DeviceModelNamed(std::string_view name);
