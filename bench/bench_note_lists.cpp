// Figures of the paged note reads on one stock book: the note list, the
// detail list, the arrears page and the statistics, asked through the real
// client and service on loopback, beside the bare query of each (the SQL the
// service runs, on its own connection to the same database), and one
// loopback round trip of a trivial method.
//
//   VANTREL_BENCH_NOTES  notes in the book (default 100 000), 3 lines each,
//                        dated over the last 365 days; the pages ask for the
//                        last 30 days, as the list pages open.
//   VANTREL_TEST_PG_URL_FILE  the address file of a PostgreSQL server
//                        (scripts/test_pg.sh): the service and the bare
//                        queries then run on PostgreSQL instead of SQLite.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>

#include "login_helper.h"
#include "numeric_slots.h"
#include "service_fixture.h"
#include "storage.h"
#include "u_data.h"
#include "xhttp.h"

namespace {

constexpr int kLines = 3;

int Notes() {
  bool ok = false;
  const int n = qEnvironmentVariableIntValue("VANTREL_BENCH_NOTES", &ok);
  return ok && n > 0 ? n : 100000;
}

struct Seeded {
  ServiceFixture svc;
  std::unique_ptr<ServiceDb> bare;
  QString fjzb, month, monthEnd;
  qint64 account = 0;
  bool ok = false;
};

// The notes go straight into the service's tables, texts and numbers as
// the writers store them (the save path is not what is measured).
void Seed(Seeded& r, int notes) {
  ServiceDb& db = *r.bare;
  db.exec(QStringLiteral("CREATE TABLE bench_days (d INTEGER PRIMARY KEY, day TEXT NOT NULL)"));
  const QDate today = QDate::currentDate();
  db.transaction([&] {
    for (int d = 0; d < 365; ++d)
      db.exec(QStringLiteral("INSERT INTO bench_days (d, day) VALUES (?, ?)"),
              {d, today.addDays(-d).toString(Qt::ISODate)});
    db.exec(
        QStringLiteral("INSERT INTO kunote (account_id, fjzb, fno, ftype, fuser, f1, f2, f3, f3_n, f28) "
                       "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < ?) "
                       "SELECT ?, ?, 'KU' || i, CASE WHEN i % 2 = 1 THEN 'ck' ELSE 'rk' END, ?, "
                       "(SELECT day FROM bench_days WHERE d = i % 365), '客户' || (i % 500), (3 * (i % 100)) || '.5', "
                       "3 * (i % 100) + 0.5, 'CK' || i FROM s"),
        {notes - 1, r.account, r.fjzb, sysmain->suser});
    db.exec(QStringLiteral("INSERT INTO kunote_row (note_id, rowno, txt1, txt4, txt4_n, txt5, txt5_n, txt6, txt6_n) "
                           "WITH RECURSIVE l(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM l WHERE k < ?) "
                           "SELECT n.id, l.k, '商品' || ((n.id + l.k) % 2000), '1', 1, '' || (n.id % 100), n.id % 100, "
                           "'' || (n.id % 100), n.id % 100 FROM kunote n, l WHERE n.account_id = ? AND n.fjzb = ?"),
            {kLines - 1, r.account, r.fjzb});
    StoreNoteLineTotals(db, 0);
    // A receipt for every tenth note, for the arrears.
    db.exec(QStringLiteral("INSERT INTO ledger_entries (account_id, fjzb, fno, f27, f1, f2, f3, f3_n) "
                           "SELECT account_id, fjzb, 'JZ' || id, 'xssr', f1, f2, f3, f3_n FROM kunote "
                           "WHERE account_id = ? AND fjzb = ? AND ftype = 'ck' AND id % 10 = 1"),
            {r.account, r.fjzb});
  });
  // PostgreSQL's index-only scans want the visibility map autovacuum
  // would have written by then.
  db.exec(db.postgres() ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));
}

Seeded& Book() {
  static Seeded r;
  static bool tried = false;
  if (tried) return r;
  tried = true;
  if (!r.svc.start()) {
    qWarning("%s", qPrintable(r.svc.error()));
    return r;
  }
  QString err;
  if (!RegisterAndLogin(r.svc, QStringLiteral("benchlists01"), QStringLiteral("secret123"), &err)) {
    qWarning("%s", qPrintable(err));
    return r;
  }
  r.fjzb = sysmain->kufjzb;
  try {
    r.bare = std::make_unique<ServiceDb>(r.svc.dbFile());
    r.account = r.bare->scalar(QStringLiteral("SELECT account_id FROM sessions WHERE token = ?"), {sysmain->token})
                    .toLongLong();
    Seed(r, Notes());
  } catch (const std::exception& e) {
    qWarning("seeding: %s", e.what());
    return r;
  }
  const QDate today = QDate::currentDate();
  r.month = today.addDays(-30).toString(Qt::ISODate);
  r.monthEnd = today.toString(Qt::ISODate);
  r.ok = true;
  return r;
}

QStringList Params(const QString& method, int page, const QStringList& extra = {}) {
  const Seeded& s = Book();
  QStringList p{method,
                QStringLiteral("page=%1").arg(page),
                QStringLiteral("perpage=20"),
                QStringLiteral("fs2z=ck"),
                QStringLiteral("sdate=") + s.month,
                QStringLiteral("edate=") + s.monthEnd,
                QStringLiteral("fjzb=") + s.fjzb,
                QStringLiteral("xlike=")};
  return p << extra << QStringLiteral("xsort=0") << QStringLiteral("token=") + sysmain->token;
}

