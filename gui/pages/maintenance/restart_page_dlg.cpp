/*
 * Builds the Reboot and Restore pages on one base. A confirmed command records the ticked devices,
 * makes a CRestartWatch for them and starts the sender thread. A modal wait dialog then runs while
 * a one-second timer copies each device's stored status into its row. After the wait the engine
 * searches once more, and a single-shot timer reloads the page and shows a summary built from the
 * watch's results. The two pages differ only in their column tables, grid ids, language keys,
 * command and number of wait searches.
 */
#include "pages/maintenance/restart_page_dlg.h"

#include <algorithm>

#include "controls/message_box.h"
#include "controls/t_button_picture.h"
#include "forms/wait_dialog.h"
#include "i18n/fill_numbers.h"
#include "operations/command_summary.h"
#include "operations/device_search.h"
#include "pages/page_ids.h"
#include "pages/page_services.h"
#include "protocol/device_engine.h"
#include "store/sql_management.h"
#include "style/application_app.h"
#include "translation/window_translation.h"

namespace {
// The widths fit the grid with room for its vertical scroll bar, so the
// Status column, which follows the command, is always in view.
constexpr ListColumn kRebootColumns[] = {
    {PageColumn::kCheckBox, "", 30, kUnsortable},
    {PageColumn::kSerial, TextKey("Serial"), 44, kUnsortable},
    {PageColumn::kName, TextKey("Location"), 100, 2},
    {PageColumn::kType, TextKey("Type"), 58, 3},
    {PageColumn::kIp, TextKey("IP"), 112, 1},
    {PageColumn::kMac, TextKey("MAC"), 122, 0},
    {PageColumn::kWorkMode, TextKey("OperationMode"), 90, 4},
    {PageColumn::kSsid, TextKey("SSID"), 104, 5},
    {PageColumn::kChannel, TextKey("Channel"), 62, 6},
    {PageColumn::kSecureMode, TextKey("SecureMode"), 80, 7},
    {PageColumn::kStatus, TextKey("Status"), 72, kUnsortable},
};
// The Reboot table plus a sortable Power column before Status, with narrower widths to make room
// for it.
constexpr ListColumn kRestoreColumns[] = {
    {PageColumn::kCheckBox, "", 30, kUnsortable},
    {PageColumn::kSerial, TextKey("Serial"), 42, kUnsortable},
    {PageColumn::kName, TextKey("Location"), 94, 2},
    {PageColumn::kType, TextKey("Type"), 56, 3},
    {PageColumn::kIp, TextKey("IP"), 108, 1},
    {PageColumn::kMac, TextKey("MAC"), 120, 0},
    {PageColumn::kWorkMode, TextKey("OperationMode"), 82, 4},
    {PageColumn::kSsid, TextKey("SSID"), 96, 5},
    {PageColumn::kChannel, TextKey("Channel"), 58, 6},
    {PageColumn::kSecureMode, TextKey("SecureMode"), 70, 7},
    {PageColumn::kPower, TextKey("Power"), 52, 8},
    {PageColumn::kStatus, TextKey("Status"), 66, kUnsortable},
};
}  // namespace

// kIpColumn (4) is the IP column's position in both tables, so each page first sorts by IP.
CRestartPageDlg::CRestartPageDlg(const CApplicationApp& app, CPageServices& services, int pageId,
                                 int gridId, ListColumns columns, const Kind& kind, QWidget* parent)
    : CDeviceCommandPageDlg(app, services, pageId, gridId, columns, kIpColumn, parent),
      kind_(kind),
      button_(AddCommandButton("1001", kind.buttonKey, 10)),
      runWait_([](CWaitDlg& wait) { wait.exec(); }) {
  connect(button_, &QAbstractButton::clicked, this, &CRestartPageDlg::OnCommandButton);
  statusTimer_.setInterval(kStatusTickMs);
  connect(&statusTimer_, &QTimer::timeout, this, &CRestartPageDlg::OnStatusTick);
  // Single-shot: each command schedules exactly one reload through OnWaitOver.
  refresh_.setSingleShot(true);
  refresh_.setInterval(kRefreshDelayMs);
  connect(&refresh_, &QTimer::timeout, this, &CRestartPageDlg::OnWaitOver);
}

CRestartPageDlg::~CRestartPageDlg() {
  // Both timers are stopped so neither fires into a page that is being destroyed.
  statusTimer_.stop();
  refresh_.stop();
}

