/*
 * Exercises CSqlManagement, the SQLite store of device records (table ap_info) and scan results
 * (table ap_other_info), through a real file in a temporary directory. The first tests build their
 * own store to check the file's lifetime, the schema, error reasons, grouped commits driven by an
 * injected clock, unopenable paths and the default path. The StoreTest fixture tests then cover
 * upserts, status changes, keepalives, field round trips, text cutting, scan pages and use from
 * several threads. Two helpers open a second, read-only connection so that a test sees the file as
 * another program would, not through the store's own connection.
 */
#include "store/sql_management.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "i18n/language.h"
#include "store/sqlite_database.h"
#include "tests/store/store_test_support.h"
#include "tests/util/recording_log_sink.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> ColumnNames(const fs::path& file, const std::string& table) {
  std::vector<std::string> names;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    const std::string sql = "SELECT name FROM pragma_table_info('" + table + "')";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW) {
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
      }
    }
    // sqlite3_finalize and sqlite3_close accept a null handle, so both run whether or not the open
    // and the prepare succeeded.
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return names;
}

// Lets GetAllMacs be used inside an expression. A failed call is reported through EXPECT_TRUE and
// still returns whatever was gathered.
std::vector<std::string> GetAllMacsOf(CSqlManagement& store) {
  std::vector<std::string> macs;
  EXPECT_TRUE(store.GetAllMacs(macs));
  return macs;
}

// The file at the path is replaced when the store is created, even when it is not a database, and
// removed when the store is destroyed, so every store begins with empty tables.
TEST(StoreFile, OldFileIsReplacedAtCreationAndRemovedAtDestruction) {
  TempDirectory directory;
  const fs::path file = directory.path() / "data.db";
  directory.Write("data.db", "left over from an earlier run, not a database");
  {
    CSqlManagement store(file);
    ASSERT_TRUE(store.IsOpen());
    EXPECT_EQ(store.DatabasePath(), file);
    std::vector<std::string> macs;
    EXPECT_TRUE(store.GetAllMacs(macs));
    EXPECT_TRUE(macs.empty());
    EXPECT_TRUE(store.UpsertDevice(MakeDevice(1)));
    EXPECT_TRUE(fs::exists(file));
  }
  // The store went out of scope at the brace above, so its destructor has already removed the
  // file.
  EXPECT_FALSE(fs::exists(file));

  // A second store at the same path starts empty again.
  CSqlManagement again(file);
  std::vector<std::string> macs;
  EXPECT_TRUE(again.GetAllMacs(macs));
  EXPECT_TRUE(macs.empty());
}

TEST(StoreFile, SchemaHasEveryColumnInOrderAndUniqueMacs) {
  TempDirectory directory;
  const fs::path file = directory.path() / "data.db";
  CSqlManagement store(file);
  const std::vector<std::string> expected = {"ID",
                                             "mac",
                                             "ap_type",
                                             "ap_type_str",
                                             "ap_status",
                                             "ap_status_str",
                                             "work_mode",
                                             "work_mode_str",
                                             "mode_btn_status",
                                             "up_time",
                                             "up_time_str",
                                             "ip_mode",
                                             "ip_num",
                                             "ip",
                                             "ip_mask",
                                             "ip_gateway",
                                             "ip_dns1",
                                             "ip_dns2",
                                             "ap_name",
                                             "version",
                                             "restart_en",
                                             "restart_type",
                                             "restart_time",
                                             "rf_count",
                                             "rf_en",
                                             "rf_type",
                                             "country_code",
                                             "network_mode",
                                             "bandwidth",
                                             "channel",
                                             "expand_channel",
                                             "tx_power",
                                             "tx_power_min",
                                             "tx_power_max",
                                             "ssid_count",
                                             "ssid_rf_type",
                                             "ssid_id",
                                             "ssid_hide",
                                             "ssid_mac",
                                             "ssid",
                                             "secure_mode",
                                             "secure_mode_str",
                                             "wpapsk_auth_type",
                                             "wpapsk_key_value",
                                             "wpapsk_key_time",
                                             "wep_auth_type",
                                             "wep_key_index",
                                             "wep_key_value0",
                                             "wep_key_type0",
                                             "wep_key_value1",
                                             "wep_key_type1",
                                             "wep_key_value2",
                                             "wep_key_type2",
                                             "wep_key_value3",
                                             "wep_key_type3",
                                             "wpa_auth_type",
                                             "wpa_radius_ip",
                                             "wpa_radius_port",
                                             "wpa_key",
                                             "wpa_key_time",
                                             "bridge_work_mode",
                                             "bridge_mac",
                                             "bridge_channel",
                                             "bridge_ssid",
                                             "vlan_en",
                                             "vlan_id",
                                             "vlan_id_wlan",
                                             "vlan_id_lan",
                                             "bridge_transparent",
                                             "bridge_transparent_str",
                                             "tdmaEn",
                                             "tdmaEn_str",
                                             "vlan_pvid",
                                             "vlan_id_lan3",
                                             "vlan_id_lan4"};
  std::vector<std::string> columns = ColumnNames(file, "ap_info");
  // The stored search column follows the described ones.
  ASSERT_GE(columns.size(), expected.size());
  // Cutting the read list to the expected length makes the comparison cover exactly the listed
  // columns, in order.
  columns.resize(expected.size());
  EXPECT_EQ(columns, expected);
  EXPECT_EQ(
      ColumnNames(file, "ap_other_info"),
      (std::vector<std::string>{"ID", "packet_count", "packet_id", "icount", "mac", "ssid",
                                "signal", "channel", "secure_mode", "exchannel", "bandwidth"}));

  // mac is unique in both tables. A second insert of the same MAC fails with SQLite's constraint
  // text, and ap_other_info treats 'x' and 'X' as the same value.
  EXPECT_TRUE(store.ExecuteSql("INSERT INTO ap_info(mac) VALUES('00:00:00:00:00:01')"));
  EXPECT_EQ(store.ExecuteSql("INSERT INTO ap_info(mac) VALUES('00:00:00:00:00:01')").reason(),
            "UNIQUE constraint failed: ap_info.mac");
  EXPECT_EQ(store.ExecuteSql("INSERT INTO ap_other_info(mac) VALUES('x'),('X')").reason(),
            "UNIQUE constraint failed: ap_other_info.mac");
  // The reason of a failed ExecuteSql is SQLite's own error message, passed on unchanged.
  EXPECT_EQ(store.ExecuteSql("not a statement").reason(), "near \"not\": syntax error");
}

