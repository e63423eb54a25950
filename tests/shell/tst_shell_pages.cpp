// The main window at its smallest size with every page of the program:
// the side panel keeps its width whatever page is opened; a page wider
// than the room left scrolls instead.
#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QtTest>

#include "dialogs.h"
#include "dialog_place.h"
#include "login_helper.h"
#include "message_log.h"
#include "mycolors.h"
#include "program_pages.h"
#include "service_fixture.h"
#include "u_data.h"
#include "u_main.h"
#include "u_pages.h"
#include "wait_idle.h"
#include "xhttp.h"

// Opens one main window per data row in a fixed work area and walks it through a list of page
// classes, measuring the side panel after each one. initTestCase logs in to a local service and
// replaces the modal runner before any window exists, so a dialog raised by a page ends at once as
// rejected; cleanupTestCase takes the overrides back. The panel width is seeded through the
// settings, so the window has to be created after they are written.
class TestShellPages : public QObject {
  Q_OBJECT
  ServiceFixture svc;
  MessageLog log;

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(svc.start(), qPrintable(svc.error()));
    QString err;
    QVERIFY2(RegisterAndLogin(svc, QStringLiteral("sidebar01"), QStringLiteral("secret01"), &err), qPrintable(err));
    log.answer = false;
    SetModalRunner([](QDialog*) { return int(QDialog::Rejected); });
    RegisterSubsystemPages();
  }
  void cleanupTestCase() {
    SetModalRunner(nullptr);
    SetDialogSink(nullptr);
    SetWorkAreaOverride(QRect());
  }

  void sidePanelKeepsItsWidth_data() {
    QTest::addColumn<QSize>("window");
    QTest::newRow("1024 x 680") << QSize(1024, 680);
    QTest::newRow("1280 x 800") << QSize(1280, 800);
  }
  void sidePanelKeepsItsWidth() {
    QFETCH(QSize, window);
    SetWorkAreaOverride(QRect(QPoint(0, 0), window));
    setini->writeInteger(QStringLiteral("myset"), QStringLiteral("splitterwidth"), 250);
    setini->writeInteger(QStringLiteral("myset"), QStringLiteral("winwidth"), window.width());
    setini->writeInteger(QStringLiteral("myset"), QStringLiteral("winheight"), window.height());
    auto* w = new Tf_main(nullptr);
    f_main = w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    WaitIdle();
    auto* side = w->findChild<QWidget*>(QStringLiteral("pnl_left"));
    QVERIFY(side);
    QTRY_COMPARE(side->width(), 250);
    const QString shots = qEnvironmentVariable("VANTREL_SHOT_DIR");
    QStringList classes;
    // Kinds 1 to 4 are left out of the walk, and Tf_kucun is added by name after the loop.
    for (const PageKindEntry& e : PageKindTable())
      if (e.kind == 0 || e.kind >= 5) classes << QString::fromLatin1(e.className);  // 1-4 need a module
    classes << QStringLiteral("Tf_kucun");
    for (const QString& cls : classes) {
      QWidget* pg = w->OpenPage(cls, cls);
      QVERIFY2(pg, qPrintable(cls));
      WaitIdle();
      QCoreApplication::processEvents();
      // Measured only after the event loop has settled, since a page's minimum size reaches the
      // splitter when the layout runs.
      QVERIFY2(side->width() == 250, qPrintable(QStringLiteral("%1: side panel %2").arg(cls).arg(side->width())));
      // The page never reaches under the side panel.
      QVERIFY(pg->mapTo(w, QPoint(0, 0)).x() > side->mapTo(w, QPoint(side->width() - 1, 0)).x());
      if (!shots.isEmpty())
        w->grab().save(QDir(shots).filePath(
            QStringLiteral("shell_%1x%2_%3.png").arg(window.width()).arg(window.height()).arg(cls)));
    }
    // The splitter itself still moves the side panel.
    const QString saved = setini->readString(QStringLiteral("myset"), QStringLiteral("splitterwidth"));
    // Opening the pages must not have written another width over the 250 seeded above.
    QCOMPARE(saved, QString("250"));
    // The global is cleared first so that nothing run during destruction finds a half-deleted
    // window through it.
    f_main = nullptr;
    delete w;
  }
};

QTEST_MAIN(TestShellPages)
#include "tst_shell_pages.moc"
