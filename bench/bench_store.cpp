// Device store figures at 50,000 stored devices, one per line, medians of
// several runs: upserts per second into a file database, and QueryDevicePage
// (page size 100, first and last page, every sort key, with and without a
// search text) beside the read-every-row query it replaces. Each figure comes
// as wall time and as the process's CPU time, which a busy shared machine
// inflates far less.

#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_figures.h"
#include "bench/bench_require.h"
#include "model/ap_info_stu.h"
#include "model/device_text.h"
#include "model/record_text.h"
#include "store/device_columns.h"
#include "store/device_list_query.h"
#include "store/sql_management.h"
#include "store/sqlite_statement.h"

namespace {

constexpr int kDevices = 50000;
constexpr int kPageSize = 100;
constexpr int kUpsertRuns = 5;
constexpr int kQueryRuns = 7;
// The read-every-row query takes a quarter of a second at 50,000 rows.
constexpr int kBaselineRuns = 3;
// Search texts: one that many rows hold (10.0.1.x, 10.0.10.x .. 10.0.19.x,
// 10.0.100.x .. 10.0.195.x and names and keys with "10.0.1"), and one that a
// single row holds, so the filter finds little and the sort index is walked
// to its end.
constexpr const char* kSearchTexts[] = {"", "10.0.1", "site 49999"};

ap_info_stu MakeDevice(int i) {
  ap_info_stu d{};
  std::snprintf(d.mac, sizeof d.mac, "00:1a:2b:%02x:%02x:%02x", (i >> 16) & 0xff, (i >> 8) & 0xff,
                i & 0xff);
  d.ap_type = static_cast<uint16_t>(i % 3 == 0 ? 257 + i % 11 : 1 + i % 11);
  d.work_mode = static_cast<uint8_t>(1 + i % 7);
  d.up_time = static_cast<uint32_t>(i * 7919 % 864000);
  const uint8_t ip[4] = {10, 0, static_cast<uint8_t>(i / 256), static_cast<uint8_t>(i % 256)};
  std::memcpy(d.ip, ip, 4);
  const uint8_t mask[4] = {255, 255, 0, 0};
  std::memcpy(d.ip_mask, mask, 4);
  SetAreaText(d.ap_name, d.ap_name_len, "Site " + std::to_string(i * 31 % kDevices));
  SetAreaText(d.version, d.version_len, "V2." + std::to_string(i % 17) + ".3");
  SetAreaText(d.ssid, d.ssid_len, "Link-" + std::to_string(i % 500));
  d.channel = static_cast<uint8_t>(36 + (i % 8) * 4);
  d.tx_power = static_cast<uint8_t>(10 + i % 18);
  d.secure_mode = static_cast<uint8_t>(i % 7);
  SetAreaText(d.wpapsk_key_value, d.wpapsk_key_value_len, "key-" + std::to_string(i));
  d.bridge_transparent = static_cast<uint8_t>(i % 2);
  d.tdmaEn = static_cast<uint8_t>(i / 2 % 2);
  d.vlan_id = static_cast<uint16_t>(i % 4094);
  return d;
}

std::filesystem::path MakeTemporaryDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "bench-store-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// The LIKE pattern the original algorithm bound: the text anywhere, with
// '%', '_' and '\' in it matching only themselves.
std::string ContainsPattern(std::string_view text) {
  std::string pattern = "%";
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  pattern += '%';
  return pattern;
}

// The query as the original algorithm runs it: every matching row and every
// column is read, and only the page's records are kept.
class ReadEveryRowQuery {
 public:
  explicit ReadEveryRowQuery(const std::filesystem::path& file) {
    sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(db_, "PRAGMA cache_size=-32768", nullptr, nullptr, nullptr);
  }
  ~ReadEveryRowQuery() { sqlite3_close(db_); }

  std::size_t Page(int sortKey, int pageNumber, const std::string& search) {
    // Read-back columns first, so a record fills as GetDevice fills it, then
    // every other column.
    std::string sql = "SELECT " + DeviceColumnList(true);
    int extra = 0;
    for (const DeviceColumn& column : DeviceColumns()) {
      if (column.readBack) continue;
      sql += std::string(",") + column.name;
      ++extra;
    }
    sql += ",ID FROM ap_info";
    ++extra;
    if (!search.empty()) {
      sql += " WHERE ";
      bool first = true;
      for (const char* column : SearchedDeviceColumns()) {
        if (!first) sql += " OR ";
        first = false;
        sql += std::string(column) + " LIKE ?1 ESCAPE '\\'";
      }
    }
    sql += std::string(" ORDER BY ") + DeviceSortColumn(sortKey) + " ASC";

    SqliteStatement statement(db_, sql);
    if (!search.empty()) statement.Bind(1, ContainsPattern(search));
    int readBack = 0;
    for (const DeviceColumn& column : DeviceColumns()) readBack += column.readBack ? 1 : 0;
    std::vector<ap_info_stu> page;
    std::size_t checksum = 0;
    for (int64_t i = 0; statement.Step() == SqliteStatement::StepResult::kRow; ++i) {
      ap_info_stu device{};
      ReadDeviceRow(statement, device);
      for (int c = 0; c < extra; ++c) checksum += statement.ColumnText(readBack + c).size();
      if (i >= int64_t{pageNumber - 1} * kPageSize && i < int64_t{pageNumber} * kPageSize) {
        page.push_back(device);
      }
    }
    return page.size() + (checksum == 0 ? 1 : 0);
  }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  // "searched": one fill, then only the page queries with a search text,
  // without the read-every-row baseline, for profiling the filter.
  const bool searchedOnly = argc > 1 && std::strcmp(argv[1], "searched") == 0;
  const int upsertRuns = searchedOnly ? 1 : kUpsertRuns;
  const std::filesystem::path directory = MakeTemporaryDirectory();
  if (directory.empty()) {
    std::fprintf(stderr, "no temporary directory\n");
    return 1;
  }
  const std::filesystem::path file = directory / "data.db";
  std::vector<ap_info_stu> devices;
  devices.reserve(kDevices);
  for (int i = 0; i < kDevices; ++i) devices.push_back(MakeDevice(i));

