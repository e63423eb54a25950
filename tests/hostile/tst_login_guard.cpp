// The login guards of the real service: failed logins of one name are
// throttled (known or not), an unknown name costs what a wrong password
// costs, and a password reset never locks the owner out.
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

#include "login_helper.h"
#include "reply_json.h"
#include "service_fixture.h"
#include "u_data.h"
#include "xhttp.h"

namespace {

// Clears the client's memory of recent requests before each call, because the loops below send the
// same request several times in a row and each has to count as its own attempt. The empty token
// makes every call one without a session.
Json post(const QStringList& params) {
  xhttp::ResetDuplicateMemory();
  return PostJson(QStringList(params) << QStringLiteral("token="));
}
// Lower-case hex digest of the UTF-8 bytes, the form in which login() sends a password.
QString md5(const QString& s) {
  return QString::fromLatin1(QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Md5).toHex());
}
// Sends the digest of the password, whereas reg() sends the plain text. Both take the same plain
// argument, so "secret01" given to one fits the other.
Json login(const QString& u, const QString& p) {
  return post({QStringLiteral("s=Xkuser.login"), QStringLiteral("ver=36"), "u=" + u, "p=" + md5(p)});
}
Json reg(const QString& u, const QString& p, const QString& e) {
  return post({QStringLiteral("s=Xkuser.xreg"), "u=" + u, "p=" + p, "e=" + e, QStringLiteral("qd=pc32")});
}
Json lost(const QString& u, const QString& e) { return post({QStringLiteral("s=Xkuser.lost"), "u=" + u, "e=" + e}); }

}  // namespace

// All tests share one running service and one database file, started in initTestCase(). They stay
// apart because each works with names of its own, so failures and locks counted for one name do
// not reach the next test. Waiting times are not sat out: sql() moves the stored times back in the
// service's tables, and the next request shows what the service makes of it.
class TestLoginGuard : public QObject {
  Q_OBJECT
  ServiceFixture svc;
  QTemporaryDir config;
  // Numbers the generated names; it grows through the whole run, so no test gets a name that an
  // earlier one has used.
  int names = 0;

