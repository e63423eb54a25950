// Xzhangtao.*: the account books (sets) of an account, each a stock book
// ("ku") or a ledger book ("jzb") with its configuration texts.
#include <QDateTime>
#include <QSqlQuery>

#include "accounts.h"
#include "api.h"
#include "book_defaults.h"

namespace {

// The records of getListload and getDetail: id, name, kind, members, then
// the configuration texts of the kind, each a JSON document in a string.
Json bookRecord(QSqlQuery& q) {
  Json r = Json::object();
  r["fjzb"] = toStd(q.value(0).toString());
  r["fname"] = toStd(q.value(1).toString());
  const QString ftype = q.value(2).toString();
  r["ftype"] = toStd(ftype);
  r["fpeople"] = toStd(q.value(3).toString());
  for (const QString& slot : BookConfigSlotsOf(ftype)) {
    const int col = 4 + static_cast<int>(kBookConfigSlots.indexOf(slot));
    r[toStd(slot)] = toStd(q.value(col).toString());
  }
  return r;
}

const char* kBookColumns = "fjzb, fname, ftype, fpeople, fkuset, fckmob, frkmob, fjzbset, fsrmob, fzcmob";

// Every book the caller may use: all of the account for an administrator,
// otherwise those naming the caller among their members.
Json getListload(ApiCall& call) {
  const SessionInfo& s = call.user();
  QSqlQuery q = call.db().exec(
      QStringLiteral("SELECT %1 FROM books WHERE account_id = ? ORDER BY id").arg(QLatin1String(kBookColumns)),
      {s.accountId});
  Json list = Json::array();
  while (q.next()) {
    if (!s.isAdmin() && !IsSetMember(s.suser, q.value(3).toString())) continue;
    list.push_back(bookRecord(q));
  }
  return ApiOk(Json{{"list", list}}, QString());
}

}  // namespace

QStringList BookConfigSlotsOf(const QString& ftype) {
  // A stock book also keeps the templates of its receipts and payments.
  if (ftype == QLatin1String("ku"))
    return {QStringLiteral("fkuset"), QStringLiteral("fckmob"), QStringLiteral("frkmob"), QStringLiteral("fsrmob"),
            QStringLiteral("fzcmob")};
  if (ftype == QLatin1String("jzb"))
    return {QStringLiteral("fjzbset"), QStringLiteral("fsrmob"), QStringLiteral("fzcmob")};
  return {};
}

QString CreateBook(ServiceDb& db, qint64 accountId, const QString& fjzb, const QString& fname, const QString& ftype,
                   const QString& fpeople) {
  if (ftype != QLatin1String("ku") && ftype != QLatin1String("jzb")) throw ApiError(QStringLiteral("账套类型不正确"));
  if (fname.trimmed().isEmpty()) throw ApiError(QStringLiteral("请输入账套名称"));
  // Every note and entry kind starts with a printable template of its own
  // fields ("{}" would print an empty page).
  const bool stock = ftype == QLatin1String("ku");
  const Json stockConfig = stock ? DefaultStockBookConfig() : Json();
  const Json ledgerConfig = stock ? Json() : DefaultLedgerBookConfig();
  const QString fkuset = stock ? dumpJsonQ(stockConfig) : QString();
  const QString fjzbset = stock ? QString() : dumpJsonQ(ledgerConfig);
  const QString fckmob = stock ? dumpJsonQ(DefaultNoteTemplate(stockConfig, true)) : QString();
  const QString frkmob = stock ? dumpJsonQ(DefaultNoteTemplate(stockConfig, false)) : QString();
  // A stock book keeps its receipts' and payments' templates too; they print
  // the ledger titles, which start as the defaults.
  const Json entryTitles = stock ? DefaultLedgerBookConfig() : ledgerConfig;
  const QString fsrmob = dumpJsonQ(DefaultEntryTemplate(entryTitles, true, stock));
  const QString fzcmob = dumpJsonQ(DefaultEntryTemplate(entryTitles, false, stock));
  QString id = fjzb;
  db.transaction([&] {
    QSqlQuery q = db.exec(
        QStringLiteral("INSERT INTO books (account_id, fjzb, fname, ftype, fpeople, fkuset, fckmob, frkmob, fjzbset, "
                       "fsrmob, fzcmob, created) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {accountId, fjzb.isEmpty() ? QStringLiteral("new-") + RandomToken(16) : fjzb, fname, ftype, fpeople, fkuset,
         fckmob, frkmob, fjzbset, fsrmob, fzcmob, QDateTime::currentSecsSinceEpoch()});
    const qint64 rowId = db.lastInsertId(q);
    if (fjzb.isEmpty()) {
      // Numeric ids, unique in the whole table and so in the account.
      id = QString::number(rowId);
      db.exec(QStringLiteral("UPDATE books SET fjzb = ? WHERE id = ?"), {id, rowId});
    }
  });
  return id;
}

