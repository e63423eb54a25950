// The module home page, the one-table editor with its designer, printing
// and the Excel import, offscreen against the local service.
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "click.h"
#include "save_shot.h"
#include "child.h"
#include "data_grid.h"
#include "editor_guards.h"
#include "excel_helpers.h"
#include "grid_typing.h"
#include "json_dataset.h"
#include "lib_loader.h"
#include "module_env.h"
#include "string_grid.h"
#include "u_editoneimp.h"
#include "u_indexx.h"
#include "u_xeditone.h"

namespace {
// A module's tile on the home page (objectName "pnl" + id); null when none.
QFrame* Tile(const QWidget& page, const QString& id) { return page.findChild<QFrame*>(QStringLiteral("pnl") + id); }

// Only six slots are described, so the others show what the built-in layout does. In "more" the
// slots are joined by ^. The copy test compares this text with the stored one character by
// character, so its spelling and spacing count.
const QString kLayout =
    QStringLiteral(R"({"f1":{"caption":"日期","visible":true},"f2":{"caption":"单号","ishao":true},)"
                   R"("f3":{"caption":"客户","ismore":true,"more":"f3^f4"},"f4":{"caption":"电话"},)"
                   R"("f5":{"caption":"隐藏","visible":false},"f21":{"caption":"备注"}})");

// Typing any text the way a keyboard (or input method) delivers it.
void TypeText(QWidget* w, const QString& text) {
  // Text is inserted at the cursor and nothing is cleared first. A caller that wants to replace
  // the content has to clear or select it before.
  w->setFocus();
  for (const QChar c : text) {
    // Chinese characters have no key code, so a character travels as the event's text with key 0.
    // A line feed becomes Return with empty text, which a memo turns into a new line.
    QKeyEvent press(QEvent::KeyPress, c == QLatin1Char('\n') ? Qt::Key_Return : 0, Qt::NoModifier,
                    c == QLatin1Char('\n') ? QString() : QString(c));
    QApplication::sendEvent(w, &press);
  }
}

void Shot(QWidget* w, const QString& name) { GrabInto(QStringLiteral("vantrel-module-shots"), w, name); }
}  // namespace

class TstModuleForms : public QObject {
  Q_OBJECT
  ModuleEnv env;
  // One module serves several tests, which run in the order declared. Its bills and its saved
  // layout stay from one to the next, so bill counts are compared with a count taken just before.
  QString mod;

  // The globals have to be set before the editor is built, since it takes its module from them. An
  // empty bill means a new one. The caller owns the editor and deletes it.
  Tf_xeditone* openEditor(const QString& id, const QString& bill = QString()) {
    sysmain->curmodule = id;
    editid = bill;
    mobtitle = QStringLiteral("回访单");
    auto* e = new Tf_xeditone;
    e->show();
    // The layout may come from the service or from the cache. A timeout only warns here; the
    // checks of the calling test then fail.
    if (!WaitFor([e] { return e->layoutApplied(); })) qWarning("layout not applied");
    return e;
  }
 private slots:
  void initTestCase() {
    QString err;
    QVERIFY2(env.start(QStringLiteral("modform01"), &err), qPrintable(err));
    // The second account gives the member lists a name that is not the administrator's, and later
    // plays the user who is refused.
    QVERIFY(env.newUser(QStringLiteral("modformsub"), QStringLiteral("subpass01"), QStringLiteral("0")) > 0);
    mod = env.newModule(QStringLiteral("回访单"), QStringLiteral("one"), QString(), kLayout);
  }

