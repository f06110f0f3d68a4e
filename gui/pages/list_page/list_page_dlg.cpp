/*
 * Implements the shared device list page: a grid showing one page of the store's devices, ordered
 * by the chosen column and filtered by the search text, with devices from UnstoredRecords appended
 * on the last page. Refresh reads the page, keeps ticked rows by MAC, refills the grid through
 * FillRow and the OnRowFilled hook, and marks addresses the engine does not reach. It then updates
 * the sort arrow, paging control and count; the search box, page-size list, header clicks and
 * refresh button all lead there. records_ mirrors the grid body, with row r showing records_[r -
 * 1], and the selection, click and reachability helpers read it. Export writes the whole filtered
 * list, stored and unstored devices, to a CSV file.
 */
#include "pages/list_page/list_page_dlg.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <climits>
#include <sstream>
#include <unordered_set>
#include <utility>

#include "controls/grid/grid_ctrl.h"
#include "controls/message_box.h"
#include "controls/save_file_dialog.h"
#include "controls/t_button_picture.h"
#include "controls/t_edit.h"
#include "controls/t_multi_pages.h"
#include "controls/t_static.h"
#include "i18n/fill_numbers.h"
#include "i18n/language.h"
#include "model/device_text.h"
#include "model/record_text.h"
#include "operations/reach_hints.h"
#include "pages/page_services.h"
#include "protocol/device_engine.h"
#include "store/sql_management.h"
#include "style/application_app.h"
#include "style/style_helpers.h"
#include "translation/window_translation.h"
#include "util/log.h"

namespace {
// The address of a device that no local subnet holds.
const QColor kUnreachableText(0xa4, 0x16, 0x1a);
const QColor kUnreachableBackground(0xfa, 0xd2, 0xd2);

// Where the last export went this session; the documents folder at first.
QString& ExportFolder() {
  // Initialised once, on the first call; an empty or missing documents location falls back to the
  // home folder.
  static QString folder = [] {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
  }();
  return folder;
}

// A fixed skin image stretched over `at`, owned by `parent`.
QLabel* SkinPicture(QWidget* parent, const char* id, const QString& path, const QRect& at) {
  auto* picture = new QLabel(parent);
  picture->setObjectName(QString::fromLatin1(id));
  picture->setGeometry(at);
  picture->setPixmap(QPixmap(path));
  picture->setScaledContents(true);
  return picture;
}
}  // namespace