void CreateDefaultBooks(ServiceDb& db, qint64 accountId) {
  db.transaction([&] {
    CreateBook(db, accountId, QString::fromLatin1(kLedgerMainBook), QString::fromUtf8(kLedgerMainBookName),
               QStringLiteral("jzb"), QString());
    CreateBook(db, accountId, QString(), QStringLiteral("默认库存账套"), QStringLiteral("ku"), QString());
  });
}

// Demo books made before new books came with print templates get them now,
// built from each book's own field titles; a template saved since stays.
void SeedXzhangtaoDemo(ServiceContext& ctx) {
  const std::optional<UserRow> demo = FindUser(ctx.db, ctx.config.get(QStringLiteral("demo-user")));
  if (!demo) return;
  auto config = [](const QString& text, Json fallback) {
    Json j = parseJsonLenient(toStd(text));
    return j.is_object() ? j : fallback;
  };
  auto blank = [](const QString& t) { return t.trimmed().isEmpty() || t.trimmed() == QLatin1String("{}"); };
  struct Fill {
    qint64 id;
    const char* column;
    QString text;
  };
  std::vector<Fill> fills;
  QSqlQuery q =
      ctx.db.exec(QStringLiteral("SELECT id, ftype, fkuset, fjzbset, fckmob, frkmob, fsrmob, fzcmob FROM books "
                                 "WHERE account_id = ?"),
                  {demo->accountId});
  while (q.next()) {
    const qint64 id = q.value(0).toLongLong();
    if (q.value(1).toString() == QLatin1String("ku")) {
      const Json cfg = config(q.value(2).toString(), DefaultStockBookConfig());
      if (blank(q.value(4).toString())) fills.push_back({id, "fckmob", dumpJsonQ(DefaultNoteTemplate(cfg, true))});
      if (blank(q.value(5).toString())) fills.push_back({id, "frkmob", dumpJsonQ(DefaultNoteTemplate(cfg, false))});
      const Json titles = DefaultLedgerBookConfig();
      if (blank(q.value(6).toString()))
        fills.push_back({id, "fsrmob", dumpJsonQ(DefaultEntryTemplate(titles, true, true))});
      if (blank(q.value(7).toString()))
        fills.push_back({id, "fzcmob", dumpJsonQ(DefaultEntryTemplate(titles, false, true))});
    } else {
      const Json cfg = config(q.value(3).toString(), DefaultLedgerBookConfig());
      if (blank(q.value(6).toString())) fills.push_back({id, "fsrmob", dumpJsonQ(DefaultEntryTemplate(cfg, true))});
      if (blank(q.value(7).toString())) fills.push_back({id, "fzcmob", dumpJsonQ(DefaultEntryTemplate(cfg, false))});
    }
  }
  for (const Fill& f : fills)
    ctx.db.exec(QStringLiteral("UPDATE books SET %1 = ? WHERE id = ?").arg(QLatin1String(f.column)), {f.text, f.id});
}

void MigrateXzhangtao(ServiceDb& db) {
  db.migrate(QStringLiteral("xzhangtao"),
             {{QStringLiteral("CREATE TABLE books (id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL, "
                              "fjzb TEXT NOT NULL, fname TEXT NOT NULL, ftype TEXT NOT NULL, "
                              "fpeople TEXT NOT NULL DEFAULT '', "
                              "fkuset TEXT NOT NULL DEFAULT '', fckmob TEXT NOT NULL DEFAULT '', "
                              "frkmob TEXT NOT NULL DEFAULT '', fjzbset TEXT NOT NULL DEFAULT '', "
                              "fsrmob TEXT NOT NULL DEFAULT '', fzcmob TEXT NOT NULL DEFAULT '', "
                              "created INTEGER NOT NULL, UNIQUE (account_id, fjzb))")}});
}

void RegisterXzhangtaoMethods(MethodTable& t) { t.add(QStringLiteral("Xzhangtao.getListload"), getListload); }
