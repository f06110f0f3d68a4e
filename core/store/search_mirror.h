#pragma once
// SearchMirror: the search text of every device row (the stored search_text
// column), kept in memory with ASCII letters in lower case, so that the list
// filter reads a few megabytes in one pass instead of stepping SQLite through
// the search index row by row, which cost most of a searched page at tens of
// thousands of rows.
//
// The mirror learns of each row this connection inserts, updates or deletes
// (MarkChanged, from SQLite's update hook) and reads only those rows again at
// the next Refresh. Statements it cannot follow row by row (MarkAllChanged:
// schema changes, arbitrary SQL, rollbacks) and commits by other connections
// (SQLite's data_version) make it read every row again.
//
// Not thread safe: the store's lock serialises every call.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/status.h"

class SqliteDatabase;

class SearchMirror {
 public:
  void MarkChanged(int64_t id);
  void MarkAllChanged();

  // Brings the mirror up to date with the database; on failure the mirror
  // reads everything again next time.
  Status Refresh(SqliteDatabase& database);

  // The IDs, in no particular order, of the rows whose search text holds
  // `text` (ASCII letters in either case, every other byte only itself).
  std::vector<int64_t> Matching(std::string_view text) const;

  // One row of a full read, from the SQL function search_mirror_add.
  void AddRow(int64_t id, std::string_view text);

 private:
  // One row's text: texts_[offset, offset + length).
  struct Entry {
    int64_t id;
    std::size_t offset;
    std::size_t length;
  };

  Status ReadAll(SqliteDatabase& database);
  Status ReadChanged(SqliteDatabase& database);
  // Appends the folded text and says where it went.
  std::size_t Append(std::string_view text);
  void ForgetDuplicateChanges();
  void SortById();
  // The filter walks the entries by ID: their texts in the same order keep
  // that walk going forward through memory instead of jumping about it.
  void LayOutTextsById();

  std::vector<Entry> entries_;  // by ID
  // Every entry's text, one after the other; a text replaced or deleted
  // leaves its bytes behind until the next ReadAll.
  std::string texts_;
  std::size_t unusedBytes_ = 0;
  std::vector<int64_t> changed_;
  bool allChanged_ = true;
  int64_t dataVersion_ = -1;
};
