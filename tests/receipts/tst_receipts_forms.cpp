// The receipt and payment editors and lists offscreen against the real
// local service: what they post, what the user sees, the hand-over from the
// note list and the receipt list, printing through the stand-in library.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QDateEdit>
#include <QtTest>

#include "ledger_pages.h"
#include "dialog_place.h"
#include "save_shot.h"
#include "fresh_click.h"
#include "child.h"
#include "wait_idle.h"
#include "../ledger/ledger_env.h"
#include "MySpButton.h"
#include "fake_quorbin_log.h"
#include "category_panel.h"
#include "child.h"
#include "MybtnPoP.h"
#include "data_grid.h"
#include "grid_text.h"
#include "json_dataset.h"
#include "lib_loader.h"
#include "modal_helper.h"
#include "note_list_page.h"
#include "u_ckjzbedit.h"
#include "u_company_select.h"
#include "u_ckjzblist.h"
#include "u_main.h"
#include "u_pages.h"
#include "u_rkjzbedit.h"
#include "u_rkjzblist.h"

namespace {
// Puts the pictures of this test into the receipts_png folder under the given name; nothing
// compares them, so they can't fail a case.
void Shot(QWidget* w, const QString& name) { GrabInto(QStringLiteral("receipts_png"), w, name); }
}  // namespace

// The cases share one service, one database and the globals in sysmain. Rows are not cleared
// between cases, so each case saves under its own f2 text and finds its rows by it. Qt Test runs
// the slots in the order they are declared, and the lists at the end count on entries the editor
// cases saved: paymentList, for one, needs the "cgfk" entry from paymentEditorDiffers. Keep that
// order when adding or moving a case.
class TestReceiptsForms : public QObject {
  Q_OBJECT
  LedgerEnv env;
  // An empty folder that is set as the library folder, so loading the print module fails unless a
  // FakeQuorbinRun is active. The last part of printAndDesign depends on that.
  QTemporaryDir noLibrary;
  // Copies of the print data and the rights, taken once after the service has started; init() puts
  // them back because some cases overwrite both.
  Json ledgerSet;
  QStringList rights;

  // Reads from the newest entry with this f2, since a name may have been saved more than once. The
  // column text goes into the SQL as it is, so an expression such as "f27 || '|' || f3" works too,
  // while f2 is bound as a value.
  QString stored(const QString& f2, const QString& column) {
    return env.scalar("SELECT " + column + " FROM ledger_entries WHERE f2 = ? ORDER BY id DESC", {f2}).toString();
  }
  // Saves and waits for the reply.
  void save(ReceiptEditorForm* ed, QAbstractButton* b) {
    FreshClick(b);
    // The request runs asynchronously: first wait until nothing is pending, then let the event
    // loop turn for 20 ms more, so that whatever the reply handler queued is done before the
    // caller reads the result or the messages.
    WaitIdle();
    QTest::qWait(20);
  }

 private slots:
  void initTestCase() {
    QString err;
    // The service has to be up before anything below runs. If it is not, Qt Test skips the test
    // functions instead of letting each one fail for the same reason.
    QVERIFY2(env.start(&err), qPrintable(err));
    RegisterLedgerPages();
    PluginLibrary::setLibraryFolder(noLibrary.path());
    ledgerSet = sysmain->fjzbset;
    rights = sysmain->sauth;
  }
  // Runs before each test function and each data row. Dropping the modal runner matters most: the
  // runners installed below capture local variables by reference, which no longer exist once their
  // case has returned.
  void init() {
    sysmain->fjzbset = ledgerSet;
    sysmain->sauth = rights;
    SetModalRunner(nullptr);
  }

