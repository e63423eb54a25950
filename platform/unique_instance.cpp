/*
 * Marks a running instance by listening on a per-user local socket. serveName first probes for a
 * live listener, and only when none answers clears the old socket and listens itself.
 */
#include "unique_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <unistd.h>

// Defined here because QLocalServer is only declared in the header and unique_ptr needs the full
// type to delete it.
InstanceChannel::InstanceChannel() = default;
InstanceChannel::~InstanceChannel() {
  if (server_) server_->close();
}

// Also creates the folder and limits it to its owner, so even a probe through isServed has this
// effect.
QString InstanceChannel::socketPath(const QString& name) {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath() + QStringLiteral("/vantrel-") + QString::number(getuid());
  QDir().mkpath(dir);
  QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return dir + QLatin1Char('/') + name;
}

bool InstanceChannel::isServed(const QString& name) {
  QLocalSocket probe;
  probe.connectToServer(socketPath(name));
  const bool up = probe.waitForConnected(500);
  if (up) probe.disconnectFromServer();  // a second start sends nothing
  return up;
}

InstanceChannel::Serve InstanceChannel::serveName(const QString& name, QString* why) {
  // An active server answers Serving whatever name is passed.
  if (server_ && server_->isListening()) return Serve::Serving;
  // Must precede removeServer, which would otherwise delete the socket of a live instance.
  if (isServed(name)) return Serve::OtherInstance;
  const QString path = socketPath(name);
  QLocalServer::removeServer(path);  // stale socket of a killed process
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(path)) {
    if (why) *why = path + QStringLiteral(": ") + server_->errorString();
    // Leaves serving() false and lets a later call try again.
    server_.reset();
    return Serve::Unavailable;
  }
  // Connections are accepted and dropped: nobody talks on this channel.
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [s = server_.get()] {
    while (QLocalSocket* c = s->nextPendingConnection()) c->deleteLater();
  });
  return Serve::Serving;
}

bool InstanceChannel::serving() const { return server_ && server_->isListening(); }
