// The master/detail editor's formula, total and print-row rules.
#include <QtTest>

#include "string_grid.h"
#include "xedittwo_logic.h"

using xedittwo::ColumnFormula;

namespace {
// 数量 (txt2, position 1) op 单价 (txt3, position 2) = 金额 (txt4, position 3).
modrec::ModuleFieldLayout Layout(const QString& op, const QString& sum1 = QStringLiteral("txt3")) {
  // The slot keys name the cells and "gorder" gives each its column position, so the formula works
  // by position and not by the digit in the key.
  Json j = Json::object();
  j["txt1"] = Json{{"caption", "商品名称"}, {"gorder", 0}};
  // The formula sits on the typed column. Its own text is the left operand, "sum1" names the right
  // one, "sum2" the operator and "sum3" the slot that takes the result.
  j["txt2"] = Json{{"caption", "数量"}, {"gorder", 1},    {"issum", true},  {"sum1", toStd(sum1)},
                   {"sum2", toStd(op)}, {"sum3", "txt4"}, {"isheji", true}, {"heji", "f5"}};
  j["txt3"] = Json{{"caption", "单价"}, {"gorder", 2}};
  j["txt4"] = Json{{"caption", "金额"}, {"gorder", 3}, {"isheji", true}, {"heji", "f1"}};
  // Position 30 lies far outside the four-cell rows used below, which makes this slot an operand
  // that exists in the layout but has no cell.
  j["txt5"] = Json{{"caption", "远"}, {"gorder", 30}};
  return modrec::ModuleFieldLayout(j);
}
}  // namespace

