#pragma once
// The stock tests' logged-in session, with the ledger's additions: the
// current set "sys" as the general ledger's book and sub-users that are
// members of it.
#include "../stock/stock_env.h"

class LedgerEnv : public StockEnv {
 public:
  // A sub-user with these rights, member of the ledger book "sys" and of
  // the stock book.
  QString ledgerUser(const QString& name, const QString& sauth) {
    const QString tok = subUserToken(name, sauth, true);
    const qint64 account =
        scalar(QStringLiteral("SELECT account_id FROM sessions WHERE token = ?"), {token}).toLongLong();
    AddBookMember(svc, kConnection, name, account, QStringLiteral("sys"));
    return tok;
  }

  // A ledger entry through the service; returns its "fno" (empty on refusal).
  QString addEntry(const Json& header, const QString& tok = QString(), Json* reply = nullptr) {
    const Json r = call({"s=Xdanf.daninsert", "fjzb=sys", "fname=x", "isprint=no", "jdataf=" + dumpJsonQ(header)}, tok);
    if (reply) *reply = r;
    const QString id = CodeOf(r) == "200" ? JsonValueAsText(r["data"], "id") : QString();
    if (id.isEmpty()) return {};
    return scalar(QStringLiteral("SELECT fno FROM ledger_entries WHERE id = ?"), {id.toLongLong()}).toString();
  }

  Json page(QStringList extra) {
    QStringList p{"s=Xdanf.getDanfPage",
                  "fjzb=sys",
                  "page=1",
                  "perpage=20",
                  "fs2z=全部",
                  "sdate=",
                  "edate=",
                  "xlike=",
                  "xsort=0"};
    for (const QString& e : extra) {
      const QString key = e.section('=', 0, 0) + "=";
      for (QString& line : p)
        if (line.startsWith(key)) line = e;
      if (!p.contains(e)) p << e;
    }
    return call(p);
  }
};

inline Json Entry(const QString& f1, const QString& f2, const QString& f3, const QString& f27) {
  return Json{{"f28", "JZ1"}, {"f1", toStd(f1)}, {"f2", toStd(f2)}, {"f3", toStd(f3)}, {"f27", toStd(f27)}};
}
