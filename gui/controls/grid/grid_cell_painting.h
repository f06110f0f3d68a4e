#pragma once
// Drawing shared by the grid's body cells and header cells: check boxes and
// texts fitted into their cell.
//
// A cell text is drawn on one line when it fits. Otherwise it wraps at word
// boundaries (a lower-case letter followed by an upper-case one counts as one,
// so "OperationMode" breaks into its two words) and inside a word that is
// wider than the cell; only when the lines do not fit the cell's height is
// the last one cut with an ellipsis, and the grid offers the full text as a
// tip.
//
// User-interface thread only.

#include <QPainter>
#include <QRect>
#include <QStringList>
#include <QStyleOption>

class QWidget;

// A check box centred in `cell`.
void PaintGridCheckBox(QPainter* painter, const QRect& cell, bool checked, bool enabled,
                       const QWidget* widget);
// Horizontal room a cell keeps free on each side of its text.
inline constexpr int kGridTextMargin = 2;

struct FittedCellText {
  QStringList lines;     // what is drawn, one entry per line
  bool complete = true;  // false when lines were dropped and the last cut
  int lineHeight = 0;
};

// `text` laid out in `width` pixels; at most `maxHeight` pixels tall, with at
// least one line (a negative height leaves the lines unbounded).
FittedCellText FitCellText(const QFont& font, const QString& text, int width, int maxHeight = -1);
// Draws the fitted text in `room` with the painter's font: horizontally as
// `alignment` says, and the block of lines vertically as it says (centred
// unless top or bottom is asked for).
void DrawCellText(QPainter* painter, const QRect& room, Qt::Alignment alignment,
                  const QString& text);