// A store whose tables went away answers every operation with SQLite's own
// message; a query that returns a plain value logs it instead.
TEST(StoreFile, FailuresCarrySqlitesOwnMessage) {
  TempDirectory directory;
  CSqlManagement store(directory.path() / "data.db");
  ASSERT_TRUE(store.UpsertDevice(MakeDevice(1)));
  EXPECT_TRUE(store.SetDeviceStatus(MacOf(1), kStatusRestarting));
  // A status change for a MAC with no row is a not-found result carrying the store's own words.
  // The loop below checks that a dropped table is never reported this way.
  const Status missing = store.SetDeviceStatus(MacOf(2), kStatusRestarting);
  EXPECT_TRUE(missing.IsNotFound());
  EXPECT_EQ(missing.reason(), "no device " + MacOf(2) + " is stored");

  ASSERT_TRUE(store.ExecuteSql("DROP TABLE ap_info"));
  ASSERT_TRUE(store.ExecuteSql("DROP TABLE ap_other_info"));
  const std::string noDevices = "no such table: ap_info";
  const std::string noScan = "no such table: ap_other_info";
  ap_info_stu device{};
  std::vector<std::string> texts;
  std::vector<ap_info_stu> page;
  int pageCount = 0, total = 0, count = 0;
  std::vector<ScanEntry> entries;
  ScanEntry entry{};
  // A header of page count 1, page id 0 and one entry, followed by one zeroed entry.
  const uint8_t scan[3 + sizeof(ScanEntry)] = {1, 0, 1};
  // Each call runs once while the array is built, in list order, and only its Status is kept for
  // the loop.
  const struct {
    const char* operation;
    Status result;
    std::string reason;
  } cases[] = {
      {"UpsertDevice", store.UpsertDevice(MakeDevice(3)), noDevices},
      {"UpdateKeepalive", store.UpdateKeepalive("10.0.0.1", MacOf(1), 5), noDevices},
      {"SetDeviceStatus", store.SetDeviceStatus(MacOf(1), kStatusOnline), noDevices},
      {"GetDevice", store.GetDevice(MacOf(1), device), noDevices},
      {"GetAllIps", store.GetAllIps(texts), noDevices},
      {"DeleteDevice", store.DeleteDevice(MacOf(1)), noDevices},
      {"QueryDevicePage", store.QueryDevicePage(1, 15, 1, 1, "", page, pageCount, total),
       noDevices},
      {"QueryDeviceList", store.QueryDeviceList(1, 1, "x", page), noDevices},
      {"CountDevices", store.CountDevices(count), noDevices},
      {"StoreScanResults", store.StoreScanResults(scan, sizeof scan), noScan},
      {"GetScanResults", store.GetScanResults(0, 1, entries), noScan},
      {"GetScanResult", store.GetScanResult(MacOf(1), entry), noScan},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.result.IsNotFound()) << c.operation;
    EXPECT_EQ(c.result.reason(), c.reason) << c.operation;
  }

  // GetDeviceStatus returns a plain int, so its failure shows only as 0 plus a warning. The
  // recording sink catches that warning while the scope object is alive.
  auto log = std::make_shared<CRecordingLogSink>();
  const CLogSinkScope logged(log);
  EXPECT_EQ(store.GetDeviceStatus(MacOf(1)), 0);
  EXPECT_TRUE(log->Has(LogLevel::kWarning, "the device store cannot read the status of " +
                                               MacOf(1) + ": " + noDevices));
}

// Counts rows through a second connection, as another program would see the file.
int64_t RowsInFile(const fs::path& file, const char* table) {
  sqlite3* db = nullptr;
  // -1 is returned when the file cannot be opened or the count fails, a value no real count can
  // equal.
  int64_t rows = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    const std::string sql = std::string("SELECT count(*) FROM ") + table;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      rows = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return rows;
}

TEST(StoreFile, GroupedWritesReachTheFile) {
  TempDirectory directory;
  const fs::path file = directory.path() / "data.db";
  std::chrono::milliseconds now{1000};
  // The store reads the time through this lambda, so the test moves the clock by hand. Writes held
  // back by the store reach the file only when an operation runs after the commit interval has
  // passed.
  CSqlManagement store(file, [&now] { return now; });
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(store.UpsertDevice(MakeDevice(i)));
  ASSERT_TRUE(store.DeleteDevice(MacOf(0)));
  // ExecuteSql acts on the file as others see it.
  ASSERT_TRUE(store.ExecuteSql("DELETE FROM ap_info WHERE mac='" + MacOf(1) + "'"));
  // Five upserts and one delete leave 4 rows, and the direct delete leaves 3. The second
  // connection already sees 3, so the held writes were flushed too.
  EXPECT_EQ(RowsInFile(file, "ap_info"), 3);

  // Without it, the next operation after the commit interval writes them:
  // not one before.
  ASSERT_TRUE(store.UpsertDevice(MakeDevice(9)));
  // One millisecond short of the interval, the store's own connection still reads device 9, but
  // the file shows only the old 3 rows.
  now += SqliteDatabase::kCommitInterval - std::chrono::milliseconds(1);
  EXPECT_EQ(store.GetDeviceStatus(MacOf(9)), kStatusOnline);
  EXPECT_EQ(RowsInFile(file, "ap_info"), 3);
  // Once the interval is reached, the next operation commits the group, even when it is only a
  // read, so the file holds 4 rows.
  now += std::chrono::milliseconds(1);
  EXPECT_EQ(store.GetDeviceStatus(MacOf(9)), kStatusOnline);
  EXPECT_EQ(RowsInFile(file, "ap_info"), 4);
}

