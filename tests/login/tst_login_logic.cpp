// Login rules without a service: input checks and request lines, reply to
// session, the remembered-login codec, QR keys, the book choice.
#include <sys/stat.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "account_books.h"
#include "dialogs.h"
#include "ini_file.h"
#include "login_api.h"
#include "message_log.h"
#include "qr_code.h"
#include "request_lines.h"
#include "secret_store.h"
#include "u_data.h"
#include "u_login.h"

namespace {

// Holds every member that ApplyLoginReply insists on, so a test can erase one and know that
// nothing else is wrong. The blank before 99 in "sauth" is deliberate: replyToSession relies on it
// to show that rights are compared without trimming.
Json okLoginData() {
  return Json{{"code", "200"}, {"msg", "登录成功"}, {"sname", "老板"},       {"suser", "boss01"}, {"token", "tok"},
              {"kid", "7"},    {"svermsg", "0"},    {"xdate", "2026-12-21"}, {"email", "b@x.cn"}, {"sauth", "0,1, 99"}};
}

// The smallest record that can be chosen as a book: id, name and kind, where "jzb" is a ledger
// book and "ku" a stock book. Tests that need stored configurations add them as further string
// members.
Json book(const char* fjzb, const char* fname, const char* ftype) {
  return Json{{"fjzb", fjzb}, {"fname", fname}, {"ftype", ftype}};
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot it is named after. The tests share the globals setini and
// sysmain, so one that writes a setting deletes it again, and one that checks the session's books
// first puts known values there.
class TestLoginLogic : public QObject {
  Q_OBJECT
  QTemporaryDir dir;
  // Collects the messages that the code under test shows, so the BooksLoaded tests can check both
  // their number and their text.
  MessageLog log;

 private Q_SLOTS:
  void initTestCase() {
    // The configuration directory and the key path are set before Tf_data is created, so nothing
    // it reads while being built can come from the real user's files.
    qputenv("VANTREL_CONFIG_DIR", dir.path().toUtf8());
    // The sub-directories of this path do not exist yet in the fresh temporary directory.
    SetSecretKeyFile(dir.filePath(QStringLiteral("cfg/corbelline/secret.key")));
    f_data = new Tf_data(nullptr);
  }
  // Qt Test calls this before every test function and again before every data row, so a message
  // count in one row never includes those of the row before.
  void init() { log.clear(); }

  // An empty message with an empty focus means that the input passes. The rows also fix the order
  // of the checks: empty user, empty password, short user, short password, with only the first
  // failure reported.
  void passwordLoginChecks_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pwd");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Three blanks are not an empty string, so this passes only if the user name is trimmed before
    // the check.
    QTest::newRow("empty user") << "   "
                                << "secret01"
                                << "请输入用户名！"
                                << "s_user";
    // "ab" is also too short, yet the empty password is reported: both emptiness checks come
    // before either length check.
    QTest::newRow("empty password first") << "ab"
                                          << "  "
                                          << "请输入密码！"
                                          << "s_pwd";
    // Five bytes, one below the limit of 6.
    QTest::newRow("5-character user") << "abcde"
                                      << "secret01"
                                      << "用户名太短啦，至少要有6位！"
                                      << "s_user";
    // Both values are too short; the user name wins.
    QTest::newRow("short user before short pwd") << "abc"
                                                 << "12"
                                                 << "用户名太短啦，至少要有6位！"
                                                 << "s_user";
    // The user name has exactly 6 bytes and passes, so the password's 5 are what fails.
    QTest::newRow("5-character password") << "abcdef"
                                          << "12345"
                                          << "密码太短啦，至少要有6位！"
                                          << "s_pwd";
    // Untrimmed, " 12345 " has 7 characters and would pass; trimmed it has 5 and fails.
    QTest::newRow("blanks do not count") << " abcdef "
                                         << " 12345 "
                                         << "密码太短啦，至少要有6位！"
                                         << "s_pwd";
    // Lengths are UTF-8 bytes: two Chinese characters are 6 bytes.
    QTest::newRow("two Chinese characters") << QStringLiteral("老板") << "123456"
                                            << ""
                                            << "";
    // One such character is 3 bytes in UTF-8, below the limit of 6.
    QTest::newRow("one Chinese character") << QStringLiteral("老") << "123456"
                                           << "用户名太短啦，至少要有6位！"
                                           << "s_user";
    // Both values sit exactly on the limit, so 6 itself is allowed.
    QTest::newRow("passes") << "abcdef"
                            << "123456"
                            << ""
                            << "";
  }
  void passwordLoginChecks() {
    QFETCH(QString, user);
    QFETCH(QString, pwd);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    const InputCheck c = CheckPasswordLogin(user, pwd);
    QCOMPARE(c.message, message);
    QCOMPARE(c.focus, focus);
  }

  void passwordLoginRequest() {
    // The blanks around the name show the difference from CheckPasswordLogin: trimming serves the
    // check alone and does not change what is sent.
    const QStringList p = PasswordLoginParams(QStringLiteral(" boss01 "), QStringLiteral("secret1"));
    QCOMPARE(p.first(), QStringLiteral("s=Xkuser.login"));
    QCOMPARE(RequestValue(p, "ver"), QStringLiteral("36"));
    QCOMPARE(RequestValue(p, "u"), QStringLiteral(" boss01 "));  // as typed
    // The password goes out as the lower-case hex MD5 of its bytes, 32 characters, not as the text
    // itself.
    QCOMPARE(RequestValue(p, "p"),
             QString::fromLatin1(QCryptographicHash::hash("secret1", QCryptographicHash::Md5).toHex()));
    QCOMPARE(RequestValue(p, "token"), QStringLiteral("<none>"));
    // Only the presence of "t" is checked, not its value.
    QVERIFY(RequestValue(p, "t") != QLatin1String("<none>"));
    // The five lines are s, ver, u, p and t; a parameter added to the request has to be counted
    // here too.
    QCOMPARE(p.size(), 5);
  }

  // The members compared here reach the session under their own names and with their text
  // unchanged, except "sauth", which is split at the commas into a list.
  void replyToSession() {
    Tsysmain s;
    ApplyLoginReply(okLoginData(), s);
    QCOMPARE(s.sname, QStringLiteral("老板"));
    QCOMPARE(s.suser, QStringLiteral("boss01"));
    QCOMPARE(s.token, QStringLiteral("tok"));
    QCOMPARE(s.kid, QStringLiteral("7"));
    QCOMPARE(s.svermsg, QStringLiteral("0"));
    QCOMPARE(s.xdate, QStringLiteral("2026-12-21"));
    QCOMPARE(s.email, QStringLiteral("b@x.cn"));
    // Strict split: the blank belongs to the item, so " 99" is no administrator.
    QCOMPARE(s.sauth, (QStringList{"0", "1", " 99"}));
    QVERIFY(!s.isAdmin());
  }

  void splitRights_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    // Empty text gives an empty list. A plain split at commas would give one empty item instead,
    // so this case needs its own handling.
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("admin") << "99,0,1,2,4" << QStringList{"99", "0", "1", "2", "4"};
    QTest::newRow("empty item kept") << "0,,2" << QStringList{"0", "", "2"};
    // The comma separates two items even when nothing follows it, so "0," gives "0" and an empty
    // item.
    QTest::newRow("trailing comma") << "0," << QStringList{"0", ""};
    // A single blank is not empty text: it stays as one item, because nothing is trimmed.
    QTest::newRow("blank item") << " " << QStringList{" "};
  }
  void splitRights() {
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QCOMPARE(SplitRights(text), items);
  }

