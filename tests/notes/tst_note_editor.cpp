// Tf_ckdan and Tf_rkdan offscreen against the real local service: the
// window, the checks, the pickers, saving and reopening, the arrears, the
// save guard, and printing through stand-in libraries and the real one.
#include <QAbstractButton>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QtTest>

#include "MySpButton.h"
#include "child.h"
#include "click.h"
#include "data_grid.h"
#include "json_dataset.h"
#include "lib_loader.h"
#include "modal_helper.h"
#include "note_print.h"
#include "notes_env.h"
#include "u_ckdan.h"
#include "u_company_select.h"
#include "u_product_select.h"
#include "u_rkdan.h"
#include "xlinklabel.h"
#include <QToolButton>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// Returns the first record whose field equals the value exactly, or -1. The pickers are searched
// by name, so the tests do not depend on the order of their lists.
int FindRecord(JsonDataSet* ds, const QString& field, const QString& value) {
  for (int r = 0; r < ds->recordCount(); ++r)
    if (ds->text(r, field) == value) return r;
  return -1;
}

JsonDataSet* Rows(NoteEditorForm& ed) { return Child<JsonDataSet>(&ed, "cds_detail"); }
// Writes through the dataset and not through a cell editor. The form still recomputes the row's
// amount and the total, as rowCommands() checks.
void SetCell(NoteEditorForm& ed, int row, const QString& field, const QString& text) {
  Rows(ed)->setText(row, Rows(ed)->fieldIndex(field), text);
}
QString Cell(NoteEditorForm& ed, int row, const QString& field) { return Rows(ed)->text(row, field); }

// The header inputs carry their slot key as object name, and their captions the same key with
// "lbl_" in front.
QLineEdit* Edit(NoteEditorForm& ed, const QString& slot) { return Child<QLineEdit>(&ed, slot); }
// The caption of a header slot.
QLabel* Caption(NoteEditorForm& ed, const QString& slot) { return Child<QLabel>(&ed, "lbl_" + slot); }
// A row of the grid, clicked on its quantity.
void ClickRow(NoteEditorForm& ed, int row) {
  // The click makes the row current, which is what the insert and delete commands work on. The
  // window must be shown first, or visualRect() has no laid-out cell to return.
  auto* grid = Child<DataGrid>(&ed, "gridDetail");
  const QRect r = grid->visualRect(grid->model()->index(row, grid->findColumn("txt4")));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}
// The product button painted at the right end of a row's product cell.
void ClickProductButton(NoteEditorForm& ed, int row) {
  auto* grid = Child<DataGrid>(&ed, "gridDetail");
  const QRect r = grid->visualRect(grid->model()->index(row, grid->findColumn("txt1")));
  // The button is painted and no widget of its own, so the click goes to a point 10 pixels inside
  // the cell's right edge.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 10, r.center().y()));
}

// Sends the same request as the editor does when it opens a note. A test that opens that note next
// must reset the duplicate memory first.
Json StoredNote(const QString& fno) {
  return PostJson(
      {QStringLiteral("s=Xkuf.getDansitem"), QStringLiteral("fno=") + fno, QStringLiteral("fjzb=") + sysmain->kufjzb});
}

// Reads one JSON record per SetInit call. A missing file gives an empty list, which means that the
// library was not called.
QList<Json> ReadLog(const QString& path) {
  QList<Json> out;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return out;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (!line.isEmpty()) out << parseJsonLenient(line.toStdString());
  return out;
}

}  // namespace

class TstNoteEditor : public QObject {
  Q_OBJECT
  NotesEnv env;
  // Holds the call log and the printed PDF, and is deleted with the test object.
  QTemporaryDir tmp;
  QString logFile;

  // Finds the service's own number of a note by the number shown in the window. The result is
  // empty when no such note was stored.
  QString fnoOf(const QString& f28) {
    return env.sql(QStringLiteral("SELECT fno FROM kunote WHERE f28 = ?"), {f28}).toString();
  }
  // Fills the least that passes the checks: a counterpart and one row with product and quantity.
  // The note number f28 is already set by the new window. The row amounts to 3 × 2.5 = 7.5.
  void fillValidNote(NoteEditorForm& ed, const QString& company) {
    Edit(ed, "f2")->setText(company);
    SetCell(ed, 0, "txt1", QStringLiteral("螺丝"));
    SetCell(ed, 0, "txt4", "3");
    SetCell(ed, 0, "txt5", "2.5");
  }
  // Switches the print library and drops the old log, so that ReadLog() afterwards sees the calls
  // of the current test alone.
  void useLibrary(const QString& folder) {
    PluginLibrary::setLibraryFolder(folder);
    QFile::remove(logFile);
  }

