/*
 * Implements contains_text, search_mirror_add and the ASCII case folding that both rely on.
 * contains_text folds both arguments and searches for the second in the first. search_mirror_add
 * hands each row to the SearchMirror bound as a typed pointer. RegisterSearchFunctions must run on
 * a connection before any statement calls either function.
 */
#include "store/search_functions.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "store/search_mirror.h"

namespace {

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view ValueText(sqlite3_value* value) {
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
  // The length is asked for after the text, since a braced list evaluates left to right. A null
  // pointer becomes an empty view.
  return {bytes != nullptr ? bytes : "", static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

// Only the rare search text that holds the column separator comes here: the
// list filter matches every other one in its SearchMirror.
void ContainsTextFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
  if (sqlite3_value_type(arguments[0]) == SQLITE_NULL ||
      sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  const std::string text = FoldedSearchText(ValueText(arguments[0]));
  const bool found = text.find(FoldedSearchText(ValueText(arguments[1]))) != std::string::npos;
  sqlite3_result_int(context, found ? 1 : 0);
}

void SearchMirrorAddFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
  auto* mirror =
      static_cast<SearchMirror*>(sqlite3_value_pointer(arguments[0], kSearchMirrorPointer));
  if (mirror == nullptr) {
    sqlite3_result_error(context, "search_mirror_add needs a search mirror", -1);
    return;
  }
  mirror->AddRow(sqlite3_value_int64(arguments[1]), ValueText(arguments[2]));
  sqlite3_result_int(context, 1);
}

}  // namespace

void FoldAsciiLetters(char* text, std::size_t length) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHighBits = 0x8080808080808080;
  std::size_t i = 0;
  for (; i + sizeof(uint64_t) <= length; i += sizeof(uint64_t)) {
    uint64_t word = 0;
    std::memcpy(&word, text + i, sizeof word);
    // Clearing each byte's high bit keeps every sum below 0x100, so no carry crosses into the next
    // byte: 0x7F + 0x3F is 0xBE.
    const uint64_t low = word & ~kHighBits;
    // A byte's high bit: from 'A' on, and past 'Z'; only bytes below 0x80 count.
    const uint64_t fromA = low + (0x80 - 'A') * kOnes;
    const uint64_t pastZ = low + (0x80 - 'Z' - 1) * kOnes;
    // For 'M' (0x4D), fromA's byte is 0x8C and pastZ's is 0x72, so only fromA has the high bit and
    // the byte folds. For '[' (0x5B) both have it, and the XOR drops it.
    const uint64_t upper = (fromA ^ pastZ) & ~word & kHighBits;
    word ^= upper >> 2;  // 0x80 >> 2 is the case bit, 0x20
    std::memcpy(text + i, &word, sizeof word);
  }
  for (; i < length; ++i) text[i] = FoldAscii(text[i]);
}

std::string FoldedSearchText(std::string_view text) {
  std::string folded(text);
  FoldAsciiLetters(folded.data(), folded.size());
  return folded;
}

Status RegisterSearchFunctions(sqlite3* connection) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  if (sqlite3_create_function_v2(connection, "contains_text", 2, flags, nullptr,
                                 ContainsTextFunction, nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_create_function_v2(connection, "search_mirror_add", 3, SQLITE_UTF8, nullptr,
                                 SearchMirrorAddFunction, nullptr, nullptr, nullptr) != SQLITE_OK) {
    return Status::Failure(std::string("cannot add the search functions: ") +
                           sqlite3_errmsg(connection));
  }
  return {};
}
