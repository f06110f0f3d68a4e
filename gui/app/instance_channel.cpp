/*
 * Implements both ends of a one-line exchange over a local socket that only the user can open: a
 * second copy writes "show" and waits for "ok", while the running copy emits showRequested for
 * each matching request line and replies before disconnecting.
 */
#include "app/instance_channel.h"

#include <QLocalSocket>

#include "util/single_instance.h"

namespace {
const QByteArray kShowRequest = QByteArrayLiteral("show\n");
const QByteArray kTaken = QByteArrayLiteral("ok\n");
constexpr qint64 kMaxRequest = 64;
}  // namespace

QString CInstanceChannel::SocketPath() {
  return QString::fromStdString(CSingleInstanceLock::LockPath().string()) +
         QStringLiteral(".socket");
}

bool CInstanceChannel::AskRunningCopyToShow(int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(SocketPath());
  if (!socket.waitForConnected(timeoutMs)) return false;
  socket.write(kShowRequest);
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  // A timeout on any wait, including a server that closes without replying, reports failure.
  while (socket.bytesAvailable() < kTaken.size()) {
    if (!socket.waitForReadyRead(timeoutMs)) return false;
  }
  return socket.readAll().startsWith(kTaken);
}

CInstanceChannel::CInstanceChannel(QObject* parent) : QObject(parent) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &CInstanceChannel::OnConnection);
}

bool CInstanceChannel::Listen() {
  // Only the holder of the instance lock gets here, so a socket file at the
  // path belongs to a copy that is gone.
  QLocalServer::removeServer(SocketPath());
  return server_.listen(SocketPath());
}

void CInstanceChannel::OnConnection() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      // A partial line waits for more data, but a client that sends over 64 bytes without a
      // newline is cut off.
      if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxRequest) socket->abort();
        return;
      }
      const QByteArray request = socket->readLine(kMaxRequest);
      if (request == kShowRequest) {
        emit showRequested();
        socket->write(kTaken);
      }
      // Any complete line, matching or not, ends the connection; the disconnected signal then
      // deletes the socket.
      socket->disconnectFromServer();
    });
  }
}
