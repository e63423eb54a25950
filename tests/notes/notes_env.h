#pragma once
// The note tests' session: the real local service, an administrator
// logged in through the real client (sysmain filled with the stock book),
// direct SQL on the service's database for set-up, and extra sessions of
// the same account with chosen rights.
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include "dialogs.h"
#include "login_helper.h"
#include "message_log.h"
#include "reply_json.h"
#include "service_fixture.h"
#include "service_sql.h"
#include "u_data.h"
#include "xhttp.h"

struct NotesEnv {
  inline static const QString kConnection = QStringLiteral("notesenv");
  ServiceFixture svc;
  QString adminToken;

  bool start(QString* err) {
    if (!svc.start()) {
      *err = svc.error();
      return false;
    }
    static int n = 0;
    const QString user = QStringLiteral("noteadm%1x%2").arg(QCoreApplication::applicationPid()).arg(++n);
    if (!RegisterAndLogin(svc, user, QStringLiteral("secret123"), err)) return false;
    adminToken = sysmain->token;
    return !sysmain->kufjzb.isEmpty() || (*err = QStringLiteral("no stock book"), false);
  }

  // One statement on the service's database; the value of the first
  // column of the first row when there is one.
  QVariant sql(const QString& stmt, const QVariantList& binds = {}) {
    const ServiceSqlResult r = RunServiceSql(svc, kConnection, stmt, binds);
    if (!r.ok) qWarning() << "sql:" << r.error;
    return r.first;
  }

  qint64 accountId() {
    return sql(QStringLiteral("SELECT account_id FROM sessions WHERE token = ?"), {adminToken}).toLongLong();
  }

  // A session of another login of the account, member of the stock book.
  QString sessionFor(const QString& suser, const QString& sauth) {
    const QString tok = AddServiceSession(svc, kConnection, suser, 0, accountId(), sauth);
    AddBookMember(svc, kConnection, suser, accountId(), sysmain->kufjzb);
    return tok;
  }
};

// A date as the notes and the requests write it.
inline QString Day(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
