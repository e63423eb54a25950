// The ledger entry editor, its category panel and the ledger field
// configuration, driven offscreen through their controls against the real
// local service.
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include "ledger_pages.h"
#include "save_shot.h"
#include "child.h"
#include "click.h"
#include "wait_idle.h"
#include "MySpButton.h"
#include "fake_quorbin_log.h"
#include "category_panel.h"
#include "ledger_env.h"
#include "lib_loader.h"
#include "string_grid.h"
#include "title_item.h"
#include "u_jzb_fieldconfig.h"
#include "u_jzbdanx.h"
#include "u_pages.h"

namespace {

void Grab(QWidget* w, const QString& name) { GrabInto(QStringLiteral("ledger_forms_png"), w, name); }

QLineEdit* Edit(QWidget* form, const char* name) { return Child<QLineEdit>(form, name); }

}  // namespace

// Each test opens an editor or dialog, sets its controls, clicks a button and waits until the
// requests are done. It then compares the messages shown, the state of the form and what the
// service has stored. The forms read their book, token and entry type from globals such as sysmain
// and jzbs2z, so a test that changes these has to put them back, and one that saves a
// configuration has to restore it on the service too.
class TestLedgerForms : public QObject {
  Q_OBJECT
  LedgerEnv env;
  // The ledger configuration as it was after the login, copied back before each test and sent to
  // the service by the tests that overwrite it there.
  Json defaults;
  // Serves as the library folder. It holds no print library, so printing fails to load until a
  // test sets up the fake one in it.
  QTemporaryDir noLibrary;

  // The last entry written, as the service keeps it.
  QString lastStored(const QString& col) {
    // A column name cannot be bound as a value, so it is put into the text. The highest id counts
    // as the last entry, so call this right after the save it checks.
    return env.scalar(QStringLiteral("SELECT %1 FROM ledger_entries ORDER BY id DESC LIMIT 1").arg(col)).toString();
  }
  // Asks the service, not the client's copy. The configuration arrives as JSON text inside the
  // JSON reply and is parsed a second time; without a book "sys" the result is null.
  Json storedLedgerConfig() {
    const Json books = env.call({"s=Xzhangtao.getListload"});
    for (const Json& b : books["data"]["list"])
      if (b.value("fjzb", "") == "sys") return Json::parse(b["fjzbset"].get<std::string>());
    return Json();
  }
  // An editor as the side bar opens it, shown, with its categories loaded.
  std::unique_ptr<Tf_jzbdanx> openNew(const QString& type) {
    // The first pointer keeps the dialog until the cast has succeeded. If the class is another
    // one, the dialog is deleted here and the caller gets null; otherwise release() hands it to
    // the returned pointer, so it has one owner at any time.
    std::unique_ptr<QDialog> d(CreateDialogOfClass("Tf_jzbdanx", nullptr, type));
    auto* ed = dynamic_cast<Tf_jzbdanx*>(d.get());
    if (!ed) return nullptr;
    d.release();
    ed->show();
    WaitIdle();
    return std::unique_ptr<Tf_jzbdanx>(ed);
  }
  // Clicks btnSave unless another button is given, and returns once the requests are done, so the
  // caller can read the result straight away. Clearing the duplicate memory lets the same entry be
  // saved twice in a row.
  void save(Tf_jzbdanx* ed, QAbstractButton* button = nullptr) {
    xhttp::ResetDuplicateMemory();
    ClickButton(button ? button : Child<TMyspButton>(&*ed, "btnSave"));
    WaitIdle();
  }

 private slots:
  void initTestCase() {
    QString err;
    QVERIFY2(env.start(&err), qPrintable(err));
    // Has to come before openNew(), which creates the editor from its class name.
    RegisterLedgerPages();
    defaults = sysmain->fjzbset;
    QVERIFY(defaults.contains("jzbtitles"));
    PluginLibrary::setLibraryFolder(noLibrary.path());
  }
  // Qt Test runs this before every test function and every data row. It resets the client's side
  // only; a configuration saved on the service stays there.
  void init() {
    sysmain->fjzbset = defaults;
    billkind = "jzb";
  }

