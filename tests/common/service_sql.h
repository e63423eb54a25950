#pragma once
// Statements on the local service's own database (either engine), for
// the set-up and checks of tests that run against the real service.
#include <QDateTime>
#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "service_fixture.h"

struct ServiceSqlResult {
  bool ok = false;
  QVariant first;  // first column of the first row, when there is one
  QString error;
};

// Runs stmt over the connection of that name. Without binds it runs
// unprepared: PostgreSQL prepares no schema statement.
inline ServiceSqlResult RunServiceSql(const ServiceFixture& svc, const QString& connection, const QString& stmt,
                                      const QVariantList& binds = {}) {
  QSqlDatabase db = svc.openDatabase(connection);
  if (!db.isOpen() && !db.open()) return {false, {}, db.lastError().text()};
  QSqlQuery q(db);
  bool ran = false;
  if (binds.isEmpty()) {
    ran = q.exec(stmt);
  } else {
    q.prepare(stmt);
    for (const QVariant& v : binds) q.addBindValue(v);
    ran = q.exec();
  }
  if (!ran) return {false, {}, q.lastError().text()};
  return {true, q.next() ? q.value(0) : QVariant(), QString()};
}

// A session of another login of the account with these rights (userId as
// the sessions table keeps it); its token, empty when it was not stored.
inline QString AddServiceSession(const ServiceFixture& svc, const QString& connection, const QString& suser,
                                 qint64 userId, qint64 account, const QString& sauth) {
  const QString tok = QStringLiteral("tok") + suser + QString::number(QDateTime::currentMSecsSinceEpoch());
  const ServiceSqlResult r =
      RunServiceSql(svc, connection,
                    QStringLiteral("INSERT INTO sessions (token, user_id, suser, account_id, sauth, created, expires) "
                                   "VALUES (?, ?, ?, ?, ?, 0, 99999999999)"),
                    {tok, userId, suser, account, sauth});
  if (!r.ok) qWarning() << "session:" << r.error;
  return r.ok ? tok : QString();
}

// Lists suser among the people of the account's book fjzb.
inline bool AddBookMember(const ServiceFixture& svc, const QString& connection, const QString& suser, qint64 account,
                          const QString& fjzb) {
  const ServiceSqlResult r = RunServiceSql(
      svc, connection, QStringLiteral("UPDATE books SET fpeople = fpeople || ? WHERE account_id = ? AND fjzb = ?"),
      {suser + QStringLiteral(","), account, fjzb});
  if (!r.ok) qWarning() << "member:" << r.error;
  return r.ok;
}
