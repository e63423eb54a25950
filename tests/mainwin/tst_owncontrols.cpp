// The own controls: button tints and face, the pop-up list, the key=value
// combo box and the data panel.
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "MyComboBox.h"
#include "MySpButton.h"
#include "MybtnPoP.h"
#include "myObjectPanel.h"
#include "pop_list.h"

// Checks the hand-made widgets one behaviour at a time, with fresh widgets in each test. The
// colour tests go from plain tint arithmetic, through the button's state colours, to rendered
// pixels; the pop-up tests go from layout and placement to whole runs of the open list. Those runs
// first hand a callback to WhenListOpen and only then click the button, because the click returns
// only after the list has ended. The remaining tests cover the pairing of combo box entries with
// values, the panel's ownership of its object and its round mask.
class TestOwnControls : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The change is cut to a whole number before it is applied to a channel. White at -16 loses
  // 255*16/100 = 40.8, cut to 40, which gives 215 (0xD7); taking 84% of 255 would give 214. A
  // positive percentage works on the distance to 255, so black at +45 gains 114.75, cut to 114.
  void tints_data() {
    QTest::addColumn<int>("color");
    QTest::addColumn<int>("p");
    QTest::addColumn<int>("want");
    QTest::newRow("white lighter stays white") << 0xFFFFFF << 10 << 0xFFFFFF;
    QTest::newRow("white -16 is 215") << 0xFFFFFF << -16 << 0xD7D7D7;
    QTest::newRow("white -38 is 159") << 0xFFFFFF << -38 << 0x9F9F9F;
    QTest::newRow("black +45 is 114") << 0x000000 << 45 << 0x727272;
    // 10*16/100 is 1.6, cut to 1, so each channel ends at 9 and not at 8.
    QTest::newRow("truncates toward zero") << 0x0A0A0A << -16 << 0x090909;
    // 127.5 is cut to 127, which leaves 128 (0x80) in the low byte; the two zero channels have
    // nothing to lose.
    QTest::newRow("channels apart") << 0x0000FF << -50 << 0x000080;
    QTest::newRow("button face +10") << int(clBtnFace) << 10 << 0xF1F1F1;
  }
  void tints() {
    QFETCH(int, color);
    QFETCH(int, p);
    QFETCH(int, want);
    QCOMPARE(TintColor(color, p), want);
  }

  void buttonStateColours() {
    TMyspButton b;
    b.setColor(0xFFFFFF);
    QCOMPARE(b.faceColor(TMyspButton::State::Up), 0xFFFFFF);
    QCOMPARE(b.faceColor(TMyspButton::State::Hot), 0xFFFFFF);
    QCOMPARE(b.faceColor(TMyspButton::State::Disabled), 0xFFFFFF);
    // With no down colour set, the pressed face is the base colour at -16 and the outline is the
    // base colour at -38, the same figures as in the tints table.
    QCOMPARE(b.faceColor(TMyspButton::State::Down), 0xD7D7D7);
    QCOMPARE(b.outlineColor(TMyspButton::State::Up), 0x9F9F9F);
    // An explicit colour replaces the derived one exactly, with no tint applied to it.
    b.setColorDown(0x123456);
    QCOMPARE(b.faceColor(TMyspButton::State::Down), 0x123456);
    b.setBorderColor(0x00FF00);
    QCOMPARE(b.outlineColor(TMyspButton::State::Up), 0x00FF00);
    QCOMPARE(b.BorderWidth(), 1);
    QCOMPARE(b.RoundRadius(), 6);
    b.setEnabled(false);
    QVERIFY(b.currentState() == TMyspButton::State::Disabled);
    b.setEnabled(true);
    b.setCheckable(true);
    b.setChecked(true);
    // A checked button reports Down although no mouse button is held.
    QVERIFY(b.currentState() == TMyspButton::State::Down);
  }

  void radiusIsLimitedBySize() {
    TMyspButton b;
    b.setRoundRadius(30);
    b.resize(80, 20);
    // 30 is limited to half the shorter side, 20/2 = 10; a negative radius counts as 0.
    QCOMPARE(b.effectiveRadius(), 10);
    b.setRoundRadius(-3);
    QCOMPARE(b.effectiveRadius(), 0);
  }

  // Colours hold red in the low byte, so 0x0000FF must come out as qRgba(255, 0, 0) in the last
  // check. The exact comparisons on the rounded face use the centre and the middle of the edges,
  // where no corner blending changes the colour.
  void renderedFace() {
    const QImage img = RenderButtonFace(QSize(40, 20), 0xFFFFFF, 0x000000, 4, 1);
    QCOMPARE(img.size(), QSize(40, 20));
    QCOMPARE(qAlpha(img.pixel(0, 0)), 0);                    // cut corner
    QCOMPARE(img.pixel(20, 10), qRgba(255, 255, 255, 255));  // face
    QCOMPARE(img.pixel(20, 0), qRgba(0, 0, 0, 255));         // outline
    QCOMPARE(img.pixel(0, 10), qRgba(0, 0, 0, 255));
    // An anti-aliased corner pixel is partly covered.
    const int a = qAlpha(img.pixel(1, 1));
    QVERIFY2(a > 0 && a < 255, qPrintable(QString::number(a)));
    // No outline: a face drawn to the edge.
    const QImage flat = RenderButtonFace(QSize(10, 10), 0x0000FF, 0x00FF00, 0, 0);
    QCOMPARE(flat.pixel(0, 0), qRgba(255, 0, 0, 255));
  }

  void buttonPaintsItsFace() {
    TMyspButton b;
    b.setText("保存");
    b.setColor(0xE8731A);
    b.setFontColor(0xFFFFFF);
    b.resize(120, 38);
    const QImage img = b.grab().toImage();
    QCOMPARE(b.faceImage().size(), QSize(120, 38));
    // 0xE8731A read from the low byte up: red 0x1A = 26, green 0x73 = 115, blue 0xE8 = 232. The
    // point lies inside the outline but near the left edge, clear of the caption.
    QCOMPARE(img.pixelColor(6, 19), QColor(26, 115, 232));
    QCOMPARE(img.pixelColor(60, 0), QColorOf(TintColor(0xE8731A, -38)));
    // Flat: the standard look, no face of its own.
    TMyspButton f;
    f.setFlat(true);
    f.resize(60, 30);
    // Painted before the check, so a null image means that painting made none, not that no paint
    // has happened yet.
    f.grab();
    QVERIFY(f.faceImage().isNull());
  }

  // The sizes fit a design at 120 ppi with every length scaled and cut separately: row 36, border
  // 1, width 200. At 144 ppi a row is 43.2, cut to 43, and the height is 3*43 + 2 = 131. At 96 ppi
  // a row is 28 and the border 0.8 is cut to 0, so the height is exactly 3*28 = 84.
  void popupLayoutScales_data() {
    QTest::addColumn<int>("ppi");
    QTest::addColumn<int>("menuWidth");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("itemHeight");
    QTest::newRow("96 ppi") << 96 << 200 << QSize(160, 84) << 28;
    QTest::newRow("120 ppi") << 120 << 200 << QSize(202, 110) << 36;
    QTest::newRow("144 ppi") << 144 << 200 << QSize(242, 131) << 43;
  }
  void popupLayoutScales() {
    QFETCH(int, ppi);
    QFETCH(int, menuWidth);
    QFETCH(QSize, size);
    QFETCH(int, itemHeight);
    TMybtnPoP pop;
    pop.addItem("一");
    pop.addItem("二");
    pop.addItem("三");
    pop.MenuWidth = menuWidth;
    TMyPopForm f(&pop);
    QCOMPARE(f.layoutFor(ppi), size);
    QCOMPARE(f.itemRects()[1].height(), itemHeight);
    // Fitting the captions: never narrower than 120 design pixels.
    pop.MenuWidth = 0;
    QVERIFY(f.layoutFor(ppi).width() >= f.scale(120));
  }

  // The list is 150 by 200 in every row. Above or below, it lines up with the button's left edge;
  // at the side it is centred on the button's height, y = 500 + 15 - 100 = 415. The result is then
  // held inside the work area, as in the right edge row, where x becomes 1920 - 150 = 1770.
  void popupPlacement_data() {
    QTest::addColumn<int>("dir");
    QTest::addColumn<QRect>("button");
    QTest::addColumn<QPoint>("pos");
    const QRect wa(0, 0, 1920, 1040);
    Q_UNUSED(wa);
    QTest::newRow("down") << int(ppdDown) << QRect(100, 100, 80, 30) << QPoint(100, 130);
    QTest::newRow("up") << int(ppdUp) << QRect(100, 500, 80, 30) << QPoint(100, 300);
    QTest::newRow("left") << int(ppdLeft) << QRect(600, 500, 80, 30) << QPoint(450, 415);
    QTest::newRow("right") << int(ppdRight) << QRect(600, 500, 80, 30) << QPoint(680, 415);
    // The button ends at 1020 and 1020 + 200 passes 1040, so the top moves to 840 and the list
    // covers the button.
    QTest::newRow("down near the bottom moves up, no flip")
        << int(ppdDown) << QRect(100, 990, 80, 30) << QPoint(100, 840);
    QTest::newRow("right edge") << int(ppdDown) << QRect(1850, 100, 60, 30) << QPoint(1770, 130);
    QTest::newRow("up at the top") << int(ppdUp) << QRect(100, 50, 80, 30) << QPoint(100, 0);
    QTest::newRow("left at the left edge") << int(ppdLeft) << QRect(20, 500, 80, 30) << QPoint(0, 415);
  }
  void popupPlacement() {
    QFETCH(int, dir);
    QFETCH(QRect, button);
    QFETCH(QPoint, pos);
    QCOMPARE(TMybtnPoP::PlaceList(button, QSize(150, 200), TMyPopDirection(dir), QRect(0, 0, 1920, 1040)), pos);
  }

  // Each letter is one input: D down, U up, E Enter, X Esc, O a press outside the list. Nothing is
  // highlighted at first, so the first D lands on item 0 and DDE picks item 1. A sequence has to
  // end with an input that closes the list, because btn.click() waits for that.
  void popupChoices_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("item");  // -1: none
    QTest::newRow("Down Down Enter: the second") << "DDE" << 1;
    QTest::newRow("Down Down Down Enter: the third") << "DDDE" << 2;
    QTest::newRow("Down x5 stays on the last") << "DDDDDE" << 2;
    QTest::newRow("Up on the first stays") << "DUUE" << 0;
    QTest::newRow("Enter without a highlight does nothing") << "EDE" << 0;
    QTest::newRow("Esc") << "DX" << -1;
    QTest::newRow("click outside") << "DO" << -1;
  }
  void popupChoices() {
    QFETCH(QString, keys);
    QFETCH(int, item);
    QPushButton btn("更多");
    btn.resize(80, 30);
    btn.show();
    QVERIFY(QTest::qWaitForWindowExposed(&btn));
    TMybtnPoP pop;
    pop.setButton(&btn);
    QStringList calls;
    for (int i = 0; i < 3; ++i)
      pop.addItem(QString("项%1").arg(i), [&calls, &pop, i](TMybtnPoP* sender) {
        calls << QString("item%1").arg(i);
        // A failed check in here leaves only the lambda; the test is marked as failed but runs on.
        QCOMPARE(sender, &pop);
        QVERIFY(!TMybtnPoP::activePopup());  // the list is gone first
      });
    pop.OnButtonClick = [&calls] { calls << "button"; };
    WhenListOpen([keys](TMyPopForm* f) {
      for (QChar k : keys) {
        if (k == 'O') {
          QTest::mousePress(f, Qt::LeftButton, {}, QPoint(-20, -20));
          return;
        }
        const Qt::Key key = k == 'D'   ? Qt::Key_Down
                            : k == 'U' ? Qt::Key_Up
                            : k == 'E' ? Qt::Key_Return
                                       : Qt::Key_Escape;
        QTest::keyClick(f, key);
      }
    });
    btn.click();
    QStringList want;
    if (item >= 0) want << QString("item%1").arg(item);
    // The button's own handler comes last in each case, even when the list was dismissed without a
    // choice.
    want << "button";
    QCOMPARE(calls, want);
  }

  void popupMouseChoice() {
    QPushButton btn("统计分析");
    btn.resize(80, 30);
    btn.show();
    QVERIFY(QTest::qWaitForWindowExposed(&btn));
    TMybtnPoP pop;
    pop.setButton(&btn);
    int chosen = -1;
    for (int i = 0; i < 4; ++i) pop.addItem(QString("项%1").arg(i), [&chosen, i](TMybtnPoP*) { chosen = i; });
    pop.Items[1].Checked = true;
    WhenListOpen([](TMyPopForm* f) {
      const QPoint p = f->itemRects()[2].center();
      QTest::mouseMove(f, p);
      QCOMPARE(f->hoverIndex(), 2);
      // Without the environment variable the path names a folder that is not expected to exist;
      // save() then returns false and the test carries on.
      f->grab().save(qEnvironmentVariable("VANTREL_SHOT_DIR", "/nonexistent") + "/popup.png");
      // The release alone makes the choice; the list needs no press of its own first.
      QTest::mouseRelease(f, Qt::LeftButton, {}, p);
    });
    btn.click();
    QCOMPARE(chosen, 2);
  }

  // The owner goes away while its list waits for a choice: the list ends
  // its loop and paints nothing for it; no handler runs.
  void popupOwnerDestroyedWhileOpen() {
    QPushButton btn("更多");
    btn.resize(80, 30);
    btn.show();
    QVERIFY(QTest::qWaitForWindowExposed(&btn));
    auto* owner = new QObject;
    auto* pop = new TMybtnPoP(owner);
    pop->setButton(&btn);
    bool ran = false;
    pop->addItem(QString("项"), [&ran](TMybtnPoP*) { ran = true; });
    pop->OnButtonClick = [&ran] { ran = true; };
    bool gone = false;
    WhenListOpen([&](TMyPopForm* f) {
      delete owner;  // takes the TMybtnPoP with it
      QVERIFY(!f->owner());
      f->repaint();  // a paint after the owner is gone
      gone = !f->isVisible();
      // Ends the list's loop if it is still open, so that the test fails on gone and does not hang
      // in btn.click().
      if (!gone) QTest::keyClick(f, Qt::Key_Escape);
    });
    btn.click();  // returns once the list has ended
    QVERIFY(gone);
    QVERIFY(!ran);
    QVERIFY(!TMybtnPoP::activePopup());
  }

  void popupWithoutItems() {
    QPushButton btn("更多");
    TMybtnPoP pop;
    pop.setButton(&btn);
    int own = 0;
    pop.OnButtonClick = [&own] { ++own; };
    btn.click();
    QCOMPARE(own, 1);
    QVERIFY(!TMybtnPoP::activePopup());
    // Detached: the button no longer opens anything.
    pop.setButton(nullptr);
    btn.click();
    QCOMPARE(own, 1);
  }

  // Only entries with exactly one equals sign and a new key are taken: "b" has none, "c=3=4" has
  // two, and "a=2" repeats a key, so the first value stays. "d=" is kept with an empty value.
  // ItemsKeyValue still returns all five lines as they were given.
  void comboKeyValues() {
    TMyComboBox box;
    box.setItemsKeyValue({"a=1", "b", "a=2", "c=3=4", "d="});
    QCOMPARE(box.count(), 2);
    QCOMPARE(box.itemText(0), QString("a"));
    QCOMPARE(box.itemText(1), QString("d"));
    QCOMPARE(int(box.pairs().size()), 2);
    QCOMPARE(box.pairs()[0].Key, QString("a"));
    QCOMPARE(box.pairs()[0].Value, QString("1"));
    QCOMPARE(box.pairs()[1].Value, QString());
    QCOMPARE(box.ItemsKeyValue().size(), 5);
    // An entry added directly has no value and shifts nothing.
    box.insertItem(0, "x");
    QCOMPARE(box.valueAt(0), QString());
    QCOMPARE(box.valueAt(1), QString("1"));
    // A new list replaces the old entries.
    box.setItemsKeyValue({"k=v"});
    QCOMPARE(box.count(), 1);
    // Nothing was selected by hand: the first entry of a newly filled box becomes the current one.
    QCOMPARE(box.currentValue(), QString("v"));
  }

  // QPointer turns null when its object is deleted, which shows the panel freeing the replaced
  // object at once and the last one in its destructor. An object given to setExtObj belongs to the
  // panel, so it must come from new.
  void panelOwnsItsObject() {
    QPointer<QObject> a = new QObject;
    QPointer<QObject> b = new QObject;
    auto* p = new TmyObjectPanel;
    QVERIFY(!p->IsRound());
    QCOMPARE(p->Round(), 10);
    p->setExtObj(a);
    p->setExtObj(b);
    QVERIFY(!a);  // replaced: freed
    QVERIFY(b);
    p->ExtStr = "x";
    p->ExtInt = 3;
    p->ExtDou = 1.5;
    delete p;
    QVERIFY(!b);
  }

  void roundPanelIsCut() {
    QWidget host;
    auto* p = new TmyObjectPanel(&host);
    p->resize(100, 60);
    p->setIsRound(true);
    // The mask follows the switch at once, using the size set before, although the host is never
    // shown. An empty mask means that the widget is not clipped.
    QVERIFY(!p->mask().isEmpty());
    QVERIFY(!p->mask().contains(QPoint(0, 0)));
    QVERIFY(p->mask().contains(QPoint(50, 30)));
    p->setIsRound(false);
    QVERIFY(p->mask().isEmpty());
  }
};

QTEST_MAIN(TestOwnControls)
#include "tst_owncontrols.moc"
