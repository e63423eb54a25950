#pragma once
// A logged-in session against the real local service for the stock tests:
// registers an administrator, logs in, loads the stock book into sysmain,
// and can add sub-user sessions with chosen rights.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "dialogs.h"
#include "field_titles.h"
#include "login_helper.h"
#include "message_log.h"
#include "reply_json.h"
#include "service_fixture.h"
#include "service_sql.h"
#include "u_data.h"
#include "xhttp.h"

class StockEnv {
 public:
  inline static const QString kConnection = QStringLiteral("stockenv");
  ServiceFixture svc;
  QString token, suser, kufjzb;
  QTemporaryDir configDir;

  // Starts the service, registers and logs in an administrator and fills
  // the session (sysmain) with the stock book.
  bool start(QString* err) {
    qputenv("VANTREL_CONFIG_DIR", configDir.path().toUtf8());
    if (!svc.start()) {
      *err = svc.error();
      return false;
    }
    static int n = 0;
    suser = QStringLiteral("stockadm%1").arg(++n);
    if (!RegisterAndLogin(svc, suser, QStringLiteral("secret123"), err)) return false;
    token = sysmain->token;
    kufjzb = sysmain->kufjzb;
    if (kufjzb.isEmpty() || !sysmain->fkuset.is_object()) {
      *err = QStringLiteral("no stock book with a configuration");
      return false;
    }
    return true;
  }

  // Runs SQL on the service's database file (test set-up only).
  void sql(const QString& stmt, const QVariantList& binds = {}) {
    const ServiceSqlResult r = RunServiceSql(svc, kConnection, stmt, binds);
    QVERIFY2(r.ok, qPrintable(r.error));
  }
  QVariant scalar(const QString& stmt, const QVariantList& binds = {}) {
    return RunServiceSql(svc, kConnection, stmt, binds).first;
  }

  // A session of another user of the same account with these rights;
  // member says whether the stock book lists them among its people.
  QString subUserToken(const QString& name, const QString& sauth, bool member = true) {
    const qint64 account =
        scalar(QStringLiteral("SELECT account_id FROM sessions WHERE token = ?"), {token}).toLongLong();
    const QString tok = AddServiceSession(svc, kConnection, name, 9999, account, sauth);
    if (member) AddBookMember(svc, kConnection, name, account, kufjzb);
    return tok;
  }

  // Posts with the admin token unless tok is given.
  Json call(QStringList params, const QString& tok = QString()) {
    params << "token=" + (tok.isEmpty() ? token : tok) << "t=" + ApiTimestamp();
    xhttp::ResetDuplicateMemory();
    return ReplyJson(PostAndWait(params));
  }
};
