// Roads across pages in one program run against the real local service: a
// bill module, the ledger, receipts from their list, an outbound note and
// its receipt from the arrears page, each page checked after the others;
// and the faults found on those roads (picker kind, one save per press,
// unsaved work, the date order, refused configuration saves, group keys,
// templates, rights, numbers, focus and the figures of the lists).
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QtTest>

#include "ledger_pages.h"
#include "dialog_place.h"
#include "fresh_click.h"
#include "save_shot.h"
#include "MySpButton.h"
#include "MybtnPoP.h"
#include "category_panel.h"
#include "child.h"
#include "data_grid.h"
#include "editor_guards.h"
#include "fake_quorbin_log.h"
#include "json_dataset.h"
#include "ledger_env.h"
#include "lib_loader.h"
#include "login_helper.h"
#include "modal_helper.h"
#include "note_list_page.h"
#include "note_print.h"
#include "request_lines.h"
#include "u_jzbnum.h"
#include "u_ckdan.h"
#include "u_ckgroup_selector.h"
#include "u_group_selector.h"
#include "u_ckjzbedit.h"
#include "u_ckjzblist.h"
#include "u_ckqiankuan.h"
#include "u_company_select.h"
#include "u_cktongji.h"
#include "u_indexx.h"
#include "u_jzbdanx.h"
#include "u_jzbtongjix.h"
#include "u_jzbx.h"
#include "u_main.h"
#include "u_pages.h"
#include "u_product_select.h"
#include "u_rkjzbedit.h"
#include "u_xeditonelist.h"
#include "wait_idle.h"

namespace {

void Shot(QWidget* w, const QString& name) { GrabInto(QStringLiteral("roads_png"), w, name); }

// Returns the first row whose text in that field equals the value, so among duplicates the topmost
// wins. The -1 for no match has to be tested before the row is used, and one check below uses it
// as proof that a name is absent.
int RowOf(JsonDataSet* ds, const QString& field, const QString& value) {
  for (int r = 0; r < ds->recordCount(); ++r)
    if (ds->text(r, field) == value) return r;
  return -1;
}

// Reads the text as the grid shows it, which can differ from the stored one: an amount kept as
// "1200" comes back as "1200.00". The column is found by field name, so a changed column order
// does no harm.
QString Cell(DataGrid* g, int row, const QString& field) { return g->cellText(row, g->findColumn(field)); }

// Ticks the chooser's entries with these texts.
void Tick(GroupSelector& c, const QStringList& texts) {
  auto* list = Child<QListWidget>(&c, "GroupCheckList");
  // A text that matches no entry is passed over silently, so a misspelled one leaves its box
  // unticked, and the failure shows up only later, in the saved setting. Entries ticked beforehand
  // stay ticked.
  for (int i = 0; i < list->count(); ++i)
    if (texts.contains(list->item(i)->text())) list->item(i)->setCheckState(Qt::Checked);
}

}  // namespace

// Qt runs the slots in the order they are declared, against one service and one session, so stored
// rows pile up from test to test. Tests therefore use customer or entry names of their own and
// count or search by those names, not by table totals.
class TestRoads : public QObject {
  Q_OBJECT
  LedgerEnv env;
  // An empty temporary folder given as the library folder, so that no library is found in it.
  QTemporaryDir noLibrary;
  // The settings and rights as they stood after the login. init() copies them back into the
  // session before a test. A test that logs in again and keeps that session must refresh
  // ledgerSet, as secondLedgerBook does.
  Json ledgerSet, stockSet;
  QStringList rights;

  // Found through the session's token, so env.token has to be the current one. Tests that log in
  // again copy sysmain->token into it.
  qint64 accountId() {
    return env.scalar(QStringLiteral("SELECT account_id FROM sessions WHERE token = ?"), {env.token}).toLongLong();
  }
  QString addModule(const QString& title) {
    // The process number and a running counter together keep ids apart, both within a run and
    // between runs on the same data: process 4711 gives R4711x1, then R4711x2.
    static int n = 0;
    const QString id = QStringLiteral("R%1x%2").arg(QCoreApplication::applicationPid()).arg(++n);
    const Json layout = Json::array({Json{{"name", "f1"}, {"title", "日期"}, {"visible", true}, {"width", 100}},
                                     Json{{"name", "f2"}, {"title", "客户"}, {"visible", true}, {"width", 120}},
                                     Json{{"name", "f3"}, {"title", "金额"}, {"visible", true}, {"width", 100}}});
    // Written straight into the table, without the module pages. The user stands in musers with a
    // trailing comma and in madmin without one, and the column layout goes in as JSON text.
    env.sql(
        QStringLiteral("INSERT INTO modules (account_id, mjzb, mtitle, mclass, mbtn, musers, madmin, mtype, mwidth, "
                       "mheight, gmheight, mjson, mprint, mselect, mpublic, murl, mother, created) "
                       "VALUES (?, ?, ?, '', '', ?, ?, 'one', 980, 680, 150, ?, '', '[]', 0, '', '', 0)"),
        {accountId(), id, title, env.suser + ",", env.suser, dumpJsonQ(layout)});
    return id;
  }
  // Takes the newest matching entry, by descending id. Both arguments are pasted into the SQL as
  // they are, so the column may also be an expression such as fjzb || '|' || f27, and the values
  // must be literals from this code.
  QString entryColumn(const QString& where, const QString& column) {
    return env.scalar("SELECT " + column + " FROM ledger_entries WHERE " + where + " ORDER BY id DESC").toString();
  }
  int entryCount(const QString& where) {
    return env.scalar("SELECT COUNT(*) FROM ledger_entries WHERE " + where).toInt();
  }
  // Goes through the service, as a page would. A failing QCOMPARE in a helper leaves just the
  // helper: the failure is recorded against the running slot, but the caller goes on.
  void addCompany(const QString& kind, const QString& name) {
    QCOMPARE(CodeOf(env.call({"s=Xcompany.insert", "fjzb=" + env.kufjzb, "fname=x", "ftype=" + kind,
                              "jdata=" + dumpJsonQ(Json{{"f2", toStd(name)}})})),
             QString("200"));
  }

