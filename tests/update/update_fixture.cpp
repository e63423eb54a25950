/*
 * Produces test data by running the openssl command and minizip in temporary directories, and
 * serves it over TLS. The directories vanish when each function returns, so results are read back
 * and handed out as bytes. The server keeps its certificate for clients to trust and answers from
 * the routes table, which a test may fill after start.
 */
#include "update_fixture.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <minizip/zip.h>

#include "signature_check.h"

namespace {
// A failure or a run of over 30 seconds only logs a warning; the caller then gets whatever was
// printed, possibly nothing.
QByteArray RunOpenssl(const QStringList& args, const QString& dir) {
  QProcess p;
  p.setWorkingDirectory(dir);
  p.start(QStringLiteral("openssl"), args);
  if (!p.waitForFinished(30000) || p.exitCode() != 0)
    qWarning() << "openssl failed" << args << p.readAllStandardError();
  return p.readAllStandardOutput();
}
QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

TestKeys MakeKeys(const char* kind) {
  QTemporaryDir d;
  if (QByteArray(kind) == "rsa")
    RunOpenssl({"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", "k.pem"}, d.path());
  else RunOpenssl({"genpkey", "-algorithm", "ed25519", "-out", "k.pem"}, d.path());
  const QByteArray der = RunOpenssl({"pkey", "-in", "k.pem", "-pubout", "-outform", "DER"}, d.path());
  return {ReadFile(d.filePath("k.pem")), der.toBase64()};
}

QByteArray ProbeProgram(qint64 size, char fill) {
  QByteArray b = ReadFile(QStringLiteral(UPD_PROBE));
  // A probe of 50000 bytes asked for at 204800 gets 154800 fill bytes at its end; a larger one is
  // returned whole, so size is a minimum.
  if (b.size() < size) b.append(QByteArray(size - b.size(), fill));
  return b;
}

void WriteSigned(const QString& path, const QByteArray& data, const QByteArray& privatePem) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(data);
  f.close();
  QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
  // Without a key no signature is written, and one already beside the file is left in place.
  if (privatePem.isEmpty()) return;
  QFile s(SignatureFileOf(path));
  QVERIFY(s.open(QIODevice::WriteOnly | QIODevice::Truncate));
  s.write(SignDetached(data, privatePem));
}

QByteArray MakeZip(const QList<std::pair<QString, QByteArray>>& entries) {
  QTemporaryDir d;
  const QByteArray path = QFile::encodeName(d.filePath("p.zip"));
  zipFile z = zipOpen64(path.constData(), APPEND_STATUS_CREATE);
  for (const auto& [name, data] : entries) {
    zip_fileinfo zi{};
    zipOpenNewFileInZip64(z, name.toUtf8().constData(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                          Z_DEFAULT_COMPRESSION, 1);
    zipWriteInFileInZip(z, data.constData(), unsigned(data.size()));
    zipCloseFileInZip(z);
  }
  // Writes the central directory, so the file is a readable zip only after this call.
  zipClose(z, nullptr);
  return ReadFile(d.filePath("p.zip"));
}

TlsTestServer::TlsTestServer(QObject* parent) : QSslServer(parent) {
  QTemporaryDir d;
  RunOpenssl(
      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", "key.pem",
       "-out", "cert.pem", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
      d.path());
  cert_ = QSslCertificate(ReadFile(d.filePath("cert.pem")));
  key_ = QSslKey(ReadFile(d.filePath("key.pem")), QSsl::Ec);
  QSslConfiguration c = QSslConfiguration::defaultConfiguration();
  c.setLocalCertificate(cert_);
  c.setPrivateKey(key_);
  c.setPeerVerifyMode(QSslSocket::VerifyNone);
  setSslConfiguration(c);
  connect(this, &QTcpServer::pendingConnectionAvailable, this, [this] {
    while (hasPendingConnections()) {
      auto* s = qobject_cast<QSslSocket*>(nextPendingConnection());
      if (!s) continue;
      connect(s, &QSslSocket::readyRead, s, [this, s] { answer(s); });
      connect(s, &QSslSocket::disconnected, s, &QObject::deleteLater);
      // The request may have arrived before readyRead was connected, so the socket is read once
      // here as well.
      answer(s);
    }
  });
}

// Port 0 lets the system pick a free port, so url gives a usable address only after this.
bool TlsTestServer::start() { return listen(QHostAddress::LocalHost, 0); }

QString TlsTestServer::url(const QString& path) const {
  return QStringLiteral("https://127.0.0.1:%1%2").arg(serverPort()).arg(path);
}

void TlsTestServer::answer(QSslSocket* s) {
  // A request can come in pieces, so its bytes gather in a property of the socket until a blank
  // line ends the headers.
  QByteArray buf = s->property("buf").toByteArray() + s->readAll();
  s->setProperty("buf", buf);
  const qsizetype end = buf.indexOf("\r\n\r\n");
  if (end < 0 || s->property("done").toBool()) return;
  s->setProperty("done", true);
  // From "GET /a HTTP/1.1" the second word, /a, becomes the key looked up in routes.
  const QList<QByteArray> line = buf.left(buf.indexOf("\r\n")).split(' ');
  const QByteArray path = line.value(1);
  requested << path;
  const Route r = routes.value(path, Route{"404 Not Found", "no such file", {}, false});
  QByteArray head = "HTTP/1.1 " + r.status + "\r\nConnection: close\r\n" + r.extraHeaders;
  // Without the length, the client can tell the end of the body only by the close below.
  if (!r.noLength) head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
  s->write(head + "\r\n" + r.body);
  s->disconnectFromHost();
}
