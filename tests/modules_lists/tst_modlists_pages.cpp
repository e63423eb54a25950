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
#include <QToolButton>
#include <QtTest>

#include "MySpButton.h"
#include "data_grid.h"
#include "save_shot.h"
#include "shown_titles.h"
#include "json_dataset.h"
#include "modlists_env.h"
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

QStringList ColumnTexts(DataGrid* g, const QString& field) {
  QStringList out;
  const int c = g->findColumn(field);
  for (int r = 0; r < g->dataSet()->recordCount(); ++r) out << g->cellText(r, c);
  return out;
}

}  // namespace

class TestModListsPages : public QObject {
  Q_OBJECT
  ModulesEnv env_;
  MessageLog* shown_ = nullptr;
  QString one_, other_;

 private slots:
  void initTestCase() {
    QString err;
    QVERIFY2(env_.start(&err), qPrintable(err));
    shown_ = new MessageLog;
    sysmain->perpage = QStringLiteral("2");
    sysmain->dateset = 3;
    one_ = env_.addModule(QStringLiteral("one"),
                          LayoutOf({{"f1", "日期"}, {"f3", "金额"}, {"f2", "客户"}, {"f5", "备注"}}),
                          QStringLiteral("销售登记"), QStringLiteral("销售"), sysmain->suser + QStringLiteral(",clerk01,"));
    other_ = env_.addModule(QStringLiteral("one"), LayoutOf({{"f1", "访问日"}, {"f4", "联系人"}}), QStringLiteral("回访"),
                            QString(), sysmain->suser + QStringLiteral(","));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString clerk = env_.clerk(QStringLiteral("clerk01"), QStringLiteral("0"));
    env_.addBill(one_, {{"f1", today}, {"f2", QStringLiteral("华东公司")}, {"f3", "10"}, {"f5", QStringLiteral("首单")}});
    env_.addBill(one_, {{"f1", today}, {"f2", QStringLiteral("华南公司")}, {"f3", "2.5"}});
    env_.addBill(one_, {{"f1", today}, {"f2", QStringLiteral("员工客户")}, {"f3", "1"}}, clerk);
    env_.addBill(other_, {{"f1", today}, {"f4", QStringLiteral("王五")}});
  }
  void cleanupTestCase() { delete shown_; }
  void init() {
    shown_->clear();
    sysmain->token = env_.adminToken;
    sysmain->sauth = QStringList{"0", "1", "2", "4", "99"};
    xhttp::ResetDuplicateMemory();
    TF_editonelistx::modalRunner = nullptr;
    TF_editonelistx::pageOpener = nullptr;
  }

