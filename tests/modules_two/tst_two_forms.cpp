// The master/detail bill editor and its designer offscreen against the
// local service.
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include "save_shot.h"
#include "../modules/module_env.h"
#include "click.h"
#include "grid_typing.h"
#include "string_grid.h"
#include "u_xedittwo.h"

namespace {
// Drives the bill editor with simulated keys, clicks and mouse moves, then compares the widgets
// with what the service stored in the database. initTestCase starts the service and creates a
// module with this layout, and openEditor passes the module and bill number to a new editor
// through globals. The expected amounts follow from the layout: txt4 is txt2 times txt3 (乘), the
// txt4 column adds up into f5, and txt5 is hidden. Bills stay in the database from one test to the
// next, and designerSavesLayout stores a changed layout for the shared module, so it has to stay
// last.
const QString kLayout = QStringLiteral(
    "{\"f1\":{\"caption\":\"日期\"},\"f2\":{\"caption\":\"单号\"},\"f5\":{\"caption\":\"合计\"},"
    "\"f3\":{\"caption\":\"客户\",\"ismore\":true,\"more\":\"f3^f1^f4\"},\"f4\":{\"caption\":\"电话\"},"
    "\"txt1\":{\"caption\":\"商品名称\",\"gorder\":0,\"visible\":true,\"ismore\":true,\"more\":\"txt1^txt3\"},"
    "\"txt2\":{\"caption\":\"数量\",\"gorder\":1,\"visible\":true,\"issum\":true,\"sum1\":\"txt3\",\"sum2\":\"乘\","
    "\"sum3\":\"txt4\"},"
    "\"txt3\":{\"caption\":\"单价\",\"gorder\":2,\"visible\":true},"
    "\"txt4\":{\"caption\":\"金额\",\"gorder\":3,\"visible\":true,\"isheji\":true,\"heji\":\"f5\"},"
    "\"txt5\":{\"caption\":\"备用\",\"gorder\":4,\"visible\":false}}");

void Shot(QWidget* w, const QString& name) { GrabInto(QStringLiteral("vantrel-two-shots"), w, name); }

void TypeText(QWidget* w, const QString& text) { TypeKeys(w, text); }
void TypeCell(TStringGrid* g, int col, int row, const QString& text) { TypeGridCell(g, col, row, text); }
}  // namespace

// Qt Test runs the private slots in the order they are declared, against one service.
// typeTotalSaveReopen counts exactly one bill in the module, so it has to run before the slots
// that insert further bills into it.
class TstTwoForms : public QObject {
  Q_OBJECT
  ModuleEnv env;
  // Key of the module that openEditor opens. A test that points it at another module has to put it
  // back, because the later slots read it.
  QString mod;

  // The globals must be set before the editor is built; an empty bill number opens a new bill. The
  // layout arrives asynchronously, so this waits for it, but a timeout only logs a warning and the
  // caller still gets the editor. The caller owns the pointer and deletes it.
  Tf_xedittwo* openEditor(const QString& bill = QString()) {
    sysmain->curmodule = mod;
    editid = bill;
    mobtitle = QStringLiteral("报价单");
    auto* e = new Tf_xedittwo;
    e->show();
    if (!WaitFor([e] { return e->layoutApplied(); })) qWarning("layout not applied");
    return e;
  }
  // Finds a header input by slot number, so 5 is the total f5. It suits only slots shown as a
  // QLineEdit; f21 is a QPlainTextEdit and is looked up separately.
  static QLineEdit* field(QWidget* e, int n) { return Child<QLineEdit>(e, QStringLiteral("edt_f%1").arg(n)); }

 private slots:
  // Runs once before the other slots. A failed check here makes Qt Test skip all of them, so no
  // test runs without a service and a module.
  void initTestCase() {
    QString err;
    QVERIFY2(env.start(QStringLiteral("twoform01"), &err), qPrintable(err));
    mod = env.newModule(QStringLiteral("报价单"), QStringLiteral("two"), QString(), kLayout);
  }