// Fixed pixel layout on a 915 by 605 page: search box top right, grid in the middle, and count,
// page size, refresh, paging and export controls on the bottom line. initialSortColumn seeds
// state_'s sort, and nothing is read until a refresh.
CListPageDlg::CListPageDlg(const CApplicationApp& app, CPageServices& services, int pageId,
                           int gridId, ListColumns columns, int initialSortColumn, QWidget* parent)
    : CTDialog(parent),
      app_(app),
      services_(services),
      pageId_(pageId),
      columns_(columns),
      state_(initialSortColumn),
      grid_(new CGridCtrl(this)),
      search_(new CTEdit(this)),
      pageSize_(new QComboBox(this)),
      refresh_(new CTButtonPicture(this)),
      paging_(new CTMultiPages(this)),
      count_(new CTStatic(this)),
      export_(new CTButtonPicture(this)) {
  SetFillBackground(true);
  SetBackgroundColour(ToQColor(app_.style.ChildBkColor));
  resize(915, 605);

  SkinPicture(this, "1010", app_.SkinFile(app_.skin.searchLeft), QRect(655, 12, 12, 30));
  search_->setObjectName(QStringLiteral("1009"));
  search_->setGeometry(667, 12, 212, 30);
  // The right end holds the magnifier: it keeps its picture's width.
  SkinPicture(this, "1011", app_.SkinFile(app_.skin.searchRight), QRect(879, 12, 26, 30));
  connect(search_, &QLineEdit::textChanged, this, &CListPageDlg::SetSearchText);

  grid_->setObjectName(QString::number(gridId));
  grid_->setGeometry(10, 52, 895, 470);
  grid_->SetLineColour(ToQColor(app_.style.LineColor));
  grid_->SetColumnCount(static_cast<int>(columns_.size()));
  for (int column = 0; column < static_cast<int>(columns_.size()); ++column) {
    const char* header = columns_[column].header;
    // An empty header stays empty instead of going through Tr.
    SetGridHeaderCell(app_.style, *grid_, column, *header ? Tr(header) : QString(),
                      columns_[column].width);
  }
  // The header cell of the box column gets a box of its own, kept ticked only while every row is.
  if (HasCheckBoxes()) grid_->SetCellCheckBox(0, 0);
  // The Operate column draws image 0 of the web skin picture, which SetOperatePicture can replace.
  if (ColumnOf(columns_, PageColumn::kOperate) >= 0)
    grid_->SetImageList(app_.SkinFile(app_.skin.web));
  connect(grid_, &CGridCtrl::cellClicked, this, &CListPageDlg::OnCellClicked);
  grid_->SetTipSource([this](int row, int column) { return UnreachableTip(row, column); });

  SkinPicture(this, "1012", app_.SkinFile(app_.skin.line), QRect(10, 530, 895, 2));

  count_->setObjectName(QStringLiteral("1017"));
  count_->setGeometry(10, 540, 260, 26);
  count_->SetStaticStyle(FontFace(app_.style), app_.style.StaticFontWeight,
                         app_.style.StaticFontHeight, ToQColor(app_.style.StaticTextNumberColor),
                         ToQColor(app_.style.StaticFontBkColor));

  auto* sizeLabel = new CTStatic(this);
  sizeLabel->setObjectName(QStringLiteral("1014"));
  sizeLabel->setGeometry(280, 540, 120, 26);
  sizeLabel->SetStaticStyle(FontFace(app_.style), app_.style.StaticFontWeight,
                            app_.style.StaticFontHeight, ToQColor(app_.style.StaticFontTextColor),
                            ToQColor(app_.style.StaticFontBkColor));
  sizeLabel->setText(TrKey("Each page number"));

  pageSize_->setObjectName(QStringLiteral("1013"));
  pageSize_->setGeometry(400, 541, 60, 24);
  for (int size : kPageSizes) pageSize_->addItem(QString::number(size), size);
  pageSize_->setCurrentIndex(kDefaultPageSizeIndex);
  // A new page size goes back to page 1 and the top, since page numbers change with the size.
  connect(pageSize_, &QComboBox::currentIndexChanged, this, [this] { RefreshFromTop(1); });

  refresh_->setObjectName(QStringLiteral("1074"));
  refresh_->setGeometry(470, 541, 24, 24);
  refresh_->SetImages(app_.SkinFile(app_.skin.updateNormal), app_.SkinFile(app_.skin.updateNormal),
                      app_.SkinFile(app_.skin.updateDown), app_.SkinFile(app_.skin.updateNormal));
  // Rereads the current page and leaves the grid's scroll position as it was, unlike the other
  // triggers, which go through RefreshFromTop.
  connect(refresh_, &QAbstractButton::clicked, this, [this] { Refresh(state_.pageNumber); });

  paging_->setObjectName(QStringLiteral("1016"));
  paging_->setGeometry(505, 538, 310, 30);
  paging_->SetBackgroundColour(ToQColor(app_.style.ChildBkColor));
  // The container routes a page choice back to this page's paging handler.
  paging_->SetNotify([this](int id, int page) { services_.SendPagingMessage(id, page); }, pageId_);

  export_->setObjectName(QStringLiteral("export"));
  export_->setGeometry(825, 539, 80, 28);
  export_->SetImage(app_.SkinFile(app_.skin.searchButton));
  StyleButton(app_.style, *export_, Tr("Export"));
  export_->setToolTip(Tr("Save the whole list as a CSV file"));
  connect(export_, &QAbstractButton::clicked, this, &CListPageDlg::OnExportButton);

  TranslateWindow(this);
}

