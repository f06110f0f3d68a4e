// devicectl bridge: the Bridge page's wizard without the window. One device
// becomes a station of an access point its own site survey sees.

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "cli/command_session.h"
#include "cli/command_table.h"
#include "i18n/language.h"
#include "operations/bridge_operation.h"
#include "operations/site_survey.h"
#include "protocol/datagram.h"
#include "rules/bridge/bridge_settings.h"
#include "rules/bridge/survey_list.h"
#include "rules/checks/address_rules.h"
#include "rules/checks/utf16_text.h"
#include "store/sql_management.h"
#include "util/log.h"

namespace {

// Survey time used when --seconds is absent, because ReadNumber leaves the value alone when the
// option is missing; a given value must be from 1 to 3600.
constexpr int kDefaultSurveySeconds = 30;

// Pairs an option word with the constant it selects. ReadNamed compares the words exactly, so
// "AES" is refused where "aes" is taken.
struct NamedValue {
  const char* name;
  int value;
};
// The words --security accepts, in the order the error message lists them.
constexpr NamedValue kSecurityNames[] = {{"none", kSecurityNone},
                                         {"wpa-psk", kSecurityWpaPsk},
                                         {"wpa2-psk", kSecurityWpa2Psk},
                                         {"mixed", kSecurityMixedPsk}};
// The words --cipher accepts, in the order the error message lists them.
constexpr NamedValue kCipherNames[] = {
    {"aes", kCipherAes}, {"tkip", kCipherTkip}, {"tkip-aes", kCipherTkipAes}};

// The address options in the IP step's order.
constexpr std::array<const char*, 5> kAddressOptions = {"--ip", "--mask", "--gateway", "--dns1",
                                                        "--dns2"};

// What the options ask for; an option not given leaves its value to the
// wizard's prefill.
struct BridgeRequest {
  // The access point's MAC in NormalisedMac's lower-case, colon-separated form, compared as text
  // with MacText of each survey entry.
  std::string accessPoint;
  int surveySeconds = kDefaultSurveySeconds;
  // Each optional stays empty when its option was not given, and LinkValues then keeps the access
  // point's prefill for that field.
  std::optional<std::string> ssid;
  std::optional<int> channel;
  std::optional<int> security;
  std::optional<int> cipher;
  std::optional<std::string> key;
  // Slot i belongs to kAddressOptions[i]. An empty slot means the device's current address is
  // used; an empty string given on the command line is kept and reaches the checks as a blank.
  std::array<std::optional<std::string>, kAddressOptions.size()> addresses;
};

// Unlike ParsedArguments::Value, this tells an option given as "" apart from one not given, and
// the address and key options rely on that difference.
std::optional<std::string> Given(const ParsedArguments& arguments, const char* option) {
  const auto found = arguments.values.find(option);
  if (found == arguments.values.end()) return std::nullopt;
  return found->second;
}

// Sets value from the word given for option and returns true; it also returns true, with value
// untouched, when the option is absent. For an unknown word it lists every accepted word, e.g.
// "--cipher takes aes tkip tkip-aes, not 'ccmp'", and returns false.
bool ReadNamed(const ParsedArguments& arguments, const char* option,
               std::span<const NamedValue> names, std::optional<int>& value, std::ostream& err) {
  const std::optional<std::string> text = Given(arguments, option);
  if (!text) return true;
  for (const NamedValue& named : names) {
    if (*text == named.name) {
      value = named.value;
      return true;
    }
  }
  err << "devicectl: " << option << " takes";
  for (const NamedValue& named : names) err << " " << named.name;
  err << ", not '" << *text << "'\n";
  return false;
}

// Problems of the command line itself: exit status 2, nothing opened.
bool ReadRequest(const CommandCall& call, BridgeRequest& request) {
  const ParsedArguments& arguments = call.arguments;
  // A missing --ap comes back from Value as "", which NormalisedMac refuses for its length, so a
  // missing and a malformed address get the same message.
  const std::optional<std::string> accessPoint = NormalisedMac(arguments.Value("--ap"));
  if (!accessPoint) {
    call.err << "devicectl: bridge needs --ap with the access point's MAC address\n";
    return false;
  }
  request.accessPoint = *accessPoint;
  if (!ReadNumber(arguments, "--seconds", 1, 3600, request.surveySeconds, call.err)) return false;
  request.ssid = Given(arguments, "--ssid");
  request.key = Given(arguments, "--key");
  // "auto" is the only non-numeric channel and maps to kAutoChannel. Any other text must be a
  // number from 1 to 255; ReadNumber rereads the same option, so number changes only when the text
  // parses.
  if (const std::optional<std::string> channel = Given(arguments, "--channel")) {
    int number = kAutoChannel;
    if (*channel != "auto" && !ReadNumber(arguments, "--channel", 1, 255, number, call.err)) {
      return false;
    }
    request.channel = number;
  }
  if (!ReadNamed(arguments, "--security", kSecurityNames, request.security, call.err) ||
      !ReadNamed(arguments, "--cipher", kCipherNames, request.cipher, call.err)) {
    return false;
  }
  // Checked only when both options are given; a security mode given alone gets its cipher in
  // LinkValues.
  if (request.security == kSecurityWpaPsk && request.cipher == kCipherTkipAes) {
    call.err << "devicectl: wpa-psk takes --cipher aes or tkip\n";
    return false;
  }
  // The index ties each option to its request slot here and, in RunBridge, to the device record's
  // address in the same position.
  for (std::size_t i = 0; i < kAddressOptions.size(); ++i) {
    request.addresses[i] = Given(arguments, kAddressOptions[i]);
    // What reaches the device is what the checks saw: an address, or blank.
    if (request.addresses[i] && !request.addresses[i]->empty() &&
        !ParseAddressText(Utf8ToUtf16(*request.addresses[i]))) {
      call.err << "devicectl: " << kAddressOptions[i] << " needs an IPv4 address, not '"
               << *request.addresses[i] << "'\n";
      return false;
    }
  }
  return true;
}

// The security step's values: the prefill from the access point, then the
// options. False, with the reason printed, when the options ask for what
// the step would not offer.
bool LinkValues(const BridgeRequest& request, const ap_info_stu& device,
                const ScanEntry& accessPoint, BridgeLinkValues& link, std::ostream& err) {
  // The choices come from the device and the surveyed entry. An entry the device cannot join ends
  // the command here, before any option is applied.
  const BridgeLinkChoices choices = BridgeLinkChoicesFor(device, accessPoint);
  if (!choices.joinable) {
    err << "devicectl: " << UnjoinableMessage(accessPoint.secure_mode) << "\n";
    return false;
  }
  // Starts from the prefill and then overwrites only the fields whose options were given.
  link = SelectedLinkValues(choices);
  if (request.ssid) link.ssid = *request.ssid;
  if (request.key) link.key = *request.key;
  if (request.channel) {
    // The list is built for the requested channel and then asked whether it offers that channel.
    // kAutoChannel from "auto" goes through the same test.
    if (!BridgeChannelList(device, *request.channel).Offers(*request.channel)) {
      err << "devicectl: channel " << *request.channel
          << " is not offered for the device's country, band and bandwidth\n";
      return false;
    }
    link.channel = *request.channel;
  }
  if (request.security) link.secureMode = *request.security;
  // Without a cipher of its own, WPA-PSK turns the access point's TKIP&AES
  // into AES, as the step's buttons do.
  link.cipher = request.cipher.value_or(CipherForMode(link.secureMode, link.cipher));
  return true;
}

// Works in this order: command line checks (exit 2, nothing opened), device opening and search,
// the mode-switch check, the survey, the link and address checks, the send, and the wait for a
// final status.
int RunBridge(const CommandCall& call) {
  std::vector<std::string> macs;
  if (!ReadMacs(call.arguments.positional, macs, call.err)) return kExitUsage;
  // The wizard works on one device at a time, so any count but one is bad usage.
  if (macs.size() != 1) {
    call.err << "devicectl: bridge takes one MAC address\n";
    return kExitUsage;
  }
  BridgeRequest request;
  if (!ReadRequest(call, request)) return kExitUsage;

  CDeviceCommand command(call);
  if (!command.Open(macs)) return command.ExitStatus();
  // Open succeeded but Resolve dropped the device, as unknown, unreadable or unreachable, and has
  // already printed that device's line.
  if (command.targets().empty()) return kExitFailure;
  CCommandSession& session = command.session();
  const CommandTarget& target = command.targets().front();
  const DeviceTarget& device = target.device;
  const ap_info_stu& record = target.record;
  // Checked from the stored record before the survey, so a device whose mode switch rules out
  // bridging is never asked to scan.
  if (!ModeSwitchAllowsBridge(record.mode_btn_status)) {
    call.err << "devicectl: " << TranslateText(kModeSwitchMessage) << "\n";
    return kExitFailure;
  }

  // A stop passed in through session.stop() can end the survey before surveySeconds have passed.
  const SiteSurveyResult survey = RunSiteSurvey(
      session.engine(), session.store(), device,
      {std::chrono::seconds(request.surveySeconds), kScanSortSignal, false}, session.stop());
  // Only a survey that was not sent fails here. A sent survey with no entries fails at the lookup
  // below instead.
  if (!survey.sent) {
    session.PrintResult(device, "not sent");
    return kExitFailure;
  }
  // Takes the first entry whose MAC text matches; any later entry for the same MAC is ignored.
  const auto seen =
      std::find_if(survey.entries.begin(), survey.entries.end(),
                   [&](const ScanEntry& e) { return MacText(e.mac) == request.accessPoint; });
  if (seen == survey.entries.end()) {
    call.err << "devicectl: the survey of " << device.mac << " did not see " << request.accessPoint
             << "\n";
    return kExitFailure;
  }

  BridgeSettings settings;
  // Copies the entry's MAC bytes, not its text, into the settings sent to the device.
  std::copy(std::begin(seen->mac), std::end(seen->mac), settings.accessPoint.begin());
  if (!LinkValues(request, record, *seen, settings.link, call.err)) return kExitFailure;
  // The device's stored addresses in kAddressOptions order, so with no --gateway, slot 2 falls
  // back to record.ip_gateway.
  const std::array<const uint8_t*, kAddressOptions.size()> current = {
      record.ip, record.ip_mask, record.ip_gateway, record.ip_dns1, record.ip_dns2};
  std::array<std::u16string, kAddressOptions.size()> addresses;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    // A given option wins even when it is an empty string, which then stays blank rather than
    // falling back.
    addresses[i] = Utf8ToUtf16(request.addresses[i].value_or(IpText(current[i])));
  }
  const IpSettingsTexts texts{addresses[0], addresses[1], addresses[2], addresses[3], addresses[4]};
  std::vector<std::string> storedIps;
  // A store that cannot be read is logged and treated as holding no addresses, so the check still
  // runs instead of the command ending.
  if (const Status read = session.store().GetAllIps(storedIps); !read) {
    LogWarning(read, "cannot read the addresses of the stored devices");
    storedIps.clear();
  }
  IpBytes currentIp{};
  std::copy(std::begin(record.ip), std::end(record.ip), currentIp.begin());
  // The address check runs only after the link check passes, so at most one problem is printed.
  CheckResult check = CheckBridgeLink(settings.link, record.ap_type);
  if (check.passed) check = CheckBridgeIp(texts, currentIp, storedIps);
  if (!check.passed) {
    call.err << "devicectl: " << MessageText(check) << "\n";
    return kExitFailure;
  }
  // Built only from address texts that have just passed CheckBridgeIp.
  settings.ip = BridgeIpBlock(texts);

