#pragma once
// What a column of a device list shows, and the text it shows for a device.
// The grids of the list pages, the files they export and devicectl's lists
// share these texts. Translated forms use the current language.
//
// Pure functions; any thread once the language is loaded.

#include <string>

#include "model/ap_info_stu.h"

// What a grid column of a list page shows.
enum class PageColumn {
  kCheckBox,
  kSerial,
  kName,
  kType,
  kIp,
  kMac,
  kWorkMode,
  kSsid,
  kChannel,
  kVersion,
  kTransparentBridge,
  kTdma,
  kUpTime,
  kSecureMode,
  kPower,
  kStatus,
  kModeSwitch,
  kOperate,  // the picture that opens the device's web page
};

// The text of a record in a column; empty for the check box, the serial
// number and the picture columns, which the page fills itself.
std::string DeviceColumnText(PageColumn content, const ap_info_stu& record);

// Whether an exported list holds the column: every column but the check box,
// the serial number and the picture, which mean nothing outside the grid.
bool IsExportedColumn(PageColumn content);