 private slots:
  void initTestCase() {
    QString err;
    QVERIFY2(env.start(&err), qPrintable(err));
    logFile = tmp.filePath("setinit.log");
    qputenv("FAKE_QUORBIN_LOG", logFile.toUtf8());
    // Each product has an outbound and an inbound price. Picking 六角螺栓 in the outbound window must
    // bring 2.5 and not 1.8.
    const Json p1{{"txt1", "六角螺栓"}, {"txt2", "M8"}, {"ckprice", "2.5"}, {"rkprice", "1.8"}};
    const Json p2{{"txt1", "平垫片"}, {"txt2", "8mm"}, {"ckprice", "4"}, {"rkprice", "3"}};
    for (const Json& p : {p1, p2})
      QCOMPARE(CodeOf(PostJson({"s=Xspbase.insert", "fjzb=" + sysmain->kufjzb, "fname=x", "jdata=" + dumpJsonQ(p)})),
               QStringLiteral("200"));
    const Json c{{"f2", "华东五金"}, {"f4", "王经理"}, {"f5", "021-5555"}};
    QCOMPARE(CodeOf(PostJson(
                 {"s=Xcompany.insert", "fjzb=" + sysmain->kufjzb, "fname=x", "ftype=ck", "jdata=" + dumpJsonQ(c)})),
             QStringLiteral("200"));
  }
  void init() {
    // Some tests switch this global to "rk" and leave it so; without the reset the next outbound
    // window would start with the wrong kind.
    billkind = QStringLiteral("ck");
    // Clears the print templates of both kinds, because designAndSaveBack() and the PDF test leave
    // one in the session.
    sysmain->fckmob = Json();
    sysmain->frkmob = Json();
    useLibrary(FAKE_QUORBIN_DIR);
    qunsetenv("FAKE_QUORBIN_SAVES");
    // Forgets the requests sent so far, so that one a test repeats is not dropped as a duplicate.
    xhttp::ResetDuplicateMemory();
  }

  void newNoteWindow() {
    MessageLog shown;
    Tf_ckdan ed;
    ed.show();
    QCOMPARE(ed.objectName(), QStringLiteral("Tf_ckdan"));
    QCOMPARE(ed.windowTitle(), sysmain->kufname + QStringLiteral("-出库开单"));
    // A new note opens with 31 blank rows, none of which counts as a detail row.
    QCOMPARE(Rows(ed)->recordCount(), 31);
    QCOMPARE(CountedNoteRows(Rows(ed)), 0);
    const QString f28 = ed.inputText("f28");
    // The generated number is "CK" followed by 14 more characters.
    QVERIFY2(f28.startsWith("CK") && f28.size() == 16, qPrintable(f28));
    QCOMPARE(ed.inputText("f1"), QDate::currentDate().toString("yyyy-MM-dd"));
    QCOMPARE(ed.inputText("f3"), QStringLiteral("0.00"));
    QCOMPARE(Child<QLabel>(&ed, "lab_money")->text(), QStringLiteral("0.00"));
    QCOMPARE(ed.findChild<QLabel*>("Label1")->text(), QStringLiteral("当前客户历史欠款"));
    QCOMPARE(Child<TLinkLabel>(&ed, "lbl_xs")->text(), QStringLiteral("刷新"));
    QCOMPARE(Child<QAction>(&ed, "MenuItem1")->text(), QStringLiteral("插入空白行"));
    QCOMPARE(Child<TMyspButton>(&ed, "btnSavePrint")->text(), QStringLiteral("保存并打印"));
    QCOMPARE(ed.headerPanelWidth(), 1235);
    // The header follows the session's "cktitles" exactly as computed.
    const HeaderLayout l = ComputeHeaderLayout(SessionFieldList(sysmain->fkuset, "cktitles"), 1235);
    QVERIFY(!l.shown.empty());
    for (const HeaderCell& c : l.shown) {
      QCOMPARE(Caption(ed, c.slot)->pos(), c.label);
      QCOMPARE(Child<QWidget>(&ed, c.slot)->pos(), c.input);
      QCOMPARE(Child<QWidget>(&ed, c.slot)->width(), c.inputWidth);
      QCOMPARE(Caption(ed, c.slot)->text(), c.title);
      QVERIFY(ed.inputShown(c.slot));
    }
    for (const QString& s : l.hidden) QVERIFY(!ed.inputShown(s));
    QCOMPARE(Child<QWidget>(&ed, "pnlHeader")->height(), l.panelHeight);
    QVERIFY(ed.grab().save(QDir::temp().filePath("tf_ckdan.png")));

    Tf_rkdan rk;
    // The kind is set after the window is built but before it is shown; the number must still
    // begin with "RK".
    billkind = "rk";
    rk.show();
    QCOMPARE(rk.windowTitle(), sysmain->kufname + QStringLiteral("-入库开单"));
    QVERIFY(rk.inputText("f28").startsWith("RK"));
    // The inbound window has neither the arrears label nor the row menu. There "Label1" offers to
    // insert a row, while in the outbound window it is the caption of the arrears.
    QVERIFY(!rk.findChild<QLabel*>("lab_money") && !rk.findChild<QMenu*>("grid_pop"));
    QCOMPARE(Child<QLabel>(&rk, "Label1")->text(), QStringLiteral("插入空白行"));
    QCOMPARE(Child<TLinkLabel>(&rk, "Label2")->text(), QStringLiteral("删除选中行"));
    QVERIFY(rk.grab().save(QDir::temp().filePath("tf_rkdan.png")));
    QVERIFY(shown.texts().isEmpty());
  }

