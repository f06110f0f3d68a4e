/*
 * Implements the length-byte and zero-terminated area accessors. Every write zero-fills the whole
 * area before copying, so no old bytes remain past the new text. Every cut goes through
 * CutAtCharacterBoundary.
 */
#include "model/record_text.h"

#include <algorithm>
#include <cstring>

#include "util/text_encoding.h"

namespace {

void FillArea(char* area, std::size_t size, std::string_view fitted) {
  std::memset(area, 0, size);
  std::memcpy(area, fitted.data(), fitted.size());
}

}  // namespace

std::string AreaText(const char* area, std::size_t size, uint8_t length) {
  const std::string_view whole(area, size);
  // A length byte of 40 on a 32-byte area reads only 32 bytes.
  const std::size_t used = std::min<std::size_t>(length, size);
  const std::string_view text = CutAtCharacterBoundary(whole, used);
  // The text ends at the first zero byte even when the length byte counts further.
  return std::string(text.substr(0, text.find('\0')));
}

void SetAreaText(char* area, std::size_t size, uint8_t& length, std::string_view text) {
  // The length byte must be able to count what is written.
  const std::string_view fitted =
      CutAtCharacterBoundary(text, std::min<std::size_t>(size, UINT8_MAX));
  FillArea(area, size, fitted);
  // The length byte records the bytes actually written, which can be fewer than requested after
  // the cut.
  length = static_cast<uint8_t>(fitted.size());
}

std::string TerminatedText(const char* area, std::size_t size) {
  return std::string(area, strnlen(area, size));
}

void SetTerminatedText(char* area, std::size_t size, std::string_view text) {
  // A zero-size area gets nothing. Otherwise size - 1 leaves room for the terminator, which
  // FillArea's memset supplies.
  if (size == 0) return;
  FillArea(area, size, CutAtCharacterBoundary(text, size - 1));
}
