#include "store/search_functions.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "store/search_mirror.h"

namespace {

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool EqualFolded(const char* text, std::string_view foldedNeedle) {
  for (std::size_t i = 0; i < foldedNeedle.size(); ++i) {
    if (FoldAscii(text[i]) != foldedNeedle[i]) return false;
  }
  return true;
}

// The first place at or after `from` where `text` holds `c` in either case.
const char* FindFolded(const char* from, const char* end, char c) {
  const auto length = static_cast<std::size_t>(end - from);
  const auto* lower = static_cast<const char*>(std::memchr(from, c, length));
  if (!IsAsciiLetter(c)) return lower;
  const char upper = static_cast<char>(c - 'a' + 'A');
  const std::size_t upperLength =
      lower != nullptr ? static_cast<std::size_t>(lower - from) : length;
  const auto* found = static_cast<const char*>(std::memchr(from, upper, upperLength));
  return found != nullptr ? found : lower;
}

struct FoldedNeedle {
  std::string text;
};

void ContainsTextFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
  if (sqlite3_value_type(arguments[0]) == SQLITE_NULL ||
      sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  // The search text is the same for every row of a statement: fold it once.
  auto* needle = static_cast<FoldedNeedle*>(sqlite3_get_auxdata(context, 1));
  if (needle == nullptr) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(arguments[1]));
    needle = new FoldedNeedle{FoldedSearchText(
        std::string_view(bytes != nullptr ? bytes : "",
                         static_cast<std::size_t>(sqlite3_value_bytes(arguments[1]))))};
    sqlite3_set_auxdata(context, 1, needle,
                        [](void* data) { delete static_cast<FoldedNeedle*>(data); });
    // SQLite may free the auxiliary data at once when it cannot keep it.
    needle = static_cast<FoldedNeedle*>(sqlite3_get_auxdata(context, 1));
    if (needle == nullptr) {
      sqlite3_result_error_nomem(context);
      return;
    }
  }
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
  const std::string_view text(bytes != nullptr ? bytes : "",
                              static_cast<std::size_t>(sqlite3_value_bytes(arguments[0])));
  sqlite3_result_int(context, ContainsText(text, needle->text) ? 1 : 0);
}

void SearchMirrorAddFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
  auto* mirror =
      static_cast<SearchMirror*>(sqlite3_value_pointer(arguments[0], kSearchMirrorPointer));
  if (mirror == nullptr) {
    sqlite3_result_error(context, "search_mirror_add needs a search mirror", -1);
    return;
  }
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(arguments[2]));
  mirror->AddRow(sqlite3_value_int64(arguments[1]),
                 std::string_view(bytes != nullptr ? bytes : "",
                                  static_cast<std::size_t>(sqlite3_value_bytes(arguments[2]))));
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
    const uint64_t low = word & ~kHighBits;
    // A byte's high bit: from 'A' on, and past 'Z'; only bytes below 0x80 count.
    const uint64_t fromA = low + (0x80 - 'A') * kOnes;
    const uint64_t pastZ = low + (0x80 - 'Z' - 1) * kOnes;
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

bool ContainsText(std::string_view text, std::string_view foldedNeedle) {
  if (foldedNeedle.empty()) return true;
  if (foldedNeedle.size() > text.size()) return false;
  // Anchor on the needle's first byte that is not a letter, if any: memchr
  // finds it in one pass, where a letter needs two (either case).
  std::size_t anchor = 0;
  while (anchor < foldedNeedle.size() && IsAsciiLetter(foldedNeedle[anchor])) ++anchor;
  if (anchor == foldedNeedle.size()) anchor = 0;
  const char* const begin = text.data();
  const char* const lastStart = begin + (text.size() - foldedNeedle.size());
  const char* const end = lastStart + anchor + 1;
  for (const char* at = begin + anchor; at < end;) {
    const char* found = FindFolded(at, end, foldedNeedle[anchor]);
    if (found == nullptr) return false;
    if (EqualFolded(found - anchor, foldedNeedle)) return true;
    at = found + 1;
  }
  return false;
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
