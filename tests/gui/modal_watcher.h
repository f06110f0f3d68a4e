#pragma once
// Closes every modal dialog that opens while it lives and remembers that one
// did: for tests of commands that must refuse before any form opens (a form
// opened by mistake would otherwise block the test in its modal loop).

#include <QApplication>
#include <QDialog>
#include <QTimer>

class ModalWatcher {
 public:
  ModalWatcher() {
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        opened_ = true;
        dialog->reject();
      }
    });
    poll_.start(10);
  }
  ModalWatcher(const ModalWatcher&) = delete;
  ModalWatcher& operator=(const ModalWatcher&) = delete;

  bool Opened() const { return opened_; }

 private:
  QTimer poll_;
  bool opened_ = false;
};
