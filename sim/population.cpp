/*
 * Builds the simulated devices, either by deriving each one from the seed and its index or by
 * reading a device file in which every [device] section starts as a generated device and its "key
 * = value" lines overwrite fields. Generation fills the device's settings record from a SeedStream
 * seeded by seed and index, so any device can be rebuilt alone, and the order of random draws
 * fixes every value. The file reader trims lines, skips comments, unescapes values and hands each
 * key to ApplyKey. Shared helpers parse and format IPv4 addresses, MAC addresses, model codes and
 * message types.
 */
#include "sim/population.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>

#include "model/record_text.h"
#include "protocol/datagram.h"
#include "sim/report_builder.h"

namespace {

// SplitMix64: small, fast and the same on every platform, so a seed gives the
// same devices everywhere.
class SeedStream {
 public:
  // The output depends only on the seed, so equal seeds give equal sequences.
  explicit SeedStream(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // bound must be nonzero. The result is Next() modulo bound, from 0 to bound-1.
  uint32_t Below(uint32_t bound) { return static_cast<uint32_t>(Next() % bound); }
  // Keeps the low 8 bits of the next value.
  uint8_t Byte() { return static_cast<uint8_t>(Next()); }
  // N is deduced from the array's type, so Pick works only on real arrays, not pointers.
  template <typename T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(N)];
  }

 private:
  uint64_t state_;
};

// Some names are multi-byte UTF-8 text, so some generated names and SSIDs are not ASCII.
constexpr const char* kSites[] = {"North Tower", "Rooftop",  "Farm Link", "Depot",    "Hill",
                                  "北区基站",    "南山中继", "东门网桥",  "仓库二号", "西站接入点"};
