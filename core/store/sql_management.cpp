#include "store/sql_management.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

#include "model/device_text.h"
#include "model/record_text.h"
#include "store/device_columns.h"
#include "store/device_list_query.h"
#include "store/search_mirror.h"
#include "store/sqlite_database.h"
#include "util/log.h"
#include "util/runtime_directory.h"

namespace {

constexpr int kExecuteAttempts = 3;
constexpr std::size_t kMaxScanEntries = 32;
constexpr const char* kDatabaseFileName = "data.db";
// SQLite reads every row for a negative LIMIT.
constexpr int64_t kAllRows = -1;

// Sort keys of the site survey list; any other key sorts by MAC.
constexpr const char* kScanSortColumns[] = {"mac", "ssid", "channel", "secure_mode", "signal"};

constexpr const char* kScanColumns = "mac,ssid,signal,channel,secure_mode,exchannel,bandwidth";

std::string InsertDeviceStatement() {
  std::string values;
  for (std::size_t i = 1; i <= DeviceColumns().size(); ++i) {
    if (i > 1) values += ',';
    values += '?' + std::to_string(i);
  }
  return "INSERT INTO ap_info(" + DeviceColumnList(false) + ") VALUES(" + values + ")";
}

// Sets the given columns of the row whose ID is bound last.
std::string UpdateDeviceStatement(const std::vector<std::size_t>& columns) {
  std::string sql = "UPDATE ap_info SET ";
  int index = 1;
  for (std::size_t column : columns) {
    if (index > 1) sql += ',';
    sql += DeviceColumns()[column].name;
    sql += "=?" + std::to_string(index++);
  }
  return sql + " WHERE ID=?" + std::to_string(index);
}

bool IsStatusColumn(std::size_t column) {
  const std::string_view name = DeviceColumns()[column].name;
  return name == "ap_status" || name == "ap_status_str";
}

std::vector<std::string> SchemaStatements() {
  std::vector<std::string> statements = {
      // An old file that could not be deleted is emptied instead.
      "DROP TABLE IF EXISTS ap_info",
      "DROP TABLE IF EXISTS ap_other_info",
      DeviceTableSchema(),
      "CREATE UNIQUE INDEX " + DeviceSortIndex(0) + " ON ap_info(mac)",
      std::string("CREATE INDEX ") + kSearchIndex + " ON ap_info(search_text)",
      ("CREATE TABLE ap_other_info(ID INTEGER PRIMARY KEY,packet_count INTEGER,packet_id INTEGER,"
       "icount INTEGER,mac TEXT COLLATE NOCASE,ssid TEXT COLLATE NOCASE,signal INTEGER,"
       "channel INTEGER,secure_mode INTEGER,exchannel INTEGER,bandwidth INTEGER)"),
      "CREATE UNIQUE INDEX ap_other_info_mac ON ap_other_info(mac)",
  };
  // Every sort key reads its page straight from its index; the key 0 column,
  // mac, has its unique index already.
  for (int key = 1; key < kDeviceSortKeyCount; ++key) {
    statements.push_back("CREATE INDEX " + DeviceSortIndex(key) + " ON ap_info(" +
                         DeviceSortColumn(key) + ")");
  }
  return statements;
}

void FillScanEntry(const SqliteStatement& row, ScanEntry& entry) {
  entry = {};
  const MacBytes mac = ParseMacText(row.ColumnText(0));
  std::memcpy(entry.mac, mac.data(), mac.size());
  SetAreaText(entry.ssid, entry.ssid_len, row.ColumnText(1));
  entry.signal = static_cast<int8_t>(static_cast<uint8_t>(row.ColumnInt(2)));
  entry.channel = static_cast<uint8_t>(row.ColumnInt(3));
  entry.secure_mode = static_cast<uint8_t>(row.ColumnInt(4));
  entry.exchannel = static_cast<uint8_t>(row.ColumnInt(5));
  entry.bandwidth = static_cast<uint8_t>(row.ColumnInt(6));
}

}  // namespace

struct CSqlManagement::Impl {
  explicit Impl(SqliteDatabase::Clock now) : database(std::move(now)) {
    database.OnRowChange([this](std::string_view table, int64_t id) {
      if (table == "ap_info") {
        searchMirror.MarkChanged(id);
      } else if (table.empty()) {
        searchMirror.MarkAllChanged();
      }
    });
  }