 private slots:
  void initTestCase() {
    QString err;
    QVERIFY2(env.start(&err), qPrintable(err));
    RegisterLedgerPages();
    PluginLibrary::setLibraryFolder(noLibrary.path());
    // Taken after env.start, because the session's settings and rights have to be there to be
    // copied.
    ledgerSet = sysmain->fjzbset;
    stockSet = sysmain->fkuset;
    rights = sysmain->sauth;
    sysmain->dateset = 3;
    // Both names begin with 路 on purpose. A search for 路 in a customer picker must list one of
    // them, so a picker that ignored the kind would show up at once.
    addCompany("ck", "路客户");
    addCompany("rk", "路供应商");
  }
  // Puts the session back before a test rather than after it, since a failed check returns from
  // the test early and skips whatever restoring stood at its end. Book ids, billkind and curmodule
  // are not covered, so a test that changes a book id puts it back itself.
  void init() {
    sysmain->fjzbset = ledgerSet;
    sysmain->fkuset = stockSet;
    sysmain->sauth = rights;
    SetModalRunner(nullptr);
    SetUnsavedCloseAnswer(nullptr);
    // Forgets the requests sent so far, so that one equal to a request of the previous test is not
    // held back as a repeat.
    xhttp::ResetDuplicateMemory();
  }
  // The runners set by the tests capture local variables by reference. Those are gone once the
  // test has returned, so the hooks must be dropped here, also after a failed test.
  void cleanup() {
    SetModalRunner(nullptr);
    SetUnsavedCloseAnswer(nullptr);
    Tf_indexx::pageOpener = nullptr;
  }

