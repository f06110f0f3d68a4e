/*
 * Runs a site survey on a worker thread and lists the store's results in a grid. StartScan numbers
 * the scan in scan_, clears the rows, entries and tick, shows the animation and starts the survey
 * in scanner_. The worker posts OnScanFinished back to this thread, and a result whose number is
 * no longer current is dropped. ShowResults rebuilds the rows from the store in the order of
 * sortKey_ and ascending_, keeping entries_ parallel to the body rows. Header clicks change that
 * order; body clicks move the single tick, emit tickChanged, and set what TickedAccessPoint
 * returns.
 */
#include "forms/bridge/bridge_searcg_ap_dlg.h"

#include "controls/grid/grid_ctrl.h"
#include "controls/grid/grid_note.h"
#include "controls/skin_font.h"
#include "controls/t_button_picture.h"
#include "controls/t_picture.h"
#include "controls/t_static.h"
#include "forms/config_form_dlg.h"
#include "model/device_text.h"
#include "model/record_text.h"
#include "rules/bridge/scan_security.h"
#include "rules/bridge/survey_list.h"
#include "store/sql_management.h"
#include "style/application_app.h"
#include "style/style_helpers.h"
#include "translation/window_translation.h"
#include "util/log.h"

namespace {
struct SurveyHeader {
  const char* key;
  int width;
};
// One header per grid column, in the kSurvey column order used by ShowResults.
constexpr SurveyHeader kHeaders[kSurveyColumnCount] = {
    {TextKey("Select"), 40}, {TextKey("SingleName"), 140}, {TextKey("Channel"), 70},
    {TextKey("MAC"), 120},   {TextKey("Secure"), 120},     {TextKey("SingleStrength"), 60},
};
// The grid's image list gets this many signal pictures, taken from app.skin.signalStrength by
// index.
constexpr int kSignalPictures = 6;
constexpr int kTopRow = 8;
constexpr int kGridTop = 44;
}  // namespace

CBridgeSearcgAPDlg::CBridgeSearcgAPDlg(const CApplicationApp& app, BridgeWizardServices services,
                                       DeviceTarget device, QSize size, QWidget* parent)
    : CChildFormDlg(app, size, parent),
      services_(std::move(services)),
      device_(std::move(device)),
      grid_(new CGridCtrl(this)),
      scanButton_(new CTButtonPicture(this)),
      animation_(new CTPicture(this)),
      scanningText_(MakeFormLabel(app, this, 1141, TextKey("Scanning..."), QRect())),
      sortColumn_(kSurveySignal),
      sortKey_(kScanSortSignal) {
  setObjectName(QStringLiteral("CBridgeSearcgAPDlg"));
  const int width = size.width();
  MakeFormLabel(app, this, 1073, TextKey("SearchOtherAP"), QRect(10, kTopRow, width - 120, 28));

  scanButton_->setObjectName(ControlName(1003));
  scanButton_->setGeometry(width - 90, kTopRow, 80, 28);
  scanButton_->SetImage(app.SkinFile(app.skin.searchButton));
  // Not "Scan", the upgrade dialog's button that browses for a file.
  StyleButton(app.style, *scanButton_, TrKey("Scan_AP"));
  connect(scanButton_, &QAbstractButton::clicked, this, &CBridgeSearcgAPDlg::StartScan);

  grid_->setObjectName(ControlName(1015));
  grid_->setGeometry(10, kGridTop, width - 20, size.height() - kGridTop - 6);
  grid_->SetLineColour(ToQColor(app.style.LineColor));
  grid_->SetColumnCount(kSurveyColumnCount);
  for (int column = 0; column < kSurveyColumnCount; ++column) {
    SetGridHeaderCell(app.style, *grid_, column, Tr(kHeaders[column].key), kHeaders[column].width);
  }
  QStringList signalPictures;
  for (int level = 0; level < kSignalPictures; ++level) {
    signalPictures << app.SkinFile(app.skin.signalStrength[level]);
  }
  grid_->SetImageFiles(signalPictures);
  connect(grid_, &CGridCtrl::cellClicked, this, &CBridgeSearcgAPDlg::OnCellClicked);
  note_ = new CGridNote(
      *grid_, SkinFont(FontFace(app.style), app.style.StaticFontWeight, app.style.StaticFontHeight),
      ToQColor(app.style.StaticFontTextColor));

  animation_->setObjectName(ControlName(1140));
  animation_->LoadPicture(app.SkinFile(app.skin.waitSearch));
  // middle is the vertical centre of the grid area. For a height of 400, 44 + 356 / 2 = 222. The
  // 28-high text is centred on it by starting 14 above.
  const int middle = kGridTop + (size.height() - kGridTop) / 2;
  animation_->move(width / 2 - 80, middle - animation_->height() / 2);
  scanningText_->setGeometry(width / 2 - 40, middle - 14, 200, 28);

  // A scan starts as soon as the step exists, so scan_ becomes 1 here.
  StartScan();
}

