// The module list, statistics and gallery pages offscreen against the real
// local service: what they post, what the grid, chart and labels show, the
// messages, the editor hand-over and the copy flow.
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest>

#include "MySpButton.h"
#include "dialog_place.h"
#include "click.h"
#include "data_grid.h"
#include "save_shot.h"
#include "shown_titles.h"
#include "json_dataset.h"
#include "modlists_env.h"
#include "raw_http_server.h"
#include "request_lines.h"
#include "u_xeditone.h"
#include "u_xeditonelist.h"
#include "u_xeditonetj.h"
#include "u_moblist.h"
#include "u_xedittwotj.h"
#include "wait_idle.h"
#include "myObjectPanel.h"
#include <QListWidget>
#include "string_grid.h"
#include <QListWidget>
#include <QTabWidget>
#include <QChartView>

namespace {
// A published module's card in the gallery (objectName "pnl" + id); null when none.
QWidget* Card(const QWidget& page, const QString& id) { return page.findChild<QWidget*>(QStringLiteral("pnl") + id); }

// The result has one entry for each record the dataset now holds, so on a paged list it covers the
// current page, and an empty dataset gives an empty list.
QStringList ColumnTexts(DataGrid* g, const QString& field) {
  QStringList out;
  const int c = g->findColumn(field);
  for (int r = 0; r < g->dataSet()->recordCount(); ++r) out << g->cellText(r, c);
  return out;
}

// The controls both statistics pages share, found by objectName.
struct StatsControls {
  // The lookups happen once, when the struct is built, and the pointers are borrowed from the
  // page. The page must therefore be created first and outlive this struct, which is why the tests
  // declare it right after the page.
  explicit StatsControls(QWidget* page)
      : ck_group(Child<QListWidget>(page, "ck_group")),
        ck_sum(Child<QListWidget>(page, "ck_sum")),
        pnl_ext(Child<QFrame>(page, "pnl_ext")),
        com_chartx(Child<QComboBox>(page, "com_chartx")),
        com_charty(Child<QComboBox>(page, "com_charty")),
        edt_mseltitle(Child<QLineEdit>(page, "edt_mseltitle")),
        grid_chart(Child<TStringGrid>(page, "grid_chart")),
        Com_mselect(Child<QComboBox>(page, "Com_mselect")),
        Edt_key(Child<QLineEdit>(page, "Edt_key")),
        Group_search(Child<QFrame>(page, "Group_search")) {}
  // Checkable columns to group by and to sum. A column can't be in both roles: checking it as a
  // sum clears its group mark.
  QListWidget *ck_group, *ck_sum;
  // The settings panel. Searching with no saved selection chosen opens it, and a successful save
  // closes it on the single-table page.
  QFrame* pnl_ext;
  // Chart axes, chosen by caption. Their choices are built from the columns checked at the moment,
  // so the check marks must be set before an axis is picked.
  QComboBox *com_chartx, *com_charty;
  QLineEdit* edt_mseltitle;
  // The result as text, with the column titles in row 0 and the data below them.
  TStringGrid* grid_chart;
  // Saved selections start at index 1. Entry 0 stands for no selection, so a box with nothing
  // saved has a count of 1.
  QComboBox* Com_mselect;
  QLineEdit* Edt_key;
  // The combined query panel. While it is visible Edt_key is read-only, because the two kinds of
  // search exclude each other.
  QFrame* Group_search;
};
}  // namespace

// Qt Test runs the private slots in the order they are declared, against one service and one
// database. The bills stored by initTestCase are the basis for the totals, page counts and search
// hits of the later tests, so a test that adds a bill to one_ must remove it again or the expected
// numbers shift.
class TestModListsPages : public QObject {
  Q_OBJECT
  ModulesEnv env_;
  // Created only once the service has started. It is null until then, so the delete in
  // cleanupTestCase does no harm when the start fails.
  MessageLog* shown_ = nullptr;
  // Module ids, used both as the mjzb key in the modules table and as the section under which
  // setini keeps settings for a module.
  QString one_, other_;

 private slots:
  void initTestCase() {
    QString err;
    QVERIFY2(env_.start(&err), qPrintable(err));
    shown_ = new MessageLog;
    // Two rows per page split the three bills of one_ into pages of 2 and 1, which the paging
    // checks rely on.
    sysmain->perpage = QStringLiteral("2");
    sysmain->dateset = 3;
    // f3 is listed before f2 on purpose: the grid must follow the layout (金额 before 客户), while the
    // group and query choices follow slot order (客户 before 金额), so mixing up the two orders makes
    // a test fail.
    one_ = env_.addModule(
        QStringLiteral("one"), LayoutOf({{"f1", "日期"}, {"f3", "金额"}, {"f2", "客户"}, {"f5", "备注"}}),
        QStringLiteral("销售登记"), QStringLiteral("销售"), sysmain->suser + QStringLiteral(",clerk01,"));
    // Shares only f1 with the first module, so titles or groups left over from one_ are noticed
    // when a page changes to this one.
    other_ = env_.addModule(QStringLiteral("one"), LayoutOf({{"f1", "访问日"}, {"f4", "联系人"}}),
                            QStringLiteral("回访"), QString(), sysmain->suser + QStringLiteral(","));
    // Bills are dated today because the statistics test works out its expected month from the
    // current date.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString clerk = env_.clerk(QStringLiteral("clerk01"), QStringLiteral("0"));
    // The amounts 10, 2.5 and 1 add up to 13.5. Two customers contain 华 and two amounts are above
    // 2, so a keyword and a combined query each leave two of the three bills.
    env_.addBill(one_,
                 {{"f1", today}, {"f2", QStringLiteral("华东公司")}, {"f3", "10"}, {"f5", QStringLiteral("首单")}});
    env_.addBill(one_, {{"f1", today}, {"f2", QStringLiteral("华南公司")}, {"f3", "2.5"}});
    // Stored under the clerk's login, which makes it somebody else's bill for the administrator.
    // The ownership checks in editHandOverAndOwner depend on it.
    env_.addBill(one_, {{"f1", today}, {"f2", QStringLiteral("员工客户")}, {"f3", "1"}}, clerk);
    env_.addBill(other_, {{"f1", today}, {"f4", QStringLiteral("王五")}});
  }
  void cleanupTestCase() { delete shown_; }
  // Restores the shared state before each test instead of at the end of the one that changed it,
  // because a failing QVERIFY or QCOMPARE returns at once and would skip such a clean-up.
  void init() {
    shown_->clear();
    sysmain->token = env_.adminToken;
    sysmain->sauth = QStringList{"0", "1", "2", "4", "99"};
    xhttp::ResetDuplicateMemory();
    // The runner installed by editHandOverAndOwner captures that test's local variables by
    // reference, so it must not outlive the test.
    SetModalRunner(nullptr);
    // The same applies to this static hook: followsAnotherModule leaves it set with a reference to
    // its local variable.
    TF_editonelistx::pageOpener = nullptr;
  }

