/*
 * Keeps the header and the escaped rows as lines. Print measures each column's widest display
 * width over all lines, pads every cell but the last to that width plus two blanks, and leaves the
 * last cell unpadded.
 */
#include "cli/text_table.h"

#include <algorithm>

#include "cli/terminal_text.h"
#include "util/display_width.h"

CTextTable::CTextTable(std::vector<std::string> headers) { lines_.push_back(std::move(headers)); }

void CTextTable::AddRow(std::vector<std::string> cells) {
  // Missing cells become empty and extra cells are dropped, so every line has the header's column
  // count.
  cells.resize(lines_.front().size());
  for (std::string& cell : cells) cell = TerminalText(cell);
  lines_.push_back(std::move(cells));
}

void CTextTable::Print(std::ostream& out) const {
  std::vector<std::size_t> widths(lines_.front().size(), 0);
  for (const auto& line : lines_) {
    for (std::size_t column = 0; column < line.size(); ++column) {
      widths[column] = std::max(widths[column], DisplayWidth(line[column]));
    }
  }
  for (const auto& line : lines_) {
    std::string text;
    for (std::size_t column = 0; column < line.size(); ++column) {
      const bool last = column + 1 == line.size();
      text += last ? line[column] : PadToWidth(line[column], widths[column]) + "  ";
    }
    out << text << "\n";
  }
}
