#include "server.h"

#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QSslCertificate>
#include <QSslKey>

ApiServer::ApiServer(ServiceContext& ctx, const MethodTable& table, QObject* parent)
    : QObject(parent), ctx_(ctx), table_(table), http_(std::make_unique<QHttpServer>()) {
  http_->setMissingHandler([this](const QHttpServerRequest& req, QHttpServerResponder&& resp) {
    const QString path = req.url().path();
    const bool isPost = req.method() == QHttpServerRequest::Method::Post;
    if (const PageFn* page = table_.findPage(path)) {
      PageRequest pr{isPost ? QStringLiteral("POST") : QStringLiteral("GET"), path, QUrlQuery(req.url()), req.body()};
      PageReply reply;
      try {
        reply = (*page)(ctx_, pr);
      } catch (const std::exception& e) {
        reply = PageReply{500, "text/plain; charset=utf-8", QByteArray("服务器内部错误: ") + e.what()};
      }
      resp.write(reply.body, reply.contentType, static_cast<QHttpServerResponder::StatusCode>(reply.status));
      return;
    }
    if (!isPost) {
      resp.write(QByteArray("vantrel-service: POST the signed form here\n"), "text/plain; charset=utf-8",
                 QHttpServerResponder::StatusCode::Ok);
      return;
    }
    const QByteArray out = HandleApiBody(ctx_, table_, req.body());
    resp.write(out, "application/json; charset=utf-8", QHttpServerResponder::StatusCode::Ok);
  });
}

ApiServer::~ApiServer() = default;

bool ApiServer::setupTls(const QString& certFile, const QString& keyFile, QString* error) {
  QFile cf(certFile), kf(keyFile);
  if (!cf.open(QIODevice::ReadOnly) || !kf.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("cannot read certificate or key file");
    return false;
  }
  const QSslCertificate cert(&cf, QSsl::Pem);
  QSslKey key(&kf, QSsl::Rsa, QSsl::Pem);
  if (key.isNull()) {
    kf.seek(0);
    key = QSslKey(&kf, QSsl::Ec, QSsl::Pem);
  }
  if (cert.isNull() || key.isNull()) {
    if (error) *error = QStringLiteral("certificate or key is not valid PEM");
    return false;
  }
  http_->sslSetup(cert, key);
  tls_ = true;
  return true;
}

quint16 ApiServer::listen(const QHostAddress& address, quint16 port) { return http_->listen(address, port); }