void ThroughService(benchmark::State& state, const QString& method, const QStringList& extra = {}) {
  if (!Book().ok) {
    state.SkipWithError("service not seeded");
    return;
  }
  int page = 1;
  for (auto _ : state) {
    xhttp::ResetDuplicateMemory();
    const QString reply = PostAndWait(Params(method, page, extra) << QStringLiteral("t=") + ApiTimestamp());
    if (!reply.contains(QLatin1String("\"code\":\"200\""))) {
      state.SkipWithError(qPrintable(reply.left(200)));
      return;
    }
    page = page % 5 + 1;
  }
  state.SetLabel(Book().bare->postgres() ? "postgresql" : "sqlite");
}

// The same page as bare SQL: each statement with the book, the kind and
// the range bound, "%1" the page's offset.
void Bare(benchmark::State& state, const QStringList& statements, bool withEntries = false) {
  Seeded& s = Book();
  if (!s.ok) {
    state.SkipWithError("service not seeded");
    return;
  }
  int page = 1;
  for (auto _ : state) {
    for (const QString& sql : statements) {
      try {
        const QString text = sql.contains(QLatin1String("%1")) ? sql.arg((page - 1) * 20) : sql;
        QVariantList binds{s.account, s.fjzb, QStringLiteral("ck"), s.month, s.monthEnd};
        if (withEntries) binds << s.account << s.fjzb << QStringLiteral("xssr") << s.month << s.monthEnd;
        QSqlQuery q = s.bare->exec(text, binds);
        while (q.next()) benchmark::DoNotOptimize(q.value(0));
      } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
      }
    }
    page = page % 5 + 1;
  }
  state.SetLabel(s.bare->postgres() ? "postgresql" : "sqlite");
}

const QString kNotesWhere = QStringLiteral(" WHERE account_id = ? AND fjzb = ? AND ftype = ? AND f1 >= ? AND f1 <= ?");
const QString kRowsFrom = QStringLiteral(
    " FROM kunote_row r JOIN kunote n ON n.id = r.note_id WHERE n.account_id = ? AND n.fjzb = ? AND n.ftype = ? "
    "AND n.f1 >= ? AND n.f1 <= ?");

void BM_RoundTrip(benchmark::State& state) {
  if (!Book().ok) {
    state.SkipWithError("service not seeded");
    return;
  }
  for (auto _ : state) {
    xhttp::ResetDuplicateMemory();
    const QString reply = PostAndWait({QStringLiteral("s=site.getloginhtml"), QStringLiteral("qd=pc32")});
    if (reply.isEmpty()) state.SkipWithError("no reply");
  }
}

void BM_NoteListService(benchmark::State& state) { ThroughService(state, QStringLiteral("s=Xkuf.getDanfPage")); }
void BM_NoteListBare(benchmark::State& state) {
  Bare(state, {QStringLiteral("SELECT COUNT(*), COALESCE(SUM(f3_n), 0) FROM kunote") + kNotesWhere,
               QStringLiteral("SELECT * FROM kunote") + kNotesWhere +
                   QStringLiteral(" ORDER BY f1 DESC, id DESC LIMIT 20 OFFSET %1")});
}
void BM_DetailListService(benchmark::State& state) { ThroughService(state, QStringLiteral("s=Xkuf.getDanspage")); }
void BM_DetailListBare(benchmark::State& state) {
  Bare(state,
       {QStringLiteral("SELECT COALESCE(SUM(rows_n), 0), COALESCE(SUM(rows_txt6_n), 0) FROM kunote") + kNotesWhere,
        QStringLiteral("SELECT r.*, n.f1, n.f2, n.f28") + kRowsFrom +
            QStringLiteral(" ORDER BY n.f1 DESC, n.id DESC, r.rowno ASC, r.id ASC LIMIT 20 OFFSET %1")});
}
void BM_ArrearsService(benchmark::State& state) {
  ThroughService(state, QStringLiteral("s=Xkuqiankuan.getqiankPage"), {QStringLiteral("xzt=0")});
}
void BM_ArrearsBare(benchmark::State& state) {
  // The service's query: notes and receipts of each counterpart.
  const QString grouped =
      QStringLiteral(
          "SELECT name, SUM(nc) AS nc, SUM(nm) AS nm, SUM(ec) AS ec, SUM(em) AS em FROM ("
          "SELECT TRIM(f2) AS name, 1 AS nc, f3_n AS nm, 0 AS ec, 0 AS em FROM kunote") +
      kNotesWhere +
      QStringLiteral(
          " UNION ALL SELECT TRIM(f2) AS name, 0 AS nc, 0 AS nm, 1 AS ec, f3_n AS em FROM ledger_entries "
          "WHERE account_id = ? AND fjzb = ? AND f27 = ? AND f1 >= ? AND f1 <= ?) u WHERE name <> '' GROUP BY name");
  Bare(state,
       {QStringLiteral("SELECT name, nc, nm, ec, em, COUNT(*) OVER (), SUM(nm - em) OVER () FROM (") + grouped +
        QStringLiteral(") g ORDER BY name ASC LIMIT 20 OFFSET %1")},
       true);
}
void BM_StatisticsService(benchmark::State& state) {
  ThroughService(state, QStringLiteral("s=Xkuf.gettongji"), {QStringLiteral("xgroup=txt1")});
}
void BM_StatisticsBare(benchmark::State& state) {
  Bare(state, {QStringLiteral("SELECT r.txt1, SUM(r.txt4_n), SUM(r.txt6_n)") + kRowsFrom +
               QStringLiteral(" AND TRIM(r.txt1) <> '' AND TRIM(r.txt4) <> '' GROUP BY 1")});
}

}  // namespace

BENCHMARK(BM_RoundTrip)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_NoteListService)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_NoteListBare)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_DetailListService)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_DetailListBare)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_ArrearsService)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ArrearsBare)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StatisticsService)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StatisticsBare)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Book();  // seeding is not measured
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
