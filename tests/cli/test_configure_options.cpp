// devicectl configure without devices: the options it takes (a value an
// option does not take is bad usage), the values the management dialog would
// not offer a device and the fields it greys (refused), the tabs' checks in
// the dialog's order, and what the save then sends.

#include <gtest/gtest.h>

#include <sstream>

#include "cli/configure_changes.h"
#include "cli/configure_options.h"
#include "cli/configure_plan.h"
#include "protocol/datagram.h"
#include "tests/samples/sample_management_device.h"

namespace {

const std::vector<std::string> kStoredIps = {"10.77.1.5", "10.77.1.6"};

// Runs both stages a command line goes through. The option check runs only when the generic parse
// succeeds, and the messages from either stage end up in `error`.
bool Parse(const std::vector<std::string>& args, ConfigureOptions& options, std::string& error) {
  ParsedArguments parsed;
  std::ostringstream err;
  const bool ok = ParseArguments(args, kConfigureValueOptions, "", parsed, err) &&
                  ParseConfigureOptions(parsed, options, err);
  error = err.str();
  return ok;
}

// A parse failure fails the test but still plans with whatever options were filled in, so later
// cases keep running.
ConfigurePlan Plan(const ap_info_stu& device, const std::vector<std::string>& args) {
  ConfigureOptions options;
  std::string error;
  EXPECT_TRUE(Parse(args, options, error)) << error;
  return PlanConfigure(TargetOf(device), device, options, kStoredIps);
}

// The lines a save of `args` prints for the device.
std::vector<std::string> ChangeLines(const ap_info_stu& device,
                                     const std::vector<std::string>& args) {
  ConfigureOptions options;
  std::string error;
  EXPECT_TRUE(Parse(args, options, error)) << error;
  const ConfigurePlan plan = PlanConfigure(TargetOf(device), device, options, kStoredIps);
  // Every save checked here must pass planning; the lines come in the order ConfigureChanges
  // returns them.
  EXPECT_EQ(plan.failure, "");
  std::vector<std::string> lines;
  for (const FieldChange& change : ConfigureChanges(device, plan.configuration, options)) {
    lines.push_back(ChangeLine(change));
  }
  return lines;
}

// 2.4 GHz, 11b/g/n at 40 MHz on channel 6 (extension above: 10), China.
ap_info_stu TwoFour() { return SampleManagementDevice(1, 0); }
// 5 GHz, 11a/n at 40 MHz on channel 149, China.
ap_info_stu Five(uint16_t model = 6) { return SampleManagementDevice(model, 1); }
// Takes the device by value, so each case changes its own copy of the sample.
ap_info_stu InMode(ap_info_stu device, uint8_t workMode) {
  device.work_mode = workMode;
  return device;
}

// Gives the message types in the order ManagementMessages returns them, which the save tests
// compare.
std::vector<uint16_t> Types(const ManagementConfiguration& configuration) {
  std::vector<uint16_t> types;
  for (const ManagementMessage& message : ManagementMessages(configuration)) {
    types.push_back(message.type);
  }
  return types;
}

TEST(ConfigureOptions, ValuesAnOptionDoesNotTakeAreBadUsage) {
  // Each value here is malformed for its option rather than unsupported by a device, so parsing
  // itself must fail; for example, --vlan takes the word on, not a number.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--security", "wpa3"},    {"--hide-ssid", "yes"},
           {"--power", "2x"},         {"--power", "-5"},
           {"--channel", "0"},        {"--channel", "256"},
           {"--ext-channel", "auto"}, {"--bandwidth", "25"},
           {"--bandwidth", "40MHz"},  {"--wireless-mode", "11x"},
           {"--cipher", "aes-tkip"},  {"--radius-cipher", "tkip-aes"},
           {"--wep-default", "5"},    {"--wep-format2", "bin"},
           {"--vlan-id", "1a"},       {"--vlan", "1"},
           {"--schedule", "mon@3"},   {"--schedule", "monday@03:30"},
           {"--schedule", "mon,fri"}, {"--schedule", "mon@3a:30"},
           {"--frequency", "5"},
       }) {
    ConfigureOptions options;
    std::string error;
    EXPECT_FALSE(Parse(args, options, error)) << args[0] << " " << args[1];
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
  }
}

