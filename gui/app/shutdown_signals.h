#pragma once
// CShutdownSignals: SIGTERM, SIGINT and SIGHUP as a Qt signal on the
// user-interface thread, so that they end the program the way closing the
// main window does: the engine stops, the store deletes its scratch file and
// the instance lock goes, in that order. The handlers only write the signal
// number to a pipe (any thread may take the signal); a QSocketNotifier reads
// it in the event loop, so no Qt call runs inside a handler.
//
// One object per process, made and destroyed on the user-interface thread
// after the QApplication; the handlers stay until the object is destroyed,
// which then restores the previous ones.

#include <QObject>
#include <array>
#include <csignal>

class QSocketNotifier;

class CShutdownSignals final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CShutdownSignals)

 public:
  explicit CShutdownSignals(QObject* parent = nullptr);
  ~CShutdownSignals() override;

  // False when the pipe could not be made; the signals then keep their
  // default action.
  bool IsInstalled() const { return notifier_ != nullptr; }

 signals:
  void Received(int signalNumber);

 private:
  void Drain();

  int readFd_ = -1;
  int writeFd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  std::array<struct sigaction, 3> previous_{};
};