// Falls back to the default size when the list gives no positive item data, as with no current
// item, where toInt gives 0.
int CListPageDlg::PageSize() const {
  const int size = pageSize_->currentData().toInt();
  return size > 0 ? size : kPageSizes[kDefaultPageSizeIndex];
}

// A size not in the list is ignored; a change of index refreshes from page 1 through the list's
// signal.
void CListPageDlg::SetPageSize(int size) {
  const int index = pageSize_->findData(size);
  if (index >= 0) pageSize_->setCurrentIndex(index);
}

// Each edit of the search box reads page 1 again.
void CListPageDlg::SetSearchText(const QString& text) {
  state_.searchText = text.toStdString();
  RefreshFromTop(1);
}

void CListPageDlg::RefreshFromTop(int pageNumber) {
  Refresh(pageNumber);
  grid_->scrollToTop();
}

// On a failed read the grid, records_ and state_.pageNumber stay as before; only the failure
// message may show.
void CListPageDlg::Refresh(int pageNumber) {
  const int pageSize = PageSize();
  std::vector<ap_info_stu> records;
  int pageCount = 0;
  int total = 0;
  const Status read = services_.Store().QueryDevicePage(
      SortKeyOfColumn(columns_, state_.sortColumn), pageSize, pageNumber,
      state_.Ascending() ? 1 : 0, state_.searchText, records, pageCount, total);
  if (!read) {
    ShowReadFailure(read);
    return;
  }
  readFailure_.clear();
  state_.pageNumber = pageNumber;
  const int stored = static_cast<int>(records.size());
  // Unstored devices fill the room left on the last page, or on the only page when the store has
  // no match. With page size 20 and 3 pages, page 3 holding 13 rows asks for 7 and keeps at most
  // 7; pages 1 and 2 get none.
  if (stored < pageSize && (pageNumber == pageCount || pageCount == 0)) {
    std::vector<ap_info_stu> extra = UnstoredRecords(state_.searchText, pageSize - stored);
    if (static_cast<int>(extra.size()) > pageSize - stored) extra.resize(pageSize - stored);
    records.insert(records.end(), extra.begin(), extra.end());
  }

  // Read before the rows are deleted and records_ replaced; ticks follow the device's MAC, so a
  // device still shown stays ticked even if it moved to another row.
  std::unordered_set<std::string> ticked;
  for (const ap_info_stu& record : SelectedRecords()) ticked.insert(TerminatedText(record.mac));

  grid_->setUpdatesEnabled(false);
  grid_->DeleteNonFixedRows();
  records_ = std::move(records);
  for (const ap_info_stu& record : records_) {
    const int row = grid_->AppendRow();
    // Serial numbers run on across pages: row 1 of page 3 at size 20 gets 41.
    FillRow(row, record, row + pageSize * (pageNumber - 1));
    if (!services_.Engine().Reaches(IpText(record.ip))) MarkUnreachable(row);
    if (ticked.count(TerminatedText(record.mac))) grid_->SetCheck(row, 0, true);
  }
  grid_->setUpdatesEnabled(true);
  ShowHeaderBoxState();

  grid_->SetSortIndicator(state_.sortColumn, state_.Ascending());
  paging_->SetPages(pageCount, pageNumber);
  paging_->update();
  // total is the store's count of matches; the appended unstored rows are not in it.
  total_ = total;
  ShowCount(total);
}

// Each reason is logged and shown once; Refresh clears readFailure_ after a good read, so the same
// failure is told again if it returns.
void CListPageDlg::ShowReadFailure(const Status& failure) {
  if (failure.reason() == readFailure_) return;
  readFailure_ = failure.reason();
  LogWarning(failure, "cannot read the device list");
  ShowMessage(this, {MessageIcon::kExclamation, QString(),
                     Tr("The device list cannot be read: %s")
                         .replace(QStringLiteral("%s"), QString::fromStdString(failure.reason())),
                     true});
}