TEST(ConfigureOptions, RefusesWhatTheDialogWouldNotOffer) {
  ap_info_stu noTkipAes = TwoFour();
  // Secure mode 2 is WPA-PSK, as in the odd device further down. With cipher code 0 in place of
  // the sample's tkip-aes, a bare --key plans without failure.
  noTkipAes.secure_mode = 2;
  noTkipAes.wpapsk_auth_type = 0;
  struct Case {
    ap_info_stu device;
    std::vector<std::string> args;
    std::string failure;
  };
  // Each failure is matched as a substring, so a case may give only the start of a long message,
  // as the country case does with its list of offers.
  const std::vector<Case> cases = {
      {TwoFour(),
       {"--wireless-mode", "11a"},
       "wireless mode 11a is not offered for this device (offered: 11b, 11g, 11b/g, 11b/g/n)"},
      {Five(6), {"--wireless-mode", "11ac"}, "wireless mode 11ac is not offered"},
      {TwoFour(),
       {"--wireless-mode", "11b/g", "--bandwidth", "40"},
       "bandwidth 40 is not offered in wireless mode 11b/g (offered: 20)"},
      {TwoFour(),
       {"--wireless-mode", "11b/g"},
       "the device's bandwidth 40 is not offered in wireless mode 11b/g; give --bandwidth "
       "(offered: 20)"},
      {Five(), {"--bandwidth", "80"}, "bandwidth 80 is not offered in wireless mode 11a/n"},
      {Five(), {"--channel", "52"}, "channel 52 is not offered for CN, 5 GHz, bandwidth 40"},
      {Five(),
       {"--country", "it"},
       "the device's channel 149 is not offered for IT, 5 GHz, bandwidth 40; give --channel "
       "(offered: auto, 36, 40, 44, 48)"},
      {Five(), {"--country", "XX"}, "country XX is not in the country table (offered: AU, AR,"},
      {TwoFour(), {"--ext-channel", "3"}, "extension channel 3 is not offered (offered: 2, 10)"},
      {Five(), {"--ext-channel", "153"}, "--ext-channel is greyed"},
      {InMode(TwoFour(), 2), {"--ssid", "x"}, "--ssid cannot be set on a device in Station mode"},
      {InMode(TwoFour(), 3),
       {"--channel", "6"},
       "--channel cannot be set on a device in Universal Repeater mode"},
      {InMode(TwoFour(), 6), {"--country", "US"}, "--country cannot be set on a device in WISP"},
      {InMode(TwoFour(), 2), {"--vlan", "on"}, "VLAN can be set only on a device in AP mode"},
      {Five(1),
       {"--vlan", "on", "--pvid", "5"},
       "--pvid is not a VLAN field of the KT100 (offered: --vlan-id, --wlan-vlan)"},
      {Five(11), {"--lan3-vlan", "5"}, "--lan3-vlan is not a VLAN field of the KT1100"},
      {Five(10), {"--vlan-id", "5"}, "--vlan-id needs VLAN on (--vlan on)"},
      {TwoFour(),
       {"--security", "none", "--key", "12345678"},
       "--key applies to the security modes wpa-psk, wpa2-psk and mixed, not none"},
      {TwoFour(), {"--wep-key1", "abcde"}, "the WEP options apply to the security mode wep"},
      {TwoFour(), {"--radius-port", "1812"}, "the RADIUS options apply to the security modes"},
      {TwoFour(),
       {"--security", "wpa-psk", "--cipher", "tkip-aes"},
       "cipher tkip-aes is not offered with wpa-psk (offered: aes, tkip)"},
      {TwoFour(),
       {"--security", "wpa-psk"},
       "the device's cipher tkip-aes is not offered with wpa-psk; give --cipher (offered: aes, "
       "tkip)"},
  };
  for (const Case& c : cases) {
    const ConfigurePlan plan = Plan(c.device, c.args);
    // A refusal must leave the configuration empty, so nothing of a refused plan is sent.
    EXPECT_NE(plan.failure.find(c.failure), std::string::npos) << plan.failure;
    EXPECT_FALSE(plan.configuration.HasChanges());
  }
  // What a greyed mode still lets through, and a device whose own cipher fits.
  EXPECT_EQ(Plan(InMode(TwoFour(), 2), {"--power", "22"}).failure, "");
  EXPECT_EQ(Plan(InMode(TwoFour(), 6), {"--ssid", "uplink-2"}).failure, "");
  EXPECT_EQ(Plan(noTkipAes, {"--key", "87654321"}).failure, "");
}