  void newExpenseFromSideBar() {
    MessageLog log;
    auto ed = openNew("支出");
    QVERIFY(ed);
    QCOMPARE(Child<QComboBox>(&*ed, "com_jzb_s2z")->currentText(), QString("支出"));
    QVERIFY(ed->windowTitle().endsWith("支出记账"));
    QVERIFY(Child<QLineEdit>(&*ed, "f28")->text().startsWith("jzb"));
    QCOMPARE(Child<QDateEdit>(&*ed, "f1")->date(), QDate::currentDate());
    Edit(ed.get(), "f2")->setText("供应商甲");
    Child<QLineEdit>(&*ed, "f3")->setText("12.5");
    Edit(ed.get(), "f10")->setText("隐藏的字段");  // hidden in the default list, still sent
    Grab(ed.get(), "jzbdanx_new_expense");
    save(ed.get());
    QCOMPARE(log.last(), QString("保存成功"));
    QCOMPARE(ed->result(), int(QDialog::Accepted));
    QVERIFY(!ed->EntryId.isEmpty());
    // The amount is typed without a sign and the type decides it: 12.5 as 支出 is stored as -12.5.
    QCOMPARE(lastStored("f3"), QString("-12.5"));
    QCOMPARE(lastStored("f27"), QString("支出"));
    QCOMPARE(lastStored("f10"), QString("隐藏的字段"));
    QCOMPARE(lastStored("f2"), QString("供应商甲"));
    QCOMPARE(lastStored("fjzb"), QString("sys"));
  }

  // Opens an expense and turns it into an income before saving, so the stored type has to come
  // from the box and not from how the editor was opened.
  void switchingTypeDropsTheSign() {
    MessageLog log;
    auto ed = openNew("支出");
    Edit(ed.get(), "f2")->setText("客户乙");
    Child<QLineEdit>(&*ed, "f3")->setText("");
    Child<QComboBox>(&*ed, "com_jzb_s2z")->setCurrentText("收入");
    // Choosing a type in the box also changes the global that other code reads.
    QCOMPARE(jzbs2z, QString("收入"));
    save(ed.get());
    QCOMPARE(log.last(), QString("保存成功"));
    QCOMPARE(Child<QLineEdit>(&*ed, "f3")->text(), QString("0"));  // empty becomes 0
    QCOMPARE(lastStored("f3"), QString("0"));
    QCOMPARE(lastStored("f27"), QString("收入"));
  }

  void checksInOrder_data() {
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("titled");
    QTest::addColumn<QString>("message");
    // Both inputs are wrong here, a blank company and a bad amount, yet the company's message is
    // expected. This fixes the order of the checks and shows that a blank counts as empty.
    QTest::newRow("company, configured title") << " "
                                               << "abc" << true << "往来单位 不能为空！";
    // With no title configured for f2, the message falls back to the field's own name.
    QTest::newRow("company, no item") << ""
                                      << "1" << false << "f2 不能为空！";
    QTest::newRow("amount") << "甲"
                            << "abc" << true << "金额格式不正确！";
    // A typed minus is refused, because the sign comes from the type of the entry.
    QTest::newRow("signed amount") << "甲"
                                   << "-5" << true << "金额格式不正确！";
  }
  void checksInOrder() {
    QFETCH(QString, company);
    QFETCH(QString, amount);
    QFETCH(bool, titled);
    QFETCH(QString, message);
    // Leaves f2 out of the list. The next init() brings the defaults back.
    if (!titled)
      sysmain->fjzbset = Json{{"jzbtitles", Json::array({TitleItem("f1", "日期"), TitleItem("f3", "金额")})}};
    MessageLog log;
    auto ed = openNew("收入");
    const qint64 before = env.scalar("SELECT COUNT(*) FROM ledger_entries").toLongLong();
    Edit(ed.get(), "f2")->setText(company);
    Child<QLineEdit>(&*ed, "f3")->setText(amount);
    save(ed.get());
    // Compares the whole list of messages, so a second message after the first would fail the
    // test.
    QCOMPARE(log.texts(), QStringList({message}));
    // A failed check must neither lock the editor, nor write an entry, nor close the form.
    QVERIFY(!ed->isSaving());
    QCOMPARE(env.scalar("SELECT COUNT(*) FROM ledger_entries").toLongLong(), before);
    QVERIFY(ed->isVisible());
  }

