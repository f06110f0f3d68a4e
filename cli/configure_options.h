#pragma once
// devicectl configure: its options, read into what the user asked to change,
// and the plan for one device: the device management dialog's four tabs
// filled from the device's record with the options put in the way the
// dialog's controls would take them, the values the dialog would not offer
// refused, the tabs' checks run in the dialog's order, and what the dialog's
// save would send.
//
// Pure functions over plain values (the messages are English); any thread.

#include <array>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "cli/command_arguments.h"
#include "operations/management_save.h"
#include "rules/management/reboot_schedule_settings.h"
#include "rules/management/vlan_settings.h"

// The options that take a value, separated by blanks.
extern const char kConfigureValueOptions[];

struct ScheduleOption {
  bool enabled = false;
  std::array<bool, kWeekDays> days{};
  bool everyday = false;
  std::string hour;
  std::string minute;
};

// What was asked; an absent value keeps what the device has. Texts are UTF-8
// as given; numeric fields hold digits only; words are already the values or
// the list keys they name.
struct ConfigureOptions {
  std::optional<std::string> name;
  std::optional<std::string> ip, mask, gateway, primaryDns, secondaryDns;

  std::optional<std::string> ssid;
  std::optional<bool> hideSsid;
  std::optional<std::string> wirelessMode;  // the mode list's key: "11b/g/n"
  std::optional<std::string> bandwidth;     // the bandwidth list's key: "40MHz", "Auto"
  std::optional<std::string> country;       // a country code, any letter case
  std::optional<int> channel;               // 0 for auto
  std::optional<int> extensionChannel;      // the secondary channel's number
  std::optional<std::string> power;
  std::optional<int> security;
  std::optional<int> cipher;
  std::optional<std::string> key, keyInterval;
  std::optional<int> wepAuth, wepDefaultKey;
  std::array<std::optional<std::string>, 4> wepKeys;
  std::array<std::optional<int>, 4> wepFormats;
  std::optional<std::string> radiusServer, radiusPort, radiusKey, radiusKeyInterval;
  std::optional<int> radiusCipher;

  std::optional<bool> vlan;
  std::array<std::optional<std::string>, kVlanFieldCount> vlanIds;  // by VlanField

  std::optional<ScheduleOption> schedule;
};

// Reads the options of `parsed`; false, with one line on `err`, for a value
// that is not one the option takes (bad usage).
bool ParseConfigureOptions(const ParsedArguments& parsed, ConfigureOptions& options,
                           std::ostream& err);

struct ConfigurePlan {
  // Why nothing is sent: a value the dialog would not offer or a field it
  // greys, or the first failing check's message. Empty when the save can go.
  std::string failure;
  // What the save sends; nothing changed when it has no changes.
  ManagementConfiguration configuration;
};

// The plan for one device from its stored record; storedIps is what the
// store's GetAllIps returned.
ConfigurePlan PlanConfigure(const DeviceTarget& target, const ap_info_stu& device,
                            const ConfigureOptions& options,
                            std::span<const std::string> storedIps);
