// Title mapping and row classification of the product and company imports,
// from cell tables and from a real workbook.
#include <QTemporaryDir>
#include <QtTest>

#include "excel_import.h"
#include "excel_book.h"

namespace {
// Each pair is a field name and its grid title, and a header cell may match either one. There is
// no "rkprice" entry, so a header that maps to "rkprice" gets it from the products kind, not from
// this list.
const std::vector<ImportGridColumn> kProductCols{
    {"txt1", "商品名称"}, {"txt2", "规格"}, {"txt3", "单位"}, {"ckprice", "出库单价"}};
const std::vector<ImportGridColumn> kCompanyCols{{"f2", "客户名称"}, {"f5", "联系人"}, {"f7", "电话"}};
}  // namespace

// The slots share no state. Each builds its own cells, reply or workbook, so they can run singly
// and in any order.
class TestStockImport : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void titles() {
    const auto p = StockImportKind::products();
    // The result runs parallel to the header, one field per cell, with an empty string where
    // nothing matches. Blank "" and unknown "颜色" keep their places, so later columns do not shift.
    // A repeated title maps again: cells 1 and 6 both give "txt1".
    QCOMPARE(MapImportTitles({"出库单价", "商品名称", " 入库单价 ", "txt2", "", "颜色", "商品名称 "}, kProductCols, p),
             QStringList({"ckprice", "txt1", "rkprice", "txt2", "", "", "txt1"}));
    // Companies know no fixed price titles; comparison is exact after trimming.
    const auto c = StockImportKind::companies();
    QCOMPARE(MapImportTitles({"入库单价", "客户名称", "f7", "联系人x"}, kCompanyCols, c),
             QStringList({"", "f2", "f7", ""}));
  }

  void rows() {
    const auto p = StockImportKind::products();
    // Row 0 is the header. Of the five rows below it, two come out as records, one is counted as
    // skipped and two are passed over in silence.
    const std::vector<QStringList> sheet{
        {"出库单价", "商品名称", "规格"},
        {"5", "", "x"},             // a price without a name: skipped, counted
        {"", "螺母", "M3"},         // first cell blank: passed over, not counted
        {"7.5", " 垫片 ", " 大 "},  // valid, trimmed
        {"", "", ""},
        {"8", "螺栓"},  // short row
    };
    const QStringList fields = MapImportTitles(sheet[0], kProductCols, p);
    const ImportRows r = ClassifyImportRows(sheet, fields, p);
    QCOMPARE(r.skipped, 1);
    // The dump is compared as text, so member order counts: fields follow the column order and a
    // price without a column is appended as "0". The short row "8", "螺栓" still gets "txt2" as an
    // empty string.
    QCOMPARE(
        QString::fromStdString(r.rows.dump()),
        QString(
            R"([{"ckprice":"7.5","txt1":"垫片","txt2":"大","rkprice":"0"},{"ckprice":"8","txt1":"螺栓","txt2":"","rkprice":"0"}])"));
    // With a skip count of 0 the second line is left out altogether.
    QCOMPARE(NoValidRowsMessage({Json::array(), 0}, p), QString("没有找到有效的数据行！"));
    QCOMPARE(NoValidRowsMessage({Json::array(), 3}, p),
             QString("没有找到有效的数据行！\r\n跳过了 3 行数据（商品名称为空或缺失）"));
    // No price column: both prices "0".
    const ImportRows r2 = ClassifyImportRows({{"商品名称"}, {"A"}}, {"txt1"}, p);
    QCOMPARE(QString::fromStdString(r2.rows.dump()), QString(R"([{"txt1":"A","ckprice":"0","rkprice":"0"}])"));
    // Companies need "f2" and get no prices.
    const auto c = StockImportKind::companies();
    // Both data rows have a filled first cell, so the blank "f2" of the first one is counted as
    // skipped instead of passed over.
    const ImportRows r3 =
        ClassifyImportRows({{"联系人", "客户名称"}, {"张三", ""}, {"李四", "乙公司"}}, {"f5", "f2"}, c);
    QCOMPARE(r3.skipped, 1);
    QCOMPARE(QString::fromStdString(r3.rows.dump()), QString(R"([{"f5":"李四","f2":"乙公司"}])"));
    QCOMPARE(NoValidRowsMessage({Json::array(), 1}, c),
             QString("没有找到有效的数据行！\r\n跳过了 1 行数据（公司名称为空或缺失）"));
  }

  void replies_data() {
    QTest::addColumn<bool>("company");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("ok");
    const QString done = "Excel导入完成！\r\n成功导入：%1 条记录";
    QTest::newRow("ok") << false << R"({"ret":200,"msg":"","data":{"code":"200","msg":"","ids":"3"}})" << done.arg("3")
                        << true;
    // For products a numeric "ids" reads as 0 records, while for companies the same reply gives 3.
    // Both still count as success.
    QTest::newRow("ids number, product") << false << R"({"ret":200,"data":{"code":"200","ids":3}})" << done.arg("0")
                                         << true;
    QTest::newRow("ids number, company") << true << R"({"ret":200,"data":{"code":"200","ids":3}})" << done.arg("3")
                                         << true;
    QTest::newRow("ids missing") << true << R"({"ret":200,"data":{"code":"200"}})" << done.arg("0") << true;
    // The outer "ret" is 200 here, so the refusal is recognised by the inner "code" and worded
    // from the inner "msg".
    QTest::newRow("refused") << false << R"({"ret":200,"data":{"code":"403","msg":"无权"}})"
                             << "导入失败：无权" << false;
    QTest::newRow("refused, no msg") << false << R"({"ret":200,"data":{"code":"500"}})"
                                     << "导入失败：未知错误" << false;
    QTest::newRow("no data") << false << R"({"ret":200})"
                             << "服务器响应格式错误！" << false;
    QTest::newRow("not json") << false << "<html>"
                              << "服务器响应格式错误！" << false;
    // "data" is an empty object in this reply, so the text comes from the outer "msg".
    QTest::newRow("transport") << false
                               << R"({"ret": 404,"data": {},"msg": "你的网络可能开小差了，请检查一下网络1009"})"
                               << "导入失败：你的网络可能开小差了，请检查一下网络1009" << false;
  }
  void replies() {
    QFETCH(bool, company);
    QFETCH(QString, reply);
    QFETCH(QString, message);
    QFETCH(bool, ok);
    // Starts as true so that the failing rows prove the function really writes false.
    bool got = true;
    QCOMPARE(ImportReplyMessage(reply, company ? StockImportKind::companies() : StockImportKind::products(), &got),
             message);
    QCOMPARE(got, ok);
  }

  // Both formats read alike: the file name decides.
  void realWorkbook_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("xlsx") << "products.xlsx";
    QTest::newRow("xls") << "products.xls";
  }
  void realWorkbook() {
    QFETCH(QString, name);
    // Declared before the writer and so destroyed after it; the directory is removed only once the
    // writer is gone.
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    std::unique_ptr<SheetWriter> sw = NewSheetWriter(path);
    SheetWriter& w = *sw;
    QString err;
    QVERIFY2(w.open(path, "商品资料", &err), qPrintable(err));
    w.writeText(0, 0, "商品名称");
    w.writeText(0, 1, "入库单价");
    // Row and column indexes start at 0. Row 2 is never written, and row 3 has a name but no
    // price.
    w.writeText(1, 0, "六角螺栓");
    w.writeNumber(1, 1, 12.5);
    w.writeText(3, 0, "平垫");
    QVERIFY2(w.commit(&err), qPrintable(err));
    std::vector<QStringList> sheet;
    QVERIFY(ReadSheetTexts(path, sheet, &err));
    const auto p = StockImportKind::products();
    // The number 12.5 must come back as the text "12.5". The gap at row 2 yields no record, and
    // the blank price in row 3 becomes "0".
    const ImportRows r = ClassifyImportRows(sheet, MapImportTitles(sheet[0], kProductCols, p), p);
    QCOMPARE(
        QString::fromStdString(r.rows.dump()),
        QString(R"([{"txt1":"六角螺栓","rkprice":"12.5","ckprice":"0"},{"txt1":"平垫","rkprice":"0","ckprice":"0"}])"));
    QVERIFY(!ReadSheetTexts(dir.filePath("missing.xlsx"), sheet, &err));
  }
};

QTEST_APPLESS_MAIN(TestStockImport)
#include "tst_stock_import.moc"
