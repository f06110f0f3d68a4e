/*
 * Wraps a QTableView around a CGridModel. Grid row 0 is the header shown by GridHeaderView, so
 * grid body row r is view row r - 1, and view indexes are converted with -1 or +1. Cell setters go
 * through ChangeCell, which edits the stored GridCell and then calls the model's CellChanged.
 * Clicks on cells and on header sections both end in ClickCell, which emits cellClicked and may
 * start an edit. edit and closeEditor track the edited cell so they can emit editBegun and
 * editEnded. Tool-tip events are answered from TitleTipAt.
 */
#include "controls/grid/grid_ctrl.h"

#include <QHelpEvent>
#include <QScrollBar>
#include <QTextLayout>
#include <QToolTip>

#include "controls/grid/grid_cell_delegate.h"
#include "controls/grid/grid_cell_painting.h"
#include "controls/grid/grid_header_view.h"
#include "controls/grid/grid_model.h"

CGridCtrl::CGridCtrl(QWidget* parent)
    : QTableView(parent),
      model_(new CGridModel(this)),
      header_(new GridHeaderView(this)),
      delegate_(new GridCellDelegate(model_, this)) {
  setHorizontalHeader(header_);
  setModel(model_);
  setItemDelegate(delegate_);
  setShowGrid(false);  // the delegate draws the lines in the skin's colour
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFocusPolicy(Qt::ClickFocus);
  setWordWrap(false);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(kDefaultRowHeight);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  header_->setSortIndicatorShown(false);
  connect(this, &QTableView::clicked, this,
          [this](const QModelIndex& at) { ClickCell(at.row() + 1, at.column()); });
  connect(header_, &QHeaderView::sectionClicked, this,
          [this](int column) { ClickCell(0, column); });
  // A click on a header section moves Qt's indicator onto it, even on a
  // column the owner does not sort by (the check-box column): the arrow
  // stays where the owner put it.
  connect(header_, &QHeaderView::sortIndicatorChanged, this, [this] {
    // With no arrow shown there is nothing to restore. The blocker stops the reset from firing
    // this handler again.
    if (!header_->isSortIndicatorShown()) return;
    const QSignalBlocker quiet(header_);
    header_->setSortIndicator(sortColumn_,
                              sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
  });
  // A narrower column may wrap its header text onto more lines.
  connect(header_, &QHeaderView::sectionResized, this, [this] { AutoSizeHeaderRow(); });
}

void CGridCtrl::SetColumnCount(int columns) { model_->SetColumnCount(columns); }
int CGridCtrl::GetColumnCount() const { return model_->ColumnCount(); }
void CGridCtrl::SetColumnWidth(int column, int width) { header_->resizeSection(column, width); }
int CGridCtrl::GetColumnWidth(int column) const { return header_->sectionSize(column); }
int CGridCtrl::GetRowCount() const { return model_->RowCount(); }
void CGridCtrl::SetRowCount(int rowsWithHeader) { model_->SetRowCount(rowsWithHeader); }
int CGridCtrl::AppendRow() { return model_->AppendRow(); }
void CGridCtrl::DeleteNonFixedRows() { model_->DeleteBodyRows(); }
const GridCell* CGridCtrl::Cell(int row, int column) const { return model_->Cell(row, column); }

namespace {
// Tips wider than this are broken into lines.
constexpr int kTipWidth = 480;

// The tip broken into lines of at most kTipWidth pixels (between words, or
// anywhere in Chinese), since a tip is never wrapped by itself.
QString WrappedTip(const QString& tip, const QFont& font) {
  QStringList lines;
  // Paragraphs split at newlines are laid out separately. An empty paragraph stays as an empty
  // line, so blank lines in the tip are kept.
  for (const QString& paragraph : tip.split(QLatin1Char('\n'))) {
    if (paragraph.isEmpty()) {
      lines << QString();
      continue;
    }
    QTextLayout layout(paragraph, font);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(kTipWidth);
      // Each laid-out line is at most kTipWidth pixels wide and is trimmed of the spaces it broke
      // at.
      lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
  }
  return lines.join(QLatin1Char('\n'));
}

// The tip as rich text that keeps those lines: a device's name is shown as
// it stands, never taken for markup, and the tip does not wrap it again.
QString TipMarkup(const QString& tip) {
  // Escaping comes after wrapping, so widths are measured on the visible characters. The
  // pre-styled paragraph keeps Qt from rewrapping the lines joined with <br>.
  QString lines = WrappedTip(tip, QToolTip::font()).toHtmlEscaped();
  lines.replace(QLatin1Char('\n'), QLatin1String("<br>"));
  return QStringLiteral("<p style='white-space:pre'>") + lines + QStringLiteral("</p>");
}

template <typename Change>
void ChangeCell(CGridModel* model, int row, int column, Change change) {
  // A row or column outside the model yields no cell, and the change is dropped; otherwise
  // CellChanged is called for that cell.
  if (GridCell* cell = model->Cell(row, column)) {
    change(*cell);
    model->CellChanged(row, column);
  }
}
}  // namespace

void CGridCtrl::SetItemText(int row, int column, const QString& text) {
  ChangeCell(model_, row, column, [&](GridCell& cell) { cell.text = text; });
}

QString CGridCtrl::GetItemText(int row, int column) const {
  const GridCell* cell = model_->Cell(row, column);
  return cell ? cell->text : QString();
}

void CGridCtrl::SetItemFormat(int row, int column, Qt::Alignment format) {
  ChangeCell(model_, row, column, [&](GridCell& cell) { cell.format = format; });
}

void CGridCtrl::SetItemFont(int row, int column, const QFont& font) {
  ChangeCell(model_, row, column, [&](GridCell& cell) { cell.font = font; });
}

void CGridCtrl::SetItemFgColour(int row, int column, const QColor& colour) {
  ChangeCell(model_, row, column, [&](GridCell& cell) { cell.textColour = colour; });
}

void CGridCtrl::SetItemBkColour(int row, int column, const QColor& colour) {
  ChangeCell(model_, row, column, [&](GridCell& cell) { cell.backgroundColour = colour; });
}

void CGridCtrl::SetItemData(int row, int column, int value) {
  ChangeCell(model_, row, column, [&](GridCell& cell) { cell.data = value; });
}

int CGridCtrl::GetItemData(int row, int column) const {
  const GridCell* cell = model_->Cell(row, column);
  return cell ? cell->data : 0;
}

void CGridCtrl::SetItemImage(int row, int column, int image) {
  ChangeCell(model_, row, column, [&](GridCell& cell) { cell.image = image; });
}

void CGridCtrl::SetItemTip(int row, int column, const QString& tip) {
  ChangeCell(model_, row, column, [&](GridCell& cell) { cell.tip = tip; });
}

void CGridCtrl::SetCellCheckBox(int row, int column, bool checkBox) {
  ChangeCell(model_, row, column, [&](GridCell& cell) {
    // Switching a check box on or off always clears its tick.
    cell.checkBox = checkBox;
    cell.checked = false;
  });
}

bool CGridCtrl::IsCellCheckBox(int row, int column) const {
  const GridCell* cell = model_->Cell(row, column);
  return cell && cell->checkBox;
}

void CGridCtrl::SetCheck(int row, int column, bool checked) {
  ChangeCell(model_, row, column, [&](GridCell& cell) {
    // A tick on a cell without a check box is ignored, and GetCheck reports false for such cells.
    if (cell.checkBox) cell.checked = checked;
  });
}

bool CGridCtrl::GetCheck(int row, int column) const {
  const GridCell* cell = model_->Cell(row, column);
  return cell && cell->checkBox && cell->checked;
}

void CGridCtrl::SetImageList(const QString& path, int imageWidth, int imageHeight) {
  std::vector<QPixmap> images;
  QPixmap strip;
  if (strip.load(path) && imageWidth > 0 && imageHeight > 0) {
    // Images are cut from left to right. A 160-pixel strip with width 50 gives three images, at x
    // 0, 50 and 100, and the last 10 pixels are dropped. A strip that fails to load, or a
    // non-positive size, leaves the list empty.
    for (int x = 0; x + imageWidth <= strip.width(); x += imageWidth) {
      // No image is taller than the strip itself.
      images.push_back(strip.copy(x, 0, imageWidth, std::min(imageHeight, strip.height())));
    }
  }
  model_->SetImageList(std::move(images));
  viewport()->update();
}

void CGridCtrl::SetImageFiles(const QStringList& paths) {
  std::vector<QPixmap> images;
  for (const QString& path : paths) images.emplace_back(path);
  model_->SetImageList(std::move(images));
  viewport()->update();
}

int CGridCtrl::ImageCount() const { return static_cast<int>(model_->Images().size()); }

void CGridCtrl::SetRowHeight(int row, int height) {
  // Row 0 sets the header's fixed height. Body row r is view row r - 1. Out-of-range rows and
  // negative heights are ignored.
  if (row == 0) {
    header_->setFixedHeight(height);
  } else if (row > 0 && row < GetRowCount() && height >= 0) {
    setRowHeight(row - 1, height);
  }
}

int CGridCtrl::GetRowHeight(int row) const {
  if (row == 0) return header_->height();
  // Rows outside the grid report 0.
  return row > 0 && row < GetRowCount() ? rowHeight(row - 1) : 0;
}

void CGridCtrl::AutoSizeHeaderRow() {
  // Tall enough for every header text wrapped in its column; the padding
  // above the text holds the sort indicator.
  int height = fontMetrics().height();
  for (int column = 0; column < GetColumnCount(); ++column) {
    const GridCell* cell = model_->Cell(0, column);
    if (!cell) continue;
    const int room = header_->sectionSize(column) - 2 * kGridTextMargin;
    // No height limit is passed, so every wrapped line counts. An empty text still reserves one
    // line.
    const FittedCellText fitted = FitCellText(cell->font.value_or(font()), cell->text, room);
    height =
        std::max(height, fitted.lineHeight * std::max(1, static_cast<int>(fitted.lines.size())));
  }
  header_->setFixedHeight(height + kHeaderPadding);
}

void CGridCtrl::SetLineColour(const QColor& colour) {
  // The header and the body draw their lines separately, so both get the colour and both viewports
  // repaint.
  header_->SetLineColour(colour);
  delegate_->SetLineColour(colour);
  viewport()->update();
  header_->viewport()->update();
}

void CGridCtrl::SetSortIndicator(int column, bool ascending) {
  sortColumn_ = column;
  sortAscending_ = ascending;
  // Signals are blocked so that setting the arrow does not run the constructor's restore handler.
  // A negative column hides the arrow.
  const QSignalBlocker quiet(header_);
  header_->setSortIndicatorShown(column >= 0);
  header_->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

int CGridCtrl::SortColumn() const {
  // Reads the header rather than sortColumn_, and reports -1 while the arrow is hidden.
  return header_->isSortIndicatorShown() ? header_->sortIndicatorSection() : -1;
}

bool CGridCtrl::SortAscending() const {
  return header_->sortIndicatorOrder() == Qt::AscendingOrder;
}

void CGridCtrl::ClickCell(int row, int column) {
  // An invalid cell, or a disabled grid, produces neither a signal nor an edit.
  if (!model_->IsValidCell(row, column) || !isEnabled()) return;
  emit cellClicked(row, column);
  // Only body cells are edited, and only while editable_ is set. Scrolling first keeps the editor
  // in view.
  if (row > 0 && editable_) {
    const QModelIndex at = model_->index(row - 1, column);
    scrollTo(at);
    QTableView::edit(at);
  }
}

bool CGridCtrl::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  // Only one edit at a time: the owner keeps the text of the edited cell.
  if (editingRow_ > 0) return QTableView::edit(index, trigger, event);
  const bool started = QTableView::edit(index, trigger, event);
  if (started) {
    // editingRow_ holds a grid row, so 0 means no edit is tracked.
    editingRow_ = index.row() + 1;
    editingColumn_ = index.column();
    emit editBegun(editingRow_, editingColumn_);
  }
  return started;
}

void CGridCtrl::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  QTableView::closeEditor(editor, hint);
  // Only a tracked edit reports editEnded. The field is cleared before the signal, so handlers see
  // IsEditing as false.
  if (editingRow_ > 0) {
    const int row = editingRow_, column = editingColumn_;
    editingRow_ = 0;
    emit editEnded(row, column);
  }
}

