#pragma once
// SQL functions of the list filter, added to every store connection:
// - contains_text(text, search text): does the text hold the search text
//   anywhere, with ASCII letters matching in either case and every other byte
//   only itself. That is what LIKE '%text%' with every wildcard escaped finds,
//   without LIKE's character-by-character pattern walk.
// - search_mirror_add(mirror, ID, text): hands one row to a SearchMirror bound
//   as a pointer of type kSearchMirrorPointer, so that the mirror reads the
//   search index without a return from SQLite per row.

#include <cstddef>
#include <string>
#include <string_view>

#include "util/status.h"

struct sqlite3;

// ASCII letters to lower case, as the filter compares them, eight bytes at a
// time: a full read of the search texts folds megabytes.
void FoldAsciiLetters(char* text, std::size_t length);

// The text with ASCII letters in lower case, as the filter compares them.
std::string FoldedSearchText(std::string_view text);

inline constexpr const char* kSearchMirrorPointer = "SearchMirror";

// Adds both functions to the connection. contains_text gives NULL for a NULL
// argument, as LIKE does.
Status RegisterSearchFunctions(sqlite3* connection);