  void rowCommands() {
    MessageLog shown;
    Tf_ckdan ed;
    ed.show();
    ClickRow(ed, 3);
    // The new row goes in at the clicked place and pushes the old row 3 down.
    Child<QAction>(&ed, "MenuItem1")->trigger();
    QCOMPARE(Rows(ed)->recordCount(), 32);
    // The 31 first rows use the ids 0 to 30, so the inserted one gets 31.
    QCOMPARE(Cell(ed, 3, "id"), QStringLiteral("31"));
    SetCell(ed, 0, "txt1", "a");
    SetCell(ed, 0, "txt4", "2");
    SetCell(ed, 0, "txt5", "3");
    // The total follows at once: 2 × 3 = 6.00.
    QCOMPARE(ed.inputText("f3"), QStringLiteral("6.00"));
    ClickRow(ed, 0);
    Child<QAction>(&ed, "MenuItem2")->trigger();
    // Deleting the only filled row takes its amount out of the total again.
    QCOMPARE(ed.inputText("f3"), QStringLiteral("0.00"));
    while (!Rows(ed)->isEmpty()) Child<QAction>(&ed, "MenuItem2")->trigger();
    // With no row left, deleting and picking a product each answer with a message and change
    // nothing.
    Child<QAction>(&ed, "MenuItem2")->trigger();
    ed.PickProduct("x");
    QCOMPARE(shown.texts(), (QStringList{"请先选择要删除的行", "请先添加明细行"}));
    Child<QAction>(&ed, "MenuItem1")->trigger();
    // Once the grid is empty the ids start again at 0.
    QCOMPARE(Cell(ed, 0, "id"), QStringLiteral("0"));
  }

  void validationMessages() {
    MessageLog shown;
    Tf_ckdan ed;
    ed.show();
    // Blanks alone count as no number. The checks go in order, number, counterpart, rows, and each
    // click reports the first one that fails.
    Edit(ed, "f28")->setText("  ");
    ClickChild<QWidget>(&ed, "btnSave");
    Edit(ed, "f28")->setText("CK1");
    ClickChild<QWidget>(&ed, "btnSave");
    Edit(ed, "f2")->setText(QStringLiteral("某客户"));
    SetCell(ed, 0, "txt1", "只有名称");  // a product without quantity does not count
    SetCell(ed, 1, "txt4", "5");         // nor a quantity without product
    // Save and print runs the same checks as a plain save.
    ClickChild<QWidget>(&ed, "btnSavePrint");
    QCOMPARE(shown.texts(), (QStringList{"请输入" + Caption(ed, "f28")->text(), "请输入" + Caption(ed, "f2")->text(),
                                         QStringLiteral("至少要有一行明细")}));
    // None of the three refused clicks sent a request.
    QCOMPARE(xhttp::PendingRequests(), 0);
  }

