/*
 * Paints one body cell in layers: background and grid lines, a centred check box, a picture from
 * the model's image list, then the text fitted by DrawCellText. The painter is saved and restored
 * around all of it, so a cell's font and pen do not carry into the next cell.
 */
#include "controls/grid/grid_cell_delegate.h"

#include <QPainter>

#include "controls/grid/grid_cell_painting.h"
#include "controls/grid/grid_model.h"

GridCellDelegate::GridCellDelegate(const CGridModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  painter->save();
  const QRect cell = option.rect;
  const QVariant background = index.data(Qt::BackgroundRole);
  painter->fillRect(
      cell, background.isValid() ? background.value<QColor>() : option.palette.base().color());
  // Only the right and bottom edges are drawn, so neighbouring cells together form the grid lines
  // that the view itself no longer draws.
  painter->setPen(lineColour_);
  painter->drawLine(cell.topRight(), cell.bottomRight());
  painter->drawLine(cell.bottomLeft(), cell.bottomRight());

  const bool enabled = option.state & QStyle::State_Enabled;
  if (index.data(CGridModel::kCheckBoxRole).toBool()) {
    PaintGridCheckBox(painter, cell, index.data(Qt::CheckStateRole).toInt() == Qt::Checked, enabled,
                      option.widget);
  }
  QRect textRect = cell.adjusted(kGridTextMargin, 0, -kGridTextMargin, 0);
  const int image = index.data(CGridModel::kImageRole).toInt();
  const QString text = index.data(Qt::DisplayRole).toString();
  // An index outside the image list draws no picture, the same as -1.
  if (image >= 0 && image < static_cast<int>(model_->Images().size())) {
    const QPixmap& picture = model_->Images()[image];
    // A picture with no text is centred. With text it sits at the left and the text room starts
    // after it plus a margin: a 50-pixel picture moves the text's left edge 54 pixels in from the
    // cell.
    if (text.isEmpty()) {
      painter->drawPixmap(cell.center().x() - picture.width() / 2,
                          cell.center().y() - picture.height() / 2, picture);
    } else {
      painter->drawPixmap(textRect.left(), cell.center().y() - picture.height() / 2, picture);
      textRect.setLeft(textRect.left() + picture.width() + kGridTextMargin);
    }
  }
  if (!text.isEmpty()) {
    const QVariant font = index.data(Qt::FontRole);
    if (font.isValid()) painter->setFont(font.value<QFont>());
    const QVariant colour = index.data(Qt::ForegroundRole);
    QColor pen = colour.isValid() ? colour.value<QColor>() : option.palette.text().color();
    // Disabled cells use the palette's disabled text colour, overriding the cell's own colour.
    if (!enabled) pen = option.palette.color(QPalette::Disabled, QPalette::Text);
    painter->setPen(pen);
    DrawCellText(painter, textRect, index.data(Qt::TextAlignmentRole).value<Qt::Alignment>(), text);
  }
  painter->restore();
}