QString CGridCtrl::TipOf(int row, int column) const {
  const GridCell* cell = model_->Cell(row, column);
  // A cell's own tip wins; the source is asked only for cells without one.
  if (cell && !cell->tip.isEmpty()) return cell->tip;
  return tipSource_ ? tipSource_(row, column) : QString();
}

QString CGridCtrl::TitleTipAt(const QPoint& viewportPoint) const {
  const QModelIndex at = indexAt(viewportPoint);
  if (!at.isValid()) return QString();
  const int row = at.row() + 1;
  // A tip from TipOf is shown even when the cell's text fits.
  if (QString tip = TipOf(row, at.column()); !tip.isEmpty()) return tip;
  const GridCell* cell = model_->Cell(row, at.column());
  if (!cell || cell->text.isEmpty()) return QString();
  const QRect area = visualRect(at);
  // The room follows the delegate's layout: both margins, plus a valid picture's width and one
  // more margin. The cut test therefore matches what is painted.
  int room = area.width() - 2 * kGridTextMargin;
  if (cell->image >= 0 && cell->image < ImageCount())
    room -= model_->Images()[cell->image].width() + kGridTextMargin;
  const bool cut =
      !FitCellText(cell->font.value_or(font()), cell->text, room, area.height()).complete;
  return cut ? cell->text : QString();
}

bool CGridCtrl::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = TitleTipAt(help->pos());
    if (tip.isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), TipMarkup(tip), viewport());
    }
    // The event is always consumed, so the view's default tip handling never runs. An empty tip
    // hides any tip already shown.
    return true;
  }
  return QTableView::viewportEvent(event);
}
