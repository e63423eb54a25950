/*
 * Answers HTTP requests by handing each one to a pool of worker threads and writing the reply back
 * on the server's own thread. The handler copies the request into a job, a worker computes the
 * reply with its own database connection, and a queued call returns it to the thread that owns the
 * socket. Until startWorkers succeeds there is no pool and requests are answered directly on the
 * server thread. TLS has to be set up before listening. Destruction joins the workers first,
 * because their jobs use the server's members.
 */
#include "server.h"

#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpSocket>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// An independent copy, since the QHttpServerRequest is only lent to the handler while the job may
// run later on another thread.
struct Request {
  bool post = false;
  QString path;
  QUrlQuery query;
  QByteArray body;
};

struct Reply {
  int status = 200;
  QByteArray contentType;
  QByteArray body;
};

// Registered pages come first, for any HTTP method, and whatever is not POST reaches them as
// "GET". For other paths a POST goes to the API, whose reply is sent with status 200 whatever its
// body says.
Reply Serve(ServiceContext& ctx, const MethodTable& table, const Request& r) {
  if (const PageFn* page = table.findPage(r.path)) {
    PageRequest pr{r.post ? QStringLiteral("POST") : QStringLiteral("GET"), r.path, r.query, r.body};
    try {
      const PageReply p = (*page)(ctx, pr);
      return {p.status, p.contentType, p.body};
    } catch (const std::exception& e) {
      return {500, "text/plain; charset=utf-8", QByteArray("服务器内部错误: ") + e.what()};
    }
  }
  if (!r.post) return {200, "text/plain; charset=utf-8", "vantrel-service: POST the signed form here\n"};
  return {200, "application/json; charset=utf-8", HandleApiBody(ctx, table, r.body)};
}

}  // namespace

// Threads that each own one database connection and take jobs in order.
class WorkerPool {
 public:
  using Job = std::function<void(ServiceContext&)>;

  // The settings are held by reference and shared by all the workers, so they must outlive the
  // pool and stay unchanged while it runs.
  WorkerPool(const QString& spec, ServiceConfig& config) : spec_(spec), config_(config) {}
  ~WorkerPool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Set under the lock, so that a worker about to wait cannot miss it. Jobs already queued are
      // still run before the joins return.
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  // Opens the connections one after another, waiting for each result, so the first failure is
  // reported and no further thread is started. Threads already running are left for the destructor
  // to join.
  bool start(int n, QString* error) {
    for (int i = 0; i < n; ++i) {
      std::promise<QString> opened;
      std::future<QString> result = opened.get_future();
      threads_.emplace_back([this, &opened] { run(opened); });
      const QString why = result.get();
      if (!why.isEmpty()) {
        if (error) *error = why;
        return false;
      }
    }
    return true;
  }

  int size() const { return int(threads_.size()); }

  void submit(Job job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  }

 private:
  void run(std::promise<QString>& opened) {
    std::unique_ptr<ServiceDb> db;
    try {
      // Opened on the thread that will use it, because a Qt SQL connection may be used only from
      // the thread that created it.
      db = std::make_unique<ServiceDb>(spec_);
    } catch (const std::exception& e) {
      opened.set_value(QString::fromUtf8(e.what()));
      return;
    }
    opened.set_value(QString());
    ServiceContext ctx{*db, config_};
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // The condition is tested before sleeping and after every wake-up, which covers jobs
        // queued before this thread waited as well as spurious wake-ups.
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping, nothing left
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      // Runs with the lock released, so other workers can take jobs meanwhile.
      job(ctx);
    }
  }

  QString spec_;
  ServiceConfig& config_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
};

ApiServer::ApiServer(ServiceContext& ctx, const MethodTable& table, QObject* parent)
    : QObject(parent), ctx_(ctx), table_(table), http_(std::make_unique<QHttpServer>()) {
  // No routes are registered on http_ here, so this handler receives the requests.
  http_->setMissingHandler([this](const QHttpServerRequest& req, QHttpServerResponder&& resp) {
    Request r{req.method() == QHttpServerRequest::Method::Post, req.url().path(), QUrlQuery(req.url()), req.body()};
    if (!pool_) {
      const Reply out = Serve(ctx_, table_, r);
      resp.write(out.body, out.contentType, static_cast<QHttpServerResponder::StatusCode>(out.status));
      return;
    }
    // The responder stays on this thread; a worker only computes the reply.
    auto responder = std::make_shared<std::unique_ptr<QHttpServerResponder>>(
        std::make_unique<QHttpServerResponder>(std::move(resp)));
    // Becomes null when the socket is deleted. It is tested only in the queued call, on the
    // socket's own thread, so the socket cannot vanish between test and write.
    QPointer<QTcpSocket> socket = (*responder)->socket();
    // The job is a std::function and must be copyable while the responder can only be moved, hence
    // the shared pointer around it.
    pool_->submit([this, r = std::move(r), responder, socket](ServiceContext& ctx) {
      const Reply out = Serve(ctx, table_, r);
      QMetaObject::invokeMethod(
          this,
          [responder, socket, out] {
            if (!socket) {
              // The caller hung up: the responder's socket is gone, so it
              // must not be touched again.
              (void)responder->release();
              return;
            }
            (*responder)->write(out.body, out.contentType, static_cast<QHttpServerResponder::StatusCode>(out.status));
            // Destroys the responder here, although the worker's job may still hold the shared
            // pointer; otherwise the last copy could be dropped on the worker's thread.
            responder->reset();
          },
          Qt::QueuedConnection);
    });
  });
}

ApiServer::~ApiServer() { pool_.reset(); }

// The pool is installed only once all its connections are open. On failure the local pool joins
// the threads it had started and pool_ stays empty.
bool ApiServer::startWorkers(int n, QString* error) {
  if (n <= 0) return true;
  auto pool = std::make_unique<WorkerPool>(ctx_.db.spec(), ctx_.config);
  if (!pool->start(n, error)) return false;
  pool_ = std::move(pool);
  return true;
}

int ApiServer::workers() const { return pool_ ? pool_->size() : 0; }

bool ApiServer::setupTls(const QString& certFile, const QString& keyFile, QString* error) {
  QFile cf(certFile), kf(keyFile);
  if (!cf.open(QIODevice::ReadOnly) || !kf.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("cannot read certificate or key file");
    return false;
  }
  const QSslCertificate cert(&cf, QSsl::Pem);
  // The key's type is not known beforehand: RSA is tried first, then EC, after rewinding the file
  // that the first attempt has read.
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