  void pickSaveReopenChange() {
    MessageLog shown;
    auto ed = std::make_unique<Tf_ckdan>();
    ed->show();
    // The customer from the company picker.
    WhenModal<Tf_company_select>(
        [](Tf_company_select* p) { return Child<JsonDataSet>(p, "js_companies")->recordCount() > 0; },
        [](Tf_company_select* p) {
          Child<DataGrid>(p, "gridCompanies")
              ->setCurrentRecord(FindRecord(Child<JsonDataSet>(p, "js_companies"), "f2", "华东五金"));
          QTest::mouseClick(Child<QWidget>(p, "btnSelect"), Qt::LeftButton);
        });
    // The click opens a modal picker, so the handler that chooses and closes it has to be set up
    // beforehand.
    ClickChild<QWidget>(ed.get(), "f2Button");
    QCOMPARE(ed->inputText("f2"), QStringLiteral("华东五金"));
    // f4 is compared just when the book's header layout shows it.
    if (ed->inputShown("f4")) QCOMPARE(ed->inputText("f4"), QStringLiteral("王经理"));
    // Two products from the product picker.
    auto pick = [&](int row, const QString& name) {
      xhttp::ResetDuplicateMemory();  // the picker's list request repeats the last one
      WhenModal<TfrmProductSelect>(
          [](TfrmProductSelect* p) { return Child<JsonDataSet>(p, "js_products")->recordCount() > 0; },
          [name](TfrmProductSelect* p) {
            Child<DataGrid>(p, "gridProducts")
                ->setCurrentRecord(FindRecord(Child<JsonDataSet>(p, "js_products"), "txt1", name));
            QTest::mouseClick(Child<QWidget>(p, "btnSelect"), Qt::LeftButton);
          });
      ClickProductButton(*ed, row);
      // The cell is not filled by the time the click returns, so the test waits for the name to
      // arrive.
      QVERIFY(QTest::qWaitFor([&] { return Cell(*ed, row, "txt1") == name; }, 10000));
      QCoreApplication::processEvents();  // the focus goes back to the quantity once the picker is gone
    };
    pick(0, QStringLiteral("六角螺栓"));
    pick(1, QStringLiteral("平垫片"));
    QCOMPARE(Cell(*ed, 0, "txt1"), QStringLiteral("六角螺栓"));
    // A picked product starts with quantity 1 and the outbound price, and the amount follows: 1 ×
    // 2.5 = 2.5.
    QCOMPARE(Cell(*ed, 0, "txt4"), QStringLiteral("1"));
    QCOMPARE(Cell(*ed, 0, "txt5"), QStringLiteral("2.5"));
    QCOMPARE(Cell(*ed, 0, "txt6"), QStringLiteral("2.5"));
    SetCell(*ed, 1, "txt4", "3");
    // 3 × 4 = 12 for the second row, which brings the total to 2.5 + 12 = 14.50.
    QCOMPARE(Cell(*ed, 1, "txt6"), QStringLiteral("12"));
    QCOMPARE(ed->inputText("f3"), QStringLiteral("14.50"));
    const QString f28 = ed->inputText("f28");
    QVERIFY(ed->grab().save(QDir::temp().filePath("tf_ckdan_filled.png")));
    ClickChild<QWidget>(ed.get(), "btnSave");
    // The window closes as accepted when the service has answered, not on the click itself.
    QVERIFY(QTest::qWaitFor([&] { return ed->result() == QDialog::Accepted; }, 10000));
    QCOMPARE(shown.texts(), QStringList{"保存成功"});
    const QString fno = fnoOf(f28);
    QVERIFY(!fno.isEmpty());
    Json stored = StoredNote(fno);
    QCOMPARE(JsonValueAsText(stored["data"]["flist"], "f3"), QStringLiteral("14.50"));
    // Of the 31 rows in the window the two filled ones are stored.
    QCOMPARE(int(stored["data"]["slist"].size()), 2);

    // Reopen, change a row, save again.
    shown.clear();
    ed = std::make_unique<Tf_ckdan>();
    // Mode and number must be set before show(), which starts loading the note.
    ed->OpenMode = 1;
    ed->NoteNo = fno;
    xhttp::ResetDuplicateMemory();  // the same request as StoredNote() above
    ed->show();
    QVERIFY2(QTest::qWaitFor([&] { return ed->loaded(); }, 10000), qPrintable(shown.texts().join("|")));
    // The two stored rows are filled up with blank ones to 31, as in a new note.
    QCOMPARE(Rows(*ed)->recordCount(), 31);
    QCOMPARE(ed->inputText("f2"), QStringLiteral("华东五金"));
    QCOMPARE(ed->inputText("f28"), f28);
    QCOMPARE(Cell(*ed, 1, "txt1"), QStringLiteral("平垫片"));
    QCOMPARE(Cell(*ed, 1, "txt2"), QStringLiteral("8mm"));
    QVERIFY(Child<QTimer>(ed.get(), "ArrearsTimer")->isActive());  // loading the counterpart starts the lookup
    SetCell(*ed, 1, "txt4", "5");
    // The second row is now 5 × 4 = 20, so the total is 2.5 + 20 = 22.50.
    QCOMPARE(ed->inputText("f3"), QStringLiteral("22.50"));
    ClickChild<QWidget>(ed.get(), "btnSave");
    QVERIFY(QTest::qWaitFor([&] { return ed->result() == QDialog::Accepted; }, 10000));
    QCOMPARE(shown.texts(), QStringList{"保存成功"});
    stored = StoredNote(fno);
    QCOMPARE(JsonValueAsText(stored["data"]["flist"], "f3"), QStringLiteral("22.50"));
    QCOMPARE(JsonValueAsText(stored["data"]["slist"][1], "txt4"), QStringLiteral("5"));
    QCOMPARE(JsonValueAsText(stored["data"]["slist"][1], "txt6"), QStringLiteral("20"));
    // Saving a reopened note changes it in place; a second note with the same f28 would make this
    // 2.
    QCOMPARE(env.sql("SELECT COUNT(*) FROM kunote WHERE f28 = ?", {f28}).toInt(), 1);
  }

  void enterInTheGrid() {
    MessageLog shown;
    Tf_ckdan ed;
    ed.show();
    ed.activateWindow();
    // Quantity and price are set so that the posted row can be told by its amount, 2 × 3 = 6.
    SetCell(ed, 0, "txt4", "2");
    SetCell(ed, 0, "txt5", "3");
    // Enter on the product cell opens the picker with the cell's text.
    SetCell(ed, 0, "txt1", QStringLiteral("平垫"));
    QString searched;
    // The picker counts as ready at once, because the test needs its search text and no loaded
    // products. Rejecting it must leave the row as it was.
    WhenModal<TfrmProductSelect>([](TfrmProductSelect*) { return true; },
                                 [&](TfrmProductSelect* p) {
                                   searched = Child<QLineEdit>(p, "edtSearch")->text();
                                   p->reject();
                                 });
    auto* grid = Child<DataGrid>(&ed, "gridDetail");
    grid->setCurrentIndex(grid->model()->index(0, grid->findColumn("txt1")));
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(searched, QStringLiteral("平垫"));
    QCOMPARE(Cell(ed, 0, "txt6"), QStringLiteral("6"));  // the row was posted, the pick cancelled
    QVERIFY(shown.texts().isEmpty());
  }

