#pragma once
// The message boxes of the pages and forms. A test installs a recorder and
// every box is recorded instead of shown, so no modal loop blocks it; a
// question is then answered with the answer the test set beforehand.
//
// User-interface thread only.

#include <QMessageBox>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

enum class MessageIcon { kNone, kExclamation, kQuestion };

struct ShownMessage {
  MessageIcon icon = MessageIcon::kNone;
  QString caption;
  QString text;
  // The text can be selected and copied (an address the user may need).
  bool selectable = false;
};

using MessageRecorder = std::function<void(const ShownMessage&)>;

// Shows a modal box with an OK button, or hands it to the recorder.
void ShowMessage(QWidget* parent, const ShownMessage& message);
// Shows a modal box with OK and Cancel and the question icon; true for OK.
// With a recorder installed the question is recorded and answered with the
// next answer set by SetNextAnswer, or Cancel when none is set.
bool AskQuestion(QWidget* parent, const QString& caption, const QString& text);
// The box ShowMessage (`buttons` Ok) and AskQuestion (Ok and Cancel) show,
// with its buttons' texts in the program's language.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const ShownMessage& message,
                                            QMessageBox::StandardButtons buttons);
// An empty recorder shows boxes again and forgets the answers set.
void SetMessageRecorder(MessageRecorder recorder);
// Queues the answer of the next recorded question (true: OK).
void SetNextAnswer(bool ok);
