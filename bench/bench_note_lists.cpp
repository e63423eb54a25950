// Figures of the paged note reads on a stock book of 100 000 notes with 3
// lines each: the note list, the detail list and the arrears page, asked
// through the real client and service on loopback, beside the bare SQLite
// queries of the same page on the same database file.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "login_helper.h"
#include "service_fixture.h"
#include "u_data.h"
#include "xhttp.h"

namespace {

constexpr int kNotes = 100000;
constexpr int kLines = 3;

struct Seeded {
  ServiceFixture svc;
  QString fjzb, month, monthEnd;
  qint64 account = 0;
  bool ok = false;
};

QSqlDatabase Db(const QString& file) {
  const QString name = QStringLiteral("bench");
  QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name)
                                                 : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
  db.setDatabaseName(file);
  db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=20000"));
  db.open();
  return db;
}

// The notes go straight into the service's tables (the save path is not
// what is measured); one transaction.
Seeded& Book() {
  static Seeded r;
  static bool tried = false;
  if (tried) return r;
  tried = true;
  {
    if (!r.svc.start()) return r;
    QString err;
    if (!RegisterAndLogin(r.svc, QStringLiteral("benchlists01"), QStringLiteral("secret123"), &err)) return r;
    r.fjzb = sysmain->kufjzb;
    QSqlDatabase db = Db(r.svc.dbFile());
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT account_id FROM sessions WHERE token = ?"));
    q.addBindValue(sysmain->token);
    if (!q.exec() || !q.next()) return r;
    r.account = q.value(0).toLongLong();
    const QDate today = QDate::currentDate();
    db.transaction();
    QSqlQuery note(db), line(db);
    note.prepare(QStringLiteral("INSERT INTO kunote (account_id, fjzb, fno, ftype, fuser, f1, f2, f3, f28) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    line.prepare(QStringLiteral("INSERT INTO kunote_row (note_id, rowno, txt1, txt4, txt5, txt6) VALUES (?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < kNotes; ++i) {
      note.addBindValue(r.account);
      note.addBindValue(r.fjzb);
      note.addBindValue(QStringLiteral("KU%1").arg(i));
      note.addBindValue(i % 2 ? QStringLiteral("ck") : QStringLiteral("rk"));
      note.addBindValue(sysmain->suser);
      note.addBindValue(today.addDays(-(i % 365)).toString(Qt::ISODate));
      note.addBindValue(QStringLiteral("客户%1").arg(i % 500));
      note.addBindValue(QString::number(3 * (i % 100) + 0.5, 'f', 2));
      note.addBindValue(QStringLiteral("CK%1").arg(i));
      note.exec();
      const qint64 id = note.lastInsertId().toLongLong();
      for (int l = 0; l < kLines; ++l) {
        line.addBindValue(id);
        line.addBindValue(l);
        line.addBindValue(QStringLiteral("商品%1").arg((i + l) % 2000));
        line.addBindValue(QStringLiteral("1"));
        line.addBindValue(QString::number(i % 100));
        line.addBindValue(QString::number(i % 100));
        line.exec();
      }
    }
    db.commit();
    QSqlQuery(QStringLiteral("ANALYZE"), db);
    r.month = today.addDays(-30).toString(Qt::ISODate);
    r.monthEnd = today.toString(Qt::ISODate);
    r.ok = true;
  }
  return r;
}

QStringList Params(const QString& method, int page, const QStringList& extra = {}) {
  const Seeded& s = Book();
  if (method.contains(QLatin1String("Danspage")))
    return QStringList{method, QStringLiteral("page=%1").arg(page), QStringLiteral("perpage=20"),
                       QStringLiteral("xlike="), QStringLiteral("sdate=") + s.month, QStringLiteral("edate=") + s.monthEnd,
                       QStringLiteral("fs2z=ck"), QStringLiteral("xsort=0"), QStringLiteral("fjzb=") + s.fjzb}
           << QStringLiteral("token=") + sysmain->token;
  QStringList p{method, QStringLiteral("page=%1").arg(page), QStringLiteral("perpage=20"), QStringLiteral("fs2z=ck"),
                QStringLiteral("sdate=") + s.month, QStringLiteral("edate=") + s.monthEnd,
                QStringLiteral("fjzb=") + s.fjzb, QStringLiteral("xlike=")};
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
}

// The same page as bare SQL: the count and total, then the rows.
void Bare(benchmark::State& state, const QString& total, const QString& rows, bool withRange = true) {
  const Seeded& s = Book();
  if (!s.ok) {
    state.SkipWithError("service not seeded");
    return;
  }
  QSqlDatabase db = Db(s.svc.dbFile());
  int page = 1;
  for (auto _ : state) {
    for (const QString& sql : {total, rows.arg((page - 1) * 20)}) {
      QSqlQuery q(db);
      q.prepare(sql);
      q.addBindValue(s.account);
      q.addBindValue(s.fjzb);
      if (withRange) {
        q.addBindValue(s.month);
        q.addBindValue(s.monthEnd);
      }
      if (!q.exec()) {
        state.SkipWithError(qPrintable(q.lastError().text()));
        return;
      }
      while (q.next()) benchmark::DoNotOptimize(q.value(0));
    }
    page = page % 5 + 1;
  }
}

const QString kAmount = QStringLiteral("(CASE WHEN TRIM(f3) = '' THEN 0 ELSE CAST(TRIM(f3) AS REAL) END)");
const QString kNotesWhere = QStringLiteral(" WHERE account_id = ? AND fjzb = ? AND ftype = 'ck' AND f1 >= ? AND f1 <= ?");

void BM_NoteListService(benchmark::State& state) { ThroughService(state, QStringLiteral("s=Xkuf.getDanfPage")); }
void BM_NoteListBare(benchmark::State& state) {
  Bare(state, QStringLiteral("SELECT COUNT(*), SUM(") + kAmount + QStringLiteral(") FROM kunote") + kNotesWhere,
       QStringLiteral("SELECT * FROM kunote") + kNotesWhere + QStringLiteral(" ORDER BY f1 DESC, id DESC LIMIT 20 OFFSET %1"));
}
void BM_DetailListService(benchmark::State& state) { ThroughService(state, QStringLiteral("s=Xkuf.getDanspage")); }
void BM_DetailListBare(benchmark::State& state) {
  const QString from = QStringLiteral(
      " FROM kunote_row r JOIN kunote n ON n.id = r.note_id WHERE n.account_id = ? AND n.fjzb = ? AND n.ftype = 'ck' "
      "AND n.f1 >= ? AND n.f1 <= ?");
  Bare(state, QStringLiteral("SELECT COUNT(*), SUM(CAST(r.txt6 AS REAL))") + from,
       QStringLiteral("SELECT r.*, n.f1, n.f2, n.f28") + from +
           QStringLiteral(" ORDER BY n.f1 DESC, n.id DESC, r.rowno, r.id LIMIT 20 OFFSET %1"));
}
void BM_ArrearsService(benchmark::State& state) {
  ThroughService(state, QStringLiteral("s=Xkuqiankuan.getqiankPage"), {QStringLiteral("xzt=0")});
}
void BM_ArrearsBare(benchmark::State& state) {
  const QString grouped = QStringLiteral("SELECT TRIM(f2) AS name, COUNT(*) AS nc, SUM(") + kAmount +
                          QStringLiteral(") AS nm FROM kunote") + kNotesWhere + QStringLiteral(" GROUP BY name");
  Bare(state, QStringLiteral("SELECT COUNT(*), SUM(nm) FROM (") + grouped + QStringLiteral(")"),
       grouped + QStringLiteral(" ORDER BY name LIMIT 20 OFFSET %1"));
}

}  // namespace

BENCHMARK(BM_NoteListService)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_NoteListBare)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_DetailListService)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_DetailListBare)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_ArrearsService)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_ArrearsBare)->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Book();  // seeding is not measured
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
