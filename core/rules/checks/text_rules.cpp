/*
 * Character and length rules over UTF-16 texts, applied one code unit at a time. The two name
 * rules first accept a set of units, then cap the text at 32 bytes as ByteLength counts them.
 * LeadingDecimalValue reads a number the way the interval and port checks use it.
 */
#include "rules/checks/text_rules.h"

#include <climits>
#include <cstdint>

#include "util/text_encoding.h"

namespace {

constexpr std::size_t kMaxNameBytes = 32;

bool IsLetterOrDigit(char16_t unit) {
  return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
         (unit >= u'0' && unit <= u'9');
}

bool IsStrictPunctuation(char16_t unit) {
  return std::u16string_view(u"!#$%&()*+-./<=>?@^_~").find(unit) != std::u16string_view::npos;
}

bool IsHexDigit(char16_t unit) {
  return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'f') ||
         (unit >= u'A' && unit <= u'F');
}

// Space, tab, newline, vertical tab, form feed and carriage return, the same set as C isspace in
// the C locale.
bool IsCBlank(char16_t unit) { return unit == u' ' || (unit >= u'\t' && unit <= u'\r'); }

}  // namespace

bool IsStrictName(std::u16string_view text) {
  for (char16_t unit : text) {
    if (!IsLetterOrDigit(unit) && !IsStrictPunctuation(unit) && !IsCjkCharacter(unit)) return false;
  }
  // Length is tested after the characters. For example, ten units at or above 0x800 count 30 bytes
  // and pass, but eleven count 33 and fail.
  return ByteLength(text) <= kMaxNameBytes;
}

bool IsChineseOrAsciiName(std::u16string_view text) {
  for (char16_t unit : text) {
    // NUL and any unit above 0x7F fail unless the unit is CJK, while control units 1 to 0x1F pass.
    if ((unit == 0 || unit > 0x7F) && !IsCjkCharacter(unit)) return false;
  }
  return ByteLength(text) <= kMaxNameBytes;
}

bool IsAllHexDigits(std::u16string_view text) {
  for (char16_t unit : text) {
    if (!IsHexDigit(unit)) return false;
  }
  return true;
}

bool IsAllAscii(std::u16string_view text) {
  for (char16_t unit : text) {
    if (unit > 0x7F) return false;
  }
  return true;
}

std::size_t ByteLength(std::u16string_view text) {
  std::size_t bytes = 0;
  // This is each unit's UTF-8 size taken alone; each half of a surrogate pair counts 3.
  for (char16_t unit : text) bytes += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
  return bytes;
}

int LeadingDecimalValue(std::u16string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && IsCBlank(text[pos])) ++pos;
  bool negative = false;
  // At most one sign is read.
  if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
    negative = text[pos] == u'-';
    ++pos;
  }
  // One beyond INT_MAX so that INT_MIN is reachable.
  constexpr int64_t kLimit = int64_t{INT_MAX} + 1;
  int64_t magnitude = 0;
  for (; pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9'; ++pos) {
    magnitude = magnitude * 10 + (text[pos] - u'0');
    // Clamping keeps the magnitude bounded however many digits follow, so "99999999999" stops at
    // 2147483648.
    if (magnitude > kLimit) magnitude = kLimit;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  // A positive overflow returns INT_MAX, and "-2147483648" yields INT_MIN. Reading stops at the
  // first non-digit, so " 42s" gives 42, and a text with no digits gives 0.
  if (value > INT_MAX) return INT_MAX;
  return static_cast<int>(value);
}
