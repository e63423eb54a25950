// Where frameless windows with the own caption bar open: centred on their
// owner, or on the screen when asked, kept inside the work area; a position
// the form chose itself is kept. Runs on a 1920 x 1080 offscreen screen.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QtTest>

#include "myxtitle.h"

namespace {

QDialog* NewDialog(QWidget* owner, const QSize& content) {
  auto* d = new QDialog(owner);
  d->resize(content);
  d->setFixedSize(content);
  AttachMyxTitle(d, false);
  return d;
}

QPoint Centre(const QRect& r) { return r.topLeft() + QPoint(r.width() / 2, r.height() / 2); }

}  // namespace

class TestMyxPlacement : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void centredPos_data() {
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("target");
    QTest::addColumn<QPoint>("want");
    QTest::newRow("inside") << QSize(400, 300) << QRect(100, 100, 1000, 800) << QPoint(400, 350);
    QTest::newRow("left edge") << QSize(400, 300) << QRect(-300, 100, 200, 200) << QPoint(0, 50);
    QTest::newRow("bottom right") << QSize(400, 300) << QRect(1800, 1000, 200, 200) << QPoint(1520, 740);
    QTest::newRow("too tall") << QSize(400, 1200) << QRect(0, 0, 1920, 1040) << QPoint(760, 0);
  }
  void centredPos() {
    QFETCH(QSize, frame);
    QFETCH(QRect, target);
    QFETCH(QPoint, want);
    QCOMPARE(MyxCentredPos(frame, target, QRect(0, 0, 1920, 1040)), want);
  }

  void dialogsOpenCentred() {
    QScreen* screen = QGuiApplication::primaryScreen();
    QCOMPARE(screen->geometry().size(), QSize(1920, 1080));
    const QRect work = screen->availableGeometry();
    QWidget owner;
    owner.setGeometry(200, 150, 1200, 800);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));

    // On the owner's window, also when the owner is a child of it.
    auto* child = new QWidget(&owner);
    for (QWidget* o : {static_cast<QWidget*>(&owner), child}) {
      std::unique_ptr<QDialog> d(NewDialog(o, QSize(600, 400)));
      d->show();
      QVERIFY(QTest::qWaitForWindowExposed(d.get()));
      QVERIFY(qAbs(Centre(d->frameGeometry()).x() - Centre(owner.frameGeometry()).x()) <= 1);
      QVERIFY(qAbs(Centre(d->frameGeometry()).y() - Centre(owner.frameGeometry()).y()) <= 1);
    }

    // On the screen when asked, whatever the owner.
    {
      std::unique_ptr<QDialog> d(NewDialog(&owner, QSize(600, 400)));
      d->findChild<TMyxTitle*>()->setCentreOnScreen(true);
      d->show();
      QVERIFY(QTest::qWaitForWindowExposed(d.get()));
      QCOMPARE(d->pos(), MyxCentredPos(d->frameGeometry().size(), work, work));
      QVERIFY(d->pos().y() > 200);
    }

    // An owner at the bottom edge: the dialog stays on the screen; shown
    // again after the owner moved, it follows.
    {
      owner.move(1500, 900);
      std::unique_ptr<QDialog> d(NewDialog(&owner, QSize(600, 400)));
      d->show();
      QVERIFY(QTest::qWaitForWindowExposed(d.get()));
      QVERIFY(work.contains(d->frameGeometry()));
      d->hide();
      owner.move(200, 150);
      d->show();
      QVERIFY(qAbs(Centre(d->frameGeometry()).x() - Centre(owner.frameGeometry()).x()) <= 1);
    }

    // A position the form chose itself is kept; so is a hidden owner's screen centre.
    {
      std::unique_ptr<QDialog> d(NewDialog(&owner, QSize(300, 200)));
      d->move(40, 30);
      d->show();
      QCOMPARE(d->pos(), QPoint(40, 30));
    }
    owner.hide();
    {
      std::unique_ptr<QDialog> d(NewDialog(&owner, QSize(300, 200)));
      d->show();
      QCOMPARE(d->pos(), MyxCentredPos(d->frameGeometry().size(), work, work));
    }
  }

  // A top-level window that is no dialog and has no owner is left to the
  // platform, as before.
  void plainWindowsUntouched() {
    QWidget w;
    w.resize(300, 200);
    AttachMyxTitle(&w, true);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.testAttribute(Qt::WA_Moved));
  }
};

int main(int argc, char** argv) {
  // A screen large enough for the program's dialogs.
  const QString cfg =
      QDir::temp().filePath(QStringLiteral("myxplacement_screen_%1.json").arg(QCoreApplication::applicationPid()));
  QFile f(cfg);
  if (f.open(QIODevice::WriteOnly))
    f.write(
        R"({"screens":[{"name":"big","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
  f.close();
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + cfg).toUtf8());
  QApplication app(argc, argv);
  TestMyxPlacement t;
  const int rc = QTest::qExec(&t, argc, argv);
  QFile::remove(cfg);
  return rc;
}

#include "tst_myxplacement.moc"
