#pragma once
// Texts from the network made safe to print on a terminal. Device names,
// SSIDs and versions come from any device on the segment: an escape sequence
// in one could recolour the terminal, move its cursor or retitle its window,
// and a line break would split a table row. Such characters are shown
// escaped instead, C style: \e, \n, \r, \t, \a, \b, \f, \v, \xNN for the
// other control bytes and for bytes that are not UTF-8, \uNNNN for the C1
// controls and the characters that reorder or break lines (bidirectional
// overrides, line and paragraph separators), and \\ for a backslash, so that
// what is shown reads back unambiguously. JSON and CSV output keep the exact
// text.
//
// Pure functions; any thread.

#include <string>
#include <string_view>

std::string TerminalText(std::string_view text);
