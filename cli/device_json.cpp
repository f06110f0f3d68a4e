/*
 * Renders devices, host adapters and scan entries as single-line JSON objects. ObjectWriter
 * appends key and value pairs into one string, and every key and text goes through JsonString.
 * JsonString first converts the text with DeviceTextToLocal and then escapes it. DeviceJson walks
 * DeviceColumns in order and writes English text for three columns. It masks key columns unless
 * showKeys is set.
 */
#include "cli/device_json.h"

#include <algorithm>
#include <cstdio>
#include <variant>

#include "model/device_model.h"
#include "model/device_text.h"
#include "model/record_text.h"
#include "rules/bridge/scan_security.h"
#include "store/device_columns.h"
#include "util/text_encoding.h"

namespace {

// Builds one object in text_: Key writes the comma separator, and Finish returns a copy with the
// closing brace, leaving text_ unchanged.
class ObjectWriter {
 public:
  void Number(std::string_view key, long long value) { Key(key) += std::to_string(value); }
  void Text(std::string_view key, std::string_view value) { Key(key) += JsonString(value); }
  void Raw(std::string_view key, std::string_view json) { Key(key) += json; }
  std::string Finish() { return text_ + "}"; }

 private:
  std::string& Key(std::string_view key) {
    // A comma goes in only once text_ holds more than the opening "{", so the first pair has none.
    text_ += text_.size() > 1 ? "," : "";
    text_ += JsonString(key);
    text_ += ":";
    return text_;
  }
  std::string text_ = "{";
};

// The columns that hold keys: the pre-shared key, the four WEP keys and the
// RADIUS key.
bool IsKeyColumn(std::string_view name) {
  return name == "wpapsk_key_value" || name == "wpa_key" || name.starts_with("wep_key_value");
}

// devicectl loads no language file: the switch columns would show their
// language keys ("On2", "Off2"), so they say the English words.
std::string EnglishSwitchText(bool applicable, int on) {
  if (!applicable) return kNotApplicableText;
  return on != 0 ? "On" : "Off";
}

}  // namespace

// Converted first with DeviceTextToLocal, and the result is escaped byte by byte. Bytes from 0x80
// up pass through unchanged.
std::string JsonString(std::string_view text) {
  const std::string valid = DeviceTextToLocal(text, text.size() * 3 + 3);
  std::string json = "\"";
  for (const char c : valid) {
    switch (c) {
      case '"':
        json += "\\\"";
        break;
      case '\\':
        json += "\\\\";
        break;
      case '\n':
        json += "\\n";
        break;
      case '\r':
        json += "\\r";
        break;
      case '\t':
        json += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          json += escaped;
        } else {
          json += c;
        }
    }
  }
  return json + "\"";
}

std::string ListedStatusText(int status) {
  // Only the announced status gets its own text here; every other status goes through StatusText.
  return status == kStatusAnnounced ? "Announced" : StatusText(status);
}

std::string DeviceJson(const ap_info_stu& device, const DeviceJsonOptions& options) {
  ObjectWriter o;
  for (const DeviceColumn& column : DeviceColumns()) {
    const std::string_view name = column.name;
    if (name == "ap_status_str") {
      o.Text(name, ListedStatusText(device.ap_status));
      continue;
    }
    if (name == "bridge_transparent_str") {
      o.Text(name, EnglishSwitchText(CanSetTransparentBridge(device.ap_type, device.work_mode),
                                     device.bridge_transparent));
      continue;
    }
    if (name == "tdmaEn_str") {
      o.Text(name, EnglishSwitchText(DeviceModelOf(device.ap_type).tdmaSwitch, device.tdmaEn));
      continue;
    }
    const DeviceColumnValue value = ColumnValue(column, device, device.ap_status);
    // An empty key stays "", so the JSON still shows whether a key is set; any other key becomes
    // kMaskedKey.
    if (IsKeyColumn(name) && !options.showKeys) {
      o.Text(name, std::get<std::string>(value).empty() ? "" : kMaskedKey);
    } else if (const auto* number = std::get_if<int64_t>(&value)) {
      o.Number(column.name, *number);
    } else if (const auto* ipNumber = std::get_if<double>(&value)) {
      // ip_num, a whole 32-bit number.
      o.Number(column.name, static_cast<long long>(*ipNumber));
    } else {
      o.Text(column.name, std::get<std::string>(value));
    }
  }
  return o.Finish();
}

std::string AdapterJson(const HostNicsInfo& adapter) {
  ObjectWriter o;
  o.Text("adapter_name", TerminatedText(adapter.adapter_name));
  o.Text("description", TerminatedText(adapter.description));
  o.Text("hardware_address", MacText(adapter.hardware_address));
  std::string addresses = "[";
  // Clamping keeps a negative or oversized address_count inside the addresses array; a count of -1
  // writes an empty list.
  const int count = std::clamp(adapter.address_count, 0, kHostNicMaxAddresses);
  for (int i = 0; i < count; ++i) {
    const HostNicAddress& a = adapter.addresses[i];
    ObjectWriter address;
    address.Text("ip", TerminatedText(a.ip));
    address.Text("mask", TerminatedText(a.mask));
    address.Text("gateway", TerminatedText(a.gateway));
    addresses += (i > 0 ? "," : "") + address.Finish();
  }
  // Raw inserts the array as already-built JSON, so it is not quoted a second time.
  o.Raw("addresses", addresses + "]");
  o.Text("dns1", TerminatedText(adapter.dns1));
  o.Text("dns2", TerminatedText(adapter.dns2));
  return o.Finish();
}

std::string ScanEntryJson(const ScanEntry& entry) {
  ObjectWriter o;
  o.Text("mac", MacText(entry.mac));
  // The SSID is read from its fixed area using ssid_len rather than a terminator.
  o.Text("ssid", AreaText(entry.ssid, entry.ssid_len));
  o.Number("signal", entry.signal);
  o.Number("channel", entry.channel);
  o.Number("secure_mode", entry.secure_mode);
  o.Text("secure_mode_str", ScanSecurityOf(entry.secure_mode).text);
  o.Number("exchannel", entry.exchannel);
  o.Number("bandwidth", entry.bandwidth);
  return o.Finish();
}