TEST(StoreFile, UnopenablePathGivesAnUnusableStore) {
  TempDirectory directory;
  const fs::path subdirectory = directory.path() / "taken";
  fs::create_directory(subdirectory);
  const struct {
    fs::path path;
    const char* why;
  } cases[] = {{directory.path() / "missing" / "data.db", "(No such file or directory)"},
               {subdirectory, "(Is a directory)"}};
  for (const auto& [path, why] : cases) {
    SCOPED_TRACE(path.string());
    {
      // Construction itself succeeds; the open error is kept and handed back by every later call.
      CSqlManagement store(path);
      EXPECT_FALSE(store.IsOpen());
      // Every operation says why: SQLite's words, and the system's.
      const std::string reason =
          "cannot open the database \"" + path.string() + "\": unable to open database file " + why;
      EXPECT_EQ(store.OpenStatus().reason(), reason);
      EXPECT_EQ(store.ExecuteSql("SELECT 1").reason(), reason);
      EXPECT_EQ(store.UpsertDevice(MakeDevice(1)).reason(), reason);
      EXPECT_FALSE(store.UpsertDevice(MakeDevice(1)));
      EXPECT_FALSE(store.UpdateKeepalive("10.0.0.1", MacOf(1), 5));
      EXPECT_FALSE(store.SetDeviceStatus(MacOf(1), 4));
      EXPECT_FALSE(store.PromoteUpgradeWait(MacOf(1)));
      EXPECT_FALSE(store.ClearUpgradeFail(MacOf(1)));
      EXPECT_FALSE(store.IsUpgradeWaiting(MacOf(1)));
      EXPECT_EQ(store.GetDeviceStatus(MacOf(1)), 0);
      EXPECT_FALSE(store.DeleteDevice(MacOf(1)));
      EXPECT_FALSE(store.HasBridgedStations(MacOf(1)));
      EXPECT_FALSE(store.ClearScanResults());
      const uint8_t scan[3] = {1, 0, 0};
      EXPECT_FALSE(store.StoreScanResults(scan, sizeof scan));

      // On failure a device record is zeroed, as its first MAC byte shows, while vectors and
      // counters keep their earlier contents.
      ap_info_stu device = MakeDevice(7);
      EXPECT_FALSE(store.GetDevice(MacOf(7), device));
      EXPECT_EQ(device.mac[0], 0);
      std::vector<std::string> texts{"kept"};
      EXPECT_FALSE(store.GetAllIps(texts));
      EXPECT_FALSE(store.GetAllMacs(texts));
      EXPECT_EQ(texts.size(), 1u);
      std::vector<ScanEntry> entries;
      EXPECT_FALSE(store.GetScanResults(0, 1, entries));
      ScanEntry entry{};
      EXPECT_FALSE(store.GetScanResult(MacOf(1), entry));

      std::vector<ap_info_stu> page(1);
      int pageCount = 9;
      int total = 4;
      EXPECT_FALSE(store.QueryDevicePage(1, 15, 1, 1, "", page, pageCount, total));
      EXPECT_FALSE(store.QueryDeviceList(1, 1, "", page));
      EXPECT_EQ(page.size(), 1u);
      EXPECT_EQ(pageCount, 9);
      EXPECT_EQ(total, 4);
    }
    // A directory at the path survives the store.
    if (path == subdirectory) {
      EXPECT_TRUE(fs::is_directory(subdirectory));
    }
  }
}

