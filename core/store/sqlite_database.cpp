#include "store/sqlite_database.h"

#include <sqlite3.h>

#include "store/search_functions.h"
#include "util/log.h"

namespace {

constexpr const char* kClosed = "the database is not open";

}  // namespace

std::chrono::milliseconds SqliteDatabase::SteadyNow() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

SqliteDatabase::~SqliteDatabase() { Close(); }

Status SqliteDatabase::Open(const std::filesystem::path& file) {
  Close();
  // The owner's lock serialises every call, so SQLite's own mutexes are not needed.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  sqlite3* connection = nullptr;
  if (sqlite3_open_v2(file.c_str(), &connection, flags, nullptr) != SQLITE_OK) {
    // SQLite's "unable to open database file" does not say why; the system does.
    std::string reason = connection != nullptr ? sqlite3_errmsg(connection) : "out of memory";
    const int systemError = connection != nullptr ? sqlite3_system_errno(connection) : 0;
    if (systemError != 0) reason += " (" + ErrnoText(systemError) + ")";
    sqlite3_close(connection);
    return Status::Failure("cannot open the database \"" + file.string() + "\": " + reason);
  }
  connection_ = connection;
  // A database that is not really one (an old file of another kind left at the
  // path) fails here rather than at the first query.
  for (const char* pragma : {"PRAGMA synchronous=OFF", "PRAGMA journal_mode=MEMORY",
                             "PRAGMA cache_size=-32768", "PRAGMA temp_store=MEMORY"}) {
    if (Status set = Execute(pragma); !set) {
      Close();
      return set.Within("cannot use the database \"" + file.string() + "\"");
    }
  }
  if (Status added = RegisterSearchFunctions(connection_); !added) {
    Close();
    return added;
  }
  if (onRowChange_) OnRowChange(onRowChange_);
  return {};
}

void SqliteDatabase::Close() {
  statements_.clear();
  writeOpen_ = false;
  if (connection_ != nullptr) {
    // A statement still leased keeps the connection until it is finalised.
    sqlite3_close_v2(connection_);
    connection_ = nullptr;
  }
}

Status SqliteDatabase::Execute(const std::string& sql) {
  if (connection_ == nullptr) return Status::Failure(kClosed);
  char* message = nullptr;
  if (sqlite3_exec(connection_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return {};
  const std::string reason = message != nullptr ? message : LastError();
  sqlite3_free(message);
  return Status::Failure(reason);
}

SqliteDatabase::Lease SqliteDatabase::Statement(const std::string& sql) {
  if (connection_ == nullptr) return Lease(nullptr);
  auto found = statements_.find(sql);
  if (found == statements_.end()) {
    auto statement = std::make_shared<SqliteStatement>(connection_, sql);
    if (!statement->IsValid()) return Lease(nullptr);
    if (statements_.size() >= kMaxCachedStatements) statements_.clear();
    found = statements_.emplace(sql, std::move(statement)).first;
  }
  return Lease(found->second);
}

void SqliteDatabase::OnRowChange(RowChange onRowChange) {
  onRowChange_ = std::move(onRowChange);
  if (connection_ == nullptr) return;
  if (!onRowChange_) {
    sqlite3_update_hook(connection_, nullptr, nullptr);
    sqlite3_rollback_hook(connection_, nullptr, nullptr);
    return;
  }
  sqlite3_update_hook(
      connection_,
      [](void* self, int, const char*, const char* table, sqlite3_int64 id) {
        static_cast<SqliteDatabase*>(self)->onRowChange_(table, id);
      },
      this);
  sqlite3_rollback_hook(
      connection_, [](void* self) { static_cast<SqliteDatabase*>(self)->onRowChange_({}, 0); },
      this);
}

int SqliteDatabase::Changes() const {
  return connection_ == nullptr ? 0 : sqlite3_changes(connection_);
}

std::string SqliteDatabase::LastError() const {
  return connection_ == nullptr ? kClosed : sqlite3_errmsg(connection_);
}

bool SqliteDatabase::InTransaction() const {
  return connection_ != nullptr && sqlite3_get_autocommit(connection_) == 0;
}

Status SqliteDatabase::BeginWrite() {
  if (connection_ == nullptr) return Status::Failure(kClosed);
  if (writeOpen_ && InTransaction()) return {};
  writeOpen_ = false;
  if (InTransaction()) return {};  // a transaction begun by a caller's own statement
  if (Status begun = Execute("BEGIN"); !begun) return begun;
  writeOpen_ = true;
  writeStarted_ = now_();
  return {};
}

void SqliteDatabase::EndWrite() {
  if (writeOpen_ && !InTransaction()) writeOpen_ = false;
  CommitIfDue();
}

void SqliteDatabase::CommitIfDue() {
  if (!writeOpen_ || now_() - writeStarted_ < kCommitInterval) return;
  const Status committed = CommitPending();
  // Still open: put off by a reader, and tried again. Gone: rolled back.
  if (!committed && !writeOpen_) {
    LogWarning(committed, "the device store lost its latest changes");
  }
}

Status SqliteDatabase::CommitPending() {
  if (!writeOpen_) return {};
  Status committed = Execute("COMMIT");
  // A commit that another connection's read lock keeps waiting stays open
  // and is tried again later.
  writeOpen_ = InTransaction();
  return committed;
}
