/*
 * Runs the Bridge list page. A fixed column table feeds the list base class. A click in the
 * Operate column re-reads that device from the store and opens the bridge wizard modally, and a
 * single-shot timer then reloads the page. The wizard is not opened when the device cannot be
 * read, has an empty MAC, or its mode switch does not allow bridging.
 */
#include "pages/bridge/bridge_dlg.h"

#include "controls/grid/grid_ctrl.h"
#include "controls/message_box.h"
#include "forms/bridge/bridge_config_dlg.h"
#include "model/record_text.h"
#include "pages/page_ids.h"
#include "pages/page_services.h"
#include "rules/bridge/bridge_settings.h"
#include "store/sql_management.h"
#include "style/application_app.h"
#include "translation/window_translation.h"
#include "util/log.h"

namespace {
// The widths fit the grid with room for its vertical scroll bar, so the
// Status and Operate columns are always in view.
constexpr ListColumn kBridgeColumns[] = {
    {PageColumn::kSerial, TextKey("Serial"), 40, kUnsortable},
    {PageColumn::kName, TextKey("Location"), 84, 2},
    {PageColumn::kType, TextKey("Type"), 52, 3},
    {PageColumn::kIp, TextKey("IP"), 100, 1},
    {PageColumn::kMac, TextKey("MAC"), 116, 0},
    {PageColumn::kWorkMode, TextKey("OperationMode"), 80, 4},
    // Where the switch stands decides whether the wizard opens.
    {PageColumn::kModeSwitch, TextKey("Mode switch"), 62, kUnsortable},
    {PageColumn::kSsid, TextKey("SSID"), 88, 5},
    {PageColumn::kChannel, TextKey("Channel"), 56, 6},
    {PageColumn::kSecureMode, TextKey("SecureMode"), 76, 7},
    {PageColumn::kStatus, TextKey("Status"), 76, 13},
    {PageColumn::kOperate, TextKey("Operate"), 50, kUnsortable},
};
}  // namespace

// kIpColumn (3) and kOperateColumn (11) must stay the positions of the IP and Operate entries in
// kBridgeColumns.
CBridgeDlg::CBridgeDlg(const CApplicationApp& app, CPageServices& services, QWidget* parent)
    : CListPageDlg(app, services, kBridgePage, 1019, kBridgeColumns, kIpColumn, parent) {
  setObjectName(QStringLiteral("CBridgeDlg"));
  Grid()->SetImageList(app.SkinFile(app.skin.bridge));
  // Single-shot, and start() on a running timer restarts it, so clicks in quick succession give
  // one reload 2 s after the last.
  reload_.setSingleShot(true);
  reload_.setInterval(kReloadMs);
  connect(&reload_, &QTimer::timeout, this, [this] { RefreshPage(); });
}

void CBridgeDlg::OnBodyClick(int row, int column) {
  const ap_info_stu* device = RowRecord(row);
  if (column != kOperateColumn || !device) return;
  OpenWizard(TerminatedText(device->mac));
  // OpenWizard returns only after the modal wizard or message closes, so the 2 s count from then.
  // The reload starts even when nothing was opened.
  reload_.start();
}

void CBridgeDlg::OpenWizard(const std::string& mac) {
  ap_info_stu device{};
  // A device gone from the store since the list was read has nothing to
  // bridge; the reload drops its row.
  if (const Status read = services_.Store().GetDevice(mac, device); !read) {
    LogWarning(read, "cannot read " + mac + " from the device list");
    ShowMessage(this, {MessageIcon::kExclamation, QString(),
                       Tr("The device cannot be read from the device list: %s")
                           .replace(QStringLiteral("%s"), QString::fromStdString(read.reason())),
                       true});
    return;
  }
  // A record with an empty MAC opens nothing.
  if (device.mac[0] == '\0') return;
  if (!ModeSwitchAllowsBridge(device.mode_btn_status)) {
    ShowMessage(this, {MessageIcon::kExclamation, QStringLiteral(APP_PROGRAM_NAME),
                       Tr(kModeSwitchMessage)});
    return;
  }
  // The wizard lives on this stack frame, so it is gone when OpenWizard returns.
  CBridgeConfigDlg wizard(app_, {services_.Engine(), services_.Store(), {}}, device, this);
  ExecWithoutAutomaticRefresh(wizard);
}
