// The list, statistics and gallery methods of the modules through the real
// client against the local service: paging, filters and totals, grouping
// and sums over bills saved by the client, whitelists refusing injected
// keys, selection shapes, rights and membership, published modules.
#include <QtTest>

#include "modlists_env.h"

namespace {

// The date group keys written short in the tables below.
QString Expand(QString t) {
  // The three tokens share no prefix beyond "@" and no replacement text contains "@", so the order
  // of the calls does not matter. The month and year texts are the exact keys the service accepts,
  // so they must match it character for character, quotes and spacing included.
  t.replace(QStringLiteral("@D"), QStringLiteral("DATE_FORMAT(f1,'%Y-%m-%d')"));
  t.replace(QStringLiteral("@M"), QStringLiteral("DATE_FORMAT(f1,'%Y-%m')"));
  t.replace(QStringLiteral("@Y"), QStringLiteral("DATE_FORMAT(f1,'%Y')"));
  return t;
}
// Expands before parsing, so a token standing as an object key becomes the full DATE_FORMAT text
// before it reaches the JSON value.
Json Parsed(const QString& t) { return parseJsonLenient(toStd(Expand(t))); }

// "caption=value|..." per result row, in member order.
QStringList ChartRows(const Json& reply) {
  QStringList out;
  // value() hands back a copy, so the loop does not hang on the lifetime of what DataOf returns. A
  // reply without "items" gives an empty list, and the comparison in the test then shows what was
  // expected.
  for (const Json& row : DataOf(reply).value("items", Json::array())) {
    QStringList cells;
    // The cells follow the order of the members in the reply, so the expected strings also pin the
    // column order: group captions first, then sums, each in the order of the selection.
    for (auto it = row.begin(); it != row.end(); ++it)
      cells << toQ(it.key()) + QLatin1Char('=') + JsonValueAsText(row, it.key());
    out << cells.join(QLatin1Char('|'));
  }
  return out;
}

// Collects one field over the result rows in reply order, so comparing the list checks the
// sorting, the filtering and the row count in one go.
QStringList Column(const Json& reply, const char* key) {
  QStringList out;
  for (const Json& row : DataOf(reply).value("items", Json::array())) out << JsonValueAsText(row, key);
  return out;
}

}  // namespace

// Runs its slots in the order they are declared, all against one environment and the five bills
// saved in initTestCase. The expected sums rest on exactly these bills, so a test that adds more
// must put them in another module, or date them outside 2023 to 2024 and delete them again.
class TestModListsService : public QObject {
  Q_OBJECT
  ModulesEnv env_;
  QString one_, two_, other_;
  // Two days in one month, one in the next month and the last day of the year before. Grouping by
  // day, month and year therefore gives a different set of groups each time: four, three and two.
  QDate d1_ = QDate(2024, 1, 15), d2_ = QDate(2024, 1, 20), d3_ = QDate(2024, 2, 3), d4_ = QDate(2023, 12, 31);
  QString clerk_;

  // Resets the duplicate memory before each request because tests repeat identical parameters on
  // purpose, as deleteRightsAndOwner does when it deletes the same bill twice. An empty token
  // makes the request as the administrator.
  Json post(QStringList p, const QString& token = QString()) {
    xhttp::ResetDuplicateMemory();
    return PostJson(p, token);
  }
  // Lists module one_ over 2023 and 2024 unless a row says otherwise. That window holds the five
  // shared bills and leaves out the 2022 bills of the delete test.
  Json page(const QStringList& extra, const QString& token = QString()) {
    QStringList p{QStringLiteral("s=Xdanone.getDanfpage"), QStringLiteral("fjzb=") + one_,
                  QStringLiteral("sdate=2023-01-01"), QStringLiteral("edate=2024-12-31")};
    for (const QString& e : extra) {  // a key given by the row replaces the default
      // The key runs up to and including the first "=", so "xkey1=f2!*=!*x" yields "xkey1="
      // although its value holds another one. An entry without "=" would give an empty prefix,
      // which matches and removes every default, so each entry needs its "=".
      const QString key = e.left(e.indexOf(QLatin1Char('=')) + 1);
      p.erase(std::remove_if(p.begin(), p.end(), [&](const QString& l) { return l.startsWith(key); }), p.end());
    }
    return post(p + extra, token);
  }
  // Sends a selection to a chart method, for module one_ when no other is given. Unlike page(), it
  // appends the extra parameters without removing defaults, so a date passed here would be sent
  // twice.
  Json chart(const Json& sel, const QStringList& extra = {}, const QString& method = QStringLiteral("Xdanone.getchart"),
             const QString& fjzb = QString()) {
    return post(QStringList{QStringLiteral("s=") + method, QStringLiteral("xgroup=") + dumpJsonQ(sel),
                            QStringLiteral("sdate=2023-01-01"), QStringLiteral("edate=2024-12-31"),
                            QStringLiteral("fjzb=") + (fjzb.isEmpty() ? one_ : fjzb)} +
                extra);
  }

