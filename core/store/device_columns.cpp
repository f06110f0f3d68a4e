/*
 * Describes every ap_info column once, in kColumns, with its kind and the offset and width of the
 * record field behind it. DeviceTableSchema and DeviceColumnList emit names in table order, and
 * ColumnValue and DeviceRow turn a record into values in that same order. ReadDeviceRow walks the
 * table again to copy the read-back columns into a record. Because the SQL lists, the bound
 * parameters and the read loop all iterate kColumns, adding or moving an entry changes them
 * together.
 */
#include "store/device_columns.h"

#include <cstring>
#include <string_view>
#include <type_traits>

#include "model/device_text.h"
#include "model/record_text.h"
#include "store/sqlite_statement.h"

namespace {

using Kind = DeviceColumnKind;

// Byte view of the record at a field's offset; every offset comes from offsetof in kColumns, so it
// points inside the record.
const uint8_t* Bytes(const ap_info_stu& device, std::size_t offset) {
  return reinterpret_cast<const uint8_t*>(&device) + offset;
}
uint8_t* Bytes(ap_info_stu& device, std::size_t offset) {
  return reinterpret_cast<uint8_t*>(&device) + offset;
}

// Most significant byte last: for bytes 34 12 and width 2 the loop takes 12, then 34, giving
// 0x1234.
uint32_t ReadLittleEndian(const uint8_t* bytes, std::size_t width) {
  uint32_t value = 0;
  for (std::size_t i = width; i-- > 0;) value = (value << 8) | bytes[i];
  return value;
}

void WriteLittleEndian(uint8_t* bytes, std::size_t width, uint64_t value) {
  for (std::size_t i = 0; i < width; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The derived columns share one signature; every one but StatusColumn ignores the status, and
// StatusColumn ignores the record.
std::string ModelColumn(const ap_info_stu& d, int) { return ModelText(d.ap_type); }
std::string StatusColumn(const ap_info_stu&, int status) { return StatusText(status); }
std::string WorkModeColumn(const ap_info_stu& d, int) { return WorkModeText(d.work_mode); }
std::string UpTimeColumn(const ap_info_stu& d, int) { return UpTimeText(d.up_time); }
std::string SecureModeColumn(const ap_info_stu& d, int) { return SecureModeText(d.secure_mode); }
std::string TransparentBridgeColumn(const ap_info_stu& d, int) {
  return TransparentBridgeText(d.ap_type, d.work_mode, d.bridge_transparent);
}
std::string TdmaColumn(const ap_info_stu& d, int) { return TdmaText(d.ap_type, d.tdmaEn); }

// Expands to the offset and size of a record field, filling two initializers of DeviceColumn at
// once.
#define FIELD(f) offsetof(ap_info_stu, f), sizeof(ap_info_stu::f)
#define NUMBER(f) \
  { #f, Kind::kUnsigned, FIELD(f), true, nullptr }
#define TEXT(f) \
  { #f, Kind::kText, FIELD(f), true, nullptr }
#define IP(f) \
  { #f, Kind::kIpText, FIELD(f), true, nullptr }
// Zero offset and width and no read-back: the value is computed by function, never copied from or
// into the record.
#define DERIVED(name, function) \
  { name, Kind::kDerivedText, 0, 0, false, function }

// Table order. The bridge peer fields are read back too: the device reports
// which access point it is bridged to.
constexpr DeviceColumn kColumns[] = {
    {"mac", Kind::kKeyText, FIELD(mac), true, nullptr},
    NUMBER(ap_type),
    DERIVED("ap_type_str", ModelColumn),
    {"ap_status", Kind::kStatus, FIELD(ap_status), true, nullptr},
    DERIVED("ap_status_str", StatusColumn),
    NUMBER(work_mode),
    DERIVED("work_mode_str", WorkModeColumn),
    NUMBER(mode_btn_status),
    NUMBER(up_time),
    DERIVED("up_time_str", UpTimeColumn),
    NUMBER(ip_mode),
    {"ip_num", Kind::kIpNumber, FIELD(ip), false, nullptr},
    IP(ip),
    IP(ip_mask),
    IP(ip_gateway),
    IP(ip_dns1),
    IP(ip_dns2),
    TEXT(ap_name),
    TEXT(version),
    NUMBER(restart_en),
    NUMBER(restart_type),
    NUMBER(restart_time),
    NUMBER(rf_count),
    NUMBER(rf_en),
    NUMBER(rf_type),
    NUMBER(country_code),
    NUMBER(network_mode),
    NUMBER(bandwidth),
    NUMBER(channel),
    NUMBER(expand_channel),
    NUMBER(tx_power),
    NUMBER(tx_power_min),
    NUMBER(tx_power_max),
    NUMBER(ssid_count),
    NUMBER(ssid_rf_type),
    NUMBER(ssid_id),
    NUMBER(ssid_hide),
    {"ssid_mac", Kind::kMacText, FIELD(ssid_mac), true, nullptr},
    TEXT(ssid),
    NUMBER(secure_mode),
    DERIVED("secure_mode_str", SecureModeColumn),
    NUMBER(wpapsk_auth_type),
    TEXT(wpapsk_key_value),
    NUMBER(wpapsk_key_time),
    NUMBER(wep_auth_type),
    NUMBER(wep_key_index),
    TEXT(wep_key_value0),
    NUMBER(wep_key_type0),
    TEXT(wep_key_value1),
    NUMBER(wep_key_type1),
    TEXT(wep_key_value2),
    NUMBER(wep_key_type2),
    TEXT(wep_key_value3),
    NUMBER(wep_key_type3),
    NUMBER(wpa_auth_type),
    IP(wpa_radius_ip),
    NUMBER(wpa_radius_port),
    TEXT(wpa_key),
    NUMBER(wpa_key_time),
    NUMBER(bridge_work_mode),
    {"bridge_mac", Kind::kMacText, FIELD(bridge_mac), true, nullptr},
    NUMBER(bridge_channel),
    TEXT(bridge_ssid),
    NUMBER(vlan_en),
    NUMBER(vlan_id),
    NUMBER(vlan_id_wlan),
    NUMBER(vlan_id_lan),
    NUMBER(bridge_transparent),
    DERIVED("bridge_transparent_str", TransparentBridgeColumn),
    NUMBER(tdmaEn),
    DERIVED("tdmaEn_str", TdmaColumn),
    NUMBER(vlan_pvid),
    NUMBER(vlan_id_lan3),
    NUMBER(vlan_id_lan4),
};

#undef FIELD
#undef NUMBER
#undef TEXT
#undef IP
#undef DERIVED

// Several entries are derived texts, so a search matches the text form of a code such as work_mode
// rather than its number.
constexpr const char* kSearchedColumns[] = {
    "ap_name",       "ip",
    "mac",           "ssid",
    "version",       "work_mode_str",
    "channel",       "ap_type_str",
    "tx_power",      "bridge_transparent_str",
    "tdmaEn_str",    "up_time_str",
    "ap_status_str", "secure_mode_str",
};

// Integers and the status store as INTEGER, ip_num as REAL, every other kind as text compared
// without regard to ASCII case.
const char* SqlType(Kind kind) {
  switch (kind) {
    case Kind::kUnsigned:
    case Kind::kStatus:
      return "INTEGER";
    case Kind::kIpNumber:
      return "REAL";
    default:
      return "TEXT COLLATE NOCASE";
  }
}

// The text of a kText column's area, whose length byte follows it.
std::string ColumnAreaText(const ap_info_stu& device, const DeviceColumn& column) {
  // The length byte sits at offset + width, just past the area, and goes to AreaText along with
  // the area.
  return AreaText(reinterpret_cast<const char*>(Bytes(device, column.offset)), column.width,
                  *Bytes(device, column.offset + column.width));
}

// The row's values live as long as the statement's use: a report's thirty
// texts are not copied once more on every write.
bool BindValue(SqliteStatement& statement, int index, int64_t value) {
  return statement.Bind(index, value);
}
bool BindValue(SqliteStatement& statement, int index, double value) {
  return statement.Bind(index, value);
}
bool BindValue(SqliteStatement& statement, int index, const std::string& value) {
  return statement.BindUncopied(index, value);
}

}  // namespace

std::span<const DeviceColumn> DeviceColumns() { return kColumns; }

std::span<const char* const> SearchedDeviceColumns() { return kSearchedColumns; }

// Gives, for example, "CREATE TABLE ap_info(ID INTEGER PRIMARY KEY,mac TEXT COLLATE NOCASE,ap_type
// INTEGER,..."; this column order is the order in which DeviceRow binds values.
std::string DeviceTableSchema() {
  std::string sql = "CREATE TABLE ap_info(ID INTEGER PRIMARY KEY";
  for (const DeviceColumn& column : kColumns) {
    sql += ',';
    sql += column.name;
    sql += ' ';
    sql += SqlType(column.kind);
  }
  sql += ",search_text TEXT GENERATED ALWAYS AS (";
  bool first = true;
  for (const char* name : kSearchedColumns) {
    // char(31) is kSearchSeparator, so a match spanning two columns would have to contain that
    // character.
    if (!first) sql += "||char(31)||";
    first = false;
    // In SQLite a NULL operand makes the whole || chain NULL, so each column is wrapped to
    // contribute an empty text instead.
    sql += "ifnull(";
    sql += name;
    sql += ",'')";
  }
  sql += ") STORED)";
  return sql;
}

std::string DeviceColumnList(bool readBackOnly) {
  std::string list;
  for (const DeviceColumn& column : kColumns) {
    // With readBackOnly the list omits ip_num and the derived columns, matching the columns
    // ReadDeviceRow consumes.
    if (readBackOnly && !column.readBack) continue;
    if (!list.empty()) list += ',';
    list += column.name;
  }
  return list;
}

DeviceColumnValue ColumnValue(const DeviceColumn& column, const ap_info_stu& device, int status) {
  const uint8_t* field = Bytes(device, column.offset);
  switch (column.kind) {
    case Kind::kKeyText:
      return TerminatedText(device.mac);
    case Kind::kUnsigned:
      // Widened without sign: a 4-byte field of all FF bytes is stored as 4294967295.
      return int64_t{ReadLittleEndian(field, column.width)};
    case Kind::kStatus:
      // The status passed in, not ap_status from the record, so a row can be stored with a status
      // the record does not carry.
      return int64_t{status};
    case Kind::kIpText:
      return IpText(field);
    case Kind::kIpNumber:
      // ip_num is a whole number below 2^32, which a double holds exactly.
      return static_cast<double>(IpNumber(field));
    case Kind::kMacText:
      return MacText(field);
    case Kind::kText:
      return ColumnAreaText(device, column);
    case Kind::kDerivedText:
      return column.derive(device, status);
  }
  return int64_t{0};
}

DeviceRow::DeviceRow(const ap_info_stu& device, int status) {
  // One value per kColumns entry, so index i of values_ is column i of the table.
  values_.reserve(std::size(kColumns));
  for (const DeviceColumn& column : kColumns)
    values_.push_back(ColumnValue(column, device, status));
}

bool DeviceRow::BindTo(SqliteStatement& statement, int first) const {
  int index = first;
  for (const auto& value : values_) {
    // std::visit picks the BindValue overload for the value's type; parameters are numbered
    // consecutively from first.
    const bool bound =
        std::visit([&](const auto& v) { return BindValue(statement, index, v); }, value);
    if (!bound) return false;
    ++index;
  }
  return true;
}

std::vector<std::size_t> DeviceRow::ChangedColumns(const SqliteStatement& current) const {
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < values_.size(); ++i) {
    const int column = static_cast<int>(i);
    // Result column i must be kColumns[i], as a SELECT of DeviceColumnList(false) gives; each
    // value is compared in its own type, and ip_num compares exactly because both sides hold the
    // same whole number.
    const bool same = std::visit(
        [&](const auto& v) {
          using Value = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<Value, int64_t>) return current.ColumnInt(column) == v;
          if constexpr (std::is_same_v<Value, double>) return current.ColumnDouble(column) == v;
          if constexpr (std::is_same_v<Value, std::string>) return current.ColumnText(column) == v;
        },
        values_[i]);
    if (!same) changed.push_back(i);
  }
  return changed;
}

bool DeviceRow::BindColumns(SqliteStatement& statement, const std::vector<std::size_t>& columns,
                            int first) const {
  int index = first;
  for (std::size_t column : columns) {
    // at() throws std::out_of_range for an index not below the column count instead of reading
    // past values_.
    const bool bound = std::visit([&](const auto& v) { return BindValue(statement, index, v); },
                                  values_.at(column));
    if (!bound) return false;
    ++index;
  }
  return true;
}

void ReadDeviceRow(const SqliteStatement& statement, ap_info_stu& device, int first) {
  int index = first;
  for (const DeviceColumn& column : kColumns) {
    // Skipped columns do not advance index, since DeviceColumnList(true) leaves them out of the
    // selection.
    if (!column.readBack) continue;
    uint8_t* field = Bytes(device, column.offset);
    switch (column.kind) {
      case Kind::kKeyText:
        SetTerminatedText(reinterpret_cast<char*>(field), column.width,
                          statement.ColumnText(index));
        break;
      case Kind::kUnsigned:
      case Kind::kStatus:
        // Only the low width bytes are written back, so a value that ColumnValue produced
        // round-trips unchanged.
        WriteLittleEndian(field, column.width, static_cast<uint64_t>(statement.ColumnInt(index)));
        break;
      case Kind::kIpText: {
        const IpBytes ip = ParseIpText(statement.ColumnText(index));
        std::memcpy(field, ip.data(), ip.size());
        break;
      }
      case Kind::kMacText: {
        const MacBytes mac = ParseMacText(statement.ColumnText(index));
        std::memcpy(field, mac.data(), mac.size());
        break;
      }
      case Kind::kText:
        // The area's length byte follows it at field[width], where ColumnAreaText reads it.
        SetAreaText(reinterpret_cast<char*>(field), column.width, field[column.width],
                    statement.ColumnText(index));
        break;
      // Never reached with this table: these kinds have readBack false and are skipped above.
      case Kind::kIpNumber:
      case Kind::kDerivedText:
        break;
    }
    ++index;
  }
}
