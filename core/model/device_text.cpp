/*
 * Turns the record's coded fields into display text through translation keys, and converts IP and
 * MAC addresses between bytes and text. A code outside its table yields an empty string, and a
 * switch column for a model without that switch yields the untranslated "N/A". Address parsing
 * uses small scanners that mimic scanf fields; it stops at the first malformed part and leaves the
 * remaining bytes zero.
 */
#include "model/device_text.h"

#include <algorithm>
#include <cstdio>

#include "i18n/language.h"
#include "i18n/text_key.h"
#include "model/device_model.h"

namespace {

std::string Translated(const char* key) { return TranslateText(key); }

std::string OnOffText(int on) {
  return on != 0 ? Translated(TextKey("On2")) : Translated(TextKey("Off2"));
}

// scanf's "%d" on one field: blanks, an optional sign, digits. Returns false
// when no digit is there.
bool ScanDecimal(std::string_view text, std::size_t& pos, long& value) {
  while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r'))) ++pos;
  // Blanks here are space and '\t' through '\r'.
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  const std::size_t start = pos;
  unsigned long magnitude = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    magnitude = magnitude * 10 + static_cast<unsigned long>(text[pos] - '0');
    // Clamping keeps long digit runs from overflowing, so "99999999999" reads as 4294967295.
    if (magnitude > 0xffffffffUL) magnitude = 0xffffffffUL;
    ++pos;
  }
  // A lone sign with no digits fails, but pos has already moved past the blanks and the sign.
  if (pos == start) return false;
  // "-1" gives -1, which ParseIpText then masks to 255.
  value = negative ? -static_cast<long>(magnitude) : static_cast<long>(magnitude);
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// scanf's "%02x" on one field: blanks, an optional "0x" prefix is not part of
// a two-digit field, so at most two hexadecimal digits.
bool ScanHexByte(std::string_view text, std::size_t& pos, uint8_t& value) {
  while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r'))) ++pos;
  int digits = 0;
  unsigned v = 0;
  // It stops after two digits, so "abc" reads 0xab and leaves 'c', which then fails the caller's
  // ':' check.
  while (digits < 2 && pos < text.size() && HexDigit(text[pos]) >= 0) {
    v = v * 16 + static_cast<unsigned>(HexDigit(text[pos]));
    ++pos;
    ++digits;
  }
  if (digits == 0) return false;
  value = static_cast<uint8_t>(v);
  return true;
}

}  // namespace

std::string ModelText(uint16_t code) { return DeviceModelOf(code).name; }

uint16_t ModelCode(std::string_view name) { return DeviceModelNamed(name).code; }

bool CanSetTransparentBridge(uint16_t model, int workMode) {
  // With WorkModeText's table, codes 4 to 7 are Repeater, P2MP, WISP and Router.
  return DeviceModelOf(model).HasTransparentBridgeSwitch() && (workMode < 4 || workMode > 7);
}

std::string StatusText(int code) {
  static constexpr const char* kTexts[] = {
      TextKey("Outline"),      TextKey("Online"),     TextKey("Bridge success"),
      TextKey("Bridge fail"),  TextKey("Restarting"), TextKey("Reseting"),
      TextKey("Upgrade wait"), TextKey("Upgrading"),  TextKey("Upgrade success"),
      TextKey("Upgrade fail"),
  };
  // kStatusAnnounced (10) is outside the table and yields an empty string.
  if (code < 0 || code >= static_cast<int>(std::size(kTexts))) return {};
  return Translated(kTexts[code]);
}

std::string WorkModeText(int code) {
  static constexpr const char* kTexts[] = {
      TextKey("AP"),       TextKey("Station"), TextKey("Universal Repeater"),
      TextKey("Repeater"), TextKey("P2MP"),    TextKey("WISP"),
      TextKey("Router"),
  };
  // Work mode codes start at 1: code 1 is "AP", so the index is code - 1.
  if (code < 1 || code > static_cast<int>(std::size(kTexts))) return {};
  return Translated(kTexts[code - 1]);
}