 private slots:
  void initTestCase() {
    QString err;
    QVERIFY2(env_.start(&err), qPrintable(err));
    // The member list is a comma-separated text with a trailing comma. clerk01 stands in this one
    // and not in that of two_, which the membership test relies on.
    one_ = env_.addModule(
        QStringLiteral("one"), LayoutOf({{"f1", "日期"}, {"f2", "客户"}, {"f3", "金额"}, {"f4", "数量"}}),
        QStringLiteral("销售登记"), QStringLiteral("销售"), sysmain->suser + QStringLiteral(",clerk01,"));
    // The 21 limits the header to f1 to f21. The one-table layout above goes up to f28, so f22 is
    // a valid field in one kind and refused in the other.
    two_ = env_.addModule(QStringLiteral("two"), LayoutOf({{"f1", "日期"}, {"f2", "客户"}}, 21),
                          QStringLiteral("订货单"), QStringLiteral("销售"), sysmain->suser + QStringLiteral(","));
    // Rights "0" alone let the clerk list and add bills, but not delete them, which
    // deleteRightsAndOwner checks with this same token.
    clerk_ = env_.clerk(QStringLiteral("clerk01"), QStringLiteral("0"));
    // The second customer holds both LIKE wildcards, "%" and "_", so a keyword search that passes
    // them on unescaped shows up in listFilters.
    const QString a = QStringLiteral("华东公司"), b = QStringLiteral("50%_折扣店");
    QVERIFY(!env_.addBill(one_, {{"f1", Day(d1_)}, {"f2", a}, {"f3", "100.5"}, {"f4", "2"}}).isEmpty());
    // The quantity "abc" is no number and must count 0 in totals: f4 over the five bills is 2 + 0
    // + 3 + 1 + 0 = 6, the last bill having no f4.
    QVERIFY(!env_.addBill(one_, {{"f1", Day(d2_)}, {"f2", a}, {"f3", "0.1"}, {"f4", "abc"}}).isEmpty());
    QVERIFY(!env_.addBill(one_, {{"f1", Day(d3_)}, {"f2", b}, {"f3", "0.2"}, {"f4", "3"}}).isEmpty());
    QVERIFY(!env_.addBill(one_, {{"f1", Day(d4_)}, {"f2", a}, {"f3", "9"}, {"f4", "1"}}).isEmpty());
    QVERIFY(
        !env_.addBill(one_, {{"f1", Day(d3_)}, {"f2", QStringLiteral("clerk客户")}, {"f3", "5"}}, clerk_).isEmpty());
  }

  // ---- Xdanone.getDanfpage -------------------------------------------------------

  void listFilters_data() {
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QStringList>("amounts");  // f3 in list order
    QTest::addColumn<QString>("xsum");
    // Two bills share 3 February. The one saved later, with 5, comes before 0.2, so ties on the
    // date are settled by the order of saving, newest first. The next row expects the exact
    // reverse, ties included.
    QTest::newRow("all, newest first") << QStringList{} << QStringList{"5", "0.2", "0.1", "100.5", "9"} << "0";
    QTest::newRow("oldest first") << QStringList{"xsort=1"} << QStringList{"9", "100.5", "0.1", "0.2", "5"} << "0";
    // Both bounds fall on the date of a bill, so treating either end as exclusive would lose a
    // row.
    QTest::newRow("dates inclusive") << QStringList{"sdate=2024-01-15", "edate=2024-01-20"}
                                     << QStringList{"0.1", "100.5"} << "0";
    QTest::newRow("literal % in keyword") << QStringList{"xlike=50%"} << QStringList{"0.2"} << "0";
    // Taken as a LIKE pattern, "%_" would match any text that is not empty and return all five
    // bills. Taken literally it occurs in one customer name.
    QTest::newRow("literal _ in keyword") << QStringList{"xlike=%_"} << QStringList{"0.2"} << "0";
    // The comparison must be numeric: as text, "100.5" sorts before "5" and would be lost. The
    // bill with exactly 5 stays out because the operator is strict.
    QTest::newRow("number condition") << QStringList{"xkey1=f3!*>!*5"} << QStringList{"100.5", "9"} << "0";
    // The total follows the condition: 0.1 + 100.5 + 9 = 109.6, without the two bills of other
    // customers. Rows that ask for no total expect "0".
    QTest::newRow("text condition and total")
        << QStringList{"xkey1=f2!*=!*华东公司", "xsum=f3"} << QStringList{"0.1", "100.5", "9"} << "109.6";
    // The clerk's bill has no f4 and still passes "less than 10", while "3" passes only when
    // compared as a number, since the text "3" sorts after "10".
    QTest::newRow("two conditions") << QStringList{"xkey1=f2!*<>!*华东公司", "xkey2=f4!*<!*10"}
                                    << QStringList{"5", "0.2"} << "0";
    // fname is not a slot of the layout but is accepted as a condition on the creator. In
    // chartRefusals the same name is refused as a sum.
    QTest::newRow("creator") << QStringList{"xkey1=fname!*=!*clerk01"} << QStringList{"5"} << "0";
    // The page shows two bills, yet the total covers the five matches: 5 + 0.2 + 0.1 + 100.5 + 9 =
    // 114.8. A total over the page alone would be 5.2.
    QTest::newRow("total over all matches")
        << QStringList{"perpage=2", "xsum=f3"} << QStringList{"5", "0.2"} << "114.8";
    QTest::newRow("non-numbers count 0") << QStringList{"xsum=f4"} << QStringList{"5", "0.2", "0.1", "100.5", "9"}
                                         << "6";
  }
  void listFilters() {
    QFETCH(QStringList, extra);
    QFETCH(QStringList, amounts);
    QFETCH(QString, xsum);
    const Json r = page(extra);
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    QCOMPARE(Column(r, "f3"), amounts);
    QCOMPARE(JsonValueAsText(DataOf(r), "xsum"), xsum);
  }

