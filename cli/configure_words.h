#pragma once
// The words of devicectl configure that both the reading of its options and
// the plan name: the security modes, the VLAN options, the bandwidths.

#include <string>
#include <string_view>
#include <vector>

#include "rules/management/vlan_settings.h"

struct Word {
  std::string_view word;
  int value;
};

inline constexpr Word kSecurityWords[] = {{"none", 0},  {"wep", 1}, {"wpa-psk", 2}, {"wpa2-psk", 3},
                                          {"mixed", 4}, {"wpa", 5}, {"wpa2", 6}};

// The option of each VLAN field, by VlanField.
inline constexpr const char* kVlanOptions[kVlanFieldCount] = {
    "--vlan-id", "--wlan-vlan", "--pvid", "--lan-vlan", "--lan3-vlan", "--lan4-vlan"};

// The bandwidth list's key of a bandwidth word, and back.
inline std::string BandwidthKey(const std::string& word) {
  return word == "auto" ? "Auto" : word + "MHz";
}
inline std::string BandwidthWord(const std::string& key) {
  return key == "Auto" ? "auto" : key.substr(0, key.find("MHz"));
}

inline std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}
