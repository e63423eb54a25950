// The master/detail bill list offscreen against the local service.
#include <QHeaderView>
#include <QLabel>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "../modules/module_env.h"
#include "dialog_place.h"
#include "data_grid.h"
#include "json_dataset.h"
#include "MySpButton.h"
#include "click.h"
#include "string_grid.h"
#include "u_xedittwo.h"
#include "u_xedittwolist.h"

// Takes the bill list page through paging, searching, the detail panel, editing, deleting and the
// totals column. initTestCase stores five bills, where bill i is dated the i-th of the current
// month and has i rows, and the expected counts come from that. The long test keeps one page open,
// so each step starts from the list the step before left behind. Replies arrive asynchronously and
// are waited for before the widgets are read, while lastRequest shows what was sent, or that a
// click sent nothing new.
class TstTwoList : public QObject {
  Q_OBJECT
  ModuleEnv env;
  QString mod;

  // Stores a bill through the service without any window and returns its number as text;
  // initTestCase takes an empty result as a failure. Each row gets its own product name and a
  // quantity of 1.
  QString insert(const QString& f1, const QString& f2, int rows) {
    Json lines = Json::array();
    for (int i = 0; i < rows; ++i) lines.push_back(Json{{"txt1", toStd(QStringLiteral("品%1").arg(i))}, {"txt2", "1"}});
    const Json r =
        env.call({"s=Xdantwo.daninsert", "fjzb=" + mod, "fname=x", "isprint=no", "id=0",
                  "jdataf=" + dumpJsonQ(Json{{"f1", toStd(f1)}, {"f2", toStd(f2)}}), "jdatas=" + dumpJsonQ(lines)});
    return JsonValueAsText(r["data"], "fno");
  }

 private slots:
  void initTestCase() {
    QString err;
    QVERIFY2(env.start(QStringLiteral("twolist01"), &err), qPrintable(err));
    // Only f1 and f2 are set up as header slots, so the list must hide f3 and the totals box can
    // offer just these two.
    mod = env.newModule(QStringLiteral("报价单"), QStringLiteral("two"), QString(),
                        QStringLiteral("{\"f1\":{\"caption\":\"日期\",\"visible\":true,\"taborder\":1},"
                                       "\"f2\":{\"caption\":\"单号\",\"visible\":true,\"taborder\":2},"
                                       "\"txt1\":{\"caption\":\"商品\",\"visible\":true,\"gorder\":0},"
                                       "\"txt2\":{\"caption\":\"数量\",\"visible\":true,\"gorder\":1}}"));
    const QDate d = QDate::currentDate();
    // Every month has days 1 to 5, so the dates are valid whenever the test runs. NO5 is the
    // newest and has five rows.
    for (int i = 1; i <= 5; ++i)
      QVERIFY(!insert(QDate(d.year(), d.month(), i).toString(QStringLiteral("yyyy-MM-dd")),
                      QStringLiteral("NO%1").arg(i), i)
                   .isEmpty());
  }

  void detailPanelHeight() {
    // Two rows of height 30 add 70 to the 105 of an empty panel, which is 35 a row.
    QCOMPARE(TF_xedittwolist::DetailPanelHeight(2, 30), 175);
    QCOMPARE(TF_xedittwolist::DetailPanelHeight(0, 30), 105);
    QCOMPARE(TF_xedittwolist::DetailPanelHeight(0, 5), 50);
  }

