// The master/detail bill list offscreen against the local service.
#include <QHeaderView>
#include <QLabel>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "../modules/module_env.h"
#include "data_grid.h"
#include "json_dataset.h"
#include "MySpButton.h"
#include "string_grid.h"
#include "u_xedittwo.h"
#include "u_xedittwolist.h"

class TstTwoList : public QObject {
  Q_OBJECT
  ModuleEnv env;
  QString mod;

  QString insert(const QString& f1, const QString& f2, int rows) {
    Json lines = Json::array();
    for (int i = 0; i < rows; ++i) lines.push_back(Json{{"txt1", toStd(QStringLiteral("品%1").arg(i))}, {"txt2", "1"}});
    const Json r = env.call({"s=Xdantwo.daninsert", "fjzb=" + mod, "fname=x", "isprint=no", "id=0",
                             "jdataf=" + dumpJsonQ(Json{{"f1", toStd(f1)}, {"f2", toStd(f2)}}), "jdatas=" + dumpJsonQ(lines)});
    return JsonValueAsText(r["data"], "fno");
  }

 private slots:
  void initTestCase() {
    QString err;
    QVERIFY2(env.start(QStringLiteral("twolist01"), &err), qPrintable(err));
    mod = env.newModule(QStringLiteral("报价单"), QStringLiteral("two"), QString(),
                        QStringLiteral("{\"f1\":{\"caption\":\"日期\",\"visible\":true,\"taborder\":1},"
                                       "\"f2\":{\"caption\":\"单号\",\"visible\":true,\"taborder\":2},"
                                       "\"txt1\":{\"caption\":\"商品\",\"visible\":true,\"gorder\":0},"
                                       "\"txt2\":{\"caption\":\"数量\",\"visible\":true,\"gorder\":1}}"));
    const QDate d = QDate::currentDate();
    for (int i = 1; i <= 5; ++i)
      QVERIFY(!insert(QDate(d.year(), d.month(), i).toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("NO%1").arg(i), i).isEmpty());
  }

  void detailPanelHeight() {
    QCOMPARE(TF_xedittwolist::DetailPanelHeight(2, 30), 175);
    QCOMPARE(TF_xedittwolist::DetailPanelHeight(0, 30), 105);
    QCOMPARE(TF_xedittwolist::DetailPanelHeight(0, 5), 50);
  }