  // Done when: a bill module, an income entry, a receipt from the receipt
  // list, an outbound note and its receipt from the arrears page, each page
  // showing the right rows and figures, in one run.
  void roadAcrossPages() {
    MessageLog log;
    // 1. A bill module from the home page, then its list page.
    const QString mod = addModule(QStringLiteral("路单"));
    Tf_indexx home;
    home.resize(1100, 700);
    home.show();
    WaitIdle();
    QVERIFY(home.findChild<QFrame*>("pnl" + mod));  // the module's tile
    int openedKind = -1;
    // Stands in for the opening of the page: the press just records the kind. What the press
    // leaves in curmodule is checked as well.
    Tf_indexx::pageOpener = [&](int kind, const QString&) { openedKind = kind; };
    FreshClick(Child<QAbstractButton>(Child<QFrame>(&home, "pnl" + mod), "lab_list"));
    QCOMPARE(openedKind, 1);
    QCOMPARE(sysmain->curmodule, mod);
    QCOMPARE(CodeOf(env.call({"s=Xdanone.daninsert", "id=0", "isprint=no", "fjzb=" + mod, "fname=x",
                              "jdataf=" + dumpJsonQ(Json{{"f1", "2026-01-05"}, {"f2", "模块客户"}, {"f3", "5"}})})),
             QString("200"));
    // Lives to the end of the test. It is hidden after this check and shown again in step 6, to
    // see that the pages opened in between left its one row alone.
    auto moduleList = std::make_unique<TF_editonelistx>();
    // Set before the page is shown, so that its first load already reaches back far enough to
    // include the bill dated 2026-01-05.
    Child<QDateEdit>(moduleList.get(), "date_s")->setDate(QDate(2020, 1, 1));
    moduleList->resize(1100, 600);
    moduleList->show();
    WaitIdle();
    QCOMPARE(Child<DataGrid>(moduleList.get(), "dbg_danf")->dataSet()->recordCount(), 1);
    moduleList->hide();

    // 2. The ledger after the module: list, categories and an income entry.
    Tf_jzbx ledger;
    ledger.resize(1300, 600);
    Child<QDateEdit>(&ledger, "dates")->setDate(QDate(2020, 1, 1));
    ledger.show();
    WaitIdle();
    QVERIFY2(log.shown.isEmpty(), qPrintable(log.texts().join('|')));
    QString number;
    // Takes the place of the dialog's own modal loop, so it has to be set before the press and
    // must do all that a user would: show, fill, save, and return the result. A dialog of another
    // class is rejected, and the missing entry then fails the checks.
    SetModalRunner([&](QDialog* d) {
      auto* ed = dynamic_cast<Tf_jzbdanx*>(d);
      if (!ed) return int(QDialog::Rejected);
      ed->show();
      WaitIdle();  // its categories
      Child<QComboBox>(&*ed, "com_jzb_s2z")->setCurrentText("收入");
      ed->findChild<QLineEdit*>("f2")->setText("路收入");
      Child<QLineEdit>(&*ed, "f3")->setText("1200");
      // Read while the editor is still open, for the check of its prefix after the save.
      number = Child<QLineEdit>(&*ed, "f28")->text();
      FreshClick(Child<TMyspButton>(&*ed, "btnSave"));
      WaitIdle();
      return ed->result();
    });
    billkind = "ck";  // an outbound page was the last one opened
    QTest::mouseClick(Child<TMyspButton>(&ledger, "btn_sradd_op_add"), Qt::LeftButton);
    WaitIdle();
    QCOMPARE(log.texts(), QStringList({"保存成功"}));
    // billkind was "ck" at the moment of the press, yet the number begins with jzb, so the ledger
    // entry did not take its numbering from the page opened last.
    QVERIFY2(number.startsWith("jzb"), qPrintable(number));
    // Book, category and amount are joined into one text, so a single comparison covers all three.
    // The amount is stored as typed, 1200; the two decimals in the next check come from the grid.
    QCOMPARE(entryColumn("f2 = '路收入'", "fjzb || '|' || f27 || '|' || f3"), sysmain->jzbfjzb + "|收入|1200");
    const int lr = RowOf(Child<JsonDataSet>(&ledger, "dataset"), "f2", "路收入");
    QVERIFY(lr >= 0);
    QCOMPARE(Cell(Child<DataGrid>(&ledger, "grid_jzbx"), lr, "f3"), QString("1200.00"));
    const int f3col = Child<DataGrid>(&ledger, "grid_jzbx")->findColumn("f3");
    // The role also carries the vertical alignment. The mask keeps the horizontal bits: right plus
    // vertically centred is 0x82, and masked it is 0x02, which is Qt::AlignRight.
    QCOMPARE(Child<DataGrid>(&ledger, "grid_jzbx")->model()->index(lr, f3col).data(Qt::TextAlignmentRole).toInt() &
                 Qt::AlignHorizontal_Mask,
             int(Qt::AlignRight));
    Shot(&ledger, "road_ledger");
    ledger.hide();

    // 3. A receipt from the receipt list: the picker offers customers.
    log.clear();
    Tf_ckjzblist receipts;
    // By now the global kind is "jzb" and no longer "ck". The picker kind "ck" checked below can
    // therefore not have been taken from it.
    QCOMPARE(billkind, QString("jzb"));
    receipts.resize(1300, 600);
    Child<QDateEdit>(&receipts, "dates")->setDate(QDate(2020, 1, 1));
    receipts.show();
    WaitIdle();
    QString pickerTitle, pickerKind;
    QStringList listed;
    SetModalRunner([&](QDialog* d) {
      auto* ed = dynamic_cast<Tf_ckjzbedit*>(d);
      if (!ed) return int(QDialog::Rejected);
      ed->show();
      WaitIdle();
      Child<QLineEdit>(&*ed, "f2")->setText("路");
      // Set up before the key press that opens the picker. The first function holds the second
      // back until the companies have arrived; without that wait, the list could be read empty and
      // row 0 would not exist.
      WhenModal<Tf_company_select>([](Tf_company_select* p) { return p->companies()->recordCount() > 0; },
                                   [&](Tf_company_select* p) {
                                     pickerTitle = p->windowTitle();
                                     pickerKind = p->Kind;
                                     for (int r = 0; r < p->companies()->recordCount(); ++r)
                                       listed << p->companies()->text(r, "f2");
                                     Child<DataGrid>(p, "gridCompanies")->setCurrentRecord(0);
                                     QTest::mouseClick(Child<TMyspButton>(p, "btnSelect"), Qt::LeftButton);
                                   });
      xhttp::ResetDuplicateMemory();
      QTest::keyClick(Child<QLineEdit>(&*ed, "f2"), Qt::Key_Return);
      // The pick list after the pick leaves the amount, the next input, free.
      Shot(ed, "road_receipt_after_pick");
      // The pick list's geometry is relative to the editor, the amount's to pnlHeader, so the
      // header's y is added first: a field at y 40 in a header at y 10 lies at y 50. QVERIFY
      // cannot be used in a lambda that returns int, so an overlap is reported by setting number
      // to "covered", which fails the jzb prefix check after the dialog.
      if (Child<TCategoryPanel>(&*ed, "pnl_sel")->isVisible() &&
          Child<TCategoryPanel>(&*ed, "pnl_sel")
              ->geometry()
              .intersects(
                  Child<QLineEdit>(&*ed, "f3")->geometry().translated(0, Child<QWidget>(&*ed, "pnlHeader")->y())))
        number = "covered";
      Child<QLineEdit>(&*ed, "f3")->setText("300");
      if (number != "covered") number = Child<QLineEdit>(&*ed, "f28")->text();
      Shot(ed, "road_receipt_editor");
      FreshClick(Child<TMyspButton>(&*ed, "btnSave"));
      WaitIdle();
      return ed->result();
    });
    QTest::mouseClick(Child<TMyspButton>(&receipts, "btn_sradd_op_add"), Qt::LeftButton);
    WaitIdle();
    QCOMPARE(pickerKind, QString("ck"));
    QCOMPARE(pickerTitle, QString("选择客户"));
    // The supplier 路供应商 matches the typed 路 too, so the single name shows that the list was
    // narrowed by kind.
    QCOMPARE(listed, QStringList({"路客户"}));
    QCOMPARE(log.texts(), QStringList({"保存成功"}));
    QVERIFY2(number.startsWith("jzb"), qPrintable(number));
    // Receipts are stored in the same table as ledger entries, here with xssr in f27.
    QCOMPARE(entryCount("f2 = '路客户' AND f27 = 'xssr'"), 1);
    const int rr = RowOf(Child<JsonDataSet>(&receipts, "js_ckjzblist"), "f2", "路客户");
    QVERIFY(rr >= 0);
    QCOMPARE(Cell(Child<DataGrid>(&receipts, "grid_ckjzblist"), rr, "f3"), QString("300.00"));
    QCOMPARE(Cell(Child<DataGrid>(&receipts, "grid_ckjzblist"), rr, "f28"), number);
    // The column must hold the whole number: the width of its text in the grid's font plus 6
    // pixels.
    QVERIFY(Child<DataGrid>(&receipts, "grid_ckjzblist")
                ->horizontalHeader()
                ->sectionSize(Child<DataGrid>(&receipts, "grid_ckjzblist")->findColumn("f28")) >=
            Child<DataGrid>(&receipts, "grid_ckjzblist")->fontMetrics().horizontalAdvance(number) + 6);
    Shot(&receipts, "road_receipts");
    receipts.hide();

    // 4. An outbound note for that customer.
    log.clear();
    {
      billkind = "ck";
      Tf_ckdan note;
      note.show();
      Child<QLineEdit>(&note, "f2")->setText("路客户");
      JsonDataSet* d = Child<JsonDataSet>(&note, "cds_detail");
      // A new note already has its first detail row, so the values go into row 0 without adding
      // one. Quantity 4 at price 250 makes the 1000.00 that the arrears page shows in step 5.
      d->setText(0, d->fieldIndex("txt1"), "螺丝");
      d->setText(0, d->fieldIndex("txt4"), "4");
      d->setText(0, d->fieldIndex("txt5"), "250");
      xhttp::ResetDuplicateMemory();
      FreshClick(Child<TMyspButton>(&note, "btnSave"));
      // The note is shown without a modal loop, so the save finishes later, with the service's
      // reply. The result starts as Rejected, and turning to Accepted is the sign that the reply
      // was good.
      QVERIFY(QTest::qWaitFor([&] { return note.result() == QDialog::Accepted; }, 10000));
    }
    QCOMPARE(log.texts(), QStringList({"保存成功"}));

    // 5. The arrears page: the debt, its receipt, the debt gone at once.
    log.clear();
    Tf_ckqiankuan arrears;
    arrears.resize(1200, 600);
    Child<QDateEdit>(&arrears, "dates")->setDate(QDate(2020, 1, 1));
    arrears.show();
    WaitIdle();
    int ar = RowOf(Child<JsonDataSet>(&arrears, "dataset"), "f2", "路客户");
    QVERIFY(ar >= 0);
    // The note gives 4 x 250 = 1000 owed, the receipt of step 3 gives 300 paid, and 1000 - 300
    // leaves 700.
    QCOMPARE(Cell(Child<DataGrid>(&arrears, "grid_ckqiankuan"), ar, "mon1"), QString("1000.00"));
    QCOMPARE(Cell(Child<DataGrid>(&arrears, "grid_ckqiankuan"), ar, "mon2"), QString("300.00"));
    QCOMPARE(Cell(Child<DataGrid>(&arrears, "grid_ckqiankuan"), ar, "mon3"), QString("700.00"));
    QString handed;
    SetModalRunner([&](QDialog* d) {
      auto* ed = dynamic_cast<Tf_ckjzbedit*>(d);
      if (!ed) return int(QDialog::Rejected);
      ed->show();
      WaitIdle();
      // Caught before the save, to see what the arrears page filled in: the customer and the open
      // amount as a plain 700, without the decimals of the grid.
      handed = Child<QLineEdit>(&*ed, "f2")->text() + "|" + Child<QLineEdit>(&*ed, "f3")->text();
      FreshClick(Child<TMyspButton>(&*ed, "btnSave"));
      WaitIdle();
      return ed->result();
    });
    // The receipt is made out for the current row, so the row is selected before the press.
    Child<DataGrid>(&arrears, "grid_ckqiankuan")->setCurrentRecord(ar);
    FreshClick(Child<TMyspButton>(&arrears, "btn_shoukuan"));
    WaitIdle();
    QCOMPARE(handed, QString("路客户|700"));
    QCOMPARE(log.texts(), QStringList({"保存成功"}));
    // Looked up again, because the list was loaded anew after the save and the row may have moved.
    // A customer whose debt is settled stays in the list: 300 + 700 paid, 0.00 open.
    ar = RowOf(Child<JsonDataSet>(&arrears, "dataset"), "f2", "路客户");
    QVERIFY(ar >= 0);
    QCOMPARE(Cell(Child<DataGrid>(&arrears, "grid_ckqiankuan"), ar, "mon2"), QString("1000.00"));
    QCOMPARE(Cell(Child<DataGrid>(&arrears, "grid_ckqiankuan"), ar, "mon3"), QString("0.00"));
    Shot(&arrears, "road_arrears");
    arrears.hide();

    // 6. Back to the first pages: each still shows its own rows.
    log.clear();
    ledger.show();
    WaitIdle();
    QVERIFY(RowOf(Child<JsonDataSet>(&ledger, "dataset"), "f2", "路收入") >= 0);
    QCOMPARE(RowOf(Child<JsonDataSet>(&ledger, "dataset"), "f2", "路客户"), -1);  // receipts are not ledger entries
    receipts.show();
    WaitIdle();
    // One receipt was saved from this page and one from the arrears page while this one was
    // hidden, so the count of 2 also shows that showing the page loads it again.
    QCOMPARE(Child<JsonDataSet>(&receipts, "js_ckjzblist")->recordCount(), 2);
    moduleList->show();
    WaitIdle();
    QCOMPARE(Child<DataGrid>(moduleList.get(), "dbg_danf")->dataSet()->recordCount(), 1);
    QVERIFY2(log.shown.isEmpty(), qPrintable(log.texts().join('|')));
  }