// Checks the editor's rules as plain function calls, with no window and no service. Each test
// builds its own layout, so the tests share no state and can run in any order.
class TstTwoLogic : public QObject {
  Q_OBJECT
 private slots:
  void formula_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("result");  // "-" : nothing written
    QTest::newRow("乘") << "乘"
                        << "3"
                        << "2.5"
                        << "7.5";
    // Text that is no number counts as 0, so 0 × 2.5 writes "0" instead of leaving the old amount
    // in place.
    QTest::newRow("乘 not a number") << "乘"
                                     << "abc"
                                     << "2.5"
                                     << "0";
    // An operator other than the known words falls back to multiplication: 4 × 0.5 = 2.
    QTest::newRow("unknown operator multiplies") << "*"
                                                 << "4"
                                                 << "0.5"
                                                 << "2";
    // A blank operand counts as 0 and the result drops trailing zeros: 3.50 + 0 becomes "3.5".
    QTest::newRow("加 empty operand") << "加"
                                      << "3.50"
                                      << ""
                                      << "3.5";
    QTest::newRow("减") << "减"
                        << "10"
                        << "2.5"
                        << "7.5";
    // An endless fraction is cut at 15 significant digits.
    QTest::newRow("除") << "除"
                        << "1"
                        << "3"
                        << "0.333333333333333";
    // A zero divisor yields "0", so no infinity ever reaches the cell; a blank divisor below is
    // treated the same way.
    QTest::newRow("除 by zero") << "除"
                                << "5"
                                << "0"
                                << "0";
    QTest::newRow("除 by empty") << "除"
                                 << "5"
                                 << ""
                                 << "0";
    // "1,5" is read neither as 1.5 nor as 15. It is no number at all, so the product is 0.
    QTest::newRow("comma is no separator") << "乘"
                                           << "1,5"
                                           << "2"
                                           << "0";
    // The twelve-digit result must come out in full, without an exponent.
    QTest::newRow("big product") << "乘"
                                 << "123456789"
                                 << "1000"
                                 << "123456789000";
    // With both operands blank nothing is written. The next case has a price of 2, and that alone
    // is enough to write "0".
    QTest::newRow("cleared cell, row blank") << "乘"
                                             << ""
                                             << ""
                                             << "-";
    QTest::newRow("cleared cell, row has data") << "乘"
                                                << ""
                                                << "2"
                                                << "0";
  }
  void formula() {
    QFETCH(QString, op);
    QFETCH(QString, typed);
    QFETCH(QString, price);
    QFETCH(QString, result);
    // The quantity cell stays blank because the new text travels separately in "typed"; just the
    // price at position 2 comes from the row.
    const QStringList row{QString(), QString(), price, QString()};
    const auto w = ColumnFormula(Layout(op), QStringLiteral("txt2"), typed, row);
    // An empty result means "write nothing", and the test has to leave here before it dereferences
    // w.
    if (result == QLatin1String("-")) {
      QVERIFY(!w);
      return;
    }
    QVERIFY(w);
    QCOMPARE(w->column, 3);
    QCOMPARE(w->text, result);
  }

  void formulaNeedsItsSlots() {
    // The row has a product and a price, so the refusals below come from the layout and not from a
    // blank row.
    const QStringList row{QStringLiteral("a"), QString(), QStringLiteral("2"), QString()};
    // Only the formula's own column computes.
    QVERIFY(!ColumnFormula(Layout(QStringLiteral("乘")), QStringLiteral("txt3"), QStringLiteral("5"), row));
    // An operand slot without object, or beyond the columns.
    QVERIFY(!ColumnFormula(Layout(QStringLiteral("乘"), QStringLiteral("txt9")), QStringLiteral("txt2"),
                           QStringLiteral("5"), row));
    // txt5 stands at position 30 of a four-cell row, so it reads as blank: 5 + 0 = 5.
    const auto far = ColumnFormula(Layout(QStringLiteral("加"), QStringLiteral("txt5")), QStringLiteral("txt2"),
                                   QStringLiteral("5"), row);
    QVERIFY(far);
    QCOMPARE(far->text, QStringLiteral("5"));
    QVERIFY(!ColumnFormula(modrec::ModuleFieldLayout(), QStringLiteral("txt2"), QStringLiteral("5"), row));
  }

  // A formula follows either operand, in either order; a result that
  // another formula reads feeds it; cleared operands clear the result.
  void rowFormulas_data() {
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("expected");
    // Both formulas run in one call: 3 × 2.5 = 7.5, then 7.5 + 1 = 8.5.
    QTest::newRow("quantity then price") << QStringList{"a", "3", "2.5", "", ""}
                                         << QStringList{"a", "3", "2.5", "7.5", "8.5"};
    // The stale 7.5 and 8.5 must be replaced: 3 × 4 = 12, then 12 + 1 = 13.
    QTest::newRow("price changed after quantity")
        << QStringList{"a", "3", "4", "7.5", "8.5"} << QStringList{"a", "3", "4", "12", "13"};
    QTest::newRow("price only") << QStringList{"a", "", "2", "", ""} << QStringList{"a", "", "2", "0", "1"};
    // Clearing both operands wipes "old". The second formula still has its constant 1 and takes
    // the blank amount as 0, which gives 1.
    QTest::newRow("both operands blank") << QStringList{"a", "", "", "old", ""} << QStringList{"a", "", "", "", "1"};
  }
  void rowFormulas() {
    QFETCH(QStringList, cells);
    QFETCH(QStringList, expected);
    Json j = Layout(QStringLiteral("乘")).json();
    // A second formula reads the first one's result: 金额 加 一 = txt5.
    j["txt4"]["issum"] = true;
    j["txt4"]["sum1"] = "txt6";
    j["txt4"]["sum2"] = "加";
    j["txt4"]["sum3"] = "txt5";
    // txt5 moves from position 30 to 4, so that the positions match the order of the keys and
    // cells below.
    j["txt5"]["gorder"] = 4;
    j["txt6"] = Json{{"caption", "一"}, {"gorder", 5}};
    const QStringList keys{"txt1", "txt2", "txt3", "txt4", "txt5", "txt6"};
    // The data rows hold five cells; the sixth is txt6, the constant operand of the second
    // formula.
    cells << QStringLiteral("1");
    expected << QStringLiteral("1");
    // {1, 2} are the positions of the changed cells, quantity and price. The results are written
    // into cells in place.
    xedittwo::RowFormulas(modrec::ModuleFieldLayout(j), keys, cells, {1, 2});
    QCOMPARE(cells, expected);
    // A cell no formula reads changes nothing.
    QStringList again = expected;
    QVERIFY(xedittwo::RowFormulas(modrec::ModuleFieldLayout(j), keys, again, {0}).empty());
  }

  void totalTarget() {
    const auto lay = Layout(QStringLiteral("乘"));
    // The target "f5" comes back as its number, 5. A result of 0 stands for "no total to show".
    QCOMPARE(xedittwo::TotalTargetSlot(lay, QStringLiteral("txt2")), 5);
    QCOMPARE(xedittwo::TotalTargetSlot(lay, QStringLiteral("txt4")), 0);  // "f1" shows nowhere
    QCOMPARE(xedittwo::TotalTargetSlot(lay, QStringLiteral("txt3")), 0);
    Json j = lay.json();
    // Even with totals switched on, a target of "0" or "f21" gives no usable slot.
    j["txt3"]["isheji"] = true;
    j["txt3"]["heji"] = "0";
    QCOMPARE(xedittwo::TotalTargetSlot(modrec::ModuleFieldLayout(j), QStringLiteral("txt3")), 0);
    j["txt3"]["heji"] = "f21";
    QCOMPARE(xedittwo::TotalTargetSlot(modrec::ModuleFieldLayout(j), QStringLiteral("txt3")), 0);
  }

  void slotNames() {
    // The number is read after the "txt" prefix; a missing number or another prefix gives 0.
    QCOMPARE(xedittwo::DetailSlotNumber(QStringLiteral("txt5")), 5);
    QCOMPARE(xedittwo::DetailSlotNumber(QStringLiteral("txt")), 0);
    QCOMPARE(xedittwo::DetailSlotNumber(QStringLiteral("f5")), 0);
    QCOMPARE(xedittwo::DetailSlotName(21), QStringLiteral("txt21"));
  }

  void printRows() {
    TStringGrid g;
    g.setFixedRows(1);
    g.setColCount(3);
    g.setRowCount(5);
    const QStringList keys{"txt1", "txt2", "txt3"}, titles{"商品名称", "数量", "隐"};
    // Row 0 is the fixed header row, and its titles become the keys of the printed JSON.
    for (int c = 0; c < 3; ++c) {
      g.setColumnKey(c, keys[c]);
      g.setCell(c, 0, titles[c]);
    }
    g.setColumnVisible(2, false);
    // None of the data rows has a product yet, so the result is an empty text and not an empty
    // array.
    QCOMPARE(xedittwo::PrintDetailRows(&g), QString());
    g.setRowTexts(1, {"苹果", "3", "h"});
    g.setRowTexts(2, {"", "9", ""});  // no product: not printed
    g.setRowTexts(3, {"梨", "", ""});
    // 序号 is the grid row, not a running count: row 2 is skipped and 梨 keeps 3. The hidden third
    // column is missing although row 1 holds "h" there.
    QCOMPARE(xedittwo::PrintDetailRows(&g),
             QStringLiteral(R"([{"序号":1,"商品名称":"苹果","数量":"3"},{"序号":3,"商品名称":"梨","数量":""}])"));
    // A column titled 序号 would collide with the generated row number under the same key, so the
    // function throws.
    g.setCell(1, 0, QStringLiteral("序号"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, xedittwo::PrintDetailRows(&g));
  }
};

QTEST_MAIN(TstTwoLogic)
#include "tst_two_logic.moc"
