/*
 * Shows Qt message boxes and questions unless a recorder is set. With a recorder set, each message
 * goes to it, and questions take their answers from a queue filled by SetNextAnswer.
 */
#include "controls/message_box.h"

#include <QMessageBox>
#include <deque>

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

void ShowMessage(QWidget* parent, const ShownMessage& message) {
  if (Recorder()) {
    Recorder()(message);
    return;
  }
  const QMessageBox::Icon icon =
      message.icon == MessageIcon::kExclamation ? QMessageBox::Warning : QMessageBox::NoIcon;
  QMessageBox box(icon, message.caption, message.text, QMessageBox::Ok, parent);
  box.exec();
}

bool AskQuestion(QWidget* parent, const QString& caption, const QString& text) {
  if (Recorder()) {
    Recorder()({MessageIcon::kQuestion, caption, text});
    // Answers are used first in, first out; with none queued, the question counts as cancelled.
    if (Answers().empty()) return false;
    const bool ok = Answers().front();
    Answers().pop_front();
    return ok;
  }
  QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                  parent);
  box.setDefaultButton(QMessageBox::Ok);
  return box.exec() == QMessageBox::Ok;
}

void SetMessageRecorder(MessageRecorder recorder) {
  Recorder() = std::move(recorder);
  // Removing the recorder drops unused answers so they cannot carry over into a later recording.
  if (!Recorder()) Answers().clear();
}

void SetNextAnswer(bool ok) { Answers().push_back(ok); }