// With XDG_RUNTIME_DIR set, the file goes into the program's subdirectory of it, created with mode
// 0700. Without the variable the path is elsewhere, but its directory still has mode 0700 and
// belongs to the effective user.
TEST(StoreFile, DefaultPathIsAPrivateDirectoryOfTheProgram) {
  TempDirectory directory;
  const char* previous = getenv("XDG_RUNTIME_DIR");
  // setenv may invalidate the pointer getenv returned, so the value is copied before the variable
  // changes.
  const std::string saved = previous != nullptr ? previous : "";

  setenv("XDG_RUNTIME_DIR", directory.path().c_str(), 1);
  const fs::path path = CSqlManagement::DefaultDatabasePath();
  EXPECT_EQ(path, directory.path() / APP_PROGRAM_NAME / "data.db");
  struct stat info {};
  ASSERT_EQ(stat(path.parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  unsetenv("XDG_RUNTIME_DIR");
  const fs::path fallback = CSqlManagement::DefaultDatabasePath();
  EXPECT_EQ(fallback.filename(), "data.db");
  ASSERT_EQ(stat(fallback.parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(info.st_uid, geteuid());

  // The variable is restored only if it was set before; otherwise it stays unset.
  if (previous != nullptr) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

using DeviceStore = StoreTest;

// Rows are keyed by MAC, so a second report updates the row instead of adding one. Every upsert
// stores Online whatever status the record carries, which undoes the Restarting set in between.
TEST_F(DeviceStore, TwoReportsGiveOneRowAndTheSecondOverwritesStatusAndFields) {
  ap_info_stu device = MakeDevice(1);
  ASSERT_TRUE(store().UpsertDevice(device));
  ASSERT_TRUE(store().SetDeviceStatus(MacOf(1), kStatusRestarting));
  EXPECT_EQ(store().GetDeviceStatus(MacOf(1)), kStatusRestarting);
  // The filter on the status word finds the row, so SetDeviceStatus rewrote the status text along
  // with the code.
  EXPECT_EQ(AllMacs(1, 1, "Restarting"), std::vector<std::string>{MacOf(1)});

  SetAreaText(device.ap_name, device.ap_name_len, "Renamed");
  device.ap_status = kStatusUpgradeFail;  // the record's status is never stored
  ASSERT_TRUE(store().UpsertDevice(device));
  ASSERT_TRUE(store().UpsertDevice(device));  // the same report again changes nothing

  std::vector<std::string> macs;
  ASSERT_TRUE(store().GetAllMacs(macs));
  EXPECT_EQ(macs, std::vector<std::string>{MacOf(1)});
  ap_info_stu stored{};
  ASSERT_TRUE(store().GetDevice(MacOf(1), stored));
  // `+` reads a field of the packed record by value: a reference to it may be
  // misaligned.
  EXPECT_EQ(+stored.ap_status, kStatusOnline);
  EXPECT_EQ(std::string(stored.ap_name, stored.ap_name_len), "Renamed");
  EXPECT_TRUE(AllMacs(1, 1, "Restarting").empty());
  EXPECT_EQ(AllMacs(1, 1, "Online"), std::vector<std::string>{MacOf(1)});
}

// Each single-row change reports failure when no row has the MAC, and GetDeviceStatus gives 0 for
// a missing device.
TEST_F(DeviceStore, ChangesOfOneRowNeedThatRow) {
  EXPECT_FALSE(store().SetDeviceStatus(MacOf(1), kStatusRestarting));
  EXPECT_FALSE(store().UpdateKeepalive("10.0.0.1", MacOf(1), 60));
  EXPECT_FALSE(store().PromoteUpgradeWait(MacOf(1)));
  EXPECT_FALSE(store().ClearUpgradeFail(MacOf(1)));
  EXPECT_FALSE(store().IsUpgradeWaiting(MacOf(1)));
  EXPECT_FALSE(store().HasBridgedStations(MacOf(1)));
  EXPECT_EQ(store().GetDeviceStatus(MacOf(1)), 0);
  std::vector<std::string> macs;
  ASSERT_TRUE(store().GetAllMacs(macs));
  EXPECT_TRUE(macs.empty());
}

TEST_F(DeviceStore, TextColumnsUseTheLanguageCurrentWhenTheRowIsWritten) {
  // A minimal language setup: an index file and a German file that maps the online and restarting
  // keys.
  directory_.Write("Languages/Language.ini", "[LCID]\r\n");
  directory_.Write("Languages/German.lng",
                   "[ProgramOutStr]\r\nonline=Verbunden\r\nrestarting=Neustart\r\n");
  LoadLanguage(directory_.directoryText());
  // An empty name selects the untranslated English texts.
  SelectLanguage("");
  ASSERT_TRUE(store().UpsertDevice(MakeDevice(1)));
  SelectLanguage("German");
  ASSERT_TRUE(store().UpsertDevice(MakeDevice(2)));
  ASSERT_TRUE(store().SetDeviceStatus(MacOf(1), kStatusRestarting));
  // Device 1 was written in English, and its status text changed only through the later
  // SetDeviceStatus. Texts are not translated again when the language changes.
  EXPECT_EQ(AllMacs(1, 1, "Verbunden"), std::vector<std::string>{MacOf(2)});
  EXPECT_EQ(AllMacs(1, 1, "Neustart"), std::vector<std::string>{MacOf(1)});
  SelectLanguage("");
  ASSERT_TRUE(store().UpsertDevice(MakeDevice(3)));
  EXPECT_EQ(AllMacs(1, 1, "Online"), std::vector<std::string>{MacOf(3)});
}

// One starting status, whether PromoteUpgradeWait and ClearUpgradeFail succeed on it, and the
// status after each call.
struct UpgradeCase {
  int status;
  bool promoted;
  int afterPromote;
  bool cleared;
  int afterClear;
};

TEST_F(DeviceStore, UpgradeStatusChangesOnlyFromTheirOwnStatus) {
  // Only UpgradeWait can be promoted, to Upgrading, and only UpgradeFail can be cleared, back to
  // Online. Any other status is left as it was, and the call reports failure.
  const UpgradeCase cases[] = {
      {kStatusUpgradeWait, true, kStatusUpgrading, false, kStatusUpgrading},
      {kStatusUpgradeSuccess, false, kStatusUpgradeSuccess, false, kStatusUpgradeSuccess},
      {kStatusUpgradeFail, false, kStatusUpgradeFail, true, kStatusOnline},
      {kStatusOnline, false, kStatusOnline, false, kStatusOnline},
  };
  for (const UpgradeCase& c : cases) {
    SCOPED_TRACE(c.status);
    // Every case reuses the same MAC, and the upsert resets the row to Online before the status
    // under test is set.
    ASSERT_TRUE(store().UpsertDevice(MakeDevice(1)));
    ASSERT_TRUE(store().SetDeviceStatus(MacOf(1), c.status));
    EXPECT_EQ(store().IsUpgradeWaiting(MacOf(1)), c.status == kStatusUpgradeWait);
    EXPECT_EQ(store().PromoteUpgradeWait(MacOf(1)).ok(), c.promoted);
    EXPECT_EQ(store().GetDeviceStatus(MacOf(1)), c.afterPromote);
    EXPECT_EQ(store().ClearUpgradeFail(MacOf(1)).ok(), c.cleared);
    EXPECT_EQ(store().GetDeviceStatus(MacOf(1)), c.afterClear);
    // The status text follows the code, so the filter finds the new word.
    EXPECT_EQ(AllMacs(1, 1, StatusText(c.afterClear)), std::vector<std::string>{MacOf(1)});
  }
}

TEST_F(DeviceStore, KeepaliveSetsUpTimeAddressAndAddressOrder) {
  ASSERT_TRUE(store().UpsertDevice(MakeDevice(1, "10.0.0.1")));
  ASSERT_TRUE(store().UpsertDevice(MakeDevice(2, "10.0.0.2")));
  // ip_num is never read back; find each row by its value instead.
  ASSERT_TRUE(store().UpsertDevice(MakeDevice(3, "10.0.0.2")));
  ASSERT_TRUE(
      store().ExecuteSql("DELETE FROM ap_info WHERE ip_num=" + std::to_string(10 * (1 << 24) + 2) +
                         " AND mac<>'" + MacOf(2) + "'"));
  EXPECT_EQ(GetAllMacsOf(store()), (std::vector<std::string>{MacOf(1), MacOf(2)}));
  ASSERT_TRUE(
      store().ExecuteSql("DELETE FROM ap_info WHERE ip_num=" + std::to_string(10 * (1 << 24) + 1)));
  EXPECT_EQ(GetAllMacsOf(store()), std::vector<std::string>{MacOf(2)});
  // Device 1 is written again so that the keepalive below has a row to change.
  ASSERT_TRUE(store().UpsertDevice(MakeDevice(1, "10.0.0.1")));

  // The keepalive changes the address as well: ip, its text and ip_num all follow 10.0.0.3.
  ASSERT_TRUE(store().UpdateKeepalive("10.0.0.3", MacOf(1), 90061));
  ap_info_stu device{};
  ASSERT_TRUE(store().GetDevice(MacOf(1), device));
  EXPECT_EQ(+device.up_time, 90061u);
  EXPECT_EQ(IpText(device.ip), "10.0.0.3");
  // Device 1 now sorts after device 2, so ip_num was rewritten along with the address.
  EXPECT_EQ(AllMacs(1, 1), (std::vector<std::string>{MacOf(2), MacOf(1)}));
  // 90061 seconds is 86400 + 3600 + 60 + 1, so the up time text column holds 1 1:1:1 and the
  // filter finds it.
  EXPECT_EQ(AllMacs(1, 1, "1 1:1:1"), std::vector<std::string>{MacOf(1)});
  std::vector<std::string> ips;
  ASSERT_TRUE(store().GetAllIps(ips));
  EXPECT_EQ(ips, (std::vector<std::string>{"10.0.0.2", "10.0.0.3"}));
}

TEST_F(DeviceStore, KeepaliveFromTheSameAddressMovesUpTimeOrderAndText) {
  constexpr int kUpTimeKey = 12;
  ASSERT_TRUE(store().UpsertDevice(MakeDevice(1, "10.0.0.1")));
  ASSERT_TRUE(store().UpsertDevice(MakeDevice(2, "10.0.0.2")));
  ASSERT_TRUE(store().UpdateKeepalive("10.0.0.1", MacOf(1), 90061));
  ASSERT_TRUE(store().UpdateKeepalive("10.0.0.2", MacOf(2), 5));
  // 5 seconds sorts before 90061. Raising device 2 to 200000 then moves it last, so the stored
  // order follows each keepalive even when the address stays the same.
  EXPECT_EQ(AllMacs(kUpTimeKey, 1), (std::vector<std::string>{MacOf(2), MacOf(1)}));
  EXPECT_EQ(AllMacs(kUpTimeKey, 1, "1 1:1:1"), std::vector<std::string>{MacOf(1)});
  ASSERT_TRUE(store().UpdateKeepalive("10.0.0.2", MacOf(2), 200000));
  EXPECT_EQ(AllMacs(kUpTimeKey, 1), (std::vector<std::string>{MacOf(1), MacOf(2)}));
  ap_info_stu device{};
  ASSERT_TRUE(store().GetDevice(MacOf(2), device));
  EXPECT_EQ(+device.up_time, 200000u);
  EXPECT_EQ(IpText(device.ip), "10.0.0.2");
}

// A record with a distinct value in every stored field.
ap_info_stu FullDevice() {
  // Every field gets a distinct value, and the wide ones, such as 0xfedcba98 and 0xbeef, need all
  // their bytes, so a swapped or cut column would show in the comparison.
  ap_info_stu d{};
  std::memcpy(d.mac, "a0:b1:c2:d3:e4:f5", 18);
  d.ap_type = 266;
  d.ap_status = kStatusOnline;
  d.work_mode = 5;
  d.mode_btn_status = 3;
  d.up_time = 0xfedcba98;
  d.ip_mode = 1;
  const uint8_t addresses[5][4] = {
      {192, 168, 7, 9}, {255, 255, 252, 0}, {192, 168, 4, 1}, {8, 8, 8, 8}, {1, 1, 1, 1}};
  std::memcpy(d.ip, addresses[0], 4);
  std::memcpy(d.ip_mask, addresses[1], 4);
  std::memcpy(d.ip_gateway, addresses[2], 4);
  std::memcpy(d.ip_dns1, addresses[3], 4);
  std::memcpy(d.ip_dns2, addresses[4], 4);
  SetAreaText(d.ap_name, d.ap_name_len, "Tower \xE5\x8C\x97 west");
  SetAreaText(d.version, d.version_len, "V3.2.1 build 77");
  d.restart_en = 1;
  d.restart_type = 2;
  d.restart_time = 0xbeef;
  d.rf_count = 1;
  d.rf_en = 1;
  d.rf_type = 2;
  d.country_code = 44;
  d.network_mode = 9;
  d.bandwidth = 3;
  d.channel = 149;
  d.expand_channel = 153;
  d.tx_power = 27;
  d.tx_power_min = 5;
  d.tx_power_max = 30;
  d.ssid_rf_type = 2;
  d.ssid_id = 1;
  d.ssid_hide = 1;
  const uint8_t ssidMac[6] = {0xa0, 0xb1, 0xc2, 0xd3, 0xe4, 0xf6};
  std::memcpy(d.ssid_mac, ssidMac, 6);
  SetAreaText(d.ssid, d.ssid_len, "Backhaul-5G");
  d.secure_mode = 3;
  d.wpapsk_auth_type = 2;
  SetAreaText(d.wpapsk_key_value, d.wpapsk_key_value_len, std::string(64, 'k'));
  d.wpapsk_key_time = 86400;
  d.wep_auth_type = 1;
  d.wep_key_index = 2;
  d.wep_key_type0 = 1;
  SetAreaText(d.wep_key_value0, d.wep_key_value0_len, "0123456789abcdef0123456789");
  d.wep_key_type1 = 2;
  SetAreaText(d.wep_key_value1, d.wep_key_value1_len, "key1");
  d.wep_key_type2 = 3;
  SetAreaText(d.wep_key_value2, d.wep_key_value2_len, "key2");
  d.wep_key_type3 = 4;
  SetAreaText(d.wep_key_value3, d.wep_key_value3_len, "key3");
  const uint8_t radius[4] = {10, 20, 30, 40};
  std::memcpy(d.wpa_radius_ip, radius, 4);
  d.wpa_radius_port = 1812;
  d.wpa_auth_type = 1;
  SetAreaText(d.wpa_key, d.wpa_key_len, "radius secret");
  d.wpa_key_time = 3600;
  d.ssid_count = 2;
  d.vlan_en = 1;
  d.vlan_id = 4094;
  d.vlan_id_wlan = 100;
  d.vlan_id_lan = 200;
  d.bridge_transparent = 1;
  d.tdmaEn = 1;
  d.vlan_pvid = 300;
  d.vlan_id_lan3 = 400;
  d.vlan_id_lan4 = 500;
  d.bridge_work_mode = 2;
  const uint8_t peer[6] = {0x06, 0x0f, 0x9c, 0, 0, 0x99};
  std::memcpy(d.bridge_mac, peer, 6);
  d.bridge_channel = 11;
  SetAreaText(d.bridge_ssid, d.bridge_ssid_len, "peer link");
  return d;
}

// memcmp compares the whole packed record, so every byte that has no stored column, unnamed fields
// included, must come back zero.
TEST_F(DeviceStore, GetDeviceGivesBackEveryStoredFieldAndZeroElsewhere) {
  const ap_info_stu expected = FullDevice();
  ap_info_stu reported = expected;
  // Carried by the report but never read back from the store.
  reported.ap_status = kStatusBridgeFail;
  reported.unnamed_26[0] = 0x55;
  reported.restart_flag = 1;
  std::memset(reported.unnamed_135, 0x66, sizeof reported.unnamed_135);
  reported.unnamed_373 = 0x77;
  reported.unnamed_451 = 0x78;
  std::memset(reported.bridge_security, 0x44, sizeof reported.bridge_security);
  reported.unnamed_757 = 1;
  reported.unnamed_764 = 0x1234;
  std::memset(reported.unnamed_774, 0x33, sizeof reported.unnamed_774);
  // An earlier report of the same device with other values everywhere: the
  // second must replace each of them.
  ap_info_stu earlier;
  std::memset(&earlier, 0x5a, sizeof earlier);
  // Only the MAC is copied, so both reports land on the same row.
  std::memcpy(earlier.mac, expected.mac, sizeof earlier.mac);
  ASSERT_TRUE(store().UpsertDevice(earlier));
  ASSERT_TRUE(store().UpsertDevice(reported));

  ap_info_stu stored;
  // Filling the output with 0xab first shows that GetDevice writes every byte, not just the stored
  // fields.
  std::memset(&stored, 0xab, sizeof stored);
  ASSERT_TRUE(store().GetDevice(expected.mac, stored));
  EXPECT_EQ(std::memcmp(&stored, &expected, sizeof stored), 0);

  // An empty MAC text gives the first row.
  ASSERT_TRUE(store().UpsertDevice(MakeDevice(2)));
  ASSERT_TRUE(store().GetDevice("", stored));
  EXPECT_EQ(std::memcmp(&stored, &expected, sizeof stored), 0);

  // An unknown MAC is not a failure: GetDevice succeeds and leaves an all-zero record.
  ASSERT_TRUE(store().GetDevice(MacOf(99), stored));
  const ap_info_stu zero{};
  EXPECT_EQ(std::memcmp(&stored, &zero, sizeof stored), 0);
}

TEST_F(DeviceStore, TextsAreCutToTheirAreaAtACharacterBoundary) {
  ap_info_stu device = MakeDevice(1);
  // 29 letters, then a three-byte character ending at byte 32; the length
  // byte claims 31, so the character is cut and must go as a whole.
  const std::string name = std::string(29, 'n') + "\xE5\x8C\x97";
  SetAreaText(device.ap_name, device.ap_name_len, name);
  // 31 bytes hold the 29 letters and two of the character's three bytes. The partial character is
  // dropped, leaving length 29 and a zero at index 29.
  device.ap_name_len = 31;
  // A length byte beyond the area counts as the whole area.
  SetAreaText(device.ssid, device.ssid_len, std::string(32, 's'));
  device.ssid_len = 200;
  ASSERT_TRUE(store().UpsertDevice(device));

  ap_info_stu stored{};
  ASSERT_TRUE(store().GetDevice(MacOf(1), stored));
  EXPECT_EQ(std::string(stored.ap_name, stored.ap_name_len), std::string(29, 'n'));
  EXPECT_EQ(stored.ap_name[29], 0);
  EXPECT_EQ(std::string(stored.ssid, stored.ssid_len), std::string(32, 's'));

  // A longer text written straight into a column comes back cut as well.
  ASSERT_TRUE(store().ExecuteSql("UPDATE ap_info SET version='" + std::string(31, 'v') +
                                 "\xC3\xA9\xC3\xA9'"));
  ASSERT_TRUE(store().GetDevice(MacOf(1), stored));
  EXPECT_EQ(std::string(stored.version, stored.version_len), std::string(31, 'v'));
}

// GetAllMacs appends to the vector instead of replacing it, and deleting an absent MAC still
// succeeds.
TEST_F(DeviceStore, DeleteAndListsFollowTheRows) {
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(store().UpsertDevice(MakeDevice(i)));
  ASSERT_TRUE(store().DeleteDevice(MacOf(2)));
  EXPECT_TRUE(store().DeleteDevice(MacOf(2)));  // nothing left to delete is no failure
  std::vector<std::string> macs{"before"};
  ASSERT_TRUE(store().GetAllMacs(macs));
  EXPECT_EQ(macs, (std::vector<std::string>{"before", MacOf(1), MacOf(3)}));
  std::vector<std::string> ips;
  ASSERT_TRUE(store().GetAllIps(ips));
  EXPECT_EQ(ips, (std::vector<std::string>{"10.0.0.1", "10.0.0.3"}));
}

// HasBridgedStations is true only when another row in station work mode has a bridge_mac equal to
// the given device's ssid_mac. A device in work mode 3 pointing at the same MAC does not count.
TEST_F(DeviceStore, BridgedStationsAreStationsPointingAtTheWirelessMac) {
  ap_info_stu root = MakeDevice(1);
  const uint8_t wireless[6] = {0x02, 0, 0, 0, 0, 0x01};
  std::memcpy(root.ssid_mac, wireless, 6);
  ASSERT_TRUE(store().UpsertDevice(root));
  EXPECT_FALSE(store().HasBridgedStations(MacOf(1)));

  ap_info_stu repeater = MakeDevice(2);
  repeater.work_mode = 3;
  std::memcpy(repeater.bridge_mac, wireless, 6);
  ASSERT_TRUE(store().UpsertDevice(repeater));
  EXPECT_FALSE(store().HasBridgedStations(MacOf(1)));

  ap_info_stu station = MakeDevice(3);
  station.work_mode = kWorkModeStation;
  std::memcpy(station.bridge_mac, wireless, 6);
  ASSERT_TRUE(store().UpsertDevice(station));
  EXPECT_TRUE(store().HasBridgedStations(MacOf(1)));
  // The station has no stations bridged to its own wireless MAC.
  EXPECT_FALSE(store().HasBridgedStations(MacOf(3)));
}

// Builds a scan payload: a header of packet count, packet id and entry count, then the raw bytes
// of each entry. The count need not match the entries appended, which the bounds test relies on.
std::vector<uint8_t> ScanPage(uint8_t packetCount, uint8_t packetId, uint8_t icount,
                              const std::vector<ScanEntry>& entries) {
  std::vector<uint8_t> payload = {packetCount, packetId, icount};
  for (const ScanEntry& entry : entries) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&entry);
    payload.insert(payload.end(), bytes, bytes + sizeof entry);
  }
  return payload;
}

// The index goes into the last MAC byte, which ScanOrder reads back. The ssid bytes are cut to the
// area, but ssid_len keeps the full size, so a caller can send an over-long length.
ScanEntry MakeScanEntry(int index, int8_t signal, uint8_t channel, std::string_view ssid) {
  ScanEntry entry{};
  const uint8_t mac[6] = {0x0e, 0, 0, 0, 0, static_cast<uint8_t>(index)};
  std::memcpy(entry.mac, mac, 6);
  entry.signal = signal;
  entry.channel = channel;
  entry.secure_mode = static_cast<uint8_t>(index % 3);
  std::memcpy(entry.ssid, ssid.data(), std::min(ssid.size(), sizeof entry.ssid));
  entry.ssid_len = static_cast<uint8_t>(ssid.size());
  entry.exchannel = static_cast<uint8_t>(channel + 4);
  entry.bandwidth = 2;
  return entry;
}

// Reduces entries to their indexes so that orders compare as short lists.
std::vector<int> ScanOrder(const std::vector<ScanEntry>& entries) {
  std::vector<int> order;
  order.reserve(entries.size());
  for (const ScanEntry& entry : entries) order.push_back(entry.mac[5]);
  return order;
}

using ScanStore = StoreTest;

TEST_F(ScanStore, EntriesAreStoredOncePerMacAndReadBackInEveryOrder) {
  const std::vector<ScanEntry> entries = {
      MakeScanEntry(1, -70, 36, "beta"), MakeScanEntry(2, -40, 149, "Alpha"),
      MakeScanEntry(3, -90, 6, "gamma"), MakeScanEntry(4, -55, 11, "alpha2")};
  const auto payload = ScanPage(1, 0, 4, entries);
  ASSERT_TRUE(store().StoreScanResults(payload.data(), payload.size()));
  // A later page repeating one access point updates its row.
  std::vector<ScanEntry> again = {MakeScanEntry(3, -30, 6, "gamma")};
  const auto update = ScanPage(1, 0, 1, again);
  ASSERT_TRUE(store().StoreScanResults(update.data(), update.size()));

  struct Case {
    int key;
    std::vector<int> ascending;
  };
  // With signal 1:-70, 2:-40, 3:-30 after the update, 4:-55, channels 36, 149, 6, 11 and secure
  // modes 1, 2, 0, 1, the keys sort as follows. Key 0 and an unknown key such as 17 sort by MAC, 1
  // by ssid ignoring case, 2 by channel, 3 by secure mode and 4 by signal. A second argument of 0
  // gives the exact reverse.
  const Case cases[] = {
      {0, {1, 2, 3, 4}}, {1, {2, 4, 1, 3}}, {2, {3, 4, 1, 2}},
      {3, {3, 1, 4, 2}}, {4, {1, 4, 2, 3}}, {17, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    std::vector<ScanEntry> read;
    ASSERT_TRUE(store().GetScanResults(c.key, 1, read));
    EXPECT_EQ(ScanOrder(read), c.ascending);
    read.clear();
    ASSERT_TRUE(store().GetScanResults(c.key, 0, read));
    EXPECT_EQ(ScanOrder(read), std::vector<int>(c.ascending.rbegin(), c.ascending.rend()));
  }

  ScanEntry entry{};
  ASSERT_TRUE(store().GetScanResult("0e:00:00:00:00:03", entry));
  // The stored row equals the updated entry byte for byte.
  EXPECT_EQ(std::memcmp(&entry, &again[0], sizeof entry), 0);
  // An unknown MAC succeeds with an all-zero entry, as GetDevice does.
  ASSERT_TRUE(store().GetScanResult("0e:00:00:00:00:09", entry));
  const ScanEntry zero{};
  EXPECT_EQ(std::memcmp(&entry, &zero, sizeof entry), 0);

  ASSERT_TRUE(store().ClearScanResults());
  std::vector<ScanEntry> read;
  ASSERT_TRUE(store().GetScanResults(0, 1, read));
  EXPECT_TRUE(read.empty());
}

// The number stored is the smallest of icount, the whole entries that fit after the header, and
// 32. A payload shorter than the three-byte header, including a null one, fails.
TEST_F(ScanStore, EntriesAreBoundedByCountPayloadAndPageSize) {
  std::vector<ScanEntry> entries;
  entries.reserve(40);
  for (int i = 0; i < 40; ++i) entries.push_back(MakeScanEntry(i, -50, 1, "ap"));
  struct Case {
    uint8_t icount;
    std::size_t entriesSent;
    std::size_t cut;  // bytes removed from the end
    std::size_t stored;
  };
  const Case cases[] = {
      {3, 5, 0, 3},     // icount decides
      {5, 5, 20, 4},    // a half entry at the end is not read
      {40, 40, 0, 32},  // a page holds at most 32
      {0, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.icount);
    // The MACs repeat between cases, so clearing keeps earlier rows out of each count.
    ASSERT_TRUE(store().ClearScanResults());
    auto payload = ScanPage(
        1, 0, c.icount, std::vector<ScanEntry>(entries.begin(), entries.begin() + c.entriesSent));
    payload.resize(payload.size() - c.cut);
    ASSERT_TRUE(store().StoreScanResults(payload.data(), payload.size()));
    std::vector<ScanEntry> read;
    ASSERT_TRUE(store().GetScanResults(0, 1, read));
    EXPECT_EQ(read.size(), c.stored);
  }
  const uint8_t header[2] = {1, 0};
  EXPECT_FALSE(store().StoreScanResults(header, sizeof header));
  EXPECT_FALSE(store().StoreScanResults(nullptr, 0));
}

// ssid_len 60 is capped at the 32-byte area, a signal of -128 keeps its sign, and channel 165 is
// stored as given. Page numbers 2 and 1 in the header do not stop the entry being stored.
TEST_F(ScanStore, SsidIsCutToItsAreaAndSignalKeepsItsSign) {
  ScanEntry entry = MakeScanEntry(1, -128, 165, std::string(32, 'x'));
  entry.ssid_len = 60;
  const auto payload = ScanPage(2, 1, 1, {entry});
  ASSERT_TRUE(store().StoreScanResults(payload.data(), payload.size()));
  ScanEntry read{};
  ASSERT_TRUE(store().GetScanResult("0e:00:00:00:00:01", read));
  EXPECT_EQ(read.ssid_len, 32);
  EXPECT_EQ(read.signal, -128);
  EXPECT_EQ(read.channel, 165);
}

// Four writers each upsert 60 devices plus one shared device, while two readers page and fetch
// until the writers are done. Any failed call sets the flag, which is checked once every thread
// has joined.
TEST_F(DeviceStore, ThreadsWriteAndReadAtOnce) {
  constexpr int kWriters = 4;
  constexpr int kDevicesPerWriter = 60;
  std::atomic<bool> failed{false};
  std::atomic<bool> writing{true};
  std::vector<std::thread> threads;
  threads.reserve(kWriters);
  for (int w = 0; w < kWriters; ++w) {
    // w is captured by value so that each thread keeps its own writer number, and index w * 1000 +
    // i keeps MACs distinct across writers.
    threads.emplace_back([&, w] {
      for (int i = 0; i < kDevicesPerWriter; ++i) {
        const int index = w * 1000 + i;
        if (!store().UpsertDevice(MakeDevice(index))) failed = true;
        if (!store().UpdateKeepalive("10.1.0." + std::to_string(i), MacOf(index), i)) failed = true;
        if (!store().SetDeviceStatus(MacOf(index), kStatusRestarting)) failed = true;
        // Every writer also reports one shared device.
        if (!store().UpsertDevice(MakeDevice(999999))) failed = true;
      }
    });
  }
  for (int r = 0; r < 2; ++r) {
    threads.emplace_back([&] {
      while (writing) {
        std::vector<ap_info_stu> page;
        int pageCount = 0;
        int total = 0;
        // The readers filter on 10.1, the prefix of the addresses the writers' keepalives set.
        if (!store().QueryDevicePage(1, 30, 2, 0, "10.1", page, pageCount, total)) failed = true;
        if (page.size() > 30 || total < 0) failed = true;
        ap_info_stu device{};
        if (!store().GetDevice(MacOf(999999), device)) failed = true;
      }
    });
  }
  for (int w = 0; w < kWriters; ++w) threads[w].join();
  // The readers loop while writing is true, so it is cleared only after every writer has joined,
  // and then the readers are joined.
  writing = false;
  for (std::size_t t = kWriters; t < threads.size(); ++t) threads[t].join();
  EXPECT_FALSE(failed);

  std::vector<std::string> macs;
  ASSERT_TRUE(store().GetAllMacs(macs));
  // 4 * 60 distinct devices plus the shared one give 241 rows. The shared device is only ever
  // upserted, which stores Online, so exactly 240 rows are Restarting.
  EXPECT_EQ(macs.size(), std::size_t{kWriters * kDevicesPerWriter + 1});
  EXPECT_EQ(AllMacs(1, 1, "Restarting", 100).size(), std::size_t{kWriters * kDevicesPerWriter});
}

}  // namespace
