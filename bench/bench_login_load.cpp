// Note-insert latency of one user while others hammer the login with wrong
// passwords: idle, and with four threads of failed logins (each of a new,
// unknown name, which costs what a wrong password costs and is never
// throttled, so every attempt runs the full password hash). Posts go over
// plain blocking sockets from their own threads, signed as the client signs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QTcpSocket>
#include <QUrl>
#include <atomic>
#include <thread>
#include <vector>

#include "api_sign.h"
#include "login_helper.h"
#include "service_fixture.h"
#include "u_data.h"
#include "xhttp.h"

namespace {

struct Service {
  ServiceFixture svc;
  QString host, token, fjzb;
  quint16 port = 0;
  bool ok = false;
};

Service& Svc() {
  static Service s;
  static bool tried = false;
  if (tried) return s;
  tried = true;
  if (!s.svc.start()) return s;
  QString err;
  if (!RegisterAndLogin(s.svc, QStringLiteral("benchload01"), QStringLiteral("secret123"), &err)) return s;
  const QUrl url(s.svc.url());
  s.host = url.host();
  s.port = quint16(url.port());
  s.token = sysmain->token;
  s.fjzb = sysmain->kufjzb;
  s.ok = true;
  return s;
}

// One signed post over a fresh connection; the reply body ("" on failure).
QByteArray Post(const Service& s, QStringList lines) {
  lines = xhttp::SortParams(lines);
  lines << QStringLiteral("sign=") + xhttp::SignOf(lines);
  const QByteArray body = xhttp::EncodeBody(lines);
  QTcpSocket sock;
  sock.connectToHost(s.host, s.port);
  if (!sock.waitForConnected(5000)) return {};
  sock.write("POST / HTTP/1.1\r\nHost: " + s.host.toLatin1() +
             "\r\nContent-Type: application/x-www-form-urlencoded\r\nConnection: close\r\nContent-Length: " +
             QByteArray::number(body.size()) + "\r\n\r\n" + body);
  // Read the head, then as many bytes as it announces (the server may keep
  // the connection open).
  QByteArray reply;
  qsizetype at = -1, want = -1;
  while (sock.waitForReadyRead(30000)) {
    reply += sock.readAll();
    if (at < 0 && (at = reply.indexOf("\r\n\r\n")) >= 0) {
      const QByteArray head = reply.left(at).toLower();
      const qsizetype cl = head.indexOf("content-length:");
      want = cl < 0 ? -1 : head.mid(cl + 15, head.indexOf('\r', cl) - cl - 15).trimmed().toLongLong();
    }
    if (at >= 0 && want >= 0 && reply.size() - at - 4 >= want) break;
  }
  return at < 0 ? QByteArray() : reply.mid(at + 4);
}

void InsertNotes(benchmark::State& state, int loginThreads) {
  Service& s = Svc();
  if (!s.ok) {
    state.SkipWithError("service did not start");
    return;
  }
  std::atomic<bool> stop{false};
  std::atomic<long> logins{0};
  std::vector<std::thread> load;
  for (int t = 0; t < loginThreads; ++t)
    load.emplace_back([&, t] {
      const QString p = QString::fromLatin1(QCryptographicHash::hash("wrong", QCryptographicHash::Md5).toHex());
      for (long n = 0; !stop; ++n) {
        Post(s,
             {QStringLiteral("s=Xkuser.login"), QStringLiteral("ver=36"), QStringLiteral("u=nobody%1x%2").arg(t).arg(n),
              QStringLiteral("p=") + p, QStringLiteral("t=%1").arg(n)});
        ++logins;
      }
    });
  const QString header = QStringLiteral(R"({"f1":"2026-01-05","f2":"客户甲","f3":"3","f28":"NO1"})");
  const QString rows = QStringLiteral(R"([{"txt1":"螺丝","txt4":"2","txt5":"1.5","txt6":"3"}])");
  long n = 0;
  for (auto _ : state) {
    const QByteArray r =
        Post(s, {QStringLiteral("s=Xkuf.daninsert"), QStringLiteral("fjzb=") + s.fjzb, QStringLiteral("fs2z=ck"),
                 QStringLiteral("isprint=no"), QStringLiteral("jdataf=") + header, QStringLiteral("jdatas=") + rows,
                 QStringLiteral("token=") + s.token, QStringLiteral("t=%1").arg(++n)});
    if (!r.contains("\"code\":\"200\"")) {
      state.SkipWithError("insert failed");
      break;
    }
  }
  stop = true;
  for (std::thread& t : load) t.join();
  state.counters["failed_logins"] = double(logins);
}

void BM_NoteInsertIdle(benchmark::State& state) { InsertNotes(state, 0); }
void BM_NoteInsertUnderLoginLoad(benchmark::State& state) { InsertNotes(state, 4); }

}  // namespace

BENCHMARK(BM_NoteInsertIdle)->Unit(benchmark::kMillisecond)->Iterations(100)->UseRealTime();
BENCHMARK(BM_NoteInsertUnderLoginLoad)->Unit(benchmark::kMillisecond)->Iterations(100)->UseRealTime();

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
