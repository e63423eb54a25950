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
#include "u_data.h"
#include "xhttp.h"

class StockEnv {
 public:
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
    const QString conn = QStringLiteral("stockenv");
    {
      QSqlDatabase db = svc.openDatabase(conn);
      QVERIFY(db.open());
      QSqlQuery q(db);
      q.prepare(stmt);
      for (const QVariant& v : binds) q.addBindValue(v);
      QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
  }
  QVariant scalar(const QString& stmt, const QVariantList& binds = {}) {
    const QString conn = QStringLiteral("stockenv");
    QSqlDatabase db = svc.openDatabase(conn);
    db.open();
    QSqlQuery q(db);
    q.prepare(stmt);
    for (const QVariant& v : binds) q.addBindValue(v);
    if (!q.exec() || !q.next()) return {};
    return q.value(0);
  }

  // A session of another user of the same account with these rights;
  // member says whether the stock book lists them among its people.
  QString subUserToken(const QString& name, const QString& sauth, bool member = true) {
    const qint64 account = scalar(QStringLiteral("SELECT account_id FROM sessions WHERE token = ?"), {token}).toLongLong();
    const QString tok = QStringLiteral("tok") + name + QString::number(QDateTime::currentMSecsSinceEpoch());
    sql(QStringLiteral("INSERT INTO sessions (token, user_id, suser, account_id, sauth, created, expires) "
                       "VALUES (?, 9999, ?, ?, ?, 0, 99999999999)"),
        {tok, name, account, sauth});
    if (member)
      sql(QStringLiteral("UPDATE books SET fpeople = fpeople || ? WHERE account_id = ? AND fjzb = ?"),
          {name + ",", account, kufjzb});
    return tok;
  }

  // Posts with the admin token unless tok is given.
  Json call(QStringList params, const QString& tok = QString()) {
    params << "token=" + (tok.isEmpty() ? token : tok) << "t=" + ApiTimestamp();
    xhttp::ResetDuplicateMemory();
    return ReplyJson(PostAndWait(params));
  }
};
