// The ledger list's Excel import: title mapping, row checks and signs, the
// real workbook through the list page's menu and the real service, and the
// service's own refusals.
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include "../ledger/ledger_env.h"
#include "MySpButton.h"
#include "MybtnPoP.h"
#include "child.h"
#include "data_grid.h"
#include "json_dataset.h"
#include "pop_list.h"
#include "u_jzbimp.h"
#include "u_jzbx.h"
#include "u_main.h"
#include "wait_idle.h"
#include "xls_book.h"
#include "xlsx_book.h"

namespace {

// Follows an Excel import from the title row to the stored entries. The first slots call the
// mapping, row check, sign and reply functions directly. importFromTheList then writes real
// workbooks with Book and imports them through the list page's menu, and the last slots post rows
// straight to the service, past the client's checks. One database serves the whole run, so row
// counts are compared with a count taken earlier in the same slot, not with fixed totals.
const std::vector<ImportGridColumn> kCols{{"f27", "类型"}, {"f1", "日期"},      {"f2", "公司/备注"},
                                          {"f3", "金额"},  {"f4", "Memo Text"}, {"fuser", "操作员"}};

// A workbook: texts, with "#n" cells as numbers and "@yyyy-mm-dd" as dates
// (date cells in .xlsx, their text in .xls).
template <class Writer = XlsxWriter>
QString Book(QTemporaryDir& dir, const QString& name, const std::vector<QStringList>& rows) {
  Writer w;
  QString err;
  const QString path = dir.filePath(name);
  // A failed open or commit returns an empty path. run() treats an empty path as a cancelled file
  // dialog, so the message expected after it will be missing.
  if (!w.open(path, "Sheet1", &err)) return {};
  // An empty QStringList writes no cells but still uses up its row number, which leaves a blank
  // row in the sheet.
  for (int r = 0; r < int(rows.size()); ++r)
    for (int c = 0; c < rows[size_t(r)].size(); ++c) {
      const QString t = rows[size_t(r)].at(c);
      // "#-120.5" is written as the number -120.5, and "@2024-02-29" is cut at positions 1, 6 and
      // 9 into 2024, 02 and 29. The "if constexpr" drops the writeDate call for other writers at
      // compile time, so XlsWriter does not need such a method.
      if (t.startsWith('#')) w.writeNumber(r, c, t.mid(1).toDouble());
      else if (!t.startsWith('@')) w.writeText(r, c, t);
      else if constexpr (std::is_same_v<Writer, XlsxWriter>)
        w.writeDate(r, c, t.mid(1, 4).toInt(), t.mid(6, 2).toInt(), t.mid(9, 2).toInt());
      else w.writeText(r, c, t.mid(1));
    }
  return w.commit(&err) ? path : QString();
}
}  // namespace

class TestLedgerImport : public QObject {
  Q_OBJECT
  LedgerEnv env;
  // The workbooks stay until the test object is destroyed, so good.xlsx can be chosen a second
  // time for the rights check.
  QTemporaryDir dir;

  int entryCount() { return env.scalar("SELECT COUNT(*) FROM ledger_entries WHERE fjzb = 'sys'").toInt(); }

 private slots:
  void initTestCase() {
    QString err;
    QVERIFY2(env.start(&err), qPrintable(err));
  }

  void titlesMatchLoosely() {
    // Blanks, tabs, line breaks and letter case do not count when titles are compared. The numbers
    // are sheet positions: "颜色" and the empty title match nothing but still take 1 and 2, so the
    // next match is 3. Fields without a title in the sheet are left out of the map.
    const LedgerColumnMap m = MapExcelColumns({" 类 型\r\n", "颜色", "", "memo\ttext", "金额", "操作员"}, kCols);
    const LedgerColumnMap want{{"f27", 0}, {"f4", 3}, {"f3", 4}, {"fuser", 5}};
    QVERIFY(m == want);
    QVERIFY(MapExcelColumns({"颜色"}, kCols).empty());
  }

  // A field hidden in "jzbtitles" has no grid column, so no sheet column maps to it.
  void hiddenFieldsAreNotImported() {
    DataGrid grid;
    const Json set{{"jzbtitles", Json::array({Json{{"name", "f2"}, {"title", "往来单位"}, {"visible", true}},
                                              Json{{"name", "f4"}, {"title", "账户"}, {"visible", false}}})}};
    // The import takes its captions from the grid, so a renamed field is matched by its new title:
    // "往来单位" leads to f2 here. "类型" is mapped although "jzbtitles" does not list it.
    BuildLedgerColumns(&grid, set);
    const LedgerColumnMap m = MapExcelColumns({"类型", "账户", "往来单位"}, LedgerImportColumns(&grid));
    const LedgerColumnMap want{{"f27", 0}, {"f2", 2}};
    QVERIFY(m == want);
  }

