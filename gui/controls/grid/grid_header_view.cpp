/*
 * Draws each header section from the model's horizontal header data, using the same roles the
 * delegate reads for body cells, and shows a section's full text as a tip when it does not fit.
 * paintSection layers the background, the right and bottom lines, a check box, centred text and
 * the sort arrow, all inside a save and restore. viewportEvent measures the text with FitCellText
 * against the section's width and the header's full height.
 */
#include "controls/grid/grid_header_view.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "controls/grid/grid_cell_painting.h"
#include "controls/grid/grid_model.h"

GridHeaderView::GridHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsClickable(true);
  setHighlightSections(false);
  // The pages' widths are where columns start; the user drags them wider.
  setSectionResizeMode(QHeaderView::Interactive);
  setMinimumSectionSize(kMinimumColumnWidth);
  setDefaultAlignment(Qt::AlignCenter);
}

void GridHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  QAbstractItemModel* cells = model();
  // Without a model there is nothing to draw.
  if (!cells) return;
  painter->save();
  const QVariant background = cells->headerData(logicalIndex, Qt::Horizontal, Qt::BackgroundRole);
  painter->fillRect(rect,
                    background.isValid() ? background.value<QColor>() : palette().button().color());
  painter->setPen(lineColour_);
  painter->drawLine(rect.topRight(), rect.bottomRight());
  painter->drawLine(rect.bottomLeft(), rect.bottomRight());

  const QRect textRect = rect.adjusted(kGridTextMargin, 0, -kGridTextMargin, 0);
  // Worked out before the text is painted; the arrow itself is drawn last, so it lies on top.
  const bool sorted = isSortIndicatorShown() && sortIndicatorSection() == logicalIndex;
  if (cells->headerData(logicalIndex, Qt::Horizontal, CGridModel::kCheckBoxRole).toBool()) {
    const bool checked =
        cells->headerData(logicalIndex, Qt::Horizontal, Qt::CheckStateRole).toInt() == Qt::Checked;
    PaintGridCheckBox(painter, rect, checked, isEnabled(), this);
  }
  const QVariant font = cells->headerData(logicalIndex, Qt::Horizontal, Qt::FontRole);
  if (font.isValid()) painter->setFont(font.value<QFont>());
  const QVariant colour = cells->headerData(logicalIndex, Qt::Horizontal, Qt::ForegroundRole);
  painter->setPen(colour.isValid() ? colour.value<QColor>() : palette().buttonText().color());
  // Header text is always centred; the cell's own alignment is not read here.
  DrawCellText(painter, textRect, Qt::AlignCenter,
               cells->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString());

  if (sorted) {
    // A small triangle above the text, which keeps the column's whole width:
    // pointing up for ascending, down for descending.
    const int cx = rect.center().x(), cy = rect.top() + 5;
    QPolygon arrow;
    if (sortIndicatorOrder() == Qt::AscendingOrder) {
      arrow << QPoint(cx - 4, cy + 2) << QPoint(cx + 4, cy + 2) << QPoint(cx, cy - 3);
    } else {
      arrow << QPoint(cx - 4, cy - 2) << QPoint(cx + 4, cy - 2) << QPoint(cx, cy + 3);
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(110, 110, 110));
    painter->drawPolygon(arrow);
  }
  painter->restore();
}

bool GridHeaderView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip && model()) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int section = logicalIndexAt(help->pos());
    if (section >= 0) {
      const QString text = model()->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
      QFont font = this->font();
      const QVariant cellFont = model()->headerData(section, Qt::Horizontal, Qt::FontRole);
      if (cellFont.isValid()) font = cellFont.value<QFont>();
      const int room = sectionSize(section) - 2 * kGridTextMargin;
      // Measured against the header's whole height, padding included, so the tip appears only when
      // the text would be cut at that height.
      if (!FitCellText(font, text, room, height()).complete) {
        QToolTip::showText(help->globalPos(), text, this);
        return true;
      }
    }
    // Sections whose text fits, and points past the last section, hide any tip. The event is still
    // reported as handled, so the base class shows none.
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  return QHeaderView::viewportEvent(event);
}
