#pragma once
// devicectl configure: its options, read into what the user asked to change
// (configure_plan.h makes the change of one device from them).
//
// Pure functions over plain values (the messages are English); any thread.

#include <array>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "cli/command_arguments.h"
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
