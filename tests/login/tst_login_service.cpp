// The login, account and book methods of the local service, through the
// real client.
#include <QCryptographicHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include "account_books.h"
#include "accounts.h"
#include "login_api.h"
#include "login_helper.h"
#include "login_test_util.h"
#include "reply_json.h"
#include "service_fixture.h"
#include "storage.h"
#include "u_data.h"
#include "u_login.h"
#include "u_sys_lost.h"
#include "u_sys_pwd.h"
#include "u_sys_reg.h"

namespace {

// Sends one request and waits for the parsed reply. A reply that is not JSON does not stop the
// test here; its text is printed, so it stands in the output next to the check that fails because
// of it.
Json post(const QStringList& params) {
  Json obj;
  const QString reply = PostAndWait(params);
  if (!ParseJsonObject(reply, obj)) qWarning("not JSON: %s", qPrintable(reply));
  return obj;
}

Json reg(const QString& u, const QString& p, const QString& e = QStringLiteral("boss@example.com")) {
  return post(RegisterParams(u, p, e, QStringLiteral("pc32"), QString()));
}
// The password has to be trimmed by the caller. What travels is a digest, and the service cannot
// take blanks out of a digest.
Json login(const QString& u, const QString& pTrimmed) { return post(PasswordLoginParams(u, pTrimmed)); }

QByteArray httpGet(const QString& url, int* status) { return httpRequest(url, nullptr, status); }
QByteArray httpPostForm(const QString& url, const QByteArray& body, int* status) {
  return httpRequest(url, &body, status);
}

}  // namespace

// One service and one database serve all slots, in the order declared. Boss0001 with secret01,
// registered in registerAndLogin, is the administrator that many later slots log in as, so its
// password must stay as it is; slots that change or recover a password register an account of
// their own. Requests go to sysmain->apiurl, which is shared too: a slot that talks to a second
// service has to point it back to svc before the next one runs.
class TestLoginService : public QObject {
  Q_OBJECT
  ServiceFixture svc;
  QTemporaryDir config;

 private Q_SLOTS:
  void initTestCase() {
    qputenv("VANTREL_CONFIG_DIR", config.path().toUtf8());
    // The setting comes back in every login reply; registerAndLogin expects it there as the text
    // "0".
    QVERIFY2(svc.start({QStringLiteral("--set"), QStringLiteral("svermsg=0")}), qPrintable(svc.error()));
    f_data = new Tf_data(nullptr);
    sysmain->apiurl = svc.url();
  }

