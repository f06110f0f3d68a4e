#pragma once
// The text areas of the Device record, of scan entries and of the protocol's
// 33-byte areas, read and written by one rule: an area of N bytes followed by
// a length byte that says how many of them are used. A length byte above N
// counts as N, so a record from the wire can never make a reader run past its
// area. Zero-terminated texts (the record's MAC text, adapter texts) have
// their own pair of accessors.
//
// Pure functions; any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The used bytes of the area: the first min(length, size) bytes, ending early
// at a zero byte, and never inside a character the length byte cut in half.
std::string AreaText(const char* area, std::size_t size, uint8_t length);
template <std::size_t N>
std::string AreaText(const char (&area)[N], uint8_t length) {
  return AreaText(area, N, length);
}

// Writes `text` into the area, cut at a UTF-8 character boundary to fit,
// zero-fills the rest and sets the length byte.
void SetAreaText(char* area, std::size_t size, uint8_t& length, std::string_view text);
template <std::size_t N>
void SetAreaText(char (&area)[N], uint8_t& length, std::string_view text) {
  SetAreaText(area, N, length, text);
}

// The text up to the first zero byte, or the whole area when it has none.
std::string TerminatedText(const char* area, std::size_t size);
template <std::size_t N>
std::string TerminatedText(const char (&area)[N]) {
  return TerminatedText(area, N);
}

// Writes `text` cut at a character boundary so that a terminating zero still
// fits, and zero-fills the rest of the area.
void SetTerminatedText(char* area, std::size_t size, std::string_view text);
template <std::size_t N>
void SetTerminatedText(char (&area)[N], std::string_view text) {
  SetTerminatedText(area, N, text);
}