  void typeTotalSaveReopen() {
    MessageLog log;
    Tf_xedittwo* e = openEditor();
    TStringGrid* g = Child<TStringGrid>(e, "GM");
    // The count includes row 0, which holds the titles; bill rows start at 1.
    QCOMPARE(g->rowCount(), 50);
    QCOMPARE(g->columnTitle(1), QStringLiteral("数量"));
    // The required product column: a red title with "*"; its title text stays.
    QCOMPARE(g->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("商品名称 *"));
    QCOMPARE(g->model()->headerData(0, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QCOMPARE(g->columnTitle(0), QStringLiteral("商品名称"));
    QVERIFY(!g->model()->headerData(1, Qt::Horizontal, Qt::ForegroundRole).isValid());
    QVERIFY(!g->columnVisible(4));
    // The price goes in before the product and the quantity, so the amount must not depend on
    // typing order: 3 × 2.5 = 7.5. It is the only amount so far, so f5 shows the same number.
    TypeCell(g, 2, 1, QStringLiteral("2.5"));
    TypeCell(g, 0, 1, QStringLiteral("苹果"));
    TypeCell(g, 1, 1, QStringLiteral("3"));
    QCOMPARE(g->cell(3, 1), QStringLiteral("7.5"));
    QCOMPARE(field(e, 5)->text(), QStringLiteral("7.5"));
    TypeCell(g, 0, 2, QStringLiteral("梨"));
    TypeCell(g, 2, 2, QStringLiteral("4"));  // the operand column computes too
    // A blank quantity counts as 0 once the price is there, so 0 × 4 gives the text 0 and not an
    // empty cell.
    QCOMPARE(g->cell(3, 2), QStringLiteral("0"));
    // Text that is not a number counts as 0 as well.
    TypeCell(g, 1, 2, QStringLiteral("abc"));
    QCOMPARE(g->cell(3, 2), QStringLiteral("0"));
    TypeCell(g, 1, 2, QStringLiteral("0.5"));
    // 0.5 × 4 = 2, and the header total becomes 7.5 + 2 = 9.5.
    QCOMPARE(g->cell(3, 2), QStringLiteral("2"));
    QCOMPARE(field(e, 5)->text(), QStringLiteral("9.5"));
    // 单价 changed after 数量: the amount and the header total follow.
    TypeCell(g, 2, 1, QStringLiteral("4"));
    // 3 × 4 = 12, and with the 2 of the second row the total is 14.
    QCOMPARE(g->cell(3, 1), QStringLiteral("12"));
    QCOMPARE(field(e, 5)->text(), QStringLiteral("14"));
    // Puts the first price back, so the total to be saved is 9.5 again; the database check below
    // relies on it.
    TypeCell(g, 2, 1, QStringLiteral("2.5"));
    QCOMPARE(g->cell(3, 1), QStringLiteral("7.5"));
    QCOMPARE(field(e, 5)->text(), QStringLiteral("9.5"));
    field(e, 2)->setText(QStringLiteral("NO-1"));
    Shot(e, QStringLiteral("xedittwo"));

    // A row with data but no product name stops the save there.
    TypeCell(g, 2, 4, QStringLiteral("1"));
    QTest::mouseClick(Child<QPushButton>(e, "btn_save"), Qt::LeftButton);
    QCOMPARE(log.texts().value(0), QStringLiteral("当本行其它单元格有数据时，此处要填写，不能空白"));
    // The refused save also moves the cursor to the cell that has to be filled in, the product of
    // row 4.
    QCOMPARE(g->currentGridRow(), 4);
    QCOMPARE(g->currentGridCol(), 0);
    g->setCell(2, 4, QString());
    // With both operands blank the amount turns blank, unlike row 2, where one blank operand gave
    // 0. The signal is emitted by hand because the cell was set from code and not through the cell
    // editor.
    Q_EMIT g->cellEdited(2, 4);  // cleared as the cell editor does: its computed 金额 goes with it
    QCOMPARE(g->cell(3, 4), QString());

    QTest::mouseClick(Child<QPushButton>(e, "btn_save"), Qt::LeftButton);
    // The second click comes while the first save is still under way. If it were not ignored, the
    // count of bills below could be 2.
    QTest::mouseClick(Child<QPushButton>(e, "btn_save"), Qt::LeftButton);  // ignored
    QVERIFY(WaitFor([e] { return e->result() == QDialog::Accepted; }));
    QVERIFY(RepliesIn());
    QCOMPARE(log.texts().last(), QStringLiteral("保存成功"));
    QCOMPARE(env.scalar(QStringLiteral("SELECT COUNT(*) FROM dantwo_bills WHERE fjzb = ?"), {mod}).toInt(), 1);
    // The service assigned this number on saving; it is the key for finding the bill in the
    // database and for opening it again.
    const QString fno = env.scalar(QStringLiteral("SELECT fno FROM dantwo_bills WHERE fjzb = ?"), {mod}).toString();
    QCOMPARE(env.scalar(QStringLiteral("SELECT f5 FROM dantwo_bills WHERE fno = ?"), {fno}).toString(),
             QStringLiteral("9.5"));
    // Only the two filled rows are stored; the blank grid rows and the cleared row 4 leave nothing
    // behind.
    QCOMPARE(env.scalar(QStringLiteral("SELECT COUNT(*) FROM dantwo_rows r JOIN dantwo_bills b ON b.id = r.bill_id "
                                       "WHERE b.fno = ?"),
                        {fno})
                 .toInt(),
             2);
    delete e;

    // Reopening loads the rows itself; a changed row is saved as an update.
    Tf_xedittwo* again = openEditor(fno);
    QCOMPARE(Child<TStringGrid>(again, "GM")->cell(0, 1), QStringLiteral("苹果"));
    QCOMPARE(Child<TStringGrid>(again, "GM")->cell(3, 2), QStringLiteral("2"));
    // The row after the last stored one must be blank, which shows that exactly two rows were
    // loaded.
    QCOMPARE(Child<TStringGrid>(again, "GM")->cell(0, 3), QString());
    field(again, 1)->setText(QStringLiteral("2026-05-01"));
    TypeCell(Child<TStringGrid>(again, "GM"), 1, 1, QStringLiteral("10"));
    // 10 × 2.5 = 25, and with the 2 of the second row the stored total becomes 27.
    QCOMPARE(Child<TStringGrid>(again, "GM")->cell(3, 1), QStringLiteral("25"));
    ClickChild(again, "btn_save");
    QVERIFY(WaitFor([again] { return again->result() == QDialog::Accepted; }));
    QCOMPARE(env.scalar(QStringLiteral("SELECT f5 FROM dantwo_bills WHERE fno = ?"), {fno}).toString(),
             QStringLiteral("27"));
    // Still one bill in the module: saving an opened bill changes it and adds no second one.
    QCOMPARE(env.scalar(QStringLiteral("SELECT COUNT(*) FROM dantwo_bills WHERE fjzb = ?"), {mod}).toInt(), 1);
    delete again;

    // The same bill opened twice in a moment: the client drops the second
    // request as a repeat, and the editor asks again instead of staying hidden.
    delete openEditor(fno);
    Tf_xedittwo* twice = openEditor(fno);
    QVERIFY(twice->layoutApplied());
    QCOMPARE(Child<TStringGrid>(twice, "GM")->cell(0, 1), QStringLiteral("苹果"));
    // An editor that is still waiting for its data is kept hidden through its opacity, so full
    // opacity shows that it has really appeared.
    QCOMPARE(twice->windowOpacity(), 1.0);
    delete twice;
  }

  // Checks the pick lists that copy earlier entries into the bill, first for a header slot and
  // then for a grid cell. The slots copied are those named in the layout's "more" value: f3^f1^f4
  // for the customer and txt1^txt3 for the product.
  void quickInput() {
    MessageLog log;
    // Puts one earlier bill in the database for the lists to find. It has no txt2, so picking its
    // product leaves the quantity blank.
    env.call({"s=Xdantwo.daninsert", "fjzb=" + mod, "fname=x", "isprint=no", "id=0",
              "jdataf={\"f1\":\"2026-01-02\",\"f3\":\"甲公司\",\"f4\":\"138\"}",
              "jdatas=[{\"txt1\":\"螺丝\",\"txt3\":\"0.2\"}]"});
    Tf_xedittwo* e = openEditor();
    field(e, 3)->setText(QStringLiteral("甲"));
    // Remembers the date the editor shows, because f1 is named in the customer's "more" value and
    // yet must stay as it is.
    const QString date = field(e, 1)->text();
    TriggerChild(e, "btn_f3");
    QVERIFY(RepliesIn());
    auto* list = Child<TStringGrid>(e, "sel_gridf");
    QVERIFY(list->isVisible());
    // One title row plus one match; the pick is therefore row 1.
    QCOMPARE(list->rowCount(), 2);
    ClickGridRow(Child<TStringGrid>(e, "sel_gridf"), 1);
    QCOMPARE(field(e, 3)->text(), QStringLiteral("甲公司"));
    QCOMPARE(field(e, 4)->text(), QStringLiteral("138"));
    QCOMPARE(field(e, 1)->text(), date);  // the date is never filled
    QVERIFY(!list->isVisible());

    TStringGrid* g = Child<TStringGrid>(e, "GM");
    // The cell is set from code, so the lookup is started by the Return key on the current cell
    // and not by typing.
    g->setCell(0, 1, QStringLiteral("螺"));
    g->setCurrentCell(0, 1);
    QTest::keyClick(g, Qt::Key_Return);
    QVERIFY(RepliesIn());
    auto* sel = Child<TStringGrid>(e, "sel_grid");
    QVERIFY(sel->isVisible());
    QCOMPARE(sel->rowCount(), 2);
    ClickGridRow(Child<TStringGrid>(e, "sel_grid"), 1);
    QCOMPARE(g->cell(0, 1), QStringLiteral("螺丝"));
    QCOMPARE(g->cell(2, 1), QStringLiteral("0.2"));
    QCOMPARE(g->cell(3, 1), QStringLiteral("0"));  // the filled 单价 is an operand: 0 × 0.2
    QVERIFY(!sel->isVisible());
    // Enter in a column without quick input does nothing.
    g->setCurrentCell(1, 1);
    QTest::keyClick(g, Qt::Key_Return);
    // Return must not move the cursor down either, so the row is still 1.
    QCOMPARE(g->currentGridRow(), 1);
    QVERIFY(!sel->isVisible());
    QVERIFY(log.shown.isEmpty());
    delete e;
  }

  void blankDateAndCache() {
    MessageLog log;
    Tf_xedittwo* e = openEditor();
    // The layout kept in memory is marked with the key of its module; designerSavesLayout checks
    // that a layout save empties this mark.
    QCOMPARE(xedittwo::twomobcacheid, mod);
    field(e, 1)->clear();
    ClickChild(e, "btn_save");
    QCOMPARE(log.texts(), QStringList{QStringLiteral("这个是必填项，请不要空白")});
    // The blank date stops the save before anything is sent, so the editor is not left in its
    // saving state and can be used again.
    QVERIFY(!e->isSaving());
    ClickChild(e, "btn_print");  // 保存并打印 with nothing to print still stops at the date
    QCOMPARE(log.texts().size(), 2);
    delete e;
  }

  // The memo typed into f21 survives design mode and a layout save, and
  // the window size stored by a design save leaves out the design panel.
  void designKeepsMemoAndSize() {
    MessageLog log;
    const QString keepMod = mod;  // a module of its own: the layout is saved
    // openEditor reads mod, so swapping it sends both editors of this test to the new module and
    // leaves the shared layout alone.
    mod = env.newModule(QStringLiteral("报价单"), QStringLiteral("two"), QString(), kLayout);
    Tf_xedittwo* e = openEditor();
    auto* memo = Child<QPlainTextEdit>(e, "edt_f21");
    memo->setPlainText(QStringLiteral("送货前电话"));
    const QSize before = e->size();
    Child<QCheckBox>(e, "ck_design")->setChecked(true);
    // In design mode the memo shows a sample text, so the typed text has to be kept elsewhere.
    // Reading the widget for a save would send the sample in its place.
    QCOMPARE(memo->toPlainText(), QStringLiteral("长文本组件"));
    QCOMPARE(e->fieldText(21), QStringLiteral("送货前电话\r\n"));  // what a save would send
    QVERIFY(e->BillHeaderData().contains(QStringLiteral("送货前电话")));
    Child<QLineEdit>(e, "edt_mobtitle")->setText(QStringLiteral("报价单"));
    ClickChild(e, "btn_setsave");
    QVERIFY(RepliesIn());
    QCOMPARE(log.texts().last(), QStringLiteral("保存成功"));
    QVERIFY(!e->designMode());
    QCOMPARE(memo->toPlainText(), QStringLiteral("送货前电话"));
    // Saving the layout leaves design mode, and the window shrinks back by the width of the design
    // panel.
    QCOMPARE(e->size(), before);
    const QString sec = modrec::ModuleSection(mod);
    // The width is kept twice, in the local settings and in the module's database record; both
    // must hold the value without the panel.
    QCOMPARE(setini->readInteger(sec, QStringLiteral("width"), 0), before.width());
    QCOMPARE(env.scalar(QStringLiteral("SELECT mwidth FROM modules WHERE mjzb = ?"), {mod}).toInt(), before.width());
    delete e;
    // The next editor opens as wide as this one was, not wider.
    Tf_xedittwo* next = openEditor();
    QCOMPARE(next->width(), before.width());
    delete next;
    mod = keepMod;
  }

  // Design mode: a header panel dragged by its label, resized by its edge
  // (label and input follow), and the grip resizing the window.
  void mouseDragAndGrip() {
    MessageLog log;
    Tf_xedittwo* e = openEditor();
    Child<QCheckBox>(e, "ck_design")->setChecked(true);
    QWidget* p4 = Child<QWidget>(e, "pnl_f4");
    auto* lab4 = Child<QLabel>(e, "lab_f4");
    const QRect start = p4->geometry();
    // The press is on the label but the panel has to move. From (10, 10) to (40, 15) the mouse
    // travels 30 right and 5 down, which is the shift expected below.
    QTest::mousePress(lab4, Qt::LeftButton, {}, QPoint(10, 10));
    // The move event is built by hand so that it reports the left button as held and carries a
    // global position worked out before the panel moves.
    QMouseEvent mv(QEvent::MouseMove, QPointF(40, 15), lab4->mapToGlobal(QPointF(40, 15)), Qt::NoButton, Qt::LeftButton,
                   {});
    QApplication::sendEvent(lab4, &mv);
    QTest::mouseRelease(lab4, Qt::LeftButton, {}, QPoint(40, 15));
    QCOMPARE(p4->geometry(), start.translated(30, 5));
    // The right edge: 20 pixels wider; the input grows with it.
    const int inputWidth = field(e, 4)->width();
    // Three pixels inside the right edge and halfway down, so the press counts as grabbing the
    // edge. It goes to the panel itself, as a press on the label would drag it.
    const QPoint edge(p4->width() - 3, p4->height() / 2);
    QTest::mousePress(p4, Qt::LeftButton, {}, edge);
    QMouseEvent grow(QEvent::MouseMove, QPointF(edge + QPoint(20, 0)), p4->mapToGlobal(QPointF(edge + QPoint(20, 0))),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(p4, &grow);
    QTest::mouseRelease(p4, Qt::LeftButton, {}, edge + QPoint(20, 0));
    QCOMPARE(p4->width(), start.width() + 20);
    QCOMPARE(field(e, 4)->width(), inputWidth + 20);
    Child<QCheckBox>(e, "ck_design")->setChecked(false);
    // The grip: the window follows, the size stored is the window's.
    auto* grip = Child<QLabel>(e, "Image4");
    QVERIFY(grip && grip->isVisible());
    const QSize before = e->size();
    QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(2, 2));
    // From (2, 2) to (42, 32) the mouse travels 40 right and 30 down, and the window must grow by
    // just that.
    QMouseEvent drag(QEvent::MouseMove, QPointF(42, 32), grip->mapToGlobal(QPointF(42, 32)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(grip, &drag);
    QTest::mouseRelease(grip, Qt::LeftButton, {}, QPoint(42, 32));
    QCOMPARE(e->size(), before + QSize(40, 30));
    QCOMPARE(setini->readInteger(modrec::ModuleSection(mod), QStringLiteral("width"), 0), before.width() + 40);
    delete e;
  }

  // A bill whose load failed cannot be saved, so its stored rows stay.
  void failedLoadCannotSave() {
    MessageLog log;
    const Json r = env.call({"s=Xdantwo.daninsert", "fjzb=" + mod, "fname=x", "isprint=no", "id=0",
                             "jdataf={\"f1\":\"2026-01-03\"}", "jdatas=[{\"txt1\":\"钉子\",\"txt2\":\"5\"}]"});
    const QString fno = toQ(r["data"]["fno"].get<std::string>());
    const QString keep = sysmain->token;
    // The wrong token is in place only while the editor loads, so the load is refused. The good
    // one is put back at once, so the later refusal to save comes from the editor and not from the
    // service.
    sysmain->token = QStringLiteral("expired");
    Tf_xedittwo* e = openEditor(fno);
    sysmain->token = keep;
    QVERIFY(!log.shown.isEmpty());  // the refusal was shown
    QCOMPARE(Child<TStringGrid>(e, "GM")->cell(0, 1), QString());
    // The number of messages so far is also the index of the next one, which is how the save
    // message is picked out below.
    const int shown = log.shown.size();
    ClickChild(e, "btn_save");
    QVERIFY(RepliesIn());
    QCOMPARE(log.texts().value(shown), QStringLiteral("单据尚未加载完成，请稍后再保存"));
    QVERIFY(!e->isSaving());
    QCOMPARE(env.scalar(QStringLiteral("SELECT COUNT(*) FROM dantwo_rows r JOIN dantwo_bills b ON b.id = r.bill_id "
                                       "WHERE b.fjzb = ? AND b.fno = ?"),
                        {mod, fno})
                 .toInt(),
             1);
    delete e;
  }

  // Every column of every row is sent, so a hidden column keeps each row's
  // own value after a row above it was removed.
  void hiddenColumnAfterRowRemoved() {
    MessageLog log;
    const Json r = env.call({"s=Xdantwo.daninsert", "fjzb=" + mod, "fname=x", "isprint=no", "id=0",
                             "jdataf={\"f1\":\"2026-01-04\"}",
                             "jdatas=[{\"txt1\":\"甲\",\"txt5\":\"h1\"},{\"txt1\":\"乙\",\"txt5\":\"h2\"}]"});
    const QString fno = toQ(r["data"]["fno"].get<std::string>());
    Tf_xedittwo* e = openEditor(fno);
    TStringGrid* g = Child<TStringGrid>(e, "GM");
    QVERIFY(!g->columnVisible(4));
    QCOMPARE(g->cell(4, 2), QStringLiteral("h2"));
    // Removing row 1 moves 乙 up from row 2, and its hidden txt5 value h2 has to move with it.
    g->deleteGridRow(1);
    QCOMPARE(g->cell(0, 1), QStringLiteral("乙"));
    ClickChild(e, "btn_save");
    QVERIFY(WaitFor([e] { return e->result() == QDialog::Accepted; }));
    // Only the column name is filled in with arg; the module and bill number are bound as
    // parameters. With the rows in rowno order, the single value read back belongs to the first
    // row.
    const QString q = QStringLiteral(
        "SELECT r.%1 FROM dantwo_rows r JOIN dantwo_bills b ON b.id = r.bill_id "
        "WHERE b.fjzb = ? AND b.fno = ? ORDER BY r.rowno");
    QCOMPARE(env.scalar(q.arg(QStringLiteral("txt1")), {mod, fno}).toString(), QStringLiteral("乙"));
    QCOMPARE(env.scalar(q.arg(QStringLiteral("txt5")), {mod, fno}).toString(), QStringLiteral("h2"));
    // The row removed in the grid is gone from the database after the save too, which leaves one
    // of the two.
    QCOMPARE(env.scalar(QStringLiteral("SELECT COUNT(*) FROM dantwo_rows r JOIN dantwo_bills b ON b.id = r.bill_id "
                                       "WHERE b.fno = ?"),
                        {fno})
                 .toInt(),
             1);
    delete e;
  }

  void designerSavesLayout() {
    MessageLog log;
    Tf_xedittwo* e = openEditor();
    TStringGrid* g = Child<TStringGrid>(e, "GM");
    auto* ck = Child<QCheckBox>(e, "ck_design");
    const int w = e->width();
    ck->setChecked(true);
    QVERIFY(e->designMode());
    QVERIFY(e->width() > w);
    QVERIFY(!Child<QPushButton>(e, "btn_save")->isEnabled());
    // Retitle 数量, move 单价 to position 1.
    auto* xs2 = Child<QLineEdit>(e, "x_s2");
    // With the old caption selected, the typed text replaces it, and the grid title follows before
    // anything is saved.
    xs2->selectAll();
    TypeText(xs2, QStringLiteral("件数"));
    QCOMPARE(g->columnTitle(1), QStringLiteral("件数"));
    TriggerChild(e, "xbtn_s3");
    auto* order = Child<QSpinBox>(e, "edt_suborder");
    QCOMPARE(order->value(), 2);
    // Position 0 is kept for the first column, so any other column can go no lower than 1.
    QCOMPARE(order->minimum(), 1);
    // Moving 单价 from position 2 to 1 pushes 数量 from 1 to 2.
    order->setValue(1);
    QCOMPARE(g->columnKey(1), QStringLiteral("txt3"));
    QCOMPARE(g->columnKey(2), QStringLiteral("txt2"));
    Shot(e, QStringLiteral("xedittwo-design"));
    // The first column cannot move.
    TriggerChild(e, "xbtn_s1");
    QCOMPARE(order->minimum(), 0);
    // The move is refused with a message and the box falls back to 0.
    order->setValue(2);
    QCOMPARE(order->value(), 0);
    QCOMPARE(log.texts().last(), QStringLiteral("第一列是[固定列]不能移动位置，其它列可以排序移动位置"));

    // The slot pop-up: place and flags of a slot the layout has; a slot
    // without an object takes no flags before its first save.
    TriggerChild(e, "xbtn_f4");
    auto* left = Child<QSpinBox>(e, "edt_left");
    auto* top = Child<QSpinBox>(e, "edt_top");
    left->setValue(30);
    // Far down the form, f4 becomes the lowest panel, which the taborder check after the save
    // relies on.
    top->setValue(500);
    QCOMPARE(Child<QWidget>(e, "pnl_f4")->geometry().topLeft(), QPoint(30, 500));
    Child<QCheckBox>(e, "ck_fhao")->setChecked(true);
    QCOMPARE(e->layout().slotObject(QStringLiteral("f4"))->value("ishao", false), true);
    TriggerChild(e, "xbtn_f6");
    // f6 is not in the layout, so there is no object to hold the flag. The save creates one, but
    // without this flag.
    Child<QCheckBox>(e, "ck_fhao")->setChecked(true);
    QVERIFY(!e->layout().slotObject(QStringLiteral("f6")));
    TriggerChild(e, "xbtn_f1");
    QVERIFY(!Child<QCheckBox>(e, "ck_ismoref")->isEnabled());

    Child<QLineEdit>(e, "edt_mobtitle")->setText(QStringLiteral("报价单2"));
    QTest::mouseClick(Child<QPushButton>(e, "btn_setsave"), Qt::LeftButton);
    QVERIFY(RepliesIn());
    QCOMPARE(log.texts().last(), QStringLiteral("保存成功"));
    QVERIFY(!e->designMode());
    QCOMPARE(mobsaved, QStringLiteral("1"));
    // The emptied mark makes the next editor fetch the layout again instead of using the one from
    // before the save.
    QVERIFY(xedittwo::twomobcacheid.isEmpty());
    const Json lay = parseJsonLenient(
        toStd(env.scalar(QStringLiteral("SELECT mjson FROM modules WHERE mjzb = ?"), {mod}).toString()));
    QCOMPARE(lay["txt3"]["gorder"].get<int>(), 1);
    QCOMPARE(lay["txt2"]["gorder"].get<int>(), 2);
    QCOMPARE(toQ(lay["txt2"]["caption"].get<std::string>()), QStringLiteral("件数"));
    QCOMPARE(lay["txt2"]["issum"].get<bool>(), true);  // the formula is kept
    QCOMPARE(toQ(lay["f5"]["caption"].get<std::string>()), QStringLiteral("合计"));
    QCOMPARE(lay["f4"]["left"].get<int>(), 30);
    QCOMPARE(lay["f4"]["ishao"].get<bool>(), true);
    QVERIFY(lay["f6"].is_object() && !lay["f6"].contains("ishao"));
    QCOMPARE(lay["f4"]["taborder"].get<int>(), 21);  // the lowest panel comes last
    QCOMPARE(env.scalar(QStringLiteral("SELECT mtitle FROM modules WHERE mjzb = ?"), {mod}).toString(),
             QStringLiteral("报价单2"));
    delete e;

    // The next editor takes the saved layout; formulas follow the move.
    Tf_xedittwo* next = openEditor();
    QCOMPARE(Child<TStringGrid>(next, "GM")->columnTitle(2), QStringLiteral("件数"));
    // Column 1 is now the price and column 2 the quantity: 2 × 4 = 8. The formula names slot keys
    // and not positions, so it survives the move.
    TypeCell(Child<TStringGrid>(next, "GM"), 1, 1, QStringLiteral("2"));
    TypeCell(Child<TStringGrid>(next, "GM"), 2, 1, QStringLiteral("4"));
    QCOMPARE(Child<TStringGrid>(next, "GM")->cell(3, 1), QStringLiteral("8"));
    delete next;
  }
};

// Supplies a main function with a QApplication, which widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstTwoForms)
#include "tst_two_forms.moc"