  // Five bills at two per page make three pages, and the third holds just the oldest bill. "xnum"
  // is the number of pages, not of matches, which is why 3 is expected and not 5.
  void listPagingAndRows() {
    const Json r = page({QStringLiteral("perpage=2"), QStringLiteral("page=3")});
    QCOMPARE(JsonValueAsText(DataOf(r), "page"), QStringLiteral("3"));
    QCOMPARE(JsonValueAsText(DataOf(r), "xnum"), QStringLiteral("3"));
    QCOMPARE(Column(r, "f3"), QStringList{"9"});
    const Json row = DataOf(r)["items"][0];
    QVERIFY(row["id"].is_number_integer());
    QCOMPARE(JsonValueAsText(row, "fuser"), sysmain->suser);
    QVERIFY(!JsonValueAsText(row, "fno").isEmpty());
    // No bill here sets f28, so a slot left empty must still come back as a text and not be
    // missing or null.
    QVERIFY(row.contains("f28") && row["f28"].is_string());
    // Beyond the last page: clamped and echoed.
    QCOMPARE(JsonValueAsText(DataOf(page({QStringLiteral("perpage=2"), QStringLiteral("page=9")})), "page"),
             QStringLiteral("3"));
    // Nothing matches: no pages.
    const Json none = page({QStringLiteral("xlike=nothing-like-this")});
    // With no match the page count is 0 and not 1, and "items" is still there as an empty array.
    QCOMPARE(JsonValueAsText(DataOf(none), "xnum"), QStringLiteral("0"));
    QVERIFY(DataOf(none)["items"].empty());
  }

  void listRefusals_data() {
    QTest::addColumn<QStringList>("extra");
    // One-table modules end at f28, so f29 has the right form but names no slot.
    QTest::newRow("slot beyond the kind") << QStringList{"xkey1=f29!*=!*1"};
    // A field must equal a known slot name as a whole. Starting with a valid name such as f2 is
    // not enough.
    QTest::newRow("injected field") << QStringList{"xkey1=f2 OR 1=1!*=!*1"};
    QTest::newRow("unknown operator") << QStringList{"xkey1=f2!*LIKE!*%"};
    // A condition needs the "!*" separators between its parts. Without them it is refused rather
    // than ignored, since ignoring it would return an unfiltered list.
    QTest::newRow("no separators") << QStringList{"xkey2=f2=1"};
    // Each row carries an "id", but it is not a slot of the layout, so it may not be summed.
    QTest::newRow("total of a non-slot") << QStringList{"xsum=id"};
    // 2024 is a leap year, yet February still ends on the 29th. The date has the right form and
    // must fail on the calendar.
    QTest::newRow("bad date") << QStringList{"sdate=2024-02-30"};
  }
  void listRefusals() {
    QFETCH(QStringList, extra);
    const Json r = page(extra);
    // The exact code is left open; what counts is that the request does not succeed and that the
    // user gets some text to read.
    QVERIFY(CodeOf(r) != QLatin1String("200"));
    QVERIFY(!MsgOf(r).isEmpty());
  }

  void listMembership() {
    // clerk01 is a member of the one-table module, not of the other.
    QCOMPARE(CodeOf(page({}, clerk_)), QStringLiteral("200"));
    // This clerk has more rights than clerk01 but is not in the member list of one_, so rights do
    // not replace membership.
    const QString stranger = env_.clerk(QStringLiteral("clerk02"), QStringLiteral("0,1,2"));
    QVERIFY(CodeOf(page({}, stranger)) != QLatin1String("200"));
    // The list of a one-table method refuses a master/detail module.
    const Json r = post({QStringLiteral("s=Xdanone.getDanfpage"), QStringLiteral("fjzb=") + two_});
    // The administrator is a member of two_, so this refusal comes from the kind of the module and
    // not from a missing membership.
    QVERIFY(CodeOf(r) != QLatin1String("200"));
  }

  // ---- Xdanone.dandelete ---------------------------------------------------------

  void deleteRightsAndOwner() {
    // The 2022 date lies before the window that page() and chart() use, so these bills cannot
    // disturb other expectations even if this test stops halfway.
    const QString mine = env_.addBill(one_, {{"f1", "2022-05-05"}, {"f2", QStringLiteral("删我")}});
    const QString clerks = env_.addBill(one_, {{"f1", "2022-05-05"}, {"f2", QStringLiteral("员工单")}}, clerk_);
    auto del = [&](const QString& fno, const QString& token) {
      return post({QStringLiteral("s=Xdanone.dandelete"), QStringLiteral("fjzb=") + one_, QStringLiteral("id=") + fno},
                  token);
    };
    // No right "2".
    QVERIFY(CodeOf(del(clerks, clerk_)) != QLatin1String("200"));
    // Right "2" but not the owner.
    const QString deleter = env_.clerk(QStringLiteral("clerk01"), QStringLiteral("0,2"));
    const Json other = del(mine, deleter);
    QVERIFY(CodeOf(other) != QLatin1String("200"));
    // This text tells the owner check apart from the refusal for the missing right, which the
    // status code alone would not do. The token names clerk01 again, now with right "2", while the
    // bill belongs to the administrator.
    QCOMPARE(MsgOf(other), QStringLiteral("只有管理员才能修改、删除他人记账"));
    // The owner with "2", and the administrator.
    QCOMPARE(MsgOf(del(clerks, deleter)), QStringLiteral("delok"));
    // Both bills were refused for deletion above, and a bill that is gone is refused too, as the
    // next check shows. "delok" therefore also proves that the refused attempts removed nothing.
    QCOMPARE(MsgOf(del(mine, QString())), QStringLiteral("delok"));
    QVERIFY(CodeOf(del(mine, QString())) != QLatin1String("200"));  // gone
    QCOMPARE(env_.sql(QStringLiteral("SELECT COUNT(*) FROM danone_bills WHERE fjzb = ? AND f1 = '2022-05-05'"), {one_})
                 .toInt(),
             0);
  }

