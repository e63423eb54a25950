#pragma once
// Shared pieces of the self-updater tests: keys, signed program files, zip
// packages and a loopback HTTPS server with fixed routes.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QString>
#include <utility>

struct TestKeys {
  QByteArray privatePem;
  QByteArray publicB64;  // Base64 DER, as the setting holds it
};
// "ed25519" or "rsa".
TestKeys MakeKeys(const char* kind = "ed25519");

// A copy of the probe program padded to size bytes with fill.
QByteArray ProbeProgram(qint64 size, char fill);
// Writes data to path and, when key is given, path + ".sig".
void WriteSigned(const QString& path, const QByteArray& data, const QByteArray& privatePem);
// A zip of (entry name, bytes).
QByteArray MakeZip(const QList<std::pair<QString, QByteArray>>& entries);

class TlsTestServer : public QSslServer {
  Q_OBJECT
 public:
  struct Route {
    QByteArray status = "200 OK";
    QByteArray body;
    QByteArray extraHeaders;  // "Name: value\r\n" lines
    bool noLength = false;    // close-delimited body
  };
  explicit TlsTestServer(QObject* parent = nullptr);
  bool start();
  QString url(const QString& path) const;
  QSslCertificate certificate() const { return cert_; }
  QHash<QByteArray, Route> routes;
  QList<QByteArray> requested;

 private:
  void answer(QSslSocket* s);
  QSslCertificate cert_;
  QSslKey key_;
};