  std::filesystem::path path;
  std::mutex lock;
  SqliteDatabase database;
  SearchMirror searchMirror;
  Status openStatus;
  const std::string insertDevice = InsertDeviceStatement();
  const std::string selectStoredDevice =
      "SELECT " + DeviceColumnList(false) + ",ID FROM ap_info WHERE mac=?1";
  const std::string readColumns = DeviceColumnList(true);

  // One operation under the lock. Its statements, declared after it, are
  // reset before it ends; then a write transaction that is due is committed.
  class Operation {
   public:
    explicit Operation(Impl& impl) : impl_(impl), guard_(impl.lock) {}
    ~Operation() { impl_.database.CommitIfDue(); }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

   private:
    Impl& impl_;
    std::lock_guard<std::mutex> guard_;
  };

  // Why the last statement failed: SQLite's message, or why there is no
  // database to ask. Called under the lock, right after the failure.
  Status Failure() const {
    if (!database.IsOpen())
      return openStatus.ok() ? Status::Failure("the device store is closed") : openStatus;
    return Status::Failure(database.LastError());
  }

  // Up to three attempts, each under the lock, as ExecuteSql makes them.
  template <typename Attempt>
  Status WithRetries(Attempt attempt) {
    Status last;
    for (int i = 0; i < kExecuteAttempts; ++i) {
      Operation operation(*this);
      if (!database.IsOpen()) return Failure();
      last = attempt();
      if (last) return last;
    }
    return last;
  }

  // A change inside the grouped write transaction.
  template <typename Change>
  Status Write(Change change) {
    if (!database.IsOpen()) return Failure();
    if (Status begun = database.BeginWrite(); !begun) return begun;
    Status changed = change();
    database.EndWrite();
    return changed;
  }

  // Runs an UPDATE of one device's row; NotFound when no row was changed.
  template <typename Binder>
  Status UpdateRow(const std::string& sql, const std::string& macText, Binder bind) {
    Operation operation(*this);
    return Write([&]() -> Status {
      auto statement = database.Statement(sql);
      if (!statement || !bind(*statement) || !statement->Run()) return Failure();
      if (database.Changes() == 0) return Status::NotFound("no device " + macText + " is stored");
      return {};
    });
  }

  // A query that returns a plain value: its failure is logged, and the
  // caller reads the value it gives for none.
  void LogReadFailure(std::string_view what) const {
    LogWarning(Failure(), "the device store cannot read " + std::string(what));
  }

  // Whether the query finds a row; a failure is logged and finds none.
  template <typename Binder>
  bool AnyRow(const std::string& sql, Binder bind, std::string_view what) {
    auto statement = database.Statement(sql);
    if (statement && bind(*statement)) {
      switch (statement->Step()) {
        case SqliteStatement::StepResult::kRow:
          return true;
        case SqliteStatement::StepResult::kDone:
          return false;
        case SqliteStatement::StepResult::kError:
          break;
      }
    }
    LogReadFailure(what);
    return false;
  }

  // The matching devices in the key's order, `limit` rows (kAllRows: every
  // one) from `offset` on, and the number of matching rows. A negative
  // offset reads no rows, only the number.
  Status ReadDeviceRows(int sortKey, bool ascending, const std::string& searchText, int64_t limit,
                        int64_t offset, std::vector<ap_info_stu>& records, int64_t& matching) {
    // A C string's search text ends at its first zero byte.
    const std::string_view search(searchText.c_str());
    Operation operation(*this);
    matching = -1;
    if (!search.empty()) {
      return ReadSearchedRows(sortKey, ascending, search, limit, offset, records, matching);
    }
    if (offset >= 0) {
      auto rows = database.Statement(DevicePageStatement(sortKey, ascending));
      if (!rows || !rows->Bind(1, limit) || !rows->Bind(2, offset)) return Failure();
      if (limit > 0) records.reserve(static_cast<std::size_t>(std::min<int64_t>(limit, 128)));
      const bool read = rows->ForEachRow([&](const SqliteStatement& row) {
        matching = row.ColumnInt(0);
        ReadDeviceRow(row, records.emplace_back(ap_info_stu{}), 1);
      });
      if (!read) return Failure();
    }
    if (records.empty()) {
      // A page past the end still tells how many rows there are.
      auto count = database.Statement(DeviceCountStatement(""));
      if (!count || count->Step() != SqliteStatement::StepResult::kRow) return Failure();
      matching = count->ColumnInt(0);
    }
    return {};
  }

