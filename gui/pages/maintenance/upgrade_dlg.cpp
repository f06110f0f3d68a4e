/*
 * Builds the Upgrade page: a device grid with Search and Upgrade buttons. Search toggles a
 * CDeviceSearchRun, which also drives the wait animation. Upgrade passes the ticked rows to a
 * CUpgradeConfigDlg that runs through runDialog_. Once the dialog returns, the page asks the
 * engine for one more search and starts the single-shot reload_ timer, whose timeout refreshes the
 * grid. runDialog_ runs the dialog with the container's automatic refresh off, and a test can
 * replace it.
 */
#include "pages/maintenance/upgrade_dlg.h"

#include "controls/message_box.h"
#include "controls/t_button_picture.h"
#include "controls/t_picture.h"
#include "operations/upgrade_operation.h"
#include "pages/list_page/device_search_run.h"
#include "pages/maintenance/upgrade_config_dlg.h"
#include "pages/page_ids.h"
#include "pages/page_services.h"
#include "protocol/device_engine.h"
#include "style/application_app.h"
#include "translation/window_translation.h"

namespace {
// The widths fit the grid with room for its vertical scroll bar.
constexpr ListColumn kUpgradeColumns[] = {
    {PageColumn::kCheckBox, "", 30, kUnsortable},
    {PageColumn::kSerial, TextKey("Serial"), 50, kUnsortable},
    {PageColumn::kName, TextKey("Location"), 120, 2},
    {PageColumn::kType, TextKey("Type"), 76, 3},
    {PageColumn::kMac, TextKey("MAC"), 132, 0},
    {PageColumn::kWorkMode, TextKey("OperationMode"), 116, 4},
    {PageColumn::kSsid, TextKey("SSID"), 126, 5},
    {PageColumn::kVersion, TextKey("Version"), 120, 9},
    {PageColumn::kStatus, TextKey("Status"), 104, kUnsortable},
};
}  // namespace

ListColumns UpgradeColumns() { return kUpgradeColumns; }

// searchRun_ takes references to searchButton_ and animation_, so it must be built after them; the
// header declares the members in that order.
CUpgradeDlg::CUpgradeDlg(const CApplicationApp& app, CPageServices& services, QWidget* parent)
    : CDeviceCommandPageDlg(app, services, kUpgradePage, 1130, kUpgradeColumns, kMacColumn, parent),
      searchButton_(AddCommandButton("1003", TextKey("Search"), 10)),
      upgradeButton_(AddCommandButton("1001", TextKey("Upgrade"), 120)),
      animation_(new CTPicture(this)),
      searchRun_(new CDeviceSearchRun(*this, services, *searchButton_, *animation_)),
      runDialog_([this](CUpgradeConfigDlg& dialog) { ExecWithoutAutomaticRefresh(dialog); }) {
  setObjectName(QStringLiteral("CUpgradeDlg"));
  animation_->setObjectName(QStringLiteral("1138"));
  animation_->move(235, 12);
  animation_->LoadPicture(app.SkinFile(app.skin.waitSearch));
  animation_->hide();
  connect(searchButton_, &QAbstractButton::clicked, searchRun_, &CDeviceSearchRun::Toggle);
  connect(upgradeButton_, &QAbstractButton::clicked, this, &CUpgradeDlg::OnUpgradeButton);
  // Single-shot, so each closed dialog gives one refresh kReloadDelayMs later; starting it again
  // while it is pending restarts the delay.
  reload_.setSingleShot(true);
  reload_.setInterval(kReloadDelayMs);
  connect(&reload_, &QTimer::timeout, this, [this] { RefreshPage(); });
}

// An empty selection only warns. A selection over kMaxUpgradeDevices needs a yes to the waves
// question, and a no returns before the search is stopped or a dialog is built.
void CUpgradeDlg::OnUpgradeButton() {
  const std::vector<DeviceTarget> selection = CollectSelection();
  if (selection.empty()) {
    Warn(TextKey("Please select the devices!"));
    return;
  }
  // More than one run takes: in waves, stations before their access point.
  if (selection.size() > kMaxUpgradeDevices &&
      !AskQuestion(this, QString(),
                   Tr("More than 10 devices are selected. Upgrade them in waves of 10, stations "
                      "before their access point?"))) {
    return;
  }
  // The list stays as it is while the dialog follows the devices.
  if (searchRun_->IsRunning()) searchRun_->Toggle();
  {
    // The selection is copied into the dialog, and the status callback writes into this page's
    // rows for as long as the dialog runs.
    CUpgradeConfigDlg dialog(
        app_, services_.Engine(), services_.Store(), selection,
        [this](const std::string& mac, int status) { ShowDeviceStatus(mac, status); }, this);
    runDialog_(dialog);
  }
  // The search and the delayed reload run after every dialog, whatever its end.
  services_.Engine().SearchDevices();
  reload_.start();
}
