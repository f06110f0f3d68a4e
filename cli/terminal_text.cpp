#include "cli/terminal_text.h"

#include "util/utf8.h"

namespace {

// C1 controls, and the format characters that change the order or the lines
// in which a terminal shows what follows them.
bool IsHiddenControl(char32_t c) {
  return (c >= 0x80 && c <= 0x9f) || c == 0x200e || c == 0x200f || (c >= 0x2028 && c <= 0x202e) ||
         (c >= 0x2066 && c <= 0x2069);
}

// `prefix` and `digits` lower-case hexadecimal digits of `value`.
void AppendHex(std::string& out, const char* prefix, int digits, unsigned value) {
  out += prefix;
  // Emits the highest nibble first. With 2 digits and 0x1b, the shift goes 4 then 0, giving '1'
  // and then 'b'.
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
    out += "0123456789abcdef"[(value >> shift) & 0xf];
  }
}

const char* NamedEscape(unsigned char c) {
  switch (c) {
    case 0x1b:
      return "\\e";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    case '\a':
      return "\\a";
    case '\b':
      return "\\b";
    case '\f':
      return "\\f";
    case '\v':
      return "\\v";
    case '\\':
      return "\\\\";
    default:
      return nullptr;
  }
}

}  // namespace

std::string TerminalText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      if (const char* named = NamedEscape(byte)) {
        out += named;
      } else if (byte < 0x20 || byte == 0x7f) {
        AppendHex(out, "\\x", 2, byte);
      } else {
        out += static_cast<char>(byte);
      }
      ++pos;
      continue;
    }
    const Utf8Char decoded = DecodeUtf8Char(text, pos);
    if (decoded.status != Utf8Status::kValid) {
      for (std::size_t i = 0; i < decoded.length; ++i) {
        AppendHex(out, "\\x", 2, static_cast<unsigned char>(text[pos + i]));
      }
    } else if (IsHiddenControl(decoded.codePoint)) {
      AppendHex(out, "\\u", 4, static_cast<unsigned>(decoded.codePoint));
    } else {
      out.append(text.substr(pos, decoded.length));
    }
    // The loop advances by decoded.length whether or not the sequence was valid, so each decoded
    // run is escaped or copied exactly once.
    pos += decoded.length;
  }
  return out;
}