  void newReceiptEditor() {
    MessageLog log;
    billkind = "ck";
    Tf_ckjzbedit ed;
    ed.show();
    WaitIdle();
    QCOMPARE(ed.windowTitle(), sysmain->kufname + "-销售收款");
    QCOMPARE(Child<QDateEdit>(&ed, "f1")->date(), QDate::currentDate());
    // A money entry's number, whichever page was opened last.
    QVERIFY(QRegularExpression("^jzb\\d{14}$").match(Child<QLineEdit>(&ed, "f28")->text()).hasMatch());
    QCOMPARE(Child<QLineEdit>(&ed, "f3")->text(), QString("0"));
    QCOMPARE(Child<QLabel>(&ed, "lab_f28")->text(), QString("收款单号"));
    QCOMPARE(Child<QLabel>(&ed, "lab_f2")->text(), QString("客户名称"));
    QCOMPARE(ed.size(), QSize(982, 738));
    Shot(&ed, "ckjzbedit");
    // Nothing is checked in the editor: the service refuses an empty customer.
    save(&ed, Child<TMyspButton>(&ed, "btnSave"));
    // The message comes from the service's refusal, so this also shows that an empty f2 was really
    // sent.
    QCOMPARE(log.last(), QString("保存失败：客户名称不能为空"));
    QCOMPARE(ed.result(), 0);
    // After a refusal the dialog stays open and the button works again, so the same editor can be
    // saved a second time below.
    QVERIFY(Child<TMyspButton>(&ed, "btnSave")->isEnabled());
    Child<QLineEdit>(&ed, "f2")->setText("界面客户");
    // The amount starts as "0"; without clearing it the typed keys would join that zero instead of
    // giving "12.5".
    Child<QLineEdit>(&ed, "f3")->clear();
    QTest::keyClicks(Child<QLineEdit>(&ed, "f3"), "12.5");
    // Real key presses rather than setText(), because QLineEdit emits textEdited only for what the
    // user types.
    QTest::keyClicks(Child<QLineEdit>(&ed, "f4"), "cash");
    QVERIFY(Child<TCategoryPanel>(&ed, "pnl_sel")->isVisible());  // typing opens the pick list
    Child<QPlainTextEdit>(&ed, "f21")->setPlainText("第一行\n第二行");
    save(&ed, Child<TMyspButton>(&ed, "btnSave"));
    QCOMPARE(log.last(), QString("保存成功"));
    QCOMPARE(ed.result(), int(QDialog::Accepted));
    // One joined text checks five columns at once: the type "xssr" the editor adds itself, the
    // amount as typed, the line break inside f21 that must survive the JSON, and the number that
    // was on screen.
    QCOMPARE(stored("界面客户", "f27 || '|' || f3 || '|' || f4 || '|' || f21 || '|' || f28"),
             "xssr|12.5|cash|第一行\n第二行|" + Child<QLineEdit>(&ed, "f28")->text());
  }

  void paymentEditorDiffers() {
    MessageLog log;
    // The opener's global kind, set before the editor is built, as a payment page would leave it.
    billkind = "rk";
    Tf_rkjzbedit ed;
    ed.show();
    WaitIdle();
    QCOMPARE(ed.windowTitle(), sysmain->kufname + "-采购付款");
    QCOMPARE(Child<QLabel>(&ed, "lab_f28")->text(), QString("付款单号"));
    QCOMPARE(Child<QLabel>(&ed, "lab_f2")->text(), QString("供应商"));
    QCOMPARE(ed.size(), QSize(982, 743));
    Shot(&ed, "rkjzbedit");
    Child<QLineEdit>(&ed, "f2")->setText("界面供应商");
    Child<QLineEdit>(&ed, "f3")->setText("7");
    save(&ed, Child<TMyspButton>(&ed, "btnSave"));
    QCOMPARE(log.last(), QString("保存成功"));
    QCOMPARE(stored("界面供应商", "f27"), QString("cgfk"));
    // Without print data the design is refused in the payment's words.
    sysmain->fjzbset = Json::object();
    // Built after fjzbset was emptied, so this editor has no print titles to work with; init()
    // restores them for the next case.
    Tf_rkjzbedit ed2;
    ed2.show();
    FreshClick(Child<TMyspButton>(&ed2, "btnMobDes"));
    QCOMPARE(log.last(), QString("请填写付款单数据后再进行模板设计"));
    QVERIFY(ed2.isVisible());
    // A reply that comes after the editor closed reaches nothing.
    log.clear();
    // Created on the heap so that it can be destroyed between sending the request and receiving
    // the reply.
    auto* gone = new Tf_ckjzbedit;
    gone->show();
    Child<QLineEdit>(&*gone, "f2")->setText("关闭之后");
    FreshClick(Child<TMyspButton>(&*gone, "btnSave"));
    // There is deliberately no WaitIdle() before this: the save must still be under way when the
    // editor goes.
    delete gone;
    WaitIdle();
    QTest::qWait(50);
    // Neither a success nor a failure message may appear, since the editor that would show it is
    // gone.
    QCOMPARE(log.shown.size(), 0);
    // Closing the editor does not take the request back, so the entry is stored. Its type is
    // "xssr" although this case last set billkind to "rk": the type follows the editor class.
    QCOMPARE(stored("关闭之后", "f27"), QString("xssr"));
  }

