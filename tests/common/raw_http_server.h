#pragma once
// A loopback HTTP server that answers every request with fixed raw bytes
// (or never answers), recording what it received. For client tests that
// need replies a real service would never send.
#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

class RawHttpServer : public QTcpServer {
  Q_OBJECT
 public:
  struct Received {
    QByteArray head;  // request line and headers
    QByteArray body;
  };

  explicit RawHttpServer(QObject* parent = nullptr);
  bool start();
  QString url() const;

  // Reply body for the following requests; status line defaults to 200.
  void setReply(const QByteArray& body, const QByteArray& status = "200 OK",
                const QByteArray& contentType = "application/json");
  // Accept, read, never answer.
  void setStall(bool stall) { stall_ = stall; }

  QList<Received> received;

 private:
  void onConnection();
  void tryAnswer(QTcpSocket* s);
  QByteArray body_ = "{\"ret\":200,\"msg\":\"\",\"data\":{\"code\":\"200\",\"msg\":\"\"}}";
  QByteArray status_ = "200 OK";
  QByteArray type_ = "application/json";
  bool stall_ = false;
};
