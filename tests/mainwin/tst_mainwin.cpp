// The main window: remembered size, splitter and bars, rights on the side
// bar, the dialogs it opens, the grip and the clock; a look after a real
// login against the local service.
#include <QAbstractButton>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QtTest>

#include "login_helper.h"
#include "mainwin_env.h"
#include "myxtitle.h"
#include "service_fixture.h"
#include "u_pages.h"
#include "MySpButton.h"
#include "child.h"
#include "u_up.h"
#include <QTextEdit>
#include "u_welcom.h"
#include "xsidebar.h"

// Drives the real main window through settings files, user rights and clicks, and checks what it
// shows, opens and writes back. A test usually calls writeIni to replace the settings file and
// then start, which builds a new data module and window; calling start again without writeIni
// plays a restart on the settings just saved. Modal dialogs and message boxes end up in env, so a
// click comes back without a user and the test reads the names and texts afterwards. The window,
// the data module and registered dialog classes outlive a single test, and Qt Test runs the slots
// in declaration order, so the order of the tests matters.
class TestMainWin : public QObject {
  Q_OBJECT
  MainWinEnv* env = nullptr;

  // A restart: the settings are read again by a new data module and window.
  Tf_main* start(const QStringList& rights = {}) {
    // The window goes first, because newSession deletes the data module it was built on. After
    // writeIni this is a second delete, so the tests count on f_main reading null once its object
    // is gone.
    delete f_main;
    env->newSession();
    // Rights and user are filled in before the window is built, so it finds them whether it reads
    // them on construction or on showing. newSession has already set svermsg to "0", which keeps
    // the update window from opening.
    sysmain->sauth = rights;
    sysmain->suser = "tester01";
    sysmain->sname = "测试员";
    f_main = new Tf_main;
    f_main->show();
    // QVERIFY cannot be used here, as it returns without a value; the null result lets the
    // caller's QVERIFY stop the test instead.
    if (!QTest::qWaitForWindowExposed(f_main)) return nullptr;
    return f_main;
  }
  // Both objects are destroyed before the file is replaced, so nothing they write while closing
  // can land on top of the new text. An empty text leaves an empty file, not a missing one. The
  // local QFile closes on return, so the next data module reads the whole text. A failed QVERIFY
  // leaves only this helper, not the calling test.
  void writeIni(const QByteArray& text) {
    delete f_main;
    delete f_data;
    QFile f(env->iniPath());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
  }
  QWidget* pnl_left() { return f_main->findChild<QWidget*>("pnl_left"); }

 private Q_SLOTS:
  // env comes first: its constructor points the settings folder at a temporary directory, which
  // must hold before a data module is created. The size tests take their upper limit from the work
  // area fixed here, whatever screen they run on.
  void initTestCase() {
    env = new MainWinEnv;
    RegisterStandInPages();
    SetWorkAreaOverride(QRect(0, 0, 1920, 1040));
  }
  // Only the records and the answer are reset. While no answer is set, a modal dialog is recorded
  // and reports Rejected.
  void init() {
    env->log.clear();
    env->modals.clear();
    env->answer = nullptr;
  }
  // env goes last, since its destructor removes the modal runner and the temporary folder that
  // window and data module were using.
  void cleanupTestCase() {
    delete f_main;
    delete f_data;
    delete env;
  }

  // The shell alone has no account-set dialog (a later test registers one):
  // the click names the missing class loudly, opens nothing and leaves the
  // page as it was.
  void missingDialogFailsLoudly() {
    // Registrations are not undone between tests, so this test must stay ahead of
    // accountSetsOkOpensTheWelcomePage.
    QVERIFY(!IsDialogClassRegistered("Tf_jzbnum"));
    writeIni("");
    // Both rights are granted, so a missing permission cannot be the reason why nothing opens.
    QVERIFY(start({"99", "0"}));
    QVERIFY(f_main->sideItem("账套设置")->toolTip().isEmpty());
    // This also makes the test fail if no critical message naming the class arrives.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Tf_jzbnum"));
    f_main->sideItem("账套设置")->click();
    QVERIFY(env->modals.isEmpty());
    QVERIFY(env->log.shown.empty());
    QCOMPARE(f_main->currentPage(), static_cast<QWidget*>(f_main->welcomePage()));
  }