  void pagingDetailEditDelete() {
    MessageLog log;
    // The page works from these globals, so they are set before it is built.
    sysmain->curmodule = mod;
    sysmain->curfname = QStringLiteral("报价单");
    sysmain->perpage = QStringLiteral("2");
    sysmain->dateset = 3;
    TF_xedittwolist page;
    page.resize(1100, 650);
    page.show();
    QVERIFY(RepliesIn());
    auto* grid = Child<DataGrid>(&page, "dbg_danf");
    auto* rows = Child<DataGrid>(&page, "dbg_dans");
    // Five bills at two to a page make three pages; the last one holds a single bill.
    QCOMPARE(Child<QLabel>(&page, "lab_count")->text(), QStringLiteral("3"));
    QCOMPARE(grid->dataSet()->recordCount(), 2);
    QCOMPARE(grid->gridColumn(grid->findColumn(QStringLiteral("f2"))).title, QStringLiteral("单号"));
    QVERIFY(!grid->isColumnVisible(grid->findColumn(QStringLiteral("f3"))));
    ClickChild(&page, "btn_shangyiye");  // page 1: nothing sent
    QVERIFY(page.lastRequest().contains(QStringLiteral("page=1")));
    ClickChild(&page, "btn_weiye");
    QVERIFY(RepliesIn());
    QCOMPARE(Child<QLabel>(&page, "lab_now")->text(), QStringLiteral("3"));
    QCOMPARE(grid->dataSet()->recordCount(), 1);
    ClickChild(&page, "btn_xiayiye");  // last page: nothing sent
    QVERIFY(page.lastRequest().contains(QStringLiteral("page=3")));
    ClickChild(&page, "btn_shouye");
    ClickChild(&page, "btn_search");  // the same load again at once: dropped, the first reply still fills the list
    QVERIFY(RepliesIn());
    QCOMPARE(Child<QLabel>(&page, "lab_now")->text(), QStringLiteral("1"));
    QCOMPARE(grid->dataSet()->recordCount(), 2);

    // The combined query: no keyword is sent, the condition names the slot.
    Child<QLineEdit>(&page, "Edt_key")->setText(QStringLiteral("zzz"));
    TriggerChild(Child<QLineEdit>(&page, "Edt_key"), "Edt_keyButton");
    QVERIFY(Child<QLineEdit>(&page, "Edt_key")->isReadOnly());
    ClickChild(&page, "btn_search");
    QCOMPARE(log.texts().last(), QStringLiteral("高级综合查询，请点下面按钮"));
    // The box offers captions; the request must carry the slot behind the caption, here f2.
    Child<QComboBox>(&page, "Com_akey")->setCurrentText(QStringLiteral("单号"));
    Child<QLineEdit>(&page, "Edt_avalue")->setText(QStringLiteral("NO3"));
    ClickChild(&page, "btn_hight");
    QVERIFY(RepliesIn());
    QVERIFY(page.lastRequest().contains(QStringLiteral("xkey1=f2!*=!*NO3")));
    QVERIFY(!page.lastRequest().join(QLatin1Char('|')).contains(QStringLiteral("xlike=")));
    QCOMPARE(grid->dataSet()->recordCount(), 1);
    QCOMPARE(grid->dataSet()->text(0, QStringLiteral("f2")), QStringLiteral("NO3"));
    ClickChild(&page, "SpeedButton1");
    QVERIFY(!Child<QLineEdit>(&page, "Edt_key")->isReadOnly());
    // Drops the earlier messages, so that the first one in the log after deleting is the
    // confirmation question.
    log.shown.clear();
    ClickChild(&page, "btn_search");
    QVERIFY(RepliesIn());

    // Opening a row shows its detail rows; the newest bill has 5.
    grid->selectRow(1);
    grid->selectRow(0);
    QVERIFY(RepliesIn());
    QVERIFY(WaitFor([&] { return Child<QWidget>(&page, "pnl_detail")->isVisible(); }, 3000));
    QCOMPARE(rows->dataSet()->recordCount(), 5);
    QCOMPARE(rows->gridColumn(rows->findColumn(QStringLiteral("txt2"))).title, QStringLiteral("数量"));
    // The expected height uses the row height the grid really has, so the check does not depend on
    // font or style.
    QCOMPARE(Child<QWidget>(&page, "pnl_detail")->height(),
             TF_xedittwolist::DetailPanelHeight(5, rows->verticalHeader()->defaultSectionSize()));
    page.grab().save(QDir::temp().filePath(QStringLiteral("vantrel-two-shots/xedittwolist.png")));

    // Modify: the editor gets the header values and loads the rows itself.
    QString seenF2;
    // Stays -1 if the editor is never opened, which keeps that case apart from an editor that
    // loaded no rows.
    int seenRows = -1;
    // Stands in for the modal loop, which would otherwise block the test. The callback shows the
    // editor, waits for its data, notes what it holds and closes it as rejected, so nothing is
    // saved. It captures local variables by reference and is therefore removed before the test
    // ends.
    SetModalRunner([&](QDialog* d) {
      auto* e = static_cast<Tf_xedittwo*>(d);
      e->show();
      WaitFor([e] { return e->layoutApplied(); });
      seenF2 = e->fieldText(2);
      seenRows = 0;
      // Starts at 1 because row 0 holds the titles; a row counts when its product cell is filled.
      for (int r = 1; r < Child<TStringGrid>(e, "GM")->rowCount(); ++r)
        if (!Child<TStringGrid>(e, "GM")->cell(0, r).isEmpty()) ++seenRows;
      return int(QDialog::Rejected);
    });
    ClickChild(&page, "btn_edit");
    QCOMPARE(seenF2, QStringLiteral("NO5"));
    QCOMPARE(seenRows, 5);

    // Delete after the confirmation.
    const qint64 before =
        env.scalar(QStringLiteral("SELECT COUNT(*) FROM dantwo_bills WHERE fjzb = ?"), {mod}).toLongLong();
    ClickChild(&page, "btn_del");
    QVERIFY(RepliesIn());
    QCOMPARE(log.texts().value(0), QStringLiteral("是否确认删除所选记录？"));
    QCOMPARE(log.texts().last(), QStringLiteral("删除成功"));
    QCOMPARE(env.scalar(QStringLiteral("SELECT COUNT(*) FROM dantwo_bills WHERE fjzb = ?"), {mod}).toLongLong(),
             before - 1);
    // Four bills remain, yet the list shows one: the deleted row leaves the loaded page and no
    // bill from the next page fills the gap.
    QCOMPARE(grid->dataSet()->recordCount(), 1);
    SetModalRunner(nullptr);

    // The totals column: none at first, then 单号 (a text column totals 0).
    QVERIFY(Child<QLabel>(&page, "lab_issum")->isVisible());
    QVERIFY(!Child<QWidget>(&page, "pnl_issum")->isVisible());
    TriggerChild(&page, "MenuItem4");
    QVERIFY(Child<QFrame>(&page, "pnl_sumset")->isVisible());
    QCOMPARE(Child<QComboBox>(&page, "Com_sum")->itemText(0), QStringLiteral("暂时不需要合计"));
    // The entry for no total, plus one for each of the two header slots.
    QCOMPARE(Child<QComboBox>(&page, "Com_sum")->count(), 3);  // 日期, 单号
    // Entry 2 is 单号, so the request must name f2.
    Child<QComboBox>(&page, "Com_sum")->setCurrentIndex(2);
    ClickChild(&page, "btn_save");
    QVERIFY(RepliesIn());
    QVERIFY(!Child<QFrame>(&page, "pnl_sumset")->isVisible());
    QVERIFY(Child<QWidget>(&page, "pnl_issum")->isVisible());
    QVERIFY(page.lastRequest().contains(QStringLiteral("xsum=f2")));
    QCOMPARE(Child<QLabel>(&page, "lab_sum")->text(), QStringLiteral("0"));
    TriggerChild(&page, "MenuItem4");
    // Opening the settings again must show the saved choice and not fall back to the first entry.
    QCOMPARE(Child<QComboBox>(&page, "Com_sum")->currentIndex(), 2);
    // The first entry turns the total off; it is sent as xsum=0, and the label takes the place of
    // the total panel again.
    Child<QComboBox>(&page, "Com_sum")->setCurrentIndex(0);
    ClickChild(&page, "btn_save");
    QVERIFY(RepliesIn());
    QVERIFY(page.lastRequest().contains(QStringLiteral("xsum=0")));
    QVERIFY(Child<QLabel>(&page, "lab_issum")->isVisible());
  }
};

QTEST_MAIN(TstTwoList)
#include "tst_two_list.moc"
