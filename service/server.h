#pragma once
// HTTP(S) front of the local service: POSTs at any path are API calls,
// registered page paths serve the service's own pages. Requests run on a
// pool of worker threads, each with its own database connection, so one
// slow request (a login's hash, a large export) holds no other user; the
// sockets stay on the thread that owns the server.
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <memory>

#include "api.h"

class QHttpServer;
class WorkerPool;

class ApiServer : public QObject {
  Q_OBJECT
 public:
  // workers 0 serves every request on the calling thread with ctx.
  ApiServer(ServiceContext& ctx, const MethodTable& table, QObject* parent = nullptr);
  ~ApiServer() override;

  // Starts n worker threads, each opening the database ctx.db names;
  // false with a message when one cannot.
  bool startWorkers(int n, QString* error);
  int workers() const;

  // TLS from PEM files; false with a message when they cannot be read.
  bool setupTls(const QString& certFile, const QString& keyFile, QString* error);
  // Returns the port, 0 on failure.
  quint16 listen(const QHostAddress& address, quint16 port);
  bool tls() const { return tls_; }

 private:
  ServiceContext& ctx_;
  const MethodTable& table_;
  std::unique_ptr<QHttpServer> http_;
  std::unique_ptr<WorkerPool> pool_;
  bool tls_ = false;
};
