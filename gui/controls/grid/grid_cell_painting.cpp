/*
 * Holds the check-box and text drawing that body and header cells share. FitCellText decides the
 * lines. Text that fits goes on one line unchanged; otherwise WrapLines lays it out with
 * QTextLayout. Before that, camel-case breaks are marked with zero-width spaces, which are
 * stripped from every returned line. DrawCellText fits the text to its room's width and height and
 * paints one line per lineHeight.
 */
#include "controls/grid/grid_cell_painting.h"

#include <QApplication>
#include <QTextLayout>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace {
constexpr QChar kZeroWidthSpace(0x200B);

// A break opportunity inside "camelCase" words, which header keys use.
QString WithCaseBreaks(const QString& text) {
  QString marked;
  marked.reserve(text.size() + 4);
  for (int i = 0; i < text.size(); ++i) {
    // "OperationMode" becomes "Operation", a zero-width space, then "Mode", which gives the layout
    // a break point there. A run such as "ABC" gets none, because the previous letter must be
    // lower case.
    if (i > 0 && text[i - 1].isLower() && text[i].isUpper()) marked += kZeroWidthSpace;
    marked += text[i];
  }
  return marked;
}

// Each line of `text` wrapped to `width`, with the text from its start to
// the end (what a cut last line elides).
struct WrappedLine {
  QString line;
  QString rest;
};

std::vector<WrappedLine> WrapLines(const QFont& font, const QString& text, int width) {
  const QString marked = WithCaseBreaks(text);
  QTextLayout layout(marked, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  std::vector<WrappedLine> lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    const QString shown =
        marked.mid(line.textStart(), line.textLength()).remove(kZeroWidthSpace).trimmed();
    // Lines that are blank after trimming, such as one holding only spaces, are dropped.
    if (!shown.isEmpty()) {
      // rest runs from this line's start to the end of the text, so eliding it shows as much as
      // fits of everything that remains.
      lines.push_back({shown, marked.mid(line.textStart()).remove(kZeroWidthSpace).trimmed()});
    }
  }
  layout.endLayout();
  return lines;
}
}  // namespace

void PaintGridCheckBox(QPainter* painter, const QRect& cell, bool checked, bool enabled,
                       const QWidget* widget) {
  QStyleOptionButton box;
  QStyle* style = widget ? widget->style() : QApplication::style();
  const int side = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget);
  box.rect = QRect(cell.center().x() - side / 2, cell.center().y() - side / 2, side, side);
  box.state = (checked ? QStyle::State_On : QStyle::State_Off) |
              (enabled ? QStyle::State_Enabled : QStyle::State_None);
  style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
}

FittedCellText FitCellText(const QFont& font, const QString& text, int width, int maxHeight) {
  const QFontMetrics metrics(font);
  FittedCellText fitted;
  fitted.lineHeight = metrics.height();
  if (text.isEmpty()) return fitted;
  // A width of zero or less is treated as 1, so the layout still produces lines.
  width = std::max(width, 1);
  if (metrics.horizontalAdvance(text) <= width) {
    fitted.lines << text;
    return fitted;
  }
  const std::vector<WrappedLine> lines = WrapLines(font, text, width);
  // With lineHeight 16 and maxHeight 40, two lines are allowed. If wrapping gave four, the first
  // is kept and the second becomes the remaining text elided to the width, with complete set
  // false. A height under one line still allows one line.
  const std::size_t maxLines =
      maxHeight < 0 ? lines.size() : std::max<std::size_t>(1, maxHeight / fitted.lineHeight);
  for (std::size_t i = 0; i < lines.size() && i < maxLines; ++i) {
    if (i + 1 == maxLines && lines.size() > maxLines) {
      fitted.lines << metrics.elidedText(lines[i].rest, Qt::ElideRight, width);
      fitted.complete = false;
    } else {
      fitted.lines << lines[i].line;
    }
  }
  return fitted;
}

void DrawCellText(QPainter* painter, const QRect& room, Qt::Alignment alignment,
                  const QString& text) {
  const FittedCellText fitted = FitCellText(painter->font(), text, room.width(), room.height());
  const int block = fitted.lineHeight * static_cast<int>(fitted.lines.size());
  int top = room.top() + (room.height() - block) / 2;
  if (alignment & Qt::AlignTop) top = room.top();
  if (alignment & Qt::AlignBottom) top = room.bottom() + 1 - block;
  const int horizontal = static_cast<int>(alignment & Qt::AlignHorizontal_Mask);
  for (const QString& line : fitted.lines) {
    painter->drawText(QRect(room.left(), top, room.width(), fitted.lineHeight),
                      horizontal | Qt::AlignVCenter | Qt::TextSingleLine, line);
    top += fitted.lineHeight;
  }
}
