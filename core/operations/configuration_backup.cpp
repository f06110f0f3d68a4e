/*
 * Turns the backed-up settings of a device record into JSON and parses them back. The table
 * kFields drives everything; each entry gives a column name, a group, a kind, an offset and a size
 * in ap_info_stu. BackupOf copies those bytes out of a device record, and BackupJson writes each
 * field according to its kind. ParseBackupJson checks the header members, then fills a zeroed
 * record field by field through ReadField. It refuses any member that is missing, malformed or
 * unknown. Numbers are written as decimal, while addresses, MACs and texts are written as escaped
 * JSON strings.
 */
#include "operations/configuration_backup.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

#include "model/device_text.h"
#include "model/record_text.h"
#include "util/json_reader.h"
#include "util/utf8.h"

namespace {

using Kind = BackupField::Kind;
using Group = BackupGroup;

// The bridge link's security block mirrors the record's own from secure_mode
// on.
constexpr std::size_t BridgeCopyOf(std::size_t offset) {
  // Keeps the field's distance from secure_mode and measures it from bridge_security instead. A
  // field 2 bytes past secure_mode maps to bridge_security plus 2.
  return offsetof(ap_info_stu, bridge_security) + offset - offsetof(ap_info_stu, secure_mode);
}

// NUMBER takes the member's own size, so one-, two- and four-byte numbers share one path. IP
// always spans 4 bytes. TEXT pairs the area with the member named f_len as its length byte.
#define NUMBER(f, g) \
  { #f, Group::g, Kind::kNumber, offsetof(ap_info_stu, f), sizeof(ap_info_stu::f) }
#define IP(f, g) \
  { #f, Group::g, Kind::kIp, offsetof(ap_info_stu, f), 4 }
#define TEXT(f, g)                                                               \
  {                                                                              \
#f, Group::g, Kind::kText, offsetof(ap_info_stu, f), sizeof(ap_info_stu::f), \
        offsetof(ap_info_stu, f##_len)                                           \
  }

// The table's order is the record order and the order of members in the written JSON. The names
// are the file format: ReadField requires each one, and ParseBackupJson refuses any other name.
// Renaming or adding an entry therefore changes which files are accepted. The three bridge
// security entries are written out by hand because their bytes lie inside bridge_security and are
// located through BridgeCopyOf.
constexpr BackupField kFields[] = {
    NUMBER(ip_mode, kAddress),
    IP(ip, kAddress),
    IP(ip_mask, kAddress),
    IP(ip_gateway, kAddress),
    IP(ip_dns1, kAddress),
    IP(ip_dns2, kAddress),
    TEXT(ap_name, kName),
    NUMBER(restart_en, kSchedule),
    NUMBER(restart_type, kSchedule),
    NUMBER(restart_time, kSchedule),
    NUMBER(country_code, kChannel),
    NUMBER(network_mode, kRadio),
    NUMBER(bandwidth, kWireless),
    NUMBER(channel, kChannel),
    NUMBER(expand_channel, kChannel),
    NUMBER(tx_power, kWireless),
    NUMBER(ssid_hide, kRadio),
    TEXT(ssid, kRadio),
    NUMBER(secure_mode, kRadio),
    NUMBER(wpapsk_auth_type, kRadio),
    TEXT(wpapsk_key_value, kRadio),
    NUMBER(wpapsk_key_time, kRadio),
    NUMBER(wep_auth_type, kRadio),
    NUMBER(wep_key_index, kRadio),
    NUMBER(wep_key_type0, kRadio),
    TEXT(wep_key_value0, kRadio),
    NUMBER(wep_key_type1, kRadio),
    TEXT(wep_key_value1, kRadio),
    NUMBER(wep_key_type2, kRadio),
    TEXT(wep_key_value2, kRadio),
    NUMBER(wep_key_type3, kRadio),
    TEXT(wep_key_value3, kRadio),
    IP(wpa_radius_ip, kRadio),
    NUMBER(wpa_radius_port, kRadio),
    NUMBER(wpa_auth_type, kRadio),
    TEXT(wpa_key, kRadio),
    NUMBER(wpa_key_time, kRadio),
    NUMBER(bridge_work_mode, kBridgeLink),
    {"bridge_mac", Group::kBridgeLink, Kind::kMac, offsetof(ap_info_stu, bridge_mac), 6},
    NUMBER(bridge_channel, kBridgeLink),
    TEXT(bridge_ssid, kBridgeLink),
    {"bridge_secure_mode", Group::kBridgeLink, Kind::kNumber,
     BridgeCopyOf(offsetof(ap_info_stu, secure_mode)), 1},
    {"bridge_wpapsk_auth_type", Group::kBridgeLink, Kind::kNumber,
     BridgeCopyOf(offsetof(ap_info_stu, wpapsk_auth_type)), 1},
    {"bridge_wpapsk_key_value", Group::kBridgeLink, Kind::kText,
     BridgeCopyOf(offsetof(ap_info_stu, wpapsk_key_value)), sizeof(ap_info_stu::wpapsk_key_value),
     BridgeCopyOf(offsetof(ap_info_stu, wpapsk_key_value_len))},
    NUMBER(vlan_en, kVlan),
    NUMBER(vlan_id, kVlan),
    NUMBER(vlan_id_wlan, kVlan),
    NUMBER(vlan_id_lan, kVlan),
    NUMBER(vlan_pvid, kVlan),
    NUMBER(vlan_id_lan3, kVlan),
    NUMBER(vlan_id_lan4, kVlan),
};

#undef NUMBER
#undef IP
#undef TEXT

const uint8_t* BytesOf(const ap_info_stu& record) {
  return reinterpret_cast<const uint8_t*>(&record);
}
uint8_t* BytesOf(ap_info_stu& record) { return reinterpret_cast<uint8_t*>(&record); }

// Copies field.size bytes into the low bytes of a zeroed uint32_t. On a little-endian host, a
// two-byte field stored as 02 01 reads as 258.
uint32_t NumberAt(const ap_info_stu& record, const BackupField& field) {
  uint32_t value = 0;
  // Little-endian on the wire and in the record, as on the hosts we run on.
  std::memcpy(&value, BytesOf(record) + field.offset, field.size);
  return value;
}

// The text is read up to the length byte at lengthOffset, which AreaText receives together with
// the area's size.
std::string TextAt(const ap_info_stu& record, const BackupField& field) {
  const uint8_t* bytes = BytesOf(record);
  return AreaText(reinterpret_cast<const char*>(bytes + field.offset), field.size,
                  bytes[field.lengthOffset]);
}

// A JSON string literal. Device texts are UTF-8; the odd invalid byte is
// repaired rather than written as something no reader takes.
std::string Quoted(std::string_view text) {
  std::string json = "\"";
  for (const char c : RepairUtf8(text)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte < 0x20) {
      constexpr char kHex[] = "0123456789abcdef";
      json += "\\u00";
      json += kHex[byte >> 4];
      json += kHex[byte & 0xf];
    } else {
      json += c;
    }
  }
  return json + "\"";
}

// Numbers are written as bare decimals. IP, MAC and text values are written as quoted strings, so
// ReadField expects a JSON string for every kind except kNumber.
std::string FieldJson(const ap_info_stu& record, const BackupField& field) {
  const uint8_t* bytes = BytesOf(record) + field.offset;
  switch (field.kind) {
    case Kind::kNumber:
      return std::to_string(NumberAt(record, field));
    case Kind::kIp:
      return Quoted(IpText(bytes));
    case Kind::kMac:
      return Quoted(MacText(bytes));
    case Kind::kText:
      return Quoted(TextAt(record, field));
  }
  return "null";
}

// Each byte is cast through unsigned char before std::tolower, so bytes above 0x7f are valid
// arguments.
std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

bool IsMacText(std::string_view text) {
  // Takes exactly 17 characters that give back the same text after parsing and printing, compared
  // in lower case. An upper-case MAC is accepted whenever its lower-case form is what MacText
  // would write.
  return text.size() == 17 && MacText(ParseMacText(text).data()) == Lower(text);
}

Status Damaged(std::string_view why) {
  return Status::Failure("not a device configuration file: " + std::string(why));
}

// Every field in the table must be present in the settings object, and the first bad one ends the
// read. Values are checked before any byte of the record is written, so a refused field leaves its
// bytes as they were.
Status ReadField(const JsonValue& settings, const BackupField& field, ap_info_stu& record) {
  const JsonValue* value = settings.Find(field.name);
  const std::string name = "\"" + std::string(field.name) + "\"";
  if (value == nullptr) return Damaged("the setting " + name + " is missing");
  uint8_t* bytes = BytesOf(record) + field.offset;
  if (field.kind == Kind::kNumber) {
    // The range follows the field's byte width. A one-byte field takes 0 to 255, so 300 is
    // refused; a two-byte field takes up to 65535, and any other size takes up to the uint32_t
    // maximum.
    const int64_t high = field.size == 1   ? std::numeric_limits<uint8_t>::max()
                         : field.size == 2 ? std::numeric_limits<uint16_t>::max()
                                           : std::numeric_limits<uint32_t>::max();
    const std::optional<int64_t> number = value->Integer(0, high);
    if (!number) {
      return Damaged(name + " is not a whole number from 0 to " + std::to_string(high));
    }
    // Stores the low field.size bytes, which is the same layout NumberAt reads back.
    const auto stored = static_cast<uint32_t>(*number);
    std::memcpy(bytes, &stored, field.size);
    return {};
  }
  if (value->kind != JsonValue::Kind::kString) return Damaged(name + " is not a string");
  const std::string& text = value->text;
  switch (field.kind) {
    case Kind::kIp:
      // An address is accepted only when parsing it and printing it again gives the same text. Any
      // form IpText would not write is refused.
      if (IpText(ParseIpText(text).data()) != text) {
        return Damaged(name + " is not an address (a.b.c.d)");
      }
      SetIpText(bytes, text);
      return {};
    case Kind::kMac:
      if (!IsMacText(text)) return Damaged(name + " is not a MAC address (aa:bb:cc:dd:ee:ff)");
      std::memcpy(bytes, ParseMacText(text).data(), 6);
      return {};
    case Kind::kText:
      // Length is counted in bytes against the area's size, not in characters, so a 32-byte area
      // can hold fewer than 32 multi-byte UTF-8 characters. A zero byte is refused even when it
      // falls within the length.
      if (text.size() > field.size) {
        return Damaged(name + " is longer than the device's " + std::to_string(field.size) +
                       " bytes");
      }
      if (text.find('\0') != std::string::npos) return Damaged(name + " holds a zero character");
      SetAreaText(reinterpret_cast<char*>(bytes), field.size, BytesOf(record)[field.lengthOffset],
                  text);
      return {};
    case Kind::kNumber:
      break;
  }
  return {};
}

}  // namespace

std::span<const BackupField> BackupFields() { return kFields; }

// Copies only the table's fields, plus the length byte of each text, into a value-initialized
// record, so every other byte of settings stays zero. The MAC is lower-cased here, which is the
// same form ParseBackupJson produces.
ConfigurationBackup BackupOf(const ap_info_stu& device) {
  ConfigurationBackup backup;
  backup.model = device.ap_type;
  backup.firmwareVersion = AreaText(device.version, device.version_len);
  backup.mac = Lower(TerminatedText(device.mac));
  for (const BackupField& field : kFields) {
    std::memcpy(BytesOf(backup.settings) + field.offset, BytesOf(device) + field.offset,
                field.size);
    if (field.kind == Kind::kText) {
      BytesOf(backup.settings)[field.lengthOffset] = BytesOf(device)[field.lengthOffset];
    }
  }
  return backup;
}

std::string BackupJson(const ConfigurationBackup& backup) {
  // The header members come in a fixed order, followed by every field of the table.
  std::string json = "{\n";
  json += "  \"format\": " + Quoted(kBackupFormatName) + ",\n";
  json += "  \"format_version\": " + std::to_string(backup.formatVersion) + ",\n";
  // The model is written both as a name and as a code. The reader requires the name to equal
  // ModelText of the code.
  json += "  \"model\": " + Quoted(ModelText(backup.model)) + ",\n";
  json += "  \"model_code\": " + std::to_string(backup.model) + ",\n";
  json += "  \"firmware_version\": " + Quoted(backup.firmwareVersion) + ",\n";
  json += "  \"mac\": " + Quoted(backup.mac) + ",\n";
  json += "  \"settings\": {\n";
  for (const BackupField& field : kFields) {
    json += "    " + Quoted(field.name) + ": " + FieldJson(backup.settings, field);
    // The last entry is found by comparing addresses with the table's final element, so only that
    // entry goes without a trailing comma.
    json += &field == &kFields[std::size(kFields) - 1] ? "\n" : ",\n";
  }
  return json + "  }\n}\n";
}

// Checks in this order: a JSON object, the exact format name, a format_version from 1 up to
// kBackupFormatVersion, and a model_code from 0 to 65535 whose name matches "model". Then come a
// firmware text that fits the record's version area, a MAC, and a settings object holding every
// known field. Unknown settings, and then unknown top-level members, are refused after that. The
// first failure found is the one returned.
Result<ConfigurationBackup> ParseBackupJson(std::string_view text) {
  Result<JsonValue> parsed = ParseJson(text);
  if (!parsed) return Damaged(parsed.reason());
  const JsonValue& root = *parsed;
  if (root.kind != JsonValue::Kind::kObject) return Damaged("it is not a JSON object");
  const JsonValue* format = root.Find("format");
  if (format == nullptr || format->kind != JsonValue::Kind::kString ||
      format->text != kBackupFormatName) {
    return Damaged("\"format\" is not \"" + std::string(kBackupFormatName) + "\"");
  }
  const JsonValue* version = root.Find("format_version");
  const std::optional<int64_t> versionNumber =
      version != nullptr ? version->Integer(1, std::numeric_limits<int32_t>::max()) : std::nullopt;
  if (!versionNumber) return Damaged("\"format_version\" is not a whole number from 1 on");
  // A newer version gets a message without the "not a device configuration file" prefix. It tells
  // the user to use a newer program rather than saying the file is broken.
  if (*versionNumber > kBackupFormatVersion) {
    return Status::Failure("written in format version " + std::to_string(*versionNumber) +
                           ", newer than this program reads (" +
                           std::to_string(kBackupFormatVersion) + "); use a newer version");
  }

  ConfigurationBackup backup;
  backup.formatVersion = static_cast<int>(*versionNumber);
  const JsonValue* modelCode = root.Find("model_code");
  const std::optional<int64_t> code =
      modelCode != nullptr ? modelCode->Integer(0, std::numeric_limits<uint16_t>::max())
                           : std::nullopt;
  if (!code) return Damaged("\"model_code\" is not a whole number from 0 to 65535");
  backup.model = static_cast<uint16_t>(*code);
  const JsonValue* model = root.Find("model");
  if (model == nullptr || model->kind != JsonValue::Kind::kString ||
      model->text != ModelText(backup.model)) {
    return Damaged("\"model\" is not the name of model code " + std::to_string(backup.model) +
                   " (" + ModelText(backup.model) + ")");
  }
  const JsonValue* firmware = root.Find("firmware_version");
  if (firmware == nullptr || firmware->kind != JsonValue::Kind::kString ||
      firmware->text.size() > sizeof(ap_info_stu::version)) {
    return Damaged("\"firmware_version\" is not a version text");
  }
  backup.firmwareVersion = firmware->text;
  const JsonValue* mac = root.Find("mac");
  if (mac == nullptr || mac->kind != JsonValue::Kind::kString || !IsMacText(mac->text)) {
    return Damaged("\"mac\" is not a MAC address (aa:bb:cc:dd:ee:ff)");
  }
  backup.mac = Lower(mac->text);

  const JsonValue* settings = root.Find("settings");
  if (settings == nullptr || settings->kind != JsonValue::Kind::kObject) {
    return Damaged("\"settings\" is missing");
  }
  for (const BackupField& field : kFields) {
    // backup.settings starts zeroed and ReadField writes only the table's bytes. A parsed backup
    // therefore has the same zero bytes elsewhere as one made by BackupOf.
    if (Status read = ReadField(*settings, field, backup.settings); !read) return read;
  }
  // A setting this program does not know would be dropped without a word.
  for (const JsonMember& member : settings->members) {
    const bool known =
        std::any_of(std::begin(kFields), std::end(kFields),
                    [&](const BackupField& field) { return member.name == field.name; });
    if (!known) return Damaged("unknown setting \"" + member.name + "\"");
  }
  const std::string_view members[] = {
      "format", "format_version", "model", "model_code", "firmware_version", "mac", "settings"};
  for (const JsonMember& member : root.members) {
    if (std::find(std::begin(members), std::end(members), member.name) == std::end(members)) {
      return Damaged("unknown member \"" + member.name + "\"");
    }
  }
  return backup;
}