  // Each axis is clamped by itself, between 1024 x 680 and the work area: 900 x 900 becomes 1024 x
  // 900. A negative width discards the pair, so -5 x 700 gives the invalid QSize() although 700 is
  // in range.
  void restoredSizeIsClamped_data() {
    QTest::addColumn<QSize>("saved");
    QTest::addColumn<QSize>("work");
    QTest::addColumn<QSize>("want");
    QTest::newRow("too small") << QSize(800, 500) << QSize(1920, 1040) << QSize(1024, 680);
    QTest::newRow("larger than the work area") << QSize(3000, 2000) << QSize(1600, 860) << QSize(1600, 860);
    QTest::newRow("in range") << QSize(1300, 750) << QSize(1920, 1040) << QSize(1300, 750);
    QTest::newRow("width only too small") << QSize(900, 900) << QSize(1920, 1040) << QSize(1024, 900);
    QTest::newRow("nothing saved") << QSize(0, 0) << QSize(1920, 1040) << QSize();
    QTest::newRow("negative") << QSize(-5, 700) << QSize(1920, 1040) << QSize();
  }
  void restoredSizeIsClamped() {
    QFETCH(QSize, saved);
    QFETCH(QSize, work);
    QFETCH(QSize, want);
    QCOMPARE(RestoredMainWindowSize(saved.width(), saved.height(), work), want);
  }

  // The same limits seen through a real start: 9000 x 9000 is cut to the work area set in
  // initTestCase, while the minimum size stays 1024 x 680.
  void windowOpensAtSavedSize() {
    writeIni("[myset]\nwinwidth=800\nwinheight=500\n");
    QVERIFY(start());
    QCOMPARE(f_main->size(), QSize(1024, 680));
    writeIni("[myset]\nwinwidth=9000\nwinheight=9000\n");
    QVERIFY(start());
    QCOMPARE(f_main->size(), QSize(1920, 1040));
    QCOMPARE(f_main->minimumSize(), QSize(1024, 680));
  }