  void layoutRebuiltInPlace() {
    Tf_ckdan ed;
    ed.show();
    SetCell(ed, 0, "txt1", "a");
    SetCell(ed, 0, "txt4", "1");
    // Keeps the session's layout. It is put back before the first comparison, since a failing one
    // leaves the test and would hand the changed titles to the tests after it.
    const Json saved = sysmain->fkuset;
    // Show only date, counterpart and total; hide the unit column.
    Json header = Json::array({Json{{"name", "f1"}, {"title", "开单日期"}}, Json{{"name", "f2"}, {"title", "客户"}},
                               Json{{"name", "f3"}, {"title", "合计"}},
                               Json{{"name", "f28"}, {"title", "单号"}, {"visible", false}}});
    sysmain->fkuset["cktitles"] = header;
    // Both rebuilds run on the open window, which must take the new titles without losing its
    // rows.
    ed.LayoutHeaderFields();
    ed.BuildDetailColumns();
    sysmain->fkuset = saved;
    QCOMPARE(Caption(ed, "f1")->text(), QStringLiteral("开单日期"));
    QVERIFY(!ed.inputShown("f28"));
    QCOMPARE(Child<QWidget>(&ed, "pnlHeader")->height(), 70);
    QCOMPARE(Cell(ed, 0, "txt1"), QStringLiteral("a"));  // the rows keep their data
    // A hidden number still gets checked under its own caption.
    MessageLog shown;
    // The hidden input still exists and can be cleared, and the message uses the title from the
    // layout, 单号.
    Edit(ed, "f28")->clear();
    ClickChild<QWidget>(&ed, "btnSave");
    QCOMPARE(shown.texts(), QStringList{"请输入单号"});
  }

  void unloadedNoteIsNotSaved() {
    MessageLog shown;
    Tf_ckdan ed;
    ed.OpenMode = 1;
    ed.NoteNo = QStringLiteral("nosuchnote");
    // Makes sure the load request is really sent and answered, since the test waits for its
    // refusal.
    xhttp::ResetDuplicateMemory();
    ed.show();
    QVERIFY(QTest::qWaitFor([&] { return !shown.texts().isEmpty(); }, 10000));
    QCOMPARE(shown.texts(), QStringList{"单据不存在或已被删除"});
    // A failed load leaves the grid without even the blank rows, unlike a new note.
    QCOMPARE(Rows(ed)->recordCount(), 0);
    // The window never got its note, so the save is refused before any request is made.
    ClickChild<QWidget>(&ed, "btnSave");
    QCOMPARE(shown.texts().last(), QStringLiteral("单据尚未加载完成，请稍后再保存"));
    QCOMPARE(xhttp::PendingRequests(), 0);
  }

  void arrearsInTheWindow() {
    MessageLog shown;
    // This stored note is the customer's only one, so its total of 88.80 is the arrears expected
    // below.
    const Json h{{"f1", "2026-01-02"}, {"f2", "欠款甲"}, {"f3", "88.80"}, {"f28", "CKA1"}};
    QCOMPARE(CodeOf(PostJson({"s=Xkuf.daninsert", "jdataf=" + dumpJsonQ(h),
                              R"(jdatas=[{"txt1":"a","txt4":"1","txt5":"88.8","txt6":"88.8"}])",
                              "fjzb=" + sysmain->kufjzb, "fname=x", "id=", "fs2z=ck", "isprint=no"})),
             QStringLiteral("200"));
    Tf_ckdan ed;
    ed.show();
    // Refreshing without a customer asks for one, using the caption that the layout gives to f2.
    ClickChild<QWidget>(&ed, "lbl_xs");
    QCOMPARE(shown.texts(), QStringList{"请先选择或填写[" + Caption(ed, "f2")->text() + "]"});
    // Two changes in a row leave one lookup waiting, and it must use the last text, 欠款甲, not the
    // half-typed one.
    Edit(ed, "f2")->setText(QStringLiteral("欠款"));
    Edit(ed, "f2")->setText(QStringLiteral("欠款甲"));
    QVERIFY(Child<QTimer>(&ed, "ArrearsTimer")->isActive());
    QCOMPARE(Child<QTimer>(&ed, "ArrearsTimer")->interval(), 600);
    // Runs the waiting lookup now instead of after the 600 ms.
    ed.arrears()->fire();
    QCOMPARE(ed.ArrearsCompany(), QStringLiteral("欠款甲"));
    QVERIFY(QTest::qWaitFor([&] { return Child<QLabel>(&ed, "lab_money")->text() == "88.80"; }, 10000));
    // A reply that comes after the customer changed is not shown.
    ClickChild<QWidget>(&ed, "lbl_xs");  // looks the customer up at once
    Edit(ed, "f2")->setText(QStringLiteral("另一家"));
    QTest::qWait(0);
    QVERIFY(QTest::qWaitFor([] { return xhttp::PendingRequests() == 0; }, 10000));
    QCOMPARE(Child<QLabel>(&ed, "lab_money")->text(), QStringLiteral("88.80"));
    Edit(ed, "f2")->clear();
    // Without a name the arrears go back to 0.00 locally, and no request is sent.
    ed.arrears()->fire();
    QCOMPARE(Child<QLabel>(&ed, "lab_money")->text(), QStringLiteral("0.00"));
    QCOMPARE(xhttp::PendingRequests(), 0);
  }