  CDeviceEngine& engine = session.engine();
  // The count taken before the send lets the wait tell this command's answer from earlier answers
  // to the same message.
  const std::size_t before = engine.Acknowledgements(device.mac, kMsgSetBridge);
  if (!SendBridge(engine, session.store(), device, record, settings, session.stop())) {
    session.PrintResult(device, "not sent");
    return kExitFailure;
  }
  // The store's status is written right after the answer is counted.
  const auto status = [&] { return session.store().GetDeviceStatus(device.mac); };
  // Waits up to AnswerTime for both a new acknowledgement and a final bridge status. An
  // acknowledgement alone is not enough, since the status may still be the old one.
  session.WaitUntil(
      [&] {
        return engine.Acknowledgements(device.mac, kMsgSetBridge) > before &&
               (status() == kStatusBridgeSuccess || status() == kStatusBridgeFail);
      },
      session.AnswerTime());
  // Evaluated again after the wait, because WaitUntil's false also covers a timeout or a stop. An
  // answer that leaves any status other than success is reported as refused.
  const bool answered = engine.Acknowledgements(device.mac, kMsgSetBridge) > before;
  const bool bridged = answered && status() == kStatusBridgeSuccess;
  session.PrintResult(device, !answered ? "no answer"
                              : bridged ? "station of " + request.accessPoint
                                        : "refused");
  return bridged ? kExitSuccess : kExitFailure;
}

}  // namespace

