#pragma once
// SqliteDatabase: one SQLite connection to a scratch database file, with a
// cache of its prepared statements. A scratch store needs no durability, so
// the connection runs without syncing and keeps its journal in memory, and
// writes are grouped: BeginWrite() joins the open write transaction, which is
// committed once it is kCommitInterval old (at the next EndWrite() or
// CommitIfDue()) or by CommitPending(). This connection sees its own writes at
// once; other connections to the file see them after the commit. Committing
// each small write alone would write a dozen pages (table and indexes) each
// time and cost several times the write itself.
//
// The commit interval runs on the clock its owner gives (the steady clock by
// default), so that tests step it.
//
// Not thread safe: the owner serialises every call (CSqlManagement holds its
// lock around each use). Statements handed out belong to the cache and live
// until Close().

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "store/sqlite_statement.h"
#include "util/status.h"

struct sqlite3;

class SqliteDatabase {
 public:
  // A cached statement for one use: reset when the lease ends, so that no
  // statement keeps a read transaction open after the operation.
  class Lease {
   public:
    explicit Lease(std::shared_ptr<SqliteStatement> statement) : statement_(std::move(statement)) {}
    ~Lease() {
      if (statement_ != nullptr) statement_->Reset();
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    explicit operator bool() const { return statement_ != nullptr; }
    SqliteStatement* operator->() const { return statement_.get(); }
    SqliteStatement& operator*() const { return *statement_; }

   private:
    // Shared with the cache, so that a statement outlives its eviction.
    std::shared_ptr<SqliteStatement> statement_;
  };

  // Time since an arbitrary start; only differences count.
  using Clock = std::function<std::chrono::milliseconds()>;
  static std::chrono::milliseconds SteadyNow();

  explicit SqliteDatabase(Clock now = SteadyNow) : now_(std::move(now)) {}
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  // Opens the file, creating it when missing (never its directory). A
  // failure says why in SQLite's words and, for a file it could not open,
  // the system's.
  Status Open(const std::filesystem::path& file);
  void Close();
  bool IsOpen() const { return connection_ != nullptr; }

  // Runs statement text without parameters; a failure carries SQLite's message.
  Status Execute(const std::string& sql);
  // The prepared statement for the text, prepared on first use; an empty
  // lease when the connection is closed or the text does not prepare. The
  // cache starts afresh once it holds kMaxCachedStatements texts.
  Lease Statement(const std::string& sql);
  // Called with the table and row ID of each row this connection inserts,
  // updates or deletes from now on, also across Close() and Open(), and with
  // an empty table when a rollback undoes changes already reported. SQLite
  // does not call it for rows a statement deletes all at once (DELETE
  // without WHERE) or replaces on conflict.
  using RowChange = std::function<void(std::string_view table, int64_t id)>;
  void OnRowChange(RowChange onRowChange);
  // Rows changed by the last INSERT, UPDATE or DELETE.
  int Changes() const;
  // SQLite's message about the last failure on this connection ("database or
  // disk is full"); says so when the connection is closed.
  std::string LastError() const;

  static constexpr std::chrono::milliseconds kCommitInterval{50};
  static constexpr std::size_t kMaxCachedStatements = 256;
  // Opens the write transaction unless one is open.
  Status BeginWrite();
  // After a write: commits when due, and forgets a transaction that SQLite
  // ended itself after an error.
  void EndWrite();
  // A commit that failed (not one another connection's read lock only put
  // off) has lost the writes of its transaction: the warning says why.
  void CommitIfDue();
  // Commits the open write transaction now; success when none is left open.
  // A commit that another connection's read lock puts off stays open, is
  // tried again later, and fails here with SQLite's "database is locked".
  Status CommitPending();

 private:
  bool InTransaction() const;

  sqlite3* connection_ = nullptr;
  bool writeOpen_ = false;
  Clock now_;
  RowChange onRowChange_;
  std::chrono::milliseconds writeStarted_{};
  std::map<std::string, std::shared_ptr<SqliteStatement>, std::less<>> statements_;
};