  // ReadDeviceRows with a search text, under the lock. The filter reads every
  // row's search text once; ordering the matches walks only the IDs of the
  // sort key's index, from whichever end is nearer the page, and stops when
  // the page is complete; only the page's rows are read whole.
  Status ReadSearchedRows(int sortKey, bool ascending, std::string_view search, int64_t limit,
                          int64_t offset, std::vector<ap_info_stu>& records, int64_t& matching) {
    // IDs are assigned from 1 upwards, one per device ever stored, so a set
    // of them, in any order, fits a bitmap from the lowest to the highest.
    std::vector<int64_t> matches;
    if (search.find(kSearchSeparator) == std::string_view::npos) {
      if (Status refreshed = searchMirror.Refresh(database); !refreshed) return refreshed;
      matches = searchMirror.Matching(search);
    } else {
      // The mirror holds the columns joined with that byte: match each column.
      auto match = database.Statement(DeviceMatchStatement());
      if (!match || !match->Bind(1, search) || !match->ForEachRow([&](const SqliteStatement& row) {
            matches.push_back(row.ColumnInt(0));
          })) {
        return Failure();
      }
    }
    matching = static_cast<int64_t>(matches.size());
    if (offset < 0 || offset >= matching || limit == 0) return {};
    const auto [lowest, highest] = std::minmax_element(matches.begin(), matches.end());
    const int64_t first = *lowest;
    std::vector<bool> matched(static_cast<std::size_t>(*highest - first + 1));
    for (const int64_t id : matches) matched[static_cast<std::size_t>(id - first)] = true;
    const auto isMatch = [&](int64_t id) {
      return id >= first && id - first < static_cast<int64_t>(matched.size()) &&
             matched[static_cast<std::size_t>(id - first)];
    };

    const int64_t wanted = limit < 0 ? matching - offset : std::min(limit, matching - offset);
    // A page in the second half is the same rows read backwards from the end.
    const int64_t fromEnd = matching - offset - wanted;
    const bool backwards = fromEnd < offset;
    const int64_t skip = backwards ? fromEnd : offset;
    std::vector<int64_t> pageIds;
    pageIds.reserve(static_cast<std::size_t>(std::min<int64_t>(wanted, 128)));
    {
      auto order = database.Statement(DeviceOrderStatement(sortKey, ascending != backwards));
      if (!order) return Failure();
      int64_t skipped = 0;
      while (static_cast<int64_t>(pageIds.size()) < wanted) {
        const SqliteStatement::StepResult step = order->Step();
        if (step == SqliteStatement::StepResult::kError) return Failure();
        if (step == SqliteStatement::StepResult::kDone) break;
        const int64_t id = order->ColumnInt(0);
        if (!isMatch(id)) continue;
        if (skipped < skip) {
          ++skipped;
        } else {
          pageIds.push_back(id);
        }
      }
    }
    if (backwards) std::reverse(pageIds.begin(), pageIds.end());
    auto byId = database.Statement(DeviceByIdStatement());
    if (!byId) return Failure();
    records.reserve(records.size() + pageIds.size());
    for (const int64_t id : pageIds) {
      byId->Reset();
      if (!byId->Bind(1, id) || byId->Step() != SqliteStatement::StepResult::kRow) {
        return Failure();
      }
      ReadDeviceRow(*byId, records.emplace_back(ap_info_stu{}), 0);
    }
    return {};
  }
};

std::filesystem::path CSqlManagement::DefaultDatabasePath() {
  if (const auto directory = PrivateRuntimeDirectory()) return *directory / kDatabaseFileName;
  // Someone else holds that name: take a fresh directory of our own.
  const std::string program = APP_PROGRAM_NAME;
  std::string pattern = (TemporaryDirectory() / (program + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) != nullptr)
    return std::filesystem::path(pattern) / kDatabaseFileName;
  return TemporaryDirectory() / (program + "-" + std::to_string(::geteuid())) / kDatabaseFileName;
}

