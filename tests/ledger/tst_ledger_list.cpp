// The ledger list page offscreen against the real local service: its
// request, columns and footer, the type filter, the row actions and their
// rights, the hand-over to the entry editor and the delete.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "child.h"
#include "dialog_place.h"
#include "wait_idle.h"
#include "MySpButton.h"
#include "MybtnPoP.h"
#include "data_grid.h"
#include "grid_text.h"
#include "json_dataset.h"
#include "ledger_env.h"
#include "title_item.h"
#include "u_jzb_fieldconfig.h"
#include "u_jzbdanx.h"
#include "u_jzbx.h"
#include "u_main.h"

// The slots run in the order they are declared and share one page, one service and the global
// sysmain. The three entries booked in initTestCase are counted by later tests, and addThenReload
// leaves a fourth row that deleteAsks looks for and removes. Moving a slot, or running one alone,
// can therefore break another.
class TestLedgerList : public QObject {
  Q_OBJECT
  LedgerEnv env;
  // Settings as they stand after the service start; init puts this copy back, so a test may
  // overwrite sysmain->fjzbset freely.
  Json defaults;
  QStringList savedRights;
  std::unique_ptr<Tf_jzbx> page;
  // Key of the entry booked by the second user; rowGates finds that user's row by it.
  QString otherFno;

  // Repeats the search through the button. The duplicate memory is cleared first so that a search
  // equal to an earlier one is not held back as a repeat.
  void reload() {
    xhttp::ResetDuplicateMemory();
    QTest::mouseClick(Child<TMyspButton>(page.get(), "btn_search"), Qt::LeftButton);
    WaitIdle();
  }

 private slots:
  // The order matters: the service starts before the settings are copied, and the entries, the
  // ledger name and the date setting are in place before the page is built, because its first load
  // already has to show them.
  void initTestCase() {
    QString err;
    QVERIFY2(env.start(&err), qPrintable(err));
    defaults = sysmain->fjzbset;
    savedRights = sysmain->sauth;
    sysmain->jzbfname = "系统主账套";
    const QDate today = QDate::currentDate();
    const QString d = today.toString("yyyy-MM-dd");
    QVERIFY(!env.addEntry(Entry(d, "列表甲", "100", "收入")).isEmpty());
    QVERIFY(!env.addEntry(Entry(d, "列表乙", "-12.5", "支出")).isEmpty());
    const QString other = env.ledgerUser("listother", "0,1,2");
    otherFno = env.addEntry(Entry(d, "别人的", "-1", "支出"), other);
    QVERIFY(!otherFno.isEmpty());
    sysmain->dateset = 2;  // today
    page = std::make_unique<Tf_jzbx>();
    page->resize(1200, 600);
    page->show();
    WaitIdle();
  }
  // Runs before each test, but restores only settings and rights. Filter, search text, columns and
  // current row belong to the shared page, so a test that changes them has to put them back or set
  // its own.
  void init() {
    sysmain->fjzbset = defaults;
    sysmain->sauth = savedRights;
    // Runners capture locals of their test by reference; one left installed would write to
    // variables that no longer exist.
    SetModalRunner(nullptr);
  }
  void cleanupTestCase() {
    SetModalRunner(nullptr);
    page.reset();
  }