  void secondSaveWhileFirstInFlight() {
    MessageLog shown;
    Tf_ckdan ed;
    ed.show();
    fillValidNote(ed, QStringLiteral("双击客户"));
    const QString f28 = ed.inputText("f28");
    ClickChild<QWidget>(&ed, "btnSave");
    // No events are handled between the two clicks, so the first save is still waiting for its
    // answer when the second comes.
    QCOMPARE(xhttp::PendingRequests(), 1);
    ClickChild<QWidget>(&ed, "btnSave");  // still saving: not posted again
    QCOMPARE(xhttp::PendingRequests(), 1);
    QVERIFY(QTest::qWaitFor([&] { return ed.result() == QDialog::Accepted; }, 10000));
    QVERIFY(QTest::qWaitFor([] { return xhttp::PendingRequests() == 0; }, 10000));
    // The count in the table confirms that the double click stored a single note.
    QCOMPARE(env.sql("SELECT COUNT(*) FROM kunote WHERE f28 = ?", {f28}).toInt(), 1);
  }

  void droppedRepeatClearsSaving() {
    MessageLog shown;
    // Requests carry the time, so a fixed clock makes two saves of the same note identical. That
    // is the case in which a repeat could be taken for a duplicate.
    xhttp::SetWallClock([] { return qint64(1767225600000); });  // same "t=" for every request
    const QString book = sysmain->kufjzb;
    billkind = "rk";
    Tf_rkdan ed;
    ed.show();
    fillValidNote(ed, QStringLiteral("供应商甲"));
    // An unknown stock book makes the service refuse the save, which keeps the window open for
    // another try.
    sysmain->kufjzb = QStringLiteral("nosuchbook");
    ClickChild<QWidget>(&ed, "btnSave");
    QVERIFY(QTest::qWaitFor([&] { return shown.texts().size() == 1; }, 10000));  // the refusal
    // The same request again once the first was answered: sent and
    // answered again, never left without a reply.
    ClickChild<QWidget>(&ed, "btnSave");
    QVERIFY(QTest::qWaitFor([&] { return shown.texts().size() == 2; }, 10000));
    // Book and clock are put back before the third save, which can then succeed. It would not be
    // sent if a refusal had left the window in its saving state.
    sysmain->kufjzb = book;
    xhttp::SetWallClock(nullptr);
    ClickChild<QWidget>(&ed, "btnSave");
    QVERIFY(QTest::qWaitFor([&] { return ed.result() == QDialog::Accepted; }, 10000));
    QCOMPARE(shown.texts().last(), QStringLiteral("保存成功"));
    // Two refusals and one success: each click got exactly one answer.
    QCOMPARE(shown.texts().size(), 3);
  }

  void saveAndPrintWithoutLibrary() {
    MessageLog shown;
    // This folder is never created, so there is no library to load.
    useLibrary(tmp.filePath("empty"));
    Tf_ckdan ed;
    ed.show();
    fillValidNote(ed, QStringLiteral("打印客户"));
    const QString f28 = ed.inputText("f28");
    ClickChild<QWidget>(&ed, "btnSavePrint");
    QVERIFY(QTest::qWaitFor([&] { return ed.result() == QDialog::Accepted; }, 10000));
    // The note is saved before printing starts. The missing library costs a message, but the
    // window still closes and the note is stored.
    QCOMPARE(shown.texts(), QStringList{"文件损坏，无法加载打印模块"});
    QVERIFY(!fnoOf(f28).isEmpty());
  }

  void saveAndPrintHandsTheNoteToSetInit() {
    MessageLog shown;
    Tf_ckdan ed;
    ed.show();
    fillValidNote(ed, QStringLiteral("打印客户乙"));
    // Row 1 stays blank on purpose, to show how gaps are handled in the printed rows.
    SetCell(ed, 2, "txt1", QStringLiteral("第二件"));
    SetCell(ed, 2, "txt4", "1");
    ClickChild<QWidget>(&ed, "btnSavePrint");
    QVERIFY(QTest::qWaitFor([&] { return ed.result() == QDialog::Accepted; }, 10000));
    QVERIFY(shown.texts().isEmpty());
    const QList<Json> calls = ReadLog(logFile);
    QCOMPARE(calls.size(), 1);
    const Json& c = calls[0];
    QCOMPARE(toQ(c["mode"]), QStringLiteral("ShowPreview"));
    // init() cleared the template, and a missing one is handed over as an empty object.
    QCOMPARE(toQ(c["templ"]), QStringLiteral("{}"));
    // A preview cannot save a template, so no callback is passed.
    QCOMPARE(c["callback"].get<bool>(), false);
    QVERIFY(c["help"].is_string());
    const Json master = parseJsonLenient(c["master"].get<std::string>());
    // The header goes over as an array with one record, whose keys are the captions shown in the
    // window and not the slot names.
    QCOMPARE(int(master.size()), 1);
    QCOMPARE(toQ(master[0][toStd(Caption(ed, "f2")->text())]), QStringLiteral("打印客户乙"));
    QCOMPARE(toQ(master[0]["历史欠款"]), QStringLiteral("0.00"));
    QCOMPARE(master[0].items().begin().key() == "历史欠款", false);
    const Json detail = parseJsonLenient(c["detail"].get<std::string>());
    QCOMPARE(int(detail.size()), 2);
    // The blank row is left out and the numbers run on: the product in the third grid row is
    // printed as 2.
    QCOMPARE(detail[1]["序号"].get<int>(), 2);
  }

