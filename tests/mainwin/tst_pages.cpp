// The page host: the kind table, one instance per page class, OnShow on
// every opening, billkind set by the side bar, later registrations
// replacing earlier ones, and an unknown class refused loudly. The pages
// are stand-ins: the shell alone links no subsystem.
#include <QAbstractButton>
#include <QtTest>

#include "mainwin_env.h"
#include "u_pages.h"
#include "u_welcom.h"

namespace {
// A page that counts its creations and showings.
int g_created = 0;
class CountingPage : public QWidget {
 public:
  explicit CountingPage(QWidget* owner) : QWidget(owner) { ++g_created; }
  int shows = 0;
  QString kindSeen;

 protected:
  void showEvent(QShowEvent* e) override {
    QWidget::showEvent(e);
    ++shows;
  }
};
}  // namespace

// Runs one main window through all the tests. Qt Test calls the slots in the order of their
// declaration, and a page opened by one test is still there in the next, so counts are compared
// with values read on the spot and not with zero. Pages come from factories registered under a
// class name, and the window finds its open pages by that same name.
class TestPages : public QObject {
  Q_OBJECT
  MainWinEnv* env = nullptr;
  Tf_main* w = nullptr;

 private Q_SLOTS:
  void initTestCase() {
    env = new MainWinEnv;
    env->newSession();
    // Registered before the main window exists, as the subsystems do.
    RegisterStandInPages([](QWidget* o) { return new CountingPage(o); });
    w = new Tf_main;
    f_main = w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
  }
  void cleanupTestCase() {
    delete w;
    delete f_data;
    delete env;
  }