  void firstShowing() {
    QCOMPARE(billkind, QString("jzb"));
    QCOMPARE(Child<QLabel>(page.get(), "lab_zt")->text(), QString("系统主账套"));
    // The second user's entry is among the three, so the list is not limited to the user's own
    // rows.
    QCOMPARE(Child<JsonDataSet>(page.get(), "dataset")->recordCount(), 3);
    // 100 - 12.5 - 1 = 86.5. The label drops the trailing zero, while the footer below shows the
    // same sum with two decimals.
    QCOMPARE(Child<QLabel>(page.get(), "lab_sum")->text(), QString("86.5"));
    DataGrid* g = Child<DataGrid>(page.get(), "grid_jzbx");
    QCOMPARE(g->objectName(), QString("grid_jzbx"));
    QCOMPARE(ColumnTitles(g).first(), QString("类型"));
    QCOMPARE(ColumnTitles(g).last(), QString("操作员"));
    QVERIFY(!ColumnTitles(g).contains("字段10"));  // hidden in the default list
    QCOMPARE(g->footerRowCount(), 1);
    QCOMPARE(g->footerText(0, 0), QString("合计"));
    QCOMPARE(g->footerText(g->findColumn("f3"), 0), QString("86.50"));
    QDir().mkpath(QDir::temp().filePath("ledger_forms_png"));
    // The picture is for looking at only; the result of save is not checked, so a failed write
    // does not fail the test.
    page->grab().save(QDir::temp().filePath("ledger_forms_png/jzbx.png"));
  }

  void requestLines() {
    Child<QComboBox>(&*page, "com_s2z")->setCurrentText("支出");
    Child<QLineEdit>(page.get(), "edt_search")->setText(" 乙 ");
    // The parameters are read without sending them. The search text goes in as typed, so the
    // blanks around it must survive in the xlike line.
    const QStringList p = page->requestParams(Child<QLineEdit>(page.get(), "edt_search")->text(), 1);
    const QString d = QDate::currentDate().toString("yyyy-MM-dd");
    QCOMPARE(p.mid(0, 8),
             QStringList({"s=Xdanf.getDanfPage", "page=1", "perpage=" + sysmain->perpage, "fs2z=支出", "sdate=" + d,
                          "edate=" + MonthEnd(QDate::currentDate()).toString("yyyy-MM-dd"), "fjzb=sys", "xlike= 乙 "}));
    QCOMPARE(p.at(8), QString("xsort=%1").arg(sysmain->sort));
    // The search text must go before the reload, or it would narrow the result further; the type
    // filter alone leaves the two expenses, -12.5 and -1.
    Child<QLineEdit>(page.get(), "edt_search")->clear();
    reload();
    QCOMPARE(Child<JsonDataSet>(page.get(), "dataset")->recordCount(), 2);
    // Later tests count three rows on this same page, so the filter goes back to all types.
    Child<QComboBox>(&*page, "com_s2z")->setCurrentText("全部");
    reload();
    QCOMPARE(Child<JsonDataSet>(page.get(), "dataset")->recordCount(), 3);
  }

  void columnsFollowTheList() {
    // Type and operator columns frame the list whatever the settings say. Of the four items only
    // two become columns: f3 is marked not visible and f21 is no list column.
    sysmain->fjzbset = Json{{"jzbtitles", Json::array({TitleItem("f1", "日子"), TitleItem("f2", "对方"),
                                                       TitleItem("f3", "钱", false), TitleItem("f21", "不是列表的")})}};
    page->BuildListColumns();
    QCOMPARE(ColumnTitles(Child<DataGrid>(page.get(), "grid_jzbx")), QStringList({"类型", "日子", "对方", "操作员"}));
    // The footer row set up before stays, its cells empty.
    QCOMPARE(Child<DataGrid>(page.get(), "grid_jzbx")->footerRowCount(), 1);
    QCOMPARE(Child<DataGrid>(page.get(), "grid_jzbx")->footerText(0, 0), QString());
    sysmain->fjzbset = Json{{"jzbtitles", Json::array()}};
    page->BuildListColumns();
    QCOMPARE(ColumnTitles(Child<DataGrid>(page.get(), "grid_jzbx")),
             QStringList({"类型", "日子", "对方", "操作员"}));  // no items: kept
    sysmain->fjzbset = defaults;
    // init restores the settings but does not rebuild the grid, and the next test needs the
    // default columns again.
    page->BuildListColumns();
  }

