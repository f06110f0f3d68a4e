/*
 * Turns rows of strings into CSV text. A field that could start a formula may get a leading
 * apostrophe. A field holding a comma, a quote, CR or LF is quoted. Fields are joined by commas,
 * each row ends with CRLF, and the byte-order mark goes only before the first row.
 */
#include "util/csv_writer.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// An optional sign, digits and an optional fraction: what a spreadsheet reads
// as a number, never as a formula.
bool IsPlainNumber(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  bool digits = false;
  bool point = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point && digits) {
      point = true;
      // Clearing digits makes a fraction need digits of its own: "-1.5" passes, while "1." and "-"
      // end with digits false and are not plain numbers.
      digits = false;
    } else {
      return false;
    }
  }
  return digits;
}

bool StartsFormula(std::string_view text) {
  if (text.empty()) return false;
  switch (text.front()) {
    case '=':
    case '@':
    case '\t':
    case '\r':
      return true;
    case '+':
    case '-':
      return !IsPlainNumber(text);
    default:
      return false;
  }
}

}  // namespace

CCsvWriter::CCsvWriter(std::ostream& out, Formulas formulas) : out_(out), formulas_(formulas) {}

std::string CCsvWriter::Field(std::string_view text, Formulas formulas) {
  std::string field;
  if (formulas == Formulas::kNeutralise && StartsFormula(text)) field += '\'';
  field += text;
  // Example: a"b,c holds a comma, so it becomes "a""b,c" with its inner quote doubled.
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (const char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

bool CCsvWriter::WriteRow(const std::vector<std::string>& fields) {
  std::string row;
  if (!started_) row += kByteOrderMark;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) row += ',';
    row += Field(fields[i], formulas_);
  }
  row += "\r\n";
  out_ << row;
  // Set even when the stream failed, so a later row never repeats the mark.
  started_ = true;
  return static_cast<bool>(out_);
}
