/*
 * Draws a pixmap clipped to the widget at the scroll bars' offset, with Relayout deciding from the
 * picture and widget sizes which bars show, where they sit and their ranges. Relayout runs on
 * every resize and after a picture loads. Each bar's value change repaints, and its last value is
 * remembered so page steps from trough clicks can be undone. A wheel turn moves the vertical bar,
 * or the horizontal one with Shift or when no vertical bar shows.
 */
#include "controls/scroll_bitmap_wnd.h"

#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

CScrollBitmapWnd::CScrollBitmapWnd(QWidget* parent)
    : QWidget(parent),
      horizontal_(new QScrollBar(Qt::Horizontal, this)),
      vertical_(new QScrollBar(Qt::Vertical, this)) {
  horizontal_->setObjectName(QStringLiteral("100"));
  vertical_->setObjectName(QStringLiteral("101"));
  for (QScrollBar* bar : {horizontal_, vertical_}) {
    bar->setSingleStep(kLineStep);
    // Stays hidden until Relayout finds the picture larger than the window.
    bar->hide();
    connect(bar, &QScrollBar::actionTriggered, this,
            [this, bar](int action) { IgnorePageSteps(bar, action); });
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
      (bar == horizontal_ ? lastHorizontal_ : lastVertical_) = value;
      update();
    });
  }
}

void CScrollBitmapWnd::IgnorePageSteps(QScrollBar* bar, int action) {
  // Clicks in the trough do not page the picture.
  if (action == QAbstractSlider::SliderPageStepAdd ||
      action == QAbstractSlider::SliderPageStepSub) {
    // Qt emits actionTriggered after moving the slider position but before applying the value, so
    // putting the position back to the last value cancels the page step.
    bar->setSliderPosition(bar == horizontal_ ? lastHorizontal_ : lastVertical_);
  }
}

bool CScrollBitmapWnd::LoadBitmap(const QString& path) {
  QPixmap picture;
  // A failed load keeps the previous picture.
  if (!picture.load(path)) return false;
  picture_ = picture;
  Relayout();
  update();
  return true;
}

QPoint CScrollBitmapWnd::Offset() const {
  // A hidden bar may still hold an old value, so it reads as 0.
  return {horizontal_->isVisible() ? horizontal_->value() : 0,
          vertical_->isVisible() ? vertical_->value() : 0};
}

std::pair<bool, bool> CScrollBitmapWnd::BarsNeeded(QSize picture, QSize client) {
  bool needH = picture.width() > client.width();
  bool needV = picture.height() > client.height();
  // A bar takes room from the other direction, which may make the other needed.
  if (needH && !needV) needV = picture.height() > client.height() - kBarThickness;
  if (needV && !needH) needH = picture.width() > client.width() - kBarThickness;
  return {needH, needV};
}

void CScrollBitmapWnd::Relayout() {
  const auto [needH, needV] = BarsNeeded(picture_.size(), size());
  // With both bars needed, a 400×400 window shows 383×383, and a 500×390 picture scrolls 0..117
  // across and 0..7 down.
  const int visibleW = width() - (needV ? kBarThickness : 0);
  const int visibleH = height() - (needH ? kBarThickness : 0);
  horizontal_->setVisible(needH);
  vertical_->setVisible(needV);
  // Each bar stops short of the corner the other bar uses.
  horizontal_->setGeometry(0, height() - kBarThickness, visibleW, kBarThickness);
  vertical_->setGeometry(width() - kBarThickness, 0, kBarThickness, visibleH);
  horizontal_->setRange(0, std::max(0, picture_.width() - visibleW));
  vertical_->setRange(0, std::max(0, picture_.height() - visibleH));
  horizontal_->setPageStep(std::max(1, visibleW));
  vertical_->setPageStep(std::max(1, visibleH));
}

void CScrollBitmapWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  if (picture_.isNull()) return;
  const QPoint offset = Offset();
  // The source rectangle starts at the offset; the bars are child widgets painted over the
  // picture.
  painter.drawPixmap(QPoint(0, 0), picture_, QRect(offset, size()));
}

void CScrollBitmapWnd::resizeEvent(QResizeEvent*) { Relayout(); }

void CScrollBitmapWnd::wheelEvent(QWheelEvent* event) {
  QScrollBar* bar =
      vertical_->isVisible() && !(event->modifiers() & Qt::ShiftModifier) ? vertical_ : horizontal_;
  if (!bar->isVisible()) return;
  // One wheel notch is 120 units and moves 3 × 5 × 4 = 60 pixels; an upward turn decreases the
  // value, and setValue keeps it within range.
  const int steps = event->angleDelta().y() / 120;
  bar->setValue(bar->value() - steps * 3 * kLineStep * 4);
  event->accept();
}
