// The whole road against the real local service: register in the dialog,
// log in by password through RunLogin, log in by QR code after confirming
// on the service's page, change and recover the password.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "dialogs.h"
#include "login_api.h"
#include "login_helper.h"
#include "login_test_util.h"
#include "message_log.h"
#include "modal_helper.h"
#include "secret_store.h"
#include "service_fixture.h"
#include "startup.h"
#include "u_data.h"
#include "u_login.h"
#include "u_main.h"
#include "u_sys_lost.h"
#include "u_sys_pwd.h"
#include "u_sys_reg.h"

// The slots run in the order declared and build on each other: RoadBoss01 is registered only in
// the first, changeThePassword turns secret01 into newpass01, and recoverThePassword logs in with
// newpass01. Run alone, a later slot has no account to log in with.
class TestLoginRoad : public QObject {
  Q_OBJECT
  ServiceFixture svc;
  QTemporaryDir dir;
  MessageLog log;
  // A member because the tick source's lambda captures this and outlives initTestCase. Time moves
  // only when it is asked for: 5000, then 10000, and so on.
  qint64 tick = 0;

 private Q_SLOTS:
  void initTestCase() {
    // Set before Tf_data and Tf_main are built, so whatever reads the variable from then on finds
    // the temporary directory.
    qputenv("VANTREL_CONFIG_DIR", dir.path().toUtf8());
    SetSecretKeyFile(dir.filePath(QStringLiteral("cfg/secret.key")));
    QVERIFY2(svc.start(), qPrintable(svc.error()));
    // Every request is a new one for the duplicate drop (polls repeat themselves).
    xhttp::SetTickSource([this] { return tick += 5000; });
    f_data = new Tf_data(nullptr);
    sysmain->apiurl = svc.url();
    setini->writeString(QStringLiteral("api"), QStringLiteral("apiurl"), svc.url());
    // The base of the QR text that qrLoginAfterConfirmingOnThePage checks. Nothing is put between
    // the two parts, so svc.url() has to end in a slash.
    setini->writeString(QStringLiteral("api"), QStringLiteral("loginurl"), svc.url() + QStringLiteral("wxlogin"));
    f_main = new Tf_main(nullptr);
  }
  void cleanupTestCase() {
    // The reverse of the order of creation: the main window goes while f_data still exists.
    delete f_main;
    delete f_data;
  }
  // Runs before each slot, so a slot can compare the whole log with the messages it caused itself.
  void init() { log.clear(); }

  void registerInTheDialog() {
    Tf_login dlg;
    dlg.show();
    // Armed before the click, because the click comes back only after the modal dialog has closed;
    // code placed after it could not fill in the form.
    OnModal<TF_sys_reg>([](TF_sys_reg* reg) {
      typeInto(reg, "edt_user", QStringLiteral("RoadBoss01"));
      // A blank at each end, while the next slot logs in with plain secret01: registration has to
      // drop the blanks.
      typeInto(reg, "edt_pwd", QStringLiteral(" secret01 "));
      typeInto(reg, "edt_pwd2", QStringLiteral(" secret01 "));
      typeInto(reg, "edt_email", QStringLiteral("road@example.com"));
      QTest::mouseClick(Child<QPushButton>(reg, "btn_save"), Qt::LeftButton);
    });
    QTest::mouseClick(Child<QLabel>(&dlg, "fclose"), Qt::LeftButton);  // returns when the dialog closed
    QCOMPARE(log.texts(), QStringList{QStringLiteral("新用户注册成功，请登录后体验软件")});
    QCOMPARE(Child<QLineEdit>(&dlg, "s_user")->text(), QStringLiteral("RoadBoss01"));
  }

  void passwordLoginThroughRunLogin() {
    // Makes the later visibility check mean something: it is RunLogin that shows the window.
    QVERIFY(!f_main->isVisible());
    OnModal<Tf_login>([](Tf_login* dlg) {
      typeInto(dlg, "s_user", QStringLiteral("RoadBoss01"));
      typeInto(dlg, "s_pwd", QStringLiteral("secret01"));
      // Without this tick the last check of the slot, which reads the password back from the
      // settings, would have nothing to find.
      Child<QCheckBox>(dlg, "ck_ispwd")->setChecked(true);
      QTest::mouseClick(Child<QPushButton>(dlg, "btn_save"), Qt::LeftButton);
    });
    QVERIFY(RunLogin());
    QVERIFY2(log.shown.empty(), qPrintable(log.texts().join(QLatin1Char('|'))));
    QVERIFY(f_main->isVisible());
    QVERIFY(!f_main->EnterSystemHook);
    QCOMPARE(sysmain->suser, QStringLiteral("RoadBoss01"));
    QCOMPARE(sysmain->email, QStringLiteral("road@example.com"));
    QVERIFY(sysmain->isAdmin());
    QCOMPARE(sysmain->jzbfjzb, QStringLiteral("sys"));
    QCOMPARE(sysmain->jzbfname, QStringLiteral("系统主账套"));
    QVERIFY(!sysmain->kufjzb.isEmpty());
    QVERIFY(sysmain->fjzbset.contains("jzbtitles"));
    QVERIFY(sysmain->fkuset.is_object());
    QCOMPARE(ReadRememberedLogin(*setini).password, QStringLiteral("secret01"));
  }

