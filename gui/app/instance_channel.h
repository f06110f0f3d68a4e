#pragma once
// CInstanceChannel: how a second start of the program reaches the copy that
// runs already. The running copy listens on a local socket beside its
// instance lock, in the per-user runtime directory; a second start, which
// finds the lock held, asks it through the socket to show its window (out of
// the notification area, in front) and then ends.
//
// User-interface thread only; AskRunningCopyToShow needs a
// QCoreApplication.

#include <QLocalServer>
#include <QObject>
#include <QString>

class CInstanceChannel : public QObject {
  Q_OBJECT
 public:
  // The socket beside the instance lock.
  static QString SocketPath();
  // A second start: true once the running copy has taken the request.
  static bool AskRunningCopyToShow(int timeoutMs = 3000);

  explicit CInstanceChannel(QObject* parent = nullptr);
  // The running copy, holding the instance lock: a socket a copy that ended
  // without closing it left behind is replaced. False when it cannot listen.
  bool Listen();

 signals:
  void showRequested();

 private:
  void OnConnection();

  QLocalServer server_;
};