  void layoutFollowsTheList() {
    sysmain->fjzbset = Json{{"jzbtitles", Json::array({TitleItem("f1", "日期"), TitleItem("f2", "单位"),
                                                       TitleItem("f3", "金额"), TitleItem("f4", "账户", false)})}};
    MessageLog log;
    auto ed = openNew("收入");
    // Three visible fields need two rows. The height is 52 for each row plus a fixed 338, here 104
    // + 338 = 442.
    QCOMPARE(ed->LayoutRows(), 2);
    QCOMPARE(ed->FormHeight(), 52 * 2 + 338);
    QCOMPARE(ed->findChild<QWidget*>("pnl_body")->height(), 52 * 2 + 338);
    // f1 stands in the right-hand column of the first row, and f2 begins the second row, 52 pixels
    // lower: 20 + 52 = 72.
    QCOMPARE(Child<QDateEdit>(&*ed, "f1")->geometry().topLeft(), QPoint(610, 20));
    QCOMPARE(Child(&*ed, "f2")->geometry().topLeft(), QPoint(130, 72));
    QCOMPARE(Child<QLabel>(&*ed, "lbl_f2")->text(), QString("单位"));
    QVERIFY(Child(&*ed, "f2")->isVisible());
    // Two ways to be hidden: f4 is in the list but marked invisible, f28 is not in the list at
    // all.
    QVERIFY(!Child(&*ed, "f4")->isVisible());
    QVERIFY(!Child(&*ed, "f28")->isVisible());
    Grab(ed.get(), "jzbdanx_three_fields");
  }

  void editAnEntry() {
    MessageLog log;
    const QString fno = env.addEntry(Entry("2026-02-03", "老客户", "-12.5", "支出"));
    // The form is filled from a row of the page reply, as the service returns it, not from the
    // values written above.
    const Json page = env.page({"xlike=老客户"});
    const Json row = page["data"]["items"][0];
    // The type and the number of the edited entry are handed over through globals, set before the
    // editor is constructed.
    jzbs2z = JsonValueAsText(row, "f27");
    editid = JsonValueAsText(row, "fno");
    Tf_jzbdanx ed;
    ed.FillFromRow(row);
    ed.show();
    WaitIdle();
    // The stored -12.5 is shown without its sign. Saving puts it back, so the 20 typed below is
    // stored as -20.
    QCOMPARE(Child<QLineEdit>(&ed, "f3")->text(), QString("12.5"));
    QCOMPARE(Child<QComboBox>(&ed, "com_jzb_s2z")->currentText(), QString("支出"));
    QCOMPARE(Child<QDateEdit>(&ed, "f1")->date(), QDate(2026, 2, 3));
    QVERIFY(ed.windowTitle().endsWith("-编辑(支出)"));
    QCOMPARE(Child<QLineEdit>(&ed, "f28")->text(), QString("JZ1"));  // an edited entry keeps its number
    Child<QLineEdit>(&ed, "f3")->setText("20");
    save(&ed);
    QCOMPARE(log.last(), QString("保存成功"));
    QCOMPARE(env.scalar("SELECT f3 FROM ledger_entries WHERE fno = ?", {fno}).toString(), QString("-20"));
    // Still one entry for this customer: the save changed the row and did not add another.
    QCOMPARE(env.scalar("SELECT COUNT(*) FROM ledger_entries WHERE f2 = '老客户'").toInt(), 1);
  }

  // The first save goes out with the token of a sub-user who may not add entries, the second with
  // the owner's. The same editor has to survive the refusal with its inputs and then succeed.
  void refusedSaveCanBeRepeated() {
    MessageLog log;
    const QString reader = env.ledgerUser("formreader", "x");
    const QString own = sysmain->token;
    sysmain->token = reader;
    auto ed = openNew("收入");
    Edit(ed.get(), "f2")->setText("甲");
    save(ed.get());
    // Put back before the checks, since a failing check leaves the function at once and later
    // tests would run with the sub-user's token.
    sysmain->token = own;
    QVERIFY(log.last().startsWith("保存失败："));
    QVERIFY(log.last().contains("增加权限"));
    QVERIFY(!ed->isSaving());
    QVERIFY(ed->isVisible());
    save(ed.get());
    QCOMPARE(log.last(), QString("保存成功"));
  }

