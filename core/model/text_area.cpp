/*
 * Rewrites a received text area in place: its text, read by its length byte, is converted to the
 * local code page and written back.
 */
#include "model/text_area.h"

#include <string>

#include "model/record_text.h"
#include "util/text_encoding.h"

void ConvertTextArea(uint8_t* area) {
  auto* text = reinterpret_cast<char*>(area);
  uint8_t& length = area[kTextAreaSize];
  SetAreaText(text, kTextAreaSize, length,
              DeviceTextToLocal(AreaText(text, kTextAreaSize, length), kTextAreaSize));
}
