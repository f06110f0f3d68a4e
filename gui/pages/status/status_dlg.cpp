/*
 * Runs the Status page: it builds the column table, wires the four command buttons, links the
 * search run's start and end to the note over the grid, and links the grid's edit signals to the
 * in-place rename. Each command collects the ticked devices and checks that they can be reached.
 * It then runs its form with the container's automatic refresh off and hands the sending to a
 * sender slot of its own kind. The rename and the switch commands also start the single-shot
 * refresh timer, so the list shows the devices' answers 2 s later. The search itself lives in
 * CDeviceSearchRun: the page only toggles it, ticks it and asks the engine why nothing answered.
 */
#include "pages/status/status_dlg.h"

#include <QComboBox>
#include <QUrl>

#include "controls/grid/grid_ctrl.h"
#include "controls/grid/grid_note.h"
#include "controls/message_box.h"
#include "controls/skin_font.h"
#include "controls/t_button_picture.h"
#include "controls/t_edit.h"
#include "controls/t_picture.h"
#include "forms/check_message.h"
#include "forms/ip_settings/ip_set_multi_dlg.h"
#include "forms/switches/switch_set_multi_dlg.h"
#include "model/device_text.h"
#include "model/record_text.h"
#include "operations/device_search.h"
#include "operations/ip_range_operation.h"
#include "operations/reach_hints.h"
#include "operations/rename_operation.h"
#include "pages/page_ids.h"
#include "pages/page_services.h"
#include "protocol/device_engine.h"
#include "rules/checks/name_checks.h"
#include "store/sql_management.h"
#include "style/application_app.h"
#include "style/style_helpers.h"
#include "translation/window_translation.h"
#include "util/log.h"

namespace {
// The order of these entries is what kNameColumn (2), kIpColumn (4) and kOperateColumn (13) index
// into, so adding, removing or moving an entry means changing those constants too.
constexpr ListColumn kStatusColumns[] = {
    {PageColumn::kCheckBox, "", 20, kUnsortable},
    {PageColumn::kSerial, TextKey("Serial"), 40, kUnsortable},
    {PageColumn::kName, TextKey("Location"), 90, 2},
    {PageColumn::kType, TextKey("Type"), 55, 3},
    {PageColumn::kIp, TextKey("IP"), 102, 1},
    {PageColumn::kMac, TextKey("MAC"), 112, 0},
    {PageColumn::kWorkMode, TextKey("OperationMode"), 66, 4},
    {PageColumn::kSsid, TextKey("SSID"), 100, 5},
    {PageColumn::kChannel, TextKey("Channel"), 65, 6},
    {PageColumn::kVersion, TextKey("Version"), 60, 9},
    {PageColumn::kTransparentBridge, TextKey("Transparent bridge"), 100, 10},
    {PageColumn::kTdma, TextKey("RV-SYNC"), 70, 11},
    {PageColumn::kUpTime, TextKey("Time"), 70, 12},
    {PageColumn::kOperate, TextKey("Operate"), 70, kUnsortable},
};
constexpr int kNameColumn = 2;
constexpr int kOperateColumn = 13;

// Filters for CollectSelection: a ticked device whose model or mode has no such switch is dropped
// from the Set Bridge or RV-SYNC selection.
bool HasSettableTransparentBridge(const ap_info_stu& device) {
  return CanSetSwitch(device, DeviceSwitch::kTransparentBridge);
}
bool HasSettableTdma(const ap_info_stu& device) {
  return CanSetSwitch(device, DeviceSwitch::kRvSync);
}

}  // namespace

ListColumns StatusColumns() { return kStatusColumns; }

