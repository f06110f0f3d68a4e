/*
 * A frameless countdown driven by a QTimer firing every kTickMs. Each Tick advances the
 * SearchCountdown, moves the progress bar to the current tick, refreshes the seconds label, and on
 * the last tick stops the timer and accepts. The timer starts on show or on Start, not in the
 * constructor.
 */
#include "forms/wait_dialog.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <algorithm>

#include "controls/t_button_picture.h"
#include "i18n/fill_numbers.h"
#include "i18n/language.h"
#include "translation/window_translation.h"

namespace {
constexpr int kWidth = 440;
constexpr int kMargin = 11;
constexpr int kInnerWidth = kWidth - 2 * kMargin;
constexpr int kTimeWidth = 84;
}  // namespace

CWaitDlg::CWaitDlg(int seconds, bool searchWanted, int searches, DeviceSearchSteps engine,
                   const QString& closePicture, QWidget* parent)
    : CTDialog(parent),
      waitText_(new QLabel(this)),
      timeLeft_(new QLabel(this)),
      progress_(new QProgressBar(this)),
      close_(new CTButtonPicture(this)),
      countdown_(seconds, searchWanted, searches, std::move(engine)) {
  setObjectName(QStringLiteral("CWaitDlg"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(kWidth, 68);
  SetDragToMove(true);
  SetFillBackground(true);
  SetBackgroundColour(QColor(242, 242, 242));

  waitText_->setObjectName(QStringLiteral("waitText"));
  waitText_->setGeometry(kMargin, 16, kInnerWidth, 20);
  timeLeft_->setObjectName(QStringLiteral("timeLeft"));
  timeLeft_->setGeometry(kWidth - kMargin - kTimeWidth, 40, kTimeWidth, 20);
  timeLeft_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  progress_->setObjectName(QStringLiteral("1136"));
  progress_->setGeometry(kMargin, 42, kInnerWidth - kTimeWidth - 8, 16);
  progress_->setTextVisible(false);
  // The range runs from 0 to TotalTicks, so the bar is full exactly on the last tick.
  progress_->setRange(0, countdown_.TotalTicks());
  progress_->setValue(0);

  close_->setObjectName(QStringLiteral("1000"));
  close_->setGeometry(kWidth - 18, 0, 17, 15);
  close_->SetImage(closePicture);
  // The close button gives the same accepted result as a finished countdown.
  connect(close_, &QAbstractButton::clicked, this, &QDialog::accept);

  TranslateWindow(this);
  // Shows the full time before the first tick.
  ShowTimeLeft();
  timer_.setInterval(kTickMs);
  connect(&timer_, &QTimer::timeout, this, &CWaitDlg::Tick);
}

void CWaitDlg::SetWaitText(const QString& text) {
  // A long text is cut at the end; the tip shows all of it.
  waitText_->setText(waitText_->fontMetrics().elidedText(text, Qt::ElideRight, waitText_->width()));
  waitText_->setToolTip(text);
}

int CWaitDlg::SecondsLeft() const {
  // Seven ticks left at 500 ms is 3500 ms, and (3500 + 999) / 1000 = 4 seconds; the max keeps an
  // overrun tick from going below zero.
  const int ticksLeft = std::max(0, countdown_.TotalTicks() - countdown_.CurrentTick());
  return (ticksLeft * kTickMs + 999) / 1000;
}

void CWaitDlg::ShowTimeLeft() {
  timeLeft_->setText(QString::fromStdString(
      FillNumbers(TranslateText("%d s left"), {static_cast<long long>(SecondsLeft())})));
}

void CWaitDlg::Start() {
  // The guard keeps a show after an explicit Start from restarting the interval.
  if (!timer_.isActive()) timer_.start();
}

void CWaitDlg::showEvent(QShowEvent* event) {
  CTDialog::showEvent(event);
  Start();
}

void CWaitDlg::paintEvent(QPaintEvent* event) {
  CTDialog::paintEvent(event);
  // Without a title bar the box needs an edge to stand out from the page.
  QPainter painter(this);
  painter.setPen(QColor(190, 190, 190));
  // Shrunk by one pixel so the right and bottom lines fall inside the widget.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CWaitDlg::Tick() {
  // Ticks that arrive after the end change nothing.
  if (countdown_.IsFinished()) return;
  const bool finished = countdown_.Advance();
  progress_->setValue(countdown_.CurrentTick());
  ShowTimeLeft();
  if (finished) {
    timer_.stop();
    accept();
  }
}
