#include "xhttp.h"

#include "api_sign.h"

#include <QDateTime>
#include <QLocale>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

std::function<qint64()> g_wall;
int g_connectMs = 8000;
int g_ioMs = 20000;
int g_pending = 0;

// One caller of a request in flight: the one that sent it, or a later
// caller of the identical request that waits for the same reply.
struct Waiter {
  QPointer<QObject> receiver;
  bool hadReceiver = false;
  ApiProgress onProgress;
  ApiHandler onDone;
  bool started = false;  // "star" reported
};

// Identical requests share one trip to the service: a double
// click sends a write once, and a dialog reopened at once still gets its
// list (main thread only).
struct Flight {
  std::vector<Waiter> waiters;
  bool finished = false;
};
QHash<QString, std::shared_ptr<Flight>> g_inFlight;

QNetworkAccessManager* nam() {
  static QNetworkAccessManager* m = [] {
    auto* n = new QNetworkAccessManager();
    n->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    return n;
  }();
  return m;
}

void callProgress(const ApiProgress& p, const char* action) {
  if (!p) return;
  try {
    p(QString::fromLatin1(action));
  } catch (...) {
  }
}

void handOver(const QPointer<QObject>& receiver, bool hadReceiver, const ApiHandler& onDone, const QString& text) {
  if (!onDone) return;
  if (hadReceiver && receiver.isNull()) return;  // its form is gone
  try {
    onDone(text);
  } catch (...) {
  }
}

void startWaiter(Waiter& w) {
  if (w.started) return;
  w.started = true;
  callProgress(w.onProgress, "star");
}

// Reports the reply to every caller in the order they asked; a transport
// failure hands the envelope before "end", a reply after it.
void finishFlight(const QString& key, const std::shared_ptr<Flight>& flight, const QString& text,
                  bool transportFailed) {
  flight->finished = true;
  // Forgotten first, so a handler asking the same again sends anew.
  auto it = g_inFlight.find(key);
  if (it != g_inFlight.end() && it.value() == flight) g_inFlight.erase(it);
  std::vector<Waiter> waiters = std::move(flight->waiters);
  g_pending -= int(waiters.size());
  for (Waiter& w : waiters) {
    startWaiter(w);
    if (transportFailed) {
      handOver(w.receiver, w.hadReceiver, w.onDone, text);
      callProgress(w.onProgress, "end");
    } else {
      callProgress(w.onProgress, "end");
      handOver(w.receiver, w.hadReceiver, w.onDone, text);
    }
  }
}

}  // namespace