void CBridgeSearcgAPDlg::StartScan() {
  // Pre-increment gives each scan a fresh number. The worker's lambda carries that number so
  // OnScanFinished can compare it with the latest.
  const int scan = ++scan_;
  note_->Clear();
  grid_->DeleteNonFixedRows();
  entries_.clear();
  // A tickedRow_ of 0 means no row is ticked. Listeners hear false because the old tick went with
  // the cleared rows.
  tickedRow_ = 0;
  emit tickChanged(false);
  ShowScanning(true);
  // survey and device are captured by value for the worker. The survey's return value is ignored,
  // because the rows are read from the store afterwards.
  scanner_.Start([this, scan, survey = services_.survey, device = device_](std::stop_token stop) {
    survey(device, {kScanLimit, kScanSortSignal, false}, stop);
    // The list is read on this step's thread, in its own order.
    QMetaObject::invokeMethod(
        this, [this, scan] { OnScanFinished(scan); }, Qt::QueuedConnection);
  });
}

void CBridgeSearcgAPDlg::OnScanFinished(int scan) {
  // Drops a stale end: if scan 1 finishes after a new StartScan raised scan_ to 2, then 1 != 2,
  // and the animation stays up for scan 2.
  if (scan != scan_) return;
  ShowScanning(false);
  ShowResults();
  // entries_ was just refilled by ShowResults, so empty means the store returned no access point.
  if (entries_.empty()) {
    note_->SetNote(Tr("The device found no access point. Press Scan to look again."));
  }
}

void CBridgeSearcgAPDlg::ShowScanning(bool scanning) {
  scanning_ = scanning;
  grid_->setVisible(!scanning);
  animation_->setVisible(scanning);
  scanningText_->setVisible(scanning);
  // An animation left playing while hidden would keep its timer busy.
  if (scanning) {
    // The picture is reloaded each time because hiding it unloads it.
    animation_->LoadPicture(app_.SkinFile(app_.skin.waitSearch));
    animation_->Draw();
  } else {
    animation_->UnloadPicture();
  }
}

void CBridgeSearcgAPDlg::ShowResults() {
  std::vector<ScanEntry> entries;
  // The list then shows no access point; the log keeps why.
  LogWarning(services_.store.GetScanResults(sortKey_, ascending_ ? 1 : 0, entries),
             "cannot read the site survey's results");
  // A rebuild always loses the tick. wasTicked makes sure tickChanged(false) is emitted only when
  // a tick was actually lost.
  const bool wasTicked = tickedRow_ > 0;
  tickedRow_ = 0;
  // Repainting stays off while every row is rebuilt and is turned back on once the list is
  // complete.
  grid_->setUpdatesEnabled(false);
  grid_->DeleteNonFixedRows();
  entries_ = std::move(entries);
  for (const ScanEntry& entry : entries_) {
    // Body rows follow the header row 0, so the nth entry lands on row n. OnCellClicked and
    // TickedAccessPoint rely on this when they read entries_[row - 1].
    const int row = grid_->AppendRow();
    const auto cell = [&](int column, const QString& text) {
      SetGridCell(app_.style, *grid_, row, column, text, Qt::AlignCenter);
    };
    cell(kSurveySelect, QString());
    grid_->SetCellCheckBox(row, kSurveySelect);
    cell(kSurveySsid, QString::fromStdString(AreaText(entry.ssid, entry.ssid_len)));
    cell(kSurveyChannel, QString::fromStdString(ChannelText(entry.channel)));
    cell(kSurveyMac, QString::fromStdString(MacText(entry.mac)));
    cell(kSurveySecurity, Tr(ScanSecurityOf(entry.secure_mode).text));
    cell(kSurveySignal, QString());
    grid_->SetItemImage(row, kSurveySignal, SignalImage(entry.signal));
    grid_->SetRowHeight(row, kRowHeight);
  }
  grid_->setUpdatesEnabled(true);
  grid_->SetSortIndicator(sortColumn_, ascending_);
  if (wasTicked) emit tickChanged(false);
}

void CBridgeSearcgAPDlg::OnCellClicked(int row, int column) {
  // Clicks are ignored while the grid is hidden behind the scan animation.
  if (scanning_) return;
  if (row == 0) {
    // A new column sorts ascending first; the column sorted turns.
    ascending_ = column == sortColumn_ ? !ascending_ : true;
    sortColumn_ = column;
    sortKey_ = SurveySortKey(column);
    ShowResults();
    return;
  }
  // Rows past the last entry are ignored.
  if (row > static_cast<int>(entries_.size())) return;
  // Suppose tickedRow_ is 2. Clicking row 2 gives ticked 0 and clears every box, while clicking
  // row 3 checks only row 3.
  const int ticked = row == tickedRow_ ? 0 : row;
  for (int body = 1; body <= static_cast<int>(entries_.size()); ++body) {
    grid_->SetCheck(body, kSurveySelect, body == ticked);
  }
  tickedRow_ = ticked;
  emit tickChanged(ticked > 0);
}

std::optional<ScanEntry> CBridgeSearcgAPDlg::TickedAccessPoint() const {
  // The range check returns none when no row is ticked or when entries_ is shorter than the ticked
  // row.
  if (tickedRow_ < 1 || tickedRow_ > static_cast<int>(entries_.size())) return std::nullopt;
  return entries_[tickedRow_ - 1];
}