  void designNeedsACountedRow() {
    MessageLog shown;
    Tf_ckdan ed;
    ed.show();
    // The new window has 31 rows but none with product and quantity, so there is nothing to design
    // with.
    ClickChild<QWidget>(&ed, "btnMobDes");
    QCOMPARE(shown.texts(), QStringList{"至少填写一行明细数据，商品名称和数量不能为空的。"});
    QVERIFY(!QFile::exists(logFile));  // the library was not even loaded
  }

  void designAndSaveBack() {
    MessageLog shown;
    const std::string first = R"({"v_module":"F","v_name":"one"})";
    const std::string second = R"({"v_module":"F","v_name":"two"})";
    qputenv("FAKE_QUORBIN_SAVES", QByteArray::fromStdString(first + "\x1e" + R"({"no":"module"})" + "\x1e" + second));
    Tf_ckdan ed;
    ed.show();
    fillValidNote(ed, QStringLiteral("设计客户"));
    ClickChild<QWidget>(&ed, "btnMobDes");
    // The callbacks run inside SetInit, so the call is logged and the session template set by the
    // time the click returns.
    QVERIFY(shown.texts().isEmpty());
    const QList<Json> calls = ReadLog(logFile);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(toQ(calls[0]["mode"]), QStringLiteral("ShowDesign"));
    QCOMPARE(calls[0]["callback"].get<bool>(), true);
    const Json detail = parseJsonLenient(calls[0]["detail"].get<std::string>());
    QCOMPARE(int(detail.size()), 1);
    QCOMPARE(detail[0]["序号"].get<int>(), 1);
    // The last template with "v_module" stays in the session and on the service.
    QCOMPARE(dumpJson(sysmain->fckmob), second);
    QString stored;
    // The template reaches the service by a request of its own. The wait ends when nothing is
    // pending and the table holds the last text.
    QVERIFY(QTest::qWaitFor(
        [&] {
          stored =
              env.sql("SELECT fckmob FROM books WHERE fjzb = ? AND account_id = ?", {sysmain->kufjzb, env.accountId()})
                  .toString();
          return xhttp::PendingRequests() == 0 && stored.toStdString() == second;
        },
        10000));
    // A text without "v_module" changes nothing.
    QVERIFY(!StoreSavedTemplate("fckmob", R"({"x":1})"));
    QVERIFY(!StoreSavedTemplate("fckmob", "not json"));
    QCOMPARE(dumpJson(sysmain->fckmob), second);
    // The next design passes the kept template.
    QFile::remove(logFile);
    qunsetenv("FAKE_QUORBIN_SAVES");
    ClickChild<QWidget>(&ed, "btnMobDes");
    QCOMPARE(toQ(ReadLog(logFile).value(0)["templ"]).toStdString(), second);
  }

  void designLibraryFaults() {
    MessageLog shown;
    Tf_ckdan ed;
    ed.show();
    fillValidNote(ed, QStringLiteral("设计客户"));
    // This library loads but lacks SetInit, while the second folder has no library at all. The two
    // faults must give different messages.
    useLibrary(FAKE_QUORBIN_NOSYM_DIR);
    ClickChild<QWidget>(&ed, "btnMobDes");
    useLibrary(tmp.filePath("empty"));
    ClickChild<QWidget>(&ed, "btnMobDes");
    QCOMPARE(shown.texts(), (QStringList{"无法获取SetInit函数地址", "无法加载打印DLL: quorbin.dll"}));
  }

  void libraryIsLoadedFromTheProgramFolderOnly() {
    // An empty folder setting means the program's own folder.
    PluginLibrary::setLibraryFolder(QString());
    QCOMPARE(PluginLibrary::pathFor("quorbin.dll"), QCoreApplication::applicationDirPath() + "/libquorbin.so");
    // Any folder in the requested name is dropped, and the ".dll" name is turned into the
    // "lib….so" form.
    QCOMPARE(PluginLibrary::pathFor("../../tmp/quorbin.dll"),
             QCoreApplication::applicationDirPath() + "/libquorbin.so");
  }