  // Enter in the company input opens the picker of the kind the opener
  // left (suppliers here) with the typed text; the pick fills the input and
  // offers the pick list. The number button makes a "JZ" number.
  void companyAndNumber() {
    // Both names begin with "华南" but are of different kinds. The picker must then list one of
    // them, which shows that it filters by kind as well as by the typed text.
    for (const auto& [kind, name] : {std::pair{"rk", "华南供应"}, std::pair{"ck", "华南客户"}})
      QCOMPARE(CodeOf(env.call({"s=Xcompany.insert", "fjzb=" + env.kufjzb, "fname=x", QString("ftype=") + kind,
                                "jdata=" + dumpJsonQ(Json{{"f2", name}})})),
               QString("200"));
    billkind = "rk";
    Tf_rkjzbedit ed;
    ed.show();
    WaitIdle();
    Child<QLineEdit>(&ed, "f2")->setText("华南");
    QString search;
    QStringList listed;
    // Has to be set up before the key press, because the picker runs modally and keyClick() does
    // not return until it is closed. The first function holds the second back until the companies
    // have arrived.
    WhenModal<Tf_company_select>([](Tf_company_select* p) { return p->companies()->recordCount() > 0; },
                                 [&](Tf_company_select* p) {
                                   search = p->SearchText;
                                   for (int r = 0; r < p->companies()->recordCount(); ++r)
                                     listed << p->companies()->text(r, "f2");
                                   // A record must be current before the select button is clicked;
                                   // record 0 is the only match expected.
                                   Child<DataGrid>(p, "gridCompanies")->setCurrentRecord(0);
                                   QTest::mouseClick(Child<TMyspButton>(p, "btnSelect"), Qt::LeftButton);
                                 });
    xhttp::ResetDuplicateMemory();
    QTest::keyClick(Child<QLineEdit>(&ed, "f2"), Qt::Key_Return);
    QCOMPARE(search, QString("华南"));
    QCOMPARE(listed, QStringList({"华南供应"}));
    QCOMPARE(Child<QLineEdit>(&ed, "f2")->text(), QString("华南供应"));
    QVERIFY(Child<TCategoryPanel>(&ed, "pnl_sel")->isVisible());
    QCOMPARE(Child<TCategoryPanel>(&ed, "pnl_sel")->targetSlot(), QString("f2"));
    QVERIFY(ed.isVisible());  // Enter did not reach the dialog's default button
    Child<QAction>(&ed, "f28_button")->trigger();
    // The comparison is case-sensitive, so the "jzb" number the editor opened with would not pass;
    // the button must have put a new one in.
    QVERIFY(Child<QLineEdit>(&ed, "f28")->text().startsWith("JZ"));
    // A click elsewhere in the editor closes the pick list again.
    QTest::mouseClick(Child<QWidget>(&ed, "pnlHeader"), Qt::LeftButton);
    QVERIFY(!Child<TCategoryPanel>(&ed, "pnl_sel")->isVisible());
  }