namespace xhttp {

void SetWallClock(std::function<qint64()> w) { g_wall = std::move(w); }
void SetTimeouts(int c, int io) {
  g_connectMs = c;
  g_ioMs = io;
}
void SetTickSource(std::function<qint64()>) {}
void ResetDuplicateMemory() {}
int PendingRequests() { return g_pending; }

QStringList SortParams(const QStringList& params) { return apisign::SortLines(params); }
QString SignOf(const QStringList& sorted) { return apisign::SignOfSorted(sorted); }
QByteArray PercentEncode(const QString& text) { return apisign::PercentEncode(text); }

QByteArray EncodeBody(const QStringList& lines) { return apisign::FormBody(lines); }

QString Envelope1001() {
  return QStringLiteral("{\"ret\": 404,\"data\": {},\"msg\": \"你的网络可能开小差了，请检查一下网络是否稳定1001\"}");
}
QString Envelope1009() {
  return QStringLiteral("{\"ret\": 404,\"data\": {},\"msg\": \"你的网络可能开小差了，请检查一下网络1009\"}");
}

QString EnvelopeHttpStatus(int status) {
  return QStringLiteral("{\"ret\": 404,\"data\": {},\"msg\": \"服务器返回错误码 %1\"}").arg(status);
}

QString DecodeEscapes(const QString& text) {
  if (!text.contains(QLatin1String("\\u"))) return text;
  Json j = parseJsonLenient(text.toStdString());
  if (j.is_discarded()) return text;
  return dumpJsonQ(j);
}

QString ReplyTextFromBytes(const QByteArray& bytes) {
  QByteArray b = bytes;
  if (b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
  const QString text = QString::fromUtf8(b);
  // Too deep a reply could not be read safely by any handler.
  if (!text.startsWith(QLatin1String("{\"ret\"")) || !text.endsWith(QLatin1Char('}')) ||
      !jsonDepthWithin(b.toStdString()))
    return Envelope1001();
  return DecodeEscapes(text);
}

QList<QPair<QByteArray, QByteArray>> FixedHeaders() {
  return {
      {"content-type", "application/x-www-form-urlencoded; charset=UTF-8"},
      {"Connection", "keep-alive"},
      {"User-Agent", "winapi"},
      {"Accept", "application/json,"},
      {"Accept-Charset", "UTF-8"},
      {"Accept-Language", "zh-cn,zh;q=0.5"},
  };
}

}  // namespace xhttp

QString ApiTimestamp() {
  const qint64 ms = g_wall ? g_wall() : QDateTime::currentMSecsSinceEpoch();
  return QString::number(ms / 1000);
}

bool PostApiRequest(const QString& url, const QStringList& headers, const QStringList& params, ApiProgress onProgress,
                    QObject* receiver, ApiHandler onDone) {
  QStringList copy = xhttp::SortParams(params);
  const QString sign = xhttp::SignOf(copy);
  copy << QStringLiteral("sign=") + sign;

  Waiter me{QPointer<QObject>(receiver), receiver != nullptr, std::move(onProgress), std::move(onDone)};
  const QByteArray body = xhttp::EncodeBody(copy);
  // The same request is the same form (keys and values, not only the sign)
  // to the same address.
  const QString key =
      url + QLatin1Char('\n') + headers.join(QLatin1Char('\n')) + QLatin1Char('\n') + QString::fromLatin1(body);
  if (auto it = g_inFlight.find(key); it != g_inFlight.end()) {
    const std::shared_ptr<Flight> flight = it.value();
    // The same form asking again while its request is out (a double
    // click): its reply is on the way, nothing more to do.
    if (receiver)
      for (const Waiter& w : flight->waiters)
        if (w.hadReceiver && w.receiver == receiver) return false;
    // Anyone else gets the same reply.
    flight->waiters.push_back(std::move(me));
    ++g_pending;
    const size_t index = flight->waiters.size() - 1;
    QTimer::singleShot(0, nam(), [flight, index] {
      if (!flight->finished && index < flight->waiters.size()) startWaiter(flight->waiters[index]);
    });
    return true;
  }

  auto flight = std::make_shared<Flight>();
  flight->waiters.push_back(std::move(me));
  g_inFlight.insert(key, flight);
  ++g_pending;

  // Started from the event loop, like a worker thread that reports "star"
  // once it runs.
  QTimer::singleShot(0, nam(), [=]() {
    if (!flight->waiters.empty()) startWaiter(flight->waiters.front());
    QNetworkRequest req{QUrl(url)};
    for (const auto& [k, v] : xhttp::FixedHeaders()) req.setRawHeader(k, v);
    for (const QString& h : headers) {
      const int eq = h.indexOf(QLatin1Char('='));
      if (eq > 0) req.setRawHeader(h.left(eq).toUtf8(), h.mid(eq + 1).toUtf8());
    }
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setTransferTimeout(g_ioMs);
    QNetworkReply* reply = nam()->post(req, body);

    // Connect time-out: until the request is on the wire.
    auto* connectTimer = new QTimer(reply);
    connectTimer->setSingleShot(true);
    QObject::connect(connectTimer, &QTimer::timeout, reply, [reply] { reply->abort(); });
    QObject::connect(reply, &QNetworkReply::requestSent, connectTimer, &QTimer::stop);
    connectTimer->start(g_connectMs);

    QObject::connect(reply, &QNetworkReply::finished, reply, [=]() {
      reply->deleteLater();
      const bool gotHttpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
      // An HTTP error status still carries a body that the reply check judges;
      // only transport failures (no status) are the "1009" case.
      if (reply->error() != QNetworkReply::NoError && !gotHttpStatus) {
        finishFlight(key, flight, xhttp::Envelope1009(), true);
        return;
      }
      const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      QString text = xhttp::ReplyTextFromBytes(reply->readAll());
      // The service answered, only not with an envelope: say so rather than
      // blame the network.
      if (status >= 400 && text == xhttp::Envelope1001()) text = xhttp::EnvelopeHttpStatus(status);
      finishFlight(key, flight, text, false);
    });
  });
  return true;
}

bool ParseJsonObject(const QString& text, Json& obj) {
  Json j = parseJsonLenient(text.toStdString());
  if (j.is_discarded() || !j.is_object()) {
    obj = Json();
    return false;
  }
  obj = std::move(j);
  return true;
}

QString JsonValueAsText(const Json* obj, const std::string& name, const QString& def) {
  if (!obj || !obj->is_object()) return def;
  auto it = obj->find(name);
  if (it == obj->end()) return def;
  const Json& v = *it;
  if (v.is_string()) return toQ(v.get<std::string>());
  if (v.is_boolean()) return v.get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
  if (v.is_number_integer()) {
    if (v.is_number_unsigned()) return QString::number(v.get<quint64>());
    return QString::number(v.get<qint64>());
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18) return QString::number(static_cast<qint64>(d));
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
  }
  return def;
}