TEST(ConfigureOptions, RunsTheTabsChecksInTheDialogsOrder) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Each case must fail with the dialog's own message text, spelling kept. The combined cases fix
  // the order of checks: an empty SSID is reported before an empty name, and an empty name before
  // a bad VLAN ID.
  const std::vector<Case> cases = {
      {{"--vlan", "on", "--vlan-id", "0"}, "VLAN range:1-4094"},
      {{"--schedule", "mon@24:00"}, "The time is error!"},
      {{"--schedule", "@03:30"}, "Please selectting the day that you want to reboot!"},
      {{"--ip", "10.77.1.6"}, "The ip address is already in use, please respecify!"},
      {{"--ip", "10.77.1.7", "--gateway", "10.78.0.1"},
       "Ip address and gateway address is not in the same subnet!"},
      {{"--power", "40"}, "Power value range:10-27"},
      {{"--key", "short"}, "Please enter a key for 8~63 ASCII characters or 8~64 HEX characters!"},
      {{"--ssid", "", "--vlan", "on", "--vlan-id", "0", "--name", ""},
       "The ssid can not be empty!"},
      {{"--name", "", "--vlan", "on", "--vlan-id", "0"}, "The device name can not be empty!"},
  };
  for (const Case& c : cases) {
    const ConfigurePlan plan = Plan(Five(10), c.args);
    EXPECT_EQ(plan.failure, c.message) << c.args[0];
    EXPECT_FALSE(plan.configuration.HasChanges());
  }
}

TEST(ConfigureOptions, SendsWhatTheDialogsSaveWould) {
  ConfigurePlan plan = Plan(Five(10), {});
  EXPECT_EQ(plan.failure, "");
  EXPECT_FALSE(plan.configuration.HasChanges());

  plan = Plan(Five(10), {"--ssid", "south-link", "--schedule", "mon,fri@03:30"});
  EXPECT_EQ(Types(plan.configuration),
            (std::vector<uint16_t>{kMsgSetWireless, kMsgSetRebootSchedule}));
  // The ChangeLines test shows the sample storing a restart time of 04:15. The schedule's third
  // field equals minutes after midnight: 03:30 gives 210 and 4:15 gives 255. "off" keeps 255 and
  // clears the first field.
  EXPECT_EQ(*plan.configuration.schedule, (RebootSchedule{1, 0x22, 210}));
  EXPECT_EQ(plan.configuration.device.mac, "02:00:00:00:00:05");

  EXPECT_EQ(*Plan(Five(10), {"--schedule", "everyday@4:15"}).configuration.schedule,
            (RebootSchedule{1, 0xfe, 255}));
  ap_info_stu scheduled = Five(10);
  // The restart_en flag is turned on, so "off" has a stored schedule to switch off.
  scheduled.restart_en = 1;
  EXPECT_EQ(*Plan(scheduled, {"--schedule", "off"}).configuration.schedule,
            (RebootSchedule{0, 0x80, 255}));

  // The dialog's restart flags: the VLAN change restarts, the address goes with it.
  plan = Plan(Five(10), {"--vlan", "on", "--vlan-id", "7", "--wlan-vlan", "8", "--pvid", "9",
                         "--lan-vlan", "10", "--lan3-vlan", "11", "--lan4-vlan", "12", "--ip",
                         "10.77.1.9", "--name", "mast-9"});
  EXPECT_EQ(plan.failure, "");
  const std::vector<ManagementMessage> messages = ManagementMessages(plan.configuration);
  // The messages follow the dialog's order (name, VLAN, IP), although the options gave the address
  // before the name.
  ASSERT_EQ(Types(plan.configuration),
            (std::vector<uint16_t>{kMsgSetName, kMsgSetVlan, kMsgSetIp}));
  // Model 10 gets the long VLAN payload. Its byte 2 carries the VLAN ID 7, byte 16 the --lan4-vlan
  // value 12, and its restart flag is set. Byte 4 of the IP message holds 9, the last part of
  // 10.77.1.9.
  EXPECT_EQ(messages[1].payload.size(), kSetVlanLongPayloadSize);
  EXPECT_EQ(messages[1].payload[2], 7);
  EXPECT_EQ(messages[1].payload[kVlanRestartFlagAt], 1);
  EXPECT_EQ(messages[1].payload[16], 12);
  EXPECT_EQ(messages[2].payload[4], 9);
  EXPECT_EQ(messages[2].payload[21], 0);

  // Radio choices as the dialog's lists make them.
  plan = Plan(TwoFour(), {"--ext-channel", "2"});
  ASSERT_TRUE(plan.configuration.wireless);
  // The block holds ap_info_stu bytes from rf_count onward, so a field's index is its offset minus
  // that of rf_count. Extension channel 2 is stored here as 0, not as the number 2.
  EXPECT_EQ((*plan.configuration.wireless)[offsetof(ap_info_stu, expand_channel) -
                                           offsetof(ap_info_stu, rf_count)],
            0);
  plan = Plan(Five(10),
              {"--wireless-mode", "11ac", "--bandwidth", "80", "--country", "us", "--channel", "36",
               "--security", "wpa", "--radius-ip", "10.77.0.2", "--radius-port", "1812",
               "--radius-key", "secret", "--radius-cipher", "aes-tkip"});
  EXPECT_EQ(plan.failure, "");
  ASSERT_TRUE(plan.configuration.wireless);
  const WirelessBlock& block = *plan.configuration.wireless;
  const auto at = [&](std::size_t offset) {
    return block[offset - offsetof(ap_info_stu, rf_count)];
  };
  EXPECT_EQ(at(offsetof(ap_info_stu, country_code)), 1);  // US
  EXPECT_EQ(at(offsetof(ap_info_stu, network_mode)), 2);
  EXPECT_EQ(at(offsetof(ap_info_stu, bandwidth)), 3);
  EXPECT_EQ(at(offsetof(ap_info_stu, channel)), 36);
  EXPECT_EQ(at(offsetof(ap_info_stu, secure_mode)), 5);
  EXPECT_EQ(at(offsetof(ap_info_stu, wpa_auth_type)), 2);
  EXPECT_EQ(at(offsetof(ap_info_stu, wpa_radius_ip) + 3), 2);
}

