#pragma once
// A logged-in administrator against the real local service, with helpers
// for module records and bills.
#include "../accounts/accounts_env.h"

class ModuleEnv : public AccountsEnv {
 public:
  // A module of the administrator's account, made by copying the seed
  // module of a fresh "one" record inserted directly.
  QString newModule(const QString& title, const QString& kind = QStringLiteral("one"),
                    const QString& members = QString(), const QString& mjson = QStringLiteral("{}"),
                    const QString& admin = QString()) {
    static int n = 0;
    const QString id = QStringLiteral("Mtest%1x%2").arg(++n).arg(QDateTime::currentMSecsSinceEpoch());
    sql(QStringLiteral("INSERT INTO modules (account_id, mjzb, mtitle, mclass, mbtn, musers, madmin, mtype, mjson, "
                       "mprint, created) VALUES (?, ?, ?, '测试', '开单', ?, ?, ?, ?, '', 0)"),
        {accountOf(token), id, title, members.isEmpty() ? suser + QLatin1Char(',') : members,
         admin.isEmpty() ? suser : admin, kind, mjson});
    return id;
  }
  qint64 billCount(const QString& fjzb) {
    return scalar(QStringLiteral("SELECT COUNT(*) FROM danone_bills WHERE fjzb = ?"), {fjzb}).toLongLong();
  }
  QString billValue(const QString& fjzb, const QString& slot, int nth = 0) {
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT %1 FROM danone_bills WHERE fjzb = ? ORDER BY id LIMIT 1 OFFSET ?").arg(slot));
    q.addBindValue(fjzb);
    q.addBindValue(nth);
    if (!q.exec() || !q.next()) return QStringLiteral("<none>");
    return q.value(0).toString();
  }
};