  // The ledger pages post the ledger book the session switched to; what is
  // saved there comes back after the next login.
  void secondLedgerBook() {
    MessageLog log;
    const Json made = env.call({"s=Xzhangtao.insert", "fname=第二记账本", "ftype=jzb", "fpeople="});
    QCOMPARE(CodeOf(made), QString("200"));
    // The new book's id is read from the table, by name and type.
    const QString second =
        env.scalar("SELECT fjzb FROM books WHERE fname = ? AND ftype = 'jzb'", {QString("第二记账本")}).toString();
    QVERIFY(!second.isEmpty());
    const Json item = env.call({"s=Xzhangtao.getDetail", "fjzb=" + second})["data"]["item"];
    const QString firstBook = sysmain->jzbfjzb;
    // Moves the session to the second book by hand. Id, name, book item and settings have to
    // change together, and the settings arrive as JSON text inside the item, so they are parsed
    // first.
    sysmain->jzbfjzb = second;
    sysmain->jzbfname = "第二记账本";
    sysmain->jzbbook = item;
    sysmain->fjzbset = Json::parse(item["fjzbset"].get<std::string>());
    // Makes this the book that the next login opens, which the check after LoginAs relies on.
    WriteDefaultSet(second, "jzb");
    // Leaves another module's id in curmodule, so that an entry saved under the current module
    // instead of the ledger book would show in the fjzb check.
    sysmain->curmodule = addModule("又一个模块");
    {
      // Created without a parent, so the unique_ptr alone owns the dialog and deletes it at the
      // end of the block.
      std::unique_ptr<QDialog> d(CreateDialogOfClass("Tf_jzbdanx", nullptr, "支出"));
      auto* ed = dynamic_cast<Tf_jzbdanx*>(d.get());
      QVERIFY(ed);
      ed->show();
      WaitIdle();
      ed->findChild<QLineEdit*>("f2")->setText("第二本支出");
      Child<QLineEdit>(&*ed, "f3")->setText("8");
      FreshClick(Child<TMyspButton>(&*ed, "btnSave"));
      WaitIdle();
      QCOMPARE(ed->result(), int(QDialog::Accepted));
    }
    QCOMPARE(entryColumn("f2 = '第二本支出'", "fjzb"), second);
    // A statistics tab of that book, through the chooser.
    TF_group_selector chooser;
    chooser.show();
    Child<QLineEdit>(&chooser, "SettingNameEdit")->setText("第二本按月");
    Tick(chooser, {"年月-yymm"});
    FreshClick(Child<TMyspButton>(&chooser, "SaveButton"));
    WaitIdle();
    QCOMPARE(chooser.result(), int(QDialog::Accepted));
    QVERIFY(env.scalar("SELECT fjzbset FROM books WHERE fjzb = ?", {second}).toString().contains("第二本按月"));
    // The first book must not have received the tab as well.
    QVERIFY(!env.scalar("SELECT fjzbset FROM books WHERE fjzb = ?", {firstBook}).toString().contains("第二本按月"));
    // The next login opens that book with the tab.
    QString err;
    QVERIFY2(LoginAs(env.svc, env.suser, "secret123", &err), qPrintable(err));
    QCOMPARE(sysmain->jzbfjzb, second);
    QVERIFY(dumpJsonQ(sysmain->fjzbset).contains("第二本按月"));
    // Back to the first book for the others.
    WriteDefaultSet(firstBook, "jzb");
    QVERIFY2(LoginAs(env.svc, env.suser, "secret123", &err), qPrintable(err));
    QCOMPARE(sysmain->jzbfjzb, firstBook);
    // The new login has a new token and freshly loaded settings. Without these two copies, later
    // calls would use the old session and init() would bring back settings from before it.
    env.token = sysmain->token;
    ledgerSet = sysmain->fjzbset;
  }