  // One row for each member that the reply must have. "msg" is among them although replyToSession
  // does not look for it in the session.
  void missingMemberFailsTheLogin_data() {
    QTest::addColumn<QString>("member");
    for (const char* m : {"msg", "sname", "suser", "token", "kid", "svermsg", "xdate", "email", "sauth"})
      QTest::newRow(m) << QString::fromLatin1(m);
  }
  void missingMemberFailsTheLogin() {
    QFETCH(QString, member);
    Json d = okLoginData();
    d.erase(member.toStdString());
    Tsysmain s;
    // A marker for the check at the end. A reply that lacks, say, "kid" still carries the token
    // "tok", so storing members while reading them could replace "before". ApplyLoginReply
    // therefore has to read them all before it assigns any.
    s.token = QStringLiteral("before");
    try {
      ApplyLoginReply(d, s);
      // Reached only if ApplyLoginReply accepted the incomplete reply; QFAIL records the failure
      // and leaves the test.
      QFAIL("no error");
    } catch (const LoginReplyError& e) {
      // The error text must name the missing member, so that a failed login can be traced to it.
      QVERIFY(QString::fromUtf8(e.what()).contains(member));
    }
    QCOMPARE(s.token, QStringLiteral("before"));  // the session is left as it was
  }

  void qrToken() {
    // The given time in seconds, an underscore, then exactly 24 ASCII letters or digits.
    const QRegularExpression re(QStringLiteral("^1700000000_[0-9A-Za-z]{24}$"));
    QSet<QString> seen;
    // The time is the same in every round, so the tokens can differ only in their 24-character
    // tail.
    for (int i = 0; i < 200; ++i) {
      const QString t = NewQrToken(1700000000);
      QVERIFY2(re.match(t).hasMatch(), qPrintable(t));
      seen.insert(t);
    }
    // The set drops duplicates, so a size of 200 means that no token came twice.
    QCOMPARE(seen.size(), 200);
    // The local clock is read as if it were UTC.
    QCOMPARE(LocalClockAsUtcSeconds(QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::LocalTime)),
             qint64(1700000000));
    // The token is appended to the page address as its "xid" query value.
    const QString qr = QrLoginText(QStringLiteral("https://www.corbelline.net/"), QStringLiteral("1_abc"));
    QCOMPARE(qr, QStringLiteral("https://www.corbelline.net/?xid=1_abc"));
    // The poll request is built from the finished QR text, not from the token, so both sides must
    // use the identical string.
    const QStringList p = QrPollParams(qr);
    QCOMPARE(p.first(), QStringLiteral("s=Wxlogin.loginok"));
    QCOMPARE(RequestValue(p, "ver"), QStringLiteral("36"));
    QCOMPARE(RequestValue(p, "xid"), qr);  // the whole QR text
    QCOMPARE(RequestValue(p, "token"), QStringLiteral("<none>"));
  }

  void loginPageIsASetting() {
    // Holds only while api/loginurl is not set, which is why the test deletes that key at its end.
    QCOMPARE(LoginPageUrl(), QString::fromLatin1(kDefaultLoginPageUrl));
    // The next call must already return the new address, so LoginPageUrl cannot keep the one it
    // gave before.
    setini->writeString(QStringLiteral("api"), QStringLiteral("loginurl"),
                        QStringLiteral("http://127.0.0.1:9/wxlogin"));
    QCOMPARE(LoginPageUrl(), QStringLiteral("http://127.0.0.1:9/wxlogin"));
    setini->deleteKey(QStringLiteral("api"), QStringLiteral("loginurl"));
  }

  void qrCodeImage() {
    const QString text = QStringLiteral("https://www.corbelline.net/?xid=1700000000_abcdefghijklmnopqrstuvwx");
    const int n = QrCodeModules(text);
    // A QR code of version v has 17 + 4v modules on a side: 21 for version 1, 25 for version 2,
    // and so on.
    QVERIFY(n >= 21 && (n - 17) % 4 == 0);  // a version's side
    const QImage img = RenderQrCode(text, 3, 2);
    // The arguments are 3 pixels per module and a quiet zone of 2 modules on each side, so 4
    // modules are added to the width. With n = 29 the image would be (29 + 4) * 3 = 99 pixels
    // wide.
    QCOMPARE(img.width(), (n + 4) * 3);
    // Quiet zone white, the top-left finder pattern black.
    QCOMPARE(img.pixelColor(1, 1), QColor(Qt::white));
    // The quiet zone takes 2 * 3 = 6 pixels, so pixel 7 lies in the middle of the first module,
    // which belongs to the finder pattern.
    QCOMPARE(img.pixelColor(6 + 1, 6 + 1), QColor(Qt::black));
    // Empty text gives a null image rather than a code with no content, so a caller can test for
    // it with isNull().
    QVERIFY(RenderQrCode(QString()).isNull());
  }

  void rememberedLoginRoundTrip() {
    IniFile ini(dir.filePath(QStringLiteral("remember.ini")));
    WriteRememberedLogin(ini, true, QStringLiteral(" 老板01 "), QStringLiteral(" pass word "));
    QVERIFY(ini.readBool(QStringLiteral("login"), QStringLiteral("ispwd")));
    // The user name is stored as the Base64 of its UTF-8 bytes, with the blanks kept; only the
    // password goes through ProtectSecret.
    QCOMPARE(ini.readString(QStringLiteral("login"), QStringLiteral("u")),
             QString::fromLatin1(QStringLiteral(" 老板01 ").toUtf8().toBase64()));
    const QString p = ini.readString(QStringLiteral("login"), QStringLiteral("p"));
    QVERIFY(!p.isEmpty());
    QVERIFY(!QByteArray::fromBase64(p.toLatin1()).contains("pass word"));  // protected, not plain
    RememberedLogin r = ReadRememberedLogin(ini);
    QVERIFY(r.ispwd);
    QCOMPARE(r.user, QStringLiteral(" 老板01 "));
    QCOMPARE(r.password, QStringLiteral(" pass word "));  // as typed
    // A password written by WriteRememberedLogin is in the protected form, so reading it back must
    // not flag it as the older plain one.
    QVERIFY(!r.legacy);
    // Two protections of one secret differ (a fresh nonce each time).
    QVERIFY(ProtectSecret(QStringLiteral("x")) != ProtectSecret(QStringLiteral("x")));

    // Unchecked: "ispwd" false, "p" empty, "u" stays.
    WriteRememberedLogin(ini, false, QStringLiteral("other"), QStringLiteral("pw"));
    QVERIFY(!ini.readBool(QStringLiteral("login"), QStringLiteral("ispwd")));
    QCOMPARE(ini.readString(QStringLiteral("login"), QStringLiteral("p")), QString());
    QCOMPARE(ini.readString(QStringLiteral("login"), QStringLiteral("u")),
             QString::fromLatin1(QStringLiteral(" 老板01 ").toUtf8().toBase64()));
    r = ReadRememberedLogin(ini);
    QVERIFY(!r.ispwd);
    QVERIFY(r.password.isEmpty());
  }

  // Stored passwords come in two forms: a protected blob, which starts with "VSS1" once decoded,
  // and the older plain Base64, reported as legacy. Whatever cannot be read gives an empty
  // password with legacy false. The foreign blob shows that the marker settles the form: a blob
  // that fails to open is not then taken as old plain text.
  void rememberedLoginValues_data() {
    QTest::addColumn<QString>("p");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("legacy");
    QTest::newRow("legacy plain Base64") << QString::fromLatin1(QByteArray("old pass").toBase64()) << "old pass"
                                         << true;
    QTest::newRow("legacy Chinese") << QString::fromLatin1(QStringLiteral("密码123").toUtf8().toBase64())
                                    << QStringLiteral("密码123") << true;
    QTest::newRow("not Base64") << "***"
                                << "" << false;
    // These three bytes decode from Base64 but are not valid UTF-8, so they are refused rather
    // than turned into replacement characters.
    QTest::newRow("not UTF-8") << QString::fromLatin1(QByteArray("\xff\xfe\x80").toBase64()) << "" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
    // A blob of the right shape that this key does not open.
    QTest::newRow("foreign blob") << QString::fromLatin1((QByteArray("VSS1") + QByteArray(40, 'x')).toBase64()) << ""
                                  << false;
  }
  void rememberedLoginValues() {
    QFETCH(QString, p);
    QFETCH(QString, password);
    QFETCH(bool, legacy);
    // The rows share this file, and each row overwrites all three values, so nothing carries over
    // from the row before.
    IniFile ini(dir.filePath(QStringLiteral("values.ini")));
    ini.writeBool(QStringLiteral("login"), QStringLiteral("ispwd"), true);
    ini.writeString(QStringLiteral("login"), QStringLiteral("u"), QString::fromLatin1(QByteArray("boss01").toBase64()));
    ini.writeString(QStringLiteral("login"), QStringLiteral("p"), p);
    const RememberedLogin r = ReadRememberedLogin(ini);
    // The user name is still returned when the password cannot be read.
    QCOMPARE(r.user, QStringLiteral("boss01"));
    QCOMPARE(r.password, password);
    QCOMPARE(r.legacy, legacy);
  }

  void keyFileIsTheUsersOnly() {
    // Protecting a secret needs the key, so the key file must exist after this call; the checks on
    // the file below depend on that.
    QVERIFY(!ProtectSecret(QStringLiteral("s")).isEmpty());
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(SecretKeyFile()).constData(), &st), 0);
    // The mask drops the file type bits from st_mode; 0600 leaves reading and writing to the owner
    // alone.
    QCOMPARE(int(st.st_mode & 0777), 0600);
    QCOMPARE(QFileInfo(SecretKeyFile()).size(), qint64(32));
    // Opened up by someone: taken back on the next use.
    ::chmod(QFile::encodeName(SecretKeyFile()).constData(), 0644);
    QString plain;
    QCOMPARE(UnprotectSecret(ProtectSecret(QStringLiteral("s")), &plain), UnprotectResult::Ok);
    ::stat(QFile::encodeName(SecretKeyFile()).constData(), &st);
    QCOMPARE(int(st.st_mode & 0777), 0600);

    // Another key (another user, a lost key file): the blob does not open.
    const QString blob = ProtectSecret(QStringLiteral("s"));
    // Kept so that the original key can be put back; otherwise the rest of the run would use the
    // other key file.
    const QString saved = SecretKeyFile();
    SetSecretKeyFile(dir.filePath(QStringLiteral("other/secret.key")));
    QCOMPARE(UnprotectSecret(blob, &plain), UnprotectResult::Failed);
    // The right key has to be back before the next check, or the altered blob would fail because
    // of the key and prove nothing about the change.
    SetSecretKeyFile(saved);
    // A flipped bit is caught by the tag.
    QByteArray raw = QByteArray::fromBase64(blob.toLatin1());
    // XOR with 1 changes the byte whatever its value. The blob differs on every run, so writing a
    // fixed value here could sometimes leave it as it was.
    raw[raw.size() - 20] = char(raw[raw.size() - 20] ^ 1);
    QCOMPARE(UnprotectSecret(QString::fromLatin1(raw.toBase64()), &plain), UnprotectResult::Failed);
  }

  // A book record keeps each configuration as a string that itself holds JSON. The cases separate
  // "none", which gives null, from "present but unusable", which throws.
  void parseBookConfig() {
    const Json rec{{"fjzb", "1"},  {"fname", "a"}, {"ftype", "ku"},  {"fkuset", "{\"stitles\":[]}"},
                   {"fckmob", ""}, {"frkmob", 5},  {"bad", "[1,2]"}, {"broken", "{not json"}};
    QVERIFY(ParseBookConfig(rec, "fkuset").is_object());
    QVERIFY(ParseBookConfig(rec, "fckmob").is_null());  // empty string: none
    QVERIFY(ParseBookConfig(rec, "frkmob").is_null());  // not a string: none
    QVERIFY(ParseBookConfig(rec, "missing").is_null());
    // Valid JSON is not enough: an array is refused because a configuration must be an object.
    QVERIFY_THROWS_EXCEPTION(BookConfigError, ParseBookConfig(rec, "bad"));
    QVERIFY_THROWS_EXCEPTION(BookConfigError, ParseBookConfig(rec, "broken"));
  }

  // The two defaults are looked up independently, each among the books of its own kind. One that
  // is empty or finds no match falls back to the first usable book of that kind in list order.
  void bookChoice_data() {
    QTest::addColumn<QString>("jzbdefault");
    QTest::addColumn<QString>("kudefault");
    QTest::addColumn<QString>("ledger");
    QTest::addColumn<QString>("stock");
    QTest::newRow("no defaults: first of each kind") << ""
                                                     << ""
                                                     << "sys"
                                                     << "k1";
    QTest::newRow("default second ledger book") << "j2"
                                                << ""
                                                << "j2"
                                                << "k1";
    QTest::newRow("default second stock book") << ""
                                               << "k2"
                                               << "sys"
                                               << "k2";
    QTest::newRow("unknown defaults") << "zz"
                                      << "yy"
                                      << "sys"
                                      << "k1";
    // A default naming a book of the other kind does not pick it.
    QTest::newRow("default of the other kind") << "k2"
                                               << "j2"
                                               << "sys"
                                               << "k1";
  }
  void bookChoice() {
    QFETCH(QString, jzbdefault);
    QFETCH(QString, kudefault);
    QFETCH(QString, ledger);
    QFETCH(QString, stock);
    // The first four entries must be skipped: one has no id, one has no name, one is of another
    // kind and one is not an object. They stand before the usable books, so accepting the first or
    // second would change the fallback from "sys" or "k1".
    const Json list = Json::array({book("", "空id", "jzb"), book("x", "", "ku"), book("m", "模块", "one"),
                                   Json("not an object"), book("sys", "系统主账套", "jzb"), book("k1", "库存一", "ku"),
                                   book("j2", "记账二", "jzb"), book("k2", "库存二", "ku")});
    const BookChoice c = ChooseBooks(list, jzbdefault, kudefault);
    // Both are dereferenced below; QVERIFY leaves the test if either book was not found.
    QVERIFY(c.ledger && c.stock);
    QCOMPARE(AccountBookRecord::text(*c.ledger, "fjzb"), ledger);
    QCOMPARE(AccountBookRecord::text(*c.stock, "fjzb"), stock);
  }

  void bookListRequest() {
    QStringList p = BookListParams(QString(), QString(), QStringLiteral("tok"));
    QCOMPARE(p.first(), QStringLiteral("s=Xzhangtao.getListload"));
    // With neither default set the parameter is left out altogether, not sent empty.
    QCOMPARE(RequestValue(p, "fjzb"), QStringLiteral("<none>"));
    QCOMPARE(RequestValue(p, "token"), QStringLiteral("tok"));
    p = BookListParams(QString(), QStringLiteral("12"), QStringLiteral("tok"));
    // The comma stays when one side is empty, so the position still tells the two ids apart:
    // ledger book before it, stock book after it.
    QCOMPARE(RequestValue(p, "fjzb"), QStringLiteral(",12"));
    p = BookListParams(QStringLiteral("sys"), QString(), QStringLiteral("tok"));
    QCOMPARE(RequestValue(p, "fjzb"), QStringLiteral("sys,"));
  }

  void booksLoadedFillsTheSession() {
    // Makes the second record the chosen one, so a version that just took the first would fail.
    setini->writeString(QStringLiteral("myset"), QStringLiteral("jzbdefault"), QStringLiteral("j2"));
    Json j1 = book("sys", "系统主账套", "jzb");
    // The title list is empty here and filled in j2, which shows whose configuration reached the
    // session.
    j1["fjzbset"] = "{\"jzbtitles\":[]}";
    Json j2 = book("j2", "记账二", "jzb");
    j2["fjzbset"] = "{\"jzbtitles\":[{\"name\":\"f1\"}]}";
    j2["fsrmob"] = "{\"v\":1}";
    // An empty string counts as no configuration, so fzcmob must come out null.
    j2["fzcmob"] = "";
    const Json reply{
        {"ret", 200}, {"msg", ""}, {"data", {{"code", "200"}, {"msg", ""}, {"list", Json::array({j1, j2})}}}};
    // Values left from an earlier stock book, to show what happens to them when the new list has
    // none.
    sysmain->kufjzb = QStringLiteral("old-stock");
    sysmain->kufname = QStringLiteral("旧库存");
    sysmain->fkuset = Json{{"old", true}};
    // An empty result means success. Errors come back as text, and that same text is shown to the
    // user.
    QCOMPARE(BooksLoaded(dumpJsonQ(reply)), QString());
    QVERIFY(log.shown.empty());
    QCOMPARE(sysmain->jzbfjzb, QStringLiteral("j2"));
    QCOMPARE(sysmain->jzbfname, QStringLiteral("记账二"));
    // The record is kept whole, with its configurations still as strings; the parsed objects are
    // held beside it in fjzbset, fsrmob and fzcmob.
    QCOMPARE(sysmain->jzbbook, j2);
    QCOMPARE(sysmain->fjzbset["jzbtitles"][0]["name"], Json("f1"));
    QCOMPARE(sysmain->fsrmob, Json({{"v", 1}}));
    QVERIFY(sysmain->fzcmob.is_null());
    // No stock book: its id and name stay, its objects are none.
    QCOMPARE(sysmain->kufjzb, QStringLiteral("old-stock"));
    QCOMPARE(sysmain->kufname, QStringLiteral("旧库存"));
    QVERIFY(sysmain->fkuset.is_null());
    QCOMPARE(sysmain->kubook, Json::object());
    setini->deleteKey(QStringLiteral("myset"), QStringLiteral("jzbdefault"));
  }

  // A reply has two status levels, the outer number "ret" and the string "code" inside "data". At
  // either level the service's own "msg" is preferred, and a fixed text stands in when it is
  // missing.
  void booksLoadedFailures_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("message");
    QTest::newRow("ret") << "{\"ret\":404,\"data\":{},\"msg\":\"断网了\"}"
                         << "断网了";
    QTest::newRow("ret without msg") << "{\"ret\":500}"
                                     << "加载账套失败";
    QTest::newRow("no data") << "{\"ret\":200,\"msg\":\"\"}"
                             << "加载账套失败：返回数据缺少 data 节点";
    QTest::newRow("code") << "{\"ret\":200,\"data\":{\"code\":\"500\",\"msg\":\"无权限\"}}"
                          << "无权限";
    QTest::newRow("code without msg") << "{\"ret\":200,\"data\":{\"code\":\"500\"}}"
                                      << "加载账套失败";
    // "list" is present but is an object; anything other than an array is treated as missing.
    QTest::newRow("no list") << "{\"ret\":200,\"data\":{\"code\":\"200\",\"list\":{}}}"
                             << "加载账套失败：返回数据缺少 list";
    // The reply itself is sound, but the configuration of its only book does not parse. That error
    // ends in the same message prefix as an unreadable reply.
    QTest::newRow("config not JSON") << "{\"ret\":200,\"data\":{\"code\":\"200\",\"list\":[{\"fjzb\":\"k9\",\"fname\":"
                                        "\"坏\",\"ftype\":\"ku\",\"fkuset\":\"{oops\"}]}}"
                                     << "加载账套列表失败：";
    QTest::newRow("reply not JSON") << "{\"ret\" nonsense}"
                                    << "加载账套列表失败：";
  }
  void booksLoadedFailures() {
    QFETCH(QString, reply);
    QFETCH(QString, message);
    // Known books are put in before each row. In the row with the broken configuration a new book,
    // k9, is on offer, so the session may be changed only after everything has been parsed.
    sysmain->kufjzb = QStringLiteral("k1");
    sysmain->fkuset = Json{{"keep", 1}};
    sysmain->kubook = book("k1", "库存一", "ku");
    const QString got = BooksLoaded(reply);
    // Only the start is compared, because the messages for unreadable JSON go on with details of
    // the error.
    QVERIFY2(got.startsWith(message), qPrintable(got));
    // Exactly one message is shown, and it is the text returned, so the caller does not need to
    // show it again.
    QCOMPARE(log.shown.size(), qsizetype(1));
    QCOMPARE(log.shown[0].text, got);
    // The session's books are left whole, not half replaced.
    QCOMPARE(sysmain->kufjzb, QStringLiteral("k1"));
    QCOMPARE(sysmain->fkuset, Json({{"keep", 1}}));
    QCOMPARE(sysmain->kubook, book("k1", "库存一", "ku"));
  }
};

// Supplies main(). The class with Q_OBJECT is defined in a .cpp file, so its generated .moc has to
// be included after it.
QTEST_MAIN(TestLoginLogic)
#include "tst_login_logic.moc"
