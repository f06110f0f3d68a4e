#pragma once
// A saved configuration put back onto a device, its own or another of the
// same model (a replacement): the device's record with the saved settings in
// place is filled into the management dialog's tabs, the tabs' checks run in
// the dialog's order against the addresses the store knows (so an address
// another known device holds is refused), and the dialog's save is built: only
// what differs, in its fixed order.
//
// Settings the device's operation mode does not let the dialog change stay
// as the device has them: the radio of a device that takes it from its access
// point, the channel of one that takes it from its uplink, the VLAN outside
// AP mode. Addresses saved from a device on DHCP are not made static on
// another. The bridge wizard's link is kept in the file but not sent: it
// pairs the device anew, which is the wizard's work after a site survey.
//
// Pure functions over plain values (the messages are English); any thread.

#include <set>
#include <span>
#include <string>
#include <vector>

#include "model/ap_info_stu.h"
#include "operations/configuration_backup.h"
#include "operations/management_save.h"

// Why saved settings stay as the device has them.
enum class KeptBecause {
  kSavedWithDhcp,         // addresses saved from a device on DHCP
  kRadioFromAccessPoint,  // the device's mode takes its radio from its access point
  kChannelFromUplink,     // the device's mode takes its channel from its uplink
  kVlanOnlyInApMode,      // the VLAN is set only in AP mode
  kBridgeLinkPairedAnew   // the bridge link is the wizard's, after a site survey
};

struct KeptSettings {
  BackupGroup group;
  KeptBecause reason;
  std::vector<std::string> fields;  // the ap_info columns, in record order
};

struct RestorePlan {
  // Why nothing may be sent: another model, or the first failing check.
  // Empty when the save can go.
  std::string failure;
  ManagementConfiguration configuration;
  // The columns whose saved value differs from the device's and was put in;
  // a field outside them that changes does so because the dialog does not
  // offer the device's value.
  std::set<std::string> restoredFields;
  // Saved settings that differ from the device's but stay as the device has
  // them, by group in record order; and the same in English, one a line.
  std::vector<KeptSettings> kept;
  std::vector<std::string> keptNotes;
};

RestorePlan PlanRestore(const ConfigurationBackup& backup, const DeviceTarget& target,
                        const ap_info_stu& device, std::span<const std::string> storedIps);