  void dateTitleTogglesOrder() {
    DataGrid* g = Child<DataGrid>(page.get(), "grid_jzbx");
    const int col = g->findColumn("f1");
    // The signal is emitted directly instead of clicking the header. The first click on the date
    // title gives desc and the second asc; a click on f2 leaves the order alone.
    emit g->titleClicked(col);
    WaitIdle();
    QCOMPARE(sysmain->xsort, QString("desc"));
    emit g->titleClicked(col);
    WaitIdle();
    QCOMPARE(sysmain->xsort, QString("asc"));
    emit g->titleClicked(g->findColumn("f2"));
    QCOMPARE(sysmain->xsort, QString("asc"));
  }

  void rowGates() {
    MessageLog log;
    int editors = 0;
    // Stands in for running a dialog: it counts the openings and rejects, so the test cannot block
    // on an editor and can prove at the end that none was asked for.
    SetModalRunner([&editors](QDialog*) {
      ++editors;
      return int(QDialog::Rejected);
    });
    // A row is made current first, so the refusals below come from the missing rights and not from
    // a missing selection.
    Child<DataGrid>(page.get(), "grid_jzbx")->setCurrentRecord(0);
    sysmain->sauth = {"0"};
    QTest::mouseClick(Child<TMyspButton>(&*page, "btn_sradd_op_edit"), Qt::LeftButton);
    QTest::mouseClick(Child<TMyspButton>(&*page, "btn_sradd_op_delete"), Qt::LeftButton);
    QCOMPARE(log.texts(), QStringList({"你没有【修改权限】，请联系您的管理员分配权限。",
                                       "你没有【删除权限】，请联系您的管理员分配权限。"}));
    log.clear();
    // The rights are turned round: "0" alone was refused edit and delete, now "1" and "2" without
    // "0" are refused add. They also let the later edit click pass the rights check and reach the
    // owner rule.
    sysmain->sauth = {"1", "2"};
    QTest::mouseClick(Child<TMyspButton>(&*page, "btn_sradd_op_add"), Qt::LeftButton);
    QCOMPARE(log.texts(), QStringList({"你没有【增加权限】，请联系您的管理员分配权限。"}));
    // Another user's row: the owner rule, no editor.
    log.clear();
    for (int r = 0; r < Child<JsonDataSet>(page.get(), "dataset")->recordCount(); ++r)
      if (Child<JsonDataSet>(page.get(), "dataset")->text(r, "fno") == otherFno)
        Child<DataGrid>(page.get(), "grid_jzbx")->setCurrentRecord(r);
    QTest::mouseClick(Child<TMyspButton>(&*page, "btn_sradd_op_edit"), Qt::LeftButton);
    QCOMPARE(log.texts(), QStringList({"只有管理员才可以【修改/删除】他人记账！"}));
    QCOMPARE(editors, 0);
  }

  void editHandsTheRowOver() {
    for (int r = 0; r < Child<JsonDataSet>(page.get(), "dataset")->recordCount(); ++r)
      if (Child<JsonDataSet>(page.get(), "dataset")->text(r, "f2") == "列表乙")
        Child<DataGrid>(page.get(), "grid_jzbx")->setCurrentRecord(r);
    QString amount, type, title;
    bool edit = false;
    // The values are copied out while the editor exists and compared after the click: a failing
    // QCOMPARE does a plain return, which does not fit a lambda that returns int.
    SetModalRunner([&](QDialog* d) {
      auto* ed = dynamic_cast<Tf_jzbdanx*>(d);
      if (!ed) return int(QDialog::Rejected);
      ed->show();
      amount = Child<QLineEdit>(&*ed, "f3")->text();
      type = Child<QComboBox>(&*ed, "com_jzb_s2z")->currentText();
      title = ed->windowTitle();
      edit = ed->IsEdit;
      ed->hide();
      return int(QDialog::Rejected);
    });
    QTest::mouseClick(Child<TMyspButton>(&*page, "btn_sradd_op_edit"), Qt::LeftButton);
    WaitIdle();
    // The row holds -12.5, but the editor shows the amount without its sign; the type selector
    // carries that part.
    QCOMPARE(amount, QString("12.5"));
    QCOMPARE(type, QString("支出"));
    QVERIFY(edit);
    QVERIFY(title.endsWith("-编辑(支出)"));
    QCOMPARE(editid, Child<JsonDataSet>(page.get(), "dataset")
                         ->text(Child<DataGrid>(page.get(), "grid_jzbx")->currentRecord(), "fno"));
  }