  std::unique_ptr<CSqlManagement> store;
  Timing newRows;
  for (int run = 0; run < upsertRuns; ++run) {
    store.reset();
    store = std::make_unique<CSqlManagement>(file);
    if (!store->IsOpen()) {
      std::fprintf(stderr, "cannot open %s\n", file.c_str());
      return 1;
    }
    newRows.Measure([&] {
      for (const ap_info_stu& device : devices) Require(store->UpsertDevice(device), "an upsert");
    });
  }
  newRows.PrintRate("upserts_per_second_new_rows", kDevices);
  Timing existingRows;
  for (int run = 0; run < upsertRuns; ++run) {
    // A later report of each device: its up time has moved on.
    for (ap_info_stu& device : devices) device.up_time += 3;
    existingRows.Measure([&] {
      for (const ap_info_stu& device : devices) Require(store->UpsertDevice(device), "an upsert");
    });
  }
  existingRows.PrintRate("upserts_per_second_existing_rows", kDevices);

  // The second connection reads the file: commit the grouped writes first.
  Require(store->ExecuteSql("PRAGMA optimize"), "PRAGMA optimize");
  ReadEveryRowQuery baseline(file);

  // A searched page right after writes, when the filter's in-memory copy of
  // the search texts reads the changed rows again first: every row (as after
  // a search that stored many devices) or 1,000 rows (a second of keepalives).
  {
    const auto searchedPage = [&] {
      std::vector<ap_info_stu> page;
      int count = 0;
      int sum = 0;
      Require(store->QueryDevicePage(12, kPageSize, 1, 1, kSearchTexts[1], page, count, sum),
              "the page query");
    };
    Timing afterEveryRow;
    Timing afterThousandRows;
    for (int run = 0; run < kQueryRuns; ++run) {
      // A statement the store cannot follow row by row.
      Require(store->ExecuteSql("SELECT 1"), "a statement");
      afterEveryRow.Measure(searchedPage);
      for (int i = 0; i < 1000; ++i) {
        ap_info_stu& device = devices[static_cast<std::size_t>(i) * (kDevices / 1000)];
        device.up_time += 1;
        Require(store->UpsertDevice(device), "an upsert");
      }
      afterThousandRows.Measure(searchedPage);
    }
    afterEveryRow.PrintMilliseconds("query_page_ms_search_after_every_row_changed");
    afterThousandRows.PrintMilliseconds("query_page_ms_search_after_1000_rows_changed");
  }
  for (const char* search : kSearchTexts) {
    if (searchedOnly && *search == '\0') continue;
    for (int key = 0; key < kDeviceSortKeyCount; ++key) {
      std::vector<ap_info_stu> probe;
      int pageCount = 0;
      int total = 0;
      Require(store->QueryDevicePage(key, kPageSize, 1, 1, search, probe, pageCount, total),
              "the page query");
      std::vector<int> pageNumbers = {1};
      if (pageCount > 1) pageNumbers.push_back(pageCount);
      for (const int pageNumber : pageNumbers) {
        const std::string which = pageNumber == 1 ? "first" : "last";
        const std::string label = *search == '\0'            ? "no_search"
                                  : std::strchr(search, ' ') ? "narrow_search"
                                                             : "search";
        const std::string suffix = "_" + label + "_key" + std::to_string(key) + "_" + which;
        Timing query;
        Timing readEveryRow;
        for (int run = 0; run < kQueryRuns; ++run) {
          query.Measure([&] {
            std::vector<ap_info_stu> page;
            int count = 0;
            int sum = 0;
            Require(store->QueryDevicePage(key, kPageSize, pageNumber, 1, search, page, count, sum),
                    "the page query");
          });
          if (!searchedOnly && run < kBaselineRuns) {
            readEveryRow.Measure([&] { baseline.Page(key, pageNumber, search); });
          }
        }
        query.PrintMilliseconds("query_page_ms" + suffix);
        if (!searchedOnly) readEveryRow.PrintMilliseconds("read_every_row_ms" + suffix);
      }
    }
  }

  store.reset();
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
  return 0;
}
