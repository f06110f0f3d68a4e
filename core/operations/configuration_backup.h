#pragma once
// A device's configuration saved to a file and read back: JSON with the
// format's name and version, the model, the firmware version, the MAC and
// every setting the management dialog and the bridge wizard edit, keys in
// clear, each under its ap_info column name (the bridge link's security
// under bridge_secure_mode, bridge_wpapsk_auth_type and
// bridge_wpapsk_key_value).
//
// The reader takes files a user may have edited, damaged or swapped: it
// refuses anything that is not exactly such a file, a newer format version
// first, with the reason. Whether the settings suit a device is the
// restore's business.
//
// Pure functions over plain values; any thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "model/ap_info_stu.h"
#include "util/status.h"

inline constexpr std::string_view kBackupFormatName = "device-configuration";
inline constexpr int kBackupFormatVersion = 1;

// Which save of the device takes a setting.
enum class BackupGroup {
  kAddress,    // the IP tab's addresses
  kName,       // the IP tab's name
  kSchedule,   // the reboot schedule tab
  kRadio,      // Wireless tab: locked in the modes that take it from their access point
  kChannel,    // Wireless tab: locked also in the modes that take it from their uplink
  kWireless,   // Wireless tab: never locked
  kVlan,       // the VLAN tab
  kBridgeLink  // the bridge wizard's link to its access point
};

struct BackupField {
  enum class Kind { kNumber, kIp, kText, kMac };

  const char* name;  // the ap_info column
  BackupGroup group;
  Kind kind;
  std::size_t offset;            // in ap_info_stu
  std::size_t size;              // bytes of the field, or of the text's area
  std::size_t lengthOffset = 0;  // a text's length byte
};

// The saved settings in record order.
std::span<const BackupField> BackupFields();

struct ConfigurationBackup {
  int formatVersion = kBackupFormatVersion;
  uint16_t model = 0;
  std::string firmwareVersion;
  std::string mac;  // as the record keys it: lower-case, colon-separated
  // The saved fields; every other byte is zero.
  ap_info_stu settings{};
};

ConfigurationBackup BackupOf(const ap_info_stu& device);
std::string BackupJson(const ConfigurationBackup& backup);
Result<ConfigurationBackup> ParseBackupJson(std::string_view text);