  void homePageTilesAndOpening() {
    MessageLog log;
    const QString other = env.newModule(QStringLiteral("他人的"), QStringLiteral("two"), QStringLiteral("zhangli,"));
    // The module is moved to a second category, otherwise the filter below would have nothing to
    // separate.
    env.sql(QStringLiteral("UPDATE modules SET mclass = '售后' WHERE mjzb = ?"), {other});
    Tf_indexx page;
    page.resize(1100, 700);
    page.show();
    QVERIFY(RepliesIn());
    QVERIFY(Tile(page, mod));
    QVERIFY(Tile(page, other));  // "99" sees every module
    QVERIFY(page.categories().contains(QStringLiteral("售后")));
    QVERIFY(page.users().contains(QStringLiteral("modformsub")));
    // The arrows move the category strip by 49 pixels, never beyond its start.
    auto* strip = Child<QWidget>(&page, "pnl_class");
    const QRect at = strip->geometry();
    QTest::mouseClick(Child<QToolButton>(&page, "Image2"), Qt::LeftButton);
    // Only the left edge moves. With the left edge at 0 it becomes -49 while the right edge stays,
    // so the strip gets 49 pixels wider.
    QCOMPARE(strip->geometry(), at.adjusted(-49, 0, 0, 0));
    QTest::mouseClick(Child<QToolButton>(&page, "Image3"), Qt::LeftButton);
    // The first click back undoes the move; the second has to change nothing, because the strip is
    // at its start again.
    QTest::mouseClick(Child<QToolButton>(&page, "Image3"), Qt::LeftButton);
    QCOMPARE(strip->geometry(), at);
    // Showing the page again reloads it. The old tiles and category buttons must go first, or the
    // counts below would be 2.
    page.hide();
    page.show();
    QVERIFY(RepliesIn());
    QCOMPARE(page.tileIds().count(mod), 1);
    QCOMPARE(page.findChildren<QPushButton*>(QStringLiteral("lab_class_售后")).size(), 1);
    Shot(&page, "indexx");

    // Category filter.
    ClickChild(&page, QStringLiteral("lab_class_售后"));
    QVERIFY(Tile(page, mod)->isHidden());
    QVERIFY(!Tile(page, other)->isHidden());
    ClickChild(&page, QStringLiteral("lab_class_全部分类"));
    QVERIFY(!Tile(page, mod)->isHidden());

    // Opening: the new-bill link hands the module over.
    QString ranClass;
    int openedKind = -1;
    // The "?" differs from an empty id, so an empty seenEdit later proves that the runner was
    // called and found editid cleared.
    QString seenModule, seenTitle, seenEdit = QStringLiteral("?");
    QStringList seenUsers;
    // The hook stands in for the editor and reads the globals at the moment an editor would. It
    // answers as if a bill had been saved. Both hooks refer to local variables, so they are taken
    // out at the end of the test.
    Tf_indexx::editorRunner = [&](const QString& cls, QWidget*) {
      ranClass = cls;
      seenModule = sysmain->curmodule;
      seenTitle = mobtitle;
      seenEdit = editid;
      seenUsers = mobusers;
      mobsaved = QStringLiteral("1");
      return 1;
    };
    Tf_indexx::pageOpener = [&](int kind, const QString&) { openedKind = kind; };
    // An id left over from an earlier bill. The new-bill link has to clear it, or the editor would
    // open bill 7 instead of a new one.
    editid = QStringLiteral("7");
    ClickChild(Tile(page, mod), "lab_newbill");
    QCOMPARE(ranClass, QStringLiteral("Tf_xeditone"));
    QCOMPARE(seenModule, mod);
    QCOMPARE(seenTitle, QStringLiteral("回访单"));
    QVERIFY(seenEdit.isEmpty());
    QVERIFY(seenUsers.contains(QStringLiteral("modformsub")));
    QCOMPARE(openedKind, 0);
    ClickChild(Tile(page, other), "lab_list");
    QCOMPARE(openedKind, 2);
    QCOMPARE(sysmain->curfname, QStringLiteral("他人的"));
    ClickChild(Tile(page, mod), "lab_tj");
    QCOMPARE(openedKind, 3);
    QVERIFY(RepliesIn());

    // A plain user: membership is a whole name; right "0" needed.
    const QString notMine = env.newModule(QStringLiteral("甲"), QStringLiteral("one"), QStringLiteral("zhangli,"));
    // "zhangli," contains the text "li,", so a plain substring search would show user li both
    // modules. Only the one listing li as a whole name may appear.
    const QString mine = env.newModule(QStringLiteral("乙"), QStringLiteral("one"), QStringLiteral("li,"));
    const QString keepUser = sysmain->suser;
    const QStringList keepAuth = sysmain->sauth;
    sysmain->suser = QStringLiteral("li");
    // Right "1" without "0": the tile is visible to this user, but adding a bill is refused.
    sysmain->sauth = {QStringLiteral("1")};
    // The tiles on the page still belong to the administrator; hiding and showing asks again as
    // the new user.
    page.hide();
    page.show();
    QVERIFY(RepliesIn());
    QVERIFY(!Tile(page, notMine));
    QVERIFY(Tile(page, mine));
    // Emptied so that a class name left from the earlier click cannot hide a runner call that
    // should not happen.
    ranClass.clear();
    ClickChild(Tile(page, mine), "lab_newbill");
    QCOMPARE(log.last(), QStringLiteral("你没有【增加权限】，请联系您的账本管理员分配权限。"));
    QVERIFY(ranClass.isEmpty());
    ClickChild(Tile(page, mine), "img_menu");
    QCOMPARE(log.last(), QStringLiteral("你不是管理员，不能操作此功能。"));
    QVERIFY(!QApplication::activePopupWidget());  // refused: no menu
    sysmain->suser = keepUser;
    sysmain->sauth = keepAuth;

    // Copy from the menu, then delete the copy with the password.
    ChooseNextMenuItem(QStringLiteral("复制并创建一个同样模块"));
    // The menu choice is set up before this click, since the click is what opens the menu.
    ClickChild(Tile(page, mod), "img_menu");
    QVERIFY(Child<QWidget>(&page, "pnl_copy")->isVisible());
    ClickChild(&page, "btn_copysave");
    QCOMPARE(log.last(), QStringLiteral("请填写模块名称！"));
    TypeText(Child<QLineEdit>(&page, "edt_copytitle"), QStringLiteral("回访单二"));
    Shot(&page, "indexx_copy");
    ClickChild(&page, "btn_copysave");
    QVERIFY(RepliesIn());
    QCOMPARE(log.last(), QStringLiteral("创建成功！"));
    // The new tile is expected at the end. Comparing it with the known ids makes sure that the
    // deletion below does not hit one of the other modules.
    const QString copy = page.tileIds().last();
    QVERIFY(copy != mod && copy != mine && copy != notMine);
    QCOMPARE(env.scalar("SELECT mjson FROM modules WHERE mjzb = ?", {copy}).toString(), kLayout);
    ChooseNextMenuItem(QStringLiteral("删除此模块"));
    ClickChild(Tile(page, copy), "img_menu");
    QVERIFY(Child<QWidget>(&page, "pnl_del")->isVisible());
    // Five characters are refused at once, with no reply to wait for. They stay in the field, and
    // the next typing adds to them.
    TypeText(Child<QLineEdit>(&page, "edt_delpwd"), QStringLiteral("12345"));
    ClickChild(&page, "btn_del");
    QCOMPARE(log.last(), QStringLiteral("管理员密码不正确！"));
    // The field now holds 12345xyz. This time the answer is awaited before the message is checked,
    // and the tile must survive it.
    TypeText(Child<QLineEdit>(&page, "edt_delpwd"), QStringLiteral("xyz"));  // a wrong password of 8
    ClickChild(&page, "btn_del");
    QVERIFY(RepliesIn());
    QCOMPARE(log.last(), QStringLiteral("管理员密码不正确！"));
    QVERIFY(Tile(page, copy));
    // Nothing is cleared here, so success also shows that the field was emptied after the refused
    // attempt.
    TypeText(Child<QLineEdit>(&page, "edt_delpwd"), env.password);
    ClickChild(&page, "btn_del");
    QVERIFY(RepliesIn());
    QCOMPARE(log.last(), QStringLiteral("删除成功！"));
    QVERIFY(!Tile(page, copy));
    // The hooks capture variables of this test by reference and must not be called after it
    // returns.
    Tf_indexx::editorRunner = nullptr;
    Tf_indexx::pageOpener = nullptr;
  }