CSqlManagement::CSqlManagement(std::filesystem::path databasePath, StoreClock now)
    : impl_(std::make_unique<Impl>(now ? std::move(now)
                                       : SqliteDatabase::Clock(SqliteDatabase::SteadyNow))) {
  impl_->path = std::move(databasePath);
  // unlink, not remove: a directory at the path must never be deleted.
  ::unlink(impl_->path.c_str());
  impl_->openStatus = impl_->database.Open(impl_->path);
  if (!impl_->openStatus) return;
  for (const std::string& statement : SchemaStatements()) {
    if (Status made = ExecuteSql(statement); !made) {
      // Without its tables the store is unusable; say so through IsOpen().
      std::lock_guard guard(impl_->lock);
      impl_->database.Close();
      impl_->openStatus = made.Within("cannot make the tables of \"" + impl_->path.string() + "\"");
      return;
    }
  }
}

CSqlManagement::~CSqlManagement() {
  {
    // Writes not yet committed go with the file.
    std::lock_guard guard(impl_->lock);
    impl_->database.Close();
  }
  ::unlink(impl_->path.c_str());
}

bool CSqlManagement::IsOpen() const {
  std::lock_guard guard(impl_->lock);
  return impl_->database.IsOpen();
}

Status CSqlManagement::OpenStatus() const {
  std::lock_guard guard(impl_->lock);
  if (impl_->database.IsOpen()) return {};
  return impl_->Failure();
}

const std::filesystem::path& CSqlManagement::DatabasePath() const { return impl_->path; }

Status CSqlManagement::ExecuteSql(const std::string& statement) {
  return impl_->WithRetries([&] {
    // The statement acts on the file as every connection sees it, and may
    // manage transactions of its own. A commit put off by a reader is
    // tried again with the next write.
    (void)impl_->database.CommitPending();
    impl_->searchMirror.MarkAllChanged();
    return impl_->database.Execute(statement);
  });
}

Status CSqlManagement::UpsertDevice(const ap_info_stu& device, ReportStatus status) {
  const DeviceRow row(device, kStatusOnline);
  Impl::Operation operation(*impl_);
  SqliteDatabase& database = impl_->database;
  return impl_->Write([&]() -> Status {
    // A report mostly repeats what is stored: writing only the columns that
    // differ leaves the indexes of the others alone, and the row ends up the
    // same as if every column had been written.
    std::vector<std::size_t> changed;
    int64_t id = 0;
    {
      auto stored = database.Statement(impl_->selectStoredDevice);
      if (!stored || !stored->Bind(1, TerminatedText(device.mac))) {
        return impl_->Failure();
      }
      switch (stored->Step()) {
        case SqliteStatement::StepResult::kRow:
          changed = row.ChangedColumns(*stored);
          if (status == ReportStatus::kKeepStored) std::erase_if(changed, IsStatusColumn);
          id = stored->ColumnInt(static_cast<int>(DeviceColumns().size()));
          break;
        case SqliteStatement::StepResult::kDone: {
          auto insert = database.Statement(impl_->insertDevice);
          if (insert && row.BindTo(*insert) && insert->Run()) return {};
          return impl_->Failure();
        }
        case SqliteStatement::StepResult::kError:
          return impl_->Failure();
      }
    }
    if (changed.empty()) return {};
    auto update = database.Statement(UpdateDeviceStatement(changed));
    if (update && row.BindColumns(*update, changed) &&
        update->Bind(static_cast<int>(changed.size()) + 1, id) && update->Run()) {
      return {};
    }
    return impl_->Failure();
  });
}

Status CSqlManagement::UpdateKeepalive(const std::string& ipText, const std::string& macText,
                                       uint32_t upTime) {
  const std::string upTimeText = UpTimeText(upTime);
  {
    // A device that keeps its address changes only its up time: writing the
    // address and MAC again would update their indexes for nothing, once a
    // second for every device.
    Impl::Operation operation(*impl_);
    SqliteDatabase& database = impl_->database;
    Status upTimeOnly = impl_->Write([&]() -> Status {
      auto statement = database.Statement(
          "UPDATE ap_info SET up_time=?1,up_time_str=?2 WHERE mac=?3 AND mac=?3 COLLATE BINARY "
          "AND ip=?4");
      if (!statement || !statement->Bind(1, int64_t{upTime}) || !statement->Bind(2, upTimeText) ||
          !statement->Bind(3, macText) || !statement->Bind(4, ipText) || !statement->Run()) {
        return impl_->Failure();
      }
      if (database.Changes() == 0) return Status::NotFound("the device moved");
      return {};
    });
    if (!upTimeOnly.IsNotFound()) return upTimeOnly;
  }
  const IpBytes ip = ParseIpText(ipText);
  const double ipNumber = IpNumber(ip.data());
  return impl_->UpdateRow(
      "UPDATE ap_info SET up_time=?1,up_time_str=?2,mac=?3,ip=?4,ip_num=?5 WHERE mac=?3", macText,
      [&](SqliteStatement& s) {
        return s.Bind(1, int64_t{upTime}) && s.Bind(2, upTimeText) && s.Bind(3, macText) &&
               s.Bind(4, ipText) && s.Bind(5, ipNumber);
      });
}