// Members are built in declaration order, so searchRun_ is built after searchButton_ and
// animation_, whose references it takes, and note_ after the grid it covers; reordering the
// header's members would break this.
CStatusDlg::CStatusDlg(const CApplicationApp& app, CPageServices& services, QWidget* parent)
    : CListPageDlg(app, services, kStatusPage, 1015, kStatusColumns, kIpColumn, parent),
      searchButton_(AddCommandButton("1003", TextKey("Search"), 10)),
      setIpButton_(AddCommandButton("1004", TextKey("Set IP"), 120)),
      setBridgeButton_(AddCommandButton("1005", TextKey("Set Bridge"), 230)),
      rvSyncButton_(AddCommandButton("1006", TextKey("RV-SYNC"), 340)),
      animation_(new CTPicture(this)),
      searchRun_(new CDeviceSearchRun(*this, services, *searchButton_, *animation_)),
      note_(new CGridNote(
          *Grid(),
          SkinFont(FontFace(app.style), app.style.StaticFontWeight, app.style.StaticFontHeight),
          ToQColor(app.style.StaticFontTextColor))) {
  setObjectName(QStringLiteral("CStatusDlg"));
  connect(searchButton_, &QAbstractButton::clicked, this, &CStatusDlg::OnSearchButton);
  connect(setIpButton_, &QAbstractButton::clicked, this, &CStatusDlg::OnSetIpButton);
  connect(setBridgeButton_, &QAbstractButton::clicked, this, &CStatusDlg::OnSetBridgeButton);
  connect(rvSyncButton_, &QAbstractButton::clicked, this, &CStatusDlg::OnRvSyncButton);

  animation_->setObjectName(QStringLiteral("1138"));
  animation_->move(455, 12);
  animation_->LoadPicture(app.SkinFile(app.skin.waitSearch));
  animation_->hide();
  // A new search first clears an old note, unless another program holds the device ports, in which
  // case the ports note replaces it at once.
  connect(searchRun_, &CDeviceSearchRun::started, this, [this] {
    if (!ShowPortsInUse()) note_->Clear();
  });
  connect(searchRun_, &CDeviceSearchRun::finished, this, &CStatusDlg::ShowWhyNothingAnswered);

  // Single shot: each rename or switch command asks for one refresh, and a second command before
  // it fires just restarts the 2 s wait.
  commandRefresh_.setSingleShot(true);
  commandRefresh_.setInterval(kCommandRefreshMs);
  connect(&commandRefresh_, &QTimer::timeout, this, [this] { RefreshPage(); });

  // Remembers the name before the edit, so OnEditEnded can tell whether it changed and can put it
  // back when it is rejected; a row without a record gives an empty name.
  connect(Grid(), &CGridCtrl::editBegun, this, [this](int row, int /*column*/) {
    const ap_info_stu* device = RowRecord(row);
    oldName_ = device ? DeviceCellText(PageColumn::kName, *device) : QString();
  });
  connect(Grid(), &CGridCtrl::editEnded, this, &CStatusDlg::OnEditEnded);
}

// Joined here because the switch senders capture this and post to commandRefresh_, which must
// still exist when they finish.
CStatusDlg::~CStatusDlg() { WaitForSenders(); }

void CStatusDlg::WaitForSenders() {
  renameSender_.Wait();
  ipSender_.Wait();
  bridgeSender_.Wait();
  tdmaSender_.Wait();
}

void CStatusDlg::SetTimerIntervals(int searchTickMs, int commandRefreshMs) {
  searchRun_->SetTickInterval(searchTickMs);
  commandRefresh_.setInterval(commandRefreshMs);
}

// room is how many more rows the page can show; with room 3 and five announced devices matching
// the search text, only the first three are returned, and room 0 or less returns none.
std::vector<ap_info_stu> CStatusDlg::UnstoredRecords(const std::string& searchText,
                                                     int room) const {
  if (room <= 0) return {};
  std::vector<ap_info_stu> announced = services_.Engine().CopyAnnounced(searchText);
  if (static_cast<int>(announced.size()) > room) announced.resize(room);
  return announced;
}

void CStatusDlg::OnSearchButton() { searchRun_->Toggle(); }

// Toggle would stop a search that is already running, so the start-up search is only begun when
// none is.
void CStatusDlg::OnProgramStarted() {
  if (!searchRun_->IsRunning()) searchRun_->Toggle();
}
void CStatusDlg::OnSearchTick() { searchRun_->Tick(); }
bool CStatusDlg::IsSearching() const { return searchRun_->IsRunning(); }
int CStatusDlg::SearchTicks() const { return searchRun_->Ticks(); }

// A row count above 1 means at least one device row under the header row. The ports note takes
// priority over the hints about network cards.
void CStatusDlg::ShowWhyNothingAnswered() {
  if (ShowPortsInUse() || Grid()->GetRowCount() > 1) return;
  ShowNote(NoDeviceAnsweredText(services_.Engine().RefreshAdapters()));
}

bool CStatusDlg::ShowPortsInUse() {
  const std::vector<uint16_t> ports = services_.Engine().PortsInUse();
  if (ports.empty()) return false;
  ShowNote(PortsInUseText(ports));
  return true;
}

void CStatusDlg::ShowNote(const std::vector<std::string>& sentences) {
  QStringList lines;
  for (const std::string& line : sentences) lines << QString::fromStdString(line);
  note_->SetNote(lines.join(QLatin1Char('\n')));
}

void CStatusDlg::OnBodyClick(int row, int column) {
  const ap_info_stu* device = RowRecord(row);
  const bool announced = !device || device->ap_status == kStatusAnnounced;
  if (column == kOperateColumn) {
    if (!announced) {
      services_.OpenUrl(
          QUrl(QStringLiteral("http://") + QString::fromStdString(IpText(device->ip))));
    }
    Grid()->SetEditable(false);
  } else {
    Grid()->SetEditable(column == kNameColumn && !announced);
  }
}

