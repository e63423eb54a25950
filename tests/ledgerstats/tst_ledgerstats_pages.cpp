// The ledger statistics page, its grouping chooser and the receipt and
// payment statistics pages, offscreen against the real local service:
// tabs, search, delete, preview and save with the saved configuration read
// back from the service, the fixed groupings, and what the user sees.
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

#include "fresh_click.h"
#include "dialog_place.h"
#include "save_shot.h"
#include "child.h"
#include "wait_idle.h"
#include "MySpButton.h"
#include "MybtnPoP.h"
#include "grid_text.h"
#include "request_lines.h"
#include "title_item.h"
#include "ledger_env.h"
#include "u_ckjzbtongji.h"
#include "u_group_selector.h"
#include "u_jzbtongjix.h"
#include "u_main.h"
#include "u_rkjzbtongji.h"

namespace {

// Opens the ledger statistics page, its grouping chooser and the receipt and payment statistics
// pages, and checks the posted requests, the grid contents and the saved configuration.
// initTestCase stores the entries and receipts from which the expected sums follow, and init puts
// the same four tabs back before each slot, since the slots add and delete tabs. Modal dialogs go
// through runner, which a slot sets to operate the chooser. A request can be read right after the
// click, but grids and service messages have to wait for WaitIdle.
void Grab(QWidget* w, const QString& name) { GrabInto(QStringLiteral("ledgerstats_png"), w, name); }

// A group is written as title, hyphen, field, as in "类型-f27"; the part after the hyphen is what
// goes into the request as xgroup.
Json Tab(const char* title, Json groups) { return Json{{"title", title}, {"groups", std::move(groups)}}; }

}  // namespace

class TestLedgerStatsPages : public QObject {
  Q_OBJECT
  LedgerEnv env;
  // The configuration as it was after the service started; init() builds each slot's tabs on a
  // copy of it.
  Json defaults;
  // While this is empty, a modal dialog is answered as rejected at once, so an unexpected one does
  // not block the run.
  std::function<int(QDialog*)> runner;
  // Taken once when the object is built, so the stored entries and the expected texts share one
  // date.
  const QString today = QDate::currentDate().toString("yyyy-MM-dd");

  // Asks the service for the list of books and not sysmain, so it shows what was really saved. The
  // configuration arrives as JSON text inside the JSON reply and needs a second parse. Without a
  // "sys" book the result is a null value.
  Json storedLedgerConfig() {
    const Json books = env.call({"s=Xzhangtao.getListload"});
    for (const Json& b : books["data"]["list"])
      if (b.value("fjzb", "") == "sys") return Json::parse(b["fjzbset"].get<std::string>());
    return Json();
  }
  // The kind is sent twice, as fs2z of the request and as f27 of the receipt. A failed QCOMPARE
  // leaves just this helper: the slot is marked as failed, but its remaining lines still run.
  void addReceipt(const QString& kind, const QString& company, const QString& amount) {
    const Json h{{"f28", "SK1"}, {"f1", toStd(today)}, {"f2", toStd(company)}, {"f3", toStd(amount)},
                 {"f4", "现金"}, {"f21", ""},          {"f27", toStd(kind)}};
    QCOMPARE(CodeOf(env.call({"s=Xdanf.daninsert", "fjzb=" + env.kufjzb, "fs2z=" + kind, "fname=x", "isprint=no",
                              "jdataf=" + dumpJsonQ(h)})),
             QString("200"));
  }
  std::unique_ptr<Tf_jzbtongjix> openLedgerPage() {
    auto page = std::make_unique<Tf_jzbtongjix>();
    page->resize(1100, 600);
    // The start date has to be set before show(), because showing the page posts the first
    // statistic. Three days back includes today's entries and leaves out the one from 2020.
    Child<QDateEdit>(page.get(), "dates")->setDate(QDate::currentDate().addDays(-3));
    xhttp::ResetDuplicateMemory();
    page->show();
    return page;
  }