  // ---- Xdanone.getchart ----------------------------------------------------------

  void chartGrouping_data() {
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QStringList>("rows");
    // Days are grouped by the plain field f1, without a date format. The two bills of 3 February
    // merge to 0.2 + 5 = 5.2, and groups come in ascending order.
    QTest::newRow("by day") << R"({"title":"t","group":{"f1":"日期"},"sum":{"f3":"金额"},"x":"日期","y":"金额"})"
                            << QStringList{}
                            << QStringList{"日期=2023-12-31|金额=9", "日期=2024-01-15|金额=100.5",
                                           "日期=2024-01-20|金额=0.1", "日期=2024-02-03|金额=5.2"};
    // January merges two bills: 100.5 + 0.1 = 100.6, and for the quantity 2 + "abc" = 2. February
    // gives 3 because the clerk's bill has no quantity.
    QTest::newRow("by month")
        << R"({"title":"t","group":{"@M":"月份"},"sum":{"f3":"金额","f4":"数量"},"x":"月份","y":"金额"})"
        << QStringList{}
        << QStringList{"月份=2023-12|金额=9|数量=1", "月份=2024-01|金额=100.6|数量=2", "月份=2024-02|金额=5.2|数量=3"};
    // Groups sort by the first key, then the second. The customer 华东公司 appears twice since its
    // bill of 9 falls in 2023, while its two bills of 2024 add up to 100.6.
    QTest::newRow("by year and customer")
        << R"({"title":"t","group":{"@Y":"年","f2":"客户"},"sum":{"f3":"金额"},"x":"客户","y":"金额"})" << QStringList{}
        << QStringList{"年=2023|客户=华东公司|金额=9", "年=2024|客户=50%_折扣店|金额=0.2",
                       "年=2024|客户=clerk客户|金额=5", "年=2024|客户=华东公司|金额=100.6"};
    // With no sums the result is the list of distinct group values: three bills match the keyword
    // but give one row. The "y" naming no column does no harm.
    QTest::newRow("groups without sums") << R"({"title":"t","group":{"f2":"客户"},"sum":{},"x":"客户","y":"x"})"
                                         << QStringList{"xlike=华东"} << QStringList{"客户=华东公司"};
    // Here the operator is joined to the field, "f3>!*1", where the list sends "f3!*>!*5", and an
    // empty xkey2 means no condition. The filter works on bills before they are summed: 100.5 + 9
    // = 109.5 without the 0.1, and the customer with 0.2 drops out altogether.
    QTest::newRow("condition, stats form")
        << R"({"title":"t","group":{"f2":"客户"},"sum":{"f3":"金额"},"x":"客户","y":"金额"})"
        << QStringList{"xkey1=f3>!*1", "xkey2="} << QStringList{"客户=clerk客户|金额=5", "客户=华东公司|金额=109.5"};
    // Captions become member names of the result rows, where two equal names would overwrite each
    // other. The second one therefore gets a number, 客户2.
    QTest::newRow("same caption twice")
        << R"({"title":"t","group":{"f2":"客户"},"sum":{"f3":"客户"},"x":"客户","y":"客户"})"
        << QStringList{"xlike=50%"} << QStringList{"客户=50%_折扣店|客户2=0.2"};
  }
  void chartGrouping() {
    QFETCH(QString, selection);
    QFETCH(QStringList, extra);
    QFETCH(QStringList, rows);
    const Json r = chart(Parsed(selection), extra);
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    QCOMPARE(ChartRows(r), rows);
  }

  // A text that is not a finite number counts 0 in every total, so "nan",
  // "inf" or an overflowing number never makes a total nan.
  void nonFiniteTextsCountZero() {
    // Uses a module of its own, because these bills would change the sums that the other tests
    // expect of one_.
    const QString mod =
        env_.addModule(QStringLiteral("one"), LayoutOf({{"f1", "日期"}, {"f2", "客户"}, {"f3", "金额"}}),
                       QStringLiteral("奇数"), QString(), sysmain->suser + QStringLiteral(","));
    // The first five texts must count 0, including "1e999", which exceeds the range of a double.
    // What remains is 7 + 0.5 = 7.5, expected both from the chart and from the total of the list.
    for (const char* v : {"nan", "inf", "-inf", "1e999", "NaN", "7", "0.5"})
      QVERIFY(!env_.addBill(mod, {{"f1", "2024-03-01"}, {"f2", "甲"}, {"f3", QString::fromLatin1(v)}}).isEmpty());
    const Json r = chart(Parsed(R"({"title":"t","group":{"f2":"客户"},"sum":{"f3":"金额"},"x":"客户","y":"金额"})"), {},
                         QStringLiteral("Xdanone.getchart"), mod);
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    QCOMPARE(ChartRows(r), QStringList{"客户=甲|金额=7.5"});
    const Json l = post({QStringLiteral("s=Xdanone.getDanfpage"), QStringLiteral("fjzb=") + mod,
                         QStringLiteral("page=1"), QStringLiteral("perpage=20"), QStringLiteral("sdate=2024-01-01"),
                         QStringLiteral("edate=2024-12-31"), QStringLiteral("xsum=f3")});
    QCOMPARE(CodeOf(l), QStringLiteral("200"));
    QCOMPARE(JsonValueAsText(DataOf(l), "xsum"), QStringLiteral("7.5"));
    // Two numbers whose sum leaves the range count no nan or inf either.
    const QString big =
        env_.addModule(QStringLiteral("one"), LayoutOf({{"f1", "日期"}, {"f2", "客户"}, {"f3", "金额"}}),
                       QStringLiteral("大数"), QString(), sysmain->suser + QStringLiteral(","));
    // Each value fits a double, whose largest is about 1.8e308, but their sum of 3.4e308 does not.
    // Checking the single texts is therefore not enough; the finished sum needs a check as well.
    for (int i = 0; i < 2; ++i)
      QVERIFY(!env_.addBill(big, {{"f1", "2024-03-01"}, {"f2", "乙"}, {"f3", "1.7e308"}}).isEmpty());
    const QString rows =
        ChartRows(chart(Parsed(R"({"title":"t","group":{"f2":"客户"},"sum":{"f3":"金额"},"x":"客户","y":"金额"})"), {},
                        QStringLiteral("Xdanone.getchart"), big))
            .join(QLatin1Char(';'));
    // Looks for the words anywhere in the joined rows, so the test leaves open what is shown in
    // place of the sum. On failure the rows themselves are printed.
    QVERIFY2(!rows.contains(QStringLiteral("nan"), Qt::CaseInsensitive) &&
                 !rows.contains(QStringLiteral("inf"), Qt::CaseInsensitive),
             qPrintable(rows));
  }

