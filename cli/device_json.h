#pragma once
// JSON forms of devices and adapters for devicectl --json. A device becomes
// one object keyed by the ap_info column names, with the values the store
// writes into those columns, except that the texts are English (the switch
// columns say "On", "Off" or "N/A") and the keys are masked unless asked for.

#include <string>
#include <string_view>

#include "model/ap_info_stu.h"
#include "model/host_nics_info.h"
#include "model/scan_entry.h"

// A JSON string literal; invalid UTF-8 is repaired first.
std::string JsonString(std::string_view text);
// What a key column shows unless the keys are asked for; an empty key stays
// empty, so that "no key" still shows.
inline constexpr const char* kMaskedKey = "********";

// A device's status as devicectl lists it: the status text, and "Announced"
// for a device that announced itself but has not yet sent its report.
std::string ListedStatusText(int status);

struct DeviceJsonOptions {
  bool showKeys = false;  // the WPA-PSK, WEP and RADIUS keys in clear
};
std::string DeviceJson(const ap_info_stu& device, const DeviceJsonOptions& options = {});
std::string AdapterJson(const HostNicsInfo& adapter);
// A neighbour of a site survey, keyed by the ap_other_info column names, and
// secure_mode_str, the text of its scan security code.
std::string ScanEntryJson(const ScanEntry& entry);
