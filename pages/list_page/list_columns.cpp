/*
 * Reads a page's column table: it maps grid columns to store sort keys and to the content they
 * show, and it turns one device record field into the text its column displays, through the
 * store's text helpers.
 */
#include "pages/list_page/list_columns.h"

#include "store/device_text.h"
#include "store/record_text.h"

namespace {
QString FromStd(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

int SortKeyOfColumn(ListColumns columns, int column) {
  // Out-of-range and unsortable columns both fall back to kDefaultSortKey. In the status table,
  // column 0 (the check box) gives 1, and column 5 (the MAC) gives 0.
  if (column < 0 || column >= static_cast<int>(columns.size())) return kDefaultSortKey;
  const int key = columns[column].sortKey;
  return key == kUnsortable ? kDefaultSortKey : key;
}

bool IsSortableColumn(ListColumns columns, int column) {
  return column >= 0 && column < static_cast<int>(columns.size()) &&
         columns[column].sortKey != kUnsortable;
}

int ColumnOf(ListColumns columns, DeviceColumn content) {
  // The first match wins. A table with no column of that content gives -1.
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].content == content) return static_cast<int>(i);
  }
  return -1;
}

QString DeviceCellText(DeviceColumn content, const ap_info_stu& record) {
  switch (content) {
    case DeviceColumn::kName:
      return FromStd(AreaText(record.ap_name, record.ap_name_len));
    case DeviceColumn::kType:
      return FromStd(ModelText(record.ap_type));
    case DeviceColumn::kIp:
      return FromStd(IpText(record.ip));
    case DeviceColumn::kMac:
      return FromStd(TerminatedText(record.mac));
    case DeviceColumn::kWorkMode:
      return FromStd(WorkModeText(record.work_mode));
    case DeviceColumn::kSsid:
      return FromStd(AreaText(record.ssid, record.ssid_len));
    case DeviceColumn::kChannel:
      return FromStd(ChannelText(record.channel));
    case DeviceColumn::kVersion:
      return FromStd(AreaText(record.version, record.version_len));
    case DeviceColumn::kTransparentBridge:
      return FromStd(
          TransparentBridgeText(record.ap_type, record.work_mode, record.bridge_transparent));
    case DeviceColumn::kTdma:
      return FromStd(TdmaText(record.ap_type, record.tdmaEn));
    case DeviceColumn::kUpTime:
      return FromStd(UpTimeText(record.up_time));
    case DeviceColumn::kSecureMode:
      return FromStd(SecureModeText(record.secure_mode));
    case DeviceColumn::kPower:
      // Power is the only column printed as a plain number rather than through a store text
      // helper.
      return QString::number(record.tx_power);
    case DeviceColumn::kStatus:
      return FromStd(StatusText(record.ap_status));
    case DeviceColumn::kCheckBox:
    case DeviceColumn::kSerial:
    case DeviceColumn::kOperate:
      return QString();
  }
  // Reached only for a value outside the enumerators listed above.
  return QString();
}
