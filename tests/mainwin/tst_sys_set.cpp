// The common settings dialog: what it shows and what saving writes.
#include <QComboBox>
#include <QSpinBox>
#include <QtTest>

#include "MySpButton.h"
#include "child.h"
#include "mainwin_env.h"
#include "myxtitle.h"
#include "u_sys_set.h"

// Drives the settings dialog against a real ini file. Each test writes the file and starts a new
// session from it before it creates the dialog, because the dialog shows the values of the
// session. Saving is then checked in three places: the session object, the file on disk and the
// session after a restart. The last test swaps in a target that cannot be written.
class TestSysSet : public QObject {
  Q_OBJECT
  MainWinEnv* env = nullptr;

  // The file is closed before the new session starts, so the session reads the complete text.
  // Empty text leaves an empty file and thus the defaults. A failed QVERIFY returns only from this
  // helper, without a new session, and the calling test runs on.
  void writeIni(const QByteArray& text) {
    QFile f(env->iniPath());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    env->newSession();
  }

 private Q_SLOTS:
  void initTestCase() { env = new MainWinEnv; }
  void cleanupTestCase() {
    delete f_data;
    delete env;
  }

  void showsTheSession_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("perpage");
    QTest::addColumn<int>("sort");
    QTest::addColumn<int>("dateset");
    QTest::newRow("defaults") << QByteArray() << 20 << 0 << 0;
    // The text "abc" gives the default 20, while 500 in the last row is a number and is pulled
    // down to the spin box's maximum, 200.
    QTest::newRow("not a number shows 20") << QByteArray("[myset]\nperpage=abc\n") << 20 << 0 << 0;
    QTest::newRow("saved values") << QByteArray("[myset]\nperpage=50\nsort=1\ndateset=3\n") << 50 << 1 << 3;
    QTest::newRow("above the range") << QByteArray("[myset]\nperpage=500\n") << 200 << 0 << 0;
  }
  void showsTheSession() {
    QFETCH(QByteArray, ini);
    QFETCH(int, perpage);
    QFETCH(int, sort);
    QFETCH(int, dateset);
    writeIni(ini);
    TF_sys_set dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.findChild<QSpinBox*>("Spin_perpage")->value(), perpage);
    QCOMPARE(dlg.findChild<QComboBox*>("box_sort")->currentIndex(), sort);
    QCOMPARE(dlg.findChild<QComboBox*>("box_dateset")->currentIndex(), dateset);
    QCOMPARE(dlg.windowTitle(), QString("常用设置"));
    QVERIFY(dlg.findChild<TMyxTitle*>("MyxTitle"));
  }

  void savingWritesSessionAndIniAtOnce() {
    // A key that the dialog does not edit; it must still be in the file after saving.
    writeIni("[myset]\nsplitterwidth=300\n");
    TF_sys_set dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.findChild<QComboBox*>("box_sort")->itemText(1), QString("按日期正序显示记账"));
    QCOMPARE(dlg.findChild<QComboBox*>("box_dateset")->itemText(3), QString("当前本月的记账"));
    auto* spin = dlg.findChild<QSpinBox*>("Spin_perpage");
    QCOMPARE(spin->minimum(), 10);
    QCOMPARE(spin->maximum(), 200);
    // 10, 3 and 1 all differ from the defaults 20, 0 and 0, so a save that did nothing would be
    // noticed.
    spin->setValue(10);
    dlg.findChild<QComboBox*>("box_dateset")->setCurrentIndex(3);
    dlg.findChild<QComboBox*>("box_sort")->setCurrentIndex(1);
    SaveShot(&dlg, "TF_sys_set");
    QTest::mouseClick(dlg.findChild<TMyspButton*>("ColorSpeedButton1"), Qt::LeftButton);
    QCOMPARE(env->lastMessage(), QString("设置成功，重新打开软件后生效！"));
    QVERIFY(dlg.isVisible());  // stays open
    QCOMPARE(sysmain->perpage, QString("10"));
    QCOMPARE(sysmain->dateset, 3);
    QCOMPARE(sysmain->sort, 1);
    // On disk already, beside what was there.
    IniFile disk(env->iniPath());
    QCOMPARE(disk.readString("myset", "perpage"), QString("10"));
    QCOMPARE(disk.readString("myset", "dateset"), QString("3"));
    QCOMPARE(disk.readString("myset", "sort"), QString("1"));
    QCOMPARE(disk.readString("myset", "splitterwidth"), QString("300"));
    // A restart reads them back.
    env->newSession();
    QCOMPARE(sysmain->perpage, QString("10"));
    QCOMPARE(sysmain->dateset, 3);
  }

  void closeButtonCloses() {
    writeIni("");
    TF_sys_set dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTest::mouseClick(dlg.findChild<TMyspButton*>("btn_close"), Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    dlg.show();
    TMyxTitle* bar = dlg.findChild<TMyxTitle*>("MyxTitle");
    const QPoint c = bar->buttonRect(mbClose).center();
    // Press and release fall on the same point of the title bar's own close button, the second way
    // to close the dialog.
    QTest::mousePress(bar, Qt::LeftButton, {}, c);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, c);
    QTRY_VERIFY(!dlg.isVisible());
  }

  void unwritableFileIsNotReportedAsSaved() {
    writeIni("");
    delete setini;
    // A folder where the file should be: nothing can be written.
    QDir(env->dir.path()).mkpath("blocked.ini");
    // Replaces the global ini file before the dialog is created, so that saving meets a path that
    // is a folder and cannot be opened for writing.
    setini = new IniFile(env->dir.filePath("blocked.ini"));
    TF_sys_set dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTest::mouseClick(Child<TMyspButton>(&dlg, "ColorSpeedButton1"), Qt::LeftButton);
    QVERIFY(env->lastMessage().contains("设置保存失败"));
  }
};

QTEST_MAIN(TestSysSet)
#include "tst_sys_set.moc"