  void rowChecks_data() {
    QTest::addColumn<QStringList>("keys");  // company, type, date, amount
    QTest::addColumn<QString>("faults");
    QTest::newRow("ok") << QStringList{"甲", "收入", "2024-02-29", "12.5"} << QString();
    // Slashes may come with unpadded numbers, but the same short form with hyphens, 2024-2-3 in
    // "all bad", is a fault on the client. The service itself accepts 2024-1-2.
    QTest::newRow("short date") << QStringList{"甲", "支出", "2024/3/1", "-3"} << QString();
    // An empty cell and a malformed one have different messages, and an empty cell gives just the
    // first of them.
    QTest::newRow("no date, no amount") << QStringList{"甲", "收入", "", ""}
                                        << QString("第5行：日期不能为空；第5行：金额不能为空；");
    QTest::newRow("bad day") << QStringList{"甲", "收入", "2024-02-30", "1"}
                             << QString("第5行：日期格式错误，请使用yyyy-mm-dd格式；");
    // The check does not stop at the first fault. The messages are joined in the order company,
    // type, date, amount, whatever the order of the sheet's columns.
    QTest::newRow("all bad") << QStringList{"", "其它", "2024-2-3", "abc"}
                             << QString(
                                    "第5行：公司/备注不能为空；第5行：收支类型只能是\"收入\"或\"支出\"；"
                                    "第5行：日期格式错误，请使用yyyy-mm-dd格式；第5行：金额格式错误，请输入有效数字；");
  }
  void rowChecks() {
    QFETCH(QStringList, keys);
    QFETCH(QString, faults);
    // The row index starts at 0 with the title row, so index 4 is reported as row 5, the number
    // Excel shows.
    QCOMPARE(CheckImportRow(4, keys[0], keys[1], keys[2], keys[3]), faults);
  }

  void signs() {
    // The type decides the sign and the typed one is dropped, so -8.5 as income becomes 8.5. A
    // single insert through Xdanf.daninsert refuses such an amount instead.
    QCOMPARE(SignedAmount(" -8.5 ", "收入"), QString("8.5"));
    QCOMPARE(SignedAmount("8.5", "支出"), QString("-8.5"));
    QCOMPARE(SignedAmount("-8.5", "支出"), QString("-8.5"));
    QCOMPARE(SignedAmount("+3", "收入"), QString("3"));
    // An empty amount stays empty and does not become "-", so it can still be recognised as
    // missing.
    QCOMPARE(SignedAmount("", "支出"), QString());
  }

  void rowLimitAndEmptyRows() {
    const LedgerColumnMap m{{"f27", 0}, {"f1", 1}, {"f2", 2}, {"f3", 3}, {"fuser", 4}};
    std::vector<QStringList> sheet{{"类型", "日期", "公司/备注", "金额", "操作员"}};
    // The sheet gets 200 rows under the title, of which 100 have content. A cell holding just a
    // blank counts as empty.
    for (int i = 0; i < 100; ++i) {
      sheet.push_back({"收入", "2024-01-01", "甲", "1", ""});
      sheet.push_back({"", "", " ", "", ""});  // empty rows are not counted
    }
    Json e;
    QString msg;
    QVERIFY(BuildLedgerImport(sheet, m, e, &msg));
    QCOMPARE(int(e.size()), 100);
    // Comparing the text also fixes the order of the keys. The operator column is mapped but empty
    // here and leaves no key in the row.
    QCOMPARE(dumpJsonQ(e[0]), QString(R"({"f27":"收入","f1":"2024-01-01","f2":"甲","f3":"1"})"));
    // This is the 101st row with content, one more than allowed, and the message counts the filled
    // rows only.
    sheet.push_back({"支出", "2024-01-01", "乙", "1", ""});
    QVERIFY(!BuildLedgerImport(sheet, m, e, &msg));
    QCOMPARE(
        msg,
        QString("Excel数据行数超过限制！\n\r当前数据：101 条，一次最大允许：100 条\n\r请修改Excel文件后重新导入。"));
    // Only the operator's cell: a row, and a faulty one.
    std::vector<QStringList> op{sheet[0], {"", "", "", "", ""}, {"", "", "", "", "张三"}};
    // The blank second row is skipped but keeps its number, so the fault is reported for row 3,
    // where the user will find it in the sheet.
    QVERIFY(!BuildLedgerImport(op, m, e, &msg));
    QCOMPARE(msg, QString("导入校验失败：\n\r第3行：公司/"
                          "备注不能为空；第3行：收支类型不能为空；第3行：日期不能为空；第3行：金额不能为空；"));
    // Without a type column the first row fails its type.
    QVERIFY(!BuildLedgerImport({{"日期", "公司/备注"}, {"2024-01-01", "甲"}}, {{"f1", 0}, {"f2", 1}}, e, &msg));
    // A field without a column is treated like an empty cell, so the user gets a row fault and not
    // a separate message about the missing column.
    QVERIFY(msg.contains("第2行：收支类型不能为空；"));
    // A sheet with just its title row has nothing to send and gets its own message.
    QVERIFY(!BuildLedgerImport({sheet[0]}, m, e, &msg));
    QCOMPARE(msg, QString("没有可导入的有效数据，请检查Excel内容和标题映射。"));
  }

