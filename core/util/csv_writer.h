#pragma once
// CCsvWriter: device lists exported for spreadsheets. The output is UTF-8
// with a byte-order mark (without it spreadsheets take the bytes for the
// local code page and garble Chinese names), each field quoted as RFC 4180
// asks (a field holding a comma, a double quote, CR or LF is put in double
// quotes and its double quotes doubled) and each row ended with CRLF.
//
// Device names come from the network. A spreadsheet runs a field that starts
// with '=', '+', '-' or '@' (or TAB or CR) as a formula, so by default such a
// field gets a leading apostrophe, which spreadsheets show as text; plain
// numbers such as "-65" are left alone. Readers that are no spreadsheet can
// ask for the fields unchanged.
//
// Fields are written byte for byte: they are expected to be UTF-8 already.
// The stream belongs to the caller and must outlive the writer; one thread at
// a time.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

class CCsvWriter {
 public:
  enum class Formulas { kNeutralise, kKeep };

  explicit CCsvWriter(std::ostream& out, Formulas formulas = Formulas::kNeutralise);

  // Writes one row, preceded by the byte-order mark when it is the first.
  // False when the stream has failed (now or before).
  bool WriteRow(const std::vector<std::string>& fields);

  // One field as it stands in a row.
  static std::string Field(std::string_view text, Formulas formulas = Formulas::kNeutralise);

 private:
  std::ostream& out_;
  Formulas formulas_;
  bool started_ = false;
};