Status CSqlManagement::SetDeviceStatus(const std::string& macText, int status) {
  const std::string statusText = StatusText(status);
  return impl_->UpdateRow("UPDATE ap_info SET ap_status=?1,ap_status_str=?2,mac=?3 WHERE mac=?3",
                          macText, [&](SqliteStatement& s) {
                            return s.Bind(1, int64_t{status}) && s.Bind(2, statusText) &&
                                   s.Bind(3, macText);
                          });
}

Status CSqlManagement::PromoteUpgradeWait(const std::string& macText) {
  const std::string statusText = StatusText(kStatusUpgrading);
  return impl_->UpdateRow(
      "UPDATE ap_info SET ap_status=?1,ap_status_str=?2,mac=?3 WHERE mac=?3 AND ap_status=?4",
      macText, [&](SqliteStatement& s) {
        return s.Bind(1, int64_t{kStatusUpgrading}) && s.Bind(2, statusText) &&
               s.Bind(3, macText) && s.Bind(4, int64_t{kStatusUpgradeWait});
      });
}

Status CSqlManagement::ClearUpgradeFail(const std::string& macText) {
  const std::string statusText = StatusText(kStatusOnline);
  return impl_->UpdateRow(
      "UPDATE ap_info SET ap_status=?1,ap_status_str=?2 WHERE mac=?3 AND ap_status=?4", macText,
      [&](SqliteStatement& s) {
        return s.Bind(1, int64_t{kStatusOnline}) && s.Bind(2, statusText) && s.Bind(3, macText) &&
               s.Bind(4, int64_t{kStatusUpgradeFail});
      });
}

bool CSqlManagement::IsUpgradeWaiting(const std::string& macText) {
  Impl::Operation operation(*impl_);
  return impl_->AnyRow(
      "SELECT 1 FROM ap_info WHERE mac=?1 AND ap_status=?2",
      [&](SqliteStatement& s) {
        return s.Bind(1, macText) && s.Bind(2, int64_t{kStatusUpgradeWait});
      },
      "the status of " + macText);
}

int CSqlManagement::GetDeviceStatus(const std::string& macText) {
  Impl::Operation operation(*impl_);
  auto statement = impl_->database.Statement("SELECT ap_status FROM ap_info WHERE mac=?1");
  if (statement && statement->Bind(1, macText)) {
    switch (statement->Step()) {
      case SqliteStatement::StepResult::kRow:
        return static_cast<int>(statement->ColumnInt(0));
      case SqliteStatement::StepResult::kDone:
        return 0;  // no row counts as "Outline"
      case SqliteStatement::StepResult::kError:
        break;
    }
  }
  impl_->LogReadFailure("the status of " + macText);
  return 0;
}

Status CSqlManagement::GetDevice(const std::string& macText, ap_info_stu& device) {
  device = {};
  const std::string select = "SELECT " + impl_->readColumns + " FROM ap_info";
  Impl::Operation operation(*impl_);
  auto statement = impl_->database.Statement(macText.empty() ? select + " ORDER BY ID LIMIT 1"
                                                             : select + " WHERE mac=?1");
  if (!statement || (!macText.empty() && !statement->Bind(1, macText))) return impl_->Failure();
  // At most one row: the MAC text is unique, and the first row is limited to one.
  if (statement->ForEachRow([&](const SqliteStatement& row) { ReadDeviceRow(row, device); })) {
    return {};
  }
  device = {};
  return impl_->Failure();
}

