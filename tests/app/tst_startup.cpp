#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "AppUniqueInstance.h"
#include "service_fixture.h"
#include "startup.h"
#include "u_data.h"
#include "u_main.h"

namespace {
QProcessEnvironment programEnv(const QString& dir) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("VANTREL_CONFIG_DIR", dir);
  env.insert("XDG_RUNTIME_DIR", dir);
  return env;
}
void writeApiUrl(const QString& dir, const QString& url) {
  QFile f(dir + "/vantrelset.ini");
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write("[api]\napiurl=" + url.toUtf8() + "\n");
}
}  // namespace

class TestStartup : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void applyUpdateArgument_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("apply");
    QTest::newRow("exact") << QStringList{"vantrel", "--apply-update"} << true;
    QTest::newRow("capitals") << QStringList{"vantrel", "--APPLY-Update", "x"} << true;
    QTest::newRow("second-position") << QStringList{"vantrel", "x", "--apply-update"} << false;
    QTest::newRow("longer") << QStringList{"vantrel", "--apply-update2"} << false;
    QTest::newRow("none") << QStringList{"vantrel"} << false;
  }
  void applyUpdateArgument() {
    QFETCH(QStringList, args);
    QFETCH(bool, apply);
    QCOMPARE(IsApplyUpdateCall(args), apply);
  }

  void applyUpdateEndsTheProgram() {
    QTemporaryDir dir;
    QProcess p;
    p.setProcessEnvironment(programEnv(dir.path()));
    p.start(ServiceFixture::binary("vantrel"), {"--Apply-Update", "a", "b"});
    QVERIFY(p.waitForFinished(15000));
    QVERIFY(p.exitCode() != 0);
    QVERIFY(p.readAllStandardError().contains("--apply-update"));
  }

  void classLibraryTextsAreChinese() {
    QVERIFY(LoadClassLibraryTexts());
    // Qt's own button texts come from its Chinese catalogue.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("取消"));
  }

  void guardNameIsProgramFileName() {
    TUniqueInstance g;
    QCOMPARE(g.serverName(),
             QString("tuniqueinstance_") + QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    g.Identifier = "x";
    QCOMPARE(g.serverName(), QString("tuniqueinstance_x"));
  }

  void cancelledLoginEndsWithoutLoop() {
    QTemporaryDir dir;
    qputenv("VANTREL_CONFIG_DIR", dir.path().toUtf8());
    writeApiUrl(dir.path(), "http://127.0.0.1:9/");
    f_data = new Tf_data;
    f_main = new Tf_main;
    QTimer::singleShot(100, [] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    QVERIFY(!RunLogin());
    QVERIFY(!f_main->EnterSystemHook);
    delete f_main;
    delete f_data;
  }

  // The welcome page's request leaves before the login, and a second start
  // ends quietly while the first keeps running.
  void secondInstanceEndsQuietly() {
    ServiceFixture svc;
    QVERIFY2(svc.start(), qPrintable(svc.error()));
    QTemporaryDir dir;
    writeApiUrl(dir.path(), svc.url());

    QProcess first;
    first.setProcessEnvironment(programEnv(dir.path()));
    first.start(ServiceFixture::binary("vantrel"));
    QVERIFY(first.waitForStarted(5000));
    // The first instance posts its link request while its login is open.
    QTRY_VERIFY_WITH_TIMEOUT(svc.log().contains("site.getloginhtml 200/200"), 15000);

    QProcess second;
    second.setProcessEnvironment(programEnv(dir.path()));
    second.start(ServiceFixture::binary("vantrel"));
    QVERIFY(second.waitForFinished(15000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(second.readAllStandardOutput(), QByteArray());
    QCOMPARE(first.state(), QProcess::Running);

    first.kill();
    first.waitForFinished(5000);
  }

  // A runtime folder whose path is too long for a socket: no channel can be
  // made, but nothing else runs either, so the program starts (and says why
  // it has no guard) instead of ending without a word.
  void unusableRuntimeFolderStartsAnyway() {
    QTemporaryDir dir;
    const QString deep = dir.path() + "/" + QString(120, QChar('r'));
    QVERIFY(QDir().mkpath(deep));
    QFile::setPermissions(deep, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = programEnv(dir.path());
    env.insert("XDG_RUNTIME_DIR", deep);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(ServiceFixture::binary("vantrel"));
    QVERIFY(p.waitForStarted(5000));
    QVERIFY(!p.waitForFinished(3000));  // it runs its own login
    p.kill();
    p.waitForFinished(3000);
    QVERIFY2(p.readAllStandardError().contains("single-instance channel unavailable"), "no word about the guard");
  }

  void otherUserScopeDoesNotBlock() {
    // A different runtime folder (another user) sees no instance.
    QTemporaryDir a, b;
    QProcess first;
    first.setProcessEnvironment(programEnv(a.path()));
    first.start(ServiceFixture::binary("vantrel"));
    QVERIFY(first.waitForStarted(5000));
    QTest::qWait(1500);
    QProcess other;
    other.setProcessEnvironment(programEnv(b.path()));
    other.start(ServiceFixture::binary("vantrel"));
    QVERIFY(!other.waitForFinished(2500));  // it runs its own login
    other.kill();
    other.waitForFinished(3000);
    first.kill();
    first.waitForFinished(3000);
  }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