  void qrLoginAfterConfirmingOnThePage() {
    // Left filled by the password login; emptied so that only the QR login can satisfy the token
    // check below.
    sysmain->token.clear();
    Tf_login dlg;
    dlg.show();
    QTest::mouseClick(Child<QLabel>(&dlg, "Label5"), Qt::LeftButton);
    Child<QTimer>(&dlg, "timer_wx")->stop();  // ticks by hand
    const QString qr = dlg.qrText();
    QVERIFY(qr.startsWith(svc.url() + QStringLiteral("wxlogin?xid=")));

    // The phone opens the QR address: the program is told it was scanned.
    int status = 0;
    // With a null body httpRequest only fetches the page; given the address of a body, as further
    // down, it posts the form.
    QByteArray page = httpRequest(qr, nullptr, &status);
    QCOMPARE(status, 200);
    dlg.timer_wxTimer();
    // The status line says so; no message box opens.
    QTRY_VERIFY_WITH_TIMEOUT(!Child<QLabel>(&dlg, "lab_wxstate")->text().isEmpty(), 10000);
    QVERIFY(log.shown.empty());
    // Still 0, neither accepted nor rejected: a scan alone logs nobody in.
    QCOMPARE(dlg.result(), 0);

    // Takes everything after the first "xid=", so ...wxlogin?xid=K gives K.
    const QString key = qr.section(QStringLiteral("xid="), 1);
    const QByteArray body = "xid=" + key.toLatin1() + "&u=RoadBoss01&p=secret01";
    page = httpRequest(svc.url() + QStringLiteral("wxlogin"), &body, &status);
    QCOMPARE(status, 200);
    dlg.timer_wxTimer();
    QTRY_COMPARE_WITH_TIMEOUT(dlg.result(), int(QDialog::Accepted), 15000);
    QCOMPARE(sysmain->suser, QStringLiteral("RoadBoss01"));
    QVERIFY(!sysmain->token.isEmpty());
    QVERIFY(!Child<QTimer>(&dlg, "timer_wx")->isActive());
    // One poll for each of the two ticks made by hand; a third would mean that the timer had been
    // started again.
    QCOMPARE(dlg.pollCount(), 2);
  }

  void changeThePassword() {
    TF_sys_pwd dlg;
    dlg.show();
    typeInto(&dlg, "edt_sys_pwdold", QStringLiteral("secret01"));
    typeInto(&dlg, "edt_sys_pwd1", QStringLiteral("newpass01"));
    typeInto(&dlg, "edt_sys_pwd2", QStringLiteral("newpass01"));
    QTest::mouseClick(Child<QPushButton>(&dlg, "btn_ok1"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(dlg.result(), int(QDialog::Accepted), 15000);
    QCOMPARE(log.texts(), QStringList{QStringLiteral("操作成功")});
    QString err;
    // Both passwords are tried, since the success message alone does not show that the service
    // replaced the old one.
    QVERIFY(!LoginAs(svc, QStringLiteral("RoadBoss01"), QStringLiteral("secret01"), &err));
    QVERIFY2(LoginAs(svc, QStringLiteral("RoadBoss01"), QStringLiteral("newpass01"), &err), qPrintable(err));
  }

  void recoverThePassword() {
    TF_sys_lost dlg;
    dlg.show();
    typeInto(&dlg, "edt_user", QStringLiteral("RoadBoss01"));
    typeInto(&dlg, "edt_email", QStringLiteral("wrong@example.com"));
    QTest::mouseClick(Child<QPushButton>(&dlg, "btn_ok1"), Qt::LeftButton);
    // A refusal leaves the dialog open and its result at 0, so the message is the only thing to
    // wait for.
    QTRY_COMPARE_WITH_TIMEOUT(log.shown.size(), qsizetype(1), 15000);
    QVERIFY(log.shown[0].text != QLatin1String("操作成功"));
    QCOMPARE(dlg.result(), 0);
    typeInto(&dlg, "edt_email", QStringLiteral("road@example.com"));
    QTest::mouseClick(Child<QPushButton>(&dlg, "btn_ok1"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(dlg.result(), int(QDialog::Accepted), 15000);
    // The refusal of the first try is still in the log, so only the last message is compared.
    QCOMPARE(log.texts().last(), QStringLiteral("操作成功"));
    // Asking for a mailed password locks nobody out: the old one still works.
    QString err;
    QVERIFY2(LoginAs(svc, QStringLiteral("RoadBoss01"), QStringLiteral("newpass01"), &err), qPrintable(err));
  }
};

QTEST_MAIN(TestLoginRoad)
#include "tst_login_road.moc"
