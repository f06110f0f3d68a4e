/*
 * Shows a centred, word-wrapped plain-text label over the grid's viewport while the grid has no
 * body rows, sized by Place to the viewport less a margin. It follows viewport resizes through an
 * event filter and hides itself when the model gains rows or is reset with rows present.
 */
#include "controls/grid/grid_note.h"

#include <QEvent>

#include "controls/grid/grid_ctrl.h"
#include "controls/grid/grid_model.h"

namespace {
// Room between the note and the grid's borders.
constexpr int kMargin = 40;
}  // namespace

CGridNote::CGridNote(CGridCtrl& grid, const QFont& font, const QColor& colour)
    : QLabel(grid.viewport()), grid_(grid) {
  setObjectName(QStringLiteral("gridNote"));
  setFont(font);
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, colour);
  setPalette(palette);
  // Clicks pass through to the grid underneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAlignment(Qt::AlignCenter);
  setWordWrap(true);
  setTextFormat(Qt::PlainText);
  hide();
  grid.viewport()->installEventFilter(this);
  // Clears only when the row count is above 1, so a reset that leaves the grid empty keeps the
  // note.
  const auto clearOnRows = [this] {
    if (grid_.GetRowCount() > 1) Clear();
  };
  connect(grid.Model(), &QAbstractItemModel::rowsInserted, this, clearOnRows);
  connect(grid.Model(), &QAbstractItemModel::modelReset, this, clearOnRows);
}

void CGridNote::SetNote(const QString& text) {
  setText(text);
  setVisible(!text.isEmpty() && grid_.GetRowCount() <= 1);
  Place();
}

bool CGridNote::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_.viewport() && event->type() == QEvent::Resize) Place();
  return QLabel::eventFilter(watched, event);
}

void CGridNote::Place() {
  // For example, a 600×400 viewport gives a 520×320 note at (40, 40).
  const QRect body = grid_.viewport()->rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
  setGeometry(body);
}