// The command's entry, listed in command_table.cpp's kCommands. Its usage lists --search-seconds
// while its option list does not, because RunCommand and CommandHelp add that option for commands
// that search first.
const DevicectlCommand kBridgeCommand = {
    "bridge",
    "bridge MAC --ap AP_MAC [...]",
    "make a device a station of an access point",
    "Usage: devicectl bridge MAC --ap AP_MAC [--ssid TEXT] [--channel N|auto]\n"
    "                 [--security none|wpa-psk|wpa2-psk|mixed] [--cipher aes|tkip|tkip-aes]\n"
    "                 [--key TEXT] [--ip A] [--mask M] [--gateway G] [--dns1 D] [--dns2 D]\n"
    "                 [--seconds N] [--search-seconds N]\n"
    "Makes the device a station of the access point AP_MAC, as the Bridge page's\n"
    "wizard does. Refused while the device's mode switch is at the AP position.\n"
    "The device first scans (at most N seconds, default 30) and must see the\n"
    "access point. SSID, channel, security and cipher start from what the scan\n"
    "reports, the addresses from the device's own; the options replace them. The\n"
    "pre-shared key modes need --key. Access points using WEP or enterprise\n"
    "security cannot be joined. Succeeds when the device reports \"Bridge success\".\n",
    "--ap --ssid --channel --security --cipher --key --ip --mask --gateway --dns1 --dns2 "
    "--seconds",
    "",
    true,
    RunBridge,
};