  void replies_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("ok");
    // The number in the message is the length of "xx", which holds 2 entries here.
    QTest::newRow("count") << R"({"ret":200,"msg":"","data":{"code":"200","xx":["1","2"]}})"
                           << "批量导入成功！共导入 2 条记录。" << true;
    // Without "xx" the import still counts as done; the message just leaves the number out.
    QTest::newRow("no xx") << R"({"ret":200,"data":{"code":"200"}})"
                           << "批量导入成功！" << true;
    // The outer "ret" is 200 here, so the inner code has to decide. The inner message is shown and
    // the outer "x" is not.
    QTest::newRow("refused") << R"({"ret":200,"msg":"x","data":{"code":"400","msg":"第1行：不行"}})"
                             << "导入失败：第1行：不行" << false;
    // With no "data" at all, the message of the envelope is used.
    QTest::newRow("envelope") << R"({"ret":401,"msg":"请重新登录"})"
                              << "导入失败：请重新登录" << false;
    QTest::newRow("nothing") << R"({"ret":500})"
                             << "导入失败：未知错误" << false;
    QTest::newRow("not json") << "oops"
                              << "服务器响应格式错误！" << false;
  }
  void replies() {
    QFETCH(QString, reply);
    QFETCH(QString, shown);
    QFETCH(bool, ok);
    // Starting from the opposite of the expected value makes the test fail if the function does
    // not set the flag.
    bool got = !ok;
    QCOMPARE(LedgerImportReplyMessage(reply, &got), shown);
    QCOMPARE(got, ok);
  }

  // The workbook through the list's menu entry and the real service.
  void importFromTheList() {
    MessageLog log;
    sysmain->dateset = 0;
    sysmain->jzbfname = "系统主账套";
    Tf_jzbx page;
    page.resize(1200, 600);
    page.show();
    WaitIdle();
    // The captions are read from the grid because the configuration can rename them. Just "类型" is
    // written out in the workbooks, so its presence is checked first.
    const QStringList titles = [&] {
      QStringList t;
      for (const auto& c : LedgerImportColumns(Child<DataGrid>(&page, "grid_jzbx"))) t << c.caption;
      return t;
    }();
    QVERIFY(titles.contains("类型"));
    QString tDate, tCompany, tAmount;
    for (const auto& c : LedgerImportColumns(Child<DataGrid>(&page, "grid_jzbx"))) {
      if (c.field == "f1") tDate = c.caption;
      if (c.field == "f2") tCompany = c.caption;
      if (c.field == "f3") tAmount = c.caption;
    }
    QVERIFY(!tDate.isEmpty() && !tCompany.isEmpty() && !tAmount.isEmpty());
    const int before = entryCount();
    // The range covers the year the workbooks use, and it is what lets the list show exactly the
    // two imported rows later on.
    Child<QDateEdit>(&page, "dates")->setDate(QDate(2024, 1, 1));
    Child<QDateEdit>(&page, "datee")->setDate(QDate(2024, 12, 31));

    auto run = [&](const QString& path) {
      // The log is emptied first, so a message checked after run() cannot come from an earlier
      // import. log.file is the path the file dialog will answer with.
      log.clear();
      log.file = path;
      xhttp::ResetDuplicateMemory();
      ClickListItem(Child<TMyspButton>(&page, "btn_more"), "从Excel导入数据");
      WaitIdle();
    };
    // A faulty row: nothing sent.
    run(Book(dir, "bad.xlsx", {{"类型", tDate, tCompany, tAmount}, {"收入", "2024-02-30", "甲", "#1"}}));
    // The title is row 1 of the sheet, so the first entry is row 2.
    QCOMPARE(log.last(), QString("导入校验失败：\n\r第2行：日期格式错误，请使用yyyy-mm-dd格式；"));
    QCOMPARE(entryCount(), before);
    run(dir.filePath("gone.xlsx"));
    QCOMPARE(log.last(), "文件不存在：" + dir.filePath("gone.xlsx"));
    QCOMPARE(log.fileCaptions.last(), QString("请选择要导入的Excel文件"));
    run(Book(dir, "nomap.xlsx", {{"颜色"}, {"红"}}));
    QCOMPARE(log.last(), QString("无法建立字段映射，请检查Excel标题行是否与系统字段匹配！"));
    run(QString());  // cancelled
    // Cancelling the file dialog ends the import without a message.
    QVERIFY(log.shown.isEmpty());

    // Chinese text, numbers and real date cells; signs follow the type.
    run(Book(dir, "good.xlsx",
             {{" 类型 ", tDate, tCompany, tAmount, "操作员", "颜色"},
              {"收入", "@2024-02-29", "华东贸易", "#-120.5", "别人", "红"},
              {},
              {"支出", "2024-03-01", "房租 三月", "#800", "", ""}}));
    // The empty row between the two entries is not counted, and the unknown "颜色" column does no
    // harm.
    QCOMPARE(log.last(), QString("批量导入成功！共导入 2 条记录。"));
    QCOMPARE(entryCount(), before + 2);
    // The sheet has -120.5 as income and 800 as expense, and the type turns them into 120.5 and
    // -800.
    QCOMPARE(env.scalar("SELECT f3 FROM ledger_entries WHERE f2 = '华东贸易'").toString(), QString("120.5"));
    QCOMPARE(env.scalar("SELECT f1 FROM ledger_entries WHERE f2 = '华东贸易'").toString(), QString("2024-02-29"));
    QCOMPARE(env.scalar("SELECT f3 FROM ledger_entries WHERE f2 = '房租 三月'").toString(), QString("-800"));
    // The sheet names "别人" as operator, but the entry belongs to the user who imports it.
    QCOMPARE(env.scalar("SELECT fuser FROM ledger_entries WHERE f2 = '华东贸易'").toString(), env.suser);
    // The list shows page 1 again, with the new rows.
    QCOMPARE(Child<JsonDataSet>(&page, "dataset")->recordCount(), 2);
    // QPixmap::save does not create folders, so the folder has to exist first.
    QDir().mkpath(QDir::temp().filePath("ledger_import_png"));
    page.grab().save(QDir::temp().filePath("ledger_import_png/jzbx_after_import.png"));

    // Without the add right nothing is asked.
    const QStringList rights = sysmain->sauth;
    // "0" is missing from this list, and that is the right an import needs.
    sysmain->sauth = QStringList{"1", "2"};
    run(dir.filePath("good.xlsx"));
    // The rights are put back before the comparisons. A failed QCOMPARE leaves the slot at once,
    // and the reduced rights would then stay for the slots that follow.
    sysmain->sauth = rights;
    QCOMPARE(log.texts(), QStringList{"你没有【增加权限】，请联系您的管理员分配权限。"});
    QCOMPARE(entryCount(), before + 2);

    // An Excel 97-2003 workbook comes in the same way.
    run(Book<XlsWriter>(dir, "old.xls",
                        {{"类型", tDate, tCompany, tAmount},
                         {"收入", "@2024-04-01", "华南贸易", "#66.25"},
                         {"支出", "2024-04-02", "水电 四月", "#12"}}));
    QCOMPARE(log.last(), QString("批量导入成功！共导入 2 条记录。"));
    QCOMPARE(entryCount(), before + 4);
    QCOMPARE(env.scalar("SELECT f3 FROM ledger_entries WHERE f2 = '华南贸易'").toString(), QString("66.25"));
    // Book writes an "@" date as plain text in .xls, so this checks the text path and not a real
    // date cell.
    QCOMPARE(env.scalar("SELECT f1 FROM ledger_entries WHERE f2 = '华南贸易'").toString(), QString("2024-04-01"));
    QCOMPARE(env.scalar("SELECT f3 FROM ledger_entries WHERE f2 = '水电 四月'").toString(), QString("-12"));
  }

  // The service checks again, all rows or none, and the caller's rights.
  void serviceRefusals_data() {
    QTest::addColumn<QString>("jdata");
    QTest::addColumn<QString>("msg");
    // The date 2024-1-2 is valid for the service. In the two cases that put this row first, the
    // fault is therefore reported for row 2.
    const QString good = R"({"f27":"收入","f1":"2024-1-2","f2":"甲","f3":"5"})";
    // The service numbers the rows from 1 within the array, since no title row is sent. The
    // client's own messages use sheet rows.
    QTest::newRow("bad type") << "[" + good + R"(,{"f27":"其它","f1":"2024-01-02","f2":"乙","f3":"1"}])"
                              << "第2行：收支类型只能是\"收入\"或\"支出\"";
    QTest::newRow("bad date") << "[" + good + R"(,{"f27":"支出","f1":"2024-02-30","f2":"乙","f3":"1"}])"
                              << "第2行：日期格式错误，请使用yyyy-mm-dd格式";
    QTest::newRow("double sign") << R"([{"f27":"支出","f1":"2024-01-02","f2":"乙","f3":"--1"}])"
                                 << "第1行：金额格式错误，请输入有效数字";
    QTest::newRow("blank company") << R"([{"f27":"支出","f1":"2024-01-02","f2":" ","f3":"1"}])"
                                   << "第1行：公司/备注不能为空";
    QTest::newRow("no amount") << R"([{"f27":"支出","f1":"2024-01-02","f2":"乙"}])"
                               << "第1行：金额不能为空";
    QTest::newRow("not an array") << R"({"f27":"支出"})"
                                  << "没有可导入的数据";
    // Builds an array of 101 valid rows, so the number of rows is the fault. The service applies
    // the same limit of 100 as the client.
    QString many = "[";
    for (int i = 0; i < 101; ++i) many += (i ? "," : "") + good;
    QTest::newRow("101 rows") << many + "]"
                              << "一次最多导入 100 条，当前 101 条";
  }
  void serviceRefusals() {
    QFETCH(QString, jdata);
    QFETCH(QString, msg);
    const int before = entryCount();
    const Json r = env.call({"s=Xdanf.danexcel", "fjzb=sys", "fname=x", "jdata=" + jdata});
    QCOMPARE(JsonValueAsText(r["data"], "msg"), msg);
    QVERIFY(CodeOf(r) != "200");
    // The unchanged count shows that a valid row in front of a faulty one was not stored either.
    QCOMPARE(entryCount(), before);
  }

  void serviceRightsAndExtras() {
    const QString rows =
        R"([{"f27":"支出","f1":"2024/1/2","f2":"丙","f3":"7","id":"9","fno":"X","fuser":"hacker","f99":"x"}])";
    // "1,2" lacks the add right, while "0" on its own is enough for the second user below.
    const QString reader = env.ledgerUser("impreader", "1,2");
    Json r = env.call({"s=Xdanf.danexcel", "fjzb=sys", "fname=x", "jdata=" + rows}, reader);
    QVERIFY(CodeOf(r) != "200");
    QVERIFY(!JsonValueAsText(r["data"], "msg").isEmpty());
    const QString adder = env.ledgerUser("impadder", "0");
    r = env.call({"s=Xdanf.danexcel", "fjzb=sys", "fname=x", "jdata=" + rows}, adder);
    QCOMPARE(CodeOf(r), QString("200"));
    QCOMPARE(int(r["data"]["xx"].size()), 1);
    // "xx" returns the new ids as text. The id is turned into a number before it is bound, to
    // match the id column.
    const qint64 id = toQ(r["data"]["xx"][0].get<std::string>()).toLongLong();
    QCOMPARE(env.scalar("SELECT fuser FROM ledger_entries WHERE id = ?", {id}).toString(), QString("impadder"));
    // The row was sent with 7 as an expense: the service sets the sign itself and does not depend
    // on the client for it.
    QCOMPARE(env.scalar("SELECT f3 FROM ledger_entries WHERE id = ?", {id}).toString(), QString("-7"));
    QCOMPARE(env.scalar("SELECT f1 FROM ledger_entries WHERE id = ?", {id}).toString(), QString("2024-01-02"));
    // The sent fno, like the sent fuser above, is replaced by the service's own value, and the
    // unknown f99 does not get the row refused.
    QVERIFY(env.scalar("SELECT fno FROM ledger_entries WHERE id = ?", {id}).toString() != "X");
    // Another account's book is refused.
    r = env.call({"s=Xdanf.danexcel", "fjzb=nosuchbook", "fname=x", "jdata=" + rows}, adder);
    QVERIFY(CodeOf(r) != "200");
  }
};

// The application object is made before the test object and, as locals are destroyed in reverse
// order, outlives it, so the environment is taken down while Qt is still running.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TestLedgerImport t;
  return QTest::qExec(&t, argc, argv);
}
#include "tst_ledger_import.moc"