  void chartRefusals_data() {
    QTest::addColumn<QString>("selection");
    QTest::newRow("SQL as group key") << R"({"title":"t","group":{"f1; DROP TABLE modules":"x"},"sum":{}})";
    // The day format is no accepted key although the month and year formats are. Grouping by day
    // goes through the plain f1, as in "by day".
    QTest::newRow("other date format") << R"({"title":"t","group":{"@D":"x"},"sum":{}})";
    QTest::newRow("slot of no kind") << R"({"title":"t","group":{"f29":"x"},"sum":{}})";
    QTest::newRow("sum of the creator") << R"({"title":"t","group":{"f2":"x"},"sum":{"fname":"y"}})";
    // A group is required, while an empty "sum" alone is fine, as "groups without sums" shows.
    QTest::newRow("no group") << R"({"title":"t","group":{},"sum":{"f3":"y"}})";
    QTest::newRow("not an object") << R"(["f2"])";
  }
  void chartRefusals() {
    QFETCH(QString, selection);
    const Json r = chart(Parsed(selection));
    QVERIFY(CodeOf(r) != QLatin1String("200"));
    // Asks the database directly that the modules table still exists and holds one_ once, so a
    // refusal that came after the statement had run would be noticed.
    QCOMPARE(env_.sql(QStringLiteral("SELECT COUNT(*) FROM modules WHERE mjzb = ?"), {one_}).toInt(), 1);
  }

  // ---- master/detail ---------------------------------------------------------------

  void masterDetail() {
    // The header amount f3 and the row quantities txt2 are unrelated numbers (7 against 2 and 3),
    // so a sum taken from the wrong table shows at once.
    const QString a = AddTwoBill(
        two_, {{"f1", "2024-03-01"}, {"f2", QStringLiteral("甲")}, {"f3", "7"}},
        {{{"txt1", QStringLiteral("螺丝")}, {"txt2", "2"}}, {{"txt1", QStringLiteral("螺母")}, {"txt2", "3"}}});
    const QString b = AddTwoBill(two_, {{"f1", "2024-04-02"}, {"f2", QStringLiteral("乙")}, {"f3", "1"}},
                                 {{{"txt1", QStringLiteral("螺丝")}, {"txt2", "0.5"}}});
    QVERIFY(!a.isEmpty() && !b.isEmpty());
    Json r = post({QStringLiteral("s=Xdantwo.getDanfpage"), QStringLiteral("fjzb=") + two_,
                   QStringLiteral("sdate=2024-01-01"), QStringLiteral("edate=2024-12-31"), QStringLiteral("xsum=f3"),
                   QStringLiteral("xkey1=f22!*=!*1")});
    QVERIFY(CodeOf(r) != QLatin1String("200"));  // f22 is no slot of this kind
    r = post({QStringLiteral("s=Xdantwo.getDanfpage"), QStringLiteral("fjzb=") + two_,
              QStringLiteral("sdate=2024-01-01"), QStringLiteral("edate=2024-12-31"), QStringLiteral("xsum=f3")});
    QCOMPARE(Column(r, "f2"), (QStringList{QStringLiteral("乙"), QStringLiteral("甲")}));
    QCOMPARE(JsonValueAsText(DataOf(r), "xsum"), QStringLiteral("8"));
    // The rows of the list end at the last slot of their kind too, so f22 is neither accepted as a
    // condition nor sent back.
    QVERIFY(!DataOf(r)["items"][0].contains("f22"));
    // Master tab: header groups; detail tab: rows joined with their header.
    r = chart(Parsed(R"({"title":"t","group":{"@M":"月"},"sum":{"f3":"金额"},"x":"月","y":"金额"})"), {},
              QStringLiteral("Xdantwo.getchart"), two_);
    QCOMPARE(ChartRows(r), (QStringList{"月=2024-03|金额=7", "月=2024-04|金额=1"}));
    // txt1 lives in the detail rows and f2 in the header, so this grouping needs the join. 螺丝
    // occurs in both bills and splits by customer into 0.5 and 2.
    r = chart(
        Parsed(R"({"title":"t","group":{"txt1":"商品","f2":"客户"},"sum":{"txt2":"数量"},"x":"商品","y":"数量"})"), {},
        QStringLiteral("Xdantwo.getchartsub"), two_);
    QCOMPARE(ChartRows(r),
             (QStringList{"商品=螺丝|客户=乙|数量=0.5", "商品=螺丝|客户=甲|数量=2", "商品=螺母|客户=甲|数量=3"}));
    r = chart(Parsed(R"({"title":"t","group":{"txt1":"商品"},"sum":{"txt2":"数量"},"x":"商品","y":"数量"})"),
              {QStringLiteral("xkey1=txt2>!*1")}, QStringLiteral("Xdantwo.getchartsub"), two_);
    // The condition applies to single detail rows: the 0.5 of the second bill is dropped first, so
    // 螺丝 sums to 2 and not 2.5.
    QCOMPARE(ChartRows(r), (QStringList{"商品=螺丝|数量=2", "商品=螺母|数量=3"}));
    // Sums over header fields are refused on the detail tab, detail groups on the master tab.
    QVERIFY(CodeOf(chart(Parsed(R"({"title":"t","group":{"txt1":"a"},"sum":{"f3":"b"}})"), {},
                         QStringLiteral("Xdantwo.getchartsub"), two_)) != QLatin1String("200"));
    QVERIFY(CodeOf(chart(Parsed(R"({"title":"t","group":{"txt1":"a"},"sum":{}})"), {},
                         QStringLiteral("Xdantwo.getchart"), two_)) != QLatin1String("200"));
    // The delete takes the rows along.
    r = post({QStringLiteral("s=Xdantwo.dandelete"), QStringLiteral("fjzb=") + two_, QStringLiteral("id=") + a});
    QCOMPARE(MsgOf(r), QStringLiteral("delok"));
    // Of three detail rows the two of the deleted bill are gone and the other bill keeps its one.
    // The join hides rows without a header, which is why the next query looks for those
    // separately.
    QCOMPARE(
        env_.sql(QStringLiteral(
                     "SELECT COUNT(*) FROM dantwo_rows r JOIN dantwo_bills b ON b.id = r.bill_id WHERE b.fjzb = ?"),
                 {two_})
            .toInt(),
        1);
    QCOMPARE(
        env_.sql(QStringLiteral("SELECT COUNT(*) FROM dantwo_rows WHERE bill_id NOT IN (SELECT id FROM dantwo_bills)"))
            .toInt(),
        0);
  }