  // Two presses of 保存 before the reply store one receipt.
  void twoPressesOneReceipt() {
    MessageLog log;
    Tf_ckjzbedit ed;
    ed.show();
    WaitIdle();
    Child<QLineEdit>(&ed, "f2")->setText("双击客户");
    Child<QLineEdit>(&ed, "f3")->setText("50");
    xhttp::ResetDuplicateMemory();
    QTest::mouseClick(Child<TMyspButton>(&ed, "btnSave"), Qt::LeftButton);
    // There has been no wait since the press, so the buttons must have been disabled by the press
    // itself and not by the reply.
    QVERIFY(!Child<TMyspButton>(&ed, "btnSave")->isEnabled());
    QVERIFY(!Child<TMyspButton>(&ed, "btnSavePrint")->isEnabled());
    // Cleared again so that the repeat filter cannot be what stops the second save. The editor
    // itself has to refuse it.
    xhttp::ResetDuplicateMemory();
    // A second press that gets past the disabled buttons still reaches the handler.
    emit Child<TMyspButton>(&ed, "btnSave")->clicked();
    emit Child<TMyspButton>(&ed, "btnSavePrint")->clicked();
    WaitIdle();
    QCOMPARE(entryCount("f2 = '双击客户'"), 1);
    QCOMPARE(log.texts(), QStringList({"保存成功"}));
  }

  // A payment picks suppliers, with the supplier caption, wherever opened.
  void paymentPicksSuppliers() {
    // The global kind is set to one that is not "rk", so the supplier list must come from the
    // editor itself.
    billkind = "jzb";
    Tf_rkjzbedit ed;
    ed.show();
    WaitIdle();
    QString kind, title;
    // Waits for the company list to be open rather than filled, as the kind and the caption are
    // all that is read. The picker is then closed without a choice.
    WhenModal<Tf_company_select>([](Tf_company_select* p) { return p->companies()->isActive(); },
                                 [&](Tf_company_select* p) {
                                   kind = p->Kind;
                                   title = p->windowTitle();
                                   p->reject();
                                 });
    Child<QAction>(&ed, "f2_button")->trigger();
    QCOMPARE(kind, QString("rk"));
    QCOMPARE(title, QString("选择供应商"));
  }

  // Esc or the close button on an editor with typed work asks first.
  void unsavedWorkAsks() {
    MessageLog log;
    QStringList asked;
    CloseChoice answer = CloseChoice::Cancel;
    // Captures answer by reference, so the blocks below change the reply by assigning to it,
    // without setting a new function.
    SetUnsavedCloseAnswer([&](const QString& text) {
      asked << text;
      return answer;
    });
    // An untouched editor closes as before.
    {
      Tf_ckdan note;
      note.show();
      QTest::keyClick(&note, Qt::Key_Escape);
      QVERIFY(!note.isVisible());
      QVERIFY(asked.isEmpty());
    }
    // Typed rows: cancel keeps them, discard closes without saving.
    {
      Tf_ckdan note;
      note.show();
      JsonDataSet* rows = Child<JsonDataSet>(&note, "cds_detail");
      rows->setText(0, rows->fieldIndex("txt1"), "输入的商品");
      QTest::keyClick(&note, Qt::Key_Escape);
      // The count runs on through the block: Esc makes it 1 and the close button 2, so both ways
      // out lead to the same question.
      QCOMPARE(asked.size(), 1);
      QVERIFY(note.isVisible());
      QCOMPARE(rows->text(0, "txt1"), QString("输入的商品"));
      note.close();  // the close button
      QCOMPARE(asked.size(), 2);
      QVERIFY(note.isVisible());
      answer = CloseChoice::Discard;
      QTest::keyClick(&note, Qt::Key_Escape);
      QVERIFY(!note.isVisible());
      QCOMPARE(note.result(), int(QDialog::Rejected));
    }
    // A receipt: save from the question stores it and closes.
    asked.clear();
    {
      // The wait lets the editor finish loading first. What it fills in by itself must not count
      // as typed work, so Esc closes it without a question.
      Tf_ckjzbedit ed;
      ed.show();
      WaitIdle();
      QTest::keyClick(&ed, Qt::Key_Escape);
      QVERIFY(asked.isEmpty());
      QVERIFY(!ed.isVisible());
    }
    {
      Tf_ckjzbedit ed;
      ed.show();
      WaitIdle();
      Child<QLineEdit>(&ed, "f2")->setText("问过再存");
      answer = CloseChoice::Save;
      xhttp::ResetDuplicateMemory();
      QTest::keyClick(&ed, Qt::Key_Escape);
      // Save from the question is sent like any other save, so the editor reaches Accepted only
      // after the reply.
      WaitIdle();
      QCOMPARE(asked.size(), 1);
      QCOMPARE(ed.result(), int(QDialog::Accepted));
      QCOMPARE(entryCount("f2 = '问过再存'"), 1);
    }
    // A ledger entry: cancel keeps it open.
    asked.clear();
    {
      std::unique_ptr<QDialog> d(CreateDialogOfClass("Tf_jzbdanx", nullptr, "收入"));
      auto* ed = dynamic_cast<Tf_jzbdanx*>(d.get());
      ed->show();
      WaitIdle();
      Child<QLineEdit>(&*ed, "f3")->setText("3");
      answer = CloseChoice::Cancel;
      QTest::keyClick(ed, Qt::Key_Escape);
      QCOMPARE(asked.size(), 1);
      QVERIFY(ed->isVisible());
    }
    // Without an answer seam, a recorded question is answered Cancel.
    SetUnsavedCloseAnswer(nullptr);
    log.clear();
    Tf_rkjzbedit pay;
    pay.show();
    WaitIdle();
    Child<QLineEdit>(&pay, "f3")->setText("9");
    QTest::keyClick(&pay, Qt::Key_Escape);
    QVERIFY(pay.isVisible());
    QCOMPARE(log.texts(), QStringList({QString::fromUtf8(kUnsavedCloseText)}));
  }