  void editorLayoutAndSave() {
    MessageLog log;
    // Without this a layout cached earlier could be used, and reading it from the service would go
    // untested.
    xeditone::ClearModuleCache();
    Tf_xeditone* e = openEditor(mod);
    QCOMPARE(Child<QLabel>(e, "lab_f3")->text(), QStringLiteral("客户"));
    // f5 is hidden because kLayout says so. f6 is not in kLayout at all and keeps its built-in
    // place, size and visibility.
    QVERIFY(Child<QFrame>(e, "pnl_f5")->isHidden());
    QVERIFY(!Child<QFrame>(e, "pnl_f6")->isHidden());  // built-in: visible
    QCOMPARE(Child<QFrame>(e, "pnl_f6")->geometry(), QRect(400, 104, 380, 40));
    // f2 has ishao set in kLayout, which makes the editor fill in a number for a new bill.
    QVERIFY(!Child<QLineEdit>(e, "edt_f2")->text().isEmpty());  // new bill number
    QVERIFY(e->width() >= 880);
    Shot(e, "xeditone");

    auto* f1 = Child<QLineEdit>(e, "edt_f1");
    f1->clear();
    ClickChild(e, "btn_save");
    QCOMPARE(log.last(), QStringLiteral("这个是必填项，请不要空白"));
    TypeText(f1, QStringLiteral("2024-05-06"));
    TypeText(Child<QLineEdit>(e, "edt_f3"), QStringLiteral("张三"));
    TypeText(Child<QLineEdit>(e, "edt_f4"), QStringLiteral("13800000000"));
    TypeText(Child<QPlainTextEdit>(e, "edt_f21"), QStringLiteral("第一行\n第二行"));
    const qint64 before = env.billCount(mod);
    QTest::mouseClick(Child<QPushButton>(e, "btn_save"), Qt::LeftButton);
    // No event loop runs between the two clicks, so the second arrives while the first save is
    // under way. It must be ignored: one more bill and one message.
    QTest::mouseClick(Child<QPushButton>(e, "btn_save"), Qt::LeftButton);  // a second click while saving
    QVERIFY(WaitFor([e] { return !e->isSaving(); }));
    QVERIFY(RepliesIn());
    QCOMPARE(env.billCount(mod), before + 1);
    QCOMPARE(log.texts().count(QStringLiteral("保存成功")), 1);
    QCOMPARE(e->result(), int(QDialog::Accepted));
    // Bills are read in id order with a zero-based offset, so the old count is the position of the
    // new bill. With 3 bills before, offset 3 is the fourth.
    QCOMPARE(env.billValue(mod, "f3", int(before)), QStringLiteral("张三"));
    QCOMPARE(env.billValue(mod, "f5", int(before)), QString());
    // The memo is stored with CR LF after each line, the last one included, although only one line
    // break was typed.
    QCOMPARE(env.billValue(mod, "f21", int(before)), QStringLiteral("第一行\r\n第二行\r\n"));
    delete e;

    // Cached: the next editor lays out at once, without a request.
    sysmain->curmodule = mod;
    // Built directly and not through openEditor, which would wait. The pending count has to be
    // read before any event loop could finish a request.
    auto* e2 = new Tf_xeditone;
    QCOMPARE(xhttp::PendingRequests(), 0);
    e2->show();
    QVERIFY(e2->layoutApplied());
    QCOMPARE(Child<QLabel>(e2, "lab_f3")->text(), QStringLiteral("客户"));

    // Quick input on f3 ("more" f3^f4) fills f3 and f4 from the chosen row.
    Child<QLineEdit>(e2, "edt_f3")->setText(QStringLiteral("张"));
    // The search for 张 finds the bill saved above, so this part depends on that save. Row 0 of the
    // grid holds the captions, hence at least 2 rows.
    TriggerChild(e2, "btn_f3");
    auto* grid = Child<TStringGrid>(e2, "sel_gridf");
    QVERIFY(WaitFor([grid] { return grid->rowCount() >= 2; }));
    // The columns follow the order in "more": f3 is column 0 and f4 is column 1.
    QCOMPARE(grid->columnKey(1), QStringLiteral("f4"));
    QCOMPARE(grid->cell(0, 0), QStringLiteral("客户"));
    // Emptied so that the phone number checked below can only have come from the chosen row.
    Child<QLineEdit>(e2, "edt_f4")->clear();
    ClickGridRow(Child<TStringGrid>(e2, "sel_gridf"), 1);
    QCOMPARE(Child<QLineEdit>(e2, "edt_f4")->text(), QStringLiteral("13800000000"));
    QVERIFY(grid->isHidden());

    // The grip resizes the window and keeps the size for the module.
    QWidget* grip = Child<QWidget>(e2, "Image4");
    const QSize was = e2->size();
    QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(2, 2));
    // The move is built by hand so that it carries the pressed left button. From (2, 2) to (52,
    // 32) the window grows by 50 and 30 pixels.
    QMouseEvent mv(QEvent::MouseMove, QPointF(52, 32), grip->mapToGlobal(QPointF(52, 32)), Qt::NoButton, Qt::LeftButton,
                   {});
    QApplication::sendEvent(grip, &mv);
    QCOMPARE(e2->size(), was + QSize(50, 30));
    // The size is kept under a section of its own for each module, so one module's window does not
    // change another's.
    QCOMPARE(setini->readInteger(modrec::ModuleSection(mod), "width"), was.width() + 50);
    delete e2;
    // Later editors start from the record's size again.
    setini->eraseSection(modrec::ModuleSection(mod));
  }

  void designerModeSavesLayout() {
    MessageLog log;
    xeditone::ClearModuleCache();
    // The editor takes the names to offer from these globals. No home page has filled them here,
    // so the test does.
    mobusers = QStringList{QStringLiteral("modform01"), QStringLiteral("modformsub")};
    mobclasses = QStringList{QStringLiteral("测试")};
    Tf_xeditone* e = openEditor(mod);
    auto* memo = Child<QPlainTextEdit>(e, "edt_f21");
    memo->setPlainText(QStringLiteral("正在写的备注"));
    const int w = e->width();
    QTest::mouseClick(Child<QCheckBox>(e, "ck_design"), Qt::LeftButton);
    QVERIFY(e->designMode());
    QVERIFY(Child<QWidget>(e, "pnl_set")->isVisible());
    QVERIFY(e->width() > w);
    // In design mode the memo shows a placeholder instead of the typed text. Saving is disabled
    // for that time.
    QCOMPARE(memo->toPlainText(), QStringLiteral("长文本组件"));
    QVERIFY(!Child<QPushButton>(e, "btn_save")->isEnabled());
    // Member list: module members ticked.
    auto* users = Child<QListWidget>(e, "edt_mobuser");
    QCOMPARE(users->count(), 2);
    // The module was made with the administrator as its only member, so just the first name starts
    // ticked. Ticking the second changes what is saved as musers further down.
    QCOMPARE(users->item(0)->checkState(), Qt::Checked);
    QCOMPARE(users->item(1)->checkState(), Qt::Unchecked);
    users->item(1)->setCheckState(Qt::Checked);

    // Captions: typed in the settings tab; two equal ones become unique.
    auto* x6 = Child<QLineEdit>(e, "x_f6");
    // Selecting first makes the typing replace the old caption instead of adding to it.
    x6->selectAll();
    TypeText(x6, QStringLiteral("客户"));
    // f3 already has this caption. The label shows the duplicate while typing; the stored layout
    // read below has 客户2 for f6.
    QCOMPARE(Child<QLabel>(e, "lab_f6")->text(), QStringLiteral("客户"));
    // Hide f7 through its check box.
    Child<QCheckBox>(e, "ck_f7")->setChecked(false);
    QVERIFY(Child<QFrame>(e, "pnl_f7")->isHidden());
    // Drag f4 by its label 30 pixels right and 5 down.
    QLabel* lab4 = Child<QLabel>(e, "lab_f4");
    // The start position is kept because it is needed twice: for the drag from (10, 10) to (40,
    // 15), which gives 30 and 5, and for the stored left value.
    const QPoint start = Child<QFrame>(e, "pnl_f4")->pos();
    QTest::mousePress(lab4, Qt::LeftButton, {}, QPoint(10, 10));
    QMouseEvent mv(QEvent::MouseMove, QPointF(40, 15), lab4->mapToGlobal(QPointF(40, 15)), Qt::NoButton, Qt::LeftButton,
                   {});
    QApplication::sendEvent(lab4, &mv);
    QTest::mouseRelease(lab4, Qt::LeftButton, {}, QPoint(40, 15));
    QCOMPARE(Child<QFrame>(e, "pnl_f4")->pos(), start + QPoint(30, 5));
    // Pop-up of f5: its candidates, "more" and ishao/ismore exclusive.
    TriggerChild(e, "xbtn_f5");
    QVERIFY(Child<QWidget>(e, "pnl_fpop")->isVisible());
    QStringList expect;
    // The candidates are f2 to f20 without the slot itself, 18 in all for f5. f1 and the slots
    // from f21 on are not offered.
    for (int n = 2; n <= 20; ++n)
      if (n != 5) expect << QStringLiteral("f%1").arg(n);
    QCOMPARE(e->offeredSlots(), expect);
    auto* more = Child<QListWidget>(e, "cklist_moref");
    more->item(0)->setCheckState(Qt::Checked);  // f2
    // As f5 is not in its own list, the positions shift by one after f4: 0 is f2, 1 is f3, 2 is
    // f4, 3 is f6 and 4 is f7.
    more->item(4)->setCheckState(Qt::Checked);  // f7
    // The slot itself comes first in "more", then the ticked ones in list order.
    QCOMPARE(toQ(e->layout().json()["f5"]["more"].get<std::string>()), QStringLiteral("f5^f2^f7"));
    Child<QCheckBox>(e, "ck_ismoref")->setChecked(true);
    // Ticking this box has to clear the one ticked just before, in the layout as well as on
    // screen.
    Child<QCheckBox>(e, "ck_fhao")->setChecked(true);
    QVERIFY(!Child<QCheckBox>(e, "ck_ismoref")->isChecked());
    QCOMPARE(e->layout().json()["f5"]["ishao"].get<bool>(), true);
    QCOMPARE(e->layout().json()["f5"]["ismore"].get<bool>(), false);
    Shot(e, "xeditone_design");

    // Title required.
    auto* title = Child<QLineEdit>(e, "edt_mobtitle");
    title->clear();
    ClickChild(e, "btn_setsave");
    QCOMPARE(log.last(), QStringLiteral("请输入模块名称"));
    TypeText(title, QStringLiteral("回访单"));
    ClickChild(e, "btn_setsave");
    // The second click comes before any reply, so it must not send the layout again; the message
    // count below would show 2.
    ClickChild(e, "btn_setsave");  // one request
    QVERIFY(RepliesIn());
    QCOMPARE(log.texts().count(QStringLiteral("自定义设置保存成功")), 1);
    QCOMPARE(mobsaved, QStringLiteral("1"));
    // The cache still held the layout from before the save. Dropping it makes the next editor read
    // the new one.
    QVERIFY(xeditone::mobcache.is_null());
    const Json stored =
        parseJsonLenient(env.scalar("SELECT mjson FROM modules WHERE mjzb = ?", {mod}).toString().toStdString());
    // All 28 slots are written, although the layout the module started with names only six.
    QCOMPARE(int(stored.size()), 28);
    QCOMPARE(toQ(stored["f6"]["caption"].get<std::string>()), QStringLiteral("客户2"));
    QCOMPARE(stored["f7"]["visible"].get<bool>(), false);
    QCOMPARE(stored["f4"]["left"].get<int>(), start.x() + 30);
    QCOMPARE(toQ(stored["f5"]["more"].get<std::string>()), QStringLiteral("f5^f2^f7"));
    // f26 comes before f21 here, so the tab order does not simply follow the slot numbers.
    QCOMPARE(stored["f26"]["taborder"].get<int>(), 25);  // by position: rows of 19 pixels, then left
    QCOMPARE(stored["f21"]["taborder"].get<int>(), 27);
    // Each name is followed by a comma, the last one too, which is the form newModule writes.
    QCOMPARE(env.scalar("SELECT musers FROM modules WHERE mjzb = ?", {mod}).toString(),
             QStringLiteral("modform01,modformsub,"));
    QCOMPARE(env.scalar("SELECT gmheight FROM modules WHERE mjzb = ?", {mod}).toInt(), 0);
    delete e;

    // Leaving design mode gives the memo back.
    Tf_xeditone* e2 = openEditor(mod);
    auto* memo2 = Child<QPlainTextEdit>(e2, "edt_f21");
    memo2->setPlainText(QStringLiteral("保留"));
    Child<QCheckBox>(e2, "ck_design")->setChecked(true);
    // Switching the mode off brings back the text set before it was switched on, not the
    // placeholder.
    Child<QCheckBox>(e2, "ck_design")->setChecked(false);
    QCOMPARE(memo2->toPlainText(), QStringLiteral("保留"));
    QVERIFY(Child<QPushButton>(e2, "btn_save")->isEnabled());
    // Not the module administrator: refused.
    const QString keepUser = sysmain->suser;
    const QStringList keepAuth = sysmain->sauth;
    // This user became a member of the module in the save above but is not its administrator, so
    // membership alone does not open the designer.
    sysmain->suser = QStringLiteral("modformsub");
    sysmain->sauth = {QStringLiteral("0")};
    QTest::mouseClick(Child<QCheckBox>(e2, "ck_design"), Qt::LeftButton);
    // The click ticks the box first; a refusal has to untick it again, or the box would show a
    // mode that is not active.
    QVERIFY(!Child<QCheckBox>(e2, "ck_design")->isChecked());
    QCOMPARE(log.last(), QStringLiteral("你不是该模块管理员，不能自定义设计模块，请联系您的账本管理员分配。"));
    ClickChild(e2, "btn_mobprint");
    QCOMPARE(log.last(), QStringLiteral("你不是该模块管理员，不能自定义设计模块，请联系您的账本管理员分配。"));
    sysmain->suser = keepUser;
    sysmain->sauth = keepAuth;
    // "保存并打印" in design mode saves the memo typed, never the placeholder.
    memo2->setPlainText(QStringLiteral("第一行\n第二行"));
    Child<QCheckBox>(e2, "ck_design")->setChecked(true);
    QCOMPARE(memo2->toPlainText(), QStringLiteral("长文本组件"));
    QVERIFY(memo2->isReadOnly());
    const qint64 bills = env.billCount(mod);
    ClickChild(e2, "btn_print");
    // The new bill is awaited in the database itself. The replies are then let in as well, so
    // nothing is left running when the editor is deleted.
    QVERIFY(WaitFor([&] { return env.billCount(mod) == bills + 1; }));
    QVERIFY(RepliesIn());
    // Reading by descending id takes the newest bill, whatever the tests before have saved.
    QCOMPARE(env.scalar("SELECT f21 FROM danone_bills WHERE fjzb = ? ORDER BY id DESC LIMIT 1", {mod}).toString(),
             QStringLiteral("第一行\r\n第二行\r\n"));
    // f28 was left untouched, so it must be stored empty, with no placeholder text in it.
    QCOMPARE(env.scalar("SELECT f28 FROM danone_bills WHERE fjzb = ? ORDER BY id DESC LIMIT 1", {mod}).toString(),
             QString());
    delete e2;
  }

  // Closing with typed, unsaved data asks: cancel keeps the editor and the
  // text, save saves and closes, discard closes without a request; an
  // untouched editor closes without asking.
  void closeAsksAboutUnsavedData() {
    MessageLog log;
    int asked = 0;
    CloseChoice answer = CloseChoice::Cancel;
    // The lambda reads answer by reference, so each close can be answered differently by setting
    // the variable. It also refers to locals, which is why it is taken out at the end.
    SetUnsavedCloseAnswer([&](const QString&) {
      ++asked;
      return answer;
    });
    Tf_xeditone* quiet = openEditor(mod);
    quiet->reject();
    QCOMPARE(asked, 0);
    QVERIFY(!quiet->isVisible());
    delete quiet;

    Tf_xeditone* e = openEditor(mod);
    TypeText(Child<QLineEdit>(e, "edt_f3"), QStringLiteral("未保存的客户"));
    QVERIFY(e->hasUnsavedChanges());
    e->reject();
    QCOMPARE(asked, 1);
    QVERIFY(e->isVisible());
    QCOMPARE(Child<QLineEdit>(e, "edt_f3")->text(), QStringLiteral("未保存的客户"));
    // Counted after the cancelled close, so the next check sees only the bill saved by the second
    // one.
    const qint64 before = env.billCount(mod);
    answer = CloseChoice::Save;
    e->close();  // the title bar's close goes the same way
    QCOMPARE(asked, 2);
    // Saving needs a reply, so the editor closes later than the call to close returns. Accepted
    // tells a saved close from a discarded one.
    QVERIFY(WaitFor([e] { return e->result() == QDialog::Accepted; }));
    QCOMPARE(env.billCount(mod), before + 1);
    delete e;

    Tf_xeditone* d = openEditor(mod);
    TypeText(Child<QPlainTextEdit>(d, "edt_f21"), QStringLiteral("不要了"));
    answer = CloseChoice::Discard;
    d->reject();
    QCOMPARE(asked, 3);
    QVERIFY(!d->isVisible());
    // Gives a request sent by mistake the time to arrive. Without the wait the count below could
    // pass too early.
    QVERIFY(RepliesIn());
    QCOMPARE(env.billCount(mod), before + 1);
    delete d;
    SetUnsavedCloseAnswer(nullptr);
  }

  void printingThroughTheLibrary() {
    MessageLog log;
    QTemporaryDir tmp;
    const QString logFile = tmp.filePath(QStringLiteral("calls.log"));
    // The test library writes one JSON line per call to this file, and hands the text in the
    // second variable back as an edited template.
    qputenv("FAKE_QUORBIN_LOG", logFile.toUtf8());
    qputenv("FAKE_QUORBIN_SAVES", QByteArray("{\"v_module\":\"x\"}"));
    // A loaded library is kept, so it has to be dropped before the folder changes; otherwise the
    // earlier one would go on being used.
    xeditone::PrintLibrary().reset();
    PluginLibrary::setLibraryFolder(QStringLiteral(FAKE_QUORBIN_DIR));
    xeditone::ClearModuleCache();
    Tf_xeditone* e = openEditor(mod);
    // The counter runs on across tests, so only its growth is checked. Two prints may add just one
    // load.
    const int loads = xeditone::PrintLibrary().loadCount();
    // With this caption on the button, the click is recorded as ShowPreview below.
    Child<QPushButton>(e, "btn_print")->setText(QStringLiteral("预览打印"));
    Child<QLineEdit>(e, "edt_f3")->setText(QStringLiteral("李四"));
    ClickChild(e, "btn_print");
    QVERIFY(RepliesIn());
    ClickChild(e, "btn_mobprint");
    QVERIFY(RepliesIn());
    QVERIFY2(log.shown.isEmpty(), qPrintable(log.texts().join("/")));
    QCOMPARE(xeditone::PrintLibrary().loadCount(), loads + 1);  // loaded once, kept
    QFile f(logFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Trimming removes the line end after the last record, which would otherwise add an empty
    // third line to the split.
    const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    const Json first = Json::parse(lines[0].toStdString());
    QCOMPARE(toQ(first["mode"].get<std::string>()), QStringLiteral("ShowPreview"));
    QCOMPARE(toQ(first["detail"].get<std::string>()), QStringLiteral("[]"));
    QVERIFY(first["templ"].is_string());  // never null
    // The record travels as JSON text inside JSON, so it is parsed a second time. It is an array
    // with one object whose keys are the captions.
    const Json master = Json::parse(first["master"].get<std::string>());
    QCOMPARE(toQ(master[0]["客户"].get<std::string>()), QStringLiteral("李四"));
    // The keys follow the slots, so f1's caption comes first. Sorting by name would put 客户 before
    // 日期.
    QCOMPARE(QString::fromStdString(master[0].begin().key()), QStringLiteral("日期"));
    // Captions serve as keys, so 28 entries also need 28 different captions. This is where the
    // unique 客户2 from the designer test matters: two equal names would leave 27.
    QCOMPARE(int(master[0].size()), 28);  // hidden slots too
    QCOMPARE(toQ(Json::parse(lines[1].toStdString())["mode"].get<std::string>()), QStringLiteral("ShowDesign"));
    // The save-back stored the template with the module and dropped the cache.
    QCOMPARE(env.scalar("SELECT mprint FROM modules WHERE mjzb = ?", {mod}).toString(),
             QStringLiteral("{\"v_module\":\"x\"}"));
    // The copy in memory changes along with the stored one, so the editor still open has the new
    // template too.
    QCOMPARE(xeditone::mobprint, QStringLiteral("{\"v_module\":\"x\"}"));
    QVERIFY(xeditone::mobcache.is_null());

    // A missing entry point, then a missing library.
    xeditone::PrintLibrary().reset();
    // This folder has a library without the needed function, which gives the message ending in 2.
    // A folder with no library gives the one ending in 1.
    PluginLibrary::setLibraryFolder(QStringLiteral(FAKE_QUORBIN_NOSYM_DIR));
    ClickChild(e, "btn_print");
    QCOMPARE(log.last(), QStringLiteral("打印组件已损坏2"));
    xeditone::PrintLibrary().reset();
    // The temporary folder holds only the call log, so there is nothing to load.
    PluginLibrary::setLibraryFolder(tmp.path());
    ClickChild(e, "btn_print");
    QCOMPARE(log.last(), QStringLiteral("打印组件已损坏1"));
    // The folder and the variable apply to the whole process and are put back for the tests that
    // follow.
    PluginLibrary::setLibraryFolder(QString());
    qunsetenv("FAKE_QUORBIN_SAVES");
    delete e;
  }

  void excelImport() {
    MessageLog log;
    // A workbook written the way the template button writes it, then filled.
    const QString imp = env.newModule(
        QStringLiteral("导入"), QStringLiteral("one"), QString(),
        QStringLiteral(R"({"f1":{"caption":"日期","visible":true,"taborder":1},)"
                       R"("f2":{"caption":"金额","visible":true,"taborder":2},"f3":{"caption":"隐藏"}})"));
    // The form asks for the columns of the current module when it is built, so both globals must
    // be set before it.
    sysmain->curmodule = imp;
    sysmain->curfname = QStringLiteral("导入");
    TF_editoneimp form;
    QVERIFY(WaitFor([&] { return form.columnsReady(); }));
    auto* grid = Child<DataGrid>(&form, "dbg_danf");
    QCOMPARE(grid->gridColumn(0).title, QStringLiteral("日期"));
    // f3 has no "visible" member in this layout, and the import keeps such a column hidden.
    QVERIFY(!grid->isColumnVisible(grid->findColumn("f3")));
    QTemporaryDir tmp;
    JsonDataSet src;
    // The field names differ from f1 to f3 on purpose: the columns of the workbook can only be
    // matched by their titles.
    src.addField("a", FieldKind::Text);
    src.addField("b", FieldKind::Text);
    src.addField("c", FieldKind::Text);
    src.open();
    for (int i = 0; i < 120; ++i) {
      const int r = src.appendRecord();
      // Row i holds the day i after 2024-01-01 and the amount i, so row 119 is 2024-04-29 with
      // 119. Different values make a changed order visible.
      src.setText(r, 0, QDate(2024, 1, 1).addDays(i).toString("yyyy-MM-dd"));
      src.setText(r, 1, QString::number(i));
      src.setText(r, 2, QStringLiteral("不导入"));
    }
    DataGrid g;
    g.setDataSet(&src);
    // These titles become the header row of the workbook and equal the captions of the module.
    g.addColumn("a", QStringLiteral("日期"));
    g.addColumn("b", QStringLiteral("金额"));
    g.addColumn("c", QStringLiteral("隐藏"));
    const QString file = tmp.filePath("rows.xlsx");
    QVERIFY(ExportGridToFile(&g, QStringLiteral("导入"), file).ok());
    // This is the file that the open button gets instead of asking the user for one.
    log.file = file;
    ClickChild(&form, "btn_open");
    QCOMPARE(grid->dataSet()->recordCount(), 120);
    QCOMPARE(Child<QLabel>(&form, "lab_count")->text(), QStringLiteral("120"));
    form.resize(900, 500);
    Shot(&form, "editoneimp");

    // Without right "4": nothing sent.
    const QStringList keep = sysmain->sauth;
    sysmain->sauth = {QStringLiteral("0")};
    ClickChild(&form, "btn_import");
    QCOMPARE(log.last(), QStringLiteral("你没有【Excel数据导入权限】，请联系您的账本管理员分配权限。"));
    sysmain->sauth = keep;
    // A date without leading zeros stops at its row.
    grid->dataSet()->setText(2, 0, QStringLiteral("2018-8-18"));
    ClickChild(&form, "btn_import");
    QVERIFY(log.last().startsWith(QStringLiteral("第（3）行，日期列不是日期格式【2018-8-18】")));
    // The two rows above the bad one were valid and still nothing was saved: all rows are checked
    // before the first is sent.
    QCOMPARE(env.billCount(imp), 0);
    grid->dataSet()->setText(2, 0, QStringLiteral("2018-08-18"));
    ClickChild(&form, "btn_import");
    QVERIFY(RepliesIn());
    QCOMPARE(log.last(), QStringLiteral("导入成功"));
    QCOMPARE(env.billCount(imp), 120);
    // Position 119 is the last of the 120 bills and holds the amount of the last row, so the rows
    // were stored in their order.
    QCOMPARE(env.billValue(imp, "f2", 119), QStringLiteral("119"));
    QCOMPARE(env.billValue(imp, "f3", 0), QString());  // hidden: not read
    // The rows are removed after a successful import, so pressing the button again cannot send
    // them twice.
    QCOMPARE(grid->dataSet()->recordCount(), 0);
    QCOMPARE(form.result(), int(QDialog::Accepted));
  }

  void importLimits() {
    MessageLog log;
    sysmain->curmodule = mod;
    TF_editoneimp form;
    QVERIFY(WaitFor([&] { return form.columnsReady(); }));
    JsonDataSet* rows = Child<DataGrid>(&form, "dbg_danf")->dataSet();
    auto fill = [&](int n) {
      // Emptied first, so the grid holds exactly n rows. The date in each is valid, which leaves
      // the number of rows as the only reason to refuse.
      rows->clearRows();
      for (int i = 0; i < n; ++i) {
        const int r = rows->appendRecord();
        rows->setText(r, 0, QStringLiteral("2024-01-01"));
      }
    };
    // One more than the 500 allowed.
    fill(501);
    ClickChild(&form, "btn_import");
    QCOMPARE(log.last(), QStringLiteral("你的网速不给力，一次最多导入500条\r\n请分批导入！"));
    // The limit is checked before sending: no request is waiting right after the click.
    QCOMPARE(xhttp::PendingRequests(), 0);
    // An empty grid counts as a success. The message is there right after the click, with no reply
    // awaited.
    fill(0);
    ClickChild(&form, "btn_import");
    QCOMPARE(log.last(), QStringLiteral("导入成功"));
  }
};

QTEST_MAIN(TstModuleForms)
#include "tst_module_forms.moc"
