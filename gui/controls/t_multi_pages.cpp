/*
 * Lays out and paints a row of page buttons from PageLabels and LayoutPageButtons, and turns a
 * left press and release on the same clickable button into a page change. labels_ and rects_ are
 * rebuilt together by Relayout whenever the count, current page, alignment or size changes. Hover
 * drives the cursor and the shading. A finished click sets the current page and lays out again,
 * then calls the callback before emitting pageChosen.
 */
#include "controls/t_multi_pages.h"

#include <QMouseEvent>
#include <QPainter>

#include "controls/page_labels.h"

namespace {
QString LabelText(int label) {
  // kEllipsis shows as "..."; every other label shows its page number.
  return label == kEllipsis ? QStringLiteral("...") : QString::number(label);
}
}  // namespace

CTMultiPages::CTMultiPages(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void CTMultiPages::SetNotify(Notify notify, int notifyId) {
  currentPage_ = 1;
  pageCount_ = 0;
  hovered_ = -1;
  pressed_ = -1;
  // With no labels or rectangles, nothing can be drawn or hit until SetPages runs.
  labels_.clear();
  rects_.clear();
  notify_ = std::move(notify);
  notifyId_ = notifyId;
  update();
}

void CTMultiPages::SetPages(int pageCount, int currentPage) {
  pageCount_ = pageCount;
  // Out-of-range pages become 1, so both SetPages(3, 5) and SetPages(3, 0) show page 1.
  currentPage_ = currentPage > pageCount || currentPage < 1 ? 1 : currentPage;
  hovered_ = -1;
  pressed_ = -1;
  Relayout();
  update();
}

void CTMultiPages::SetAlignment(int alignment) {
  alignment_ = alignment;
  Relayout();
  update();
}

void CTMultiPages::SetFrame(bool frame) {
  frame_ = frame;
  update();
}

void CTMultiPages::SetBackgroundColour(const QColor& colour) {
  backgroundColour_ = colour;
  update();
}

void CTMultiPages::Relayout() {
  labels_ = PageLabels(pageCount_, currentPage_);
  std::vector<int> widths;
  const QFontMetrics metrics(font());
  for (int label : labels_) widths.push_back(metrics.horizontalAdvance(LabelText(label)));
  // alignment_ 1 centres and 2 aligns right; any other value aligns left.
  const int alignment = alignment_ == 1 ? kPagesCentre : alignment_ == 2 ? kPagesRight : kPagesLeft;
  rects_.clear();
  for (const auto& box : LayoutPageButtons(widths, width(), height(), alignment)) {
    rects_.emplace_back(box.x, box.y, box.width, box.height);
  }
}

int CTMultiPages::ButtonAt(const QPoint& point) const {
  for (int i = 0; i < static_cast<int>(rects_.size()); ++i) {
    if (rects_[i].contains(point)) return i;
  }
  return -1;
}

bool CTMultiPages::IsClickable(int button) const {
  // -1 (no button), the ellipsis and the current page are not clickable.
  return button >= 0 && labels_[button] != kEllipsis && labels_[button] != currentPage_;
}

void CTMultiPages::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (frame_) {
    painter.fillRect(rect(), QColor(136, 136, 136));
    painter.fillRect(rect().adjusted(1, 1, -1, -1), QColor(247, 247, 247));
  } else {
    painter.fillRect(rect(), backgroundColour_);
  }
  // With a count of zero or less, only the background is drawn.
  if (pageCount_ < 1) return;
  QFont bold = font();
  bold.setBold(true);
  for (int i = 0; i < static_cast<int>(labels_.size()); ++i) {
    const QRect box = rects_[i];
    const int label = labels_[i];
    // Reset for each button because the current page switches to bold.
    painter.setFont(font());
    if (label == kEllipsis) {
      painter.fillRect(box, Qt::white);
    } else if (label == currentPage_) {
      painter.fillRect(box, Qt::white);
      painter.setFont(bold);
    } else {
      painter.fillRect(box, QColor(136, 136, 136));
      painter.fillRect(box.adjusted(1, 1, -1, -1),
                       i == hovered_ ? QColor(187, 187, 187) : QColor(Qt::white));
    }
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, LabelText(label));
  }
}

void CTMultiPages::mouseMoveEvent(QMouseEvent* event) {
  const int button = ButtonAt(event->position().toPoint());
  setCursor(IsClickable(button) ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (button != hovered_) {
    hovered_ = button;
    update();
  }
}

void CTMultiPages::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int button = ButtonAt(event->position().toPoint());
  // A press off any clickable button records -1, so its release does nothing.
  pressed_ = IsClickable(button) ? button : -1;
}

void CTMultiPages::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int button = ButtonAt(event->position().toPoint());
  const int pressed = pressed_;
  pressed_ = -1;
  // The release must land on the pressed button; sliding off cancels the click.
  if (pressed < 0 || button != pressed) return;
  currentPage_ = labels_[button];
  // The new layout may put another label under the pointer, so the old hover index is dropped.
  hovered_ = -1;
  Relayout();
  update();
  if (notify_) notify_(notifyId_, currentPage_);
  emit pageChosen(notifyId_, currentPage_);
}

void CTMultiPages::leaveEvent(QEvent*) {
  if (hovered_ != -1) {
    hovered_ = -1;
    update();
  }
}

// Button rectangles depend on the widget's width and height.
void CTMultiPages::resizeEvent(QResizeEvent*) { Relayout(); }