namespace {

// Every value of a one-column query, in row order; false on a failed query,
// which appends nothing.
bool ReadTexts(SqliteDatabase& database, const std::string& sql, std::vector<std::string>& texts) {
  auto statement = database.Statement(sql);
  std::vector<std::string> read;
  if (!statement || !statement->ForEachRow([&](const SqliteStatement& row) {
        read.emplace_back(row.ColumnText(0));
      })) {
    return false;
  }
  texts.insert(texts.end(), std::make_move_iterator(read.begin()),
               std::make_move_iterator(read.end()));
  return true;
}

}  // namespace

Status CSqlManagement::GetAllIps(std::vector<std::string>& ips) {
  Impl::Operation operation(*impl_);
  if (ReadTexts(impl_->database, "SELECT ip FROM ap_info ORDER BY ID", ips)) return {};
  return impl_->Failure();
}

Status CSqlManagement::GetAllMacs(std::vector<std::string>& macs) {
  Impl::Operation operation(*impl_);
  if (ReadTexts(impl_->database, "SELECT mac FROM ap_info ORDER BY ID", macs)) return {};
  return impl_->Failure();
}

Status CSqlManagement::DeleteDevice(const std::string& macText) {
  return impl_->WithRetries([&] {
    return impl_->Write([&]() -> Status {
      auto statement = impl_->database.Statement("DELETE FROM ap_info WHERE mac=?1");
      if (statement && statement->Bind(1, macText) && statement->Run()) return {};
      return impl_->Failure();
    });
  });
}

bool CSqlManagement::HasBridgedStations(const std::string& macText) {
  Impl::Operation operation(*impl_);
  const std::string what = "the stations bridged to " + macText;
  std::string ssidMac;
  {
    auto device = impl_->database.Statement("SELECT ssid_mac FROM ap_info WHERE mac=?1");
    if (!device || !device->Bind(1, macText)) {
      impl_->LogReadFailure(what);
      return false;
    }
    switch (device->Step()) {
      case SqliteStatement::StepResult::kRow:
        break;
      case SqliteStatement::StepResult::kDone:
        return false;
      case SqliteStatement::StepResult::kError:
        impl_->LogReadFailure(what);
        return false;
    }
    ssidMac = device->ColumnText(0);
  }
  return impl_->AnyRow(
      "SELECT 1 FROM ap_info WHERE work_mode=?1 AND bridge_mac=?2",
      [&](SqliteStatement& s) {
        return s.Bind(1, int64_t{kWorkModeStation}) && s.Bind(2, ssidMac);
      },
      what);
}

Status CSqlManagement::StoreScanResults(const uint8_t* payload, std::size_t length) {
  if (payload == nullptr || length < kScanPageHeaderSize) {
    return Status::Failure("a site survey page of " + std::to_string(length) +
                           " bytes is too short for its header");
  }
  const uint8_t packetCount = payload[0];
  const uint8_t packetId = payload[1];
  const uint8_t icount = payload[2];
  const std::size_t count = std::min(
      {std::size_t{icount}, kMaxScanEntries, (length - kScanPageHeaderSize) / kScanEntrySize});

  Impl::Operation operation(*impl_);
  SqliteDatabase& database = impl_->database;
  return impl_->Write([&]() -> Status {
    // A page is stored whole or not at all.
    if (Status saved = database.Execute("SAVEPOINT scan_page"); !saved) return saved;
    bool stored = true;
    for (std::size_t i = 0; i < count && stored; ++i) {
      ScanEntry entry;
      std::memcpy(&entry, payload + kScanPageHeaderSize + i * kScanEntrySize, sizeof entry);
      const std::string ssid = AreaText(entry.ssid, entry.ssid_len);
      auto statement = database.Statement(
          "INSERT INTO ap_other_info(packet_count,packet_id,icount,mac,ssid,signal,channel,"
          "secure_mode,exchannel,bandwidth) VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10) "
          "ON CONFLICT(mac) DO UPDATE SET packet_count=excluded.packet_count,"
          "packet_id=excluded.packet_id,icount=excluded.icount,mac=excluded.mac,"
          "ssid=excluded.ssid,signal=excluded.signal,channel=excluded.channel,"
          "secure_mode=excluded.secure_mode,exchannel=excluded.exchannel,"
          "bandwidth=excluded.bandwidth");
      stored = statement && statement->Bind(1, int64_t{packetCount}) &&
               statement->Bind(2, int64_t{packetId}) && statement->Bind(3, int64_t{icount}) &&
               statement->Bind(4, MacText(entry.mac)) && statement->Bind(5, ssid) &&
               statement->Bind(6, int64_t{entry.signal}) &&
               statement->Bind(7, int64_t{entry.channel}) &&
               statement->Bind(8, int64_t{entry.secure_mode}) &&
               statement->Bind(9, int64_t{entry.exchannel}) &&
               statement->Bind(10, int64_t{entry.bandwidth}) && statement->Run();
    }
    Status ended = stored ? database.Execute("RELEASE scan_page") : impl_->Failure();
    if (ended) return ended;
    // The page's reason stands; undoing it can fail only as the page did.
    (void)database.Execute("ROLLBACK TO scan_page");
    (void)database.Execute("RELEASE scan_page");
    return ended;
  });
}

