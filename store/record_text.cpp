/*
 * Reads and writes the fixed-size text areas of records. Some areas have their own length byte;
 * these are written zero-filled after CutAtCharacterBoundary fits the text. Others are
 * NUL-terminated and are read up to the first NUL or the end of the area.
 */
#include "store/record_text.h"

#include <algorithm>
#include <cstring>

#include "util/text_encoding.h"

std::string AreaText(const char* area, std::size_t size, uint8_t length) {
  return std::string(area, std::min<std::size_t>(length, size));
}

void SetAreaText(char* area, std::size_t size, uint8_t& length, std::string_view text) {
  const std::string_view fitted = CutAtCharacterBoundary(text, size);
  std::memset(area, 0, size);
  std::memcpy(area, fitted.data(), fitted.size());
  length = static_cast<uint8_t>(fitted.size());
}

std::string TerminatedText(const char* area, std::size_t size) {
  return std::string(area, strnlen(area, size));
}
