#include "frontend/qt/single_instance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace quill {

namespace {

constexpr int kWaitMilliseconds = 2000;

}  // namespace

SingleInstance::SingleInstance(InstancePaths paths)
    : paths_(std::move(paths)), lock_(QString::fromStdString(paths_.lock)) {
  // Held as long as the process lives; one left by a process that died is taken over.
  lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::Claim() {
  if (!lock_.tryLock(0)) {
    AskTheFirst();
    return false;
  }
  // A socket file left by a process that died is in the way; the lock makes it ours to remove.
  const QString socket = QString::fromStdString(paths_.socket);
  QLocalServer::removeServer(socket);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* later = server_->nextPendingConnection()) {
      later->deleteLater();
      emit raiseRequested();
    }
  });
  // Without the socket the window still works; a later start then only ends.
  server_->listen(socket);
  return true;
}

// The first may hold the lock and not listen yet: it is tried again until the bound.
void SingleInstance::AskTheFirst() {
  QLocalSocket socket;
  for (int waited = 0; waited < kWaitMilliseconds; waited += 100) {
    socket.connectToServer(QString::fromStdString(paths_.socket));
    if (socket.waitForConnected(100)) {
      socket.write("raise\n");
      socket.waitForBytesWritten(kWaitMilliseconds);
      socket.disconnectFromServer();
      return;
    }
    QThread::msleep(100);
  }
}

}  // namespace quill