Status CSqlManagement::ClearScanResults() {
  return impl_->WithRetries([&] {
    return impl_->Write([&]() -> Status {
      auto statement = impl_->database.Statement("DELETE FROM ap_other_info");
      if (statement && statement->Run()) return {};
      return impl_->Failure();
    });
  });
}

Status CSqlManagement::GetScanResults(int sortKey, int ascending, std::vector<ScanEntry>& entries) {
  const bool validKey = sortKey >= 0 && sortKey < static_cast<int>(std::size(kScanSortColumns));
  const std::string column = kScanSortColumns[validKey ? sortKey : 0];
  const std::string direction = ascending != 0 ? " ASC" : " DESC";
  const std::string sql = std::string("SELECT ") + kScanColumns + " FROM ap_other_info ORDER BY " +
                          column + direction + ",ID" + direction;
  Impl::Operation operation(*impl_);
  auto statement = impl_->database.Statement(sql);
  std::vector<ScanEntry> read;
  if (!statement || !statement->ForEachRow([&](const SqliteStatement& row) {
        FillScanEntry(row, read.emplace_back());
      })) {
    return impl_->Failure();
  }
  entries.insert(entries.end(), read.begin(), read.end());
  return {};
}

Status CSqlManagement::GetScanResult(const std::string& macText, ScanEntry& entry) {
  entry = {};
  Impl::Operation operation(*impl_);
  auto statement = impl_->database.Statement(std::string("SELECT ") + kScanColumns +
                                             " FROM ap_other_info WHERE mac=?1");
  // The MAC text is unique: at most one row.
  if (statement && statement->Bind(1, macText) &&
      statement->ForEachRow([&](const SqliteStatement& row) { FillScanEntry(row, entry); })) {
    return {};
  }
  entry = {};
  return impl_->Failure();
}

Status CSqlManagement::QueryDevicePage(int sortKey, int pageSize, int pageNumber, int ascending,
                                       const std::string& searchText,
                                       std::vector<ap_info_stu>& page, int& pageCount, int& total) {
  if (pageSize <= 0) {
    return Status::Failure("a page of " + std::to_string(pageSize) + " devices holds none");
  }
  int64_t matching = -1;
  std::vector<ap_info_stu> records;
  const int64_t offset = pageNumber >= 1 ? (int64_t{pageNumber} - 1) * pageSize : -1;
  if (Status read = impl_->ReadDeviceRows(sortKey, ascending != 0, searchText, pageSize, offset,
                                          records, matching);
      !read) {
    return read;
  }
  page.insert(page.end(), records.begin(), records.end());
  pageCount = static_cast<int>(matching / pageSize + (matching % pageSize != 0 ? 1 : 0));
  total += static_cast<int>(matching);
  return {};
}

Status CSqlManagement::CountDevices(int& count) {
  Impl::Operation operation(*impl_);
  auto statement = impl_->database.Statement(DeviceCountStatement(""));
  if (!statement || statement->Step() != SqliteStatement::StepResult::kRow) return impl_->Failure();
  count = static_cast<int>(statement->ColumnInt(0));
  return {};
}

Status CSqlManagement::QueryDeviceList(int sortKey, int ascending, const std::string& searchText,
                                       std::vector<ap_info_stu>& devices) {
  int64_t matching = -1;
  std::vector<ap_info_stu> records;
  if (Status read = impl_->ReadDeviceRows(sortKey, ascending != 0, searchText, kAllRows, 0, records,
                                          matching);
      !read) {
    return read;
  }
  devices.insert(devices.end(), records.begin(), records.end());
  return {};
}