  void printWithoutLibrary() {
    MessageLog log;
    auto ed = openNew("收入");
    Edit(ed.get(), "f2")->setText("打印客户");
    Child<QLineEdit>(&*ed, "f3")->setText("3");
    save(ed.get(), Child<TMyspButton>(&*ed, "btnSavePrint"));
    // The failed print is the one message, without a success text before it. The entry is stored
    // and the editor accepted all the same.
    QCOMPARE(log.texts(), QStringList({"文件损坏，无法加载打印模块"}));
    QCOMPARE(ed->result(), int(QDialog::Accepted));
    QCOMPARE(lastStored("f2"), QString("打印客户"));
    log.clear();
    auto ed2 = openNew("收入");
    // The design button reports the same error but saves nothing, so this editor stays open.
    ClickButton(Child<TMyspButton>(&*ed2, "btnMobDes"));
    QCOMPARE(log.texts(), QStringList({"文件损坏，无法加载打印模块"}));
    QVERIFY(ed2->isVisible());
  }

  // The same request again within a second, once the first was answered:
  // it is answered again, and the editor is never left locked.
  void droppedRepeatDoesNotLock() {
    MessageLog log;
    const QString reader = env.ledgerUser("formrepeat", "x");
    const QString own = sysmain->token;
    auto ed = openNew("收入");
    Edit(ed.get(), "f2")->setText("重复");
    // Both clocks stand still, so the two clicks happen at the same moment and the second request
    // is a true repeat of the first.
    xhttp::SetWallClock([] { return qint64(1767225600000); });
    xhttp::SetTickSource([] { return qint64(5000); });
    sysmain->token = reader;
    // Cleared once, before the first click. The second click does not go through save(), which
    // would clear the memory again and spoil the repeat.
    xhttp::ResetDuplicateMemory();
    ClickButton(Child<TMyspButton>(&*ed, "btnSave"));
    WaitIdle();
    QCOMPARE(log.shown.size(), 1);                     // refused: no right to add
    ClickButton(Child<TMyspButton>(&*ed, "btnSave"));  // the same request again
    WaitIdle();
    // The real clocks and the owner's token come back before the checks, so a failure here does
    // not carry over into other tests.
    xhttp::SetWallClock(nullptr);
    xhttp::SetTickSource(nullptr);
    sysmain->token = own;
    QCOMPARE(log.shown.size(), 2);
    QVERIFY(!ed->isSaving());
    save(ed.get());
    QCOMPARE(log.last(), QString("保存成功"));
  }

  void printAndDesignThroughTheLibrary() {
    MessageLog log;
    const QString saved = R"({"v_module":"jzb","dravo_scene":{},"dravo_item":[],"dravo_gridcol":[]})";
    // Two answers joined by the byte 0x1e, for the two calls made below: a new template for the
    // design call and a text that is not JSON for the preview. The second must neither disturb the
    // save nor replace the template.
    FakeQuorbinRun fake(FAKE_QUORBIN_DIR, saved.toUtf8() + "\x1e" + "not json", noLibrary.path());
    // A recognisable old template; the designer has to receive it as JSON text.
    sysmain->fzcmob = Json{{"old", true}};
    auto ed = openNew("支出");
    Edit(ed.get(), "f2")->setText("打印对方");
    Child<QLineEdit>(&*ed, "f3")->setText("7");
    ClickButton(Child<TMyspButton>(&*ed, "btnMobDes"));
    WaitIdle();
    QVERIFY(ed->isVisible());
    save(ed.get(), Child<TMyspButton>(&*ed, "btnSavePrint"));
    QCOMPARE(ed->result(), int(QDialog::Accepted));
    // The calls come back in the order in which they were made, the design first and then the
    // preview.
    const QList<Json> calls = fake.end();
    QCOMPARE(calls.size(), 2);
    const Json& design = calls[0];
    const Json& preview = calls[1];
    QCOMPARE(design["mode"], Json("ShowDesign"));
    QCOMPARE(preview["mode"], Json("ShowPreview"));
    QCOMPARE(design["templ"], Json(R"({"old":true})"));
    QCOMPARE(preview["detail"], Json("[]"));
    // The printed data is JSON text holding one object, keyed by the configured titles instead of
    // the field names.
    const Json master = Json::parse(preview["master"].get<std::string>());
    QCOMPARE(master.size(), size_t(1));
    QCOMPARE(master[0]["往来单位"], Json("打印对方"));
    QCOMPARE(master[0]["金额"], Json("7"));  // printed as typed, without the sign
    QVERIFY(!master[0].contains("字段10"));  // hidden
    // The designer's save replaced the expense template and reached the book.
    QCOMPARE(sysmain->fzcmob["v_module"], Json("jzb"));
    // Lets requests still under way finish before the book is read back from the service.
    WaitIdle();
    const Json books = env.call({"s=Xzhangtao.getListload"});
    QString stored;
    for (const Json& b : books["data"]["list"])
      if (b.value("fjzb", "") == "sys") stored = toQ(b.value("fzcmob", ""));
    QVERIFY(stored.contains("v_module"));
    // The same amount has two forms: printed as 7, stored as -7.
    QCOMPARE(lastStored("f3"), QString("-7"));
  }

