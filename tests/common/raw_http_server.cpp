/*
 * Gathers each socket's bytes until a whole request is in, records it and sends the configured
 * reply. Pending bytes sit in the socket's "buf" property, so connections do not mix. A stalled
 * server still records requests but leaves the socket open and silent.
 */
#include "raw_http_server.h"

RawHttpServer::RawHttpServer(QObject* parent) : QTcpServer(parent) {
  connect(this, &QTcpServer::newConnection, this, &RawHttpServer::onConnection);
}

bool RawHttpServer::start() { return listen(QHostAddress::LocalHost, 0); }

QString RawHttpServer::url() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(serverPort()); }

void RawHttpServer::setReply(const QByteArray& body, const QByteArray& status, const QByteArray& contentType) {
  body_ = body;
  status_ = status;
  type_ = contentType;
}

void RawHttpServer::onConnection() {
  while (QTcpSocket* s = nextPendingConnection()) {
    s->setProperty("buf", QByteArray());
    connect(s, &QTcpSocket::readyRead, this, [this, s] { tryAnswer(s); });
    connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
  }
}

void RawHttpServer::tryAnswer(QTcpSocket* s) {
  QByteArray buf = s->property("buf").toByteArray() + s->readAll();
  s->setProperty("buf", buf);
  const qsizetype end = buf.indexOf("\r\n\r\n");
  if (end < 0) return;
  const QByteArray head = buf.left(end);
  qsizetype len = 0;
  for (const QByteArray& line : head.split('\n')) {
    if (line.toLower().startsWith("content-length:")) len = line.mid(15).trimmed().toLongLong();
  }
  // A body may arrive in later reads. With end at 100 and a length of 20, nothing is recorded
  // until 124 bytes are in. Without a length header the body counts as empty.
  if (buf.size() < end + 4 + len) return;
  received.append({head, buf.mid(end + 4, len)});
  s->setProperty("buf", buf.mid(end + 4 + len));
  if (stall_) return;
  QByteArray out = "HTTP/1.1 " + status_ + "\r\nContent-Type: " + type_ +
                   "\r\nContent-Length: " + QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_;
  s->write(out);
  s->disconnectFromHost();
}