// The rename is sent only when the name changed. An empty name or an unreachable device puts the
// old name back; a name failing the model's check does too and shows why. The row height is reset
// after every edit, whatever came of it.
void CStatusDlg::OnEditEnded(int row, int column) {
  CGridCtrl& grid = *Grid();
  grid.SetEditable(false);
  // The edit leaves the new name in the cell.
  const QString name = grid.GetItemText(row, column);
  ap_info_stu* record = MutableRowRecord(row);
  if (record && column == kNameColumn && name != oldName_) {
    if (name.isEmpty() || !CheckReachable({TargetOf(*record)})) {
      grid.SetItemText(row, column, oldName_);
    } else if (const CheckResult check = CheckDeviceName(name.toStdU16String(), record->ap_type);
               !check.passed) {
      grid.SetItemText(row, column, oldName_);
      ShowCheckFailure(this, check);
    } else {
      const DeviceTarget device = TargetOf(*record);
      // The row shows the new name until the next refresh; a later edit
      // starts from it.
      SetAreaText(record->ap_name, record->ap_name_len, name.toStdString());
      // The thread gets copies of the target and the name, and the engine by reference; the
      // services outlive the page.
      renameSender_.Start([&engine = services_.Engine(), device, localName = name.toStdString()](
                              std::stop_token) { SendRename(engine, device, localName); });
      commandRefresh_.start();
    }
  }
  grid.SetRowHeight(row, GridRowHeight);
}

void CStatusDlg::Warn(const char* key) {
  ShowMessage(this, {MessageIcon::kExclamation, QString(), Tr(key)});
}

// Callers have already checked that the selection is not empty. A failed read is logged, and a
// zeroed record is returned so that the form starts from zero values.
ap_info_stu CStatusDlg::FirstSelectedRecord(const std::vector<DeviceTarget>& selection) const {
  ap_info_stu record{};
  if (const Status read = services_.Store().GetDevice(selection.front().mac, record); !read) {
    LogWarning(read, "cannot read " + selection.front().mac + " from the device list");
    record = ap_info_stu{};
  }
  return record;
}

// The list is refreshed when the form closes, whether it was accepted or cancelled.
int CStatusDlg::RunForm(QDialog& form) {
  const int result = ExecWithoutAutomaticRefresh(form);
  RefreshPage();
  return result;
}

// Set IP starts no refresh timer of its own; the refresh in RunForm follows the form. The form
// gets the first device's IP block as its starting point and a function listing the addresses
// known devices hold, so that it can refuse them.
void CStatusDlg::OnSetIpButton() {
  const std::vector<DeviceTarget> selection = CollectSelection();
  if (selection.empty()) {
    Warn(TextKey("Please select the devices!"));
    return;
  }
  if (!CheckReachable(selection)) return;
  CDeviceEngine* engine = &services_.Engine();
  CIpsetMutilDlg form(
      app_, selection.size(), IpBlockOf(FirstSelectedRecord(selection)),
      [this, engine, selection](const IpRangeSettings& settings) {
        ipSender_.Start([engine, selection, settings](std::stop_token stop) {
          SendIpRange(*engine, selection, settings, stop);
        });
      },
      DeviceSearchSteps::Of(*engine), this,
      [engine, &store = services_.Store(), selection] {
        return KnownAddressesInUse(*engine, store, selection);
      });
  RunForm(form);
}

void CStatusDlg::OnSetBridgeButton() {
  const std::vector<DeviceTarget> selection = CollectSelection(HasSettableTransparentBridge);
  if (selection.empty()) {
    Warn(TextKey("Please select configurable devices!"));
    return;
  }
  if (!CheckReachable(selection)) return;
  CBridgeSetMultiDlg form(app_, FirstSelectedRecord(selection).bridge_transparent, this);
  RunSwitchCommand(form, selection, DeviceSwitch::kTransparentBridge, bridgeSender_);
}

void CStatusDlg::OnRvSyncButton() {
  const std::vector<DeviceTarget> selection = CollectSelection(HasSettableTdma);
  if (selection.empty()) {
    Warn(TextKey("Please select configurable devices!"));
    return;
  }
  if (!CheckReachable(selection)) return;
  CRvsyncenSetMultiDlg form(app_, FirstSelectedRecord(selection).tdmaEn, this);
  RunSwitchCommand(form, selection, DeviceSwitch::kRvSync, tdmaSender_);
}

// Only an accepted form sends; a nonzero form value means the switch is turned on. The timer is
// started through a queued call, because a QTimer may only be started from the thread it belongs
// to.
void CStatusDlg::RunSwitchCommand(CSwitchSetMultiDlg& form,
                                  const std::vector<DeviceTarget>& selection, DeviceSwitch which,
                                  CSenderSlot& sender) {
  if (RunForm(form) != QDialog::Accepted) return;
  sender.Start([this, &engine = services_.Engine(), selection, which,
                on = form.Value() != 0](std::stop_token stop) {
    SendSwitch(engine, selection, which, on, stop);
    // The refresh timer lives on the user-interface thread.
    QMetaObject::invokeMethod(
        this, [this] { commandRefresh_.start(); }, Qt::QueuedConnection);
  });
}
