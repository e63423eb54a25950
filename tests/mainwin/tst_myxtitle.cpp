// The caption bar: attaching, colours, button geometry, the press/release
// rule and what it paints.
#include <QDialog>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include "mainwin_env.h"
#include "myxtitle.h"
#include "u_login.h"
#include "u_sys_lost.h"
#include "u_sys_pwd.h"
#include "u_sys_reg.h"
#include "u_sys_set.h"

namespace {
// Checks the caption bar that AttachMyxTitle puts on a window: when it attaches, how much the
// window grows, where the buttons lie, which colours are chosen and what is finally painted. Sizes
// follow from the bar height and the frame; the hot and pressed buttons decide the fill colours,
// and a release posts a command that the window carries out later from the event loop. A TColor
// holds red in its lowest byte, so 0x844818 is red 24, green 72, blue 132; this helper turns it
// into a QColor for comparison. Most tests build their own windows as locals, so no bar state
// passes between them.
QColor Rgb(TColor c) { return QColorOf(c); }
}  // namespace

class TestMyxTitle : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Null comes back for a missing window, a child widget and a window that is already frameless. A
  // second attach returns the bar already there, and the sizes checked at the end show that it
  // does not grow the window again.
  void attachContract() {
    QCOMPARE(AttachMyxTitle(nullptr, true), static_cast<TMyxTitle*>(nullptr));
    QWidget form;
    form.resize(400, 300);
    auto* child = new QWidget(&form);
    QCOMPARE(AttachMyxTitle(child, true), static_cast<TMyxTitle*>(nullptr));
    // A window frameless by its own choice is left alone.
    QWidget bare(nullptr, Qt::FramelessWindowHint);
    bare.resize(200, 100);
    QCOMPARE(AttachMyxTitle(&bare, false), static_cast<TMyxTitle*>(nullptr));
    // A refused window must not have been enlarged either.
    QCOMPARE(bare.size(), QSize(200, 100));
    QVERIFY(!bare.findChild<TMyxTitle*>());

    TMyxTitle* bar = AttachMyxTitle(&form, true);
    QVERIFY(bar);
    QCOMPARE(bar->objectName(), QString("MyxTitle"));
    QCOMPARE(AttachMyxTitle(&form, true), bar);
    QCOMPARE(bar->TitleHeight(), 48);
    QCOMPARE(bar->TitleColor(), 0x844818);
    QCOMPARE(bar->TitleColorActive(), 0x844818);
    QCOMPARE(bar->CornerRadius(), 6);
    QVERIFY(bar->TitleFont().bold());
    QCOMPARE(bar->titleFontColor(), 0xFFFFFF);
    // The content keeps its size: the window grows by bar and frame (the
    // resize band of a sizeable window).
    QCOMPARE(form.size(), QSize(412, 356));
    QCOMPARE(form.contentsRect().size(), QSize(400, 300));
    // The top margin is the title height of 48 plus 2; the other sides have the 6 pixels of the
    // resize band. Hence 400 + 12 = 412 wide and 300 + 50 + 6 = 356 high.
    QCOMPARE(form.contentsMargins(), QMargins(6, 50, 6, 6));
  }

  // Each channel is multiplied by the factor and rounded. For 0.9, the values 24, 72 and 132 give
  // 21.6, 64.8 and 118.8, so 22, 65 and 119.
  void darkening_data() {
    QTest::addColumn<double>("f");
    QTest::addColumn<QColor>("want");
    QTest::newRow("0.9") << 0.9 << QColor(22, 65, 119);
    QTest::newRow("0.8") << 0.8 << QColor(19, 58, 106);
    QTest::newRow("0.72") << 0.72 << QColor(17, 52, 95);
  }
  void darkening() {
    QFETCH(double, f);
    QFETCH(QColor, want);
    QCOMPARE(Rgb(DarkenColor(0x844818, f)), want);
  }
  // 0x010F05 is red 5, green 15 and blue 1. Rounding halves upwards would give 3, 8 and 1, so red
  // and blue are the channels that tell the two rules apart.
  void darkeningTiesToEven() {
    // 5 * 0.5 = 2.5 -> 2; 15 * 0.5 = 7.5 -> 8; 1 * 0.5 -> 0.
    QCOMPARE(Rgb(DarkenColor(0x010F05, 0.5)), QColor(2, 8, 0));
    // clBtnFace names a system colour and is no plain RGB value, so it must be resolved before it
    // is scaled; a factor of 1.0 then leaves it unchanged.
    QCOMPARE(Rgb(DarkenColor(clBtnFace, 1.0)), QColor(240, 240, 240));
  }

  // The width of 788 is chosen so that the 6-pixel band on both sides makes it 800. The buttons
  // are squares as high as the bar, laid out from captionRight to the left: 798 - 50 = 748, then
  // 698 and 648.
  void buttonGeometry() {
    QWidget form;
    form.resize(788, 548);
    TMyxTitle* bar = AttachMyxTitle(&form, true);
    QCOMPARE(form.width(), 800);
    const MyxFrameMetrics m = bar->frameMetrics();
    QCOMPARE(m.barHeight, 50);
    QCOMPARE(m.captionBottom, 50);
    // The caption ends 2 pixels before the window edge, so it reaches into the 6-pixel band that
    // the content keeps clear.
    QCOMPARE(m.captionRight, 798);
    QCOMPARE(bar->buttonRect(mbClose), QRect(748, 0, 50, 50));
    QCOMPARE(bar->buttonRect(mbMax), QRect(698, 0, 50, 50));
    QCOMPARE(bar->buttonRect(mbMin), QRect(648, 0, 50, 50));
    QCOMPARE(bar->buttonAt(QPoint(760, 25)), int(mbClose));
    // Row 49 is the last one of the bar and still belongs to the button.
    QCOMPARE(bar->buttonAt(QPoint(700, 49)), int(mbMax));
    QCOMPARE(bar->buttonAt(QPoint(660, 10)), int(mbMin));
    QCOMPARE(bar->buttonAt(QPoint(600, 25)), int(mbNone));
    QCOMPARE(bar->buttonAt(QPoint(799, 25)), int(mbNone));  // the frame
    QCOMPARE(bar->borderRingWidth(), 6);
    // A taller bar keeps its buttons at 56.
    bar->setTitleHeight(80);
    // With the extra 2 pixels the bar is 82 high. The buttons stop growing at 56 and are centred
    // instead, 13 pixels from the top.
    QCOMPARE(bar->buttonRect(mbClose).size(), QSize(56, 56));
    QCOMPARE(bar->buttonRect(mbClose).top(), (82 - 56) / 2);
  }

  void dialogHasOnlyClose() {
    QDialog dlg;
    dlg.resize(396, 248);
    TMyxTitle* bar = AttachMyxTitle(&dlg, false);
    QVERIFY(bar);
    QVERIFY(bar->hasButton(mbClose));
    QVERIFY(!bar->hasButton(mbMin));
    QVERIFY(!bar->hasButton(mbMax));
    // A button the bar does not have gets an empty rectangle, so code using the rectangle has to
    // expect that.
    QVERIFY(bar->buttonRect(mbMin).isEmpty());
    // The title ends 6 pixels before the close button.
    QCOMPARE(bar->titleRect().right() + 1, bar->buttonRect(mbClose).left() - 6);
  }

  void fillColours() {
    QWidget form;
    form.resize(600, 400);
    TMyxTitle* bar = AttachMyxTitle(&form, true);
    // Buttons 1, 2 and 3 are minimise, maximise and close; at rest none has a fill of its own.
    for (int b : {1, 2, 3}) QCOMPARE(bar->buttonFillColor(b), clNone);
    bar->SetHotButton(mbClose);
    QCOMPARE(bar->buttonFillColor(mbClose), 0x2311E8);
    QCOMPARE(bar->buttonFillColor(mbMin), clNone);
    bar->SetHotButton(mbMin);
    QCOMPARE(bar->buttonFillColor(mbMin), DarkenColor(0x844818, 0.9));
    // Close is pressed while minimise was the hot one, and it takes its pressed colour at once.
    // The close button has its own reds; the others use the bar colour, darkened to 0.9 when hot
    // and 0.8 when pressed.
    QVERIFY(bar->pressAt(bar->buttonRect(mbClose).center()));
    QCOMPARE(bar->buttonFillColor(mbClose), 0x1F0FC5);
    // The first press has to be cancelled before another one is tried, as the bar tracks a press
    // until it is released or cancelled.
    bar->cancelTracking();
    QVERIFY(bar->pressAt(bar->buttonRect(mbMax).center()));
    QCOMPARE(bar->buttonFillColor(mbMax), DarkenColor(0x844818, 0.8));
    bar->cancelTracking();
    QCOMPARE(bar->hotButton(), 0);
    QCOMPARE(bar->pressedButton(), 0);
    QVERIFY(!bar->isTracking());
    // The line under the bar: the bar colour darkened to 0.72 unless set.
    QCOMPARE(bar->lineColor(), DarkenColor(0x844818, 0.72));
    bar->setTitleBorderColor(0x00FF00);
    QCOMPARE(bar->lineColor(), 0x00FF00);
  }

  void activeAndInactiveColours() {
    QWidget form;
    form.resize(600, 400);
    TMyxTitle* bar = AttachMyxTitle(&form, true);
    // 15263976 is 0xE8E8E8, a light grey that cannot be mistaken for the active blue.
    bar->setTitleColor(15263976);
    bar->setActive(true);
    QCOMPARE(bar->barColor(), 0x844818);
    bar->setActive(false);
    QCOMPARE(bar->barColor(), 15263976);
    bar->setTitleColorActive(clNone);
    bar->setActive(true);
    QCOMPARE(bar->barColor(), 15263976);  // none falls back to TitleColor
    bar->setTitleColor(clNone);
    QCOMPARE(bar->barColor(), 0xF0F0F0);  // and then to the button face
  }

  // The button under the release decides the command; the press only has to start on a button.
  // Pressing 1 and releasing on 3 therefore closes.
  void pressReleaseRule_data() {
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("release");  // 0: outside the buttons
    QTest::addColumn<int>("command");
    QTest::newRow("close on close") << 3 << 3 << 3;
    QTest::newRow("minimise slid onto close closes") << 1 << 3 << 3;
    QTest::newRow("close slid onto maximise maximises") << 3 << 2 << 2;
    QTest::newRow("released outside does nothing") << 1 << 0 << 0;
  }
  void pressReleaseRule() {
    QFETCH(int, press);
    QFETCH(int, release);
    QFETCH(int, command);
    QWidget form;
    form.resize(800, 500);
    TMyxTitle* bar = AttachMyxTitle(&form, true);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QSignalSpy posted(bar, &TMyxTitle::commandPosted);
    const QPoint p = bar->buttonRect(press).center();
    // This point is on the bar, well left of the buttons, so the release still reaches the bar but
    // hits no button.
    const QPoint r = release ? bar->buttonRect(release).center() : QPoint(300, 25);
    QTest::mousePress(bar, Qt::LeftButton, {}, p);
    QVERIFY(bar->isTracking());
    QCOMPARE(bar->pressedButton(), press);
    QTest::mouseMove(bar, r);
    // While a press is tracked, the hot button follows the pointer onto other buttons and becomes
    // 0 outside them.
    QCOMPARE(bar->hotButton(), release);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, r);
    QVERIFY(!bar->isTracking());
    QCOMPARE(posted.count(), command ? 1 : 0);
    if (command) QCOMPARE(posted.first().first().toInt(), command);
    // The command is posted and not carried out inside the release, so its effect is awaited.
    if (command == 3) QTRY_VERIFY(!form.isVisible());
    if (command == 2) QTRY_VERIFY(form.isMaximized());
    if (command == 0) {
      // A short wait gives a wrongly posted command the chance to show itself.
      QTest::qWait(10);
      QVERIFY(form.isVisible());
    }
  }

  void captionMovesAndDoubleClickMaximises() {
    QWidget form;
    form.resize(800, 500);
    form.move(100, 100);
    TMyxTitle* bar = AttachMyxTitle(&form, true);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QPoint start = form.pos();
    const QPoint p(300, 25);
    QTest::mousePress(bar, Qt::LeftButton, {}, p);
    // Built by hand so that the left button counts as held during the move.
    QMouseEvent mv(QEvent::MouseMove, QPointF(p + QPoint(50, 30)), bar->mapToGlobal(QPointF(p + QPoint(50, 30))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &mv);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, p + QPoint(50, 30));
    // Where the window system cannot move it, the bar does.
    if (!form.windowHandle()->startSystemMove()) QTRY_COMPARE(form.pos(), start + QPoint(50, 30));
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(300, 25));
    QTRY_VERIFY(form.isMaximized());
    // The second double click undoes the first, so the caption works as a toggle.
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(300, 25));
    QTRY_VERIFY(!form.isMaximized());
    // A dialog's caption does not maximise.
    QDialog dlg;
    dlg.resize(300, 200);
    TMyxTitle* dbar = AttachMyxTitle(&dlg, false);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTest::mouseDClick(dbar, Qt::LeftButton, {}, QPoint(100, 25));
    QTest::qWait(10);
    QVERIFY(!dlg.isMaximized());
  }

  void maximisedBar() {
    QWidget form;
    form.setWindowTitle("最大化");
    form.resize(800, 500);
    TMyxTitle* bar = AttachMyxTitle(&form, true);
    form.showMaximized();
    QTRY_VERIFY(form.isMaximized());
    // Maximised, the band and the 2 extra pixels disappear: the bar is 48 high, and the close
    // button touches the right edge of the window.
    QCOMPARE(bar->borderRingWidth(), 0);
    QCOMPARE(bar->frameMetrics().barHeight, 48);
    QCOMPARE(form.contentsMargins(), QMargins(0, 48, 0, 0));
    QCOMPARE(bar->buttonRect(mbClose).right(), form.width() - 1);
    bar->SetHotButton(mbMax);
    const QImage img = form.grab().toImage();
    SaveShot(&form, "maximised");
    // Restore glyph: the front square's top edge and the back square's right edge.
    const QRect r = bar->buttonRect(mbMax);
    // The glyph is measured from the button size: for 48 pixels g is 16, h is 8 and e is 5. The
    // front square's top edge is then 3 pixels above the centre, and the back square's right edge
    // 8 pixels right of it.
    const int cx = r.left() + r.width() / 2, cy = r.top() + r.width() / 2, g = r.width() / 3, h = g / 2, e = g / 3;
    // Also accepts the pixel to the right or below, which allows for lines drawn one pixel off.
    // For the negated check this is stricter, as all three pixels must differ from white.
    auto white = [&](int x, int y) {
      return img.pixelColor(x, y) == QColor(Qt::white) || img.pixelColor(x + 1, y) == QColor(Qt::white) ||
             img.pixelColor(x, y + 1) == QColor(Qt::white);
    };
    QVERIFY(white(cx - h + 1, cy + e - h));               // front square, top edge
    QVERIFY(white(cx + h, cy - h + 1));                   // back square, right edge
    QVERIFY(!white(cx + e - h + 1, cy - h + g / 2 + 2));  // back square hidden inside the front one
    form.showNormal();
    QTRY_VERIFY(!form.isMaximized());
    // Restoring the window has to bring the band back.
    QCOMPARE(bar->borderRingWidth(), 6);
  }

  void shellDialogsWearTheBar() {
    // The dialogs need the data module and the settings folder, so both are set up before the
    // first one is built.
    MainWinEnv env;
    env.newSession();
    // Takes over the dialog and deletes it at the end. A failing QVERIFY inside returns from the
    // lambda only, so the calls after it still run.
    auto check = [](QDialog* d, const char* shot) {
      d->show();
      QVERIFY(QTest::qWaitForWindowExposed(d));
      // Only direct children are searched, so a bar deeper inside the dialog would not count.
      TMyxTitle* bar = d->findChild<TMyxTitle*>("MyxTitle", Qt::FindDirectChildrenOnly);
      QVERIFY2(bar, shot);
      QVERIFY(!bar->sizeable());
      QCOMPARE(bar->buttonAt(bar->buttonRect(mbClose).center()), int(mbClose));
      // Nothing of the content hides under the bar.
      for (QWidget* w : d->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != bar && w->objectName() != "MyxTitleFrame" && w->isVisible())
          QVERIFY2(w->geometry().top() >= bar->height(), qPrintable(w->objectName()));
      SaveShot(d, shot);
      delete d;
    };
    check(new Tf_login, "login");
    check(new TF_sys_reg, "sys_reg");
    check(new TF_sys_lost, "sys_lost");
    check(new TF_sys_pwd, "sys_pwd");
    check(new TF_sys_set, "sys_set");
  }

  void fontNamesMapToNotoSC() {
    InstallFontSubstitutions();
    for (const char* name : {"微软雅黑", "Segoe UI", "宋体"}) {
      // QFont keeps the name that was asked for; QFontInfo tells which family is really used, so
      // the substitution shows only there. The target font must be installed for this to pass.
      QFont f(QString::fromUtf8(name));
      QCOMPARE(QFontInfo(f).family(), QString("Noto Sans CJK SC"));
    }
    QCOMPARE(QFontInfo(QApplication::font()).family(), QString("Noto Sans CJK SC"));
  }

  // A sizeable window's edges can be grabbed across a band of 6 pixels that
  // no content covers, so grabbing never takes a click from the content;
  // a dialog that cannot be resized keeps its 2-pixel frame.
  void resizeBandBelongsToTheWindow_data() {
    QTest::addColumn<bool>("sizeable");
    QTest::addColumn<int>("band");
    QTest::newRow("sizeable") << true << 6;
    QTest::newRow("fixed") << false << 2;
  }
  void resizeBandBelongsToTheWindow() {
    QFETCH(bool, sizeable);
    QFETCH(int, band);
    QWidget form;
    form.resize(500, 300);
    auto* lay = new QVBoxLayout(&form);
    // Without layout margins the content fills all the room it is given, so each free pixel at the
    // edges comes from the bar's margins.
    lay->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(&form);
    lay->addWidget(content);
    AttachMyxTitle(&form, sizeable);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The middle of each side keeps the probes away from the corners. The top edge is left out,
    // because the caption bar lies there.
    const int y = form.height() / 2, x = form.width() / 2;
    for (int i = 0; i < band; ++i) {
      QCOMPARE(form.childAt(i, y), static_cast<QWidget*>(nullptr));
      QCOMPARE(form.childAt(form.width() - 1 - i, y), static_cast<QWidget*>(nullptr));
      QCOMPARE(form.childAt(x, form.height() - 1 - i), static_cast<QWidget*>(nullptr));
    }
    // The first pixel past the band must already be content: for a band of 6, columns 0 to 5 are
    // free and column 6 is not.
    QCOMPARE(form.childAt(band, y), content);
    QCOMPARE(form.childAt(form.width() - 1 - band, y), content);
    QCOMPARE(form.childAt(x, form.height() - 1 - band), content);
    if (!sizeable) return;
    // Over the band the pointer says the window can be resized there.
    for (const auto& [p, shape] : {std::pair{QPoint(4, y), Qt::SizeHorCursor},
                                   {QPoint(form.width() - 5, y), Qt::SizeHorCursor},
                                   {QPoint(x, form.height() - 5), Qt::SizeVerCursor},
                                   {QPoint(form.width() - 3, form.height() - 3), Qt::SizeFDiagCursor}}) {
      // No button is held, as this is plain hovering. The event goes to the window itself, because
      // no child covers the band. A point 4 pixels in would lie outside a 2-pixel frame, so the
      // wide band is really tested.
      QMouseEvent mv(QEvent::MouseMove, QPointF(p), form.mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
      QApplication::sendEvent(&form, &mv);
      QCOMPARE(form.cursor().shape(), shape);
    }
  }

  void paintedPixels() {
    QWidget form;
    form.setWindowTitle("标题");
    form.resize(600, 300);
    auto* lay = new QVBoxLayout(&form);
    auto* content = new QWidget(&form);
    content->setAutoFillBackground(true);
    QPalette pal = content->palette();
    pal.setColor(QPalette::Window, Qt::white);
    content->setPalette(pal);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(content);
    TMyxTitle* bar = AttachMyxTitle(&form, true);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Close is made hot so that its red can be told from the bar, while minimise stays in the bar
    // colour.
    bar->SetHotButton(mbClose);
    const QImage img = form.grab().toImage();
    const QColor blue(24, 72, 132);
    QCOMPARE(img.pixelColor(200, 10), blue);                              // the bar
    // Row 49 is the last row of the 50-pixel bar, where the dividing line is drawn.
    QCOMPARE(img.pixelColor(200, 49), Rgb(DarkenColor(0x844818, 0.72)));  // the line
    QCOMPARE(img.pixelColor(0, 150), blue);                               // left frame
    QCOMPARE(img.pixelColor(form.width() - 1, 150), blue);                // right frame
    QCOMPARE(img.pixelColor(300, form.height() - 1), blue);               // bottom frame
    QCOMPARE(img.pixelColor(300, 150), QColor(Qt::white));                // the content
    const QRect close = bar->buttonRect(mbClose);
    // Three pixels in from the corner is clear of the cross in the middle, so the plain fill is
    // read.
    QCOMPARE(img.pixelColor(close.left() + 3, close.top() + 3), QColor(232, 17, 35));
    QCOMPARE(img.pixelColor(bar->buttonRect(mbMin).left() + 3, 5), blue);
    // An empty TitleText follows the caption; a TitleText wins over it.
    const QRect tr = bar->titleRect();
    // Each call grabs the window anew, so it shows the title as it is at that moment.
    auto titleArea = [&] { return form.grab().toImage().copy(tr); };
    const QImage first = titleArea();
    form.setWindowTitle("另一个标题");
    const QImage second = titleArea();
    QVERIFY(first != second);
    // The bar's own text is now what the second picture showed, while the window title goes back
    // to the first. An equal picture therefore means that the bar's own text was drawn.
    bar->setTitleText("另一个标题");
    form.setWindowTitle("标题");
    QCOMPARE(titleArea(), second);
  }
};

QTEST_MAIN(TestMyxTitle)
#include "tst_myxtitle.moc"