  // ---- selections ------------------------------------------------------------------

  void selectionsRoundTrip() {
    // Reading names the module in "mjzb", saving names it in "fjzb"; the two methods do not share
    // the parameter name.
    Json r = post({QStringLiteral("s=Xmoban.getmobselect"), QStringLiteral("mjzb=") + one_,
                   QStringLiteral("mselect=id,mjson,mselect")});
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    // A one-table module answers with an array even though no selection has been saved for it yet.
    QVERIFY(DataOf(r)["mselect"].is_array());
    QCOMPARE(JsonValueAsText(DataOf(r)["mjson"]["f2"], "caption"), QStringLiteral("客户"));
    const QString list =
        QStringLiteral(R"([{"title":"按月","group":{"@M":"月份"},"sum":{"f3":"金额"},"x":"月份","y":"金额"}])");
    r = post({QStringLiteral("s=Xmoban.updatemselect"), QStringLiteral("fjzb=") + one_,
              QStringLiteral("mselect=") + Expand(list), QStringLiteral("fmsg=保存成功！")});
    QCOMPARE(MsgOf(r), QStringLiteral("保存成功！"));
    // A column list other than the usual does not change what comes back.
    r = post({QStringLiteral("s=Xmoban.getmobselect"), QStringLiteral("mjzb=") + one_,
              QStringLiteral("mselect=musers,mprint,(SELECT 1)")});
    // Compares the text and not just the content, so the member order must survive saving and
    // loading. The order matters because it decides the columns of the chart.
    QCOMPARE(dumpJsonQ(DataOf(r)["mselect"]), Expand(list));
    QVERIFY(!DataOf(r).contains("mprint") && !DataOf(r).contains("musers"));
    // The delete text is echoed, any other text is not.
    r = post({QStringLiteral("s=Xmoban.updatemselect"), QStringLiteral("fjzb=") + one_, QStringLiteral("mselect=[]"),
              QStringLiteral("fmsg=删除成功！")});
    QCOMPARE(MsgOf(r), QStringLiteral("删除成功！"));
    r = post({QStringLiteral("s=Xmoban.updatemselect"), QStringLiteral("fjzb=") + one_, QStringLiteral("mselect=[]"),
              QStringLiteral("fmsg=<b>hi</b>")});
    // The text sent by the client is not passed back; the usual save message takes its place,
    // while the save itself goes through.
    QCOMPARE(MsgOf(r), QStringLiteral("保存成功！"));
  }

