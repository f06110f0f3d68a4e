#pragma once
// CStopSignals: SIGTERM, SIGINT and SIGHUP (a logout, `kill`, Ctrl+C in a
// terminal) end the program the way its Exit command does, so the engine
// releases the devices and the scratch database is deleted, instead of the
// process dying where it stands. The handler only writes a byte to a pipe; the
// callback runs later on the user-interface thread.
//
// One object at a time, created and destroyed on the user-interface thread;
// destroying it gives the three signals their default action back.

#include <QObject>
#include <functional>

class QSocketNotifier;

class CStopSignals final : public QObject {
 public:
  explicit CStopSignals(std::function<void()> onStop, QObject* parent = nullptr);
  ~CStopSignals() override;
  Q_DISABLE_COPY_MOVE(CStopSignals)

  // False when the pipe or a handler could not be set up; the signals then
  // keep their default action.
  bool IsActive() const { return notifier_ != nullptr; }

 private:
  std::function<void()> onStop_;
  QSocketNotifier* notifier_ = nullptr;
};