  // The date title's arrow is the order the rows come in.
  void dateToggleOrdersRows() {
    // Added in the order February, March, January, which is neither ascending nor descending. Rows
    // left in the order of entry, or in its reverse, would fail both comparisons.
    for (const char* d : {"2026-02-01", "2026-03-01", "2026-01-01"})
      QVERIFY(!env.addEntry(Entry(d, "排序条目", "1", "收入")).isEmpty());
    sysmain->sort = 0;
    Tf_jzbx page;
    page.resize(1200, 600);
    Child<QDateEdit>(&page, "dates")->setDate(QDate(2020, 1, 1));
    Child<QLineEdit>(&page, "edt_search")->setText("排序条目");
    page.show();
    WaitIdle();
    FreshClick(Child<TMyspButton>(&page, "btn_search"));
    WaitIdle();
    auto dates = [&] {
      QStringList out;
      for (int r = 0; r < Child<JsonDataSet>(&page, "dataset")->recordCount(); ++r)
        out << Child<JsonDataSet>(&page, "dataset")->text(r, "f1");
      return out;
    };
    QCOMPARE(dates(), QStringList({"2026-03-01", "2026-02-01", "2026-01-01"}));
    const int f1 = Child<DataGrid>(&page, "grid_jzbx")->findColumn("f1");
    // Two presses on the title cover both directions. A round does not assume which one comes
    // first: it reads the arrow and expects the request and the rows to agree with it.
    for (int round = 0; round < 2; ++round) {
      xhttp::ResetDuplicateMemory();
      emit Child<DataGrid>(&page, "grid_jzbx")->titleClicked(f1);
      WaitIdle();
      // sortMarker may hold no value. That compares unequal to ascending, so a title without an
      // arrow is held to the descending order and xsort 0.
      const bool asc =
          Child<DataGrid>(&page, "grid_jzbx")->sortMarker(f1) == std::optional<Qt::SortOrder>(Qt::AscendingOrder);
      QCOMPARE(RequestValue(page.requestParams("排序条目", 1), "xsort"), asc ? QString("1") : QString("0"));
      QStringList want{"2026-03-01", "2026-02-01", "2026-01-01"};
      if (asc) std::reverse(want.begin(), want.end());
      QCOMPARE(dates(), want);
    }
    // Shown again, the columns are rebuilt and keep arrow and order.
    const auto marker = Child<DataGrid>(&page, "grid_jzbx")->sortMarker(f1);
    page.hide();
    page.show();
    WaitIdle();
    // The column is looked up again, since its index may have changed when the columns were
    // rebuilt.
    QCOMPARE(Child<DataGrid>(&page, "grid_jzbx")->sortMarker(Child<DataGrid>(&page, "grid_jzbx")->findColumn("f1")),
             marker);
  }

  // Refused configuration saves are shown and the session keeps what the
  // service stored.
  void refusedStatisticsSaves() {
    MessageLog log;
    const QString book = sysmain->kufjzb;
    const Json before = sysmain->fkuset;
    // A book id that does not exist makes the service refuse the save while the rest of the input
    // is valid.
    sysmain->kufjzb = "nosuchbook";
    {
      TF_ckgroup_selector chooser;
      chooser.show();
      Child<QLineEdit>(&chooser, "SettingNameEdit")->setText("被拒的统计");
      Tick(chooser, {"年月-yymm"});
      FreshClick(Child<TMyspButton>(&chooser, "SaveButton"));
      WaitIdle();
      QCOMPARE(log.shown.size(), 1);
      QVERIFY2(log.last().startsWith("保存失败："), qPrintable(log.last()));
      QVERIFY(chooser.isVisible());
      // Still 0, so the dialog was not accepted: the refused chooser stays open with its input.
      QCOMPARE(chooser.result(), 0);
      QCOMPARE(sysmain->fkuset, before);
    }
    sysmain->kufjzb = book;
    // The ledger statistics: a refused delete brings the tab back.
    log.clear();
    Json cfg = sysmain->fjzbset;
    // A tab is a title and a list of group entries, written as caption, hyphen and field.
    cfg["tongjijzb"] = Json::array({Json{{"title", "留下的"}, {"groups", Json::array({"年月-yymm"})}}});
    sysmain->fjzbset = cfg;
    const QString ledgerBook = sysmain->jzbfjzb;
    sysmain->jzbfjzb = "nosuchbook";
    Tf_jzbtongjix stats;
    stats.resize(1100, 600);
    stats.show();
    WaitIdle();
    // Drops messages from loading the page for a missing book, so that what follows belongs to the
    // closing of the tab.
    log.clear();
    QCOMPARE(int(stats.Tabs().size()), 1);
    QTest::mouseClick(Child<TMyspButton>(&stats, "tabclose_0"), Qt::LeftButton);  // and yes to the question
    WaitIdle();
    // The log also holds the question asked on closing, so the texts are filtered and exactly one
    // refusal is expected.
    QVERIFY2(log.texts().filter("保存失败：").size() == 1, qPrintable(log.texts().join('|')));
    QCOMPARE(sysmain->fjzbset, cfg);
    QCOMPARE(int(stats.Tabs().size()), 1);
    sysmain->jzbfjzb = ledgerBook;
  }