// Every field a save changes, old and new; those no option asked for are
// marked, and keys never show.
TEST(ConfigureChanges, ListEveryFieldTheSaveChangesAndMarkWhatWasNotAsked) {
  using Lines = std::vector<std::string>;
  // Everything the device holds is offered: only what was asked changes.
  EXPECT_EQ(ChangeLines(Five(10), {"--schedule", "mon,fri@03:30"}),
            (Lines{"restart_en: off -> on", "restart_type: sun -> mon,fri",
                   "restart_time: 04:15 -> 03:30"}));
  EXPECT_EQ(ChangeLines(Five(10), {}), Lines{});

  // Stored values the dialog does not offer: a wireless mode of the other
  // band, a bandwidth code it lacks, the TKIP&AES cipher with WPA-PSK, a
  // radio that is off. Asked for the schedule only, the save puts in what
  // its lists select instead.
  ap_info_stu odd = TwoFour();
  odd.network_mode = 3;  // 11n: a 5 GHz mode
  odd.bandwidth = 9;
  odd.secure_mode = 2;
  odd.wpapsk_auth_type = 2;
  odd.rf_en = 0;
  // The fields that were asked for come first, then the replaced stored values, each marked as not
  // asked. The extension channel resets to none although no option named it. restart_time is
  // absent because 04:15 is what the sample already stores.
  EXPECT_EQ(ChangeLines(odd, {"--schedule", "everyday@04:15"}),
            (Lines{"restart_en: off -> on", "restart_type: sun -> everyday",
                   "rf_en: off -> on  (not asked: stored value not offered)",
                   "network_mode: 3 -> 11b/g  (not asked: stored value not offered)",
                   "bandwidth: 9 -> 20  (not asked: stored value not offered)",
                   "expand_channel: 10 -> none  (not asked: stored value not offered)",
                   "wpapsk_auth_type: tkip-aes -> aes  (not asked: stored value not offered)"}));

  // Texts are quoted and escaped; a key shows only that it changes.
  ap_info_stu named = Five(10);
  // The stored name holds an escape byte and a control sequence; the change line must show the
  // byte as \e instead of writing it raw.
  SetAreaText(named.ap_name, named.ap_name_len, "mast\x1b[2J");
  EXPECT_EQ(ChangeLines(named, {"--name", "mast-6", "--key", "another-pass-phrase"}),
            (Lines{"ap_name: \"mast\\e[2J\" -> \"mast-6\"",
                   "wpapsk_key_value: ******** -> ******** (another key)"}));
}

}  // namespace