  void pagingDetailEditDelete() {
    MessageLog log;
    sysmain->curmodule = mod;
    sysmain->curfname = QStringLiteral("报价单");
    sysmain->perpage = QStringLiteral("2");
    sysmain->dateset = 3;
    TF_xedittwolist page;
    page.resize(1100, 650);
    page.show();
    QVERIFY(RepliesIn());
    QCOMPARE(page.lab_count->text(), QStringLiteral("3"));
    QCOMPARE(page.cds_danf->recordCount(), 2);
    QCOMPARE(page.dbg_danf->gridColumn(page.dbg_danf->findColumn(QStringLiteral("f2"))).title, QStringLiteral("单号"));
    QVERIFY(!page.dbg_danf->isColumnVisible(page.dbg_danf->findColumn(QStringLiteral("f3"))));
    page.btn_shangyiyeClick();  // page 1: nothing sent
    QVERIFY(page.lastRequest.contains(QStringLiteral("page=1")));
    page.btn_weiyeClick();
    QVERIFY(RepliesIn());
    QCOMPARE(page.lab_now->text(), QStringLiteral("3"));
    QCOMPARE(page.cds_danf->recordCount(), 1);
    page.btn_xiayiyeClick();  // last page: nothing sent
    QVERIFY(page.lastRequest.contains(QStringLiteral("page=3")));
    page.btn_shouyeClick();
    page.btn_searchClick();  // the same load again at once: dropped, the first reply still fills the list
    QVERIFY(RepliesIn());
    QCOMPARE(page.lab_now->text(), QStringLiteral("1"));
    QCOMPARE(page.cds_danf->recordCount(), 2);

    // The combined query: no keyword is sent, the condition names the slot.
    page.Edt_key->setText(QStringLiteral("zzz"));
    page.Edt_keyButtonClick();
    QVERIFY(page.Edt_key->isReadOnly());
    page.btn_searchClick();
    QCOMPARE(log.texts().last(), QStringLiteral("高级综合查询，请点下面按钮"));
    page.query_.akey->setCurrentText(QStringLiteral("单号"));
    page.query_.avalue->setText(QStringLiteral("NO3"));
    page.btn_hightClick();
    QVERIFY(RepliesIn());
    QVERIFY(page.lastRequest.contains(QStringLiteral("xkey1=f2!*=!*NO3")));
    QVERIFY(!page.lastRequest.join(QLatin1Char('|')).contains(QStringLiteral("xlike=")));
    QCOMPARE(page.cds_danf->recordCount(), 1);
    QCOMPARE(page.cds_danf->text(0, QStringLiteral("f2")), QStringLiteral("NO3"));
    page.query_.close->click();
    QVERIFY(!page.Edt_key->isReadOnly());
    log.shown.clear();
    page.btn_searchClick();
    QVERIFY(RepliesIn());

    // Opening a row shows its detail rows; the newest bill has 5.
    page.cds_danf->setRecNo(0);
    page.dbg_danfRowDetailPanelShow();
    QVERIFY(RepliesIn());
    QVERIFY(WaitFor([&] { return page.pnl_detail->isVisible(); }, 3000));
    QCOMPARE(page.cds_dans->recordCount(), 5);
    QCOMPARE(page.dbg_dans->gridColumn(page.dbg_dans->findColumn(QStringLiteral("txt2"))).title, QStringLiteral("数量"));
    QCOMPARE(page.pnl_detail->height(),
             TF_xedittwolist::DetailPanelHeight(5, page.dbg_dans->verticalHeader()->defaultSectionSize()));
    page.grab().save(QDir::temp().filePath(QStringLiteral("vantrel-two-shots/xedittwolist.png")));

    // Modify: the editor gets the header values and loads the rows itself.
    QString seenF2;
    int seenRows = -1;
    TF_xedittwolist::modalRunner = [&](QDialog* d) {
      auto* e = static_cast<Tf_xedittwo*>(d);
      e->show();
      WaitFor([e] { return e->layoutApplied(); });
      seenF2 = e->fieldText(2);
      seenRows = 0;
      for (int r = 1; r < e->grid()->rowCount(); ++r)
        if (!e->grid()->cell(0, r).isEmpty()) ++seenRows;
      return int(QDialog::Rejected);
    };
    page.btn_editClick();
    QCOMPARE(seenF2, QStringLiteral("NO5"));
    QCOMPARE(seenRows, 5);

    // Delete after the confirmation.
    const qint64 before = env.scalar(QStringLiteral("SELECT COUNT(*) FROM dantwo_bills WHERE fjzb = ?"), {mod}).toLongLong();
    page.btn_delClick();
    QVERIFY(RepliesIn());
    QCOMPARE(log.texts().value(0), QStringLiteral("是否确认删除所选记录？"));
    QCOMPARE(log.texts().last(), QStringLiteral("删除成功"));
    QCOMPARE(env.scalar(QStringLiteral("SELECT COUNT(*) FROM dantwo_bills WHERE fjzb = ?"), {mod}).toLongLong(), before - 1);
    QCOMPARE(page.cds_danf->recordCount(), 1);
    TF_xedittwolist::modalRunner = nullptr;

    // The totals column: none at first, then 单号 (a text column totals 0).
    QVERIFY(page.lab_issum->isVisible());
    QVERIFY(!page.pnl_issum->isVisible());
    page.MenuItem4Click();
    QVERIFY(page.pnl_sumset->isVisible());
    QCOMPARE(page.Com_sum->itemText(0), QStringLiteral("暂时不需要合计"));
    QCOMPARE(page.Com_sum->count(), 3);  // 日期, 单号
    page.Com_sum->setCurrentIndex(2);
    page.btn_saveSumClick();
    QVERIFY(RepliesIn());
    QVERIFY(!page.pnl_sumset->isVisible());
    QVERIFY(page.pnl_issum->isVisible());
    QVERIFY(page.lastRequest.contains(QStringLiteral("xsum=f2")));
    QCOMPARE(page.lab_sum->text(), QStringLiteral("0"));
    page.MenuItem4Click();
    QCOMPARE(page.Com_sum->currentIndex(), 2);
    page.Com_sum->setCurrentIndex(0);
    page.btn_saveSumClick();
    QVERIFY(RepliesIn());
    QVERIFY(page.lastRequest.contains(QStringLiteral("xsum=0")));
    QVERIFY(page.lab_issum->isVisible());
  }
};

QTEST_MAIN(TstTwoList)
#include "tst_two_list.moc"