  // A saved note printed through the real libquorbin.so: the preview, its
  // "打印" button, the print dialog with the PDF printer, the file name.
  void realLibraryPrintsToPdf() {
    const QString real = QStringLiteral(REAL_QUORBIN_DIR);
    QFile sample(qEnvironmentVariable("VANTREL_SOURCE_DIR") + "/tests/printrender/data/outbound_note.json");
    if (!QFile::exists(real + "/libquorbin.so") || !sample.open(QIODevice::ReadOnly))
      QSKIP("libquorbin.so or the sample note template is missing");
    MessageLog shown;
    useLibrary(real);
    Tf_ckdan ed;
    ed.show();
    // The sample template with its fields renamed to the titles of this book.
    QString templ = QString::fromUtf8(sample.readAll());
    // Pairs each field name of the sample template with the key under which the note hands over
    // that value. The header captions are read from the window, since the book may rename them.
    const QList<QPair<QString, QString>> fields{{"khmc", Caption(ed, "f2")->text()},
                                                {"dz", "历史欠款"},
                                                {"rq", Caption(ed, "f1")->text()},
                                                {"fno", Caption(ed, "f28")->text()},
                                                {"xh", "序号"},
                                                {"spmc", "商品名称"},
                                                {"gg", "规格"},
                                                {"dw", "单位"},
                                                {"sl", "数量"},
                                                {"dj", "单价"},
                                                {"je", "金额"}};
    // The quotes are part of the search, so a short name such as "dw" is not replaced inside a
    // longer word.
    for (const auto& [from, to] : fields) templ.replace("\"" + from + "\"", "\"" + to + "\"");
    sysmain->fckmob = parseJsonLenient(templ.toStdString());
    QVERIFY(sysmain->fckmob.is_object());
    Edit(ed, "f2")->setText(QStringLiteral("华东五金"));
    Child<QLabel>(&ed, "lab_money")->setText("88.80");
    const QStringList names{"六角螺栓", "平垫片", "弹簧垫圈"};
    // The rows get sizes M8, M10 and M12, quantities 2, 3 and 4 and prices 1.5, 3 and 4.5, which
    // makes amounts of 3, 9 and 18.
    for (int i = 0; i < names.size(); ++i) {
      SetCell(ed, i, "txt1", names[i]);
      SetCell(ed, i, "txt2", "M" + QString::number(8 + i * 2));
      SetCell(ed, i, "txt4", QString::number(i + 2));
      SetCell(ed, i, "txt5", QString::number(1.5 * (i + 1)));
    }
    const QString pdf = tmp.filePath("note_printed.pdf");
    // The print dialog keeps its printer in "qel_set.ini" of the current folder.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(tmp.path());
    // Tells how far the printing has come: 0 waits for the preview, 1 for the print dialog, 2 for
    // the file dialog, 3 has accepted the file, 4 is closing the preview.
    int step = 0;
    bool gaveUp = false;
    QString stuckOn;
    QElapsedTimer elapsed;
    elapsed.start();
    // PrintSavedNote() below does not return while its windows are open. The timer keeps firing in
    // their event loops and works the buttons from there.
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [&] {
      QWidget* w = QApplication::activeModalWidget();
      // Nothing to do while no print window is open; the editor itself must not be touched.
      if (!w || w == &ed) return;
      // Never hang the suite: after 60 s close whatever is open and fail.
      if (elapsed.elapsed() > 60000) {
        gaveUp = true;
        stuckOn = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        else w->close();
        return;
      }
      if (step == 0 && w->objectName() == "FrmPreview") {
        w->grab().save(QDir::temp().filePath("note_preview.png"));
        step = 1;
        // The click is queued because it opens the next modal window; called directly, it would
        // hold this handler until that window closed. The step is raised first, so the next tick
        // does not click again.
        QMetaObject::invokeMethod(w->findChild<QAbstractButton*>("BtnPrint"), "click", Qt::QueuedConnection);
      } else if (step == 1 && w->objectName() == "FrmPrint") {
        auto* printers = w->findChild<QComboBox*>("CmbPrinter");
        // The PDF printer is chosen by its name, as the other entries depend on the machine.
        printers->setCurrentIndex(printers->findText(QStringLiteral("PDF文件")));
        step = 2;
        QMetaObject::invokeMethod(w->findChild<QAbstractButton*>("BtnOk"), "click", Qt::QueuedConnection);
      } else if ((step == 2 || step == 3) && qobject_cast<QFileDialog*>(w)) {
        // Also a file dialog that is still open after its accept.
        auto* fd = qobject_cast<QFileDialog*>(w);
        fd->setDirectory(QFileInfo(pdf).absolutePath());
        // Folder and file name are set separately, and the accept is queued so that the handler
        // has returned before the dialog closes.
        if (auto* name = fd->findChild<QLineEdit*>("fileNameEdit")) name->setText(QFileInfo(pdf).fileName());
        step = 3;
        QMetaObject::invokeMethod(fd, "accept", Qt::QueuedConnection);
      } else if ((step == 3 || step == 4) && w->objectName() == "FrmPreview") {
        // Printed: close the preview (again, if a busy moment swallowed the first close).
        step = 4;
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        else w->close();
      }
    });
    timer->start(50);
    // Returns when the preview is closed, by the last step above or after the time limit.
    ed.PrintSavedNote();
    // The handler refers to local variables of this test and the timer belongs to the test object,
    // so it must be stopped before they go out of scope.
    timer->stop();
    // Comes before the checks, since a failing one would leave the later code in the temporary
    // folder.
    QDir::setCurrent(cwd);
    // QFile::copy() does not overwrite, so the copy of an earlier run has to go first.
    QFile::remove(QDir::temp().filePath("note_printed.pdf"));
    QFile::copy(pdf, QDir::temp().filePath("note_printed.pdf"));  // to look at
    QVERIFY2(!gaveUp, qPrintable(QStringLiteral("stuck at step %1 on %2").arg(step).arg(stuckOn)));
    QCOMPARE(step, 4);
    QVERIFY2(shown.texts().isEmpty(), qPrintable(shown.texts().join("|")));
    // A file that was never written has size 0, so this also checks that the PDF exists.
    QVERIFY(QFileInfo(pdf).size() > 1000);
  }
};

QTEST_MAIN(TstNoteEditor)
#include "tst_note_editor.moc"
