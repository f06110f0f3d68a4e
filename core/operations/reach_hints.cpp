/*
 * Builds the hint sentences shown when a device cannot be found or reached. Each is a translated
 * text, filled with an address, a list of cards or a list of ports where the text has a place for
 * one. KnownDeviceAddresses joins the stored and the online device addresses.
 * OutsideEverySubnetText passes them on to the subnet suggestion, so that the address suggested
 * for the PC avoids them.
 */
#include "operations/reach_hints.h"

#include <algorithm>

#include "i18n/language.h"
#include "i18n/text_key.h"
#include "model/device_text.h"
#include "model/record_text.h"
#include "protocol/device_engine.h"
#include "protocol/subnet.h"
#include "store/sql_management.h"
#include "util/log.h"

namespace {

// A format from a language file is filled here, never handed to printf.
std::string Filled(const char* key, const std::string& value) {
  // Only the first "%s" is replaced, and a translation without one shows its text without the
  // value.
  std::string text = TranslateText(key);
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

}  // namespace

std::unordered_set<std::string> KnownDeviceAddresses(const CDeviceEngine& engine,
                                                     CSqlManagement& store) {
  std::vector<std::string> stored;
  // The online list still knows the devices that answer.
  LogWarning(store.GetAllIps(stored), "cannot read the stored devices' addresses");
  // A failed read is only logged and does not stop the online addresses from being added; the set
  // keeps an address the store and the online list share once.
  std::unordered_set<std::string> addresses(stored.begin(), stored.end());
  for (const DeviceEntry& entry : engine.OnlineDevices()) addresses.insert(entry.ip);
  return addresses;
}

std::string OutsideEverySubnetText(const ap_info_stu& device,
                                   const std::unordered_set<std::string>& knownAddresses) {
  const std::string suggested = SuggestAddressInSubnet(IpText(device.ip), IpText(device.ip_mask),
                                                       IpText(device.ip_gateway), knownAddresses);
  // With no suggestion, the sentence without an example is used instead of one with an empty gap.
  if (suggested.empty()) {
    return TranslateText(
        TextKey("This device is not in the subnet of any network card of this PC, so commands "
                "cannot reach it. Give the PC an address in its subnet, then search again."));
  }
  return Filled(TextKey("This device is not in the subnet of any network card of this PC, so "
                        "commands cannot reach it. Give the PC an address in its subnet (for "
                        "example %s), then search again."),
                suggested);
}

std::string AdapterListText(const std::vector<HostNicsInfo>& adapters) {
  std::string text;
  for (const HostNicsInfo& adapter : adapters) {
    if (!text.empty()) text += ", ";
    text += TerminatedText(adapter.adapter_name) + " (";
    // The count is clamped to the size of the addresses array, so a negative or too large
    // address_count never reads beyond it; a card with no address shows as "wlan0 ()".
    const int count = std::clamp(adapter.address_count, 0, kHostNicMaxAddresses);
    for (int i = 0; i < count; ++i) {
      if (i > 0) text += ", ";
      text += CidrText(TerminatedText(adapter.addresses[i].ip),
                       TerminatedText(adapter.addresses[i].mask));
    }
    text += ")";
  }
  return text;
}

std::vector<std::string> NoDeviceAnsweredText(const std::vector<HostNicsInfo>& adapters) {
  std::vector<std::string> lines = {TranslateText(TextKey(
      "No device answered. Check the cable, and that no firewall blocks UDP ports 9785 to 9788."))};
  // With no cards, both NoAdapterText lines follow the first line; otherwise a single line lists
  // the cards that were searched.
  if (adapters.empty()) {
    for (std::string& line : NoAdapterText()) lines.push_back(std::move(line));
  } else {
    lines.push_back(Filled(TextKey("Network cards searched: %s"), AdapterListText(adapters)));
  }
  return lines;
}

std::vector<std::string> NoAdapterText() {
  return {TranslateText(TextKey("No physical network card of this PC has an IPv4 address: "
                                "searches go to 255.255.255.255 only, and no device can be "
                                "configured.")),
          Filled(TextKey("Virtual network cards are left out. To use one, start the program with "
                         "%s (the names of the cards, separated by commas)."),
                 kIncludeVariableExample)};
}

std::vector<std::string> PortsInUseText(const std::vector<uint16_t>& ports) {
  std::string list;
  // The ports are joined by ", ", so 9785 and 9786 read "UDP 9785, 9786".
  for (const uint16_t port : ports) {
    if (!list.empty()) list += ", ";
    list += std::to_string(port);
  }
  return {Filled(TextKey("Another program holds the device ports (UDP %s), so this program "
                         "cannot search for the devices or reach them."),
                 list),
          TranslateText(TextKey("End that program (another copy of this program or devicectl, "
                                "perhaps of another user), then try again."))};
}
