#pragma once
// HTTP(S) front of the local service: POSTs at any path are API calls,
// registered page paths serve the service's own pages.
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <memory>

#include "api.h"

class QHttpServer;

class ApiServer : public QObject {
  Q_OBJECT
 public:
  ApiServer(ServiceContext& ctx, const MethodTable& table, QObject* parent = nullptr);
  ~ApiServer() override;

  // TLS from PEM files; false with a message when they cannot be read.
  bool setupTls(const QString& certFile, const QString& keyFile, QString* error);
  // Returns the port, 0 on failure.
  quint16 listen(const QHostAddress& address, quint16 port);
  bool tls() const { return tls_; }

 private:
  ServiceContext& ctx_;
  const MethodTable& table_;
  std::unique_ptr<QHttpServer> http_;
  bool tls_ = false;
};