  void registerAndLogin() {
    sysmain->token.clear();
    const Json r = reg(QStringLiteral("Boss0001"), QStringLiteral("secret01"));
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    QCOMPARE(r["ret"], Json(200));  // a number, as the welcome page needs elsewhere

    // The user box is sent as typed; the service takes the name trimmed and
    // without regard to case.
    const Json l = login(QStringLiteral("  boss0001 "), QStringLiteral("secret01"));
    QCOMPARE(CodeOf(l), QStringLiteral("200"));
    const Json& d = l["data"];
    // Each member has to be a string, also those that look like numbers, such as svermsg. The name
    // is passed as the message, so a failure says which member it was.
    for (const char* m : {"code", "msg", "sname", "suser", "token", "kid", "svermsg", "xdate", "email", "sauth"}) {
      QVERIFY2(d.contains(m), m);
      QVERIFY2(d[m].is_string(), m);
    }
    // The login was sent as "  boss0001 ", yet the reply carries the name as it was registered.
    QCOMPARE(JsonValueAsText(d, "suser"), QStringLiteral("Boss0001"));
    QCOMPARE(JsonValueAsText(d, "svermsg"), QStringLiteral("0"));
    QCOMPARE(JsonValueAsText(d, "xdate"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    QCOMPARE(JsonValueAsText(d, "email"), QStringLiteral("boss@example.com"));
    const QStringList rights = SplitRights(JsonValueAsText(d, "sauth"));
    // Only asks that these five are among the rights, so an administrator may hold more without
    // failing here.
    for (const char* r : {"99", "0", "1", "2", "4"}) QVERIFY2(rights.contains(QLatin1String(r)), r);
    QVERIFY(JsonValueAsText(d, "token").size() >= 32);

    // Two logins, two different tokens.
    const Json l2 = login(QStringLiteral("Boss0001"), QStringLiteral("secret01"));
    QVERIFY(JsonValueAsText(l2["data"], "token") != JsonValueAsText(d, "token"));
  }

  // Each row breaks one rule and keeps the other two fields acceptable, so a wrongly accepted row
  // points to the rule that is not applied.
  void registrationRefusals_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pwd");
    QTest::addColumn<QString>("email");
    // Needs Boss0001 from registerAndLogin; in an empty database this name would be free.
    QTest::newRow("taken, other case") << "BOSS0001"
                                       << "secret01"
                                       << "a@b.cd.ef";
    QTest::newRow("underscore") << "boss_002"
                                << "secret01"
                                << "boss@example.com";
    QTest::newRow("five letters") << "boss5"
                                  << "secret01"
                                  << "boss@example.com";
    // Six characters, one more than in the row above, so that the kind of character is tested and
    // not the length.
    QTest::newRow("chinese") << QStringLiteral("老板老板老板") << "secret01"
                             << "boss@example.com";
    QTest::newRow("31 letters") << QString(31, QLatin1Char('a')) << "secret01"
                                << "boss@example.com";
    QTest::newRow("short password") << "boss0003"
                                    << "12345"
                                    << "boss@example.com";
    // Eight characters as typed but none after trimming, so the length has to be measured on the
    // trimmed password.
    QTest::newRow("password of blanks") << "boss0004"
                                        << "        "
                                        << "boss@example.com";
    QTest::newRow("no at sign") << "boss0005"
                                << "secret01"
                                << "bossexample.com";
  }
  void registrationRefusals() {
    QFETCH(QString, user);
    QFETCH(QString, pwd);
    QFETCH(QString, email);
    const Json r = reg(user, pwd, email);
    // A refusal is still an answered request: ret stays 200 and the code tells the outcome.
    // Checking ret alone would take a refusal for a success.
    QCOMPARE(JsonValueAsText(r, "ret"), QStringLiteral("200"));
    QVERIFY(CodeOf(r) != QLatin1String("200"));
    QVERIFY(!MsgOf(r).isEmpty());
  }

  void loginRefusals_data() {
    QTest::addColumn<QStringList>("params");
    // Made once and shared by the rows that spell out their parameters by hand.
    const QString t = QStringLiteral("t=") + ApiTimestamp();
    QTest::newRow("wrong password") << PasswordLoginParams(QStringLiteral("Boss0001"), QStringLiteral("secret02"));
    QTest::newRow("unknown user") << PasswordLoginParams(QStringLiteral("Nobody01"), QStringLiteral("secret01"));
    // Written out by hand because PasswordLoginParams would not send the password as it stands.
    // The name and password are right; only the missing digest makes the service refuse.
    QTest::newRow("plain password") << QStringList{QStringLiteral("s=Xkuser.login"), QStringLiteral("ver=36"),
                                                   QStringLiteral("u=Boss0001"), QStringLiteral("p=secret01"), t};
    // The digest of " secret01" has nothing in common with that of "secret01", so a client that
    // forgets to trim before hashing is refused although the user typed the right password.
    QTest::newRow("digest of the untrimmed password")
        << QStringList{QStringLiteral("s=Xkuser.login"), QStringLiteral("ver=36"), QStringLiteral("u=Boss0001"),
                       QStringLiteral("p=") + Md5Hex(QStringLiteral(" secret01")), t};
    QTest::newRow("no password") << QStringList{QStringLiteral("s=Xkuser.login"), QStringLiteral("u=Boss0001"), t};
  }
  void loginRefusals() {
    QFETCH(QStringList, params);
    const Json r = post(params);
    QCOMPARE(JsonValueAsText(r, "ret"), QStringLiteral("200"));
    QVERIFY(CodeOf(r) != QLatin1String("200"));
    QVERIFY(!MsgOf(r).isEmpty());
    // A refusal must not hand out a session along with its message.
    QVERIFY(!r["data"].contains("token"));
  }

  // Looks for the password and for its digest. The digest matters as much, because it is what a
  // login sends: whoever holds it can log in without knowing the password.
  void passwordsNeverInTheClear() {
    ServiceDb db(svc.dbFile());
    // All columns, so one added to the table later is searched as well.
    QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM users"));
    const QString plain = QStringLiteral("secret01");
    const QString digest = Md5Hex(plain);
    int rows = 0;
    while (q.next()) {
      ++rows;
      for (int c = 0; c < q.record().count(); ++c) {
        const QString v = q.value(c).toString();
        QVERIFY(!v.contains(plain));
        // Hex digits can be stored in either case, so the case is ignored.
        QVERIFY(!v.contains(digest, Qt::CaseInsensitive));
      }
    }
    // With an empty table the loop above would check nothing and still pass.
    QVERIFY(rows >= 1);
    QVERIFY(!svc.log().contains(plain));
    QVERIFY(!svc.log().contains(digest));
  }

  void bookListOfANewAccount() {
    const Json l = login(QStringLiteral("Boss0001"), QStringLiteral("secret01"));
    // Kept in the session because the second book list request below uses it again.
    sysmain->token = JsonValueAsText(l["data"], "token");
    const Json r = post(BookListParams(QString(), QString(), sysmain->token));
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    const Json& list = r["data"]["list"];
    QCOMPARE(list.size(), size_t(2));
    // Empty keys stand for a user who has not chosen any books yet; both a ledger and a stock book
    // must still be found.
    const BookChoice c = ChooseBooks(list, QString(), QString());
    QVERIFY(c.ledger && c.stock);
    // The ledger of a new account has the fixed key "sys", while for the stock book it is only
    // known that the key is not empty.
    QCOMPARE(AccountBookRecord::text(*c.ledger, "fjzb"), QStringLiteral("sys"));
    QCOMPARE(AccountBookRecord::text(*c.ledger, "fname"), QStringLiteral("系统主账套"));
    QVERIFY(!AccountBookRecord::text(*c.stock, "fjzb").isEmpty());
    // The configurations travel as JSON documents inside strings.
    const Json fjzbset = ParseBookConfig(*c.ledger, "fjzbset");
    QVERIFY(fjzbset.is_object());
    QCOMPARE(fjzbset["jzbtitles"].size(), size_t(19));
    QVERIFY(fjzbset["tongjijzb"].is_array());
    for (const Json& item : fjzbset["jzbtitles"]) {
      QStringList keys;
      for (auto it = item.begin(); it != item.end(); ++it) keys << toQ(it.key());
      // Compares the order of the members as well. It is not alphabetical, so this holds only
      // while Json keeps members in the order in which they were put in.
      QCOMPARE(keys, (QStringList{"title", "name", "visible", "width", "isheji", "oldname"}));
      QVERIFY(item["name"] != "f27");
    }
    QVERIFY(ParseBookConfig(*c.stock, "fkuset").is_object());
    // Every note and entry kind of a new book starts with a printable page.
    // (a stock book also keeps its receipts' and payments' templates).
    struct Slot {
      // The book belongs in each row because fsrmob and fzcmob exist in both books with different
      // names: fsrmob is 收款单 in the stock book and 收入单 in the ledger.
      const Json* book;
      const char* slot;
      const char* name;
    };
    for (const Slot& s :
         {Slot{c.stock, "fckmob", "出库单"}, Slot{c.stock, "frkmob", "入库单"}, Slot{c.stock, "fsrmob", "收款单"},
          Slot{c.stock, "fzcmob", "付款单"}, Slot{c.ledger, "fsrmob", "收入单"}, Slot{c.ledger, "fzcmob", "支出单"}}) {
      const Json t = ParseBookConfig(*s.book, s.slot);
      // The tests stop at the first that fails, so dravo_item is read only from an object that has
      // a scene. More than 3 means at least four items on the page.
      QVERIFY2(t.is_object() && t.contains("dravo_scene") && t["dravo_item"].size() > 3, s.slot);
      QCOMPARE(t["v_module"], Json("F"));
      QCOMPARE(t["v_name"], Json(s.name));
    }
    // Built from the book's own titles: the print data's member names.
    const Json ck = ParseBookConfig(*c.stock, "fckmob");
    // Gathered over all items and compared after the loop. Columns are only appended, so a second
    // grid in the template would make the exact comparison fail.
    QStringList fields, columns;
    QString capitals;
    for (const Json& item : ck["dravo_item"]) {
      // Not every item has to name a table, so a missing v_textTable is read as empty text and the
      // item is passed over.
      if (item.value("v_textTable", std::string()) == "主表") fields << toQ(item["v_textField"].get<std::string>());
      if (item["v_itemtype"] == 2) {
        for (const Json& col : item["dravo_gridcol"]) columns << toQ(col["v_field"].get<std::string>());
        capitals = toQ(item["v_daxieText"].get<std::string>());
        QCOMPARE(item["v_gridShowSum"], Json(1));
        QCOMPARE(item["v_gridShowTotal"], Json(1));
      }
    }
    // Exact in content and order, since this is the order in which the columns are printed; the
    // fields below only have to be present, in any order.
    QCOMPARE(columns, (QStringList{"序号", "商品名称", "规格", "单位", "数量", "单价", "金额", "备注"}));
    QCOMPARE(capitals, QStringLiteral("金额"));
    for (const char* f : {"日期", "客户名称", "单号", "联系人", "电话", "地址", "备注", "历史欠款"})
      QVERIFY2(fields.contains(QString::fromUtf8(f)), f);
    // The earlier debt belongs on the 出库单 alone. Searching the whole template as text finds it
    // wherever it might be placed.
    QVERIFY(!dumpJsonQ(ParseBookConfig(*c.stock, "frkmob")).contains(QStringLiteral("历史欠款")));
    // Each book carries the configuration of its own kind only.
    QVERIFY(!c.ledger->contains("fkuset"));
    QVERIFY(!c.stock->contains("fjzbset"));

    // With the defaults hint the same list comes back.
    const Json r2 = post(BookListParams(QStringLiteral("sys"), QStringLiteral("999"), sysmain->token));
    QCOMPARE(r2["data"]["list"].size(), size_t(2));

    // Another account sees only its own books.
    QCOMPARE(CodeOf(reg(QStringLiteral("Other001"), QStringLiteral("secret01"))), QStringLiteral("200"));
    const Json lo = login(QStringLiteral("Other001"), QStringLiteral("secret01"));
    const Json r3 = post(BookListParams(QString(), QString(), JsonValueAsText(lo["data"], "token")));
    QCOMPARE(r3["data"]["list"].size(), size_t(2));
    // Both accounts have a ledger with the key "sys", so the comparison needs the stock books,
    // which are expected second in each list. Their keys have to differ between accounts.
    QVERIFY(r3["data"]["list"][1]["fjzb"] != list[1]["fjzb"]);
  }

  void membersSeeTheirBooksOnly() {
    {
      // The inner block ends the test's own database handle before the service is asked again.
      ServiceDb db(svc.dbFile());
      const auto boss = FindUser(db, QStringLiteral("Boss0001"));
      QVERIFY(boss);
      // Written straight into the database, under the administrator's account id and with the
      // single right "0". The password is given as the digest a client would send, so that the
      // login below matches it.
      CreateUser(db, boss->accountId, QStringLiteral("Member01"), QStringLiteral("成员一"), QString(),
                 {QStringLiteral("0")}, false, ClientPasswordDigest(QStringLiteral("secret01")));
      CreateBook(db, boss->accountId, QString(), QStringLiteral("成员的账套"), QStringLiteral("ku"),
                 QStringLiteral("Other01,Member01,"));
      // "Member011," begins with "Member01". A plain text search in the member list would give
      // Member01 this book as well, and the list below would have two entries in place of one.
      CreateBook(db, boss->accountId, QString(), QStringLiteral("别人的账套"), QStringLiteral("ku"),
                 QStringLiteral("Member011,"));
    }
    const Json l = login(QStringLiteral("Member01"), QStringLiteral("secret01"));
    QCOMPARE(CodeOf(l), QStringLiteral("200"));
    QCOMPARE(JsonValueAsText(l["data"], "sauth"), QStringLiteral("0"));
    const Json r = post(BookListParams(QString(), QString(), JsonValueAsText(l["data"], "token")));
    // Neither the account's two first books nor the one for Member011 may appear, only the one
    // that names Member01 in its list.
    QCOMPARE(r["data"]["list"].size(), size_t(1));
    QCOMPARE(r["data"]["list"][0]["fname"], Json("成员的账套"));
    // The administrator sees all four.
    const Json a = login(QStringLiteral("Boss0001"), QStringLiteral("secret01"));
    // Two books from the registration and the two created above.
    QCOMPARE(post(BookListParams(QString(), QString(), JsonValueAsText(a["data"], "token")))["data"]["list"].size(),
             size_t(4));
    // A sub-user cannot change the administrator's password.
    const Json p =
        post(PasswordChangeParams(QStringLiteral("Member01"), QStringLiteral("secret01"), QStringLiteral("newpass1"),
                                  QStringLiteral("m@example.com"), JsonValueAsText(l["data"], "token")));
    // The old password and the token are both Member01's own and valid, so it is the missing
    // administrator's right that is refused.
    QCOMPARE(CodeOf(p), QStringLiteral("403"));
    // Nor recover a password: only administrators can.
    QVERIFY(CodeOf(post(LostPasswordParams(QStringLiteral("Member01"), QStringLiteral("m@example.com"), QString()))) !=
            QLatin1String("200"));
  }

  void bookListNeedsAToken() {
    const Json r = post(BookListParams(QString(), QString(), QStringLiteral("forged-token")));
    // Here ret itself differs from 200, unlike a refused login, where ret stays 200 and only the
    // code changes.
    QVERIFY(JsonValueAsText(r, "ret") != QLatin1String("200"));
  }

  // Recovery does not replace the password at once. A new one is mailed and both work until the
  // mailed one is used for a login, which then ends the old one; the order of the logins below
  // follows these steps.
  void lostPassword() {
    QCOMPARE(CodeOf(reg(QStringLiteral("Lost0001"), QStringLiteral("secret01"), QStringLiteral("lost@example.com"))),
             QStringLiteral("200"));
    // Wrong address: refused, password unchanged.
    Json r = post(LostPasswordParams(QStringLiteral("Lost0001"), QStringLiteral("else@example.com"), QString()));
    QVERIFY(CodeOf(r) != QLatin1String("200"));
    QCOMPARE(CodeOf(login(QStringLiteral("Lost0001"), QStringLiteral("secret01"))), QStringLiteral("200"));

    // The address differs from the registered one only in case and has to be accepted. The mail
    // still goes to the address as registered, which the outbox row shows.
    r = post(LostPasswordParams(QStringLiteral("Lost0001"), QStringLiteral("LOST@example.com"), QString()));
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    // The old password keeps working until the mailed one is used.
    QCOMPARE(CodeOf(login(QStringLiteral("Lost0001"), QStringLiteral("secret01"))), QStringLiteral("200"));

    ServiceDb db(svc.dbFile());
    // Newest first, so the first row is the mail this request caused.
    QSqlQuery q = db.exec(QStringLiteral("SELECT to_addr, body FROM mail_outbox ORDER BY id DESC"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("lost@example.com"));
    const QString body = q.value(1).toString();
    // The new password is taken as the ten letters or digits after a full-width colon: from
    // "：Ab3dE6gH9k" the capture is Ab3dE6gH9k.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("：([0-9A-Za-z]{10})")).match(body);
    QVERIFY2(m.hasMatch(), qPrintable(body));
    const QString fresh = m.captured(1);
    // This login makes the mailed password the valid one. Before it secret01 was accepted, after
    // it secret01 gives 500.
    QCOMPARE(CodeOf(login(QStringLiteral("Lost0001"), fresh)), QStringLiteral("200"));
    QCOMPARE(CodeOf(login(QStringLiteral("Lost0001"), QStringLiteral("secret01"))), QStringLiteral("500"));
    QVERIFY(!svc.log().contains(fresh));  // where it went, not what it says
    QVERIFY(svc.log().contains(QStringLiteral("outbox")));
    // The reply to the recovery request must not contain the new password either, or knowing the
    // address would be enough to get it.
    QVERIFY(!QString::fromStdString(dumpJson(r)).contains(fresh));
  }

  void changePassword() {
    QCOMPARE(CodeOf(reg(QStringLiteral("Repwd001"), QStringLiteral("secret01"))), QStringLiteral("200"));
    const Json l = login(QStringLiteral("Repwd001"), QStringLiteral("secret01"));
    const QString token = JsonValueAsText(l["data"], "token");
    // A valid token of another user. With it, the second refusal below comes from the name not
    // fitting the token and not from a missing session.
    const QString other =
        JsonValueAsText(login(QStringLiteral("Boss0001"), QStringLiteral("secret01"))["data"], "token");

    // No token, another user's name, a wrong old password, a bad address: refused.
    Json r = post(PasswordChangeParams(QStringLiteral("Repwd001"), QStringLiteral("secret01"),
                                       QStringLiteral("newpass1"), QStringLiteral("new@example.com"), QString()));
    // Without a token the request fails in ret; the three refusals after it are judged by their
    // code.
    QVERIFY(JsonValueAsText(r, "ret") != QLatin1String("200"));
    r = post(PasswordChangeParams(QStringLiteral("Repwd001"), QStringLiteral("secret01"), QStringLiteral("newpass1"),
                                  QStringLiteral("new@example.com"), other));
    QVERIFY(CodeOf(r) != QLatin1String("200"));
    r = post(PasswordChangeParams(QStringLiteral("Repwd001"), QStringLiteral("secret09"), QStringLiteral("newpass1"),
                                  QStringLiteral("new@example.com"), token));
    QVERIFY(CodeOf(r) != QLatin1String("200"));
    r = post(PasswordChangeParams(QStringLiteral("Repwd001"), QStringLiteral("secret01"), QStringLiteral("newpass1"),
                                  QStringLiteral("new@examplecom"), token));
    QVERIFY(CodeOf(r) != QLatin1String("200"));
    // After four refusals the old password still works, so none of them was carried out in part.
    QCOMPARE(CodeOf(login(QStringLiteral("Repwd001"), QStringLiteral("secret01"))), QStringLiteral("200"));

    // Old and new as typed: the service trims them as the login does.
    r = post(PasswordChangeParams(QStringLiteral("Repwd001"), QStringLiteral(" secret01 "), QStringLiteral(" newpass1"),
                                  QStringLiteral("new@example.com"), token));
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    QCOMPARE(CodeOf(login(QStringLiteral("Repwd001"), QStringLiteral("secret01"))), QStringLiteral("500"));
    const Json l2 = login(QStringLiteral("Repwd001"), QStringLiteral("newpass1"));
    QCOMPARE(CodeOf(l2), QStringLiteral("200"));
    QCOMPARE(JsonValueAsText(l2["data"], "email"), QStringLiteral("new@example.com"));
  }

  // Follows one key through its life: 202 while the service does not know it, 201 once the page
  // was opened, 200 on the first poll after the confirmation, and neither of the last two
  // afterwards.
  void qrLoginKeys() {
    const QString page = svc.url() + QStringLiteral("wxlogin");
    const QString token = NewQrToken(LocalClockAsUtcSeconds(QDateTime::currentDateTime()));
    // The same text serves twice: as the address the phone opens and as the value the program
    // polls with.
    const QString qr = QrLoginText(page, token);
    // Unknown key: pending, a silent code.
    Json r = post(QrPollParams(qr));
    QCOMPARE(CodeOf(r), QStringLiteral("202"));

    int status = 0;
    // Opening the page is what marks the key as scanned, so this has to come after the poll that
    // expects 202 and before those that expect 201.
    QByteArray html = httpGet(qr, &status);
    QCOMPARE(status, 200);
    // The form has to send the key back with the name and password, so the page must contain it.
    QVERIFY(html.contains(token.toUtf8()));
    QVERIFY(html.contains("<form"));
    // Scanned: "201" with a message on every poll.
    r = post(QrPollParams(qr));
    QCOMPARE(CodeOf(r), QStringLiteral("201"));
    QVERIFY(!MsgOf(r).isEmpty());
    r = post(QrPollParams(qr));
    QCOMPARE(CodeOf(r), QStringLiteral("201"));

    // A wrong password does not confirm.
    html = httpPostForm(page, "xid=" + token.toLatin1() + "&u=Boss0001&p=wrongpass", &status);
    QCOMPARE(status, 403);
    // The failed try leaves the key as it was: still scanned, and still open for the right
    // password.
    QCOMPARE(CodeOf(post(QrPollParams(qr))), QStringLiteral("201"));

    html = httpPostForm(page, "xid=" + token.toLatin1() + "&u=Boss0001&p=secret01", &status);
    QCOMPARE(status, 200);
    // This poll hands over the session and uses up the key, so everything needed from the reply is
    // checked on it before polling again.
    r = post(QrPollParams(qr));
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    QCOMPARE(JsonValueAsText(r["data"], "suser"), QStringLiteral("Boss0001"));
    QVERIFY(!JsonValueAsText(r["data"], "token").isEmpty());
    // Used once only.
    r = post(QrPollParams(qr));
    QVERIFY(CodeOf(r) != QLatin1String("200"));
    // A used key must not fall back to scanned, or a program would go on waiting for a
    // confirmation that cannot come.
    QVERIFY(CodeOf(r) != QLatin1String("201"));
    html = httpPostForm(page, "xid=" + token.toLatin1() + "&u=Boss0001&p=secret01", &status);
    // The right password does not bring a used key back to life: 409, where the wrong password
    // gave 403.
    QCOMPARE(status, 409);
  }

  void qrKeyRefusals() {
    const QString page = svc.url() + QStringLiteral("wxlogin");
    // No address at all, a key that is too short, and a longer one made of dashes only. Malformed
    // keys get 400 and not the 202 of an unknown key, so a client does not keep polling with them.
    for (const QString& bad : {QStringLiteral("abc"), page + QStringLiteral("?xid=12_short"),
                               page + QStringLiteral("?xid=12_") + QString(24, QLatin1Char('-'))}) {
      const Json r = post(QrPollParams(bad));
      QCOMPARE(CodeOf(r), QStringLiteral("400"));
    }
    int status = 0;
    // The escapes decode to a script tag. An error page that repeats the key as it came would put
    // a working tag into the HTML.
    const QByteArray html = httpGet(page + QStringLiteral("?xid=%3Cscript%3E"), &status);
    QCOMPARE(status, 400);
    QVERIFY(!html.contains("<script>"));
  }

  void qrKeysExpire() {
    ServiceFixture shortLived;
    // With a lifetime of 0 a key has run out as soon as it is made, so the test need not wait. The
    // same poll with a new key gives 202 in qrLoginKeys.
    QVERIFY2(shortLived.start({QStringLiteral("--set"), QStringLiteral("qr-ttl=0")}), qPrintable(shortLived.error()));
    const QString saved = sysmain->apiurl;
    sysmain->apiurl = shortLived.url();
    const Json r = post(QrPollParams(
        QrLoginText(shortLived.url() + QStringLiteral("wxlogin"), NewQrToken(QDateTime::currentSecsSinceEpoch()))));
    // Put back before the comparison, because a failing QCOMPARE leaves the function at once and
    // the later slots would then talk to a service that has been stopped.
    sysmain->apiurl = saved;
    QCOMPARE(CodeOf(r), QStringLiteral("410"));
  }

  void demoSeed() {
    ServiceFixture demo;
    QVERIFY2(demo.start({QStringLiteral("--demo"), QStringLiteral("--demo-user"), QStringLiteral("demo01x"),
                         QStringLiteral("--demo-password"), QStringLiteral("demo123456")}),
             qPrintable(demo.error()));
    QString err;
    // The account exists without any registration in this slot: the service made it from the start
    // arguments.
    QVERIFY2(LoginAs(demo, QStringLiteral("demo01x"), QStringLiteral("demo123456"), &err), qPrintable(err));
    QVERIFY(sysmain->isAdmin());
    QCOMPARE(sysmain->jzbfjzb, QStringLiteral("sys"));
    QVERIFY(!sysmain->kufjzb.isEmpty());
    // The demo books print a real page from the first print on.
    for (const Json* t :
         {&sysmain->fckmob, &sysmain->frkmob, &sysmain->fsrmob, &sysmain->fzcmob, &sysmain->kusrmob, &sysmain->kuzcmob})
      QVERIFY(t->is_object() && t->contains("dravo_scene") && t->contains("dravo_item"));
    // The password was passed as a start argument, so a service that logs its arguments would show
    // it here.
    QVERIFY(!demo.log().contains(QStringLiteral("demo123456")));
    // The demo service ends with this slot, so the next one needs the address of svc again.
    sysmain->apiurl = svc.url();
  }

  void loginHelperFillsTheSession() {
    QString err;
    QVERIFY2(RegisterAndLogin(svc, QStringLiteral("Helper01"), QStringLiteral("secret01"), &err), qPrintable(err));
    QCOMPARE(sysmain->suser, QStringLiteral("Helper01"));
    QVERIFY(!sysmain->token.isEmpty());
    QVERIFY(sysmain->isAdmin());
    QCOMPARE(sysmain->jzbfjzb, QStringLiteral("sys"));
    QVERIFY(sysmain->fjzbset.is_object());
    QVERIFY(sysmain->fkuset.is_object());
    // The session holds the stock book twice, as a whole record and as a key; both have to name
    // the same book.
    QCOMPARE(AccountBookRecord::text(sysmain->kubook, "fjzb"), sysmain->kufjzb);
    QCOMPARE(sysmain->password, QStringLiteral("secret01"));
    // Registering the same name again fails with the service's message.
    QVERIFY(!RegisterAndLogin(svc, QStringLiteral("Helper01"), QStringLiteral("secret01"), &err));
    // Looks for part of the service's own wording, which shows that the helper passes the message
    // on and does not replace it with one of its own.
    QVERIFY(err.contains(QStringLiteral("已被注册")));
  }
};

QTEST_MAIN(TestLoginService)
#include "tst_login_service.moc"
