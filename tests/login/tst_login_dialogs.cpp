// The login dialog and the three account dialogs on screen (offscreen):
// typed input, clicks, the requests they post and what the user is shown.
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "dialogs.h"
#include "ini_file.h"
#include "login_api.h"
#include "login_test_util.h"
#include "message_log.h"
#include "qr_code.h"
#include "request_lines.h"
#include "secret_store.h"
#include "u_data.h"
#include "u_login.h"
#include "u_sys_lost.h"
#include "u_sys_pwd.h"
#include "u_sys_reg.h"

namespace {

// One request a dialog posted, kept together with its completion handler. The poster installed in
// initTestCase stores the handler instead of running it, so a test plays the service by calling
// done with a reply text, at the moment it chooses and more than once if it likes.
struct Call {
  QStringList params;
  ApiHandler done;
  // The first parameter line, such as "s=Xkuser.login". This works only for requests that put the
  // s line first; the registration request starts with u, so its test asks value("s") instead. An
  // empty list gives an empty string rather than an assertion.
  QString method() const { return params.value(0); }
  // The fallback text tells a key that was not sent from one sent with an empty value: the login
  // request gives "<missing>" for token, while the registration request gives an empty string.
  QString value(const QString& key) const { return RequestValue(params, key, QStringLiteral("<missing>")); }
};

// A successful login reply. ret in the outer object and code in data are both 200, and the
// remaining members are strings, kid included. Callers vary xdate to agree or disagree with the
// test clock, and token to prove which reply reached the session.
QString loginOk(const QString& xdate, const QString& token = QStringLiteral("tok-1")) {
  Json d{{"code", "200"},        {"msg", "登录成功"},     {"sname", "老板"},
         {"suser", "boss01"},    {"token", toStd(token)}, {"kid", "3"},
         {"svermsg", "0"},       {"xdate", toStd(xdate)}, {"email", "boss@example.com"},
         {"sauth", "0,1,2,4,99"}};
  return dumpJsonQ(Json{{"ret", 200}, {"msg", ""}, {"data", d}});
}

// A reply whose outer ret is fine and whose inner code carries the outcome. It also serves for
// "200" in the account dialogs and for the "201" and "202" states of QR polling, so the name
// covers only part of its use.
QString refusal(const char* code, const char* msg) {
  return dumpJsonQ(Json{{"ret", 200}, {"msg", ""}, {"data", {{"code", code}, {"msg", msg}}}});
}

// The reply to the request that follows a login: one book of type "jzb" and one of type "ku". The
// login ends with sysmain->jzbfjzb "sys" and sysmain->kufjzb "5", taken from these two entries.
// fjzbset and fkuset hold JSON as a string inside the JSON, hence the escaped quotes.
QString bookList() {
  Json ledger{{"fjzb", "sys"}, {"fname", "系统主账套"}, {"ftype", "jzb"}, {"fjzbset", "{\"jzbtitles\":[]}"}};
  Json stock{{"fjzb", "5"}, {"fname", "默认库存账套"}, {"ftype", "ku"}, {"fkuset", "{\"stitles\":[]}"}};
  return dumpJsonQ(
      Json{{"ret", 200}, {"msg", ""}, {"data", {{"code", "200"}, {"msg", ""}, {"list", {ledger, stock}}}}});
}

}  // namespace

// Drives the real dialogs as a user would, by typing into controls found by object name and
// clicking them, while requests end in a list instead of on the network. A test usually fills a
// dialog, clicks, checks the captured request or the logged message, then calls the captured
// handler with a made-up reply and checks the session, the settings and the dialog's result. Slots
// ending in _data supply the rows for the slot of the same name without the suffix. The session
// object sysmain is shared by the tests and not reset between them, so a test that depends on one
// of its fields sets it first.
class TestLoginDialogs : public QObject {
  Q_OBJECT
  QTemporaryDir dir;
  MessageLog log;
  // Requests in the order they were posted. In a complete login, index 0 is the login or QR poll
  // and index 1 the book list.
  std::vector<Call> calls;
  // The clock handed to the login dialog. A reply dated 2026-12-21 agrees with it and one dated
  // 2026-12-20 brings up the date warning, whatever day the tests run on.
  const QDateTime today{QDate(2026, 12, 21), QTime(9, 30, 0)};

  // Creates and shows a login dialog on the fixed clock. Settings that should affect it, such as a
  // remembered login, have to be written before this call. The clock lambda refers to the test
  // object, so the dialog must not outlive it.
  std::unique_ptr<Tf_login> newLogin() {
    auto dlg = std::make_unique<Tf_login>();
    dlg->now = [this] { return today; };
    dlg->show();
    return dlg;
  }

 private Q_SLOTS:
  // Runs once, before any test and before any _data slot. That matters because
  // rememberedLoginIsFilledIn_data already calls ProtectSecret while building its rows, so the key
  // file has to be set by then. Settings directory and key file both lie in the temporary
  // directory, which is set up before Tf_data is created.
  void initTestCase() {
    qputenv("VANTREL_CONFIG_DIR", dir.path().toUtf8());
    SetSecretKeyFile(dir.filePath(QStringLiteral("cfg/secret.key")));
    // Replaces the sending of requests: nothing is answered until a test calls the stored handler,
    // so the state between request and reply can be checked without waiting.
    SetLoginPoster([this](const QStringList& p, QObject*, ApiHandler done) { calls.push_back({p, std::move(done)}); });
    f_data = new Tf_data(nullptr);
  }
  // Runs before each test and, for tests with data, before each row. Erasing the login section
  // keeps one test's remembered login from filling the next dialog. Other sections stay, so a test
  // that writes elsewhere has to tidy up itself, as qrLoginPolls does.
  void init() {
    log.clear();
    calls.clear();
    setini->eraseSection(QStringLiteral("login"));
  }