  // Each row gives the kind of module, the selection to save and whether it is accepted. One-table
  // modules store a plain array, master/detail modules an object with "farr" for the master tab
  // and "sarr" for the detail tab.
  void selectionShapes_data() {
    QTest::addColumn<bool>("two");
    QTest::addColumn<QString>("mselect");
    QTest::addColumn<bool>("ok");
    QTest::newRow("one: object refused") << false << R"({"farr":[],"sarr":[]})" << false;
    // The title is a single blank, so a check for an empty text alone would let it pass.
    QTest::newRow("one: blank title") << false << R"([{"title":" ","group":{"f2":"a"},"sum":{},"x":"","y":""}])"
                                      << false;
    QTest::newRow("one: empty group") << false << R"([{"title":"a","group":{},"sum":{},"x":"","y":""}])" << false;
    QTest::newRow("one: injected key") << false << R"([{"title":"a","group":{"1 OR 1=1":"a"},"sum":{}}])" << false;
    QTest::newRow("one: detail slot") << false << R"([{"title":"a","group":{"txt1":"a"},"sum":{}}])" << false;
    // The date formats are group keys only; in "sum" just slots are accepted.
    QTest::newRow("one: sum of a date key")
        << false << R"([{"title":"a","group":{"f2":"a"},"sum":{"@Y":"b"}}])" << false;
    // f28 is the last slot of this kind, and f2 holds customer names. Summing a text field is
    // allowed, since the check goes by slot name and not by content.
    QTest::newRow("one: fine") << false << R"([{"title":"a","group":{"f28":"a"},"sum":{"f2":"b"},"x":"a","y":"b"}])"
                               << true;
    QTest::newRow("two: array refused") << true << "[]" << false;
    QTest::newRow("two: sarr missing") << true << R"({"farr":[]})" << false;
    QTest::newRow("two: f22 refused") << true << R"({"farr":[{"title":"a","group":{"f22":"a"},"sum":{}}],"sarr":[]})"
                                      << false;
    QTest::newRow("two: header sum on detail tab")
        << true << R"({"farr":[],"sarr":[{"title":"a","group":{"txt2":"a"},"sum":{"f3":"b"}}]})" << false;
    QTest::newRow("two: detail group on master tab")
        << true << R"({"farr":[{"title":"a","group":{"txt2":"a"},"sum":{}}],"sarr":[]})" << false;
    // The detail tab may group by detail and header fields together, but its sums must come from
    // the detail slots. The two rows above cover the mixtures that are refused.
    QTest::newRow("two: fine")
        << true
        << R"({"farr":[{"title":"a","group":{"f2":"a"},"sum":{"f3":"b"},"x":"a","y":"b"}],"sarr":[{"title":"b","group":{"txt2":"a","f2":"c"},"sum":{"txt3":"b"},"x":"a","y":"b"}]})"
        << true;
  }
  void selectionShapes() {
    QFETCH(bool, two);
    QFETCH(QString, mselect);
    QFETCH(bool, ok);
    const QString id = two ? two_ : one_;
    // Reads the column straight from the database, because the service tidies a selection before
    // returning it and could hide a change. Reading it anew for each row keeps the rows
    // independent of what earlier ones stored.
    const QString before = env_.sql(QStringLiteral("SELECT mselect FROM modules WHERE mjzb = ?"), {id}).toString();
    const Json r = post({QStringLiteral("s=Xmoban.updatemselect"), QStringLiteral("fjzb=") + id,
                         QStringLiteral("mselect=") + Expand(mselect), QStringLiteral("fmsg=保存成功！")});
    QCOMPARE(CodeOf(r) == QLatin1String("200"), ok);
    const QString after = env_.sql(QStringLiteral("SELECT mselect FROM modules WHERE mjzb = ?"), {id}).toString();
    if (!ok) QCOMPARE(after, before);
    if (ok) {
      const Json back = DataOf(post({QStringLiteral("s=Xmoban.getmobselect"), QStringLiteral("mjzb=") + id,
                                     QStringLiteral("mselect=id,mjson,mselect")}))["mselect"];
      // Both sides pass through the same parser and writer, so spacing in the table above does not
      // matter, but member order and values do.
      QCOMPARE(dumpJsonQ(back), dumpJsonQ(Parsed(mselect)));
    }
  }

  // Writes the incomplete value by SQL because the service refuses to save it, as "two: sarr
  // missing" shows. Reading must still cope with such a value and fill in the second array.
  void selectionsRepairAndMembers() {
    // A stored master/detail value lacking "sarr" comes back with both arrays.
    env_.sql(QStringLiteral("UPDATE modules SET mselect = ? WHERE mjzb = ?"), {QStringLiteral(R"({"farr":[]})"), two_});
    const Json r = post({QStringLiteral("s=Xmoban.getmobselect"), QStringLiteral("mjzb=") + two_,
                         QStringLiteral("mselect=id,mjson,mselect")});
    QCOMPARE(dumpJsonQ(DataOf(r)["mselect"]), QStringLiteral(R"({"farr":[],"sarr":[]})"));
    QVERIFY(DataOf(r)["mjson"]["txt21"].is_object());
    // Not a member: refused both ways; stored value unchanged.
    const QString stranger = env_.clerk(QStringLiteral("clerk03"), QStringLiteral("0,1,2,4"));
    QVERIFY(CodeOf(post({QStringLiteral("s=Xmoban.getmobselect"), QStringLiteral("mjzb=") + two_}, stranger)) !=
            QLatin1String("200"));
    QVERIFY(CodeOf(post({QStringLiteral("s=Xmoban.updatemselect"), QStringLiteral("fjzb=") + two_,
                         QStringLiteral("mselect={\"farr\":[],\"sarr\":[]}")},
                        stranger)) != QLatin1String("200"));
  }

  // ---- gallery ----------------------------------------------------------------------

