/*
 * Maps a grid column to the display text of one ap_info_stu field, using the model's text helpers,
 * and says which columns an export keeps.
 */
#include "store/device_list_text.h"

#include "model/device_text.h"
#include "model/record_text.h"

std::string DeviceColumnText(PageColumn content, const ap_info_stu& record) {
  switch (content) {
    case PageColumn::kName:
      return AreaText(record.ap_name, record.ap_name_len);
    case PageColumn::kType:
      return ModelText(record.ap_type);
    case PageColumn::kIp:
      return IpText(record.ip);
    case PageColumn::kMac:
      // The MAC is read as a zero-terminated text, unlike the name, SSID and version, which are
      // read by their stored lengths.
      return TerminatedText(record.mac);
    case PageColumn::kWorkMode:
      return WorkModeText(record.work_mode);
    case PageColumn::kSsid:
      return AreaText(record.ssid, record.ssid_len);
    case PageColumn::kChannel:
      return ChannelText(record.channel);
    case PageColumn::kVersion:
      return AreaText(record.version, record.version_len);
    case PageColumn::kTransparentBridge:
      // The bridge and TDMA texts also depend on the device type, and the bridge text on the work
      // mode as well.
      return TransparentBridgeText(record.ap_type, record.work_mode, record.bridge_transparent);
    case PageColumn::kTdma:
      return TdmaText(record.ap_type, record.tdmaEn);
    case PageColumn::kUpTime:
      return UpTimeText(record.up_time);
    case PageColumn::kSecureMode:
      return SecureModeText(record.secure_mode);
    case PageColumn::kPower:
      // The power is shown as the plain number, untranslated.
      return std::to_string(record.tx_power);
    case PageColumn::kStatus:
      return StatusText(record.ap_status);
    case PageColumn::kModeSwitch:
      return ModeSwitchText(record.mode_btn_status);
    case PageColumn::kCheckBox:
    case PageColumn::kSerial:
    case PageColumn::kOperate:
      return {};
  }
  // A value outside the named enumerators ends here and gives an empty text.
  return {};
}

bool IsExportedColumn(PageColumn content) {
  return content != PageColumn::kCheckBox && content != PageColumn::kSerial &&
         content != PageColumn::kOperate;
}