constexpr const char* kNetworks[] = {"Outdoor", "Campus", "园区无线", "工地网络", "Backhaul"};
constexpr uint8_t kChannels[] = {0, 1, 6, 11, 13, 36, 40, 44, 48, 149, 153, 157, 161, 165};
constexpr char kKeyCharacters[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Each character is drawn uniformly from the alphabet. A char array passed here becomes a
// string_view that stops at its NUL, so the terminator is never drawn.
std::string RandomText(SeedStream& rng, std::size_t length, std::string_view alphabet) {
  std::string text(length, ' ');
  for (char& c : text) c = alphabet[rng.Below(static_cast<uint32_t>(alphabet.size()))];
  return text;
}

// Writes little-endian: 1812 (0x0714) is stored as 0x14, 0x07.
void PutU16At(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

// Writes little-endian: 3600 (0x0E10) is stored as 10 0E 00 00.
void PutU32At(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The security block (record offsets 188..450) is used twice: for the
// device's own SSID and, in the same layout, for its bridge link.
void FillSecurityBlock(SeedStream& rng, uint8_t* block) {
  // 263 bytes cover offsets 188 to 450 inclusive. Clearing them first leaves byte 185, which falls
  // between the last WEP entry and the RADIUS part, at zero, along with the tail after the last
  // write.
  std::memset(block, 0, 263);
  block[0] = static_cast<uint8_t>(rng.Below(7));  // secure_mode
  block[1] = static_cast<uint8_t>(rng.Below(3));  // wpapsk_auth_type
  // The PSK is 8 to 63 characters long, with its length byte at offset 66.
  SetAreaText(reinterpret_cast<char*>(block + 2), 64, block[66],
              RandomText(rng, 8 + rng.Below(56), kKeyCharacters));
  // The key time runs from 3600 to 86400 seconds, in steps of 3600.
  PutU32At(block + 67, 3600 * (1 + rng.Below(24)));    // wpapsk_key_time
  block[71] = static_cast<uint8_t>(rng.Below(3));      // wep_auth_type
  block[72] = static_cast<uint8_t>(1 + rng.Below(4));  // wep_key_index
  for (int k = 0; k < 4; ++k) {
    uint8_t* key = block + 73 + 28 * k;  // type, 26-byte key, length
    const bool hex = rng.Below(2) == 0;
    // The key is 5 or 13 characters in ASCII, or 10 or 26 hex digits, matching the two WEP key
    // sizes in each form.
    const std::size_t length = rng.Below(2) == 0 ? (hex ? 10 : 5) : (hex ? 26 : 13);
    key[0] = hex ? 1 : 0;  // wep_key_type: 0 ASCII, 1 Hex
    SetAreaText(reinterpret_cast<char*>(key + 1), 26, key[27],
                RandomText(rng, length, hex ? kHexDigits : kKeyCharacters));
  }
  uint8_t* radius = block + 186;  // record offset 374
  radius[0] = 10;
  radius[1] = 77;
  radius[2] = 0;
  radius[3] = static_cast<uint8_t>(10 + rng.Below(200));
  PutU16At(radius + 4, 1812);
  radius[6] = static_cast<uint8_t>(rng.Below(3));  // wpa_auth_type
  SetAreaText(reinterpret_cast<char*>(radius + 7), 64, radius[71],
              RandomText(rng, 6 + rng.Below(58), kKeyCharacters));
  // The WPA key time runs from 600 to 7200 seconds, in steps of 600.
  PutU32At(radius + 72, 600 * (1 + rng.Below(12)));  // wpa_key_time
}

uint32_t IpNumberBigEndian(const Ipv4& ip) {
  return (uint32_t{ip[0]} << 24) | (uint32_t{ip[1]} << 16) | (uint32_t{ip[2]} << 8) | ip[3];
}

Ipv4 IpFromNumber(uint32_t n) {
  return {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
          static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
}

// Code 3 gives "KT300" and 258 gives "LM20"; any code outside the two ranges gives an empty name.
std::string ModelName(uint16_t code) {
  if (code >= 1 && code <= 11) return "KT" + std::to_string(code * 100);
  if (code >= 257 && code <= 267) return "LM" + std::to_string((code - 256) * 10);
  return {};
}

// from_chars takes no sign or spaces, and the whole text must be used. value changes only on
// success.
bool ParseUnsigned(std::string_view text, uint32_t max, uint32_t& value) {
  uint32_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v > max) return false;
  value = v;
  return true;
}

// A number is tried first, so any code up to 65535 is accepted. A name is matched only against the
// known codes.
bool ParseModel(std::string_view text, uint16_t& model) {
  uint32_t code = 0;
  if (ParseUnsigned(text, 0xffff, code)) {
    model = static_cast<uint16_t>(code);
    return true;
  }
  for (uint16_t candidate : AllModelCodes()) {
    if (ModelName(candidate) == text) {
      model = candidate;
      return true;
    }
  }
  return false;
}

// Removing CR as well as spaces and tabs lets files with CRLF line endings parse. A line of only
// blanks gives an empty view.
std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

void SetIp(SimDevice& device, const Ipv4& ip) { std::memcpy(device.settings.ip, ip.data(), 4); }

// Keeps the binary MAC and its text copy in the settings record in step, so every MAC change
// should go through here.
void SetMac(SimDevice& device, const MacAddress& mac) {
  device.mac = mac;
  SetTerminatedText(device.settings.mac, MacAddressText(mac));
}

// The one-byte field a device file key names.
std::optional<uint8_t*> ByteField(ap_info_stu& s, std::string_view key) {
  const std::pair<std::string_view, uint8_t*> fields[] = {
      {"work_mode", &s.work_mode},
      {"ip_mode", &s.ip_mode},
      {"mode_btn", &s.mode_btn_status},
      {"channel", &s.channel},
      {"bridge_channel", &s.bridge_channel},
      {"secure_mode", &s.secure_mode},
      {"bridge_transparent", &s.bridge_transparent},
      {"tdma", &s.tdmaEn},
      {"rf_type", &s.rf_type},
      {"rf_en", &s.rf_en},
      {"country_code", &s.country_code},
      {"network_mode", &s.network_mode},
      {"bandwidth", &s.bandwidth},
      {"expand_channel", &s.expand_channel},
      {"cipher", &s.wpapsk_auth_type},
  };
  for (const auto& [name, field] : fields) {
    if (name == key) return field;
  }
  return std::nullopt;
}

// A text value with the escapes \e, \n, \r, \t, \\ and \xNN, so that a device
// file can give a device the control characters a device may send. False for
// any other backslash.
bool Unescape(std::string_view value, std::string& text) {
  // "a\x41" gives "aA". \x needs exactly two hex digits that are both present, and a lone trailing
  // backslash fails. After \x, i skips the two digits and the loop's ++i moves past them.
  text.clear();
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      text += value[i];
      continue;
    }
    if (++i >= value.size()) return false;
    switch (value[i]) {
      case 'e':
        text += '\x1b';
        break;
      case 'n':
        text += '\n';
        break;
      case 'r':
        text += '\r';
        break;
      case 't':
        text += '\t';
        break;
      case '\\':
        text += '\\';
        break;
      case 'x': {
        if (i + 2 >= value.size()) return false;
        unsigned byte = 0;
        const char* hex = value.data() + i + 1;
        const auto [end, error] = std::from_chars(hex, hex + 2, byte, 16);
        if (error != std::errc() || end != hex + 2) return false;
        text += static_cast<char>(byte);
        i += 2;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

// Applies one "key = value" of a device file. Returns false for an unknown key
// or a bad value.
bool ApplyKey(SimDevice& device, std::string_view key, const std::string& rawValue) {
  // Every value is unescaped first, so escapes work even in numbers and addresses. A failing
  // branch returns false without undoing earlier keys of the same device.
  ap_info_stu& s = device.settings;
  uint32_t number = 0;
  Ipv4 ip{};
  std::string value;
  if (!Unescape(rawValue, value)) return false;
  if (key == "mac") {
    MacAddress mac{};
    if (!ParseMacAddress(value, mac)) return false;
    SetMac(device, mac);
  } else if (key == "ssid_mac" || key == "bridge_mac") {
    MacAddress mac{};
    if (!ParseMacAddress(value, mac)) return false;
    // These two keys store only the raw bytes. Unlike "mac", they keep no text copy.
    std::memcpy(key == "ssid_mac" ? s.ssid_mac : s.bridge_mac, mac.data(), mac.size());
  } else if (key == "ip") {
    if (!ParseIpv4(value, ip)) return false;
    SetIp(device, ip);
  } else if (key == "mask") {
    if (!ParseIpv4(value, ip)) return false;
    std::memcpy(s.ip_mask, ip.data(), 4);
  } else if (key == "gateway") {
    if (!ParseIpv4(value, ip)) return false;
    std::memcpy(s.ip_gateway, ip.data(), 4);
  } else if (key == "reported_ip") {
    if (!ParseIpv4(value, ip)) return false;
    // The reported address is kept apart from settings.ip, so the device can report one address
    // while being reached at another.
    device.reportedIp = ip;
  } else if (key == "model") {
    uint16_t model = 0;
    if (!ParseModel(value, model)) return false;
    s.ap_type = model;
  } else if (key == "name") {
    SetAreaText(s.ap_name, s.ap_name_len, value);
  } else if (key == "ssid") {
    SetAreaText(s.ssid, s.ssid_len, value);
  } else if (key == "bridge_ssid") {
    SetAreaText(s.bridge_ssid, s.bridge_ssid_len, value);
  } else if (key == "version") {
    SetAreaText(s.version, s.version_len, value);
  } else if (key == "psk") {
    SetAreaText(s.wpapsk_key_value, s.wpapsk_key_value_len, value);
  } else if (key == "up_time") {
    if (!ParseUnsigned(value, 0xffffffffU, number)) return false;
    device.upTimeAtStart = number;
  } else if (key == "vlan_id") {
    if (!ParseUnsigned(value, 4094, number)) return false;
    s.vlan_id = static_cast<uint16_t>(number);
  } else if (const auto field = ByteField(s, key)) {
    if (!ParseUnsigned(value, 255, number)) return false;
    **field = static_cast<uint8_t>(number);
    // The SSID is on the radio's band.
    if (key == "rf_type") s.ssid_rf_type = s.rf_type;
  } else if (key == "factory_ip") {
    if (!ParseIpv4(value, ip)) return false;
    device.factoryIp = ip;
  } else if (key == "neighbours") {
    if (!ParseUnsigned(value, 8160, number)) return false;
    // The limit of 8160 is the same one the --neighbours option uses.
    device.neighbours = static_cast<uint16_t>(number);
  } else if (key == "refuse" || key == "ignore") {
    // A comma-separated list of message types.
    const CommandBehaviour behaviour =
        key == "refuse" ? CommandBehaviour::kRefuse : CommandBehaviour::kIgnore;
    std::string_view rest = value;
    while (!rest.empty()) {
      const std::size_t comma = rest.find(',');
      // A type may be given by name or number, and 0 marks an unknown one, which rejects the whole
      // line. A type listed twice ends up with the last behaviour given for it.
      const uint16_t type = ParseMessageType(std::string(Trim(rest.substr(0, comma))));
      if (type == 0) return false;
      device.rules[type] = {behaviour, 0};
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
  } else if (key == "short_announcement" || key == "silent") {
    // Only 0 and 1 are accepted.
    if (!ParseUnsigned(value, 1, number)) return false;
    (key == "silent" ? device.silent : device.shortAnnouncement) = number == 1;
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Built once, on first use: 22 codes, 1 to 11 and 257 to 267, exactly the ones ModelName names.
const std::vector<uint16_t>& AllModelCodes() {
  static const std::vector<uint16_t> codes = [] {
    std::vector<uint16_t> all;
    for (uint16_t c = 1; c <= 11; ++c) all.push_back(c);
    for (uint16_t c = 257; c <= 267; ++c) all.push_back(c);
    return all;
  }();
  return codes;
}

Ipv4 GeneratedAddress(const Ipv4& firstIp, std::size_t index) {
  // Each block of 256 addresses gives 254 devices (last octets 1 to 254).
  uint32_t n = IpNumberBigEndian(firstIp);
  if ((n & 0xff) == 0) ++n;
  if ((n & 0xff) == 255) n += 2;
  const uint32_t offsetInBlock = (n & 0xff) - 1;
  const uint64_t slot = offsetInBlock + index;
  const uint32_t block = (n & 0xffffff00U) + static_cast<uint32_t>(slot / 254) * 256;
  return IpFromNumber(block + 1 + static_cast<uint32_t>(slot % 254));
}

SimDevice GenerateDevice(const PopulationPlan& plan, std::size_t index) {
  // Each device draws from its own stream, so a device depends only on seed and index, never on
  // the count. Adding or reordering a draw below changes every later field of every generated
  // device.
  SeedStream rng(plan.seed * 0x100000001b3ULL + index);
  SimDevice device;
  ap_info_stu& s = device.settings;

  // The first byte 0x02 marks a locally administered unicast address. Only the seed's low byte and
  // the index's low 32 bits are used.
  MacAddress mac{0x02,
                 static_cast<uint8_t>(plan.seed),
                 static_cast<uint8_t>(index >> 24),
                 static_cast<uint8_t>(index >> 16),
                 static_cast<uint8_t>(index >> 8),
                 static_cast<uint8_t>(index)};
  SetMac(device, mac);
  const std::vector<uint16_t>& models = plan.models.empty() ? AllModelCodes() : plan.models;
  // Models are cycled by index: with {1, 257}, indexes 0, 1 and 2 get 1, 257 and 1.
  s.ap_type = models[index % models.size()];

  s.work_mode = static_cast<uint8_t>(1 + rng.Below(7));
  s.mode_btn_status = static_cast<uint8_t>(rng.Below(2));
  // The up time is under 40 days, counted in seconds.
  device.upTimeAtStart = rng.Below(40 * 86400);
  s.ip_mode = static_cast<uint8_t>(rng.Below(2));
  SetIp(device, GeneratedAddress(plan.firstIp, index));
  std::memcpy(s.ip_mask, plan.mask.data(), 4);
  std::memcpy(s.ip_gateway, plan.gateway.data(), 4);
  const Ipv4 dns1{10, 77, 0, 53}, dns2{8, 8, static_cast<uint8_t>(4 + rng.Below(5)), 8};
  std::memcpy(s.ip_dns1, dns1.data(), 4);
  std::memcpy(s.ip_dns2, dns2.data(), 4);

  const std::string name = std::string(rng.Pick(kSites)) + "-" + std::to_string(index + 1);
  SetAreaText(s.ap_name, s.ap_name_len, name);
  char version[32];
  // This gives text such as "V2.3.17 build 456789"; the build number is always six digits, from
  // 200000 to 999999.
  std::snprintf(version, sizeof version, "V%u.%u.%u build %06u", 1 + rng.Below(4), rng.Below(10),
                rng.Below(30), 200000 + rng.Below(800000));
  SetAreaText(s.version, s.version_len, version);

  s.restart_en = static_cast<uint8_t>(rng.Below(2));
  // Days Monday (0x02) to Sunday (0x80); the time in minutes after midnight.
  s.restart_type = static_cast<uint8_t>(rng.Below(128) << 1);
  // Bits 1 to 7 of the restart days are random and bit 0 stays clear; for example, a draw of 3
  // gives 0x06.
  s.restart_time = static_cast<uint16_t>(rng.Below(24) * 60 + rng.Below(60));
  s.rf_count = 1;
  s.rf_en = 1;
  s.rf_type = static_cast<uint8_t>(rng.Below(2));
  s.country_code = static_cast<uint8_t>(rng.Below(40));
  s.network_mode = static_cast<uint8_t>(rng.Below(8));
  s.bandwidth = static_cast<uint8_t>(rng.Below(4));
  s.channel = rng.Pick(kChannels);
  s.expand_channel = static_cast<uint8_t>(rng.Below(2));
  s.tx_power_min = static_cast<uint8_t>(1 + rng.Below(5));
  s.tx_power_max = static_cast<uint8_t>(20 + rng.Below(8));
  // The power lies from tx_power_min to tx_power_max - 1. The gap is at least 15, so the bound
  // here is never zero.
  s.tx_power = static_cast<uint8_t>(s.tx_power_min + rng.Below(s.tx_power_max - s.tx_power_min));

  s.ssid_rf_type = s.rf_type;
  s.ssid_id = 0;
  s.ssid_hide = static_cast<uint8_t>(rng.Below(2));
  for (std::size_t i = 0; i < 6; ++i) s.ssid_mac[i] = mac[i];
  // The SSID's MAC is the device MAC with 0x06 as its first byte, which keeps it locally
  // administered.
  s.ssid_mac[0] = 0x06;
  char ssid[40];
  std::snprintf(ssid, sizeof ssid, "%s_%04X", rng.Pick(kNetworks), rng.Below(0x10000));
  SetAreaText(s.ssid, s.ssid_len, ssid);
  // The device's own security block starts at the secure_mode field, which is written as raw
  // bytes, so the record's layout must match FillSecurityBlock's offsets.
  FillSecurityBlock(rng, reinterpret_cast<uint8_t*>(&s) + offsetof(ap_info_stu, secure_mode));
  s.ssid_count = 1;

  s.bridge_work_mode = static_cast<uint8_t>(1 + rng.Below(2));
  for (auto& b : s.bridge_mac) b = rng.Byte();
  // Clearing the low bit keeps the random bridge MAC unicast.
  s.bridge_mac[0] &= 0xfe;
  s.bridge_channel = rng.Pick(kChannels);
  char bridgeSsid[40];
  std::snprintf(bridgeSsid, sizeof bridgeSsid, "%s-Link-%u", rng.Pick(kNetworks), rng.Below(100));
  SetAreaText(s.bridge_ssid, s.bridge_ssid_len, bridgeSsid);
  FillSecurityBlock(rng, s.bridge_security);

  s.vlan_en = static_cast<uint8_t>(rng.Below(2));
  // VLAN IDs here run from 1 to 4094.
  s.vlan_id = static_cast<uint16_t>(1 + rng.Below(4094));
  s.vlan_id_wlan = static_cast<uint16_t>(1 + rng.Below(4094));
  s.vlan_id_lan = static_cast<uint16_t>(1 + rng.Below(4094));
  s.bridge_transparent = static_cast<uint8_t>(rng.Below(2));
  s.tdmaEn = static_cast<uint8_t>(rng.Below(2));
  s.vlan_pvid = static_cast<uint16_t>(1 + rng.Below(4094));
  s.vlan_id_lan3 = static_cast<uint16_t>(1 + rng.Below(4094));
  s.vlan_id_lan4 = static_cast<uint16_t>(1 + rng.Below(4094));
  return device;
}

// Since device i depends only on the seed and i, raising the count adds devices and leaves the
// existing ones as they were.
std::vector<SimDevice> GeneratePopulation(const PopulationPlan& plan) {
  std::vector<SimDevice> devices;
  devices.reserve(plan.count);
  for (std::size_t i = 0; i < plan.count; ++i) devices.push_back(GenerateDevice(plan, i));
  return devices;
}

// Each [device] section generates its base device at its position in the file, then applies its
// keys. Lines starting with # or ; are comments. A key before any [device] is an error, and
// messages give 1-based line numbers. An empty file gives zero devices and true, and on error the
// devices read so far remain.
bool ParsePopulationText(const std::string& text, const PopulationPlan& plan,
                         std::vector<SimDevice>& devices, std::string& error) {
  devices.clear();
  std::istringstream lines(text);
  std::string line;
  int lineNumber = 0;
  bool inDevice = false;
  while (std::getline(lines, line)) {
    ++lineNumber;
    std::string_view view = Trim(line);
    // A UTF-8 byte order mark is removed only at the start of the first line.
    if (lineNumber == 1 && view.starts_with("\xef\xbb\xbf")) view.remove_prefix(3);
    if (view.empty() || view[0] == '#' || view[0] == ';') continue;
    if (view == "[device]") {
      devices.push_back(GenerateDevice(plan, devices.size()));
      inDevice = true;
      continue;
    }
    const auto equals = view.find('=');
    if (!inDevice || equals == std::string_view::npos) {
      error = "line " + std::to_string(lineNumber) + ": expected [device] or key = value";
      return false;
    }
    const std::string_view key = Trim(view.substr(0, equals));
    // The value runs to the end of the line, so "name = a=b" gives "a=b". Trailing spaces are
    // trimmed, so a value that must end in a space needs \x20.
    const std::string value(Trim(view.substr(equals + 1)));
    if (!ApplyKey(devices.back(), key, value)) {
      error = "line " + std::to_string(lineNumber) + ": bad " + std::string(key) + " value or key";
      return false;
    }
  }
  return true;
}

bool LoadPopulationFile(const std::filesystem::path& path, const PopulationPlan& plan,
                        std::vector<SimDevice>& devices, std::string& error) {
  // Reading in binary mode keeps CRs in the text; Trim removes them from each line later.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read " + path.string();
    return false;
  }
  std::ostringstream content;
  content << file.rdbuf();
  return ParsePopulationText(content.str(), plan, devices, error);
}

// A name match is tried first, then a decimal number below kSimMessageTypes. 0 is the failure
// value, so the text "0" also fails.
uint16_t ParseMessageType(const std::string& text) {
  for (uint16_t type = 1; type < kSimMessageTypes; ++type) {
    if (MessageTypeName(type) == text) return type;
  }
  char* end = nullptr;
  const unsigned long number = std::strtoul(text.c_str(), &end, 10);
  return end != text.c_str() && *end == '\0' && number < kSimMessageTypes
             ? static_cast<uint16_t>(number)
             : 0;
}

bool ParseIpv4(const std::string& text, Ipv4& ip) {
  unsigned a, b, c, d;
  char tail;
  if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4) return false;
  if (a > 255 || b > 255 || c > 255 || d > 255) return false;
  ip = {static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c),
        static_cast<uint8_t>(d)};
  return true;
}

bool ParseMacAddress(const std::string& text, MacAddress& mac) {
  unsigned v[6];
  char tail;
  // Each group is one or two hex digits in either case, separated by colons, and trailing text is
  // rejected.
  if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &v[0], &v[1], &v[2], &v[3], &v[4],
                  &v[5], &tail) != 6)
    return false;
  for (int i = 0; i < 6; ++i) mac[i] = static_cast<uint8_t>(v[i]);
  return true;
}

std::string Ipv4Text(const Ipv4& ip) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", ip[0], ip[1], ip[2], ip[3]);
  return text;
}

std::string MacAddressText(const MacAddress& mac) {
  // The text is lower case: 17 characters plus the NUL.
  char text[18];
  std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3],
                mac[4], mac[5]);
  return text;
}