  QString newUser() {
    const QString u = QStringLiteral("guard%1x").arg(++names, 3, 10, QLatin1Char('0'));
    if (CodeOf(reg(u, QStringLiteral("secret01"), u + QStringLiteral("@example.com"))) != "200") return QString();
    return u;
  }
  // Runs a statement on the service's own database file over a second connection, made on the
  // first call and found by its name later. True means that the statement ran; an UPDATE that
  // matches no row gives true as well.
  bool sql(const QString& stmt, const QVariantList& binds = {}) {
    QSqlDatabase d = QSqlDatabase::contains("guard") ? QSqlDatabase::database("guard")
                                                     : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "guard");
    d.setDatabaseName(svc.dbFile());
    // The service works on the same file, so a statement waits up to 5 seconds for a lock instead
    // of failing at once.
    d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!d.open()) return false;
    QSqlQuery q(d);
    q.prepare(stmt);
    for (const QVariant& v : binds) q.addBindValue(v);
    return q.exec();
  }
  // Takes the newest mail that mentions the user and cuts out the ten letters or digits after the
  // full-width colon. The result is empty if there is no such mail or no such text in it. Needs
  // the connection that sql() has made.
  QString mailedPassword(const QString& user) {
    QSqlDatabase d = QSqlDatabase::database("guard");
    QSqlQuery q(d);
    q.prepare(QStringLiteral("SELECT body FROM mail_outbox WHERE body LIKE ? ORDER BY id DESC"));
    q.addBindValue(QStringLiteral("%") + user + QStringLiteral("%"));
    if (!q.exec() || !q.next()) return QString();
    return QRegularExpression(QStringLiteral("：([0-9A-Za-z]{10})")).match(q.value(0).toString()).captured(1);
  }

 private Q_SLOTS:
  void initTestCase() {
    qputenv("VANTREL_CONFIG_DIR", config.path().toUtf8());
    QVERIFY2(svc.start(), qPrintable(svc.error()));
    f_data = new Tf_data(nullptr);
    sysmain->apiurl = svc.url();
    // Besides checking the file, this first call creates the "guard" connection that
    // mailedPassword() later asks for by name.
    QVERIFY(sql(QStringLiteral("SELECT 1")));
  }

  void throttle_data() {
    QTest::addColumn<bool>("known");
    QTest::addColumn<int>("failures");
    QTest::addColumn<bool>("successBetween");  // a right password after 5 failures
    QTest::addColumn<QString>("last");         // the code of a login with the right password
    QTest::newRow("known, 9 failures") << true << 9 << false << "200";
    QTest::newRow("known, 10 failures") << true << 10 << false << "429";
    // The right password comes before the sixth failure, so 5 failures lie before it and 9 after
    // it. The 14 together would lock the name; the 9 since the success do not.
    QTest::newRow("known, success resets the count") << true << 14 << true << "200";
    QTest::newRow("unknown, 10 failures") << false << 10 << false << "429";
  }
  void throttle() {
    QFETCH(bool, known);
    QFETCH(int, failures);
    QFETCH(bool, successBetween);
    QFETCH(QString, last);
    const QString u = known ? newUser() : QStringLiteral("nobody%1x").arg(++names);
    QVERIFY(!u.isEmpty());
    for (int i = 0; i < failures; ++i) {
      // Sent before failure i = 5, that is after the five failures 0 to 4.
      if (successBetween && i == 5) QCOMPARE(CodeOf(login(u, QStringLiteral("secret01"))), QStringLiteral("200"));
      const Json r = login(u, QStringLiteral("wrong%1").arg(i));
      // The tenth failure still gets the ordinary refusal, with the same text for known and
      // unknown names. The lock shows at the login after it.
      QCOMPARE(CodeOf(r), QStringLiteral("500"));
      QCOMPARE(MsgOf(r), QStringLiteral("用户名或密码错误，请重新输入"));
    }
    const Json r = login(u, QStringLiteral("secret01"));
    // An unknown name that is not locked would get 500 even with this password, as there is no
    // account for it.
    QCOMPARE(CodeOf(r), known || last == "429" ? last : QStringLiteral("500"));
    if (last == "429") {
      QVERIFY2(MsgOf(r).contains(QStringLiteral("15分钟")), qPrintable(MsgOf(r)));
      QVERIFY(!r["data"].contains("token"));
      // Another name is not held up.
      const QString other = newUser();
      QCOMPARE(CodeOf(login(other, QStringLiteral("secret01"))), QStringLiteral("200"));
      // The name in other letter case is the same name.
      QCOMPARE(CodeOf(login(u.toUpper(), QStringLiteral("secret01"))), QStringLiteral("429"));
    }
  }

  void lockEndsAfterItsTime() {
    const QString u = newUser();
    for (int i = 0; i < 10; ++i) login(u, QStringLiteral("wrongpass"));
    QCOMPARE(CodeOf(login(u, QStringLiteral("secret01"))), QStringLiteral("429"));
    // The QR page's password check is locked as well.
    const QByteArray key = QByteArray::number(QDateTime::currentSecsSinceEpoch()) + "_" + QByteArray(24, 'a');
    // Before a password is posted for this key, the poll answers 202.
    QCOMPARE(CodeOf(post(
                 {QStringLiteral("s=Wxlogin.loginok"), QStringLiteral("ver=36"), "xid=" + QString::fromLatin1(key)})),
             QStringLiteral("202"));
    QNetworkAccessManager nam;
    QNetworkRequest req{QUrl(svc.url() + QStringLiteral("wxlogin"))};
    req.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    // This form carries the plain password, not the digest that login() sends.
    QNetworkReply* page = nam.post(req, "xid=" + key + "&u=" + u.toLatin1() + "&p=secret01");
    // The reply finishes from the event loop, so a spy set up after the post still sees the
    // signal.
    QSignalSpy done(page, &QNetworkReply::finished);
    QVERIFY(done.wait(10000));
    QCOMPARE(page->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 429);
    page->deleteLater();

    // Puts the end of the lock one second into the past. The rows are keyed by the lower-case
    // name.
    QVERIFY(sql(QStringLiteral("UPDATE login_failures SET locked_until = ? WHERE suser_key = ?"),
                {QDateTime::currentSecsSinceEpoch() - 1, u.toLower()}));
    QCOMPARE(CodeOf(login(u, QStringLiteral("secret01"))), QStringLiteral("200"));
  }

  void failuresOutsideTheWindowDoNotCount() {
    const QString u = newUser();
    for (int i = 0; i < 9; ++i) login(u, QStringLiteral("wrongpass"));
    // Moves the first of nine failures 16 minutes back. If they still counted, the next wrong
    // login would be the tenth and the right password would get 429.
    QVERIFY(sql(QStringLiteral("UPDATE login_failures SET first_fail = first_fail - 16 * 60 WHERE suser_key = ?"),
                {u.toLower()}));
    login(u, QStringLiteral("wrongpass"));
    QCOMPARE(CodeOf(login(u, QStringLiteral("secret01"))), QStringLiteral("200"));
  }

  // An unknown name is not told apart by the time its refusal takes.
  void unknownNameCostsTheSame() {
    const QString u = newUser();
    // Works on a sorted copy and takes the middle one of five values, so a single slow request
    // does not decide the result.
    auto median = [](QList<qint64> v) {
      std::sort(v.begin(), v.end());
      return v[v.size() / 2];
    };
    QList<qint64> known, unknown;
    // Five failures stay below the ten that lock a name, so each known login goes through the
    // password check. The unknown names change with every round. The limit is loose: with a known
    // median of 40 ms the unknown one has to exceed 10 ms.
    for (int i = 0; i < 5; ++i) {
      QElapsedTimer t;
      t.start();
      login(u, QStringLiteral("wrong%1").arg(i));
      known << t.nsecsElapsed();
      t.restart();
      login(QStringLiteral("ghost%1y%2").arg(names).arg(i), QStringLiteral("wrong%1").arg(i));
      unknown << t.nsecsElapsed();
    }
    // Both run the same password hash; before, the unknown name took about
    // 1% of the time.
    QVERIFY2(
        median(unknown) * 4 > median(known),
        qPrintable(QStringLiteral("known %1 us, unknown %2 us").arg(median(known) / 1000).arg(median(unknown) / 1000)));
  }

  void resetKeepsTheOldPassword() {
    const QString u = newUser();
    const QString mail = u + QStringLiteral("@example.com");
    // The address is accepted in capitals although it was registered in lower case.
    QCOMPARE(CodeOf(lost(u, mail.toUpper())), QStringLiteral("200"));
    // Whoever asked, the owner still gets in with the old password.
    QCOMPARE(CodeOf(login(u, QStringLiteral("secret01"))), QStringLiteral("200"));
    const QString fresh = mailedPassword(u);
    QVERIFY(!fresh.isEmpty());
    QVERIFY(!svc.log().contains(fresh));
    // The mailed one's first use makes it the password; the old one stops.
    QCOMPARE(CodeOf(login(u, fresh)), QStringLiteral("200"));
    QCOMPARE(CodeOf(login(u, QStringLiteral("secret01"))), QStringLiteral("500"));
    // The mailed password works a second time, so it has become the lasting one.
    QCOMPARE(CodeOf(login(u, fresh)), QStringLiteral("200"));
  }

  void changedPasswordVoidsTheMailedOne() {
    const QString u = newUser();
    QCOMPARE(CodeOf(lost(u, u + QStringLiteral("@example.com"))), QStringLiteral("200"));
    const QString fresh = mailedPassword(u);
    // Logging in with the old password supplies the session token and leaves the mailed password
    // waiting; the change below is what voids it.
    const Json l = login(u, QStringLiteral("secret01"));
    xhttp::ResetDuplicateMemory();
    // Goes to PostJson() directly, since post() would add an empty token, and so clears the
    // duplicate memory itself.
    const Json r = PostJson({"s=Xkuser.repwd", "suser=" + u, "pwdold=secret01", "pwdnew=newpass01",
                             "semail=" + u + "@example.com", "token=" + JsonValueAsText(l["data"], "token")});
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    QCOMPARE(CodeOf(login(u, fresh)), QStringLiteral("500"));
    QCOMPARE(CodeOf(login(u, QStringLiteral("newpass01"))), QStringLiteral("200"));
  }

  // Two limits are walked through: a second mail right after the first is refused with a wait in
  // minutes, and after three mails a fourth is refused until tomorrow.
  void repeatedResetsAreLimited() {
    const QString u = newUser();
    const QString mail = u + QStringLiteral("@example.com");
    QCOMPARE(CodeOf(lost(u, mail)), QStringLiteral("200"));
    Json r = lost(u, mail);
    QCOMPARE(CodeOf(r), QStringLiteral("429"));
    QVERIFY2(MsgOf(r).contains(QStringLiteral("分钟")), qPrintable(MsgOf(r)));
    const QString first = mailedPassword(u);
    for (int i = 2; i <= 3; ++i) {
      // Makes the last mail 11 minutes old, which ends the short wait but leaves window_start
      // alone, so the daily count goes on. It has no WHERE and moves the rows of other users too.
      QVERIFY(sql(QStringLiteral("UPDATE password_resets SET mailed = mailed - 11 * 60")));
      QCOMPARE(CodeOf(lost(u, mail)), QStringLiteral("200"));
    }
    QVERIFY(sql(QStringLiteral("UPDATE password_resets SET mailed = mailed - 11 * 60")));
    r = lost(u, mail);
    QCOMPARE(CodeOf(r), QStringLiteral("429"));
    QVERIFY2(MsgOf(r).contains(QStringLiteral("明天")), qPrintable(MsgOf(r)));
    // Only the newest mailed password is waiting; the old one still works.
    QVERIFY(mailedPassword(u) != first);
    QCOMPARE(CodeOf(login(u, first)), QStringLiteral("500"));
    QCOMPARE(CodeOf(login(u, QStringLiteral("secret01"))), QStringLiteral("200"));
    // A day later the count starts again.
    QVERIFY(sql(QStringLiteral("UPDATE password_resets SET window_start = window_start - 25 * 3600")));
    // The last mail was already moved back before the refused request, so the short wait does not
    // stand in the way here.
    QCOMPARE(CodeOf(lost(u, mail)), QStringLiteral("200"));
  }
};

QTEST_MAIN(TestLoginGuard)
#include "tst_login_guard.moc"
