#pragma once
// A logged-in administrator against the real local service, with direct
// access to the service's database for set-up and checks.
#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "dialogs.h"
#include "login_helper.h"
#include "message_log.h"
#include "reply_json.h"
#include "service_fixture.h"
#include "service_sql.h"
#include "u_data.h"
#include "wait_idle.h"
#include "xhttp.h"

class AccountsEnv {
 public:
  inline static const QString kConnection = QStringLiteral("accountsenv");
  ServiceFixture svc;
  QString token, suser, password = QStringLiteral("secret123");
  QTemporaryDir configDir;

  bool start(const QString& user, QString* err) {
    qputenv("VANTREL_CONFIG_DIR", configDir.path().toUtf8());
    if (!svc.start()) {
      *err = svc.error();
      return false;
    }
    suser = user;
    if (!RegisterAndLogin(svc, suser, password, err)) return false;
    token = sysmain->token;
    return true;
  }

  // Posts with the administrator's token unless tok is given.
  Json call(QStringList params, const QString& tok = QString()) {
    params << "token=" + (tok.isEmpty() ? token : tok) << "t=" + ApiTimestamp();
    return ReplyJson(PostAndWait(params));
  }

  // A token of a user who logs in the way the program does.
  QString loginToken(const QString& user, const QString& pass) {
    const QString md5 =
        QString::fromLatin1(QCryptographicHash::hash(pass.trimmed().toUtf8(), QCryptographicHash::Md5).toHex());
    const Json r = ReplyJson(PostAndWait({"s=Xkuser.login", "ver=36", "u=" + user, "p=" + md5, "token="}));
    return CodeOf(r) == "200" ? JsonValueAsText(r["data"], "token") : QString();
  }

  // Registers another administrator account; returns its token.
  QString otherAccount(const QString& user) {
    const Json r = ReplyJson(PostAndWait(
        {"s=Xkuser.xreg", "u=" + user, "p=" + password, "e=" + user + "@example.com", "qd=pc32", "token="}));
    if (CodeOf(r) != "200") return QString();
    return loginToken(user, password);
  }

  QSqlDatabase db() {
    QSqlDatabase d = svc.openDatabase(kConnection);
    d.open();
    return d;
  }
  bool sql(const QString& stmt, const QVariantList& binds = {}) {
    const ServiceSqlResult r = RunServiceSql(svc, kConnection, stmt, binds);
    if (!r.ok) qWarning() << r.error;
    return r.ok;
  }
  QVariant scalar(const QString& stmt, const QVariantList& binds = {}) {
    return RunServiceSql(svc, kConnection, stmt, binds).first;
  }
  qint64 accountOf(const QString& tok) {
    return scalar(QStringLiteral("SELECT account_id FROM sessions WHERE token = ?"), {tok}).toLongLong();
  }

  // The sets of the caller's account, as the list returns them.
  Json sets(const QString& tok = QString()) { return call({"s=Xzhangtao.getListLite"}, tok)["data"]["list"]; }
  Json setById(const QString& id, const QString& tok = QString()) {
    for (const Json& s : sets(tok))
      if (toQ(s.value("fjzb", "")) == id) return s;
    return Json();
  }
  // Creates a set; returns its id.
  QString newSet(const QString& name, const QString& kind, const QString& people = QString()) {
    const Json r = call({"s=Xzhangtao.insert", "fname=" + name, "ftype=" + kind, "fpeople=" + people});
    return CodeOf(r) == "200" ? JsonValueAsText(r["data"], "fjzb") : QString();
  }
  // Creates a sub-user; returns its id.
  qint64 newUser(const QString& user, const QString& pass, const QString& codes = QStringLiteral("0,1")) {
    const Json r = call({"s=Xkuser.useradd", "sid=0", "u=" + user, "a=" + codes, "n=" + user, "p=" + pass});
    return CodeOf(r) == "200" ? r["data"].value("id", qint64(0)) : 0;
  }
};