  // Finds the first item with exactly this text and gives null when there is none. The callers use
  // the result without a check, so the caption they pass must be in the list.
  static QListWidgetItem* Item(QListWidget* l, const QString& text) {
    for (int i = 0; i < l->count(); ++i)
      if (l->item(i)->text() == text) return l->item(i);
    return nullptr;
  }
  // Puts a checked group into the list by hand, so that the save in masterDetailWithoutSarr can't
  // be turned down for lack of a group and has to reach the check for settings that were not
  // loaded. The list takes ownership of the item.
  static void AddCheckItemForTest(TF_xeditonetj& p) {
    auto* it = new QListWidgetItem(QStringLiteral("按日分组"), Child<QListWidget>(&p, "ck_group"));
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Checked);
  }
  // A click on the delete mark at the right end of a selection box's item.
  static void ClickDeleteMark(QComboBox* box, int index) {
    // The popup has to be open first, since the item rectangle below is only meaningful once the
    // view has been laid out.
    box->showPopup();
    QAbstractItemView* v = box->view();
    const QRect r = v->visualRect(v->model()->index(index, 0));
    // The point is 5 pixels inside the right edge, at mid-height of the item. Mouse events of an
    // item view go to its viewport, not to the view itself.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 5, r.center().y()));
  }
  // Joins the cells of each row with "|". Fixed rows are included, so the first entry is the title
  // row.
  static QStringList GridRows(TStringGrid* g) {
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) out << g->rowTexts(r).join(QLatin1Char('|'));
    return out;
  }

  void statisticsPage() {
    // The page takes its module from sysmain, not from a parameter, so both values must be set
    // before it loads.
    sysmain->curmodule = one_;
    sysmain->curfname = QStringLiteral("销售登记");
    // Starts from an empty list of selections, so the counts and box indexes below don't depend on
    // what was stored before.
    env_.sql(QStringLiteral("UPDATE modules SET mselect = '[]' WHERE mjzb = ?"), {one_});
    TF_xeditonetj page;
    const StatsControls ui(&page);
    auto* PageControl1 = Child<QTabWidget>(&page, "PageControl1");
    page.resize(1100, 650);
    page.show();
    // Replies arrive through the event loop. Without this wait after each request, the checks
    // would read the widgets as they were before the reply.
    QVERIFY(RepliesIn());
    QCOMPARE(Child<QLabel>(&page, "lab_zt")->text(), QStringLiteral("销售登记"));
    QStringList groups;
    for (int i = 0; i < ui.ck_group->count(); ++i) groups << ui.ck_group->item(i)->text();
    // The date field f1 appears as the three date groups and not under its own caption. The other
    // fields follow in slot order f2, f3, f5.
    QCOMPARE(groups, (QStringList{"按日分组", "按月分组", "按年分组", "客户", "金额", "备注"}));
    QCOMPARE(ui.ck_sum->count(), 3);
    // Nothing saved yet: running asks for a selection and opens the settings.
    ClickChild(&page, "btn_search");
    // value(0) gives an empty string when no message was shown, so the comparison fails cleanly
    // instead of reading past the end of the list.
    QCOMPARE(shown_->texts().value(0), QStringLiteral("请选择统计设置，如果没有先创建"));
    QVERIFY(ui.pnl_ext->isVisible());
    // The next check reads the first message again, so the earlier one has to go.
    shown_->clear();
    // No group: refused.
    ClickChild(&page, "SpeedButton2");
    QCOMPARE(shown_->texts().value(0), QStringLiteral("请至少选择一项分组列！"));
    // Checking 金额 as a sum unchecks it as a group.
    Item(ui.ck_group, QStringLiteral("金额"))->setCheckState(Qt::Checked);
    Item(ui.ck_sum, QStringLiteral("金额"))->setCheckState(Qt::Checked);
    QCOMPARE(Item(ui.ck_group, QStringLiteral("金额"))->checkState(), Qt::Unchecked);
    Item(ui.ck_group, QStringLiteral("按月分组"))->setCheckState(Qt::Checked);
    Item(ui.ck_group, QStringLiteral("客户"))->setCheckState(Qt::Checked);
    // The three choices are the two groups 按月分组 and 客户 plus the sum 金额. 金额 counts once, because
    // its group mark was cleared above.
    QCOMPARE(ui.com_chartx->count(), 3);
    ui.com_chartx->setCurrentText(QStringLiteral("客户"));
    ui.com_charty->setCurrentText(QStringLiteral("金额"));
    ui.edt_mseltitle->setText(QStringLiteral("按客户"));
    ClickChild(&page, "SpeedButton2");
    QVERIFY(RepliesIn());
    // The comparison is on the raw text, so the order of the keys counts too. The month group is
    // sent as an SQL expression and a plain column as its slot name, while x and y carry captions,
    // not slot names.
    QCOMPARE(
        RequestValue(page.lastRequest(), QStringLiteral("xgroup")),
        QStringLiteral("{\"title\":\"按客户\",\"group\":{\"DATE_FORMAT(f1,'%Y-%m')\":\"按月分组\",\"f2\":\"客户\"},"
                       "\"sum\":{\"f3\":\"金额\"},\"x\":\"客户\",\"y\":\"金额\"}"));
    const QString ym = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
    // One title row, then one row per month and customer. Each customer has a single bill, so the
    // sums equal the billed amounts.
    QCOMPARE(GridRows(ui.grid_chart),
             (QStringList{"按月分组|客户|金额", ym + "|华东公司|10", ym + "|华南公司|2.5", ym + "|员工客户|1"}));
    QCOMPARE(page.chartLabels(), (QStringList{"华东公司", "华南公司", "员工客户"}));
    // Values are parallel to the labels: the entry at one index belongs to the label at the same
    // index.
    QCOMPARE(page.chartValues(), (QList<double>{10, 2.5, 1}));
    // Save: the whole list goes to the service and the box lists it after the prompt.
    ClickChild(&page, "SpeedButton3");
    QVERIFY(RepliesIn());
    QCOMPARE(shown_->texts().last(), QStringLiteral("保存成功！"));
    QVERIFY(!ui.pnl_ext->isVisible());
    // The entry for no selection plus the one just saved.
    QCOMPARE(ui.Com_mselect->count(), 2);
    QCOMPARE(ui.Com_mselect->itemText(1), QStringLiteral("按客户"));
    // Read back from the database, so the check covers what the service stored and not only what
    // the page shows.
    const Json stored = parseJsonLenient(
        toStd(env_.sql(QStringLiteral("SELECT mselect FROM modules WHERE mjzb = ?"), {one_}).toString()));
    QCOMPARE(stored.size(), size_t(1));
    QCOMPARE(JsonValueAsText(stored[0], "y"), QStringLiteral("金额"));
    // Running the saved one from the box; the chart tab shows the bars.
    ui.Com_mselect->setCurrentIndex(1);
    // The chosen index is remembered per module in the local settings as soon as the box changes,
    // before any search is run.
    QCOMPARE(setini->readInteger(one_, QStringLiteral("tjsel")), 1);
    ui.Edt_key->setText(QStringLiteral("华"));
    ClickChild(&page, "btn_search");
    QVERIFY(RepliesIn());
    QCOMPARE(RequestValue(page.lastRequest(), QStringLiteral("xlike")), QStringLiteral("华"));
    // 员工客户 doesn't contain 华 and drops out, which shows that the keyword narrows the statistics as
    // well.
    QCOMPARE(page.chartLabels(), (QStringList{"华东公司", "华南公司"}));
    // Tab 0 holds the chart and tab 1 the grid.
    PageControl1->setCurrentIndex(0);
    SaveShot(&page, QStringLiteral("modstats_chart"));
    PageControl1->setCurrentIndex(1);
    SaveShot(&page, QStringLiteral("modstats_grid"));
    // A run that matches nothing shows an empty result, not the last one.
    ui.Edt_key->setText(QStringLiteral("无此客户"));
    ClickChild(&page, "btn_search");
    QVERIFY(RepliesIn());
    // Only the fixed title row is left, and the loop below checks that its cells were emptied too,
    // so no titles of the previous run remain.
    QCOMPARE(ui.grid_chart->rowCount(), ui.grid_chart->fixedRows());
    for (int c = 0; c < ui.grid_chart->colCount(); ++c) QCOMPARE(ui.grid_chart->cell(c, 0), QString());
    QVERIFY(page.chartLabels().isEmpty());
    // Fills the box again so that the check on xlike further down proves something: a combined
    // query must not carry the typed keyword along.
    ui.Edt_key->setText(QStringLiteral("华"));
    // Combined query in the statistics form (no "!*" between field and operator).
    TriggerChild(ui.Edt_key, "Edt_keyButton");
    ClickChild(&page, "btn_search");
    QCOMPARE(shown_->texts().last(), QStringLiteral("高级查询时，请点下面按钮"));
    Child<QComboBox>(&page, "Com_akey")->setCurrentText(QStringLiteral("金额"));
    Child<QComboBox>(&page, "Com_atype")->setCurrentText(QStringLiteral(">"));
    Child<QLineEdit>(&page, "Edt_avalue")->setText(QStringLiteral("2"));
    ClickChild(&page, "btn_hight");
    QVERIFY(RepliesIn());
    // Field and operator are joined directly and only the value follows "!*". The list page sends
    // the same condition as f3!*>!*2, so the two forms are not interchangeable.
    QCOMPARE(RequestValue(page.lastRequest(), QStringLiteral("xkey1")), QStringLiteral("f3>!*2"));
    QCOMPARE(RequestValue(page.lastRequest(), QStringLiteral("xlike")), QStringLiteral("<none>"));
    // 10 and 2.5 are greater than 2, while the bill of 1 is left out.
    QCOMPARE(page.chartLabels(), (QStringList{"华东公司", "华南公司"}));
    ClickChild(&page, "SpeedButton1");
    // The delete mark removes the selection on the service too.
    ClickDeleteMark(ui.Com_mselect, 1);
    QVERIFY(RepliesIn());
    QCOMPARE(shown_->texts().last(), QStringLiteral("删除成功！"));
    QCOMPARE(ui.Com_mselect->count(), 1);
    // Removing the last selection stores an empty array again, not an empty string.
    QCOMPARE(env_.sql(QStringLiteral("SELECT mselect FROM modules WHERE mjzb = ?"), {one_}).toString(),
             QStringLiteral("[]"));
  }

  // The widths sit on both sides of each step: 1000 still gives 3 cards and 1001 gives 4, 1600
  // gives 4 and 1601 gives 5, 2000 gives 5 and 2001 gives 6. The upper limit of a range thus
  // belongs to the smaller count.
  void galleryCardsPerRow_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("cards");
    for (auto [w, n] :
         std::vector<std::pair<int, int>>{{1000, 3}, {1001, 4}, {1500, 4}, {1600, 4}, {1601, 5}, {2000, 5}, {2001, 6}})
      QTest::newRow(qPrintable(QString::number(w))) << w << n;
  }
  // CardsPerRow is static and depends on the width alone, so no page or service is needed here.
  void galleryCardsPerRow() {
    QFETCH(int, width);
    QFETCH(int, cards);
    QCOMPARE(TF_moblist::CardsPerRow(width), cards);
  }

  void galleryListAndCopy() {
    sysmain->moburl = env_.svc.url() + QStringLiteral("mobimg");
    // An account id other than the user's own. The published modules belong to it, so a copy
    // stored under the user's account can be told apart from its source.
    const qint64 foreign = env_.accountId() + 5000;
    const QString a = env_.addModule(QStringLiteral("one"), LayoutOf({{"f1", "日期"}}), QStringLiteral("库存盘点"),
                                     QStringLiteral("仓库"), QStringLiteral("x,"), true, foreign);
    const QString b = env_.addModule(QStringLiteral("two"), Json::object(), QStringLiteral("采购订单"),
                                     QStringLiteral("采购"), QStringLiteral("x,"), true, foreign);
    // Has the same category as the first module, so the links must merge duplicates and the 仓库
    // filter must keep two cards.
    const QString c = env_.addModule(QStringLiteral("one"), Json::object(), QStringLiteral("入库检验"),
                                     QStringLiteral("仓库"), QStringLiteral("x,"), true, foreign);
    // Without an address the preview of this module has to hide the introduction button.
    env_.sql(QStringLiteral("UPDATE modules SET murl = '' WHERE mjzb = ?"), {c});
    TF_moblist page;
    auto* pnl_dong = Child<QWidget>(&page, "pnl_dong");
    auto* btn_xurl = Child<QAbstractButton>(&page, "btn_xurl");
    auto* pnl_add = Child<QFrame>(&page, "pnl_add");
    auto* edt_mobtitle = Child<QLineEdit>(&page, "edt_mobtitle");
    // A width of 1500 lies in the range 1001 to 1600, which gives four cards per row. The card
    // width check below divides by that 4.
    page.resize(1500, 800);
    page.show();
    QVERIFY(RepliesIn());
    // The modules from initTestCase, added without the extra flag and account, don't show up among
    // the cards.
    QCOMPARE(page.cardIds(), (QStringList{a, b, c}));
    QCOMPARE(page.categoryLinks(), (QStringList{"仓库", "采购"}));  // one link per category, sorted
    QCOMPARE(page.users(), QStringList{sysmain->suser});
    QVERIFY(!Child<QAbstractButton>(&page, "btn_delset")->isVisible());  // not the publisher
    // 24 pixels are taken off the whole row first and another 24 off each card. With a scroll area
    // 1500 wide this is (1500 - 24) / 4 = 369, and 369 - 24 = 345.
    QCOMPARE(Card(page, a)->width(), qRound(double(Child<QScrollArea>(&page, "scr_mob")->width() - 24) / 4) - 24);
    // Two categories are clicked in turn to show that the second replaces the first: if they added
    // up, the 采购 card would still be visible.
    ClickChild(&page, QStringLiteral("link_采购"));
    ClickChild(&page, QStringLiteral("link_仓库"));
    QVERIFY(Card(page, a)->isVisible() && !Card(page, b)->isVisible() && Card(page, c)->isVisible());
    // Brings the card of the other category back, so the filter doesn't have to be undone by a
    // second click on the same link.
    ClickChild(&page, "link_one");
    QVERIFY(Card(page, b)->isVisible());
    SaveShot(&page, QStringLiteral("gallery"));
    // The arrows scroll the category bar by 49 pixels, never beyond its start.
    auto* leftArrow = Child<QToolButton>(&page, "Image2");
    auto* rightArrow = Child<QToolButton>(&page, "Image3");
    QVERIFY(leftArrow && rightArrow && leftArrow->isVisible());
    // The starting geometry is kept as the reference for the steps below.
    const QRect bar = pnl_dong->geometry();
    QCOMPARE(bar.x(), 0);
    // The bar is already at its start, so the right arrow must change nothing.
    QTest::mouseClick(rightArrow, Qt::LeftButton);
    QCOMPARE(pnl_dong->geometry(), bar);
    QTest::mouseClick(leftArrow, Qt::LeftButton);
    QCOMPARE(pnl_dong->x(), -49);
    // The width grows by the same 49 pixels that x goes down, which keeps the right edge where it
    // was and leaves no gap behind the moved bar.
    QCOMPARE(pnl_dong->width(), bar.width() + 49);
    QCOMPARE(pnl_dong->geometry().right(), bar.right());
    QTest::mouseClick(rightArrow, Qt::LeftButton);
    QCOMPARE(pnl_dong->geometry(), bar);
    // Cards draw their own rounded outline: no jagged mask.
    QVERIFY(Card(page, a)->mask().isEmpty());
    // Preview: the introduction button only with an address.
    ClickChild(Card(page, c), "lab_view");
    // Opening a preview also makes that card's module the current one in sysmain.
    QCOMPARE(sysmain->curmodule, c);
    QVERIFY(Child<QFrame>(&page, "pnl_pop")->isVisible() && !btn_xurl->isVisible());
    ClickChild(Card(page, a), "lab_view");
    QVERIFY(btn_xurl->isVisible());
    // The hook records the address instead of opening it. It refers to this local variable and is
    // therefore cleared before the test ends.
    QString opened;
    TF_moblist::urlOpener = [&](const QString& u) { opened = u; };
    ClickChild(&page, "btn_xurl");
    QCOMPARE(opened, QStringLiteral("https://example.com/") + a);
    // Copy: the logged-in user is proposed as administrator.
    ClickChild(Card(page, a), "lab_down");
    QVERIFY(pnl_add->isVisible());
    QCOMPARE(Child<QComboBox>(&page, "edt_mobadmin")->currentText(), sysmain->suser);
    // The title is still empty here, so the copy is refused before anything is created.
    ClickChild(&page, "btn_head");
    QCOMPARE(shown_->texts().value(0), QStringLiteral("请填写模块名称！"));
    edt_mobtitle->setText(QStringLiteral("我的盘点"));
    Child<QComboBox>(&page, "edt_mobclass")->setCurrentText(QStringLiteral("仓库"));
    Child<QListWidget>(&page, "edt_mobuser")->item(0)->setCheckState(Qt::Checked);
    int kind = -1;
    // After a successful copy the gallery asks for another page through this hook. kind starts at
    // -1, so a hook that was never called can't pass for page 0.
    TF_moblist::pageOpener = [&](int k, const QString&) { kind = k; };
    SaveShot(&page, QStringLiteral("gallery_copy"));
    ClickChild(&page, "btn_head");
    QVERIFY(RepliesIn());
    QCOMPARE(shown_->texts().last(), QStringLiteral("模块创建成功！你可以从开单里面找到它"));
    QCOMPARE(kind, 0);
    QVERIFY(!pnl_add->isVisible());
    // Looking it up by the user's own account and the new title finds the copy and not the source.
    // Its stored layout must match the source layout as text.
    QCOMPARE(env_.sql(QStringLiteral("SELECT mjson FROM modules WHERE account_id = ? AND mtitle = '我的盘点'"),
                      {env_.accountId()})
                 .toString(),
             dumpJsonQ(LayoutOf({{"f1", "日期"}})));
    // init() resets only the list page's hook. These two static ones refer to local variables, so
    // they are cleared here.
    TF_moblist::urlOpener = nullptr;
    TF_moblist::pageOpener = nullptr;
    // A copy the service refuses shows the service's message, not success.
    ClickChild(Card(page, a), "lab_down");
    // The rights and the token change only after the copy panel is open, so the refusal comes from
    // the service when the copy is sent. init() restores both for the next test.
    sysmain->sauth = QStringList{"0"};
    sysmain->token = env_.clerk(sysmain->suser, QStringLiteral("0"));
    edt_mobtitle->setText(QStringLiteral("再来一个"));
    ClickChild(&page, "btn_head");
    QVERIFY(RepliesIn());
    QVERIFY(shown_->texts().last() != QStringLiteral("模块创建成功！你可以从开单里面找到它"));
    QVERIFY(!shown_->texts().last().isEmpty());
    // An error message alone isn't enough: no row may have been left behind under the refused
    // title.
    QCOMPARE(env_.sql(QStringLiteral("SELECT COUNT(*) FROM modules WHERE mtitle = '再来一个'")).toInt(), 0);
  }

  void masterDetailStatistics() {
    Json layout = LayoutOf({{"f1", "日期"}, {"f2", "客户"}, {"f3", "运费"}}, 21);
    // Defines all 21 detail columns as hidden, with gorder counted from 0: i = 1 gives txt1 with
    // caption 列1 and gorder 0. Only the two made visible afterwards may be offered as groups and
    // sums.
    for (int i = 1; i <= 21; ++i) {
      const std::string n = "txt" + std::to_string(i);
      layout[n] = Json{{"name", n}, {"caption", "列" + std::to_string(i)}, {"visible", false}, {"gorder", i - 1}};
    }
    layout["txt1"]["caption"] = "商品";
    layout["txt1"]["visible"] = true;
    layout["txt2"]["caption"] = "数量";
    layout["txt2"]["visible"] = true;
    const QString two = env_.addModule(QStringLiteral("two"), layout, QStringLiteral("订货"), QString(),
                                       sysmain->suser + QStringLiteral(","));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // AddTwoBill gives an empty result on failure, so that is ruled out here rather than showing
    // up later as wrong sums.
    QVERIFY(!AddTwoBill(
                 two, {{"f1", today}, {"f2", QStringLiteral("甲")}, {"f3", "5"}},
                 {{{"txt1", QStringLiteral("螺丝")}, {"txt2", "2"}}, {{"txt1", QStringLiteral("螺母")}, {"txt2", "3"}}})
                 .isEmpty());
    // Repeats 螺丝 in a second bill, so its total of 2 + 4 = 6 can only come from adding detail rows
    // across bills.
    QVERIFY(!AddTwoBill(two, {{"f1", today}, {"f2", QStringLiteral("乙")}, {"f3", "1"}},
                        {{{"txt1", QStringLiteral("螺丝")}, {"txt2", "4"}}})
                 .isEmpty());
    sysmain->curmodule = two;
    sysmain->curfname = QStringLiteral("订货");
    TF_xedittwotj page;
    // Com_mselect and Edt_key in this struct belong to the master tab. The detail tab has its own
    // pair, with names ending in 1, while the settings lists and chart controls serve both tabs.
    const StatsControls ui(&page);
    auto* Page_top = Child<QTabWidget>(&page, "Page_top");
    auto* Com_mselect1 = Child<QComboBox>(&page, "Com_mselect1");
    auto* Edt_key1 = Child<QLineEdit>(&page, "Edt_key1");
    page.resize(1100, 700);
    page.show();
    QVERIFY(RepliesIn());
    // Detail tab: detail columns, then header fields, as groups; only detail columns as sums.
    Page_top->setCurrentIndex(1);
    ClickChild(&page, "btn_mselect1");
    QStringList groups, sums;
    for (int i = 0; i < ui.ck_group->count(); ++i) groups << ui.ck_group->item(i)->text();
    for (int i = 0; i < ui.ck_sum->count(); ++i) sums << ui.ck_sum->item(i)->text();
    QCOMPARE(groups, (QStringList{"按日分组", "按月分组", "按年分组", "商品", "数量", "客户", "运费"}));
    QCOMPARE(sums, (QStringList{"商品", "数量"}));
    Item(ui.ck_group, QStringLiteral("商品"))->setCheckState(Qt::Checked);
    Item(ui.ck_sum, QStringLiteral("数量"))->setCheckState(Qt::Checked);
    ui.com_chartx->setCurrentText(QStringLiteral("商品"));
    ui.com_charty->setCurrentText(QStringLiteral("数量"));
    ui.edt_mseltitle->setText(QStringLiteral("按商品"));
    // Saves without a trial run first, so a selection doesn't have to be run before it can be
    // stored.
    ClickChild(&page, "SpeedButton3");
    QVERIFY(RepliesIn());
    QCOMPARE(shown_->texts().last(), QStringLiteral("保存成功！"));
    QVERIFY(ui.edt_mseltitle->text().isEmpty());
    const Json stored = parseJsonLenient(
        toStd(env_.sql(QStringLiteral("SELECT mselect FROM modules WHERE mjzb = ?"), {two}).toString()));
    // The stored value is an object here, with farr for the master tab and sarr for the detail
    // tab, unlike the plain array of the single-table page.
    QCOMPARE(stored["farr"].size(), size_t(0));  // only the detail tab's array changed
    QCOMPARE(stored["sarr"].size(), size_t(1));
    QCOMPARE(Com_mselect1->count(), 2);
    Com_mselect1->setCurrentIndex(1);
    Edt_key1->setText(QStringLiteral("螺"));
    ClickChild(&page, "btn_search1");
    QVERIFY(RepliesIn());
    QCOMPARE(RequestValue(page.lastRequest(), QStringLiteral("s")), QStringLiteral("Xdantwo.getchartsub"));
    QCOMPARE(RequestValue(page.lastRequest(), QStringLiteral("xlike")), QStringLiteral("螺"));
    // Both products contain 螺, so the keyword keeps both: 螺丝 with 2 + 4 = 6 and 螺母 with 3.
    QCOMPARE(page.chartLabels(), (QStringList{"螺丝", "螺母"}));
    QCOMPARE(page.chartValues(), (QList<double>{6, 3}));
    SaveShot(&page, QStringLiteral("modstats_two"));
    // Master tab: header fields only, its own method and box.
    Page_top->setCurrentIndex(0);
    // The selection saved on the detail tab must not count here: the master box has none chosen,
    // so the prompt appears again.
    ClickChild(&page, "btn_search");
    QCOMPARE(shown_->texts().last(), QStringLiteral("请选择统计设置，如果没有先创建"));
    QVERIFY(ui.pnl_ext->isVisible());
    // The list was refilled by the tab change, so the captions are collected afresh.
    groups.clear();
    for (int i = 0; i < ui.ck_group->count(); ++i) groups << ui.ck_group->item(i)->text();
    QCOMPARE(groups, (QStringList{"按日分组", "按月分组", "按年分组", "客户", "运费"}));
    Item(ui.ck_group, QStringLiteral("客户"))->setCheckState(Qt::Checked);
    Item(ui.ck_sum, QStringLiteral("运费"))->setCheckState(Qt::Checked);
    ui.com_chartx->setCurrentText(QStringLiteral("客户"));
    ui.com_charty->setCurrentText(QStringLiteral("运费"));
    ClickChild(&page, "SpeedButton2");
    QVERIFY(RepliesIn());
    QCOMPARE(RequestValue(page.lastRequest(), QStringLiteral("s")), QStringLiteral("Xdantwo.getchart"));
    // The labels follow the order of the service's result and not the order in which the bills
    // were entered, which was 甲 first.
    QCOMPARE(page.chartLabels(), (QStringList{"乙", "甲"}));
    // A tab change closes the query panel and frees both keyword boxes.
    TriggerChild(ui.Edt_key, "Edt_keyButton");
    QVERIFY(ui.Group_search->isVisible() && ui.Edt_key->isReadOnly());
    Page_top->setCurrentIndex(1);
    QVERIFY(!ui.Group_search->isVisible() && !ui.Edt_key->isReadOnly() && !Edt_key1->isReadOnly());
  }

  void masterDetailWithoutSarr() {
    const QString two = env_.addModule(QStringLiteral("two"), Json::object(), QStringLiteral("空"), QString(),
                                       sysmain->suser + QStringLiteral(","));
    sysmain->curmodule = two;
    // A stored value without "sarr" (an older service): both boxes empty, saving refused.
    RawHttpServer older;
    QVERIFY(older.start());
    // farr holds a usable selection while sarr is absent. The master box must stay empty as well,
    // so a half-read value is never offered or written back.
    older.setReply(
        R"({"ret":200,"msg":"","data":{"code":"200","msg":"","mselect":{"farr":[{"title":"a","group":{"f1":"d"},"sum":{},"x":"","y":""}]},"mjson":{}}})");
    const QString keepUrl = sysmain->apiurl;
    sysmain->apiurl = older.url();
    TF_xedittwotj page;
    const StatsControls ui(&page);
    QVERIFY(RepliesIn());
    // The real address is put back once the reply is in. A save that slipped through would then
    // reach the real service and show in the database check below.
    sysmain->apiurl = keepUrl;
    // Proves that the page really loaded from the substitute server, and with a single request.
    QCOMPARE(older.received.size(), 1);
    // A count of 1 is just the entry for no selection.
    QCOMPARE(ui.Com_mselect->count(), 1);
    QCOMPARE(Child<QComboBox>(&page, "Com_mselect1")->count(), 1);
    ui.edt_mseltitle->setText(QStringLiteral("x"));
    AddCheckItemForTest(page);
    const QStringList before = page.lastRequest();
    ClickChild(&page, "SpeedButton3");
    QCOMPARE(shown_->texts().value(0), QStringLiteral("统计设置尚未加载完成，请稍后再试"));
    QVERIFY(RepliesIn());
    // The value the service gave the new module is unchanged, so the refused save wrote nothing.
    QCOMPARE(env_.sql(QStringLiteral("SELECT mselect FROM modules WHERE mjzb = ?"), {two}).toString(),
             QStringLiteral(R"({"farr":[],"sarr":[]})"));
  }

  // One page object is reused for a second module: hiding it, changing sysmain->curmodule and
  // showing it again must reload the columns.
  void statisticsFollowModule() {
    sysmain->curmodule = one_;
    TF_xeditonetj page;
    const StatsControls ui(&page);
    page.show();
    QVERIFY(RepliesIn());
    page.hide();
    sysmain->curmodule = other_;
    page.show();
    QVERIFY(RepliesIn());
    QCOMPARE(page.moduleId(), other_);
    QStringList groups;
    for (int i = 0; i < ui.ck_group->count(); ++i) groups << ui.ck_group->item(i)->text();
    // 客户, 金额 and 备注 of the first module are gone, so the lists are rebuilt and not extended.
    QCOMPARE(groups, (QStringList{"按日分组", "按月分组", "按年分组", "联系人"}));
  }

  void listShowsModule() {
    sysmain->curmodule = one_;
    sysmain->curfname = QStringLiteral("销售登记");
    // Must be stored before the page loads, because the very first request already names the
    // column to total.
    setini->writeString(one_, QStringLiteral("sum"), QStringLiteral("f3"));
    TF_editonelistx page;
    auto* dbg_danf = Child<DataGrid>(&page, "dbg_danf");
    auto* lab_sum = Child<QLabel>(&page, "lab_sum");
    auto* Edt_key = Child<QLineEdit>(&page, "Edt_key");
    page.resize(1200, 600);
    page.show();
    QVERIFY(RepliesIn());
    QCOMPARE(Child<QLabel>(&page, "lab_zt")->text(), QStringLiteral("销售登记"));
    // Order and titles from the layout: by "taborder", equal ones in slot
    // order, then "制单人"; hidden slots and the id column are not shown.
    QCOMPARE(ShownTitles(dbg_danf).mid(0, 5), (QStringList{"日期", "金额", "客户", "备注", "制单人"}));
    QCOMPARE(ShownTitles(dbg_danf).size(), 5);
    // This is the number of pages, not of bills: three bills at two per page make 2.
    QCOMPARE(Child<QLabel>(&page, "lab_count")->text(), QStringLiteral("2"));
    // The total covers all three bills, 10 + 2.5 + 1, although this page of the grid holds only
    // two of them.
    QCOMPARE(lab_sum->text(), QStringLiteral("13.5"));
    QVERIFY(Child<QWidget>(&page, "pnl_issum")->isVisible() && !Child<QLabel>(&page, "lab_issum")->isVisible());
    QCOMPARE(dbg_danf->dataSet()->recordCount(), 2);
    QCOMPARE(RequestValue(page.lastRequest(), QStringLiteral("xsum")), QStringLiteral("f3"));
    QCOMPARE(RequestValue(page.lastRequest(), QStringLiteral("xlike")), QString());
    SaveShot(&page, QStringLiteral("modlist_one"));

    // Paging: the second page keeps total and count of page 1.
    const QStringList first = page.lastRequest();
    // Comparing lastRequest() before and after is how the test shows that nothing was sent.
    ClickChild(&page, "btn_shangyiye");  // on page 1: nothing sent
    ClickChild(&page, "btn_shouye");
    QCOMPARE(page.lastRequest(), first);
    ClickChild(&page, "btn_xiayiye");
    QVERIFY(RepliesIn());
    QCOMPARE(Child<QLabel>(&page, "lab_now")->text(), QStringLiteral("2"));
    // The third bill is alone on the second page.
    QCOMPARE(dbg_danf->dataSet()->recordCount(), 1);
    QCOMPARE(lab_sum->text(), QStringLiteral("13.5"));
    const QStringList before = page.lastRequest();
    ClickChild(&page, "btn_xiayiye");  // the last page: nothing sent
    ClickChild(&page, "btn_weiye");
    QCOMPARE(page.lastRequest(), before);

    // Keyword, trimmed.
    Edt_key->setText(QStringLiteral("  华东 "));
    ClickChild(&page, "btn_search");
    QVERIFY(RepliesIn());
    QCOMPARE(RequestValue(page.lastRequest(), QStringLiteral("xlike")), QStringLiteral("华东"));
    QCOMPARE(ColumnTexts(dbg_danf, QStringLiteral("f2")), QStringList{"华东公司"});
    // The same load twice at once (a double click): the one reply fills it.
    Edt_key->clear();
    ClickChild(&page, "btn_search");
    ClickChild(&page, "btn_search");
    QVERIFY(RepliesIn());
    // The grid held one row from the search before. Still 1 would mean that no reply was used, and
    // 4 that both were appended.
    QCOMPARE(dbg_danf->dataSet()->recordCount(), 2);
  }

  void combinedQuery() {
    sysmain->curmodule = one_;
    TF_editonelistx page;
    auto* Edt_key = Child<QLineEdit>(&page, "Edt_key");
    auto* Group_search = Child<QFrame>(&page, "Group_search");
    auto* Com_akey = Child<QComboBox>(&page, "Com_akey");
    page.show();
    QVERIFY(RepliesIn());
    TriggerChild(Edt_key, "Edt_keyButton");
    QVERIFY(Group_search->isVisible());
    QVERIFY(Edt_key->isReadOnly());
    QStringList fields;
    for (int i = 0; i < Com_akey->count(); ++i) fields << Com_akey->itemText(i);
    // The date field is not offered as a condition. The rest stands in slot order after the
    // prompt, with 制单人 last.
    QCOMPARE(fields, (QStringList{"请选择查询条件", "客户", "金额", "备注", "制单人"}));
    // "查询" while the panel is open only tells the user.
    const QStringList before = page.lastRequest();
    ClickChild(&page, "btn_search");
    QCOMPARE(shown_->texts().value(0), QStringLiteral("高级综合查询，请点下面按钮"));
    QCOMPARE(page.lastRequest(), before);
    Com_akey->setCurrentText(QStringLiteral("金额"));
    Child<QComboBox>(&page, "Com_atype")->setCurrentText(QStringLiteral(">"));
    Child<QLineEdit>(&page, "Edt_avalue")->setText(QStringLiteral("2"));
    Child<QComboBox>(&page, "Com_bkey")->setCurrentText(QStringLiteral("客户"));  // blank value: not used
    ClickChild(&page, "btn_hight");
    QVERIFY(RepliesIn());
    // Field, operator and value are separated by "!*" here, also between field and operator.
    QCOMPARE(RequestValue(page.lastRequest(), QStringLiteral("xkey1")), QStringLiteral("f3!*>!*2"));
    QCOMPARE(RequestValue(page.lastRequest(), QStringLiteral("xkey2")), QString());
    QCOMPARE(RequestValue(page.lastRequest(), QStringLiteral("xlike")), QStringLiteral("<none>"));
    // The amounts 10 and 2.5 match, and both fit on one page.
    QCOMPARE(Child<DataGrid>(&page, "dbg_danf")->dataSet()->recordCount(), 2);
    SaveShot(&page, QStringLiteral("modlist_query"));
    ClickChild(&page, "SpeedButton1");
    QVERIFY(!Group_search->isVisible() && !Edt_key->isReadOnly());
  }

  void totalsColumn() {
    sysmain->curmodule = one_;
    // "0" stands for no total. It is written explicitly because listShowsModule leaves f3 stored
    // for the same module.
    setini->writeString(one_, QStringLiteral("sum"), QStringLiteral("0"));
    TF_editonelistx page;
    auto* pnl_issum = Child<QWidget>(&page, "pnl_issum");
    auto* lab_issum = Child<QLabel>(&page, "lab_issum");
    auto* Com_sum = Child<QComboBox>(&page, "Com_sum");
    page.resize(1000, 600);
    page.show();
    QVERIFY(RepliesIn());
    QVERIFY(!pnl_issum->isVisible() && lab_issum->isVisible());
    QCOMPARE(RequestValue(page.lastRequest(), QStringLiteral("xsum")), QStringLiteral("0"));
    TriggerChild(&page, "Menu_sum");
    QVERIFY(Child<QFrame>(&page, "pnl_sumset")->isVisible());
    QStringList items;
    for (int i = 0; i < Com_sum->count(); ++i) items << Com_sum->itemText(i);
    // These captions follow the layout's order after the entry for no total, so index 2 below is
    // 金액, stored as f3.
    QCOMPARE(items, (QStringList{"暂时不需要合计", "日期", "金额", "客户", "备注"}));
    Com_sum->setCurrentIndex(2);
    ClickChild(&page, "btn_save");
    // Saving also reloads the list, since the total is worked out by the service for the requested
    // column.
    QVERIFY(RepliesIn());
    QCOMPARE(shown_->texts().value(0), QStringLiteral("设置成功！"));
    QCOMPARE(setini->readString(one_, QStringLiteral("sum")), QStringLiteral("f3"));
    QVERIFY(pnl_issum->isVisible() && !lab_issum->isVisible());
    QCOMPARE(Child<QLabel>(&page, "lab_sum")->text(), QStringLiteral("13.5"));
    SaveShot(&page, QStringLiteral("modlist_sum"));
    TriggerChild(&page, "Menu_sum");
    // Going back to the first entry must hide the total again and send "0", not an empty column
    // name.
    Com_sum->setCurrentIndex(0);
    ClickChild(&page, "btn_save");
    QVERIFY(RepliesIn());
    QVERIFY(!pnl_issum->isVisible() && lab_issum->isVisible());
    QCOMPARE(RequestValue(page.lastRequest(), QStringLiteral("xsum")), QStringLiteral("0"));
  }

  void editHandOverAndOwner() {
    sysmain->curmodule = one_;
    sysmain->curfname = QStringLiteral("销售登记");
    TF_editonelistx page;
    auto* dbg_danf = Child<DataGrid>(&page, "dbg_danf");
    page.show();
    QVERIFY(RepliesIn());
    // Narrows the list to the clerk's bill, so row 0 is certain to belong to another user.
    Child<QLineEdit>(&page, "Edt_key")->setText(QStringLiteral("员工客户"));
    ClickChild(&page, "btn_search");
    QVERIFY(RepliesIn());
    QCOMPARE(dbg_danf->dataSet()->recordCount(), 1);
    dbg_danf->selectRow(0);
    // Without "99", another user's bill opens for preview only.
    sysmain->sauth = QStringList{"0", "1", "2"};
    QString f2, saveEnabled, print;
    // Stands in for running the dialog: it reads the editor's state into local variables and
    // closes it as rejected, so no user input is needed and nothing is saved.
    SetModalRunner([&](QDialog* d) {
      auto* ed = qobject_cast<Tf_xeditone*>(d);
      f2 = ed->fieldText(2);
      saveEnabled = Child<QPushButton>(d, "btn_save")->isEnabled() ? "yes" : "no";
      print = Child<QPushButton>(d, "btn_print")->text();
      return int(QDialog::Rejected);
    });
    // Converts the position at x = 5 into the logical column there. The visual order can differ
    // from the logical one, so column 0 can't be assumed to be the first one shown.
    const int shown = dbg_danf->horizontalHeader()->logicalIndexAt(5);
    QTest::mouseDClick(dbg_danf->horizontalHeader()->viewport(), Qt::LeftButton, {},
                       QPoint(5, 5));  // the title row: nothing
    // The runner fills f2, so an empty value shows that no editor was opened.
    QVERIFY(f2.isEmpty());
    DoubleClickCell(dbg_danf, 0, shown);
    QCOMPARE(f2, QStringLiteral("员工客户"));
    // The editor learns which bill to load through the global editid, which must hold the fno of
    // the clicked row.
    QCOMPARE(editid, dbg_danf->dataSet()->text(0, dbg_danf->dataSet()->fieldIndex(QStringLiteral("fno"))));
    QCOMPARE(saveEnabled, QStringLiteral("no"));
    QCOMPARE(print, QStringLiteral("预览打印"));
    QCOMPARE(mobtitle, QStringLiteral("销售登记"));
    // And cannot delete it.
    ClickChild(&page, "btn_del");
    // The delete right "2" is present here, so it is the ownership check that refuses.
    QCOMPARE(shown_->texts().value(0), QStringLiteral("只有管理员才能修改、删除他人记账"));
    // Without "2" the missing right is reported instead, so that check comes before the one on
    // ownership.
    sysmain->sauth = QStringList{"0", "1"};
    shown_->clear();
    ClickChild(&page, "btn_del");
    QCOMPARE(shown_->texts().value(0), QStringLiteral("你没有【删除权限】，请联系您的账本管理员分配权限。"));
    // "0" is the right to add. With only "1" left, a new bill is refused.
    sysmain->sauth = QStringList{"1"};
    shown_->clear();
    ClickChild(&page, "btn_add");
    QCOMPARE(shown_->texts().value(0), QStringLiteral("你没有【增加权限】，请联系您的账本管理员分配权限。"));
    // With "99" the editor may save.
    sysmain->sauth = QStringList{"0", "1", "2", "99"};
    // The row is still selected and the runner still installed, so the button opens the same bill
    // and saveEnabled is overwritten.
    ClickChild(&page, "btn_edit");
    QCOMPARE(saveEnabled, QStringLiteral("yes"));
  }

  void deleteRow() {
    // Uses a bill of its own, so the three shared ones and their total of 13.5 stay intact.
    const QString fno = env_.addBill(
        one_, {{"f1", QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))}, {"f2", QStringLiteral("待删除")}});
    sysmain->curmodule = one_;
    TF_editonelistx page;
    auto* dbg_danf = Child<DataGrid>(&page, "dbg_danf");
    page.show();
    QVERIFY(RepliesIn());
    Child<QLineEdit>(&page, "Edt_key")->setText(QStringLiteral("待删除"));
    ClickChild(&page, "btn_search");
    QVERIFY(RepliesIn());
    QCOMPARE(dbg_danf->dataSet()->recordCount(), 1);
    dbg_danf->selectRow(0);
    ClickChild(&page, "btn_del");
    QVERIFY(RepliesIn());
    // Exactly two messages in this order: the question, which the test set-up answers with yes,
    // then the success.
    QCOMPARE(shown_->texts(), (QStringList{"是否确认删除所选记录？", "删除成功"}));
    QCOMPARE(dbg_danf->dataSet()->recordCount(), 0);
    // The grid could have dropped the row by itself, so the database is asked as well.
    QCOMPARE(env_.sql(QStringLiteral("SELECT COUNT(*) FROM danone_bills WHERE fno = ?"), {fno}).toInt(), 0);
  }

  void followsAnotherModule() {
    sysmain->curmodule = one_;
    TF_editonelistx page;
    auto* dbg_danf = Child<DataGrid>(&page, "dbg_danf");
    page.show();
    QVERIFY(RepliesIn());
    page.hide();
    sysmain->curmodule = other_;
    sysmain->curfname = QStringLiteral("回访");
    page.show();
    QVERIFY(RepliesIn());
    QCOMPARE(page.moduleId(), other_);
    // The new id must also be in the request, not only in the page's own state.
    QCOMPARE(RequestValue(page.lastRequest(), QStringLiteral("fjzb")), other_);
    QCOMPARE(ShownTitles(dbg_danf), (QStringList{"访问日", "联系人", "制单人"}));
    QCOMPARE(ColumnTexts(dbg_danf, QStringLiteral("f4")), QStringList{"王五"});
    // The statistics jump names the module.
    int kind = -1;
    TF_editonelistx::pageOpener = [&](int k, const QString&) { kind = k; };
    ClickChild(&page, "btn_tongji");
    QCOMPARE(kind, 3);
  }

  // A layout without "taborder" lists its columns in slot order, not
  // reversed.
  void columnsWithoutTabOrder() {
    // Built by hand to leave out "taborder". f21 is there because sorting the names as text would
    // put it before f3, while slot order puts it last.
    Json lay = Json::object();
    lay["f1"] = Json{{"caption", "日期"}, {"visible", true}};
    lay["f2"] = Json{{"caption", "单号"}, {"visible", true}};
    lay["f3"] = Json{{"caption", "客户"}, {"visible", true}};
    lay["f21"] = Json{{"caption", "内容"}, {"visible", true}};
    sysmain->curmodule = env_.addModule(QStringLiteral("one"), lay, QStringLiteral("无序"), QString(),
                                        sysmain->suser + QStringLiteral(","));
    sysmain->curfname = QStringLiteral("无序");
    TF_editonelistx page;
    page.resize(1000, 500);
    page.show();
    QVERIFY(RepliesIn());
    QCOMPARE(ShownTitles(Child<DataGrid>(&page, "dbg_danf")), (QStringList{"日期", "单号", "客户", "内容", "制单人"}));
  }
};

// Creates the application object the widgets need and runs the slots. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestModListsPages)
#include "tst_modlists_pages.moc"