  void categoryPanel() {
    MessageLog log;
    // Entered before the editor is opened, because openNew() loads the categories.
    for (const char* t : {"现金", "银行卡", "Alipay"})
      QCOMPARE(CodeOf(env.call({"s=Xfenlei.insert", "fname=" + QString(t), "ftype=f4", "fjzb=sys"})), QString("200"));
    auto ed = openNew("收入");
    QLineEdit* f4 = Edit(ed.get(), "f4");
    f4->setFocus();
    QApplication::processEvents();
    TCategoryPanel* panel = Child<TCategoryPanel>(&*ed, "pnl_sel");
    if (!panel->isVisible()) panel->ShowCategoryPopup(f4);  // no focus events offscreen
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->targetSlot(), QString("f4"));
    QCOMPARE(panel->rows().size(), 3);
    // The panel stands 2 pixels to the right of the input's left edge and 2 below its bottom. The
    // input's y counts from its own parent, so the header's position is added.
    QCOMPARE(panel->x(), f4->x() + 2);
    QCOMPARE(panel->y(), f4->y() + f4->height() + 2 + Child<QWidget>(&*ed, "pnlHeader")->y());
    // Typing filters the three rows down to one, and capitals find "Alipay" as well.
    QTest::keyClicks(f4, "ALI");
    QCOMPARE(panel->rows().size(), 1);
    Grab(ed.get(), "jzbdanx_category_panel");
    // A click replaces the whole input.
    auto* choices = Child<QTableWidget>(panel, "sel_grid");
    // Mouse events of a table go to its viewport, and the item's rectangle is given in the
    // viewport's coordinates.
    QTest::mouseClick(choices->viewport(), Qt::LeftButton, {}, choices->visualItemRect(choices->item(0, 0)).center());
    QCOMPARE(f4->text(), QString("Alipay"));
    QVERIFY(!panel->isVisible());
    // Add a text to f4's list from the panel.
    f4->clear();
    panel->ShowCategoryPopup(f4);
    QTest::mouseClick(Child<TLinkLabel>(panel, "sel_add"), Qt::LeftButton);
    // Asks whether the part is shown within the panel, whatever the state of the windows around
    // it.
    QVERIFY(Child<QWidget>(panel, "pnl_add")->isVisibleTo(panel));
    ClickButton(Child<TMyspButton>(panel, "sel_save"));
    QCOMPARE(log.last(), QString("请输入内容，不能为空"));
    // The blanks around the text are cut off before it is saved, as the row check below shows.
    Child<QLineEdit>(panel, "sel_edit")->setText(" 微信 ");
    ClickButton(Child<TMyspButton>(panel, "sel_save"));
    WaitIdle();
    // The three categories from the start plus the new one, which is added at the end.
    QCOMPARE(panel->rows().size(), 4);
    QCOMPARE(panel->rows().last().fname, QString("微信"));
    // The filter looks at the cached categories of one field, so the new text is found for f4 and
    // not for f5.
    QCOMPARE(FilterCategories("f4", "微").size(), 1);
    QCOMPARE(FilterCategories("f5", "微").size(), 0);
    // Delete it again: the row and the cache entry go, on the service too.
    Child<QTableWidget>(panel, "sel_grid")->setCurrentCell(3, 0);
    // Row 3, counted from 0, is the fourth one, just added.
    xhttp::ResetDuplicateMemory();
    QTest::mouseClick(Child<TLinkLabel>(panel, "sel_del"), Qt::LeftButton);
    WaitIdle();
    QCOMPARE(panel->rows().size(), 3);
    QCOMPARE(FilterCategories("f4", "微").size(), 0);
    QCOMPARE(env.scalar("SELECT COUNT(*) FROM fenlei WHERE fname = '微信'").toInt(), 0);
    // An empty list deletes nothing.
    panel->FillCategoryList("f9", "");
    QCOMPARE(panel->rows().size(), 0);
    QTest::mouseClick(Child<TLinkLabel>(panel, "sel_del"), Qt::LeftButton);
    // No request is waiting, so the click sent nothing.
    QCOMPARE(xhttp::PendingRequests(), 0);
  }

  // One save covers several rules at once. The rows start as f1 to f5; moving f5 up gives f1, f2,
  // f3, f5, f4. f1 then loses its text and is dropped, so f2, f3, f5, f4 are stored, in the order
  // of the grid.
  void fieldConfigRoundTrip() {
    MessageLog log;
    sysmain->fjzbset =
        Json{{"jzbtitles", Json::array({TitleItem("f1", "日期"), TitleItem("f2", "单位"), TitleItem("f3", "金额"),
                                        TitleItem("f4", "单位"), TitleItem("f5", "经手")})},
             {"tongjijzb", Json::array({Json{{"title", "按月"}}})}};
    TF_jzb_fieldconfig dlg;
    dlg.show();
    TStringGrid* g = Child<TStringGrid>(&dlg, "grid_jzb");
    // Five fields and the header in row 0. Cells are addressed by column first, then row.
    QCOMPARE(g->rowCount(), 6);
    QCOMPARE(g->cell(2, 0), QString("是否显示"));
    // The hidden column 5 carries the field name, which makes it the way to tell which field a row
    // holds after a move.
    QVERIFY(!g->columnVisible(5));
    QVERIFY(dlg.windowTitle().endsWith("-字段配置"));
    Grab(&dlg, "jzb_fieldconfig");
    // Nothing remembered: no move.
    ClickButton(Child<TMyspButton>(&dlg, "btn_move_up"));
    QCOMPARE(g->cell(5, 1), QString("f1"));
    // Selecting a cell is what the move buttons remember: column 1, row 5.
    g->setCurrentCell(1, 5);
    ClickButton(Child<TMyspButton>(&dlg, "btn_move_down"));  // the last row stays
    QCOMPARE(g->cell(5, 5), QString("f5"));
    ClickButton(Child<TMyspButton>(&dlg, "btn_move_up"));
    QCOMPARE(g->cell(5, 4), QString("f5"));
    // The remembered row follows the moved field from 5 to 4, so another click would move the same
    // field again.
    QCOMPARE(dlg.rememberedRow(), 4);
    g->setCell(3, 2, "abc");  // width of f2
    g->setCell(2, 3, "0");    // hide f3
    g->setCell(0, 1, "");     // f1 has no 字段: dropped
    xhttp::ResetDuplicateMemory();
    ClickButton(Child<TMyspButton>(&dlg, "btn_ok"));
    WaitIdle();
    QCOMPARE(log.last(), QString("设置成功，重新进入该账套生效"));
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // f4 had the same title as f2, so it was made distinct, and the grid shows the changed text
    // too.
    QCOMPARE(g->cell(1, 5), QString("单位2"));  // written back
    const Json stored = storedLedgerConfig();
    // The list that the dialog does not edit is still there after the save.
    QCOMPARE(stored["tongjijzb"].size(), size_t(1));
    const Json& list = stored["jzbtitles"];
    QCOMPARE(list.size(), size_t(4));
    QCOMPARE(list[0]["name"], Json("f2"));
    // A width that is not a number becomes 120.
    QCOMPARE(list[0]["width"], Json(120));
    QCOMPARE(list[1]["visible"], Json(false));
    QCOMPARE(list[2]["name"], Json("f5"));
    QCOMPARE(list[3]["title"], Json("单位2"));
    // The client's copy of the book has to match what the service stored.
    QCOMPARE(Json::parse(sysmain->jzbbook["fjzbset"].get<std::string>()), stored);
    // Put the defaults back for the others.
    sysmain->fjzbset = defaults;
    // init() does not reach the service's copy, so the defaults are saved there as well; the same
    // call closes the other tests that store a configuration.
    QCOMPARE(CodeOf(env.call({"s=Xzhangtao.mobupdate", "fjzb=sys", "ftype=fjzbset", "mdata=" + dumpJsonQ(defaults)})),
             QString("200"));
  }

  void fieldConfigWithoutConfiguration() {
    MessageLog log;
    // A book that has no configuration (the service refuses a save that
    // drops lists a stored one has).
    env.sql(QStringLiteral("UPDATE books SET fjzbset = '{}' WHERE fjzb = 'sys'"));
    sysmain->fjzbset = Json();
    {
      // Each case has its own block, so the dialog is gone before the next configuration is set.
      // Here there is nothing to show: the header row alone, and OK stores an empty list.
      TF_jzb_fieldconfig dlg;
      QCOMPARE(Child<TStringGrid>(&dlg, "grid_jzb")->rowCount(), 1);
      xhttp::ResetDuplicateMemory();
      ClickButton(Child<TMyspButton>(&dlg, "btn_ok"));
      WaitIdle();
      QCOMPARE(storedLedgerConfig(), (Json{{"jzbtitles", Json::array()}}));
    }
    sysmain->fjzbset = Json{{"tongjijzb", Json::array({Json{{"title", "t"}}})}};
    {
      TF_jzb_fieldconfig dlg;
      // With another list present but no titles, the grid has 14 rows below the header. Saved
      // untouched, they add nothing: the stored title list is empty and the other list is kept.
      QCOMPARE(Child<TStringGrid>(&dlg, "grid_jzb")->rowCount(), 15);
      xhttp::ResetDuplicateMemory();
      ClickButton(Child<TMyspButton>(&dlg, "btn_ok"));
      WaitIdle();
      const Json stored = storedLedgerConfig();
      QCOMPARE(stored["jzbtitles"], Json::array());
      QCOMPARE(stored["tongjijzb"].size(), size_t(1));
    }
    // A text where a list is expected. The dialog says so and disables OK, so the broken value
    // cannot be overwritten from here.
    sysmain->fjzbset = Json{{"jzbtitles", "broken"}};
    {
      TF_jzb_fieldconfig dlg;
      QVERIFY(log.last().contains("格式不正确"));
      QVERIFY(!Child<TMyspButton>(&dlg, "btn_ok")->isEnabled());
    }
    sysmain->fjzbset = defaults;
    QCOMPARE(CodeOf(env.call({"s=Xzhangtao.mobupdate", "fjzb=sys", "ftype=fjzbset", "mdata=" + dumpJsonQ(defaults)})),
             QString("200"));
  }

  // The editor's own button opens the configuration; OK relays the inputs.
  void editorOpensFieldConfig() {
    MessageLog log;
    auto ed = openNew("收入");
    const int rowsBefore = ed->LayoutRows();
    Edit(ed.get(), "f2")->setText("保留");
    // The dialog is modal and the click below does not return until it closes. The timer is
    // therefore started first and works inside the dialog's event loop, looking every 20 ms
    // whether the dialog is the active modal window.
    auto* timer = new QTimer(this);
    timer->setInterval(20);
    connect(timer, &QTimer::timeout, this, [timer] {
      if (auto* d = dynamic_cast<TF_jzb_fieldconfig*>(QApplication::activeModalWidget())) {
        // Stopped first, so the steps run once. The timer is deleted later because this code runs
        // in its own signal.
        timer->stop();
        timer->deleteLater();
        auto* fields = Child<TStringGrid>(d, "grid_jzb");
        fields->setCell(2, 10, "1");  // show the tenth row (f9 is visible already: f10)
        // Finds the row by the field name in the hidden column, as its position depends on the
        // configuration.
        for (int r = 1; r < fields->rowCount(); ++r)
          if (fields->cell(5, r) == "f10") fields->setCell(2, r, "1");
        xhttp::ResetDuplicateMemory();
        QTest::mouseClick(Child<TMyspButton>(&*d, "btn_ok"), Qt::LeftButton);
      }
    });
    timer->start();
    ClickButton(Child<TMyspButton>(&*ed, "btn_fieldconfig"));
    // f10 is hidden in the defaults, so seeing it means that the editor has taken over the new
    // configuration while open. The text typed into f2 has to outlast the new layout.
    QVERIFY(Child(&*ed, "f10")->isVisible());
    QCOMPARE(Edit(ed.get(), "f2")->text(), QString("保留"));
    QVERIFY(ed->LayoutRows() >= rowsBefore);
    sysmain->fjzbset = defaults;
    QCOMPARE(CodeOf(env.call({"s=Xzhangtao.mobupdate", "fjzb=sys", "ftype=fjzbset", "mdata=" + dumpJsonQ(defaults)})),
             QString("200"));
  }
};

QTEST_MAIN(TestLedgerForms)
#include "tst_ledger_forms.moc"
