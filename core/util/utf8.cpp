/*
 * Decodes and encodes UTF-8 and UTF-16LE one character at a time. DecodeUtf8Char is the only
 * decoder: every other function walks a text by adding the length it returns, which is at least 1.
 * AppendUtf8 is the only encoder, and it writes U+FFFD for any value outside UTF-8's range.
 * Validation, repair and conversion to UTF-16LE all treat an invalid or truncated sequence as a
 * single U+FFFD.
 */
#include "util/utf8.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Continuation bytes have the form 10xxxxxx.
bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

// The caller must keep pos < text.size(), because text[pos] is read before any check.
Utf8Char DecodeUtf8Char(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return {lead, 1, Utf8Status::kValid};

  std::size_t length = 0;
  char32_t codePoint = 0;
  // Bounds of the second byte: they exclude overlong forms, surrogates and
  // code points above U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  // 0xC0 and 0xC1 are rejected as leads because they could only start overlong two-byte forms.
  // 0xF5 and above are rejected because they would exceed U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
    // After E0 the second byte must be A0..BF, which excludes overlong three-byte forms. After ED
    // it must be 80..9F, which excludes the surrogates D800..DFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
    // After F0 the second byte must be 90..BF, which excludes overlong four-byte forms. After F4
    // it must be 80..8F, which keeps the value at or below U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {kReplacement, 1, Utf8Status::kInvalid};
  }

  for (std::size_t i = 1; i < length; ++i) {
    // The text ended after i good bytes, and length i lets the caller skip exactly that prefix.
    // For example, "\xE2\x82" at pos 0 gives length 2 and kTruncated.
    if (pos + i >= text.size()) return {kReplacement, i, Utf8Status::kTruncated};
    const auto byte = static_cast<unsigned char>(text[pos + i]);
    const bool inRange = i == 1 ? (byte >= low && byte <= high) : IsContinuation(byte);
    // The offending byte is not consumed, so the caller decodes it afresh as a possible lead.
    if (!inRange) return {kReplacement, i, Utf8Status::kInvalid};
    // Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, which is 'é'.
    codePoint = (codePoint << 6) | (byte & 0x3F);
  }
  return {codePoint, length, Utf8Status::kValid};
}

void AppendUtf8(std::string& out, char32_t codePoint) {
  // Surrogates and values above U+10FFFF have no UTF-8 form, so they become U+FFFD.
  if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    codePoint = kReplacement;
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Char decoded = DecodeUtf8Char(text, pos);
    if (decoded.status != Utf8Status::kValid) return false;
    pos += decoded.length;
  }
  return true;
}

std::string RepairUtf8(std::string_view text) {
  // Valid input is copied unchanged, without a second decoding pass.
  if (IsValidUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Char decoded = DecodeUtf8Char(text, pos);
    if (decoded.status == Utf8Status::kValid)
      out.append(text.substr(pos, decoded.length));
    else
      AppendUtf8(out, kReplacement);
    pos += decoded.length;
  }
  return out;
}

std::string Utf16LeToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const std::size_t units = bytes.size() / 2;
  auto unitAt = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                 (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  };
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t unit = unitAt(i);
    // A high surrogate followed by a low one forms a pair. For example, D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
      const char32_t next = unitAt(i + 1);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
        ++i;
        continue;
      }
    }
    // A low surrogate on its own, or a high surrogate without a following low one, reaches this
    // line.
    AppendUtf8(out, unit);  // a lone surrogate becomes U+FFFD there
  }
  // A final odd byte cannot form a unit and becomes one U+FFFD.
  if (bytes.size() % 2 != 0) AppendUtf8(out, kReplacement);
  return out;
}

std::string Utf8ToUtf16Le(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  auto appendUnit = [&](char32_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>((unit >> 8) & 0xFF);
  };
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Char decoded = DecodeUtf8Char(text, pos);
    const char32_t codePoint =
        decoded.status == Utf8Status::kValid ? decoded.codePoint : kReplacement;
    // Values at or above 0x10000 need a surrogate pair. For 0x1F600: 0xF600 >> 10 = 0x3D gives
    // D83D, and 0xF600 & 0x3FF = 0x200 gives DE00.
    if (codePoint >= 0x10000) {
      appendUnit(0xD800 + ((codePoint - 0x10000) >> 10));
      appendUnit(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
    } else {
      appendUnit(codePoint);
    }
    pos += decoded.length;
  }
  return out;
}

std::string_view CutToUtf16Units(std::string_view text, std::size_t maxUnits) {
  std::size_t units = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Utf8Char decoded = DecodeUtf8Char(text, pos);
    // Only four-byte sequences lie above U+FFFF, so only they take two units. An invalid or
    // truncated prefix counts as one unit.
    const std::size_t charUnits = decoded.length == 4 ? 2 : 1;
    if (units + charUnits > maxUnits) break;
    units += charUnits;
    pos += decoded.length;
  }
  return text.substr(0, pos);
}