  // A caption holding "-" groups by its field, and the service takes it.
  void hyphenCaptionGroups() {
    MessageLog log;
    Json cfg = stockSet;
    // The loop variable is a reference, so the caption changes inside the copied settings.
    // stockSet keeps its own for init() to restore.
    for (Json& it : cfg["stitles"])
      if (it.value("name", "") == "txt2") it["title"] = "规格-型号";
    QVERIFY(OfferedGroupFields(cfg, "stitles").contains("规格-型号-txt2"));
    // The field is what follows the last hyphen: "规格-型号-txt2" gives txt2 and the caption 规格-型号. A
    // split at the first hyphen would give 规格 and the unusable field 型号-txt2.
    const std::vector<StatGroup> g = StatGroupsOf({"规格-型号-txt2"});
    QCOMPARE(g.front().name, QString("txt2"));
    QCOMPARE(g.front().caption, QString("规格-型号"));
    cfg["tongjick"] = Json::array({Json{{"title", "按规格"}, {"groups", Json::array({"规格-型号-txt2"})}}});
    sysmain->fkuset = cfg;
    Tf_cktongji page;
    page.resize(1100, 600);
    page.show();
    WaitIdle();
    QCOMPARE(RequestValue(page.lastRequest(), "xgroup"), QString("txt2"));
    QVERIFY2(log.shown.isEmpty(), qPrintable(log.texts().join('|')));
  }

  // The ledger statistics answer a key under the name sent; 统计分析 of
  // 记账管理 opens its one page at once.
  void ledgerStatisticsKeys() {
    QVERIFY(!env.addEntry(Entry("2026-04-02", "键名", "5", "收入")).isEmpty());
    // The group key is sent in quotes with a leading space, and the reply rows must use exactly
    // that name, space included. A reader that looks the value up by the name it sent would
    // otherwise find nothing.
    const Json r = env.call({"s=Xdanf.gettongji", "xgroup=\" yymm\"", "sdate=2026-01-01", "edate=2026-12-31",
                             "xlike=键名", "fjzb=" + sysmain->jzbfjzb});
    QCOMPARE(CodeOf(r), QString("200"));
    const Json& rows = r["data"]["list"];
    QVERIFY(rows.is_array() && !rows.empty());
    QVERIFY2(rows[0].contains(" yymm"), rows[0].dump().c_str());
    QVERIFY(!rows[0][" yymm"].get<std::string>().empty());
    Tf_jzbx page;
    QVERIFY(!Child<TMybtnPoP>(&page, "mtongji")->Button());
    int opened = 0;
    // Replaces the action of the menu's first item with a counter, so the press can be checked
    // without opening the statistics page.
    Child<TMybtnPoP>(&page, "mtongji")->Items.front().OnClick = [&](TMybtnPoP*) { ++opened; };
    // A mouse click on a disabled button does nothing, so it is enabled by hand for this page,
    // which is never shown.
    Child<TMyspButton>(&page, "btn_tongji")->setEnabled(true);
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_tongji"), Qt::LeftButton);
    QCOMPARE(opened, 1);
    QVERIFY(!TMybtnPoP::activePopup());
  }

  // Receipt and payment templates belong to the stock book, apart from the
  // ledger's, and come back after a new login.
  void receiptTemplates() {
    MessageLog log;
    const QString saved = R"({"v_module":"收款模板","dravo_scene":{},"dravo_item":[],"dravo_gridcol":[]})";
    FakeQuorbinRun fake(FAKE_QUORBIN_DIR, saved.toUtf8(), noLibrary.path());
    // Kept for comparison, to show that saving a receipt template leaves the ledger's own template
    // alone.
    const Json ledgerExpense = sysmain->fzcmob;
    {
      Tf_ckjzbedit ed;
      ed.show();
      WaitIdle();
      Child<QLineEdit>(&ed, "f2")->setText("模板客户");
      FreshClick(Child<TMyspButton>(&ed, "btnMobDes"));
      WaitIdle();
    }
    fake.end();
    QCOMPARE(sysmain->kusrmob["v_module"], Json("收款模板"));
    QCOMPARE(sysmain->fzcmob, ledgerExpense);
    // Checked in the tables too: the text is in fsrmob of the stock book and not in fzcmob of the
    // ledger book.
    QVERIFY(env.scalar("SELECT fsrmob FROM books WHERE fjzb = ?", {env.kufjzb}).toString().contains("收款模板"));
    QVERIFY(!env.scalar("SELECT fzcmob FROM books WHERE fjzb = ?", {sysmain->jzbfjzb}).toString().contains("收款模板"));
    QString err;
    QVERIFY2(LoginAs(env.svc, env.suser, "secret123", &err), qPrintable(err));
    env.token = sysmain->token;
    QCOMPARE(sysmain->kusrmob["v_module"], Json("收款模板"));
    QCOMPARE(sysmain->kuzcmob["v_name"], Json("付款单"));  // the new book's own, untouched
    // A refused save-back is told, and the session keeps the stored one.
    log.clear();
    const QString book = sysmain->kufjzb;
    sysmain->kufjzb = "nosuchbook";
    // Returns true and puts the new template into the session at once, before the service has
    // answered. The next check must therefore come before the wait; when the refusal arrives, the
    // stored template 付款单 takes its place again.
    QVERIFY(StoreReceiptTemplate("cgfk", R"({"v_module":"被拒"})"));
    QCOMPARE(sysmain->kuzcmob["v_module"], Json("被拒"));
    WaitIdle();
    QTRY_VERIFY(!log.shown.isEmpty());
    QVERIFY2(log.last().startsWith("打印模板保存失败："), qPrintable(log.last()));
    QCOMPARE(sysmain->kuzcmob["v_name"], Json("付款单"));
    sysmain->kufjzb = book;
  }

