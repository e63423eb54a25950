/*
 * Downloads a picture on its own thread and shows it in a label. LoadImageAsync counts the load
 * and starts the thread; run() collects the body in a local event loop, empties it on failure and
 * queues a lambda to the main thread, which lowers the count and builds the pixmap. The count is a
 * plain int, so LoadImageAsync has to be called on the main thread too.
 */
#include "ximage.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmap>
#include <atomic>

namespace {
std::atomic<int> g_timeoutMs{15000};
std::atomic<qint64> g_maxBytes{10 * 1024 * 1024};
int g_pending = 0;  // main thread only
}  // namespace

void TImageLoaderThread::SetLimits(int timeoutMs, qint64 maxBytes) {
  g_timeoutMs = timeoutMs;
  g_maxBytes = maxBytes;
}

int PendingImageLoads() { return g_pending; }

TImageLoaderThread::TImageLoaderThread(const QString& url, QLabel* image) : url_(url), image_(image) {
  connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TImageLoaderThread::run() {
  QByteArray body;
  bool good = false;
  {
    // Created inside run() so that it belongs to the worker thread, whose local loop delivers its
    // signals.
    QNetworkAccessManager nam;
    QNetworkRequest req{QUrl(url_)};
    req.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Mozilla/5.0 (compatible; fpweb)"));
    // Redirects are followed, but never from https to http.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setTransferTimeout(g_timeoutMs.load());
    QNetworkReply* reply = nam.get(req);
    QEventLoop loop;
    const qint64 cap = g_maxBytes.load();
    bool tooLarge = false;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
      body += reply->readAll();
      if (body.size() > cap) {
        tooLarge = true;
        reply->abort();
      }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that is already finished has sent its signal, and exec() would have nothing left to
    // end it.
    if (!reply->isFinished()) loop.exec();
    if (!tooLarge && reply->isOpen()) body += reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A reply without an HTTP status reads as 0 here and is judged by its error alone.
    good = !tooLarge && reply->error() == QNetworkReply::NoError && (status == 0 || (status >= 200 && status < 300));
    delete reply;
  }
  if (!good) body.clear();
  // The hand-over runs on the main thread; the label may be gone by then.
  QPointer<QLabel> target = image_;
  QMetaObject::invokeMethod(
      qApp,
      [target, body] {
        // Lowered before the checks, so failed loads and vanished labels are counted off too.
        --g_pending;
        if (!target || body.size() <= 10) return;
        QPixmap pm;
        if (pm.loadFromData(body)) target->setPixmap(pm);
      },
      Qt::QueuedConnection);
}

bool LoadImageAsync(const QString& url, QLabel* image) {
  if (url.trimmed().isEmpty()) return false;
  auto* t = new TImageLoaderThread(url.trimmed(), image);
  ++g_pending;
  t->start();
  return true;
}