  void addThenReload() {
    MessageLog log;
    SetModalRunner([](QDialog* d) -> int {
      auto* ed = dynamic_cast<Tf_jzbdanx*>(d);
      if (!ed) return int(QDialog::Rejected);
      ed->show();
      WaitIdle();
      ed->findChild<QLineEdit*>("f2")->setText("列表新增");
      Child<QLineEdit>(&*ed, "f3")->setText("5");
      xhttp::ResetDuplicateMemory();
      QTest::mouseClick(Child<TMyspButton>(&*ed, "btnSave"), Qt::LeftButton);
      // Rejected is 0, so a save that does not go through waits out the 15 seconds and returns 0;
      // the row count below then fails.
      QTest::qWaitFor([ed] { return ed->result() != 0; }, 15000);
      return ed->result();
    });
    QTest::mouseClick(Child<TMyspButton>(&*page, "btn_sradd_op_add"), Qt::LeftButton);
    WaitIdle();
    QCOMPARE(jzbs2z, QString("收入"));
    // The test does not call reload here, so the page itself must fetch the list again after an
    // accepted editor. The sum grows by the new income: 86.5 + 5 = 91.5.
    QCOMPARE(Child<JsonDataSet>(page.get(), "dataset")->recordCount(), 4);
    QCOMPARE(Child<QLabel>(page.get(), "lab_sum")->text(), QString("91.5"));
  }

  void deleteAsks() {
    MessageLog log;
    // Needs the row addThenReload made. Without it the current row would stay as it was, and the
    // confirmed delete below would hit that one.
    for (int r = 0; r < Child<JsonDataSet>(page.get(), "dataset")->recordCount(); ++r)
      if (Child<JsonDataSet>(page.get(), "dataset")->text(r, "f2") == "列表新增")
        Child<DataGrid>(page.get(), "grid_jzbx")->setCurrentRecord(r);
    log.answer = false;
    QTest::mouseClick(Child<TMyspButton>(&*page, "btn_sradd_op_delete"), Qt::LeftButton);
    QCOMPARE(log.shown.size(), 1);
    QCOMPARE(log.shown[0].title, QString("确认删除"));
    // Checked straight after the click with no WaitIdle between, since waiting would hide a
    // request sent in spite of the refusal.
    QCOMPARE(xhttp::PendingRequests(), 0);
    log.answer = true;
    log.clear();
    xhttp::ResetDuplicateMemory();
    QTest::mouseClick(Child<TMyspButton>(&*page, "btn_sradd_op_delete"), Qt::LeftButton);
    WaitIdle();
    // The confirmation question is logged too, as the first text, so the result message starts at
    // index 1.
    QCOMPARE(log.texts().mid(1), QStringList({"删除成功！"}));
    QCOMPARE(Child<JsonDataSet>(page.get(), "dataset")->recordCount(), 3);
    QCOMPARE(env.scalar("SELECT COUNT(*) FROM ledger_entries WHERE f2 = '列表新增'").toInt(), 0);
  }

  void moreListOrder() {
    QStringList captions;
    for (const auto& it : Child<TMybtnPoP>(page.get(), "mmore")->Items) captions << it.Caption;
    QCOMPARE(captions, QStringList({"导出Excel", "自定义字段配置", "保存表格布局", "系统设置", "从Excel导入数据"}));
  }
};

// The moc include has to stay in this source, because the Q_OBJECT class is declared here and not
// in a header.
QTEST_MAIN(TestLedgerList)
#include "tst_ledger_list.moc"
