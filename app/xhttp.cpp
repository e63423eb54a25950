#include "xhttp.h"

#include "api_sign.h"

#include <QDateTime>
#include <QLocale>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::function<qint64()> g_tick;
std::function<qint64()> g_wall;
int g_connectMs = 8000;
int g_ioMs = 20000;
int g_pending = 0;

// Duplicate-drop memory (main thread only).
QString g_lastSign;
qint64 g_lastTick = 0;

qint64 nowTick() {
  if (g_tick) return g_tick();
  static QElapsedTimer t = [] { QElapsedTimer e; e.start(); return e; }();
  return t.elapsed();
}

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
  try { p(QString::fromLatin1(action)); } catch (...) {}
}

void handOver(const QPointer<QObject>& receiver, bool hadReceiver, const ApiHandler& onDone,
              const QString& text) {
  if (!onDone) return;
  if (hadReceiver && receiver.isNull()) return;  // its form is gone
  try { onDone(text); } catch (...) {}
}

}  // namespace

namespace xhttp {

void SetTickSource(std::function<qint64()> t) { g_tick = std::move(t); }
void SetWallClock(std::function<qint64()> w) { g_wall = std::move(w); }
void SetTimeouts(int c, int io) { g_connectMs = c; g_ioMs = io; }
void ResetDuplicateMemory() { g_lastSign.clear(); g_lastTick = 0; }
int PendingRequests() { return g_pending; }

QStringList SortParams(const QStringList& params) { return apisign::SortLines(params); }
QString SignOf(const QStringList& sorted) { return apisign::SignOfSorted(sorted); }
QByteArray PercentEncode(const QString& text) { return apisign::PercentEncode(text); }

QByteArray EncodeBody(const QStringList& lines) {
  QByteArray body;
  for (const QString& line : lines) {
    const int eq = line.indexOf(QLatin1Char('='));
    const QString key = eq >= 0 ? line.left(eq) : line;
    if (key.isEmpty()) continue;
    const QString value = eq >= 0 ? line.mid(eq + 1) : QString();
    if (!body.isEmpty()) body += '&';
    body += PercentEncode(key) + '=' + PercentEncode(value);
  }
  return body;
}

QString Envelope1001() {
  return QStringLiteral("{\"ret\": 404,\"data\": {},\"msg\": \"你的网络可能开小差了，请检查一下网络是否稳定1001\"}");
}
QString Envelope1009() {
  return QStringLiteral("{\"ret\": 404,\"data\": {},\"msg\": \"你的网络可能开小差了，请检查一下网络1009\"}");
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

void PostApiRequest(const QString& url, const QStringList& headers, const QStringList& params,
                    ApiProgress onProgress, QObject* receiver, ApiHandler onDone) {
  const qint64 tick = nowTick();
  QStringList copy = xhttp::SortParams(params);
  const QString sign = xhttp::SignOf(copy);
  copy << QStringLiteral("sign=") + sign;

  if (sign == g_lastSign && tick - g_lastTick < 1000) {
    callProgress(onProgress, "end");
    return;
  }
  g_lastSign = sign;
  g_lastTick = tick;

  const QByteArray body = xhttp::EncodeBody(copy);
  const QPointer<QObject> guard(receiver);
  const bool hadReceiver = receiver != nullptr;
  ++g_pending;

  // Started from the event loop, like a worker thread that reports "star"
  // once it runs.
  QTimer::singleShot(0, nam(), [=]() {
    callProgress(onProgress, "star");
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
      --g_pending;
      const bool gotHttpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
      // An HTTP error status still carries a body that the reply check judges;
      // only transport failures (no status) are the "1009" case.
      if (reply->error() != QNetworkReply::NoError && !gotHttpStatus) {
        handOver(guard, hadReceiver, onDone, xhttp::Envelope1009());
        callProgress(onProgress, "end");
        return;
      }
      const QString text = xhttp::ReplyTextFromBytes(reply->readAll());
      callProgress(onProgress, "end");
      handOver(guard, hadReceiver, onDone, text);
    });
  });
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
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18)
      return QString::number(static_cast<qint64>(d));
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
  }
  return def;
}

bool CheckApiReply(const Json* reply, const Json*& data, QString& msg) {
  data = nullptr;
  msg.clear();
  if (!reply || !reply->is_object()) {
    msg = QStringLiteral("网络返回数据异常");
    return false;
  }
  if (JsonValueAsText(reply, "ret") != QLatin1String("200")) {
    msg = JsonValueAsText(reply, "msg", QStringLiteral("服务器返回异常"));
    return false;
  }
  auto it = reply->find("data");
  if (it == reply->end() || !it->is_object()) {
    msg = QStringLiteral("服务器返回数据不完整");
    return false;
  }
  data = &*it;
  if (JsonValueAsText(data, "code") != QLatin1String("200")) {
    msg = JsonValueAsText(data, "msg", QStringLiteral("操作失败"));
    return false;
  }
  return true;
}
