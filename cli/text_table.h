#pragma once
// The tables devicectl prints: a header line and one line per row, each
// column as wide as its widest cell by display width (so that Chinese and
// accented names keep the columns in line), two blanks between columns. The
// cells are shown as TerminalText: a control character from a device never
// reaches the terminal.

#include <ostream>
#include <string>
#include <vector>

class CTextTable {
 public:
  explicit CTextTable(std::vector<std::string> headers);
  // A row with one cell per header.
  void AddRow(std::vector<std::string> cells);
  void Print(std::ostream& out) const;

 private:
  std::vector<std::vector<std::string>> lines_;  // the header first
};