  void kindTable_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("cls");
    // The position in this array is the kind number, so the order of the names is what is being
    // tested: kind 6 is Tf_cklists. Valid kinds run from 0 to 19; 20 is the first past the end
    // and, like 25 and -1, falls back to kind 0.
    const char* classes[] = {"Tf_indexx",     "TF_editonelistx", "TF_xedittwolist", "TF_xeditonetj", "TF_xedittwotj",
                             "Tf_rklists",    "Tf_cklists",      "Tf_ckjzblist",    "TF_moblist",    "Tf_cklistf",
                             "Tf_ckqiankuan", "Tf_cktongji",     "Tf_ckjzbtongji",  "Tf_rkjzblist",  "Tf_rkqiankuan",
                             "Tf_rktongji",   "Tf_rkjzbtongji",  "Tf_rklistf",      "Tf_jzbtongjix", "Tf_jzbx"};
    for (int k = 0; k < 20; ++k) QTest::addRow("kind %d", k) << k << QString(classes[k]);
    QTest::newRow("25 opens kind 0") << 25 << QString("Tf_indexx");
    QTest::newRow("-1 opens kind 0") << -1 << QString("Tf_indexx");
    QTest::newRow("20 opens kind 0") << 20 << QString("Tf_indexx");
  }
  void kindTable() {
    QFETCH(int, kind);
    QFETCH(QString, cls);
    QCOMPARE(PageClassOfKind(kind), cls);
    QWidget* p = w->OpenPageByKind(kind);
    QVERIFY(p);
    QCOMPARE(p->objectName(), cls);
    QCOMPARE(w->currentPage(), p);
    QVERIFY(p->isVisible());
  }

  void shellRegistersTheWelcomePage() {
    QVERIFY(IsPageClassRegistered("TF_welcom"));
    // The registrations made before the window was created stay.
    QVERIFY(dynamic_cast<CountingPage*>(w->OpenPage("Tf_cklists")));
  }

  void onePageInstanceShownAgain() {
    QWidget* other = w->OpenPage("Tf_kucun");
    // Read when Tf_kucun exists and the earlier tests have already opened Tf_cklists, so nothing
    // below may raise the count. The test depends on running after them.
    const int before = g_created;
    auto* a = static_cast<CountingPage*>(w->OpenPage("Tf_cklists"));
    QVERIFY(a);
    // Read after the opening above, so only the two later ones count: once coming back from
    // Tf_kucun, once with the page already in view.
    const int shows = a->shows;
    QCOMPARE(w->OpenPage("Tf_kucun"), other);
    QVERIFY(other && other != a);
    QVERIFY(!a->isVisible());  // the previous page is hidden
    QCOMPARE(w->OpenPageByKind(6), static_cast<QWidget*>(a));
    QCOMPARE(a->shows, shows + 1);
    // Opening the page in view again runs its OnShow again too.
    w->OpenPage("Tf_cklists");
    // show() on a visible widget sends no show event, so a host that merely called it would leave
    // the count at shows + 1.
    QCOMPARE(a->shows, shows + 2);
    QCOMPARE(g_created, before);  // never a second instance
    QCOMPARE(w->openedPages().count("Tf_cklists"), 1);
    // Hosted without border, filling the container.
    QVERIFY(!a->isWindow());
    QCOMPARE(a->parentWidget()->objectName(), QString("pnlmain"));
    // Polled, since a layout may apply the size only once events are processed.
    QTRY_COMPARE(a->geometry(), a->parentWidget()->rect());
    // Only one page is visible.
    int visible = 0;
    for (const QString& c : w->openedPages()) visible += w->page(c)->isVisible() ? 1 : 0;
    QCOMPARE(visible, 1);
  }

  void laterRegistrationReplacesEarlier() {
    auto named = [](const char* name) {
      // Capturing the bare pointer is enough, because string literals live as long as the program.
      // The object name set here survives the opening and tells which factory ran.
      return [name](QWidget* o) {
        auto* p = new QWidget(o);
        p->setObjectName(name);
        return p;
      };
    };
    RegisterPageClass("Tf_twice", -1, named("first"));
    RegisterPageClass("Tf_twice", -1, named("second"));
    QCOMPARE(w->OpenPage("Tf_twice")->objectName(), QString("second"));
    QCOMPARE(RegisteredPageClasses().count("Tf_twice"), 1);
  }

  void unknownClassFailsLoudlyAndLeavesCurrentPage() {
    QWidget* cur = w->OpenPage("Tf_kucun");
    // Expects the message as well as silencing it: the test also fails if no critical message with
    // the class name arrives.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Tf_nosuchpage"));
    QVERIFY(!w->OpenPage("Tf_nosuchpage"));
    QCOMPARE(w->currentPage(), cur);
    QVERIFY(cur->isVisible());
    QVERIFY(!w->openedPages().contains("Tf_nosuchpage"));
  }

  void sideBarItemsOpenTheirPages_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("kind");
    QTest::newRow("入库开单") << "入库开单"
                              << "Tf_rklistf"
                              << "rk";
    QTest::newRow("出库开单") << "出库开单"
                              << "Tf_cklistf"
                              << "ck";
    QTest::newRow("库存统计") << "库存统计"
                              << "Tf_kucun"
                              << "";
    QTest::newRow("记账管理") << "记账管理"
                              << "Tf_jzbx"
                              << "";
    QTest::newRow("记账统计") << "记账统计"
                              << "Tf_jzbtongjix"
                              << "";
    QTest::newRow("Quilvane") << "Quilvane"
                              << "Tf_indexx"
                              << "";
  }
  void sideBarItemsOpenTheirPages() {
    QFETCH(QString, item);
    QFETCH(QString, cls);
    QFETCH(QString, kind);
    QAbstractButton* b = w->sideItem(item);
    QVERIFY(b);
    // A value that no row expects, so a kind left over from the previous row cannot pass for the
    // one this click should set.
    billkind = "x";
    b->click();
    QCOMPARE(w->currentPage()->objectName(), cls);
    // Rows with an empty kind make no claim about billkind.
    if (!kind.isEmpty()) QCOMPARE(billkind, kind);
  }

  void welcomeIsTheFirstPage() {
    // No test here opens TF_welcom, so finding it among the opened pages shows that the window
    // brought it up by itself.
    QVERIFY(w->welcomePage());
    QVERIFY(w->openedPages().contains("TF_welcom"));
    QCOMPARE(w->welcomePage()->parentWidget()->objectName(), QString("pnlmain"));
  }
};

// The .moc include after this is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPages)
#include "tst_pages.moc"