void CRestartPageDlg::SetTimerIntervals(int statusTickMs, int refreshDelayMs) {
  statusTimer_.setInterval(statusTickMs);
  refresh_.setInterval(refreshDelayMs);
}

void CRestartPageDlg::OnCommandButton() {
  // No filter is given, so every ticked row's device is taken.
  const std::vector<DeviceTarget> selection = CollectSelection();
  if (selection.empty()) {
    Warn(TextKey("Please select the devices!"));
    return;
  }
  // The count picks the one-device or several-device key. With three devices the several key is
  // used and its "%d" becomes 3.
  const auto count = static_cast<long long>(selection.size());
  const auto counted = [count](const char* one, const char* several) {
    return QString::fromStdString(CountedText(one, several, count));
  };
  if (!AskQuestion(this, QString(), counted(kind_.questionOne, kind_.questionSeveral))) return;

  CDeviceEngine& engine = services_.Engine();
  // commanded_ is set before the status timer starts, so every tick covers exactly these devices.
  // The watch is made before the sender starts, so it is in place before any datagram goes out.
  commanded_ = selection;
  watch_.emplace(engine, selection, kind_.command);
  // The selection and command are copied into the thread, while the engine and store are used by
  // reference. The stop token lets the page stop a send that is still running when it closes.
  sender_.Start([&engine, &store = services_.Store(), selection,
                 command = kind_.command](std::stop_token stop) {
    SendRestart(engine, store, selection, command, stop);
  });
  // The status timer runs only while the wait dialog is up, and is stopped as soon as runWait_
  // returns.
  statusTimer_.start();
  CWaitDlg wait(kWaitSeconds, true, kind_.searches, DeviceSearchSteps::Of(engine),
                app_.SkinFile(app_.skin.closeWait), this);
  wait.SetWaitText(counted(kind_.waitOne, kind_.waitSeveral));
  runWait_(wait);
  statusTimer_.stop();
  // A last search after the wait; the reload follows kRefreshDelayMs later, when refresh_ fires
  // OnWaitOver.
  engine.SearchDevices();
  refresh_.start();
}

void CRestartPageDlg::OnWaitOver() {
  // The page is reloaded even when no watch exists, in which case nothing more is shown.
  RefreshPage();
  if (!watch_) return;
  const std::vector<RestartResult> results = watch_->Results();
  // The watch is dropped once its results are taken, so a later reload alone reports nothing.
  watch_.reset();
  // An empty result list counts as all back and gets the plain icon.
  const bool allBack = std::all_of(results.begin(), results.end(), [](const RestartResult& r) {
    return r.outcome == RestartOutcome::kBack;
  });
  ShowMessage(this, {allBack ? MessageIcon::kNone : MessageIcon::kExclamation, QString(),
                     QString::fromStdString(RestartSummaryText(results)), true});
}

void CRestartPageDlg::OnStatusTick() {
  CSqlManagement& store = services_.Store();
  for (const DeviceTarget& device : commanded_) {
    // A device no longer shown on the page is skipped by ShowDeviceStatus.
    ShowDeviceStatus(device.mac, store.GetDeviceStatus(device.mac));
  }
}

// Reboot page: grid 1128, reboot command, three searches near the end of the wait.
CRebootDlg::CRebootDlg(const CApplicationApp& app, CPageServices& services, QWidget* parent)
    : CRestartPageDlg(app, services, kRebootPage, 1128, kRebootColumns,
                      {RestartCommand::kReboot, TextKey("Reboot"),
                       TextKey("Are you sure you want to restart the selected device?"),
                       TextKey("Are you sure you want to restart the %d selected devices?"),
                       TextKey("Waiting for the device to restart"),
                       TextKey("Waiting for %d devices to restart"), 3},
                      parent) {
  setObjectName(QStringLiteral("CRebootDlg"));
}

// Restore page: grid 1097, factory-reset command, five searches near the end of the wait.
CRestoreDlg::CRestoreDlg(const CApplicationApp& app, CPageServices& services, QWidget* parent)
    : CRestartPageDlg(app, services, kRestorePage, 1097, kRestoreColumns,
                      {RestartCommand::kFactoryReset, TextKey("Restore"),
                       TextKey("Are you sure you want to reset the selected device to its "
                               "factory settings?"),
                       TextKey("Are you sure you want to reset the %d selected devices to their "
                               "factory settings?"),
                       TextKey("Waiting for the device to reset"),
                       TextKey("Waiting for %d devices to reset"), 5},
                      parent) {
  setObjectName(QStringLiteral("CRestoreDlg"));
}