 private slots:
  void initTestCase() {
    QString err;
    QVERIFY2(env.start(&err), qPrintable(err));
    sysmain->curfjzb = "sys";
    sysmain->jzbfname = "系统主账套";
    defaults = sysmain->fjzbset;
    // The handler looks at runner each time a dialog opens, so a slot can set it later without
    // registering anything again.
    SetModalRunner([this](QDialog* d) { return runner ? runner(d) : int(QDialog::Rejected); });
    // Income is 100 + 45.5 = 145.50 and expense 30, which gives the difference of 115.50 in the
    // footers.
    for (const auto& [company, amount, type] :
         {std::tuple{"甲公司", "100", "收入"}, {"甲公司", "30", "支出"}, {"乙公司", "45.5", "收入"}})
      QVERIFY(!env.addEntry(Entry(today, company, amount, type)).isEmpty());
    QVERIFY(!env.addEntry(Entry("2020-01-01", "旧公司", "999", "收入")).isEmpty());  // outside the range
    addReceipt("xssr", "客户甲", "30");
    addReceipt("xssr", "客户乙", "12.5");
    addReceipt("cgfk", "供应商甲", "80");
  }
  // The handler captures this object, so it is removed before the object goes away.
  void cleanupTestCase() { SetModalRunner(nullptr); }
  void init() {
    // Starting from the saved defaults undoes what the previous slot did to the configuration in
    // memory. The copy kept by the service is not reset.
    sysmain->fjzbset = defaults;
    // The four tabs stand for one group, two groups, no group, and a blank entry in front of a
    // valid one.
    sysmain->fjzbset["tongjijzb"] =
        Json::array({Tab("按类型", Json::array({"类型-f27"})), Tab("按单位", Json::array({"单位-f2", "年月-yymm"})),
                     Tab("空统计", Json::array()), Tab("有空白项", Json::array({"   ", "类型-f27"}))});
    runner = nullptr;
  }

  void showingRunsTheFirstStatistic() {
    MessageLog log;
    auto page = openLedgerPage();
    QCOMPARE(Child<QLabel>(page.get(), "lab_zt")->text(), QString("系统主账套"));
    QCOMPARE(page->Tabs().size(), size_t(4));
    QCOMPARE(page->CurrentTab(), 0);
    QCOMPARE(RequestValue(page->lastRequest(), "s"), QString("Xdanf.gettongji"));
    QCOMPARE(RequestValue(page->lastRequest(), "xgroup"), QString("f27"));
    QCOMPARE(RequestValue(page->lastRequest(), "fjzb"), QString("sys"));
    QCOMPARE(RequestValue(page->lastRequest(), "edate"), today);
    // The names are compared in order, so a parameter that is added, dropped or moved shows up
    // here.
    QCOMPARE(RequestKeys(page->lastRequest()),
             (QStringList{"s", "xgroup", "sdate", "edate", "xlike", "fjzb", "token"}));
    WaitIdle();
    QCOMPARE(log.texts(), QStringList());
    // The list holds the title line, the rows and the footer. The 999 from 2020 would raise the
    // income if the date range were not applied.
    QCOMPARE(GridText(Child<DataGrid>(page.get(), "grid_jzbtongjix"), FooterLine::With),
             (QStringList{"类型|收入|支出|收支差额", "支出|0.00|30.00|-30.00", "收入|145.50|0.00|145.50",
                          "|145.50|30.00|115.50"}));
    auto* tab0 = page->findChild<TMyspButton*>("tab_0");
    QVERIFY(tab0 && tab0->isChecked());
    Grab(page.get(), "jzbtongjix");
    // "更多": the settings dialog, then the export of what the grid shows.
    QCOMPARE(Child<TMybtnPoP>(page.get(), "mmore")->Items.size(), size_t(2));
    QCOMPARE(Child<TMybtnPoP>(page.get(), "mmore")->Items[0].Caption, QString("系统设置"));
    QCOMPARE(Child<TMybtnPoP>(page.get(), "mmore")->Items[1].Caption, QString("导出Excel"));
    QTemporaryDir out;
    log.file = out.filePath("stats.xlsx");
    // The menu entry's handler is called directly, without opening the popup. The file dialog is
    // answered with the path in log.file.
    Child<TMybtnPoP>(page.get(), "mmore")->Items[1].OnClick(Child<TMybtnPoP>(page.get(), "mmore"));
    QVERIFY2(QFileInfo(log.file).size() > 0, qPrintable(log.texts().join('\n')));
  }