void CListPageDlg::ShowCount(int matching) {
  // With a search text set, the count says how many of all stored devices
  // it matches.
  int all = matching;
  // If counting all devices fails, whatever CountDevices left in `all` is dropped and the line
  // reads the matching count twice.
  if (!state_.searchText.empty() && !services_.Store().CountDevices(all)) all = matching;
  const std::string text =
      state_.searchText.empty()
          ? FillNumbers(TranslateText("Online device count:%d"), {matching})
          : FillNumbers(TranslateText("Online device count:%d of %d"), {matching, all});
  count_->setText(QString::fromStdString(text));
  count_->update();
}

void CListPageDlg::FillRow(int row, const ap_info_stu& record, int serial) {
  // A device with kStatusAnnounced status is written in the offline cell style in every column;
  // its serial cell also carries ap_status as item data.
  const bool announced = record.ap_status == kStatusAnnounced;
  const auto write = announced ? &SetGridCellOffline : &SetGridCell;
  for (int column = 0; column < static_cast<int>(columns_.size()); ++column) {
    switch (columns_[column].content) {
      case PageColumn::kCheckBox:
        grid_->SetCellCheckBox(row, column);
        break;
      case PageColumn::kSerial:
        write(app_.style, *grid_, row, column, QString::number(serial), Qt::AlignCenter);
        grid_->SetItemData(row, column, record.ap_status);
        break;
      case PageColumn::kOperate:
        write(app_.style, *grid_, row, column, QString(), Qt::AlignCenter);
        // An announced device has no page to open yet.
        if (!announced) grid_->SetItemImage(row, column, 0);
        break;
      default:
        write(app_.style, *grid_, row, column, DeviceCellText(columns_[column].content, record),
              Qt::AlignCenter);
        break;
    }
  }
  // Runs after every column is written, so a page's hook sees and can change any cell of the row.
  OnRowFilled(row, record);
}

// Pages without an IP column get no mark. The bold font starts from the cell's own font when it
// has one and from the grid's otherwise, so its other font settings stay.
void CListPageDlg::MarkUnreachable(int row) {
  const int column = ColumnOf(columns_, PageColumn::kIp);
  if (column < 0) return;
  if (const GridCell* cell = grid_->Cell(row, column)) {
    QFont bold = cell->font.value_or(grid_->font());
    bold.setBold(true);
    grid_->SetItemFont(row, column, bold);
  }
  grid_->SetItemFgColour(row, column, kUnreachableText);
  grid_->SetItemBkColour(row, column, kUnreachableBackground);
}

QString CListPageDlg::UnreachableTip(int row, int column) const {
  // Empty for the header row, for columns other than the IP and for devices the engine reaches.
  const ap_info_stu* record = RowRecord(row);
  if (!record || column != ColumnOf(columns_, PageColumn::kIp) ||
      services_.Engine().Reaches(IpText(record->ip))) {
    return QString();
  }
  // Every known address, so the suggested one is free: read only when the
  // mouse rests on the address, not at each refresh.
  return QString::fromStdString(
      OutsideEverySubnetText(*record, KnownDeviceAddresses(services_.Engine(), services_.Store())));
}

// Row 0 is the header: its box ticks every row unless all are ticked already, and a sortable
// header changes the sort and goes back to page 1 at the top. In the body, a box click toggles
// that row only; any other cell goes to OnBodyClick.
void CListPageDlg::OnCellClicked(int row, int column) {
  const bool boxColumn = column == 0 && HasCheckBoxes();
  if (row == 0) {
    if (boxColumn) {
      TickPage(!AllRowsTicked());
    } else if (IsSortableColumn(columns_, column)) {
      state_.SortByHeader(column);
      RefreshFromTop(1);
    }
    return;
  }
  if (boxColumn) {
    grid_->SetCheck(row, 0, !grid_->GetCheck(row, 0));
    ShowHeaderBoxState();
    return;
  }
  OnBodyClick(row, column);
}

void CListPageDlg::TickPage(bool ticked) {
  // Row 0, the header, is skipped; ShowHeaderBoxState then sets its box from the rows.
  for (int row = 1; row < grid_->GetRowCount(); ++row) grid_->SetCheck(row, 0, ticked);
  ShowHeaderBoxState();
}

