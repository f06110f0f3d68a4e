/*
 * A device list page with four command buttons, a timed device search and in-place renaming. The
 * search button toggles a search. Starting it clears the engine's announced devices and the stale
 * stored ones, then rebroadcasts on a timer and locks the page until the search stops. Renames, IP
 * ranges and switch settings are checked on the user-interface thread, then handed to sender slots
 * that run the engine's sends off that thread; a delayed single-shot page refresh follows each of
 * them. The grid's columns come from kStatusColumns, and the column constants below must match its
 * positions.
 */
#include "pages/status/status_dlg.h"

#include <QComboBox>
#include <QDesktopServices>

#include "app/application_app.h"
#include "app/child_dlg.h"
#include "app/menu_dlg.h"
#include "app/page_ids.h"
#include "controls/grid/grid_ctrl.h"
#include "controls/message_box.h"
#include "controls/t_button_picture.h"
#include "controls/t_edit.h"
#include "controls/t_picture.h"
#include "forms/check_message.h"
#include "forms/ip_settings/ip_set_multi_dlg.h"
#include "forms/rules/name_checks.h"
#include "forms/switches/switch_set_multi_dlg.h"
#include "i18n/window_translation.h"
#include "operations/ip_range_operation.h"
#include "operations/rename_operation.h"
#include "protocol/device_engine.h"
#include "settings/style_helpers.h"
#include "store/device_text.h"
#include "store/sql_management.h"

namespace {
// Order matters here: the column constants below and the IP column are positions in this table.
// The last field of each entry is the store's sort key.
constexpr ListColumn kStatusColumns[] = {
    {DeviceColumn::kCheckBox, "", 20, kUnsortable},
    {DeviceColumn::kSerial, TextKey("Serial"), 40, kUnsortable},
    {DeviceColumn::kName, TextKey("Location"), 90, 2},
    {DeviceColumn::kType, TextKey("Type"), 55, 3},
    {DeviceColumn::kIp, TextKey("IP"), 102, 1},
    {DeviceColumn::kMac, TextKey("MAC"), 112, 0},
    {DeviceColumn::kWorkMode, TextKey("OperationMode"), 66, 4},
    {DeviceColumn::kSsid, TextKey("SSID"), 100, 5},
    {DeviceColumn::kChannel, TextKey("Channel"), 65, 6},
    {DeviceColumn::kVersion, TextKey("Version"), 60, 9},
    {DeviceColumn::kTransparentBridge, TextKey("Transparent bridge"), 100, 10},
    {DeviceColumn::kTdma, TextKey("RV-SYNC"), 70, 11},
    {DeviceColumn::kUpTime, TextKey("Time"), 70, 12},
    {DeviceColumn::kOperate, TextKey("Operate"), 70, kUnsortable},
};
constexpr int kNameColumn = 2;
constexpr int kTypeColumn = 3;
constexpr int kMacColumn = 5;
constexpr int kOperateColumn = 13;
// The serial column's item data marks rows that were built from announced devices with no stored
// record.
constexpr int kStatusDataColumn = 1;

// All buttons share one row at y 10 and are 100 by 34 pixels; the callers place them 110 pixels
// apart.
CTButtonPicture* CommandButton(const CApplicationApp& app, QWidget* parent, const char* id,
                               const char* text, int x) {
  auto* button = new CTButtonPicture(parent);
  button->setObjectName(QString::fromLatin1(id));
  button->setGeometry(x, 10, 100, 34);
  button->SetImage(app.SkinFile(app.skin.searchButton));
  StyleButton(app.style, *button, Tr(text));
  return button;
}
}  // namespace

ListColumns StatusColumns() { return kStatusColumns; }