  void publishedModules() {
    // Another account's published module, and one of ours; unpublished ones
    // never show.
    const qint64 foreignAccount = env_.accountId() + 1000;
    const QString theirs = env_.addModule(QStringLiteral("one"), Json::object(), QStringLiteral("库存盘点"),
                                          QStringLiteral("仓库"), QStringLiteral("x,"), true, foreignAccount);
    const QString ours = env_.addModule(QStringLiteral("two"), Json::object(), QStringLiteral("采购单"),
                                        QStringLiteral("采购"), sysmain->suser + QStringLiteral(","), true);
    const Json r =
        post({QStringLiteral("s=Xmoban.getmobpublic"), QStringLiteral("mselect=mtitle,mclass,mjzb,mtype,murl")});
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    // The exact list also proves that one_, two_ and the modules of earlier tests stay hidden, as
    // they were added unpublished. A test that leaves a module published must not run before this
    // one.
    QCOMPARE(Column(r, "mjzb"), (QStringList{theirs, ours}));
    QCOMPARE(Column(r, "mtitle"), (QStringList{QStringLiteral("库存盘点"), QStringLiteral("采购单")}));
    QCOMPARE(Column(r, "murl"), (QStringList{QStringLiteral("https://example.com/") + theirs,
                                             QStringLiteral("https://example.com/") + ours}));
    const Json data = DataOf(r);
    QStringList users;
    for (const Json& u : data["users"]) users << JsonValueAsText(u, "suser");
    QCOMPARE(users, QStringList{sysmain->suser});
    QStringList classes;
    for (const Json& c : data["fenlei"]) classes << JsonValueAsText(c, "mclass");
    // 销售 belongs to two modules but appears once, 仓库 belongs to the other account and is absent,
    // and the modules with an empty class add no entry. This has to be checked before the copy
    // below, which brings 仓库 into our account.
    QCOMPARE(classes, (QStringList{QStringLiteral("采购"), QStringLiteral("销售")}));  // ours only, distinct

    // Copying a foreign published module into our account.
    const Json copy =
        post({QStringLiteral("s=Xmoban.insertmob"), QStringLiteral("rtitle=我的盘点"), QStringLiteral("rclass=仓库"),
              QStringLiteral("radmin=") + sysmain->suser,
              QStringLiteral("rusers=") + sysmain->suser + QStringLiteral(","), QStringLiteral("rold=") + theirs});
    QCOMPARE(CodeOf(copy), QStringLiteral("200"));
    // The copy belongs to our account and starts unpublished although its source was published, so
    // copying does not put a second card into the gallery.
    QCOMPARE(env_.sql(QStringLiteral(
                          "SELECT COUNT(*) FROM modules WHERE account_id = ? AND mtitle = '我的盘点' AND mpublic = 0"),
                      {env_.accountId()})
                 .toInt(),
             1);
  }

  void publishRightFromToken() {
    const QString mod = env_.addModule(QStringLiteral("one"), Json::object(), QStringLiteral("待发布"), QString(),
                                       sysmain->suser + QStringLiteral(","));
    // An administrator without "88" who is not the publisher account, even
    // naming the publisher as "u", may not publish.
    Json r = post({QStringLiteral("s=Xmoban.setpublic"), QStringLiteral("xtype=set"), QStringLiteral("id=") + mod,
                   QStringLiteral("u=kelvo274"), QStringLiteral("mother=x"), QStringLiteral("url=https://a.b/")});
    QVERIFY(CodeOf(r) != QLatin1String("200"));
    // With "88" in the token it works; "u" must still be the caller.
    const QString pub = env_.clerk(sysmain->suser, QStringLiteral("0,1,2,4,88,99"));
    r = post({QStringLiteral("s=Xmoban.setpublic"), QStringLiteral("xtype=set"), QStringLiteral("id=") + mod,
              QStringLiteral("u=someone"), QStringLiteral("mother=x"), QStringLiteral("url=https://a.b/")},
             pub);
    // The right is there this time, so the refusal comes from "u" naming somebody other than the
    // token's user.
    QVERIFY(CodeOf(r) != QLatin1String("200"));
    // The publisher's own password is required, whatever the client checked.
    r = post({QStringLiteral("s=Xmoban.setpublic"), QStringLiteral("xtype=set"), QStringLiteral("id=") + mod,
              QStringLiteral("u=") + sysmain->suser, QStringLiteral("mother=介绍"), QStringLiteral("url=https://a.b/")},
             pub);
    QVERIFY(CodeOf(r) != QLatin1String("200"));
    // Differs from the refused request before it just by the password, so that alone decides the
    // outcome.
    r = post({QStringLiteral("s=Xmoban.setpublic"), QStringLiteral("xtype=set"), QStringLiteral("id=") + mod,
              QStringLiteral("u=") + sysmain->suser, QStringLiteral("pwd=secret123"), QStringLiteral("mother=介绍"),
              QStringLiteral("url=https://a.b/")},
             pub);
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    // The column list names nothing known, yet the rows still carry "mjzb": as with the
    // selections, the parameter does not decide what comes back.
    const Json list = post({QStringLiteral("s=Xmoban.getmobpublic"), QStringLiteral("mselect=x")});
    QVERIFY(Column(list, "mjzb").contains(mod));
    // Withdrawing a module takes the token and the matching "u", but no password, unlike
    // publishing.
    r = post({QStringLiteral("s=Xmoban.setpublic"), QStringLiteral("xtype=del"), QStringLiteral("id=") + mod,
              QStringLiteral("u=") + sysmain->suser},
             pub);
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    QVERIFY(
        !Column(post({QStringLiteral("s=Xmoban.getmobpublic"), QStringLiteral("mselect=x")}), "mjzb").contains(mod));
  }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it; without that the test slots are not found at link time.
QTEST_MAIN(TestModListsService)
#include "tst_modlists_service.moc"
