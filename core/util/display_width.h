#pragma once
// How many terminal columns a text takes, for the tables devicectl prints:
// East Asian wide and fullwidth characters take two columns, combining marks
// and other zero-width characters none, every other printable character one.
// Pure functions; any thread.

#include <cstddef>
#include <string>
#include <string_view>

// 0, 1 or 2; control characters take none.
int CharacterWidth(char32_t codePoint);

// The columns of a UTF-8 text; a byte that starts no valid character counts
// as one column (a terminal shows a replacement character for it).
std::size_t DisplayWidth(std::string_view utf8);

// The text followed by blanks up to `width` columns; a wider text as it is.
std::string PadToWidth(std::string_view utf8, std::size_t width);