bool CListPageDlg::AllRowsTicked() const {
  // A page with only the header row counts as not all ticked, so its header box stays clear.
  if (!HasCheckBoxes() || grid_->GetRowCount() < 2) return false;
  for (int row = 1; row < grid_->GetRowCount(); ++row) {
    if (!grid_->GetCheck(row, 0)) return false;
  }
  return true;
}

void CListPageDlg::ShowHeaderBoxState() {
  if (HasCheckBoxes()) grid_->SetCheck(0, 0, AllRowsTicked());
}

// Boxes exist only when the check-box column is the first, since every box read and write uses
// column 0.
bool CListPageDlg::HasCheckBoxes() const { return ColumnOf(columns_, PageColumn::kCheckBox) == 0; }

// Grid row r shows records_[r - 1]; row 0, the header, and rows past the end of the list give
// null.
const ap_info_stu* CListPageDlg::RowRecord(int row) const {
  if (row < 1 || row > static_cast<int>(records_.size())) return nullptr;
  return &records_[row - 1];
}

ap_info_stu* CListPageDlg::MutableRowRecord(int row) {
  // Reuses the const overload's bounds check; the cast is sound because this object is not const
  // here.
  return const_cast<ap_info_stu*>(std::as_const(*this).RowRecord(row));
}

// Only rows of the current page can be ticked, so the selection never holds devices of other
// pages; an empty keep keeps every ticked row.
std::vector<ap_info_stu> CListPageDlg::SelectedRecords(const RecordFilter& keep) const {
  std::vector<ap_info_stu> selected;
  if (!HasCheckBoxes()) return selected;
  for (int row = 1; row <= static_cast<int>(records_.size()); ++row) {
    const ap_info_stu& record = records_[row - 1];
    if (grid_->GetCheck(row, 0) && (!keep || keep(record))) selected.push_back(record);
  }
  return selected;
}

std::vector<DeviceTarget> CListPageDlg::CollectSelection(const RecordFilter& keep) const {
  std::vector<DeviceTarget> selection;
  for (const ap_info_stu& record : SelectedRecords(keep)) selection.push_back(TargetOf(record));
  return selection;
}

// A top-row command button of 100 by 34 pixels at x, in the page's button style and skin image.
CTButtonPicture* CListPageDlg::AddCommandButton(const char* id, const char* key, int x) {
  auto* button = new CTButtonPicture(this);
  button->setObjectName(QString::fromLatin1(id));
  button->setGeometry(x, 10, 100, 34);
  button->SetImage(app_.SkinFile(app_.skin.searchButton));
  StyleButton(app_.style, *button, Tr(key));
  return button;
}

void CListPageDlg::SetOperatePicture(const std::string& path) {
  grid_->SetImageList(app_.SkinFile(path));
}

// Automatic refresh is set back on after the dialog closes, whatever its result.
int CListPageDlg::ExecWithoutAutomaticRefresh(QDialog& dialog) {
  services_.SetAutomaticRefresh(false);
  const int result = dialog.exec();
  services_.SetAutomaticRefresh(true);
  return result;
}

// Stops at the first device the engine does not reach, tells the user and returns false; returns
// true only when every device is reached, including for an empty list.
bool CListPageDlg::CheckReachable(const std::vector<DeviceTarget>& devices) {
  CDeviceEngine& engine = services_.Engine();
  for (const DeviceTarget& device : devices) {
    if (engine.Reaches(device.ip)) continue;
    // The row's record knows the device's mask and gateway.
    ap_info_stu record{};
    // Looked up by MAC on the current page; a device not shown gets a blank record holding only
    // its address, so the message has no name, mask or gateway.
    const auto shown = std::find_if(records_.begin(), records_.end(), [&](const ap_info_stu& r) {
      return TerminatedText(r.mac) == device.mac;
    });
    if (shown != records_.end()) {
      record = *shown;
    } else {
      SetIpText(record.ip, device.ip);
    }
    const QString name = DeviceCellText(PageColumn::kName, record);
    const QString who = QString::fromStdString(device.ip) + QStringLiteral("  ") +
                        QString::fromStdString(device.mac) +
                        (name.isEmpty() ? QString() : QStringLiteral("  ") + name);
    const std::string reason =
        OutsideEverySubnetText(record, KnownDeviceAddresses(engine, services_.Store()));
    ShowMessage(this, {MessageIcon::kExclamation, QString(),
                       who + QStringLiteral("\n\n") + QString::fromStdString(reason)});
    return false;
  }
  return true;
}