CStatusDlg::CStatusDlg(const CApplicationApp& app, QWidget* parent)
    : CListPageDlg(app, kStatusPage, 1015, kStatusColumns, kIpColumn, parent),
      searchButton_(CommandButton(app, this, "1003", TextKey("Search"), 10)),
      setIpButton_(CommandButton(app, this, "1004", TextKey("Set IP"), 120)),
      setBridgeButton_(CommandButton(app, this, "1005", TextKey("Set Bridge"), 230)),
      rvSyncButton_(CommandButton(app, this, "1006", TextKey("RV-SYNC"), 340)),
      animation_(new CTPicture(this)),
      openUrl_([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
  setObjectName(QStringLiteral("CStatusDlg"));
  connect(searchButton_, &QAbstractButton::clicked, this, &CStatusDlg::OnSearchButton);
  connect(setIpButton_, &QAbstractButton::clicked, this, &CStatusDlg::OnSetIpButton);
  connect(setBridgeButton_, &QAbstractButton::clicked, this, &CStatusDlg::OnSetBridgeButton);
  connect(rvSyncButton_, &QAbstractButton::clicked, this, &CStatusDlg::OnRvSyncButton);

  animation_->setObjectName(QStringLiteral("1138"));
  animation_->move(455, 12);
  animation_->LoadPicture(app.SkinFile(app.skin.waitSearch));
  animation_->hide();

  searchTimer_.setInterval(kSearchTickMs);
  connect(&searchTimer_, &QTimer::timeout, this, &CStatusDlg::OnSearchTick);
  commandRefresh_.setSingleShot(true);
  commandRefresh_.setInterval(kCommandRefreshMs);
  connect(&commandRefresh_, &QTimer::timeout, this, [this] { RefreshPage(); });

  connect(Grid(), &CGridCtrl::editBegun, this,
          [this](int row, int column) { oldName_ = Grid()->GetItemText(row, column); });
  connect(Grid(), &CGridCtrl::editEnded, this, &CStatusDlg::OnEditEnded);
}

// The timer is stopped first so that no tick starts a search while the sender threads are waited
// for. The switch senders also post back to this dialog, which is why they must finish first.
CStatusDlg::~CStatusDlg() {
  searchTimer_.stop();
  WaitForSenders();
}

void CStatusDlg::WaitForSenders() {
  renameSender_.Wait();
  ipSender_.Wait();
  bridgeSender_.Wait();
  tdmaSender_.Wait();
}

void CStatusDlg::SetTimerIntervals(int searchTickMs, int commandRefreshMs) {
  searchTimer_.setInterval(searchTickMs);
  commandRefresh_.setInterval(commandRefreshMs);
}

std::vector<ap_info_stu> CStatusDlg::UnstoredRecords(const std::string& searchText,
                                                     int room) const {
  // Returns an empty list when there is no engine or no room left. Otherwise it returns the
  // announced devices that match the search text, cut to the room given: for example, 5 matches
  // with room 3 give the first 3.
  if (!app_.engine || room <= 0) return {};
  std::vector<ap_info_stu> announced = app_.engine->CopyAnnounced(searchText);
  if (static_cast<int>(announced.size()) > room) announced.resize(room);
  return announced;
}

void CStatusDlg::OnSearchButton() {
  if (searching_) {
    StopSearch();
  } else {
    StartSearch();
  }
}

void CStatusDlg::StartSearch() {
  searching_ = true;
  if (app_.engine) {
    // Before the first broadcast, announced devices are released and dropped, and stored devices
    // that are no longer online are deleted, so the search builds its list from devices that
    // answer again.
    app_.engine->ReleaseAnnounced();
    app_.engine->DropAnnounced();
    app_.engine->PurgeStale();
    app_.engine->SearchDevices();
  }
  ticks_ = 0;
  {
    // The cleared edit is one refresh of page 1, not two.
    const QSignalBlocker quiet(SearchEdit());
    SearchEdit()->clear();
  }
  SetSearchText(QString());
  animation_->show();
  animation_->Draw();
  searchButton_->setText(Tr("Stop"));
  LockForSearch(true);
  // LockForSearch also turns off the container's automatic refresh, so until the search stops only
  // the search ticks refresh the page.
  searchTimer_.start();
}

void CStatusDlg::StopSearch() {
  searchTimer_.stop();
  searching_ = false;
  animation_->hide();
  searchButton_->setText(Tr("Search"));
  LockForSearch(false);
  RefreshPage();
}

void CStatusDlg::LockForSearch(bool searching) {
  SearchEdit()->setEnabled(!searching);
  Grid()->setEnabled(!searching);
  PageSizeList()->setEnabled(!searching);
  if (app_.menu) app_.menu->EnableMenuButtons(!searching);
  if (app_.container) app_.container->SetAutomaticRefresh(!searching);
}

void CStatusDlg::OnSearchTick() {
  ++ticks_;
  // On the last tick the search simply stops, with no further broadcast. Before that, every
  // kTicksPerSearch ticks it broadcasts again and shows page 1.
  if (ticks_ >= kSearchTicks) {
    StopSearch();
  } else if (ticks_ % kTicksPerSearch == 0) {
    if (app_.engine) app_.engine->SearchDevices();
    Refresh(1);
  }
}

void CStatusDlg::OnBodyClick(int row, int column) {
  // Announced rows have no stored record, so they open no web page and cannot be renamed.
  const bool announced = Grid()->GetItemData(row, kStatusDataColumn) == kStatusAnnounced;
  if (column == kOperateColumn) {
    if (!announced) openUrl_(QUrl(QStringLiteral("http://") + Grid()->GetItemText(row, kIpColumn)));
    Grid()->SetEditable(false);
  } else {
    Grid()->SetEditable(column == kNameColumn && !announced);
  }
}

void CStatusDlg::OnEditEnded(int row, int column) {
  CGridCtrl& grid = *Grid();
  grid.SetEditable(false);
  const QString name = grid.GetItemText(row, column);
  // Only a changed name in the name column is checked. The naming rules depend on the model, which
  // is read back from the type column's text.
  if (column == kNameColumn && name != oldName_) {
    const uint16_t model = ModelCode(grid.GetItemText(row, kTypeColumn).toStdString());
    if (name.isEmpty()) {
      grid.SetItemText(row, column, oldName_);
    } else if (const CheckResult check = CheckDeviceName(name.toStdU16String(), model);
               !check.passed) {
      grid.SetItemText(row, column, oldName_);
      ShowCheckFailure(this, check);
    } else if (app_.engine) {
      const DeviceTarget device{grid.GetItemText(row, kIpColumn).toStdString(),
                                grid.GetItemText(row, kMacColumn).toStdString(), model};
      // The thread gets copies of the device and the name, so later grid edits do not affect it.
      // The page refreshes after kCommandRefreshMs, by which time the device may have answered.
      renameSender_.Start([&engine = *app_.engine, device, localName = name.toStdString()](
                              std::stop_token) { SendRename(engine, device, localName); });
      commandRefresh_.start();
    }
  }
  // The row height is reset whether or not the edit was sent.
  grid.SetRowHeight(row, GridRowHeight);
}

void CStatusDlg::Warn(const char* key) {
  ShowMessage(this, {MessageIcon::kExclamation, QString(), Tr(key)});
}

ap_info_stu CStatusDlg::FirstSelectedRecord(const std::vector<DeviceTarget>& selection) const {
  ap_info_stu record{};
  // Callers check that the selection is not empty before calling, as front() needs. A failed
  // lookup resets the record, so partly filled data never seeds a form; with no store the record
  // stays zeroed.
  if (app_.store && !app_.store->GetDevice(selection.front().mac, record)) record = ap_info_stu{};
  return record;
}

int CStatusDlg::RunForm(QDialog& form) {
  // Automatic refresh is off while the modal form runs, so rows do not change under it. The page
  // is refreshed afterwards whatever the form's result.
  if (app_.container) app_.container->SetAutomaticRefresh(false);
  const int result = form.exec();
  if (app_.container) app_.container->SetAutomaticRefresh(true);
  RefreshPage();
  return result;
}

void CStatusDlg::OnSetIpButton() {
  const std::vector<DeviceTarget> selection = CollectSelection();
  if (selection.empty()) {
    Warn(TextKey("Please select the devices!"));
    return;
  }
  CDeviceEngine* engine = app_.engine;
  CountdownEngine searches;
  if (engine) {
    // With no engine, the form gets empty search callbacks.
    searches = {[engine] { engine->ReleaseAnnounced(); }, [engine] { engine->SearchDevices(); }};
  }
  CIpsetMutilDlg form(
      app_, selection.size(), IpBlockOf(FirstSelectedRecord(selection)),
      [this, engine, selection](const IpRangeSettings& settings) {
        if (!engine) return;
        ipSender_.Start([engine, selection, settings](std::stop_token stop) {
          SendIpRange(*engine, selection, settings, stop);
        });
      },
      std::move(searches), this);
  RunForm(form);
}

void CStatusDlg::OnSetBridgeButton() {
  const std::vector<DeviceTarget> selection = CollectSelection(DeviceColumn::kTransparentBridge);
  if (selection.empty()) {
    Warn(TextKey("Please select configurable devices!"));
    return;
  }
  CBridgeSetMultiDlg form(app_, FirstSelectedRecord(selection).bridge_transparent, this);
  RunSwitchCommand(form, selection, DeviceSwitch::kTransparentBridge, bridgeSender_);
}

void CStatusDlg::OnRvSyncButton() {
  const std::vector<DeviceTarget> selection = CollectSelection(DeviceColumn::kTdma);
  if (selection.empty()) {
    Warn(TextKey("Please select configurable devices!"));
    return;
  }
  CRvsyncenSetMultiDlg form(app_, FirstSelectedRecord(selection).tdmaEn, this);
  RunSwitchCommand(form, selection, DeviceSwitch::kRvSync, tdmaSender_);
}

void CStatusDlg::RunSwitchCommand(CSwitchSetMultiDlg& form,
                                  const std::vector<DeviceTarget>& selection, DeviceSwitch which,
                                  CSenderSlot& sender) {
  if (RunForm(form) != QDialog::Accepted || !app_.engine) return;
  sender.Start([this, &engine = *app_.engine, selection, which,
                on = form.Value() != 0](std::stop_token stop) {
    SendSwitch(engine, selection, which, on, stop);
    // The refresh timer lives on the user-interface thread.
    QMetaObject::invokeMethod(
        this, [this] { commandRefresh_.start(); }, Qt::QueuedConnection);
  });
}