  void tabsAndSearch() {
    MessageLog log;
    auto page = openLedgerPage();
    WaitIdle();
    // The text is typed before the tab is chosen, to show that choosing a tab does not send it.
    Child<QLineEdit>(page.get(), "edt_search")->setText("  甲公司 ");
    FreshClick(page->findChild<TMyspButton*>("tab_1"));
    // A chosen tab runs without the search text.
    QCOMPARE(RequestValue(page->lastRequest(), "xgroup"), QString("f2,yymm"));
    QCOMPARE(RequestValue(page->lastRequest(), "xlike"), QString(""));
    WaitIdle();
    const QString month = today.left(7);
    // Grouping by company and month puts both entries of 甲公司 into one row: 100 - 30 = 70.
    QCOMPARE(GridText(Child<DataGrid>(page.get(), "grid_jzbtongjix"), FooterLine::With),
             (QStringList{"单位|年月|收入|支出|收支差额", "乙公司|" + month + "|45.50|0.00|45.50",
                          "甲公司|" + month + "|100.00|30.00|70.00", "||145.50|30.00|115.50"}));
    // The highlighted tab is not run again.
    int posted = page->requestsPosted();
    FreshClick(page->findChild<TMyspButton*>("tab_1"));
    QCOMPARE(page->requestsPosted(), posted);
    // "搜索" runs it with the trimmed search text.
    FreshClick(Child<TMyspButton>(page.get(), "btn_search"));
    QCOMPARE(RequestValue(page->lastRequest(), "xlike"), QString("甲公司"));
    WaitIdle();
    // The search leaves 甲公司, whose two entries fall into one month and so into one row.
    QCOMPARE(Child<DataGrid>(page.get(), "grid_jzbtongjix")->dataSet()->recordCount(), 1);
    // A statistic without groups posts nothing.
    posted = page->requestsPosted();
    FreshClick(page->findChild<TMyspButton*>("tab_2"));
    QCOMPARE(log.last(), QString("错误1：没有有效的分组字段可以进行统计！"));
    QCOMPARE(page->requestsPosted(), posted);
    // A blank entry: left out when the tab is chosen, sent quoted by the search.
    FreshClick(page->findChild<TMyspButton*>("tab_3"));
    QCOMPARE(RequestValue(page->lastRequest(), "xgroup"), QString("f27"));
    WaitIdle();
    log.clear();
    Child<QLineEdit>(page.get(), "edt_search")->clear();
    FreshClick(Child<TMyspButton>(page.get(), "btn_search"));
    // The search sends the groups as they are configured, with the blank one in quotes, and the
    // service refuses it. The old rows are cleared then, so they cannot pass for the result of the
    // failed search.
    QCOMPARE(RequestValue(page->lastRequest(), "xgroup"), QString("\"   \",f27"));
    WaitIdle();
    QVERIFY2(log.last().startsWith("统计分组字段不正确"), qPrintable(log.last()));
    QCOMPARE(Child<DataGrid>(page.get(), "grid_jzbtongjix")->dataSet()->recordCount(), 0);
  }

  void deletingTabs() {
    MessageLog log;
    auto page = openLedgerPage();
    WaitIdle();
    // The log also answers the confirmation question. With "no", the tab has to stay in the
    // configuration.
    log.answer = false;
    FreshClick(page->findChild<TMyspButton*>("tabclose_1"));
    QCOMPARE(log.last(), QString("确定要删除选中的自定义统计吗?"));
    QCOMPARE(sysmain->fjzbset["tongjijzb"].size(), size_t(4));
    log.answer = true;
    FreshClick(page->findChild<TMyspButton*>("tabclose_1"));
    WaitIdle();
    QCOMPARE(page->Tabs().size(), size_t(3));
    // The tabs behind the deleted one move up, so "空统计" goes from index 2 to 1. The current tab
    // lies in front of it and stays 0.
    QCOMPARE(page->Tabs()[1].Title, QString("空统计"));
    QCOMPARE(page->CurrentTab(), 0);
    QCOMPARE(storedLedgerConfig()["tongjijzb"], sysmain->fjzbset["tongjijzb"]);
    // Saving sends the whole configuration of the book. Sending just the tabs would lose the other
    // settings, such as the titles.
    QVERIFY(storedLedgerConfig().contains("jzbtitles"));
    // Deleting every tab leaves the rows and no highlighted tab.
    const int rows = Child<DataGrid>(page.get(), "grid_jzbtongjix")->dataSet()->recordCount();
    // The close buttons are numbered anew after each deletion, so the first remaining tab is
    // tabclose_0 every time.
    for (int i = 0; i < 3; ++i) {
      FreshClick(page->findChild<TMyspButton*>("tabclose_0"));
      WaitIdle();
    }
    QCOMPARE(page->Tabs().size(), size_t(0));
    QCOMPARE(page->CurrentTab(), -1);
    QCOMPARE(Child<DataGrid>(page.get(), "grid_jzbtongjix")->dataSet()->recordCount(), rows);
    FreshClick(Child<TMyspButton>(page.get(), "btn_search"));
    QCOMPARE(log.last(), QString("请先创建自定义统计配置后再使用搜索功能！"));
    // After the last deletion an empty array is stored. That differs from a missing key, which
    // noStatisticsConfigured covers.
    QCOMPARE(storedLedgerConfig()["tongjijzb"], Json::array());
  }