// Only columns IsExportedColumn accepts, in grid order, with the grid's translated headers.
std::vector<CsvColumn> CListPageDlg::ExportColumns() const {
  std::vector<CsvColumn> columns;
  for (const ListColumn& column : columns_) {
    if (IsExportedColumn(column.content))
      columns.push_back({column.content, Tr(column.header).toStdString()});
  }
  return columns;
}

// Same sort and search as the grid but over every page, with all unstored devices placed after the
// stored ones.
Status CListPageDlg::ListedRecords(std::vector<ap_info_stu>& records) const {
  if (Status read =
          services_.Store().QueryDeviceList(SortKeyOfColumn(columns_, state_.sortColumn),
                                            state_.Ascending() ? 1 : 0, state_.searchText, records);
      !read) {
    return read;
  }
  const std::vector<ap_info_stu> extra = UnstoredRecords(state_.searchText, INT_MAX);
  records.insert(records.end(), extra.begin(), extra.end());
  return {};
}

void CListPageDlg::OnExportButton() {
  // The default name carries the local date and time to the minute.
  const QString name =
      QStringLiteral("devices-%1.csv")
          .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmm")));
  const QString path =
      AskSaveFileName(this, {Tr("Export device list"), QDir(ExportFolder()).filePath(name),
                             Tr("CSV files (*.csv)"), QStringLiteral("csv")});
  // An empty path writes nothing.
  if (path.isEmpty()) return;
  // The chosen folder is remembered before writing, even when the write then fails.
  ExportFolder() = QFileInfo(path).absolutePath();
  WriteExport(path);
}

bool CListPageDlg::WriteExport(const QString& path) {
  std::vector<ap_info_stu> records;
  if (const Status read = ListedRecords(records); !read) {
    LogWarning(read, "cannot read the device list to export it");
    ShowMessage(this, {MessageIcon::kExclamation, QString(),
                       Tr("Failed to open database, unable to get data.") + QStringLiteral("\n\n") +
                           QString::fromStdString(read.reason()),
                       true});
    return false;
  }
  // The whole CSV is built in memory before the file is opened, so the file is touched only once
  // the data is complete.
  std::ostringstream csv;
  WriteDeviceListCsv(csv, ExportColumns(), records);
  const std::string bytes = csv.str();
  // Written beside the file and renamed over it at the end, so a failure
  // never leaves half a list in place of a good file.
  QSaveFile file(path);
  // Success needs every byte written and the commit to put the file in place; without a commit
  // QSaveFile discards what it wrote.
  if (file.open(QIODevice::WriteOnly) &&
      file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
          static_cast<qint64>(bytes.size()) &&
      file.commit()) {
    // Where the list went, selectable so the path can be copied.
    ShowMessage(this, {MessageIcon::kNone, QString(),
                       QString::fromStdString(
                           CountedText(TextKey("The device list was written to %s (1 device)."),
                                       TextKey("The device list was written to %s (%d devices)."),
                                       static_cast<long long>(records.size())))
                           .replace(QStringLiteral("%s"), QDir::toNativeSeparators(path)),
                       true});
    return true;
  }
  // errorString gives Qt's reason from whichever of open, write or commit failed.
  ShowMessage(this, {MessageIcon::kExclamation, QString(),
                     Tr("The device list could not be written to %s.")
                             .replace(QStringLiteral("%s"), QDir::toNativeSeparators(path)) +
                         QStringLiteral("\n\n") + file.errorString(),
                     true});
  return false;
}