  // Each row breaks one rule and names the box that must get the focus. The password is measured
  // without its outer blanks: three blanks count as empty, and "  12345 " counts as 5 characters,
  // one short of the minimum of 6.
  void loginChecks_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pwd");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("empty user") << ""
                                << "secret01"
                                << "请输入用户名！"
                                << "s_user";
    QTest::newRow("empty password") << "boss"
                                    << "   "
                                    << "请输入密码！"
                                    << "s_pwd";
    QTest::newRow("5-character user") << "boss1"
                                      << "secret01"
                                      << "用户名太短啦，至少要有6位！"
                                      << "s_user";
    QTest::newRow("short password") << "boss01"
                                    << "  12345 "
                                    << "密码太短啦，至少要有6位！"
                                    << "s_pwd";
  }
  // A failed check shows exactly one message, moves the focus to the box at fault and posts
  // nothing.
  void loginChecks() {
    QFETCH(QString, user);
    QFETCH(QString, pwd);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    auto dlg = newLogin();
    typeInto(dlg.get(), "s_user", user);
    typeInto(dlg.get(), "s_pwd", pwd);
    // Starting in the name box makes the "s_pwd" rows meaningful: there the dialog itself has to
    // move the focus.
    Child<QLineEdit>(dlg.get(), "s_user")->setFocus();
    QTest::mouseClick(Child<QPushButton>(dlg.get(), "btn_save"), Qt::LeftButton);
    QCOMPARE(log.texts(), QStringList{message});
    QCOMPARE(dlg->focusWidget()->objectName(), focus);
    QVERIFY(calls.empty());
    // The button is disabled only once a request is under way; after a failed check the user must
    // be able to try again.
    QVERIFY(Child<QPushButton>(dlg.get(), "btn_save")->isEnabled());
  }

  // Return in the name box only moves on to the password box; Return in the password box submits.
  // The request carries the name exactly as typed, blanks included, but the MD5 of the trimmed
  // password: " secret01 " is hashed as "secret01".
  void enterKeysAndRequest() {
    auto dlg = newLogin();
    auto* user = Child<QLineEdit>(dlg.get(), "s_user");
    typeInto(dlg.get(), "s_user", QStringLiteral(" boss01 "));
    user->setFocus();
    QTest::keyClick(user, Qt::Key_Return);
    QCOMPARE(dlg->focusWidget()->objectName(), QStringLiteral("s_pwd"));
    QVERIFY(calls.empty());
    typeInto(dlg.get(), "s_pwd", QStringLiteral(" secret01 "));
    QTest::keyClick(Child<QLineEdit>(dlg.get(), "s_pwd"), Qt::Key_Return);
    QCOMPARE(calls.size(), size_t(1));
    const Call& c = calls[0];
    // The exact count catches a parameter added by accident. No token is sent, since the user has
    // none before logging in.
    QCOMPARE(c.params.size(), 5);
    QCOMPARE(c.method(), QStringLiteral("s=Xkuser.login"));
    QCOMPARE(c.value("ver"), QStringLiteral("36"));
    QCOMPARE(c.value("u"), QStringLiteral(" boss01 "));
    QCOMPARE(c.value("p"), Md5Hex(QStringLiteral("secret01")));
    QCOMPARE(c.value("token"), QStringLiteral("<missing>"));
    // The trimmed password is in the session as soon as the request is posted, before any reply
    // has come.
    QCOMPARE(sysmain->password, QStringLiteral("secret01"));
    QVERIFY(!Child<QPushButton>(dlg.get(), "btn_save")->isEnabled());
    // A second click while the request runs sends nothing.
    QTest::mouseClick(Child<QPushButton>(dlg.get(), "btn_save"), Qt::LeftButton);
    QCOMPARE(calls.size(), size_t(1));
  }

  // The rows fail at different depths: no connection, a refusal by the service, a reply with code
  // 200 that lacks a member, and text that does not parse. For the refusals, the service's own msg
  // is shown unchanged.
  void loginReplyFailures_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("message");
    QTest::newRow("transport") << xhttp::Envelope1009() << "你的网络可能开小差了，请检查一下网络1009";
    QTest::newRow("refused") << refusal("500", "用户名或密码错误") << "用户名或密码错误";
    // After a password login "201" is treated as a refusal and shown in a message, while during QR
    // polling the same code only updates the panel's status line.
    QTest::newRow("refused 201") << refusal("201", "已扫码") << "已扫码";
    // Starts from a valid reply and removes one member, so the missing kid is the only possible
    // cause of the failure.
    Json d = parseJsonLenient(loginOk(QStringLiteral("2026-12-21")).toStdString());
    d["data"].erase("kid");
    QTest::newRow("missing member") << dumpJsonQ(d) << "用户登录异常，有问题请联系客服EJSON: 返回数据缺少成员 \"kid\"";
    QTest::newRow("not JSON") << "{\"ret\" oops}"
                              << "用户登录异常，有问题请联系客服EJSONParser: 返回的数据不是JSON对象";
  }
  // Whatever the kind of failure, the dialog stays open, the button works again and the session is
  // not touched.
  void loginReplyFailures() {
    QFETCH(QString, reply);
    QFETCH(QString, message);
    // A known old token makes it visible if a failed reply overwrites the session; left unset, the
    // check at the end could pass or fail depending on the tests run before.
    sysmain->token = QStringLiteral("old");
    auto dlg = newLogin();
    typeInto(dlg.get(), "s_user", QStringLiteral("boss01"));
    typeInto(dlg.get(), "s_pwd", QStringLiteral("secret01"));
    QTest::mouseClick(Child<QPushButton>(dlg.get(), "btn_save"), Qt::LeftButton);
    QCOMPARE(calls.size(), size_t(1));
    calls[0].done(reply);
    QCOMPARE(log.texts(), QStringList{message});
    QVERIFY(Child<QPushButton>(dlg.get(), "btn_save")->isEnabled());
    QVERIFY(dlg->isVisible());
    QCOMPARE(dlg->result(), 0);
    QCOMPARE(sysmain->token, QStringLiteral("old"));
    QCOMPARE(calls.size(), size_t(1));  // no book request
  }

  // The whole path of a password login: the first reply fills the session, stores the remembered
  // login and triggers the book request; only the reply to that one closes the dialog.
  void passwordLoginEntersTheSystem() {
    auto dlg = newLogin();
    typeInto(dlg.get(), "s_user", QStringLiteral("boss01 "));
    typeInto(dlg.get(), "s_pwd", QStringLiteral(" secret01"));
    Child<QCheckBox>(dlg.get(), "ck_ispwd")->setChecked(true);
    QTest::mouseClick(Child<QPushButton>(dlg.get(), "btn_save"), Qt::LeftButton);
    calls[0].done(loginOk(QStringLiteral("2026-12-21"), QStringLiteral("tok-pw")));
    QVERIFY(log.shown.empty());  // the PC date agrees
    QCOMPARE(sysmain->token, QStringLiteral("tok-pw"));
    QVERIFY(sysmain->isAdmin());
    auto* btn = Child<QPushButton>(dlg.get(), "btn_save");
    // Between the two replies the button stays disabled and its text tells the user to wait, so no
    // second login can be started by clicking it.
    QCOMPARE(btn->text(), QStringLiteral("正在进入系统，请稍候..."));
    QVERIFY(!btn->isEnabled());
    // Remembered: name as typed, password as typed and protected.
    QCOMPARE(ReadRememberedLogin(*setini).user, QStringLiteral("boss01 "));
    QCOMPARE(ReadRememberedLogin(*setini).password, QStringLiteral(" secret01"));
    // The stored value must not contain the plain Base64 of the password, the form older entries
    // have.
    QVERIFY(!setini->readString(QStringLiteral("login"), QStringLiteral("p"))
                 .contains(QString::fromLatin1(QByteArray(" secret01").toBase64())));
    // Then the books, with the new token.
    QCOMPARE(calls.size(), size_t(2));
    QCOMPARE(calls[1].method(), QStringLiteral("s=Xzhangtao.getListload"));
    QCOMPARE(calls[1].value("token"), QStringLiteral("tok-pw"));
    // The login reply alone does not accept the dialog: the result is still 0 until the book list
    // has arrived.
    QCOMPARE(dlg->result(), 0);
    calls[1].done(bookList());
    QCOMPARE(dlg->result(), int(QDialog::Accepted));
    QCOMPARE(sysmain->kufjzb, QStringLiteral("5"));
    QCOMPARE(sysmain->jzbfjzb, QStringLiteral("sys"));
  }

  // Starts with a remembered login, unticks the box and logs in: the stored flag turns false and
  // the stored password becomes empty. The reply is dated one day before the test clock, which
  // brings a warning but does not stop the login.
  void pcDateCheckAndForgetting() {
    setini->writeBool(QStringLiteral("login"), QStringLiteral("ispwd"), true);
    // A password has to be stored beforehand, or the check that it is gone at the end would prove
    // nothing.
    setini->writeString(QStringLiteral("login"), QStringLiteral("p"), ProtectSecret(QStringLiteral("x")));
    auto dlg = newLogin();
    Child<QCheckBox>(dlg.get(), "ck_ispwd")->setChecked(false);
    typeInto(dlg.get(), "s_user", QStringLiteral("boss01"));
    typeInto(dlg.get(), "s_pwd", QStringLiteral("secret01"));
    QTest::mouseClick(Child<QPushButton>(dlg.get(), "btn_save"), Qt::LeftButton);
    calls[0].done(loginOk(QStringLiteral("2026-12-20")));
    QCOMPARE(log.texts(), QStringList{QStringLiteral("您的电脑日期不准确，请尽快调整电脑日期！")});
    QCOMPARE(calls.size(), size_t(2));  // and goes on
    QVERIFY(!setini->readBool(QStringLiteral("login"), QStringLiteral("ispwd")));
    QCOMPARE(setini->readString(QStringLiteral("login"), QStringLiteral("p")), QString());
  }

  // Three forms of the stored password: protected, plain Base64, and text that is neither. The
  // first keeps its outer blanks when read back; the last gives an empty password and not an
  // error.
  void rememberedLoginIsFilledIn_data() {
    QTest::addColumn<QString>("p");
    QTest::addColumn<QString>("password");
    QTest::newRow("protected") << ProtectSecret(QStringLiteral(" pw 123 ")) << " pw 123 ";
    QTest::newRow("legacy plain Base64") << QString::fromLatin1(QByteArray("oldpass1").toBase64()) << "oldpass1";
    QTest::newRow("garbage") << "%%%"
                             << "";
  }
  // The name is stored as Base64 in all rows, and name and tick are filled in even when the
  // password cannot be read.
  void rememberedLoginIsFilledIn() {
    QFETCH(QString, p);
    QFETCH(QString, password);
    setini->writeBool(QStringLiteral("login"), QStringLiteral("ispwd"), true);
    setini->writeString(QStringLiteral("login"), QStringLiteral("u"),
                        QString::fromLatin1(QByteArray("boss01").toBase64()));
    setini->writeString(QStringLiteral("login"), QStringLiteral("p"), p);
    auto dlg = newLogin();
    QCOMPARE(Child<QLineEdit>(dlg.get(), "s_user")->text(), QStringLiteral("boss01"));
    QCOMPARE(Child<QLineEdit>(dlg.get(), "s_pwd")->text(), password);
    QVERIFY(Child<QCheckBox>(dlg.get(), "ck_ispwd")->isChecked());
    // The garbage row ends here, because an empty password would be refused before any request.
    // The protected row can go on: " pw 123 " without its outer blanks is "pw 123", exactly the 6
    // characters required.
    if (password.isEmpty()) return;
    // The next login writes the password back protected.
    QTest::mouseClick(Child<QPushButton>(dlg.get(), "btn_save"), Qt::LeftButton);
    calls[0].done(loginOk(QStringLiteral("2026-12-21")));
    const QString stored = setini->readString(QStringLiteral("login"), QStringLiteral("p"));
    // The box is still ticked from the stored flag, so this login saves again. An entry that was
    // plain Base64 is thereby replaced by a protected one, and reading it back no longer reports
    // legacy.
    QVERIFY(IsProtectedBlob(QByteArray::fromBase64(stored.toLatin1())));
    QCOMPARE(ReadRememberedLogin(*setini).password, password);
    QVERIFY(!ReadRememberedLogin(*setini).legacy);
  }

  // The QR login from opening the panel to its timeout. The panel shows a code made of the
  // configured address and a fresh key, and each timer tick asks the service once whether that
  // code has been confirmed, up to kQrMaxPolls times.
  void qrLoginPolls() {
    setini->writeString(QStringLiteral("api"), QStringLiteral("loginurl"), QStringLiteral("https://m.example.cn/qr"));
    auto dlg = newLogin();
    auto* panel = Child<QFrame>(dlg.get(), "pnl_wx");
    auto* timer = Child<QTimer>(dlg.get(), "timer_wx");
    QVERIFY(!panel->isVisible());
    QTest::mouseClick(Child<QLabel>(dlg.get(), "Label5"), Qt::LeftButton);
    QVERIFY(panel->isVisible());
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 5000);
    // Checked first, then stopped: a real tick during the test would add a request and upset the
    // exact counts below.
    timer->stop();  // the test ticks by hand
    const QString qr = dlg->qrText();
    // The key is the time in seconds, an underscore and 24 letters or digits, appended to the
    // configured address as xid.
    QVERIFY2(QRegularExpression(QStringLiteral("^https://m\\.example\\.cn/qr\\?xid=[0-9]+_[0-9A-Za-z]{24}$"))
                 .match(qr)
                 .hasMatch(),
             qPrintable(qr));
    // Cuts the seconds out of the text: the part after "=" is the whole key, and the part of that
    // before "_" is the number. For "...?xid=123_abc" this gives 123.
    const qint64 secs = qr.section(QLatin1Char('='), 1).section(QLatin1Char('_'), 0, 0).toLongLong();
    // The same helper applied to the fixed clock must give the same number, which shows that the
    // key takes its time from the dialog's now function.
    QCOMPARE(secs, LocalClockAsUtcSeconds(today));
    QCOMPARE(Child<TQrCodeView>(dlg.get(), "qr_pay")->text(), qr);

    // Each round is one tick, one request and one reply. Odd rounds answer "201" and even rounds
    // "202". As the silent code leaves the label alone, it still shows the text of the latest
    // "201" after the loop.
    for (int i = 1; i <= kQrMaxPolls; ++i) {
      dlg->timer_wxTimer();
      QCOMPARE(calls.size(), size_t(i));
      QCOMPARE(calls.back().method(), QStringLiteral("s=Wxlogin.loginok"));
      // xid carries the complete QR text, address included, and not just the key.
      QCOMPARE(calls.back().value("xid"), qr);
      QCOMPARE(calls.back().value("token"), QStringLiteral("<missing>"));
      // "201" shows in the panel's status line; other codes are silent.
      calls.back().done(i % 2 ? refusal("201", "已扫码，请确认") : refusal("202", "等待扫码"));
    }
    QCOMPARE(log.shown.size(), qsizetype(0));  // no stack of message boxes
    QCOMPARE(Child<QLabel>(dlg.get(), "lab_wxstate")->text(), QStringLiteral("已扫码，请确认"));
    QVERIFY(panel->isVisible());
    log.clear();
    // The test had stopped the timer by hand. It is started again so that finding it stopped below
    // proves the dialog did that.
    timer->start();
    dlg->timer_wxTimer();  // the 27th tick
    // The tick after the last allowed poll posts nothing more; it closes the panel, stops the
    // timer and shows the timeout message.
    QCOMPARE(calls.size(), size_t(kQrMaxPolls));
    QVERIFY(!panel->isVisible());
    QVERIFY(!timer->isActive());
    QCOMPARE(log.texts(), QStringList{QStringLiteral("微信扫码登录超时!\n\r请重新打开微信登录")});

    // Opening again starts a new key and a new count.
    QTest::mouseClick(Child<QLabel>(dlg.get(), "Label5"), Qt::LeftButton);
    QCOMPARE(dlg->pollCount(), 0);
    // The clock stands still in this test, so the seconds are the same both times and the
    // difference must come from the 24-character part of the key.
    QVERIFY(dlg->qrText() != qr);
    QTest::mouseClick(Child<QToolButton>(dlg.get(), "SpeedButton1"), Qt::LeftButton);
    QVERIFY(!panel->isVisible());
    QVERIFY(!timer->isActive());
    // init erases only the login section, so this key would otherwise stay set for the tests that
    // follow.
    setini->deleteKey(QStringLiteral("api"), QStringLiteral("loginurl"));
  }

  // A poll answered with a full login reply closes the panel and stops the timer, so no further
  // polls follow. From there it takes the same way as a password login: session, book request,
  // then acceptance.
  void qrLoginSuccess() {
    auto dlg = newLogin();
    QTest::mouseClick(Child<QLabel>(dlg.get(), "Label5"), Qt::LeftButton);
    dlg->timer_wxTimer();
    calls[0].done(loginOk(QStringLiteral("2026-12-21"), QStringLiteral("tok-qr")));
    QVERIFY(!Child<QFrame>(dlg.get(), "pnl_wx")->isVisible());
    QVERIFY(!Child<QTimer>(dlg.get(), "timer_wx")->isActive());
    QCOMPARE(sysmain->token, QStringLiteral("tok-qr"));
    QVERIFY(!setini->valueExists(QStringLiteral("login"), QStringLiteral("ispwd")));  // QR login remembers nothing
    QCOMPARE(calls.size(), size_t(2));
    calls[1].done(bookList());
    QCOMPARE(dlg->result(), int(QDialog::Accepted));
  }

  // The dialogs behind the links are replaced by functions, so no modal window opens and the test
  // decides what registration returns.
  void linksOpenTheAccountDialogs() {
    auto dlg = newLogin();
    int lost = 0;
    QString name = QStringLiteral("newboss01");
    dlg->runRegister = [&](QWidget* parent) {
      // When QCOMPARE fails it executes a plain return, which would not compile in a lambda that
      // returns a QString. The inner lambda returns nothing and so can hold it. A failure is still
      // recorded, but the outer lambda goes on and returns the name.
      [&] { QCOMPARE(parent, static_cast<QWidget*>(dlg.get())); }();
      return name;
    };
    dlg->runLost = [&](QWidget*) { ++lost; };
    typeInto(dlg.get(), "s_user", QStringLiteral("oldboss01"));
    typeInto(dlg.get(), "s_pwd", QStringLiteral("remembered"));
    QTest::mouseClick(Child<QLabel>(dlg.get(), "fclose"), Qt::LeftButton);
    // A name returned from registration replaces the one in the box, while an empty one, as after
    // cancelling, changes nothing.
    QCOMPARE(Child<QLineEdit>(dlg.get(), "s_user")->text(), QStringLiteral("newboss01"));
    // The old name's password is not offered for the new name.
    QCOMPARE(Child<QLineEdit>(dlg.get(), "s_pwd")->text(), QString());
    name.clear();  // cancelled: the box keeps its text
    QTest::mouseClick(Child<QLabel>(dlg.get(), "fclose"), Qt::LeftButton);
    QCOMPARE(Child<QLineEdit>(dlg.get(), "s_user")->text(), QStringLiteral("newboss01"));
    QTest::mouseClick(Child<QLabel>(dlg.get(), "Label4"), Qt::LeftButton);
    QCOMPARE(lost, 1);
  }

  // The two pictures exclude each other: opening one hides the other, and a click on the open
  // picture closes it.
  void supportPictures() {
    auto dlg = newLogin();
    auto* kefu = Child<QLabel>(dlg.get(), "img_kefu");
    auto* qun = Child<QLabel>(dlg.get(), "img_qun");
    QTest::mouseClick(Child<QLabel>(dlg.get(), "lbl_kefu"), Qt::LeftButton);
    QVERIFY(kefu->isVisible() && !qun->isVisible());
    QTest::mouseClick(Child<QLabel>(dlg.get(), "lbl_qun"), Qt::LeftButton);
    QVERIFY(!kefu->isVisible() && qun->isVisible());
    QTest::mouseClick(qun, Qt::LeftButton);
    QVERIFY(!kefu->isVisible() && !qun->isVisible());
  }

  // The rows also pin down the order of the checks. "boss_01" with all other boxes empty must
  // complain about the character, and an empty name passes the character test to get a message of
  // its own.
  void registrationChecks_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pwd");
    QTest::addColumn<QString>("pwd2");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // The character test comes before the emptiness tests.
    QTest::newRow("underscore") << "boss_01"
                                << ""
                                << ""
                                << ""
                                << "用户名仅限英文和字母,不能用汉字和特殊符号！！"
                                << "edt_user";
    // The name is not trimmed before the character test, so a leading blank is enough to refuse
    // it.
    QTest::newRow("blank in name") << " boss01"
                                   << "secret01"
                                   << "secret01"
                                   << "a@b.cn"
                                   << "用户名仅限英文和字母,不能用汉字和特殊符号！！"
                                   << "edt_user";
    QTest::newRow("Chinese") << QStringLiteral("老板") << ""
                             << ""
                             << ""
                             << "用户名仅限英文和字母,不能用汉字和特殊符号！！"
                             << "edt_user";
    QTest::newRow("empty user") << ""
                                << "secret01"
                                << "secret01"
                                << "a@b.cn"
                                << "请输入要注册的管理员用户名！！"
                                << "edt_user";
    QTest::newRow("empty password") << "boss01"
                                    << "  "
                                    << "  "
                                    << "a@b.cn"
                                    << "请输入管理员密码！！"
                                    << "edt_pwd";
    // The two passwords are compared as typed, so a blank in just one of them is a mismatch,
    // although the request later sends the password trimmed.
    QTest::newRow("leading blank only in one") << "boss01"
                                               << " secret01"
                                               << "secret01"
                                               << "a@b.cn"
                                               << "两次密码输入不一致，请重新输入！"
                                               << "edt_pwd2";
    QTest::newRow("case differs") << "boss01"
                                  << "Secret01"
                                  << "secret01"
                                  << "a@b.cn"
                                  << "两次密码输入不一致，请重新输入！"
                                  << "edt_pwd2";
    QTest::newRow("short user") << "boss1"
                                << "secret01"
                                << "secret01"
                                << "a@b.cn"
                                << "用户名太短啦，至少要有6位！"
                                << "edt_user";
    // Both entries agree, so the comparison passes. The length is then taken without the outer
    // blanks and is 5.
    QTest::newRow("short password") << "boss01"
                                    << " 12345 "
                                    << " 12345 "
                                    << "a@b.cn"
                                    << "密码，太短啦，至少要有6位！"
                                    << "edt_pwd";
    QTest::newRow("short e-mail") << "boss01"
                                  << "secret01"
                                  << "secret01"
                                  << "a@b.c"
                                  << QStringLiteral("密保邮箱格式不正确！！\r格式参考！") +
                                         QString::fromUtf8(kEmailExamples)
                                  << "edt_email";
  }
  // As for the login, one message, the focus on the box at fault and no request.
  void registrationChecks() {
    QFETCH(QString, user);
    QFETCH(QString, pwd);
    QFETCH(QString, pwd2);
    QFETCH(QString, email);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TF_sys_reg dlg;
    dlg.show();
    typeInto(&dlg, "edt_user", user);
    typeInto(&dlg, "edt_pwd", pwd);
    typeInto(&dlg, "edt_pwd2", pwd2);
    typeInto(&dlg, "edt_email", email);
    QTest::mouseClick(Child<QPushButton>(&dlg, "btn_save"), Qt::LeftButton);
    QCOMPARE(log.texts(), QStringList{message});
    QCOMPARE(dlg.focusWidget()->objectName(), focus);
    QVERIFY(calls.empty());
  }

  // Follows a registration that is first refused and then accepted in the same dialog, which shows
  // that a refusal leaves the boxes filled and the button usable.
  void registrationRequestAndReply() {
    // The token key is part of this request even without a login, so the session token is emptied
    // first to make the value sent predictable.
    sysmain->token.clear();
    TF_sys_reg dlg;
    dlg.show();
    QCOMPARE(Child<QLineEdit>(&dlg, "edt_user")->maxLength(), 30);
    QCOMPARE(Child<QLineEdit>(&dlg, "edt_email")->maxLength(), 60);
    QCOMPARE(Child<QLineEdit>(&dlg, "edt_pwd")->echoMode(), QLineEdit::Password);
    typeInto(&dlg, "edt_user", QStringLiteral("boss01"));
    typeInto(&dlg, "edt_pwd", QStringLiteral(" secret01 "));
    typeInto(&dlg, "edt_pwd2", QStringLiteral(" secret01 "));
    typeInto(&dlg, "edt_email", QStringLiteral(" boss@example.com"));
    QTest::mouseClick(Child<QPushButton>(&dlg, "btn_save"), Qt::LeftButton);
    QCOMPARE(calls.size(), size_t(1));
    // Compares the names of the keys and also their order.
    QCOMPARE(RequestKeys(calls[0].params), (QStringList{"u", "p", "e", "qd", "s", "t", "token"}));
    QCOMPARE(calls[0].value("s"), QStringLiteral("Xkuser.xreg"));
    // The password is sent trimmed and, unlike in the login request, as text and not as its MD5.
    // The e-mail keeps its leading blank.
    QCOMPARE(calls[0].value("p"), QStringLiteral("secret01"));
    QCOMPARE(calls[0].value("e"), QStringLiteral(" boss@example.com"));
    QCOMPARE(calls[0].value("qd"), QStringLiteral("pc32"));
    QCOMPARE(calls[0].value("token"), QString());
    QVERIFY(!Child<QPushButton>(&dlg, "btn_save")->isEnabled());
    calls[0].done(refusal("500", "该用户名已被注册"));
    QCOMPARE(log.texts(), QStringList{QStringLiteral("该用户名已被注册")});
    QVERIFY(Child<QPushButton>(&dlg, "btn_save")->isEnabled());
    QCOMPARE(dlg.result(), 0);
    log.clear();
    QTest::mouseClick(Child<QPushButton>(&dlg, "btn_save"), Qt::LeftButton);
    calls[1].done(refusal("200", "注册成功"));
    // On success the dialog shows its own text and not the msg of the reply. It also leaves the
    // new name in registeredUser for its caller.
    QCOMPARE(log.texts(), QStringList{QStringLiteral("新用户注册成功，请登录后体验软件")});
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.registeredUser, QStringLiteral("boss01"));
  }

  // Two blanks count as an empty name. An empty address and one of 5 characters bring the same
  // message.
  void lostPasswordChecks_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("empty user") << "  "
                                << "a@b.cn"
                                << "请填写登陆用户名"
                                << "edt_user";
    QTest::newRow("short user") << "boss1"
                                << "a@b.cn"
                                << "用户名太短啦，至少要有6位！"
                                << "edt_user";
    QTest::newRow("5-letter e-mail") << "boss01"
                                     << "a@b.c"
                                     << "邮箱填写不正确，请重新输入！"
                                     << "edt_email";
    QTest::newRow("empty e-mail") << "boss01"
                                  << ""
                                  << "邮箱填写不正确，请重新输入！"
                                  << "edt_email";
  }
  void lostPasswordChecks() {
    QFETCH(QString, user);
    QFETCH(QString, email);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TF_sys_lost dlg;
    dlg.show();
    typeInto(&dlg, "edt_user", user);
    typeInto(&dlg, "edt_email", email);
    QTest::mouseClick(Child<QPushButton>(&dlg, "btn_ok1"), Qt::LeftButton);
    QCOMPARE(log.texts(), QStringList{message});
    QCOMPARE(dlg.focusWidget()->objectName(), focus);
    QVERIFY(calls.empty());
  }

  // One request answered three times by calling the same handler again: unreadable text has no
  // visible effect, an error in the outer object shows its msg, and code 200 closes the dialog.
  void lostPasswordRequestAndReply() {
    TF_sys_lost dlg;
    dlg.show();
    QCOMPARE(Child<QLineEdit>(&dlg, "edt_user")->maxLength(), 50);
    typeInto(&dlg, "edt_user", QStringLiteral("boss01 "));
    typeInto(&dlg, "edt_email", QStringLiteral("boss@example.com"));
    QTest::mouseClick(Child<QPushButton>(&dlg, "btn_ok1"), Qt::LeftButton);
    QCOMPARE(calls.size(), size_t(1));
    QCOMPARE(calls[0].method(), QStringLiteral("s=Xkuser.lost"));
    QCOMPARE(calls[0].value("u"), QStringLiteral("boss01 "));
    QCOMPARE(calls[0].value("e"), QStringLiteral("boss@example.com"));
    calls[0].done(QStringLiteral("{\"ret\" garbage}"));  // ignored
    QVERIFY(log.shown.empty());
    calls[0].done(dumpJsonQ(Json{{"ret", 404}, {"msg", "断网了"}}));
    QCOMPARE(log.texts(), QStringList{QStringLiteral("断网了")});
    // With an empty msg in the reply the dialog still reports success in its own words. The log
    // also holds the earlier message by now, hence last().
    calls[0].done(refusal("200", ""));
    QCOMPARE(log.texts().last(), QStringLiteral("操作成功"));
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
  }

  // Accepted is an address with a single at sign that is not at either end, and a domain that
  // contains a dot but neither starts nor ends with one. A dot before the at sign does not count
  // as the domain's dot.
  void checkEmailText_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("ok");
    QTest::newRow("no at sign") << "ab.com" << false;
    QTest::newRow("at first") << "@ab.com" << false;
    QTest::newRow("at last") << "ab.com@" << false;
    QTest::newRow("no dot after at") << "a@bcom" << false;
    QTest::newRow("domain starts with dot") << "a@.bc.com" << false;
    QTest::newRow("domain ends with dot") << "a@bc.com." << false;
    QTest::newRow("two at signs") << "a@b@c.d" << false;
    QTest::newRow("plain") << "a@b.cd" << true;
    QTest::newRow("dot before at") << "a.b@c.de" << true;
  }
  void checkEmailText() {
    QFETCH(QString, email);
    QFETCH(bool, ok);
    // CheckEmailText returns the complaint, so an empty result means that the address is fine.
    QCOMPARE(CheckEmailText(email).isEmpty(), ok);
  }

  // An empty focus column means that the row does not check the focus; this goes for the rows
  // refused because of the address form. Those rows share emailMsg, put together here from the
  // same constant the dialog's examples come from.
  void passwordChangeChecks_data() {
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("pwd1");
    QTest::addColumn<QString>("pwd2");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const QString emailMsg = QStringLiteral("EMail地址输入错误\r提示: 邮箱格式不正确(例") +
                             QString::fromUtf8(kEmailExamples) + QLatin1Char(')');
    // The address is checked first, before the passwords.
    QTest::newRow("no dot after at") << ""
                                     << ""
                                     << ""
                                     << "a@bcom" << emailMsg << "";
    QTest::newRow("domain begins with dot") << "secret01"
                                            << "newpass1"
                                            << "newpass1"
                                            << "a@.b.com" << emailMsg << "";
    QTest::newRow("two at signs") << "secret01"
                                  << "newpass1"
                                  << "newpass1"
                                  << "a@b@c.com" << emailMsg << "";
    // The old password is measured without its outer blanks, so " 12345 " has 5 characters.
    QTest::newRow("short old") << " 12345 "
                               << "newpass1"
                               << "newpass1"
                               << "a@b.cn"
                               << "密码太短啦，至少要有6位！"
                               << "edt_sys_pwdold";
    QTest::newRow("empty new") << "secret01"
                               << "  "
                               << "  "
                               << "a@b.cn"
                               << "密码不能为空！"
                               << "edt_sys_pwd1";
    QTest::newRow("short new") << "secret01"
                               << "12345"
                               << "12345"
                               << "a@b.cn"
                               << "密码，太短啦，至少要有6位！"
                               << "edt_sys_pwd1";
    // New password and confirmation are compared as typed: the trailing blank makes them differ.
    QTest::newRow("confirmation differs") << "secret01"
                                          << "newpass1"
                                          << "newpass1 "
                                          << "a@b.cn"
                                          << "两次密码输入不一致，请重新输入！"
                                          << "edt_sys_pwd2";
    QTest::newRow("short e-mail") << "secret01"
                                  << "newpass1"
                                  << "newpass1"
                                  << "a@b.c"
                                  << QStringLiteral("请输入正确的密保邮箱 如") + QString::fromUtf8(kEmailExamples) +
                                         QStringLiteral("！")
                                  << "edt_email";
  }
  void passwordChangeChecks() {
    QFETCH(QString, old);
    QFETCH(QString, pwd1);
    QFETCH(QString, pwd2);
    QFETCH(QString, email);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TF_sys_pwd dlg;
    dlg.show();
    typeInto(&dlg, "edt_sys_pwdold", old);
    typeInto(&dlg, "edt_sys_pwd1", pwd1);
    typeInto(&dlg, "edt_sys_pwd2", pwd2);
    typeInto(&dlg, "edt_email", email);
    // The focus is parked on the button, so a row that names a box passes only if the dialog moves
    // the focus there.
    Child<QPushButton>(&dlg, "btn_ok1")->setFocus();
    QTest::mouseClick(Child<QPushButton>(&dlg, "btn_ok1"), Qt::LeftButton);
    QCOMPARE(log.texts(), QStringList{message});
    if (!focus.isEmpty()) QCOMPARE(dlg.focusWidget()->objectName(), focus);
    QVERIFY(calls.empty());
  }

  // The session has to be filled before the dialog is created, because the address box starts with
  // the session's e-mail. suser and token go into the request from there as well.
  void passwordChangeRequest() {
    sysmain->suser = QStringLiteral("boss01");
    sysmain->email = QStringLiteral("old@example.com");
    sysmain->token = QStringLiteral("tok-9");
    sysmain->password = QStringLiteral("secret01");
    TF_sys_pwd dlg;
    dlg.show();
    QCOMPARE(Child<QLineEdit>(&dlg, "edt_email")->text(), QStringLiteral("old@example.com"));
    typeInto(&dlg, "edt_sys_pwdold", QStringLiteral(" secret01"));
    typeInto(&dlg, "edt_sys_pwd1", QStringLiteral("newpass1 "));
    typeInto(&dlg, "edt_sys_pwd2", QStringLiteral("newpass1 "));
    QTest::mouseClick(Child<QPushButton>(&dlg, "btn_ok1"), Qt::LeftButton);
    QCOMPARE(calls.size(), size_t(1));
    QCOMPARE(RequestKeys(calls[0].params), (QStringList{"s", "suser", "pwdold", "pwdnew", "semail", "t", "token"}));
    QCOMPARE(calls[0].value("s"), QStringLiteral("Xkuser.repwd"));
    QCOMPARE(calls[0].value("pwdold"), QStringLiteral(" secret01"));  // as typed
    QCOMPARE(calls[0].value("pwdnew"), QStringLiteral("newpass1 "));
    QCOMPARE(calls[0].value("semail"), QStringLiteral("old@example.com"));
    QCOMPARE(calls[0].value("token"), QStringLiteral("tok-9"));
    calls[0].done(refusal("200", "修改成功"));
    QCOMPARE(log.texts(), QStringList{QStringLiteral("操作成功")});
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // The session takes what the service stored (it trims both).
    QCOMPARE(sysmain->email, QStringLiteral("old@example.com"));
    // The request carried "newpass1 " with its blank, but after code 200 the session keeps
    // "newpass1".
    QCOMPARE(sysmain->password, QStringLiteral("newpass1"));
  }

  // Checks nothing about the content of the dialogs; it saves an image of each for viewing and is
  // skipped unless the variable names a directory. That directory must exist, since saving does
  // not create it and the test then fails.
  void pictures() {
    const QString out = qEnvironmentVariable("VANTREL_SHOTS_DIR");
    if (out.isEmpty()) QSKIP("set VANTREL_SHOTS_DIR to write the pictures");
    auto dlg = newLogin();
    typeInto(dlg.get(), "s_user", QStringLiteral("boss01"));
    typeInto(dlg.get(), "s_pwd", QStringLiteral("secret01"));
    QVERIFY(dlg->grab().save(out + QStringLiteral("/login.png")));
    QTest::mouseClick(Child<QLabel>(dlg.get(), "lbl_kefu"), Qt::LeftButton);
    QVERIFY(dlg->grab().save(out + QStringLiteral("/login_kefu.png")));
    QTest::mouseClick(Child<QLabel>(dlg.get(), "Label5"), Qt::LeftButton);
    QVERIFY(dlg->grab().save(out + QStringLiteral("/login_qr.png")));
    TF_sys_reg reg;
    reg.show();
    QVERIFY(reg.grab().save(out + QStringLiteral("/sys_reg.png")));
    TF_sys_lost lost;
    lost.show();
    QVERIFY(lost.grab().save(out + QStringLiteral("/sys_lost.png")));
    TF_sys_pwd pwd;
    pwd.show();
    QVERIFY(pwd.grab().save(out + QStringLiteral("/sys_pwd.png")));
  }
};

// Supplies main, which creates the application object and runs the private slots. The moc include
// below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestLoginDialogs)
#include "tst_login_dialogs.moc"