  static QListWidgetItem* Item(QListWidget* l, const QString& text) {
    for (int i = 0; i < l->count(); ++i)
      if (l->item(i)->text() == text) return l->item(i);
    return nullptr;
  }
  static void AddCheckItemForTest(TF_xeditonetj& p) {
    auto* it = new QListWidgetItem(QStringLiteral("按日分组"), p.ck_group);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Checked);
  }
  static QStringList GridRows(TStringGrid* g) {
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) out << g->rowTexts(r).join(QLatin1Char('|'));
    return out;
  }

  void statisticsPage() {
    sysmain->curmodule = one_;
    sysmain->curfname = QStringLiteral("销售登记");
    env_.sql(QStringLiteral("UPDATE modules SET mselect = '[]' WHERE mjzb = ?"), {one_});
    TF_xeditonetj page;
    page.resize(1100, 650);
    page.show();
    QVERIFY(RepliesIn());
    QCOMPARE(page.lab_zt->text(), QStringLiteral("销售登记"));
    QStringList groups;
    for (int i = 0; i < page.ck_group->count(); ++i) groups << page.ck_group->item(i)->text();
    QCOMPARE(groups, (QStringList{"按日分组", "按月分组", "按年分组", "客户", "金额", "备注"}));
    QCOMPARE(page.ck_sum->count(), 3);
    // Nothing saved yet: running asks for a selection and opens the settings.
    page.btn_searchClick();
    QCOMPARE(shown_->texts().value(0), QStringLiteral("请选择统计设置，如果没有先创建"));
    QVERIFY(page.pnl_ext->isVisible());
    shown_->clear();
    // No group: refused.
    page.SpeedButton2Click();
    QCOMPARE(shown_->texts().value(0), QStringLiteral("请至少选择一项分组列！"));
    // Checking 金额 as a sum unchecks it as a group.
    Item(page.ck_group, QStringLiteral("金额"))->setCheckState(Qt::Checked);
    Item(page.ck_sum, QStringLiteral("金额"))->setCheckState(Qt::Checked);
    QCOMPARE(Item(page.ck_group, QStringLiteral("金额"))->checkState(), Qt::Unchecked);
    Item(page.ck_group, QStringLiteral("按月分组"))->setCheckState(Qt::Checked);
    Item(page.ck_group, QStringLiteral("客户"))->setCheckState(Qt::Checked);
    QCOMPARE(page.com_chartx->count(), 3);
    page.com_chartx->setCurrentText(QStringLiteral("客户"));
    page.com_charty->setCurrentText(QStringLiteral("金额"));
    page.edt_mseltitle->setText(QStringLiteral("按客户"));
    QTest::mouseClick(page.SpeedButton2, Qt::LeftButton);
    QVERIFY(RepliesIn());
    QCOMPARE(RequestValue(page.lastRequest, QStringLiteral("xgroup")),
             QStringLiteral("{\"title\":\"按客户\",\"group\":{\"DATE_FORMAT(f1,'%Y-%m')\":\"按月分组\",\"f2\":\"客户\"},"
                            "\"sum\":{\"f3\":\"金额\"},\"x\":\"客户\",\"y\":\"金额\"}"));
    const QString ym = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
    QCOMPARE(GridRows(page.grid_chart), (QStringList{"按月分组|客户|金额", ym + "|华东公司|10", ym + "|华南公司|2.5",
                                                     ym + "|员工客户|1"}));
    QCOMPARE(page.chartLabels(), (QStringList{"华东公司", "华南公司", "员工客户"}));
    QCOMPARE(page.chartValues(), (QList<double>{10, 2.5, 1}));
    // Save: the whole list goes to the service and the box lists it after the prompt.
    QTest::mouseClick(page.SpeedButton3, Qt::LeftButton);
    QVERIFY(RepliesIn());
    QCOMPARE(shown_->texts().last(), QStringLiteral("保存成功！"));
    QVERIFY(!page.pnl_ext->isVisible());
    QCOMPARE(page.Com_mselect->count(), 2);
    QCOMPARE(page.Com_mselect->itemText(1), QStringLiteral("按客户"));
    const Json stored = parseJsonLenient(
        toStd(env_.sql(QStringLiteral("SELECT mselect FROM modules WHERE mjzb = ?"), {one_}).toString()));
    QCOMPARE(stored.size(), size_t(1));
    QCOMPARE(JsonValueAsText(stored[0], "y"), QStringLiteral("金额"));
    // Running the saved one from the box; the chart tab shows the bars.
    page.Com_mselect->setCurrentIndex(1);
    QCOMPARE(setini->readInteger(one_, QStringLiteral("tjsel")), 1);
    page.Edt_key->setText(QStringLiteral("华"));
    QTest::mouseClick(page.btn_search, Qt::LeftButton);
    QVERIFY(RepliesIn());
    QCOMPARE(RequestValue(page.lastRequest, QStringLiteral("xlike")), QStringLiteral("华"));
    QCOMPARE(page.chartLabels(), (QStringList{"华东公司", "华南公司"}));
    page.PageControl1->setCurrentIndex(0);
    SaveShot(&page, QStringLiteral("modstats_chart"));
    page.PageControl1->setCurrentIndex(1);
    SaveShot(&page, QStringLiteral("modstats_grid"));
    // A run that matches nothing shows an empty result, not the last one.
    page.Edt_key->setText(QStringLiteral("无此客户"));
    QTest::mouseClick(page.btn_search, Qt::LeftButton);
    QVERIFY(RepliesIn());
    QCOMPARE(page.grid_chart->rowCount(), page.grid_chart->fixedRows());
    for (int c = 0; c < page.grid_chart->colCount(); ++c) QCOMPARE(page.grid_chart->cell(c, 0), QString());
    QVERIFY(page.chartLabels().isEmpty());
    page.Edt_key->setText(QStringLiteral("华"));
    // Combined query in the statistics form (no "!*" between field and operator).
    page.Edt_keyButtonClick();
    page.btn_searchClick();
    QCOMPARE(shown_->texts().last(), QStringLiteral("高级查询时，请点下面按钮"));
    page.Com_akey->setCurrentText(QStringLiteral("金额"));
    page.Com_atype->setCurrentText(QStringLiteral(">"));
    page.Edt_avalue->setText(QStringLiteral("2"));
    page.btn_hightClick();
    QVERIFY(RepliesIn());
    QCOMPARE(RequestValue(page.lastRequest, QStringLiteral("xkey1")), QStringLiteral("f3>!*2"));
    QCOMPARE(RequestValue(page.lastRequest, QStringLiteral("xlike")), QStringLiteral("<none>"));
    QCOMPARE(page.chartLabels(), (QStringList{"华东公司", "华南公司"}));
    page.SpeedButton1Click();
    // The delete mark removes the selection on the service too.
    page.DeleteSelection(1);
    QVERIFY(RepliesIn());
    QCOMPARE(shown_->texts().last(), QStringLiteral("删除成功！"));
    QCOMPARE(page.Com_mselect->count(), 1);
    QCOMPARE(env_.sql(QStringLiteral("SELECT mselect FROM modules WHERE mjzb = ?"), {one_}).toString(), QStringLiteral("[]"));
  }

  void galleryCardsPerRow_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("cards");
    for (auto [w, n] : std::vector<std::pair<int, int>>{{1000, 3}, {1001, 4}, {1500, 4}, {1600, 4}, {1601, 5}, {2000, 5}, {2001, 6}})
      QTest::newRow(qPrintable(QString::number(w))) << w << n;
  }
  void galleryCardsPerRow() {
    QFETCH(int, width);
    QFETCH(int, cards);
    QCOMPARE(TF_moblist::CardsPerRow(width), cards);
  }

  void galleryListAndCopy() {
    sysmain->moburl = env_.svc.url() + QStringLiteral("mobimg");
    const qint64 foreign = env_.accountId() + 5000;
    const QString a = env_.addModule(QStringLiteral("one"), LayoutOf({{"f1", "日期"}}), QStringLiteral("库存盘点"),
                                     QStringLiteral("仓库"), QStringLiteral("x,"), true, foreign);
    const QString b = env_.addModule(QStringLiteral("two"), Json::object(), QStringLiteral("采购订单"),
                                     QStringLiteral("采购"), QStringLiteral("x,"), true, foreign);
    const QString c = env_.addModule(QStringLiteral("one"), Json::object(), QStringLiteral("入库检验"),
                                     QStringLiteral("仓库"), QStringLiteral("x,"), true, foreign);
    env_.sql(QStringLiteral("UPDATE modules SET murl = '' WHERE mjzb = ?"), {c});
    TF_moblist page;
    page.resize(1500, 800);
    page.show();
    QVERIFY(RepliesIn());
    QCOMPARE(page.cardIds(), (QStringList{a, b, c}));
    QCOMPARE(page.categoryLinks(), (QStringList{"仓库", "采购"}));  // one link per category, sorted
    QCOMPARE(page.users(), QStringList{sysmain->suser});
    QVERIFY(!page.btn_delset->isVisible());  // not the publisher
    QCOMPARE(page.card(a)->width(), qRound(double(page.scr_mob->width() - 24) / 4) - 24);
    page.CategoryClick(QStringLiteral("采购"));
    page.CategoryClick(QStringLiteral("仓库"));
    QVERIFY(page.card(a)->isVisible() && !page.card(b)->isVisible() && page.card(c)->isVisible());
    page.CategoryClick(QStringLiteral("全部分类"));
    QVERIFY(page.card(b)->isVisible());
    SaveShot(&page, QStringLiteral("gallery"));
    // The arrows scroll the category bar by 49 pixels, never beyond its start.
    auto* leftArrow = page.findChild<QToolButton*>(QStringLiteral("Image2"));
    auto* rightArrow = page.findChild<QToolButton*>(QStringLiteral("Image3"));
    QVERIFY(leftArrow && rightArrow && leftArrow->isVisible());
    const QRect bar = page.pnl_dong->geometry();
    QCOMPARE(bar.x(), 0);
    QTest::mouseClick(rightArrow, Qt::LeftButton);
    QCOMPARE(page.pnl_dong->geometry(), bar);
    QTest::mouseClick(leftArrow, Qt::LeftButton);
    QCOMPARE(page.pnl_dong->x(), -49);
    QCOMPARE(page.pnl_dong->width(), bar.width() + 49);
    QCOMPARE(page.pnl_dong->geometry().right(), bar.right());
    QTest::mouseClick(rightArrow, Qt::LeftButton);
    QCOMPARE(page.pnl_dong->geometry(), bar);
    // Cards draw their own rounded outline: no jagged mask.
    QVERIFY(page.card(a)->mask().isEmpty());
    // Preview: the introduction button only with an address.
    page.yulanClick(c);
    QCOMPARE(sysmain->curmodule, c);
    QVERIFY(page.pnl_pop->isVisible() && !page.btn_xurl->isVisible());
    page.yulanClick(a);
    QVERIFY(page.btn_xurl->isVisible());
    QString opened;
    TF_moblist::urlOpener = [&](const QString& u) { opened = u; };
    page.btn_xurlClick();
    QCOMPARE(opened, QStringLiteral("https://example.com/") + a);
    // Copy: the logged-in user is proposed as administrator.
    page.downClick(a);
    QVERIFY(page.pnl_add->isVisible());
    QCOMPARE(page.edt_mobadmin->currentText(), sysmain->suser);
    page.btn_headClick();
    QCOMPARE(shown_->texts().value(0), QStringLiteral("请填写模块名称！"));
    page.edt_mobtitle->setText(QStringLiteral("我的盘点"));
    page.edt_mobclass->setCurrentText(QStringLiteral("仓库"));
    page.edt_mobuser->item(0)->setCheckState(Qt::Checked);
    int kind = -1;
    TF_moblist::pageOpener = [&](int k, const QString&) { kind = k; };
    SaveShot(&page, QStringLiteral("gallery_copy"));
    QTest::mouseClick(page.btn_head, Qt::LeftButton);
    QVERIFY(RepliesIn());
    QCOMPARE(shown_->texts().last(), QStringLiteral("模块创建成功！你可以从开单里面找到它"));
    QCOMPARE(kind, 0);
    QVERIFY(!page.pnl_add->isVisible());
    QCOMPARE(env_.sql(QStringLiteral("SELECT mjson FROM modules WHERE account_id = ? AND mtitle = '我的盘点'"), {env_.accountId()})
                 .toString(),
             dumpJsonQ(LayoutOf({{"f1", "日期"}})));
    TF_moblist::urlOpener = nullptr;
    TF_moblist::pageOpener = nullptr;
    // A copy the service refuses shows the service's message, not success.
    page.downClick(a);
    sysmain->sauth = QStringList{"0"};
    sysmain->token = env_.clerk(sysmain->suser, QStringLiteral("0"));
    page.edt_mobtitle->setText(QStringLiteral("再来一个"));
    page.btn_headClick();
    QVERIFY(RepliesIn());
    QVERIFY(shown_->texts().last() != QStringLiteral("模块创建成功！你可以从开单里面找到它"));
    QVERIFY(!shown_->texts().last().isEmpty());
    QCOMPARE(env_.sql(QStringLiteral("SELECT COUNT(*) FROM modules WHERE mtitle = '再来一个'")).toInt(), 0);
  }

  void masterDetailStatistics() {
    Json layout = LayoutOf({{"f1", "日期"}, {"f2", "客户"}, {"f3", "运费"}}, 21);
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
    QVERIFY(!AddTwoBill(two, {{"f1", today}, {"f2", QStringLiteral("甲")}, {"f3", "5"}},
                        {{{"txt1", QStringLiteral("螺丝")}, {"txt2", "2"}}, {{"txt1", QStringLiteral("螺母")}, {"txt2", "3"}}})
                 .isEmpty());
    QVERIFY(!AddTwoBill(two, {{"f1", today}, {"f2", QStringLiteral("乙")}, {"f3", "1"}}, {{{"txt1", QStringLiteral("螺丝")}, {"txt2", "4"}}})
                 .isEmpty());
    sysmain->curmodule = two;
    sysmain->curfname = QStringLiteral("订货");
    TF_xedittwotj page;
    page.resize(1100, 700);
    page.show();
    QVERIFY(RepliesIn());
    // Detail tab: detail columns, then header fields, as groups; only detail columns as sums.
    page.Page_top->setCurrentIndex(1);
    page.btn_mselect1Click();
    QStringList groups, sums;
    for (int i = 0; i < page.ck_group->count(); ++i) groups << page.ck_group->item(i)->text();
    for (int i = 0; i < page.ck_sum->count(); ++i) sums << page.ck_sum->item(i)->text();
    QCOMPARE(groups, (QStringList{"按日分组", "按月分组", "按年分组", "商品", "数量", "客户", "运费"}));
    QCOMPARE(sums, (QStringList{"商品", "数量"}));
    Item(page.ck_group, QStringLiteral("商品"))->setCheckState(Qt::Checked);
    Item(page.ck_sum, QStringLiteral("数量"))->setCheckState(Qt::Checked);
    page.com_chartx->setCurrentText(QStringLiteral("商品"));
    page.com_charty->setCurrentText(QStringLiteral("数量"));
    page.edt_mseltitle->setText(QStringLiteral("按商品"));
    page.SpeedButton3Click();
    QVERIFY(RepliesIn());
    QCOMPARE(shown_->texts().last(), QStringLiteral("保存成功！"));
    QVERIFY(page.edt_mseltitle->text().isEmpty());
    const Json stored = parseJsonLenient(
        toStd(env_.sql(QStringLiteral("SELECT mselect FROM modules WHERE mjzb = ?"), {two}).toString()));
    QCOMPARE(stored["farr"].size(), size_t(0));  // only the detail tab's array changed
    QCOMPARE(stored["sarr"].size(), size_t(1));
    QCOMPARE(page.Com_mselect1->count(), 2);
    page.Com_mselect1->setCurrentIndex(1);
    page.Edt_key1->setText(QStringLiteral("螺"));
    QTest::mouseClick(page.btn_search1, Qt::LeftButton);
    QVERIFY(RepliesIn());
    QCOMPARE(RequestValue(page.lastRequest, QStringLiteral("s")), QStringLiteral("Xdantwo.getchartsub"));
    QCOMPARE(RequestValue(page.lastRequest, QStringLiteral("xlike")), QStringLiteral("螺"));
    QCOMPARE(page.chartLabels(), (QStringList{"螺丝", "螺母"}));
    QCOMPARE(page.chartValues(), (QList<double>{6, 3}));
    SaveShot(&page, QStringLiteral("modstats_two"));
    // Master tab: header fields only, its own method and box.
    page.Page_top->setCurrentIndex(0);
    page.btn_searchClick();
    QCOMPARE(shown_->texts().last(), QStringLiteral("请选择统计设置，如果没有先创建"));
    QVERIFY(page.pnl_ext->isVisible());
    groups.clear();
    for (int i = 0; i < page.ck_group->count(); ++i) groups << page.ck_group->item(i)->text();
    QCOMPARE(groups, (QStringList{"按日分组", "按月分组", "按年分组", "客户", "运费"}));
    Item(page.ck_group, QStringLiteral("客户"))->setCheckState(Qt::Checked);
    Item(page.ck_sum, QStringLiteral("运费"))->setCheckState(Qt::Checked);
    page.com_chartx->setCurrentText(QStringLiteral("客户"));
    page.com_charty->setCurrentText(QStringLiteral("运费"));
    page.SpeedButton2Click();
    QVERIFY(RepliesIn());
    QCOMPARE(RequestValue(page.lastRequest, QStringLiteral("s")), QStringLiteral("Xdantwo.getchart"));
    QCOMPARE(page.chartLabels(), (QStringList{"乙", "甲"}));
    // A tab change closes the query panel and frees both keyword boxes.
    page.Edt_keyButtonClick();
    QVERIFY(page.Group_search->isVisible() && page.Edt_key->isReadOnly());
    page.Page_top->setCurrentIndex(1);
    QVERIFY(!page.Group_search->isVisible() && !page.Edt_key->isReadOnly() && !page.Edt_key1->isReadOnly());
  }

  void masterDetailWithoutSarr() {
    const QString two = env_.addModule(QStringLiteral("two"), Json::object(), QStringLiteral("空"), QString(),
                                       sysmain->suser + QStringLiteral(","));
    sysmain->curmodule = two;
    TF_xedittwotj page;
    QVERIFY(RepliesIn());
    // A stored value without "sarr" (an older service): both boxes empty, saving refused.
    page.SelectionsReply(QStringLiteral(R"({"ret":200,"msg":"","data":{"code":"200","msg":"","mselect":{"farr":[{"title":"a","group":{"f1":"d"},"sum":{},"x":"","y":""}]},"mjson":{}}})"));
    QCOMPARE(page.Com_mselect->count(), 1);
    QCOMPARE(page.Com_mselect1->count(), 1);
    page.edt_mseltitle->setText(QStringLiteral("x"));
    AddCheckItemForTest(page);
    const QStringList before = page.lastRequest;
    page.SpeedButton3Click();
    QCOMPARE(shown_->texts().value(0), QStringLiteral("统计设置尚未加载完成，请稍后再试"));
    QVERIFY(RepliesIn());
    QCOMPARE(env_.sql(QStringLiteral("SELECT mselect FROM modules WHERE mjzb = ?"), {two}).toString(),
             QStringLiteral(R"({"farr":[],"sarr":[]})"));
  }

  void statisticsFollowModule() {
    sysmain->curmodule = one_;
    TF_xeditonetj page;
    page.show();
    QVERIFY(RepliesIn());
    page.hide();
    sysmain->curmodule = other_;
    page.show();
    QVERIFY(RepliesIn());
    QCOMPARE(page.moduleId(), other_);
    QStringList groups;
    for (int i = 0; i < page.ck_group->count(); ++i) groups << page.ck_group->item(i)->text();
    QCOMPARE(groups, (QStringList{"按日分组", "按月分组", "按年分组", "联系人"}));
  }

  void listShowsModule() {
    sysmain->curmodule = one_;
    sysmain->curfname = QStringLiteral("销售登记");
    setini->writeString(one_, QStringLiteral("sum"), QStringLiteral("f3"));
    TF_editonelistx page;
    page.resize(1200, 600);
    page.show();
    QVERIFY(RepliesIn());
    QCOMPARE(page.lab_zt->text(), QStringLiteral("销售登记"));
    // Order and titles from the layout: by "taborder", equal ones in slot
    // order, then "制单人"; hidden slots and the id column are not shown.
    QCOMPARE(ShownTitles(page.dbg_danf).mid(0, 5), (QStringList{"日期", "金额", "客户", "备注", "制单人"}));
    QCOMPARE(ShownTitles(page.dbg_danf).size(), 5);
    QCOMPARE(page.lab_count->text(), QStringLiteral("2"));
    QCOMPARE(page.lab_sum->text(), QStringLiteral("13.5"));
    QVERIFY(page.pnl_issum->isVisible() && !page.lab_issum->isVisible());
    QCOMPARE(page.cds_danf->recordCount(), 2);
    QCOMPARE(RequestValue(page.lastRequest, QStringLiteral("xsum")), QStringLiteral("f3"));
    QCOMPARE(RequestValue(page.lastRequest, QStringLiteral("xlike")), QString());
    SaveShot(&page, QStringLiteral("modlist_one"));

    // Paging: the second page keeps total and count of page 1.
    const QStringList first = page.lastRequest;
    page.btn_shangyiyeClick();  // on page 1: nothing sent
    page.btn_shouyeClick();
    QCOMPARE(page.lastRequest, first);
    QTest::mouseClick(page.btn_xiayiye, Qt::LeftButton);
    QVERIFY(RepliesIn());
    QCOMPARE(page.lab_now->text(), QStringLiteral("2"));
    QCOMPARE(page.cds_danf->recordCount(), 1);
    QCOMPARE(page.lab_sum->text(), QStringLiteral("13.5"));
    const QStringList before = page.lastRequest;
    page.btn_xiayiyeClick();  // the last page: nothing sent
    page.btn_weiyeClick();
    QCOMPARE(page.lastRequest, before);

    // Keyword, trimmed.
    page.Edt_key->setText(QStringLiteral("  华东 "));
    QTest::mouseClick(page.btn_search, Qt::LeftButton);
    QVERIFY(RepliesIn());
    QCOMPARE(RequestValue(page.lastRequest, QStringLiteral("xlike")), QStringLiteral("华东"));
    QCOMPARE(ColumnTexts(page.dbg_danf, QStringLiteral("f2")), QStringList{"华东公司"});
    // The same load twice at once (a double click): the one reply fills it.
    page.Edt_key->clear();
    page.btn_searchClick();
    page.btn_searchClick();
    QVERIFY(RepliesIn());
    QCOMPARE(page.cds_danf->recordCount(), 2);
  }

  void combinedQuery() {
    sysmain->curmodule = one_;
    TF_editonelistx page;
    page.show();
    QVERIFY(RepliesIn());
    page.Edt_keyButtonClick();
    QVERIFY(page.Group_search->isVisible());
    QVERIFY(page.Edt_key->isReadOnly());
    QStringList fields;
    for (int i = 0; i < page.Com_akey->count(); ++i) fields << page.Com_akey->itemText(i);
    QCOMPARE(fields, (QStringList{"请选择查询条件", "客户", "金额", "备注", "制单人"}));
    // "查询" while the panel is open only tells the user.
    const QStringList before = page.lastRequest;
    page.btn_searchClick();
    QCOMPARE(shown_->texts().value(0), QStringLiteral("高级综合查询，请点下面按钮"));
    QCOMPARE(page.lastRequest, before);
    page.Com_akey->setCurrentText(QStringLiteral("金额"));
    page.Com_atype->setCurrentText(QStringLiteral(">"));
    page.Edt_avalue->setText(QStringLiteral("2"));
    page.Com_bkey->setCurrentText(QStringLiteral("客户"));  // blank value: not used
    QTest::mouseClick(page.btn_hight, Qt::LeftButton);
    QVERIFY(RepliesIn());
    QCOMPARE(RequestValue(page.lastRequest, QStringLiteral("xkey1")), QStringLiteral("f3!*>!*2"));
    QCOMPARE(RequestValue(page.lastRequest, QStringLiteral("xkey2")), QString());
    QCOMPARE(RequestValue(page.lastRequest, QStringLiteral("xlike")), QStringLiteral("<none>"));
    QCOMPARE(page.cds_danf->recordCount(), 2);
    SaveShot(&page, QStringLiteral("modlist_query"));
    page.SpeedButton1Click();
    QVERIFY(!page.Group_search->isVisible() && !page.Edt_key->isReadOnly());
  }

  void totalsColumn() {
    sysmain->curmodule = one_;
    setini->writeString(one_, QStringLiteral("sum"), QStringLiteral("0"));
    TF_editonelistx page;
    page.resize(1000, 600);
    page.show();
    QVERIFY(RepliesIn());
    QVERIFY(!page.pnl_issum->isVisible() && page.lab_issum->isVisible());
    QCOMPARE(RequestValue(page.lastRequest, QStringLiteral("xsum")), QStringLiteral("0"));
    page.Menu_sumClick();
    QVERIFY(page.pnl_sumset->isVisible());
    QStringList items;
    for (int i = 0; i < page.Com_sum->count(); ++i) items << page.Com_sum->itemText(i);
    QCOMPARE(items, (QStringList{"暂时不需要合计", "日期", "金额", "客户", "备注"}));
    page.Com_sum->setCurrentIndex(2);
    QTest::mouseClick(page.btn_saveSum, Qt::LeftButton);
    QVERIFY(RepliesIn());
    QCOMPARE(shown_->texts().value(0), QStringLiteral("设置成功！"));
    QCOMPARE(setini->readString(one_, QStringLiteral("sum")), QStringLiteral("f3"));
    QVERIFY(page.pnl_issum->isVisible() && !page.lab_issum->isVisible());
    QCOMPARE(page.lab_sum->text(), QStringLiteral("13.5"));
    SaveShot(&page, QStringLiteral("modlist_sum"));
    page.Com_sum->setCurrentIndex(0);
    page.btn_saveClick();
    QVERIFY(RepliesIn());
    QVERIFY(!page.pnl_issum->isVisible() && page.lab_issum->isVisible());
    QCOMPARE(RequestValue(page.lastRequest, QStringLiteral("xsum")), QStringLiteral("0"));
  }

  void editHandOverAndOwner() {
    sysmain->curmodule = one_;
    sysmain->curfname = QStringLiteral("销售登记");
    TF_editonelistx page;
    page.show();
    QVERIFY(RepliesIn());
    page.Edt_key->setText(QStringLiteral("员工客户"));
    page.btn_searchClick();
    QVERIFY(RepliesIn());
    QCOMPARE(page.cds_danf->recordCount(), 1);
    page.cds_danf->setRecNo(0);
    // Without "99", another user's bill opens for preview only.
    sysmain->sauth = QStringList{"0", "1", "2"};
    QString f2, saveEnabled, print;
    TF_editonelistx::modalRunner = [&](QDialog* d) {
      auto* ed = qobject_cast<Tf_xeditone*>(d);
      f2 = ed->fieldText(2);
      saveEnabled = d->findChild<QPushButton*>(QStringLiteral("btn_save"))->isEnabled() ? "yes" : "no";
      print = d->findChild<QPushButton*>(QStringLiteral("btn_print"))->text();
      return int(QDialog::Rejected);
    };
    page.gridDoubleClick(20);  // on the title row: nothing
    QVERIFY(f2.isEmpty());
    page.gridDoubleClick(60);
    QCOMPARE(f2, QStringLiteral("员工客户"));
    QCOMPARE(editid, page.cds_danf->text(0, page.cds_danf->fieldIndex(QStringLiteral("fno"))));
    QCOMPARE(saveEnabled, QStringLiteral("no"));
    QCOMPARE(print, QStringLiteral("预览打印"));
    QCOMPARE(mobtitle, QStringLiteral("销售登记"));
    // And cannot delete it.
    page.btn_delClick();
    QCOMPARE(shown_->texts().value(0), QStringLiteral("只有管理员才能修改、删除他人记账"));
    sysmain->sauth = QStringList{"0", "1"};
    shown_->clear();
    page.btn_delClick();
    QCOMPARE(shown_->texts().value(0), QStringLiteral("你没有【删除权限】，请联系您的账本管理员分配权限。"));
    sysmain->sauth = QStringList{"1"};
    shown_->clear();
    page.btn_addClick();
    QCOMPARE(shown_->texts().value(0), QStringLiteral("你没有【增加权限】，请联系您的账本管理员分配权限。"));
    // With "99" the editor may save.
    sysmain->sauth = QStringList{"0", "1", "2", "99"};
    page.btn_editClick();
    QCOMPARE(saveEnabled, QStringLiteral("yes"));
  }

  void deleteRow() {
    const QString fno = env_.addBill(one_, {{"f1", QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))},
                                            {"f2", QStringLiteral("待删除")}});
    sysmain->curmodule = one_;
    TF_editonelistx page;
    page.show();
    QVERIFY(RepliesIn());
    page.Edt_key->setText(QStringLiteral("待删除"));
    page.btn_searchClick();
    QVERIFY(RepliesIn());
    QCOMPARE(page.cds_danf->recordCount(), 1);
    page.cds_danf->setRecNo(0);
    QTest::mouseClick(page.btn_del, Qt::LeftButton);
    QVERIFY(RepliesIn());
    QCOMPARE(shown_->texts(), (QStringList{"是否确认删除所选记录？", "删除成功"}));
    QCOMPARE(page.cds_danf->recordCount(), 0);
    QCOMPARE(env_.sql(QStringLiteral("SELECT COUNT(*) FROM danone_bills WHERE fno = ?"), {fno}).toInt(), 0);
  }

  void followsAnotherModule() {
    sysmain->curmodule = one_;
    TF_editonelistx page;
    page.show();
    QVERIFY(RepliesIn());
    page.hide();
    sysmain->curmodule = other_;
    sysmain->curfname = QStringLiteral("回访");
    page.show();
    QVERIFY(RepliesIn());
    QCOMPARE(page.moduleId(), other_);
    QCOMPARE(RequestValue(page.lastRequest, QStringLiteral("fjzb")), other_);
    QCOMPARE(ShownTitles(page.dbg_danf), (QStringList{"访问日", "联系人", "制单人"}));
    QCOMPARE(ColumnTexts(page.dbg_danf, QStringLiteral("f4")), QStringList{"王五"});
    // The statistics jump names the module.
    int kind = -1;
    TF_editonelistx::pageOpener = [&](int k, const QString&) { kind = k; };
    QTest::mouseClick(page.btn_tongji, Qt::LeftButton);
    QCOMPARE(kind, 3);
  }

  // A layout without "taborder" lists its columns in slot order, not
  // reversed.
  void columnsWithoutTabOrder() {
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
    QCOMPARE(ShownTitles(page.dbg_danf), (QStringList{"日期", "单号", "客户", "内容", "制单人"}));
  }
};

QTEST_MAIN(TestModListsPages)
#include "tst_modlists_pages.moc"
