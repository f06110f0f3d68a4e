/*
 * Turns the given configure options into the set of ap_info column names they ask for, then hands
 * that set, with the device's stored record and the configuration to be saved, to
 * ConfigurationChanges. Each change's before and after texts are passed through TerminalText only
 * after the comparison, so fields are compared on the raw values. ChangeLine and SendsNote build
 * the lines that configure prints for a device's plan.
 */
#include "cli/configure_changes.h"

#include <set>

#include "cli/terminal_text.h"
#include "protocol/datagram.h"

namespace {

// Appended by ChangeLine to a change whose `asked` is false, that is, a field no option named that
// still changes.
constexpr const char* kNotAskedNote = "  (not asked: stored value not offered)";

// The fields the given options ask for.
std::set<std::string> AskedFields(const ConfigureOptions& o) {
  std::set<std::string> asked;
  const auto ask = [&](bool given, std::initializer_list<const char*> fields) {
    if (given) asked.insert(fields.begin(), fields.end());
  };
  // The IP tab saves the addresses as static ones.
  ask(o.ip || o.mask || o.gateway || o.primaryDns || o.secondaryDns, {"ip_mode"});
  ask(o.ip.has_value(), {"ip"});
  ask(o.mask.has_value(), {"ip_mask"});
  ask(o.gateway.has_value(), {"ip_gateway"});
  ask(o.primaryDns.has_value(), {"ip_dns1"});
  ask(o.secondaryDns.has_value(), {"ip_dns2"});
  ask(o.name.has_value(), {"ap_name"});
  ask(o.schedule.has_value(), {"restart_en", "restart_type", "restart_time"});
  ask(o.country.has_value(), {"country_code"});
  ask(o.wirelessMode.has_value(), {"network_mode"});
  ask(o.bandwidth.has_value(), {"bandwidth"});
  ask(o.channel.has_value(), {"channel"});
  ask(o.extensionChannel.has_value(), {"expand_channel"});
  ask(o.power.has_value(), {"tx_power"});
  ask(o.ssid.has_value(), {"ssid"});
  ask(o.hideSsid.has_value(), {"ssid_hide"});
  ask(o.security.has_value(), {"secure_mode"});
  ask(o.cipher.has_value(), {"wpapsk_auth_type"});
  ask(o.key.has_value(), {"wpapsk_key_value"});
  ask(o.keyInterval.has_value(), {"wpapsk_key_time"});
  ask(o.wepAuth.has_value(), {"wep_auth_type"});
  ask(o.wepDefaultKey.has_value(), {"wep_key_index"});
  // The four WEP keys and formats are stored by index 0 to 3, and the index becomes the column's
  // suffix, e.g. wepKeys[2] asks for wep_key_value2.
  for (int key = 0; key < 4; ++key) {
    if (o.wepKeys[key]) asked.insert("wep_key_value" + std::to_string(key));
    if (o.wepFormats[key]) asked.insert("wep_key_type" + std::to_string(key));
  }
  ask(o.radiusServer.has_value(), {"wpa_radius_ip"});
  ask(o.radiusPort.has_value(), {"wpa_radius_port"});
  ask(o.radiusKey.has_value(), {"wpa_key"});
  ask(o.radiusKeyInterval.has_value(), {"wpa_key_time"});
  ask(o.radiusCipher.has_value(), {"wpa_auth_type"});
  ask(o.vlan.has_value(), {"vlan_en"});
  // By VlanField.
  constexpr const char* kVlanFields[kVlanFieldCount] = {
      "vlan_id", "vlan_id_wlan", "vlan_pvid", "vlan_id_lan", "vlan_id_lan3", "vlan_id_lan4"};
  for (int field = 0; field < kVlanFieldCount; ++field) {
    if (o.vlanIds[field]) asked.insert(kVlanFields[field]);
  }
  return asked;
}

}  // namespace

std::vector<FieldChange> ConfigureChanges(const ap_info_stu& device,
                                          const ManagementConfiguration& configuration,
                                          const ConfigureOptions& options) {
  return ConfigureChanges(device, configuration, AskedFields(options));
}

std::vector<FieldChange> ConfigureChanges(const ap_info_stu& device,
                                          const ManagementConfiguration& configuration,
                                          const std::set<std::string>& asked) {
  // The `asked` set is passed on to ConfigurationChanges, which sets each change's `asked` flag;
  // the terminal cleaning below touches only the texts shown.
  std::vector<FieldChange> changes = ConfigurationChanges(device, configuration, asked);
  for (FieldChange& change : changes) {
    change.before = TerminalText(change.before);
    change.after = TerminalText(change.after);
  }
  return changes;
}

std::string ChangeLine(const FieldChange& change) {
  return change.field + ": " + change.before + " -> " + change.after +
         (change.asked ? "" : kNotAskedNote);
}

std::string SendsNote(const ManagementConfiguration& configuration, bool dryRun) {
  std::string messages;
  for (const ManagementMessage& message : ManagementMessages(configuration)) {
    // The message type names are joined with ", ", e.g. "set_name, set_ip"; with no messages the
    // text is left empty.
    messages += (messages.empty() ? "" : ", ") + std::string(MessageTypeName(message.type));
  }
  return dryRun ? "would send " + messages + "; nothing sent (--dry-run)" : "sends " + messages;
}
