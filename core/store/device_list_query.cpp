/*
 * Builds the SQL texts of the device list: the column and index name for each sort key, a search
 * condition that ORs contains_text over every searched column, and the count, page, match, order
 * and by-ID statements built from these. OrderedRows forces the sort key's index and breaks ties
 * by ID in the same direction. The search text only ever appears as ?1.
 */
#include "store/device_list_query.h"

#include "store/device_columns.h"

namespace {

constexpr const char* kSortColumns[] = {
    "mac",     "ip_num",      "ap_name",  "ap_type", "work_mode",          "ssid",
    "channel", "secure_mode", "tx_power", "version", "bridge_transparent", "tdmaEn",
    "up_time", "ap_status",
};

// The rows matching a non-empty search text.
std::string MatchingRows() { return " FROM ap_info WHERE " + DeviceSearchCondition(); }

// The sort key's index and its order, ties by ID in the same direction.
std::string OrderedRows(int sortKey, bool ascending) {
  const std::string direction = ascending ? " ASC" : " DESC";
  return " FROM ap_info INDEXED BY " + DeviceSortIndex(sortKey) + " ORDER BY " +
         DeviceSortColumn(sortKey) + direction + ",ID" + direction;
}

}  // namespace

const char* DeviceSortColumn(int sortKey) {
  // Keeps the table and kDeviceSortKeyCount in step at compile time.
  static_assert(std::size(kSortColumns) == kDeviceSortKeyCount);
  // A key out of range, such as -1 or 14, falls back to kSortColumns[1], which is ip_num.
  if (sortKey < 0 || sortKey >= kDeviceSortKeyCount) return kSortColumns[1];
  return kSortColumns[sortKey];
}

std::string DeviceSortIndex(int sortKey) {
  return std::string("ap_info_by_") + DeviceSortColumn(sortKey);
}

std::string DeviceSearchCondition() {
  std::string condition;
  for (const char* column : SearchedDeviceColumns()) {
    if (!condition.empty()) condition += " OR ";
    condition += "contains_text(";
    condition += column;
    condition += ",?1)";
  }
  return "(" + condition + ")";
}

std::string DeviceCountStatement(std::string_view searchText) {
  if (searchText.empty()) return "SELECT count(*) FROM ap_info";
  return "SELECT count(*)" + MatchingRows();
}

std::string DevicePageStatement(int sortKey, bool ascending) {
  // The subquery repeats the total on every row, so a single statement gives both the page and the
  // count. A page past the end returns no rows, and so no count.
  return "SELECT (SELECT count(*) FROM ap_info)," + DeviceColumnList(true) +
         OrderedRows(sortKey, ascending) + " LIMIT ?1 OFFSET ?2";
}

std::string DeviceMatchStatement() { return "SELECT ID" + MatchingRows(); }

std::string DeviceOrderStatement(int sortKey, bool ascending) {
  return "SELECT ID" + OrderedRows(sortKey, ascending);
}

std::string DeviceByIdStatement() {
  return "SELECT " + DeviceColumnList(true) + " FROM ap_info WHERE ID=?1";
}