  void noStatisticsConfigured() {
    MessageLog log;
    // With the key missing, the page already complains when it is shown, and the search then asks
    // for a statistic to be created first.
    sysmain->fjzbset.erase("tongjijzb");
    auto page = openLedgerPage();
    QCOMPARE(page->Tabs().size(), size_t(0));
    QCOMPARE(log.last(), QString("统计配置不存在，请检查系统配置。"));
    FreshClick(Child<TMyspButton>(page.get(), "btn_search"));
    QCOMPARE(log.last(), QString("请先创建自定义统计配置后再使用搜索功能！"));
  }

  void chooserOffersTheLedgerFields() {
    sysmain->fjzbset["jzbtitles"] =
        Json::array({TitleItem("f1", "日期"), TitleItem("f2", "客户"), TitleItem("f3", "金额"),
                     Json{{"name", "f4"}, {"title", "账户"}},  // no "visible": offered
                     TitleItem("f5", ""), TitleItem("f6", "分类")});
    // Index 5 is f6, which is hidden by this and must not be offered.
    sysmain->fjzbset["jzbtitles"][5]["visible"] = false;
    TF_group_selector dlg;
    // f3 is left out although it is visible, f5 because its title is empty and f6 because it is
    // hidden. Month, year and type are added at the end, whatever the titles say.
    QCOMPARE(dlg.OfferedFields, (QStringList{"日期-f1", "客户-f2", "账户-f4", "年月-yymm", "年度-yyyy", "类型-f27"}));
    // Even with no configuration at all the chooser opens and offers the three fixed groups.
    sysmain->fjzbset = Json();
    TF_group_selector bare;
    QCOMPARE(bare.OfferedFields, (QStringList{"年月-yymm", "年度-yyyy", "类型-f27"}));
    QCOMPARE(bare.windowTitle(), QString("记账本自定义分组统计设置"));
  }