  // The two editors read the same reply by different rules, and the flag "payment" chooses between
  // them. Receipts take ret as number or text but need code as text; payments need ret as a number
  // but take code as number or text.
  void saveReplies_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("payment");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("msg");
    const int F = ReceiptSaveVerdict::Failed, S = ReceiptSaveVerdict::Saved, P = ReceiptSaveVerdict::Print;
    QTest::newRow("not json") << "x" << false << F << "保存失败：无法解析响应数据";
    QTest::newRow("receipt ok") << R"({"ret":200,"data":{"code":"200","msg":"addok"}})" << false << S << "保存成功";
    // The counterpart of "payment ret text" below: here the text "200" counts as success, while
    // the payment reads it as error code 0.
    QTest::newRow("receipt ret text") << R"({"ret":"200","data":{"code":"200","msg":"addok"}})" << false << S
                                      << "保存成功";
    // The code is the number 200, not the text, so the receipt reports a failure and shows the
    // service's msg, even though that says "addok".
    QTest::newRow("receipt code number") << R"({"ret":200,"data":{"code":200,"msg":"addok"}})" << false << F
                                         << "保存失败：addok";
    // A receipt without ret gets its own message, just as a payment without code does; neither is
    // taken as a plain refusal.
    QTest::newRow("receipt no ret") << R"({"data":{"code":"200"}})" << false << F << "处理保存结果失败：响应中没有ret";
    // Success with a msg other than "addok" means print. No message text is expected for it, and
    // saveReplies() does not compare one.
    QTest::newRow("receipt prints") << R"({"ret":200,"data":{"code":"200","msg":"print"}})" << false << P << "";
    QTest::newRow("transport") << R"({"ret":404,"msg":"网络","data":""})" << false << F
                               << "保存失败：服务器返回错误码 404";
    QTest::newRow("no data") << R"({"ret":200})" << false << F << "保存失败：响应数据格式错误";
    QTest::newRow("refused") << R"({"ret":200,"data":{"code":"400","msg":"不行"}})" << false << F << "保存失败：不行";
    QTest::newRow("payment ret text") << R"({"ret":"200","data":{"code":"200","msg":"addok"}})" << true << F
                                      << "保存失败：服务器返回错误码 0";
    QTest::newRow("payment code number") << R"({"ret":200,"data":{"code":200,"msg":"addok"}})" << true << S
                                         << "保存成功";
    QTest::newRow("payment no code") << R"({"ret":200,"data":{"msg":"addok"}})" << true << F
                                     << "处理保存结果失败：响应中没有code";
    // Here data is a text and not an object; the ret of 404 must be reported before anything is
    // looked up in data.
    QTest::newRow("payment transport") << R"({"ret":404,"data":""})" << true << F << "保存失败：服务器返回错误码 404";
  }
  void saveReplies() {
    QFETCH(QString, reply);
    QFETCH(bool, payment);
    QFETCH(int, kind);
    QFETCH(QString, msg);
    const ReceiptSaveVerdict v = ReadReceiptSaved(reply, payment);
    QCOMPARE(int(v.kind), kind);
    // For Print the message is left out of the comparison, as the caller goes on to the preview.
    if (kind != ReceiptSaveVerdict::Print) QCOMPARE(v.msg, msg);
  }

  // Of six titles two remain. f12 is visible and has a value but is no receipt field, f27 has no
  // value here, f3 is hidden, and f2 carries the title "日期" that f1 has already taken, so the date
  // stays and "甲" does not replace it.
  void printMasterSkipsOtherFields() {
    const Json set{{"jzbtitles", Json::array({Json{{"name", "f1"}, {"title", "日期"}, {"visible", true}},
                                              Json{{"name", "f12"}, {"title", "十二"}, {"visible", true}},
                                              Json{{"name", "f27"}, {"title", "类型"}, {"visible", true}},
                                              Json{{"name", "f3"}, {"title", "金额"}, {"visible", false}},
                                              Json{{"name", "f21"}, {"title", "摘要"}, {"visible", true}},
                                              Json{{"name", "f2"}, {"title", "日期"}, {"visible", true}}})}};
    const Json m = ReceiptPrintMaster(set, {{"f1", "2026-01-01"}, {"f2", "甲"}, {"f21", "说明"}, {"f12", "x"}});
    QCOMPARE(dumpJsonQ(m), QString(R"({"日期":"2026-01-01","摘要":"说明"})"));
    // Only f3 is given, yet all twelve keys come out, so the service gets a complete header
    // whatever the editor supplied.
    const Json h = ReceiptHeaderData({{"f3", "5"}}, "cgfk");
    QStringList keys;
    // This compares the order too, which works because this Json type keeps its keys as inserted;
    // a sorted one would begin with f1.
    for (auto it = h.begin(); it != h.end(); ++it) keys << toQ(it.key());
    QCOMPARE(keys, QStringList({"f28", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f21", "f27"}));
  }

  // Save and print: the preview gets the entry, the designer's save-back
  // replaces the stock book's receipt template (never the ledger's) and
  // reaches the stock book; a template without "v_module" is dropped.
  void printAndDesign() {
    MessageLog log;
    // "v_module" is what lets a template through; its value "sk" is looked for in memory and in
    // the database afterwards.
    const QString saved = R"({"v_module":"sk","dravo_scene":{},"dravo_item":[],"dravo_gridcol":[]})";
    FakeQuorbinRun fake(FAKE_QUORBIN_DIR, saved.toUtf8() + "\x1e" + R"({"no_module":1})", noLibrary.path());
    // Three templates with different marks show which one the designer's save-back replaces.
    sysmain->kusrmob = Json{{"old", true}};
    sysmain->fzcmob = Json{{"expense", true}};
    sysmain->fsrmob = Json{{"income", true}};
    ckjzbs2z = "xssr";
    {
      Tf_ckjzbedit ed;
      ed.show();
      WaitIdle();
      Child<QLineEdit>(&ed, "f2")->setText("打印客户");
      Child<QLineEdit>(&ed, "f3")->setText("9");
      FreshClick(Child<TMyspButton>(&ed, "btnMobDes"));
      WaitIdle();
      // Designing does not close the editor, so the same entry can be saved and printed next.
      QVERIFY(ed.isVisible());
      save(&ed, Child<TMyspButton>(&ed, "btnSavePrint"));
      QCOMPARE(ed.result(), int(QDialog::Accepted));
    }
    const QList<Json> calls = fake.end();
    QCOMPARE(calls.size(), 2);
    const Json& design = calls[0];
    const Json& preview = calls[1];
    QCOMPARE(design["mode"], Json("ShowDesign"));
    QCOMPARE(preview["mode"], Json("ShowPreview"));
    // The template is passed as JSON text, not as an object: Json(R"(...)") builds a string value
    // and parses nothing. detail and master are texts as well.
    QCOMPARE(design["templ"], Json(R"({"old":true})"));
    QCOMPARE(preview["detail"], Json("[]"));
    // The master text holds an array with one object, whose keys are the titles from the print
    // data, so f3 appears as "金额".
    const Json master = Json::parse(preview["master"].get<std::string>());
    QCOMPARE(master[0]["金额"], Json("9"));
    QCOMPARE(sysmain->kusrmob["v_module"], Json("sk"));
    QCOMPARE(sysmain->fzcmob, Json({{"expense", true}}));
    QCOMPARE(sysmain->fsrmob, Json({{"income", true}}));
    // The template is posted in the background, so the database may be read only after this.
    WaitIdle();
    // The names cross here: the stock book's template is kusrmob in sysmain but lies in the column
    // fsrmob of that book's row, while sysmain->fsrmob, checked above, belongs to the ledger and
    // stays as it was.
    QVERIFY(env.scalar("SELECT fsrmob FROM books WHERE fjzb = ?", {env.kufjzb}).toString().contains("\"sk\""));
    QCOMPARE(stored("打印客户", "f3"), QString("9"));
    // Without the library: saved, told, closed.
    {
      Tf_ckjzbedit ed;
      ed.show();
      WaitIdle();
      Child<QLineEdit>(&ed, "f2")->setText("无库客户");
      save(&ed, Child<TMyspButton>(&ed, "btnSavePrint"));
      QCOMPARE(log.last(), QString("文件损坏，无法加载打印模块"));
      // Failing to load the module does not undo the save, so the dialog still ends as accepted.
      QCOMPARE(ed.result(), int(QDialog::Accepted));
    }
  }

  // The outbound note list's "收款" fills the customer, the amount and one
  // summary line by control name.
  void noteListHandOver() {
    QString f2, f3, f21, title;
    // Takes the place of the modal run. The fields are read in here, while the editor surely
    // exists, and Rejected is returned so that nothing is saved. Other dialogs are turned away at
    // once.
    SetModalRunner([&](QDialog* d) {
      auto* ed = dynamic_cast<Tf_ckjzbedit*>(d);
      if (!ed) return int(QDialog::Rejected);
      ed->show();
      f2 = Child<QLineEdit>(&*ed, "f2")->text();
      f3 = Child<QLineEdit>(&*ed, "f3")->text();
      f21 = Child<QPlainTextEdit>(&*ed, "f21")->toPlainText();
      title = ed->windowTitle();
      ed->hide();
      return int(QDialog::Rejected);
    });
    OpenEntryEditor(nullptr, "Tf_ckjzbedit", "单据客户", "88.5", "对应出库单号：CK9");
    WaitIdle();
    QCOMPARE(f2, QString("单据客户"));
    QCOMPARE(f3, QString("88.5"));
    QCOMPARE(f21, QString("对应出库单号：CK9"));
    QVERIFY(title.endsWith("-销售收款"));
  }

  void receiptList() {
    MessageLog log;
    QCOMPARE(PageClassOfKind(7), QString("Tf_ckjzblist"));
    // An entry stored with a sign and a date in another form.
    QCOMPARE(CodeOf(env.call(
                 {"s=Xdanf.daninsert", "fjzb=" + env.kufjzb, "fs2z=xssr", "fname=x", "isprint=no",
                  "jdataf=" + QString(R"({"f28":"JZ7","f1":"2026-01-02","f2":"带符号","f3":"100","f27":"xssr"})")})),
             QString("200"));
    // Written straight into the table because the service refuses a negative amount on insert.
    env.sql("UPDATE ledger_entries SET f3 = '-100', f1 = '2024/1/2' WHERE f2 = '带符号'");
    sysmain->dateset = 2;
    billkind = "ck";
    Tf_ckjzblist page;
    // Building the page changes the global kind from "ck" to "jzb".
    QCOMPARE(billkind, QString("jzb"));
    // Moves the start of the range back far enough for the entry that is now dated 2024.
    Child<QDateEdit>(&page, "dates")->setDate(QDate(2000, 1, 1));
    page.resize(1300, 600);
    page.show();
    WaitIdle();
    QCOMPARE(Child<QLabel>(&page, "lab_title")->text(), QString("收款管理"));
    // The grid and its dataset keep their names (Child stops the test otherwise).
    QCOMPARE(Child<DataGrid>(&page, "grid_ckjzblist")->dataSet(), Child<JsonDataSet>(&page, "js_ckjzblist"));
    QCOMPARE(ColumnTitles(Child<DataGrid>(&page, "grid_ckjzblist")),
             QStringList({"类型", "单号", "日期", "客户名称", "金额", "账户", "经手人", "分类", "备用1", "备用2",
                          "备注", "摘要", "操作员"}));
    QCOMPARE(Child<DataGrid>(&page, "grid_ckjzblist")->footerText(0, 0), QString("合计"));
    QCOMPARE(ReceiptTypeText(page.kind(), "xssr"), QString("销售收入"));
    QCOMPARE(ReceiptTypeText(page.kind(), "xszc"), QString("销售支出"));
    QCOMPARE(ReceiptTypeText(page.kind(), "其他"), QString("其他"));
    QStringList more;
    for (const auto& it : Child<TMybtnPoP>(&page, "mmore")->Items) more << it.Caption;
    QCOMPARE(more, QStringList({"保存表格布局", "导出Excel"}));
    // The count without a keyword. The last check compares with it again, after one entry was
    // deleted and one added.
    const int rows = Child<JsonDataSet>(&page, "js_ckjzblist")->recordCount();
    QVERIFY(rows >= 3);
    Shot(&page, "ckjzblist");
    // Only receipts of the stock book, the keyword always from the box.
    for (int r = 0; r < rows; ++r) QCOMPARE(Child<JsonDataSet>(&page, "js_ckjzblist")->text(r, "f27"), QString("xssr"));
    // The text is set without searching, so the parameters below come from the box as it is now
    // and not from the last search.
    Child<QLineEdit>(&page, "edt_search")->setText("带符");
    const QStringList p = page.requestParams(Child<QLineEdit>(&page, "edt_search")->text(), 1);
    QVERIFY(p.contains("fs2z=xssr"));
    QVERIFY(p.contains("fjzb=" + env.kufjzb));
    QVERIFY(p.contains("xlike=带符"));
    FreshClick(Child<TMyspButton>(&page, "btn_search"));
    WaitIdle();
    QCOMPARE(Child<JsonDataSet>(&page, "js_ckjzblist")->recordCount(), 1);

    // Edit: the amount without sign, an unreadable date as today, the key as editid.
    Child<DataGrid>(&page, "grid_ckjzblist")->setCurrentRecord(0);
    QString amount, date, title;
    // Neither 0 nor 1, so a runner that was never called can't pass for a new or a changed entry.
    int isEdit = -1;
    // Plays the user inside the edit dialog: reads what the list handed over, changes f4, saves,
    // and returns the editor's own result to the list as a modal run would.
    SetModalRunner([&](QDialog* d) {
      auto* ed = dynamic_cast<Tf_ckjzbedit*>(d);
      if (!ed) return int(QDialog::Rejected);
      ed->show();
      amount = Child<QLineEdit>(&*ed, "f3")->text();
      date = Child<QDateEdit>(&*ed, "f1")->date().toString("yyyy-MM-dd");
      title = ed->windowTitle();
      isEdit = ed->IsEdit;
      Child<QLineEdit>(ed, "f4")->setText("改过");
      Child<QDateEdit>(&*ed, "f1")->setDate(QDate::currentDate());
      save(ed, Child<TMyspButton>(&*ed, "btnSave"));
      return ed->result();
    });
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_sradd_op_edit"), Qt::LeftButton);
    WaitIdle();
    QCOMPARE(amount, QString("100"));
    QCOMPARE(date, QDate::currentDate().toString("yyyy-MM-dd"));
    QCOMPARE(isEdit, 1);
    QCOMPARE(title, sysmain->kufname + "-编辑");
    QCOMPARE(ckjzbs2z, QString("xssr"));
    // The key is the entry's fno, not the visible number f28.
    QCOMPARE(editid, stored("带符号", "fno"));
    QCOMPARE(stored("带符号", "f4"), QString("改过"));
    QCOMPARE(stored("带符号", "f3"), QString("100"));  // saved again without the sign

    // Rights and the owner rule.
    log.clear();
    // With "0" alone, changing and deleting are refused; with "1" and "2" but no "0", adding is.
    // The refusals are read without waiting, so they must come before any request.
    sysmain->sauth = {"0"};
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_sradd_op_edit"), Qt::LeftButton);
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_sradd_op_delete"), Qt::LeftButton);
    sysmain->sauth = {"1", "2"};
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_sradd_op_add"), Qt::LeftButton);
    QCOMPARE(log.texts(), QStringList({"你没有【修改权限】，请联系您的管理员分配权限。",
                                       "你没有【删除权限】，请联系您的管理员分配权限。",
                                       "你没有【增加权限】，请联系您的管理员分配权限。"}));
    log.clear();
    // All three rights are present now, so the refusal that follows can only come from the owner
    // rule.
    sysmain->sauth = {"0", "1", "2"};
    env.sql("UPDATE ledger_entries SET fuser = 'someoneelse' WHERE f2 = '带符号'");
    // The list must fetch the row again to learn its new fuser.
    FreshClick(Child<TMyspButton>(&page, "btn_search"));
    WaitIdle();
    Child<DataGrid>(&page, "grid_ckjzblist")->setCurrentRecord(0);
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_sradd_op_delete"), Qt::LeftButton);
    QCOMPARE(log.texts(), QStringList({"只有管理员才可以【修改/删除】他人记账！"}));
    sysmain->sauth = rights;
    // The list is not reloaded here and still shows the other user, so the delete below gets as
    // far as its question thanks to the restored rights.
    env.sql("UPDATE ledger_entries SET fuser = ? WHERE f2 = '带符号'", {env.suser});

    // Delete: asked, "No" sends nothing; "Yes" deletes and reloads.
    log.clear();
    log.answer = false;
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_sradd_op_delete"), Qt::LeftButton);
    QCOMPARE(log.shown.size(), 1);
    QCOMPARE(log.shown[0].title, QString("确认删除"));
    // Nothing is on its way to the service after "No".
    QCOMPARE(xhttp::PendingRequests(), 0);
    log.answer = true;
    log.clear();
    xhttp::ResetDuplicateMemory();
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_sradd_op_delete"), Qt::LeftButton);
    WaitIdle();
    // The first message is the question itself, so mid(1) leaves what was told after it.
    QCOMPARE(log.texts().mid(1), QStringList({"删除成功！"}));
    // The keyword is still in the box, and its only match has just been deleted.
    QCOMPARE(Child<JsonDataSet>(&page, "js_ckjzblist")->recordCount(), 0);
    // An empty list: edit and delete do nothing at all.
    log.clear();
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_sradd_op_edit"), Qt::LeftButton);
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_sradd_op_delete"), Qt::LeftButton);
    QCOMPARE(log.shown.size(), 0);

    // New entry from the list: the editor is new, the list reloads.
    Child<QLineEdit>(&page, "edt_search")->clear();
    SetModalRunner([&](QDialog* d) {
      auto* ed = dynamic_cast<Tf_ckjzbedit*>(d);
      if (!ed) return int(QDialog::Rejected);
      ed->show();
      WaitIdle();
      isEdit = ed->IsEdit;
      Child<QLineEdit>(&*ed, "f2")->setText("列表新收款");
      Child<QLineEdit>(&*ed, "f3")->setText("3");
      save(ed, Child<TMyspButton>(&*ed, "btnSave"));
      return ed->result();
    });
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_sradd_op_add"), Qt::LeftButton);
    WaitIdle();
    QCOMPARE(isEdit, 0);
    // The key left over from the earlier edit must be gone when a new entry is opened.
    QCOMPARE(editid, QString());
    // One entry deleted and one added since the first count, so the number is the same again.
    QCOMPARE(Child<JsonDataSet>(&page, "js_ckjzblist")->recordCount(), rows);
  }

  void paymentList() {
    sysmain->dateset = 2;
    Tf_rkjzblist page;
    page.resize(1300, 600);
    page.show();
    WaitIdle();
    QCOMPARE(Child<QLabel>(&page, "lab_title")->text(), QString("付款管理"));
    QCOMPARE(Child<DataGrid>(&page, "grid_rkjzblist")->objectName(), QString("grid_rkjzblist"));
    QCOMPARE(Child<TMyspButton>(&page, "btn_qiankuan")->text(), QString("供应商对账"));
    QCOMPARE(Child<TMyspButton>(&page, "btn_money")->text(), QString("入库开单"));
    QCOMPARE(Child<TMyspButton>(&page, "btn_lists")->text(), QString("入库明细"));
    QVERIFY(page.requestParams(QString(), 1).contains("fs2z=cgfk"));
    QCOMPARE(ReceiptTypeText(page.kind(), "cgfk"), QString("采购付款"));
    // The same code "xszc" reads "销售支出" on the receipt list; the wording depends on the page's
    // kind.
    QCOMPARE(ReceiptTypeText(page.kind(), "xszc"), QString("采购退款"));
    QVERIFY(Child<JsonDataSet>(&page, "js_rkjzblist")->recordCount() >= 1);
    // The receipts saved by the earlier cases lie in the same table and must not show up here.
    for (int r = 0; r < Child<JsonDataSet>(&page, "js_rkjzblist")->recordCount(); ++r)
      QCOMPARE(Child<JsonDataSet>(&page, "js_rkjzblist")->text(r, "f27"), QString("cgfk"));
    Shot(&page, "rkjzblist");
  }

  void deleteKeysAsCommaText() {
    // A key with a space, a comma or a quote is put in quotes, and a quote inside is doubled: e"f
    // becomes "e""f". Plain keys such as JZ1 stay bare.
    QCOMPARE(ReceiptListPage::CommaText({"JZ1", "a b", "c,d", "e\"f"}), QString(R"(JZ1,"a b","c,d","e""f")"));
  }
};

QTEST_MAIN(TestReceiptsForms)
#include "tst_receipts_forms.moc"
