/*
 * Builds Qt message boxes for ShowMessage and AskQuestion unless a recorder is installed. In that
 * case each message goes to the recorder, and questions take their answers from a queue filled by
 * SetNextAnswer. Both the recorder and the queue are function-local statics, created on first use.
 */
#include "controls/message_box.h"

#include <QAbstractButton>
#include <deque>

#include "translation/window_translation.h"

namespace {
MessageRecorder& Recorder() {
  static MessageRecorder recorder;
  return recorder;
}
std::deque<bool>& Answers() {
  static std::deque<bool> answers;
  return answers;
}
}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const ShownMessage& message,
                                            QMessageBox::StandardButtons buttons) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // kNone keeps no icon.
  if (message.icon == MessageIcon::kExclamation) icon = QMessageBox::Warning;
  if (message.icon == MessageIcon::kQuestion) icon = QMessageBox::Question;
  auto box = std::make_unique<QMessageBox>(icon, message.caption, message.text, buttons, parent);
  // Qt names its standard buttons in its own language files, which the
  // program does not load.
  if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->setText(Tr("OK"));
  if (QAbstractButton* cancel = box->button(QMessageBox::Cancel)) cancel->setText(Tr("Cancel"));
  if (message.selectable) {
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  }
  return box;
}

void ShowMessage(QWidget* parent, const ShownMessage& message) {
  if (Recorder()) {
    Recorder()(message);
    return;
  }
  MakeMessageBox(parent, message, QMessageBox::Ok)->exec();
}

bool AskQuestion(QWidget* parent, const QString& caption, const QString& text) {
  if (Recorder()) {
    Recorder()({MessageIcon::kQuestion, caption, text});
    // With no queued answer the question counts as cancelled.
    if (Answers().empty()) return false;
    // Answers are used first in, first out, one per question.
    const bool ok = Answers().front();
    Answers().pop_front();
    return ok;
  }
  const auto box = MakeMessageBox(parent, {MessageIcon::kQuestion, caption, text},
                                  QMessageBox::Ok | QMessageBox::Cancel);
  // Enter accepts the question.
  box->setDefaultButton(QMessageBox::Ok);
  return box->exec() == QMessageBox::Ok;
}

void SetMessageRecorder(MessageRecorder recorder) {
  Recorder() = std::move(recorder);
  // Clearing the recorder also drops queued answers, so none is left over for the next recorder.
  if (!Recorder()) Answers().clear();
}

void SetNextAnswer(bool ok) { Answers().push_back(ok); }
