/*
 * Wraps one prepared SQLite statement behind the handle statement_. The constructor prepares it or
 * leaves it null. The Bind calls fill its parameters, Step or ForEachRow advances it, and the
 * Column readers read the row Step stopped on. Reset rewinds it for reuse, and the destructor
 * finalises it.
 */
#include "store/sqlite_statement.h"

#include <sqlite3.h>

SqliteStatement::SqliteStatement(sqlite3* connection, std::string_view sql) {
  if (connection == nullptr) return;
  // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept and reused across many Reset
  // cycles.
  if (sqlite3_prepare_v3(connection, sql.data(), static_cast<int>(sql.size()),
                         SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) != SQLITE_OK) {
    // SQLite finalises a null handle as a no-op, so this call and the destructor are harmless
    // whatever prepare left behind.
    sqlite3_finalize(statement_);
    statement_ = nullptr;
  }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

bool SqliteStatement::Bind(int index, int64_t value) {
  return sqlite3_bind_int64(statement_, index, value) == SQLITE_OK;
}

bool SqliteStatement::Bind(int index, double value) {
  return sqlite3_bind_double(statement_, index, value) == SQLITE_OK;
}

bool SqliteStatement::Bind(int index, std::string_view text) {
  // An empty view may have no data pointer, which SQLite would store as NULL.
  const char* bytes = text.empty() ? "" : text.data();
  return sqlite3_bind_text64(statement_, index, bytes, text.size(), SQLITE_TRANSIENT,
                             SQLITE_UTF8) == SQLITE_OK;
}

bool SqliteStatement::BindPointer(int index, void* pointer, const char* type) {
  return sqlite3_bind_pointer(statement_, index, pointer, type, nullptr) == SQLITE_OK;
}

bool SqliteStatement::BindUncopied(int index, std::string_view text) {
  const char* bytes = text.empty() ? "" : text.data();
  // SQLITE_STATIC makes SQLite keep the caller's pointer instead of a copy, hence the header's
  // rule on how long the text must last.
  return sqlite3_bind_text64(statement_, index, bytes, text.size(), SQLITE_STATIC, SQLITE_UTF8) ==
         SQLITE_OK;
}

SqliteStatement::StepResult SqliteStatement::Step() {
  switch (sqlite3_step(statement_)) {
    case SQLITE_ROW:
      return StepResult::kRow;
    case SQLITE_DONE:
      return StepResult::kDone;
    default:
      return StepResult::kError;
  }
}

bool SqliteStatement::ForEachRow(const std::function<void(const SqliteStatement& row)>& onRow) {
  for (;;) {
    switch (Step()) {
      case StepResult::kRow:
        // The callback reads the current row through this object; the texts it gets stay valid
        // only until the next Step.
        onRow(*this);
        break;
      case StepResult::kDone:
        return true;
      case StepResult::kError:
        return false;
    }
  }
}

int64_t SqliteStatement::ColumnInt(int column) const {
  return sqlite3_column_int64(statement_, column);
}

double SqliteStatement::ColumnDouble(int column) const {
  return sqlite3_column_double(statement_, column);
}

std::string_view SqliteStatement::ColumnText(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  if (text == nullptr) return {};
  // The byte count is asked after the text, so it measures the UTF-8 form just produced; a NULL
  // column gave a null pointer above and so an empty view.
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
}

void SqliteStatement::Reset() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}
