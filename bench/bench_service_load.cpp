// 50 clients at once against the real service, each sending its next
// request as soon as its last reply came: mixed reads (note list pages),
// writes (new stock notes) and logins (the password hash is the slow part),
// on 1 worker and on several. Prints throughput and the 50th/99th
// percentile latency of each run.
//
//   VANTREL_LOAD_SECONDS  time per run (default 5)
//   VANTREL_TEST_PG_URL_FILE  run on PostgreSQL (scripts/test_pg.sh)
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

#include "accounts.h"
#include "api_sign.h"
#include "json.h"
#include "service_fixture.h"
#include "storage.h"
#include "test_database.h"

namespace {

constexpr int kClients = 50;

// The time is appended before signing, so it is among the lines handed to the signer.
QByteArray SignedBody(QStringList lines) {
  return apisign::SignedFormBody(lines << QStringLiteral("t=%1").arg(QDateTime::currentSecsSinceEpoch()));
}

// Result of one run. latencies holds every finished request, failed ones included, and stays empty
// when the service did not start.
struct Run {
  double seconds = 0;
  std::vector<double> latencies;  // ms
  int failures = 0;
};

struct Client {
  std::unique_ptr<QNetworkAccessManager> net;
  QElapsedTimer sent;
  int n = 0;
};

// Starts a service with the given number of workers, prepares an account and a session in its
// database, then lets all clients post until the time is up. Everything on the client side runs in
// this thread's event loop.
Run Load(int workers, double seconds) {
  Run run;
  ServiceFixture svc;
  if (!svc.start({QStringLiteral("--workers"), QString::number(workers)})) {
    qWarning("%s", qPrintable(svc.error()));
    return run;
  }
  QString token, fjzb;
  {
    // The block closes this connection before the load begins; only token and fjzb are carried out
    // of it.
    ServiceDb db(svc.dbFile());
    const qint64 userId = CreateAccountWithAdmin(db, QStringLiteral("loadadmin1"), QStringLiteral("secret123"),
                                                 QStringLiteral("load@example.com"));
    const auto user = FindUserById(db, userId);
    // The session is written directly, so reads and writes need no login first. All clients share
    // this one token.
    token = CreateSession(db, userId, user->suser, user->accountId, kAdminRights);
    fjzb = db.scalar(QStringLiteral("SELECT fjzb FROM books WHERE account_id = ? AND ftype = 'ku'"), {user->accountId})
               .toString();
  }
  const QString url = svc.url();
  const QString digest = ClientPasswordDigest(QStringLiteral("secret123"));
  auto request = [&](int i) -> QByteArray {
    // Of every 20 requests, kind 0 is a login, 1 to 5 are new notes and 6 to 19 are list pages.
    // Request 43 has kind 3 and so inserts a note.
    const int kind = i % 20;
    if (kind == 0)  // one in twenty: a login
      return SignedBody({QStringLiteral("s=Xkuser.login"), QStringLiteral("u=loadadmin1"),
                         QStringLiteral("p=") + digest, QStringLiteral("qd=pc32")});
    if (kind < 6) {  // a quarter: a new note
      const Json head{{"f1", "2026-05-01"},
                      {"f2", "客户" + std::to_string(i % 50)},
                      {"f3", "10.5"},
                      {"f28", "N" + std::to_string(i)}};
      const Json rows = Json::array({Json{{"txt1", "螺栓"}, {"txt4", "2"}, {"txt5", "5.25"}, {"txt6", "10.5"}}});
      return SignedBody({QStringLiteral("s=Xkuf.daninsert"), QStringLiteral("fjzb=") + fjzb, QStringLiteral("fs2z=ck"),
                         QStringLiteral("isprint=no"), QStringLiteral("jdataf=") + dumpJsonQ(head),
                         QStringLiteral("jdatas=") + dumpJsonQ(rows), QStringLiteral("token=") + token});
    }
    // Pages cycle from 1 to 5: request 46 asks for page 2.
    return SignedBody({QStringLiteral("s=Xkuf.getDanfPage"), QStringLiteral("fjzb=") + fjzb, QStringLiteral("fs2z=ck"),
                       QStringLiteral("page=%1").arg(i % 5 + 1), QStringLiteral("perpage=20"),
                       QStringLiteral("token=") + token});
  };

  // Sized once and not changed afterwards, because the reply handlers keep pointers to its
  // elements.
  std::vector<Client> clients(kClients);
  QElapsedTimer clock;
  clock.start();
  // counter numbers the requests across all clients, and open counts the clients still sending.
  // Plain ints are enough, as one thread touches them.
  int counter = 0, open = 0;
  QEventLoop loop;
  // Captures itself by reference in order to send again from the reply handler. The locals it uses
  // stay alive because loop.exec() returns only after the last client has stopped.
  std::function<void(Client&)> send = [&](Client& c) {
    // The limit is checked before a send, not during one: requests under way still finish and are
    // counted, so a run lasts a little longer than asked.
    if (clock.elapsed() >= seconds * 1000) {
      if (--open == 0) loop.quit();
      return;
    }
    QNetworkRequest req{QUrl(url)};
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // Started before the body is built, so the latency includes building and signing it.
    c.sent.start();
    QNetworkReply* reply = c.net->post(req, request(counter++));
    QObject::connect(reply, &QNetworkReply::finished, [&, reply, cp = &c] {
      run.latencies.push_back(cp->sent.nsecsElapsed() / 1e6);
      const QByteArray body = reply->readAll();
      // A refusal can arrive in a successful HTTP reply, so the code in the body is checked as
      // well.
      if (reply->error() != QNetworkReply::NoError || !body.contains("\"code\":\"200\"")) ++run.failures;
      // The reply is still emitting its signal here, so it must not be deleted at once.
      reply->deleteLater();
      send(*cp);
    });
  };
  for (Client& c : clients) {
    // One manager per client, since a single QNetworkAccessManager limits its parallel connections
    // to a host and would queue most of the 50.
    c.net = std::make_unique<QNetworkAccessManager>();
    ++open;
    send(c);
  }
  loop.exec();
  run.seconds = clock.elapsed() / 1000.0;
  return run;
}

// Takes a copy because it sorts. With 10 values, p = 0.50 picks index 5, the sixth smallest; the
// min keeps p = 1 inside the vector.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void BM_MixedLoad(benchmark::State& state) {
  const int workers = int(state.range(0));
  bool ok = false;
  const int secs = qEnvironmentVariableIntValue("VANTREL_LOAD_SECONDS", &ok);
  for (auto _ : state) {
    // An unset, non-numeric, zero or negative setting falls back to 5 seconds.
    const Run r = Load(workers, ok && secs > 0 ? secs : 5);
    if (r.latencies.empty()) {
      state.SkipWithError("no replies");
      return;
    }
    state.counters["req_per_s"] = double(r.latencies.size()) / r.seconds;
    state.counters["p50_ms"] = Percentile(r.latencies, 0.50);
    state.counters["p99_ms"] = Percentile(r.latencies, 0.99);
    state.counters["failures"] = r.failures;
  }
  state.SetLabel(TestOnPostgres() ? "postgresql" : "sqlite");
}

}  // namespace

// The argument is the worker count. One iteration is one whole run of fixed length, so the
// counters carry the result, not the benchmark's own time.
BENCHMARK(BM_MixedLoad)->Arg(1)->Arg(4)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