  void chooserPreviewAndSave() {
    MessageLog log;
    auto page = openLedgerPage();
    WaitIdle();
    bool ran = false;
    // This runs inside the click on btn_custom_stats, while the page waits for the dialog. It
    // captures locals by reference, so it may be used only while this slot runs; init() clears it
    // before the next one.
    runner = [&](QDialog* d) {
      auto* dlg = qobject_cast<TF_group_selector*>(d);
      if (!dlg) return int(QDialog::Rejected);
      ran = true;
      dlg->show();
      QListWidget* list = Child<QListWidget>(dlg, "GroupCheckList");
      const int n = list->count();
      // A failing QCOMPARE executes a plain "return;", which does not compile in a lambda that
      // returns int. The small inner lambda gives it a void function to return from, so the steps
      // after it still run.
      [&] { QCOMPARE(list->item(n - 1)->text(), QString("类型-f27")); }();
      list->item(n - 3)->setCheckState(Qt::Checked);  // 年月-yymm
      list->item(n - 1)->setCheckState(Qt::Checked);  // 类型-f27
      // The last three items are 年月, 年度 and 类型. Two moves up take 类型 from n - 1 to n - 3 and push
      // 年月 below it, which gives the order f27,yymm checked next.
      list->setCurrentRow(n - 1);
      FreshClick(Child<TMyspButton>(dlg, "MoveUpButton"));
      FreshClick(Child<TMyspButton>(dlg, "MoveUpButton"));
      FreshClick(Child<TMyspButton>(dlg, "PreviewButton"));
      // The preview is run by the page behind the dialog, so the request is read from the page.
      [&] { QCOMPARE(RequestValue(page->lastRequest(), "xgroup"), QString("f27,yymm")); }();
      WaitIdle();
      [&] { QCOMPARE(Child<DataGrid>(page.get(), "grid_jzbtongjix")->gridColumn(0).title, QString("类型")); }();
      Grab(dlg, "group_selector");
      // Failed checks keep the dialog open with the input.
      FreshClick(Child<TMyspButton>(dlg, "SaveButton"));
      [&] { QCOMPARE(log.last(), QString("请输入统计名称！")); }();
      Child<QLineEdit>(dlg, "SettingNameEdit")->setText("按类型");
      FreshClick(Child<TMyspButton>(dlg, "SaveButton"));
      // The name belongs to the first tab that init() sets up.
      [&] { QCOMPARE(log.last(), QString("统计名称\"按类型\"已存在，请使用其他名称！")); }();
      [&] { QVERIFY(dlg->isVisible()); }();
      Child<QLineEdit>(dlg, "SettingNameEdit")->setText("按类型 ");  // trailing blank: another name
      FreshClick(Child<TMyspButton>(dlg, "SaveButton"));
      WaitIdle();
      // The dialog is never executed here, so its result is passed on by hand to the code that
      // opened it.
      return dlg->result();
    };
    const size_t tabsBefore = page->Tabs().size();
    FreshClick(Child<TMyspButton>(page.get(), "btn_custom_stats"));
    QVERIFY(ran);
    QCOMPARE(page->Tabs().size(), tabsBefore + 1);
    QCOMPARE(page->Tabs().back().Title, QString("按类型 "));
    // Saving adds a tab at the end but does not select it.
    QCOMPARE(page->CurrentTab(), 0);
    const Json saved = sysmain->fjzbset["tongjijzb"].back();
    // The groups are saved in the order they were moved to, not in the order the chooser first
    // listed them.
    QCOMPARE(saved, Tab("按类型 ", Json::array({"类型-f27", "年月-yymm"})));
    QCOMPARE(storedLedgerConfig()["tongjijzb"].back(), saved);
    // The grid keeps the preview.
    QCOMPARE(Child<DataGrid>(page.get(), "grid_jzbtongjix")->gridColumn(1).title, QString("年月"));
  }

  // The three checks come in a fixed order: a parent page is set, it is the ledger statistics
  // page, and at least one group is ticked. Each step below repairs one condition to reach the
  // next message.
  void chooserPreviewNeedsTheLedgerPage() {
    MessageLog log;
    TF_group_selector dlg;
    dlg.show();
    FreshClick(Child<TMyspButton>(&dlg, "PreviewButton"));
    QCOMPARE(log.last(), QString("未设置父窗体"));
    QWidget other;
    dlg.ParentPage = &other;
    FreshClick(Child<TMyspButton>(&dlg, "PreviewButton"));
    QCOMPARE(log.last(), QString("预览功能仅在统计窗体中可用"));
    Tf_jzbtongjix page;
    dlg.ParentPage = &page;
    FreshClick(Child<TMyspButton>(&dlg, "PreviewButton"));
    QCOMPARE(log.last(), QString("请至少选择一个分组字段进行预览！"));
  }

