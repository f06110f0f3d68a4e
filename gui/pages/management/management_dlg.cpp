#include "pages/management/management_dlg.h"

#include "i18n/text_key.h"
#include "pages/management/device_configuration.h"
#include "pages/page_ids.h"
#include "style/application_app.h"
#include "translation/window_translation.h"

namespace {
// The widths fit the grid with room for its vertical scroll bar, so the
// Operate column, which opens a device's settings, is always in view.
constexpr ListColumn kManagementColumns[] = {
    {PageColumn::kSerial, TextKey("Serial"), 44, kUnsortable},
    {PageColumn::kName, TextKey("Location"), 98, 2},
    {PageColumn::kType, TextKey("Type"), 58, 3},
    {PageColumn::kIp, TextKey("IP"), 112, 1},
    {PageColumn::kMac, TextKey("MAC"), 122, 0},
    {PageColumn::kWorkMode, TextKey("OperationMode"), 90, 4},
    {PageColumn::kSsid, TextKey("SSID"), 100, 5},
    {PageColumn::kChannel, TextKey("Channel"), 62, 6},
    {PageColumn::kSecureMode, TextKey("SecureMode"), 82, 7},
    {PageColumn::kPower, TextKey("Power"), 52, 8},
    {PageColumn::kOperate, TextKey("Operate"), 54, kUnsortable},
};
}  // namespace

ListColumns ManagementColumns() { return kManagementColumns; }

CManagementDlg::CManagementDlg(const CApplicationApp& app, CPageServices& services, QWidget* parent)
    : CListPageDlg(app, services, kManagementPage, 1018, kManagementColumns, kIpColumn, parent) {
  setObjectName(QStringLiteral("CManagementDlg"));
  SetOperatePicture(app.skin.write);
  dialogRefresh_.setSingleShot(true);
  dialogRefresh_.setInterval(kDialogRefreshMs);
  connect(&dialogRefresh_, &QTimer::timeout, this, [this] { RefreshPage(); });
}

CManagementDlg::~CManagementDlg() { sender_.Wait(); }

void CManagementDlg::OnBodyClick(int row, int column) {
  if (column == kOperateColumn) OpenConfiguration(row);
}

void CManagementDlg::OpenConfiguration(int row) {
  const ap_info_stu* shown = RowRecord(row);
  if (!shown) return;
  if (RunDeviceConfiguration(app_, services_, sender_, TargetOf(*shown), this)) {
    dialogRefresh_.start();
  }
}