std::string SecureModeText(int code) {
  static constexpr const char* kTexts[] = {
      TextKey("Disable"),     TextKey("WEP"), TextKey("WPA_PSK"), TextKey("WPA2_PSK"),
      TextKey("WPAWPA2_PSK"), TextKey("WPA"), TextKey("WPA2"),
  };
  if (code < 0 || code >= static_cast<int>(std::size(kTexts))) return {};
  return Translated(kTexts[code]);
}

std::string ChannelText(int channel) {
  if (channel == 0) return Translated(TextKey("Auto"));
  return std::to_string(channel);
}

// Fields are not zero-padded, for example 90061 s = 1 day, 1 h, 1 min, 1 s, which gives "1 1:1:1",
// and 59 s gives "0:0:59".
std::string UpTimeText(uint32_t seconds) {
  char text[48];
  const uint32_t days = seconds / 86400;
  const uint32_t hours = (seconds / 3600) % 24;
  const uint32_t minutes = (seconds / 60) % 60;
  const uint32_t secs = seconds % 60;
  if (days != 0) {
    std::snprintf(text, sizeof text, "%u %u:%u:%u", days, hours, minutes, secs);
  } else {
    std::snprintf(text, sizeof text, "%u:%u:%u", hours, minutes, secs);
  }
  return text;
}

std::string TransparentBridgeText(uint16_t model, int workMode, int on) {
  return CanSetTransparentBridge(model, workMode) ? OnOffText(on) : kNotApplicableText;
}

std::string ModeSwitchText(int position) {
  switch (position) {
    case 0:
      return Translated(TextKey("Switch_Off"));
    case 2:
      return Translated(TextKey("Switch_Station"));
    // Position 1 and any other value show AP.
    default:
      return Translated(TextKey("Switch_AP"));
  }
}

std::string TdmaText(uint16_t model, int on) {
  if (!DeviceModelOf(model).tdmaSwitch) return kNotApplicableText;
  return OnOffText(on);
}

std::string IpText(const uint8_t ip[4]) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", ip[0], ip[1], ip[2], ip[3]);
  return text;
}

void SetIpText(uint8_t ip[4], std::string_view text) {
  const IpBytes parsed = ParseIpText(text);
  std::copy(parsed.begin(), parsed.end(), ip);
}

// Each octet keeps only its low 8 bits, so "300" gives 44, and a short text like "192.168.1" gives
// 192.168.1.0.
IpBytes ParseIpText(std::string_view text) {
  IpBytes ip{};
  std::size_t pos = 0;
  for (std::size_t i = 0; i < ip.size(); ++i) {
    if (i > 0) {
      // The dot must follow the previous digits directly. Blanks are skipped only before a number,
      // so "1 .2" stops after the first octet.
      if (pos >= text.size() || text[pos] != '.') break;
      ++pos;
    }
    long value = 0;
    if (!ScanDecimal(text, pos, value)) break;
    ip[i] = static_cast<uint8_t>(value & 0xff);
  }
  return ip;
}

std::string MacText(const uint8_t mac[6]) {
  // 17 characters plus the terminator, in lower-case hex.
  char text[18];
  std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3],
                mac[4], mac[5]);
  return text;
}

// A partial text like "aa:bb:c" gives aa bb 0c 00 00 00.
MacBytes ParseMacText(std::string_view text) {
  MacBytes mac{};
  std::size_t pos = 0;
  for (std::size_t i = 0; i < mac.size(); ++i) {
    if (i > 0) {
      if (pos >= text.size() || text[pos] != ':') break;
      ++pos;
    }
    if (!ScanHexByte(text, pos, mac[i])) break;
  }
  return mac;
}

uint32_t IpNumber(const uint8_t ip[4]) {
  return (static_cast<uint32_t>(ip[0]) << 24) | (static_cast<uint32_t>(ip[1]) << 16) |
         (static_cast<uint32_t>(ip[2]) << 8) | static_cast<uint32_t>(ip[3]);
}