  void receiptsPage() {
    MessageLog log;
    Tf_ckjzbtongji page;
    page.resize(1100, 500);
    // As on the ledger page, the range has to be set before show(), which posts the first request.
    Child<QDateEdit>(&page, "dates")->setDate(QDate::currentDate().addDays(-3));
    QCOMPARE(Child<QDateEdit>(&page, "datee")->text().trimmed(), QString());  // empty: today
    xhttp::ResetDuplicateMemory();
    page.show();
    QCOMPARE(Child<QLabel>(&page, "lab_title")->text(), QString("收款单统计"));
    QCOMPARE(RequestKeys(page.lastRequest()), (QStringList{"s", "xgroup", "sdate", "edate", "xlike", "fjzb", "token"}));
    QCOMPARE(RequestValue(page.lastRequest(), "s"), QString("Xdanf.getkujzbtongji"));
    QCOMPARE(RequestValue(page.lastRequest(), "xgroup"), QString("f2"));
    QCOMPARE(RequestValue(page.lastRequest(), "fjzb"), env.kufjzb);
    QCOMPARE(RequestValue(page.lastRequest(), "edate"), today);
    WaitIdle();
    QCOMPARE(log.texts(), QStringList());
    // The receipts add up to 30 + 12.50 = 42.50. The payment of 80 in the same book is of another
    // kind and must not appear.
    QCOMPARE(GridText(Child<DataGrid>(&page, "grid_ckjzbtongji"), FooterLine::With),
             (QStringList{"客户|收款金额", "客户乙|12.50", "客户甲|30.00", "|42.50"}));
    Grab(&page, "ckjzbtongji");
    // A new choice alone runs nothing; "搜索" runs it with the trimmed text.
    const int posted = page.requestsPosted();
    // Index 5 groups by month, and index 4, used further down, by day.
    Child<QComboBox>(&page, "com_group")->setCurrentIndex(5);
    QCOMPARE(page.requestsPosted(), posted);
    Child<QLineEdit>(&page, "edt_search")->setText("  客户甲 ");
    FreshClick(Child<TMyspButton>(&page, "btn_search"));
    QCOMPARE(RequestValue(page.lastRequest(), "xgroup"), QString("yymm"));
    QCOMPARE(RequestValue(page.lastRequest(), "xlike"), QString("客户甲"));
    WaitIdle();
    QCOMPARE(GridText(Child<DataGrid>(&page, "grid_ckjzbtongji"), FooterLine::With),
             (QStringList{"月份|收款金额", today.left(7) + "|30.00", "|30.00"}));
    Child<QComboBox>(&page, "com_group")->setCurrentIndex(4);
    Child<QLineEdit>(&page, "edt_search")->setText("没有这个客户");
    FreshClick(Child<TMyspButton>(&page, "btn_search"));
    WaitIdle();
    QCOMPARE(Child<DataGrid>(&page, "grid_ckjzbtongji")->gridColumn(0).title, QString("日期"));
    QCOMPARE(Child<DataGrid>(&page, "grid_ckjzbtongji")->dataSet()->recordCount(), 0);
    QCOMPARE(Child<DataGrid>(&page, "grid_ckjzbtongji")->footerText(1, 0), QString());  // an empty list shows no total
  }

  void paymentsPage() {
    MessageLog log;
    Tf_rkjzbtongji page;
    page.resize(1100, 500);
    const QDate d = QDate::currentDate();
    // The day count of the month gives its last day, leap years included: 2024-02-29 for February
    // 2024.
    const QString monthEnd = QDate(d.year(), d.month(), d.daysInMonth()).toString("yyyy-MM-dd");
    // This page starts with the end of the month as its end date, while the receipts page leaves
    // the field empty and sends today.
    QCOMPARE(Child<QDateEdit>(&page, "datee")->date().toString("yyyy-MM-dd"), monthEnd);
    Child<QDateEdit>(&page, "dates")->setDate(d.addDays(-3));
    xhttp::ResetDuplicateMemory();
    page.show();
    QCOMPARE(page.windowTitle(), QString("付款单统计分析"));
    // The request differs from that of the receipts page by the extra fs2z, which names the kind
    // of entry to count.
    QCOMPARE(RequestKeys(page.lastRequest()),
             (QStringList{"s", "xgroup", "fs2z", "sdate", "edate", "xlike", "fjzb", "token"}));
    QCOMPARE(RequestValue(page.lastRequest(), "fs2z"), QString("cgfk"));
    QCOMPARE(RequestValue(page.lastRequest(), "edate"), monthEnd);
    WaitIdle();
    // Just the payment of 80 counts; the two receipts in the same book are left out.
    QCOMPARE(GridText(Child<DataGrid>(&page, "grid_rkjzbtongji"), FooterLine::With),
             (QStringList{"客户|付款金额", "供应商甲|80.00", "|80.00"}));
    QVERIFY(page.findChild<QObject*>("grid_rkjzbtongji"));
    auto* money = page.findChild<TMyspButton*>("btn_money");
    // The pointer is tested first, so a missing button fails the check instead of crashing the
    // test.
    QVERIFY(money && money->text() == "付款管理");
    Grab(&page, "rkjzbtongji");
  }
};

// QTEST_MAIN creates the QApplication before the test object, which the widgets on these pages
// need.
QTEST_MAIN(TestLedgerStatsPages)
#include "tst_ledgerstats_pages.moc"