  // 收款 from the arrears and the note list needs right "0" at the press.
  void entryButtonsNeedTheRight() {
    MessageLog log;
    QStringList opened;
    // Notes which dialog would have opened and rejects it without showing it.
    SetModalRunner([&](QDialog* d) {
      opened << d->objectName();
      return int(QDialog::Rejected);
    });
    sysmain->sauth = {"1", "2"};
    // Both calls in this test return Rejected, once for the missing right and once from the runner
    // above. The list of opened dialogs is what tells the two cases apart.
    QCOMPARE(OpenEntryEditor(nullptr, "Tf_ckjzbedit", "甲", "1"), int(QDialog::Rejected));
    QVERIFY(opened.isEmpty());
    QCOMPARE(log.texts(), QStringList({QString::fromUtf8(kNoAddRightStock)}));
    sysmain->sauth = rights;
    OpenEntryEditor(nullptr, "Tf_ckjzbedit", "甲", "1");
    QCOMPARE(opened, QStringList({"Tf_ckjzbedit"}));
  }

  // After a product pick the keyboard is on that row's quantity; the ledger
  // editor's pick list leaves with the focus.
  void focusAfterPicks() {
    MessageLog log;
    QCOMPARE(CodeOf(env.call({"s=Xspbase.insert", "fjzb=" + sysmain->kufjzb, "fname=x",
                              "jdata=" + dumpJsonQ(Json{{"txt1", "聚焦商品"}, {"ckprice", "3"}})})),
             QString("200"));
    billkind = "ck";
    Tf_ckdan note;
    note.show();
    // Keyboard focus belongs to the active window, so focusWidget() could not be relied on below
    // without this.
    QApplication::setActiveWindow(&note);
    WhenModal<TfrmProductSelect>([](TfrmProductSelect* p) { return p->products()->recordCount() > 0; },
                                 [](TfrmProductSelect* p) {
                                   Child<DataGrid>(p, "gridProducts")->setCurrentRecord(0);
                                   QTest::mouseClick(Child<TMyspButton>(p, "btnSelect"), Qt::LeftButton);
                                 });
    xhttp::ResetDuplicateMemory();
    // The product button at the right end of row 2's product cell.
    auto* grid = Child<DataGrid>(&note, "gridDetail");
    JsonDataSet* rows = Child<JsonDataSet>(&note, "cds_detail");
    const QRect cell = grid->visualRect(grid->model()->index(2, grid->findColumn("txt1")));
    // visualRect gives viewport coordinates, so the click goes to the viewport, 10 pixels in from
    // the cell's right edge. Using the third row shows that the pick lands in the row pressed and
    // not in the first.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 10, cell.center().y()));
    QTRY_COMPARE_WITH_TIMEOUT(rows->text(2, "txt1"), QString("聚焦商品"), 10000);
    // Gives the events still queued after the pick a moment to move the focus before it is
    // checked.
    QTest::qWait(50);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid));
    QCOMPARE(grid->currentIndex().row(), 2);
    QCOMPARE(grid->currentIndex().column(), grid->findColumn("txt4"));

    std::unique_ptr<QDialog> d(CreateDialogOfClass("Tf_jzbdanx", nullptr, "收入"));
    auto* ed = dynamic_cast<Tf_jzbdanx*>(d.get());
    ed->show();
    QApplication::setActiveWindow(ed);
    WaitIdle();
    auto* f2 = Child<QLineEdit>(&*ed, "f2");
    QTest::keyClicks(f2, "ab");
    QVERIFY(Child<TCategoryPanel>(&*ed, "pnl_sel")->isVisible());
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    // Sent straight to the field, so the check does not depend on the tab order or on the window
    // system passing on the focus.
    QApplication::sendEvent(Child<QLineEdit>(&*ed, "f28"), &in);  // tabbed on to the number
    QVERIFY(!Child<TCategoryPanel>(&*ed, "pnl_sel")->isVisible());
    Shot(ed, "ledger_editor_focus");
  }

  // Amounts in list rows show with the column's decimals, as the footer,
  // right-aligned; a figure with more decimals is shown as stored.
  void listFigures() {
    JsonDataSet ds;
    // Both fields are plain text, so the decimals and the alignment checked below come from the
    // grid and not from the type of the data.
    ds.setFields({{QStringLiteral("f3"), FieldKind::Text}, {QStringLiteral("f2"), FieldKind::Text}});
    ds.loadJsonArray(Json::array({Json{{"f3", "1200"}, {"f2", "甲"}}, Json{{"f3", "100.50"}, {"f2", "乙"}},
                                  Json{{"f3", "0.125"}, {"f2", "丙"}}, Json{{"f3", "不是数"}, {"f2", "丁"}}}));
    DataGrid grid;
    grid.setDataSet(&ds);
    DataGridColumn amount;
    amount.fieldName = "f3";
    amount.title = "金额";
    // The column gets no format for its rows. The two decimals shown there follow from the "#0.00"
    // of this footer.
    amount.footers = {GridFooter::sum("#0.00")};
    grid.addColumn(amount);
    grid.addColumn(QStringLiteral("f2"), QStringLiteral("名称"), 80);
    grid.setFooterRowCount(1);
    QStringList shown;
    for (int r = 0; r < ds.recordCount(); ++r) shown << grid.cellText(r, 0);
    // 1200 is padded to 1200.00, while 0.125 has three decimals and stays as it is, since two
    // would hide part of it. Text that is not a number is shown unchanged.
    QCOMPARE(shown, QStringList({"1200.00", "100.50", "0.125", "不是数"}));
    // 1200 + 100.50 + 0.125 = 1300.625, rounded half up to 1300.63. The row that holds no number
    // adds nothing.
    QCOMPARE(grid.footerText(0, 0), QString("1300.63"));
    auto align = [&](int r, int c) {
      return grid.model()->index(r, c).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask;
    };
    QCOMPARE(align(0, 0), int(Qt::AlignRight));
    // Alignment goes by the cell's value and not by the column: the text in row 3 stays left while
    // the amounts above it are right-aligned.
    QCOMPARE(align(3, 0), int(Qt::AlignLeft));
    QCOMPARE(align(0, 1), int(Qt::AlignLeft));
    QCOMPARE(grid.cellText(0, 1), QString("甲"));
  }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestRoads)
#include "tst_roads.moc"