  // Saved widths are held between 100 and 600; an absent or unreadable value gives 250. The first
  // row really writes an empty file.
  void splitterWidthIsClamped_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("width");
    QTest::newRow("no file: 250") << QByteArray() << 250;
    QTest::newRow("50 opens at 100") << QByteArray("[myset]\nsplitterwidth=50\n") << 100;
    QTest::newRow("900 opens at 600") << QByteArray("[myset]\nsplitterwidth=900\n") << 600;
    QTest::newRow("320 as saved") << QByteArray("[myset]\nsplitterwidth=320\n") << 320;
    QTest::newRow("not a number: 250") << QByteArray("[myset]\nsplitterwidth=abc\n") << 250;
  }
  void splitterWidthIsClamped() {
    QFETCH(QByteArray, ini);
    QFETCH(int, width);
    writeIni(ini);
    QVERIFY(start());
    // The splitter gets its final width from the layout, which may need the event loop, hence the
    // retrying compare.
    QTRY_COMPARE(pnl_left()->width(), width);
    QCOMPARE(RestoredSplitterWidth(50), 100);
    QCOMPARE(RestoredSplitterWidth(900), 600);
  }

  void movingTheSplitterIsSavedAndLimited() {
    writeIni("");
    QVERIFY(start());
    auto* spl = f_main->findChild<QSplitter*>("spl_left");
    // Handle 0 of a QSplitter is never shown; handle 1 is the one between the first two panes.
    QSplitterHandle* h = spl->handle(1);
    const QPoint c = h->rect().center();
    QTest::mousePress(h, Qt::LeftButton, {}, c);
    // The move is built by hand so that it reports the left button as held while no button
    // changes, as in a real drag. From the default 250, 100 pixels to the right should give about
    // 350.
    QMouseEvent mv(QEvent::MouseMove, QPointF(c + QPoint(100, 0)), h->mapToGlobal(QPointF(c + QPoint(100, 0))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h, &mv);
    QTest::mouseRelease(h, Qt::LeftButton, {}, c + QPoint(100, 0));
    QTRY_VERIFY(std::abs(pnl_left()->width() - 350) <= 3);
    // Compared with the actual width and not with 350, because the drag is allowed to miss by up
    // to 3 pixels.
    QCOMPARE(setini->readInteger("myset", "splitterwidth", 0), pnl_left()->width());
    // Wider than 600 is refused.
    const QPoint c2 = h->rect().center();
    QTest::mousePress(h, Qt::LeftButton, {}, c2);
    // About 350 plus 500 would be 850, so the pane has to stop at the limit, and the limit is what
    // gets saved.
    QMouseEvent mv2(QEvent::MouseMove, QPointF(c2 + QPoint(500, 0)), h->mapToGlobal(QPointF(c2 + QPoint(500, 0))),
                    Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h, &mv2);
    QTest::mouseRelease(h, Qt::LeftButton, {}, c2 + QPoint(500, 0));
    QTRY_COMPARE(pnl_left()->width(), 600);
    QCOMPARE(setini->readInteger("myset", "splitterwidth", 0), 600);
  }

  void collapsedBarsSurviveARestart() {
    writeIni("");
    QVERIFY(start());
    // Without saved states every bar opens expanded.
    for (const char* n : {"bar_lefttop", "bar_left", "bar_lefttop1", "bar_lefttop2"})
      QVERIFY2(!Child<TSideBar>(f_main, n)->isCollapsed(), n);
    Child<TSideBar>(f_main, "bar_left")->header()->click();
    QVERIFY(Child<TSideBar>(f_main, "bar_left")->isCollapsed());
    QCOMPARE(setini->readString("myset", "xbar_bar_left"), QString("1"));
    // Two clicks collapse and expand the bar again. The stored "0" shows that expanding is written
    // too, not just collapsing.
    Child<TSideBar>(f_main, "bar_lefttop2")->header()->click();
    Child<TSideBar>(f_main, "bar_lefttop2")->header()->click();
    QCOMPARE(setini->readString("myset", "xbar_bar_lefttop2"), QString("0"));
    // No writeIni here: the new window has to find the states saved by the clicks above.
    QVERIFY(start());
    QVERIFY(Child<TSideBar>(f_main, "bar_left")->isCollapsed());
    QVERIFY(!Child<TSideBar>(f_main, "bar_lefttop2")->isCollapsed());
    QVERIFY(!Child<TSideBar>(f_main, "bar_lefttop")->isCollapsed());
    QVERIFY(!Child<TSideBar>(f_main, "bar_left")->item("账套设置")->isVisible());
  }

  void barsAndItemsInOrder() {
    writeIni("");
    QVERIFY(start({"99"}));
    const QStringList bars = {"记账管理", "系统设置", "出入库管理", "其它开单"};
    QStringList got;
    for (const char* n : {"bar_lefttop", "bar_left", "bar_lefttop1", "bar_lefttop2"})
      got << Child<TSideBar>(f_main, n)->caption();
    QCOMPARE(got, bars);
    QVERIFY(Child<TSideBar>(f_main, "bar_lefttop")->y() < Child<TSideBar>(f_main, "bar_left")->y());
    QVERIFY(Child<TSideBar>(f_main, "bar_left")->y() < Child<TSideBar>(f_main, "bar_lefttop1")->y());
    QVERIFY(Child<TSideBar>(f_main, "bar_lefttop1")->y() < Child<TSideBar>(f_main, "bar_lefttop2")->y());
    // The items are checked for presence only, not for their order or visibility.
    for (const char* item : {"收入记账", "支出记账", "记账管理", "记账统计", "子用户管理", "账套设置", "密码修改",
                             "软件修复", "手机版下载", "客服中心", "入库开单", "出库开单", "库存统计", "Quilvane"})
      QVERIFY2(f_main->sideItem(item), item);
  }

  void adminItemsNeedRight99() {
    writeIni("");
    QVERIFY(start({"0", "1", " 99"}));  // " 99" is not "99"
    QVERIFY(!f_main->sideItem("子用户管理")->isVisible());
    QVERIFY(!f_main->sideItem("密码修改")->isVisible());
    // click() called from code also reaches a hidden button, so the handler must check the right
    // itself and not rely on the item being hidden.
    f_main->sideItem("子用户管理")->click();  // hidden, yet refused if reached
    QCOMPARE(env->lastMessage(), QString("【该功能仅限管理员操作】，请联系您的账本管理员。"));
    f_main->sideItem("密码修改")->click();
    QCOMPARE(env->lastMessage(), QString("【该功能仅限管理员操作】，请联系您的账本管理员帮你修改密码。"));
    QVERIFY(env->modals.isEmpty());

    QVERIFY(start({"99"}));
    QVERIFY(f_main->sideItem("子用户管理")->isVisible());
    QVERIFY(f_main->sideItem("密码修改")->isVisible());
    // The refusals from the first half are still in the log and would spoil the check for an empty
    // one below.
    env->log.clear();
    // The object name is what the modal runner records, so the factory sets it to the class name.
    RegisterDialogClass("TF_system_son", [](QWidget* o, const QString&) {
      auto* d = new QDialog(o);
      d->setObjectName("TF_system_son");
      return d;
    });
    f_main->sideItem("子用户管理")->click();
    QCOMPARE(env->modals, QStringList{"TF_system_son"});
    QVERIFY(env->log.shown.empty());
  }

  void ledgerEntryNeedsRight0() {
    writeIni("");
    QVERIFY(start({"1", "2"}));
    f_main->sideItem("收入记账")->click();
    QCOMPARE(env->lastMessage(), QString("你没有【增加权限】，请联系您的管理员分配权限。"));
    QVERIFY(env->modals.isEmpty());

    QVERIFY(start({"0"}));
    QString modeSeen;
    RegisterDialogClass("Tf_jzbdanx", [&modeSeen](QWidget* o, const QString& mode) {
      modeSeen = mode;
      auto* d = new QDialog(o);
      d->setObjectName("Tf_jzbdanx");
      return d;
    });
    // Starting from another page makes it visible whether the dialog's result changes the page.
    f_main->OpenPage("Tf_kucun");
    // A rejected dialog leaves the current page alone; an accepted one, further down, opens
    // Tf_jzbx.
    env->answer = [](QDialog*) { return int(QDialog::Rejected); };
    f_main->sideItem("支出记账")->click();
    QCOMPARE(modeSeen, QString("支出"));
    QCOMPARE(f_main->currentPage()->objectName(), QString("Tf_kucun"));
    env->answer = [](QDialog* d) {
      // Owned by the main window.
      return d->parent() == f_main ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    f_main->sideItem("收入记账")->click();
    QCOMPARE(modeSeen, QString("收入"));
    QCOMPARE(f_main->currentPage()->objectName(), QString("Tf_jzbx"));
    QCOMPARE(env->modals, (QStringList{"Tf_jzbdanx", "Tf_jzbdanx"}));
  }

  void accountSetsOkOpensTheWelcomePage() {
    writeIni("");
    QVERIFY(start());
    RegisterDialogClass("Tf_jzbnum", [](QWidget* o, const QString&) {
      auto* d = new QDialog(o);
      d->setObjectName("Tf_jzbnum");
      return d;
    });
    // The welcome page must not be current already, or the last check would prove nothing.
    f_main->OpenPage("Tf_kucun");
    // OK is given only to a dialog without a parent, so reaching the welcome page also shows that
    // this one, unlike the entry dialog, is created without an owner.
    env->answer = [](QDialog* d) { return d->parent() ? int(QDialog::Rejected) : int(QDialog::Accepted); };
    f_main->sideItem("账套设置")->click();
    QCOMPARE(env->modals, QStringList{"Tf_jzbnum"});
    QCOMPARE(f_main->currentPage(), static_cast<QWidget*>(f_main->welcomePage()));
  }

  void infoAndRepairWindows() {
    writeIni("");
    QVERIFY(start());
    QString upCaption, closeCaption, notes;
    // The texts are read while the dialog is being run, as it need not exist once the click has
    // returned.
    env->answer = [&](QDialog* d) {
      if (auto* up = qobject_cast<TF_up*>(d)) {
        upCaption = Child<TMyspButton>(up, "btn_save")->text();
        closeCaption = Child<TMyspButton>(up, "btn_save1")->text();
        notes = d->findChild<QTextEdit*>("meo_msg")->toPlainText();
      }
      SaveShot(d, d->objectName());
      return int(QDialog::Rejected);
    };
    f_main->sideItem("软件修复")->click();
    QCOMPARE(upCaption, QString("立即强制升级修复"));
    QCOMPARE(closeCaption, QString("关闭"));
    QCOMPARE(notes, QString("当出现异常时，可点击下面[立即强制升级修复]，可以修复软件安装异常带来的问题"));
    // The repair item puts its notes into svermsg, replacing the "0" set by newSession.
    QCOMPARE(sysmain->svermsg, notes);
    // The update itself is tested in tests/update.
    f_main->sideItem("手机版下载")->click();
    f_main->sideItem("客服中心")->click();
    f_main->findChild<QLabel*>("lab_sj")->setProperty("x", 1);
    // The two labels open the same windows as the two items clicked before, which gives the last
    // two entries of the list.
    QTest::mouseClick(f_main->findChild<QWidget*>("lab_sj"), Qt::LeftButton);
    QTest::mouseClick(f_main->findChild<QWidget*>("lab_kf"), Qt::LeftButton);
    QCOMPARE(env->modals, (QStringList{"TF_up", "TF_oshouji", "TF_okefu", "TF_oshouji", "TF_okefu"}));
  }

  void firstShowingOpensTheUpdateWindowUnlessNotice0() {
    // start cannot be used here, since it leaves svermsg at "0"; the text has to be set between
    // newSession and the building of the window.
    delete f_main;
    env->newSession();
    sysmain->svermsg = "新版本 2.0 已发布";
    f_main = new Tf_main;
    f_main->show();
    QTRY_COMPARE(env->modals, QStringList{"TF_up"});
    env->modals.clear();
    delete f_main;
    env->newSession();
    sysmain->svermsg = "";  // empty is not "0"
    f_main = new Tf_main;
    f_main->show();
    QTRY_COMPARE(env->modals, QStringList{"TF_up"});
    env->modals.clear();
    QVERIFY(start());  // "0"
    // Gives a late update window time to appear before its absence is checked.
    QTest::qWait(20);
    QVERIFY(env->modals.isEmpty());
  }

  void captionAndClock() {
    writeIni("");
    QVERIFY(start());
    QCOMPARE(f_main->windowTitle(), QString("Corbelline - tester01-测试员"));
    auto* t = f_main->findChild<QTimer*>("Timer1");
    QCOMPARE(t->interval(), 30000);
    QVERIFY(t->isActive());
    const QString text = f_main->findChild<QLabel*>("lab_time")->text();
    // The blank at the end belongs to the text, and the pattern demands it.
    QVERIFY2(QRegularExpression("^电脑时间:\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d $").match(text).hasMatch(),
             qPrintable(text));
    // Seconds are dropped, not rounded: 09:07:59 shows as 09:07.
    QCOMPARE(ClockText(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 59))), QString("电脑时间:2026-03-05 09:07 "));
    QCOMPARE(f_main->findChild<QWidget*>("pnl_status")->height(), 42);
    QCOMPARE(f_main->findChild<QWidget*>("grip_status")->size(), QSize(30, 42));
    QVERIFY(Child<TMyxTitle>(f_main, "MyxTitle"));
    QVERIFY(Child<TMyxTitle>(f_main, "MyxTitle")->hasButton(mbMin) &&
            Child<TMyxTitle>(f_main, "MyxTitle")->hasButton(mbMax));
  }

  void gripResizesSavesAndStopsAtTheMinimum() {
    writeIni("[myset]\nwinwidth=1200\nwinheight=760\n");
    QVERIFY(start());
    QCOMPARE(f_main->size(), QSize(1200, 760));
    // The grip is looked up on each call because a restart replaces the window. The global start
    // point is taken before the press, since the grip moves along with the corner while the window
    // is resized.
    auto drag = [&](QPoint by) {
      auto* grip = f_main->findChild<TResizeGrip*>("grip_status");
      const QPoint p0 = grip->rect().center();
      const QPoint g0 = grip->mapToGlobal(p0);
      QMouseEvent press(QEvent::MouseButtonPress, p0, g0, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(grip, &press);
      QMouseEvent move(QEvent::MouseMove, p0 + by, g0 + by, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(grip, &move);
      QMouseEvent rel(QEvent::MouseButtonRelease, p0 + by, g0 + by, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(grip, &rel);
    };
    drag(QPoint(40, 20));
    QCOMPARE(f_main->size(), QSize(1240, 780));
    QCOMPARE(setini->readInteger("myset", "winwidth", 0), 1240);
    QCOMPARE(setini->readInteger("myset", "winheight", 0), 780);
    // 1240 - 900 and 780 - 900 both fall below the minimum, so each axis stops there and the
    // clamped width is saved.
    drag(QPoint(-900, -900));
    QCOMPARE(f_main->size(), QSize(1024, 680));
    QCOMPARE(setini->readInteger("myset", "winwidth", 0), 1024);
    // A restart opens at the saved size: it does not grow.
    QVERIFY(start());
    QCOMPARE(f_main->size(), QSize(1024, 680));
    f_main->showMaximized();
    QTRY_VERIFY(f_main->isMaximized());
    const QSize maxed = f_main->size();
    // A maximised window refuses the drag: its size stays and no drag is left running.
    drag(QPoint(-50, -50));
    QCOMPARE(f_main->size(), maxed);
    QVERIFY(!f_main->findChild<TResizeGrip*>("grip_status")->isDragging());
  }

  void mainWindowAfterARealLogin() {
    ServiceFixture svc;
    QVERIFY2(svc.start({"--demo"}), qPrintable(svc.error()));
    delete f_main;
    f_main = nullptr;
    writeIni("");
    env->newSession(svc.url());
    QString err;
    QVERIFY2(LoginAs(svc, "demo01", "demo123456", &err), qPrintable(err));
    // Set again after the login, so that whatever the login stored there, no update window opens.
    sysmain->svermsg = "0";
    f_main = new Tf_main;
    TF_welcom* wp = f_main->welcomePage();
    QVERIFY(wp);
    // The spy is connected before the window is shown, so a quick answer from the service is not
    // missed.
    QSignalSpy loaded(wp, &TF_welcom::linksLoaded);
    f_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(f_main));
    // The links may arrive while the exposure is awaited; wait would then see no further signal
    // and time out, so links already present count as well.
    QVERIFY(loaded.wait(15000) || !wp->links().empty());
    QVERIFY(!wp->links().empty());
    // The display name comes from the login, so it is read from sysmain and not written out here.
    QCOMPARE(f_main->windowTitle(), QString("Corbelline - demo01-") + sysmain->sname);
    QVERIFY(f_main->sideItem("子用户管理")->isVisible());
    Child<TSideBar>(f_main, "bar_lefttop")->setCollapsed(true);
    Child<TSideBar>(f_main, "bar_lefttop2")->setCollapsed(true);
    f_main->resize(1280, 800);
    QTest::qWait(50);
    SaveShot(f_main, "main_welcome");
    // No child overlaps the caption bar or the status bar.
    const QRect bar = Child<TMyxTitle>(f_main, "MyxTitle")->geometry();
    QVERIFY(!bar.intersects(f_main->findChild<QWidget*>("spl_left")->geometry()));
    QVERIFY(!f_main->findChild<QWidget*>("spl_left")
                 ->geometry()
                 .intersects(f_main->findChild<QWidget*>("pnl_status")->geometry()));
    f_main->sideItem("出库开单")->click();
    SaveShot(f_main, "main_placeholder");
  }
};

QTEST_MAIN(TestMainWin)
#include "tst_mainwin.moc"
