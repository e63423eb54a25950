// The list pages' rules without a service: default dates, page buttons,
// the two key orders, the two reading styles, the row-action checks, and
// the columns, footers and layouts the pages build from a book
// configuration.
#include <QDateEdit>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "MySpButton.h"
#include "MybtnPoP.h"
#include "child.h"
#include "dialogs.h"
#include "grid_helpers.h"
#include "message_log.h"
#include "list_page_logic.h"
#include "u_ckqiankuan.h"
#include "u_cklistf.h"
#include "u_cklists.h"
#include "u_data.h"
#include "u_rklistf.h"
#include "u_rklists.h"
#include "u_rkqiankuan.h"
#include "xhttp.h"

// QTest keeps data columns as QVariant values, so the enums used as column types have to be known
// to Qt's meta type system.
Q_DECLARE_METATYPE(PageButton)
Q_DECLARE_METATYPE(ReadingStyle)
Q_DECLARE_METATYPE(RowAction)

namespace {

// The labels on screen before a reply is read: page, count and sum. The values differ from those
// in the replies, so a test can tell a label that was kept from one that was taken over.
const ListLabels kBefore{QStringLiteral("2"), QStringLiteral("7"), QStringLiteral("123.5")};

// Writes a column as "field:title:width", followed by ":hidden" and its footer where they apply. A
// hidden column with a total reads "f4:运费:70:hidden:sum". Only the first footer is looked at.
QStringList Columns(const DataGrid* g) {
  QStringList l;
  for (int i = 0; i < g->columnCount(); ++i) {
    const DataGridColumn& c = g->gridColumn(i);
    QString s = c.fieldName + QLatin1Char(':') + c.title + QLatin1Char(':') + QString::number(c.width) +
                (c.visible ? QString() : QStringLiteral(":hidden"));
    // The empty check must come first, because a column without footers has no element 0 to read.
    if (!c.footers.empty() && c.footers[0].kind == FooterKind::Sum) s += QStringLiteral(":sum");
    if (!c.footers.empty() && c.footers[0].kind == FooterKind::Text) s += QStringLiteral(":") + c.footers[0].text;
    l << s;
  }
  return l;
}

// Covers the cases the column builders must tell apart: a first column marked invisible, a hidden
// column with a total (f4, txt6), an entry without visible and width (f5), and an inbound list
// with a single title.
Json Fixture() {
  return parseJsonLenient(R"({
    "cktitles": [
      {"name": "f1", "title": "日期", "visible": false, "width": 90},
      {"name": "f2", "title": "客户", "visible": true, "width": 150},
      {"name": "f3", "title": "金额", "visible": true, "width": 100, "isheji": true},
      {"name": "f4", "title": "运费", "visible": false, "width": 70, "isheji": true},
      {"name": "f5", "title": "备注"}
    ],
    "rktitles": [{"name": "f2", "title": "供应商"}],
    "stitles": [
      {"name": "txt1", "title": "品名", "visible": false, "width": 200},
      {"name": "txt4", "title": "数量", "visible": true, "width": 80, "isheji": true},
      {"name": "txt6", "title": "金额", "visible": false, "width": 90, "isheji": true}
    ]})");
}

}  // namespace

// The pages take their state from the global sysmain, so a test sets sysmain first and creates its
// page afterwards. None of the tests needs a running service.
class TestListLogic : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  // Holds the messages the pages show. init clears it before each test, so first(), last() and
  // size() refer to the current test alone.
  MessageLog log_;

 private slots:
  void initTestCase() {
    // Set before Tf_data is created, so that code which reads the variable from then on gets the
    // temporary directory, which QTemporaryDir removes at the end.
    qputenv("VANTREL_CONFIG_DIR", dir_.path().toUtf8());
    f_data = new Tf_data;
  }
  // Detaches the dialog sink while log_ still exists; the members are destroyed after this.
  void cleanupTestCase() { SetDialogSink(nullptr); }
  // QTest runs this before each test function and before each data row. Fields not set here, such
  // as apiurl and xsort, keep what an earlier test gave them, so a test that depends on one must
  // set it itself.
  void init() {
    log_.clear();
    sysmain->fkuset = Json();
    sysmain->kufjzb = QStringLiteral("KU1");
    sysmain->kufname = QStringLiteral("主仓库");
    sysmain->dateset = 3;
    sysmain->perpage = QStringLiteral("20");
    sysmain->sort = 0;
    sysmain->token = QStringLiteral("tok");
  }

  // The rules behind the table: 0 starts ten days back, 1 thirty days back, 2 today, and other
  // values, including -1 and 7, on the first of the month.
  void startDates_data() {
    QTest::addColumn<int>("dateset");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    const QDate m31(2026, 3, 31), leap(2024, 2, 29), jan1(2026, 1, 1);
    QTest::newRow("31 Mar, 0") << 0 << m31 << QDate(2026, 3, 21) << m31;
    // 31 March less thirty days is 1 March, the same as the first of the month. The leap day rows
    // tell settings 1 and 3 apart: 30 January against 1 February.
    QTest::newRow("31 Mar, 1") << 1 << m31 << QDate(2026, 3, 1) << m31;
    QTest::newRow("31 Mar, 2") << 2 << m31 << m31 << m31;
    QTest::newRow("31 Mar, 3") << 3 << m31 << QDate(2026, 3, 1) << m31;
    QTest::newRow("31 Mar, -1") << -1 << m31 << QDate(2026, 3, 1) << m31;
    QTest::newRow("31 Mar, 7") << 7 << m31 << QDate(2026, 3, 1) << m31;
    QTest::newRow("leap day, 0") << 0 << leap << QDate(2024, 2, 19) << leap;
    QTest::newRow("leap day, 1") << 1 << leap << QDate(2024, 1, 30) << leap;
    QTest::newRow("leap day, 2") << 2 << leap << leap << leap;
    QTest::newRow("leap day, 3") << 3 << leap << QDate(2024, 2, 1) << leap;
    // Going back from 1 January crosses the year. The end date is the last day of the current
    // month, so it can lie after today.
    QTest::newRow("1 Jan, 0") << 0 << jan1 << QDate(2025, 12, 22) << QDate(2026, 1, 31);
    QTest::newRow("1 Jan, 1") << 1 << jan1 << QDate(2025, 12, 2) << QDate(2026, 1, 31);
    QTest::newRow("1 Jan, 2") << 2 << jan1 << jan1 << QDate(2026, 1, 31);
    QTest::newRow("1 Jan, 7") << 7 << jan1 << jan1 << QDate(2026, 1, 31);
  }
  void startDates() {
    QFETCH(int, dateset);
    QFETCH(QDate, today);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QCOMPARE(ListStartDate(dateset, today), start);
    // The end depends on today alone; dateset has no part in it.
    QCOMPARE(MonthEnd(today), end);
  }

  // The pages take their dates at creation; the outbound detail list's end
  // box starts empty and then sends today.
  void pageDates() {
    // Has to be set before the pages are created. With 2 the start date is today, which is easy to
    // tell from the month end in most runs.
    sysmain->dateset = 2;
    const QDate today = QDate::currentDate();
    Tf_cklistf list;
    QCOMPARE(Child<QDateEdit>(&list, "dates")->date(), today);
    QCOMPARE(Child<QDateEdit>(&list, "datee")->date(), MonthEnd(today));
    Tf_cklists ck;
    QVERIFY(ck.endDateIsEmpty());
    QVERIFY(ck.requestParams(QString(), 1).contains(QStringLiteral("edate=") + today.toString(Qt::ISODate)));
    Tf_rklists rk;
    QVERIFY(!rk.endDateIsEmpty());
    QVERIFY(rk.requestParams(QString(), 1).contains(QStringLiteral("edate=") + MonthEnd(today).toString(Qt::ISODate)));
  }

  void pageButtons_data() {
    QTest::addColumn<PageButton>("button");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("target");  // -1: does nothing
    // A search goes to page 1 wherever the list stands, even on the last page.
    QTest::newRow("search") << PageButton::Search << "4"
                            << "4" << 1;
    QTest::newRow("first on 1") << PageButton::First << "1"
                                << "5" << -1;
    QTest::newRow("first on 3") << PageButton::First << "3"
                                << "5" << 1;
    QTest::newRow("prev on 1") << PageButton::Prev << "1"
                               << "5" << -1;
    QTest::newRow("prev on 3") << PageButton::Prev << "3"
                               << "5" << 2;
    // Next stops only when the page and count texts are equal. "1" and "0" differ, so it moves on
    // to page 2 even with a count of 0.
    QTest::newRow("next, count 0") << PageButton::Next << "1"
                                   << "0" << 2;
    QTest::newRow("next on last") << PageButton::Next << "5"
                                  << "5" << -1;
    QTest::newRow("next on 3") << PageButton::Next << "3"
                               << "5" << 4;
    QTest::newRow("last, count 0") << PageButton::Last << "1"
                                   << "0" << -1;
    QTest::newRow("last on last") << PageButton::Last << "5"
                                  << "5" << -1;
    QTest::newRow("last on 2") << PageButton::Last << "2"
                               << "5" << 5;
    // A text that is no number is taken as 1, so Next gives 1 + 1 = 2.
    QTest::newRow("next, now not a number") << PageButton::Next << "abc"
                                            << "5" << 2;
    // "x" is not the text "1", so Prev isn't stopped; it is then taken as 1, and 1 - 1 gives 0.
    QTest::newRow("prev, now not a number") << PageButton::Prev << "x"
                                            << "5" << 0;
    QTest::newRow("last, count not a number") << PageButton::Last << "2"
                                              << "abc" << 1;
    // "03" and "3" are the same number but different texts, so the page doesn't count as the last
    // one and Next goes to 3 + 1 = 4.
    QTest::newRow("texts compared as texts") << PageButton::Next << "03"
                                             << "3" << 4;
  }
  void pageButtons() {
    QFETCH(PageButton, button);
    QFETCH(int, target);
    QFETCH(QString, now);
    QFETCH(QString, count);
    const std::optional<int> t = PageButtonTarget(button, now, count);
    // -1 stands for "no move". 0 would not do, because it is a real target in one of the rows.
    QCOMPARE(t.has_value() ? *t : -1, target);
  }

  void keyOrders() {
    ListRequest r;
    r.method = QStringLiteral("s=Xkuf.getDanfPage");
    r.page = 3;
    r.perpage = QStringLiteral("20");
    r.kind = QStringLiteral("ck");
    r.sdate = QStringLiteral("2026-03-01");
    r.edate = QStringLiteral("2026-03-31");
    r.fjzb = QStringLiteral("KU1");
    // The inner and outer spaces must arrive unchanged: building the request does not trim the
    // keyword.
    r.xlike = QStringLiteral(" 张 三 ");
    r.sort = 1;
    r.token = QStringLiteral("tok");
    r.t = QStringLiteral("1700000000");
    // The lists are compared as a whole, so the position of a key matters as well as its value. In
    // this order the keyword follows fjzb.
    QCOMPARE(ListRequestParams(r, KeyOrder::Note),
             (QStringList{"s=Xkuf.getDanfPage", "page=3", "perpage=20", "fs2z=ck", "sdate=2026-03-01",
                          "edate=2026-03-31", "fjzb=KU1", "xlike= 张 三 ", "xsort=1", "token=tok", "t=1700000000"}));
    // Extra keys belong between xlike and xsort, not at the end.
    r.extra = {QStringLiteral("xzt=1")};
    QCOMPARE(
        ListRequestParams(r, KeyOrder::Note),
        (QStringList{"s=Xkuf.getDanfPage", "page=3", "perpage=20", "fs2z=ck", "sdate=2026-03-01", "edate=2026-03-31",
                     "fjzb=KU1", "xlike= 张 三 ", "xzt=1", "xsort=1", "token=tok", "t=1700000000"}));
    r.extra.clear();
    r.method = QStringLiteral("s=Xkuf.getDanspage");
    // In the detail order the keyword comes right after perpage, and fjzb moves behind xsort. The
    // token and t stay last in both orders.
    QCOMPARE(ListRequestParams(r, KeyOrder::Detail),
             (QStringList{"s=Xkuf.getDanspage", "page=3", "perpage=20", "xlike= 张 三 ", "sdate=2026-03-01",
                          "edate=2026-03-31", "fs2z=ck", "xsort=1", "fjzb=KU1", "token=tok", "t=1700000000"}));
  }

  // What each page sends: its method, order, kind and extra key.
  void pageRequests() {
    sysmain->perpage = QStringLiteral("50");
    Tf_ckqiankuan qk;
    billkind = QStringLiteral("ck");
    Child<QDateEdit>(&qk, "dates")->setDate(QDate(2026, 2, 1));
    Child<QDateEdit>(&qk, "datee")->setDate(QDate(2026, 2, 28));
    // The index of the choice is what is sent, not its text: 1 gives xzt=1 here, and the untouched
    // box of the inbound page gives xzt=0.
    Child<QComboBox>(&qk, "com_zt")->setCurrentIndex(1);
    QCOMPARE(Child<QComboBox>(&qk, "com_zt")->currentText(), QStringLiteral("欠款客户"));
    // Uses the note order with xzt as its extra key. The list ends with the token; no t is
    // expected from requestParams.
    QCOMPARE(qk.requestParams(QStringLiteral("甲"), 2),
             (QStringList{"s=Xkuqiankuan.getqiankPage", "page=2", "perpage=50", "fs2z=ck", "sdate=2026-02-01",
                          "edate=2026-02-28", "fjzb=KU1", "xlike=甲", "xzt=1", "xsort=0", "token=tok"}));
    Tf_rkqiankuan rq;
    QCOMPARE(Child<QComboBox>(&rq, "com_zt")->itemText(0), QStringLiteral("全部供应商"));
    QCOMPARE(Child<QComboBox>(&rq, "com_zt")->itemText(1), QStringLiteral("应付供应商"));
    QVERIFY(rq.requestParams(QString(), 1).contains(QStringLiteral("xzt=0")));
    Tf_rklists rl;
    QCOMPARE(rl.requestParams(QString(), 1).first(), QStringLiteral("s=Xkuf.getDanspage"));
    // Position 3, right after perpage, is where the detail order has the keyword. An empty keyword
    // is still sent as a bare "xlike=".
    QCOMPARE(rl.requestParams(QString(), 1).at(3), QStringLiteral("xlike="));
  }

  void readReply_data() {
    QTest::addColumn<int>("style");  // 0 direct, 1 guarded
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("labels");  // now, count, sum
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("message");  // prefix of what is shown
    const QStringList before{"2", "7", "123.5"};
    // Count and sum are taken over on page 1 only. The 9 and 999 of this reply are ignored, and
    // the old 7 and 123.5 stay.
    QTest::newRow("direct page 3 keeps count and sum")
        << 0 << R"({"ret":200,"msg":"","data":{"code":"200","page":3,"xsum":999,"xnum":9,"items":[{"f2":"a"}]}})"
        << true << QStringList{"3", "7", "123.5"} << 1 << "";
    // ret and page may come as text or as number; both forms must be understood.
    QTest::newRow("direct page 1 takes count and sum")
        << 0 << R"({"ret":"200","data":{"code":"200","page":"1","xsum":12.5,"xnum":4,"items":[{},{}]}})" << true
        << QStringList{"1", "4", "12.5"} << 2 << "";
    // A sum that arrives as text is shown as it is, so 88.10 keeps its last zero.
    QTest::newRow("direct integer and text sums")
        << 0 << R"({"ret":200,"data":{"code":"200","page":1,"xsum":"88.10","xnum":1,"items":[]}})" << true
        << QStringList{"1", "1", "88.10"} << 0 << "";
    // A reply that fails halfway changes nothing: the page label stays at 2 although the reply did
    // carry page 1.
    QTest::newRow("direct xsum missing on page 1")
        << 0 << R"({"ret":200,"data":{"code":"200","page":1,"xnum":4,"items":[]}})" << false << before << 0
        << "捕获到异常: ";
    QTest::newRow("direct xsum null on page 1")
        << 0 << R"({"ret":200,"data":{"code":"200","page":1,"xsum":null,"xnum":4,"items":[]}})" << false << before << 0
        << "捕获到异常: ";
    QTest::newRow("direct xsum missing on page 3 is not read")
        << 0 << R"({"ret":200,"data":{"code":"200","page":3,"items":[]}})" << true << QStringList{"3", "7", "123.5"}
        << 0 << "";
    QTest::newRow("direct row list missing")
        << 0 << R"({"ret":200,"data":{"code":"200","page":3}})" << false << before << 0 << "捕获到异常: ";
    QTest::newRow("direct ret refused") << 0 << R"({"ret":500,"msg":"坏了","data":{}})" << false << before << 0
                                        << "坏了";
    // With ret fine but code refused, the message comes from inside data, not from the outer msg.
    QTest::newRow("direct code refused") << 0 << R"({"ret":200,"msg":"x","data":{"code":"403","msg":"无权"}})" << false
                                         << before << 0 << "无权";
    QTest::newRow("direct not JSON") << 0 << "<html>" << false << before << 0 << "捕获到异常: ";
    QTest::newRow("direct array") << 0 << "[1]" << false << before << 0 << "捕获到异常: ";
    // Where the direct style gives up on a missing sum, the guarded style puts "0" for both
    // missing values and still delivers the rows.
    QTest::newRow("guarded page 1, xnum and xsum missing")
        << 1 << R"({"ret":200,"data":{"code":"200","page":1,"items":[{}]}})" << true << QStringList{"1", "0", "0"} << 1
        << "";
    // Without a page the reply doesn't count as page 1, so its xnum 3 and xsum 5 are left alone
    // and the old labels stay.
    QTest::newRow("guarded page missing keeps the page")
        << 1 << R"({"ret":200,"data":{"code":"200","xnum":3,"xsum":5,"items":[]}})" << true
        << QStringList{"2", "7", "123.5"} << 0 << "";
    QTest::newRow("guarded not JSON") << 1 << "oops" << false << before << 0 << "响应解析失败，请重试";
    // Here data is an empty text instead of an object, so ret has to be judged before anything is
    // read from data.
    QTest::newRow("guarded substitute envelope")
        << 1 << R"({"ret":404,"msg":"你的网络可能开小差了，请检查一下网络1009","data":""})" << false << before << 0
        << "你的网络可能开小差了，请检查一下网络1009";
    QTest::newRow("guarded code refused")
        << 1 << R"({"ret":200,"data":{"code":"500","msg":"不行"}})" << false << before << 0 << "不行";
    QTest::newRow("guarded row list missing")
        << 1 << R"({"ret":200,"data":{"code":"200","page":1}})" << false << before << 0 << "处理响应失败: ";
    // An empty object could pass for a list without rows; it must be refused because it is no
    // array.
    QTest::newRow("guarded row list not an array")
        << 1 << R"({"ret":200,"data":{"code":"200","page":1,"items":{}}})" << false << before << 0 << "处理响应失败: ";
  }
  void readReply() {
    QFETCH(int, style);
    QFETCH(QString, reply);
    QFETCH(QStringList, labels);
    QFETCH(bool, ok);
    QFETCH(int, rows);
    QFETCH(QString, message);
    const ListReplyResult r =
        ReadListReply(reply, style ? ReadingStyle::Guarded : ReadingStyle::Direct, "items", kBefore);
    QCOMPARE(r.ok, ok);
    QCOMPARE((QStringList{r.labels.now, r.labels.count, r.labels.sum}), labels);
    // A failed read counts as 0 rows here, whatever the result holds, since callers have to go by
    // ok first.
    QCOMPARE(r.ok ? int(r.rows.size()) : 0, rows);
    // An empty expectation means that nothing may be shown. It needs its own branch because
    // startsWith is true of any text when the prefix is empty.
    QVERIFY2(message.isEmpty() ? r.message.isEmpty() : r.message.startsWith(message),
             qPrintable(r.message + QStringLiteral(" / ") + message));
  }

  void actionReply_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    // Success gives an empty text; the server's "删除成功" isn't passed on. What is returned is meant
    // for showing a failure.
    QTest::newRow("direct ok") << 0 << R"({"ret":200,"msg":"","data":{"code":"200","msg":"删除成功"}})" << true << "";
    QTest::newRow("direct refused") << 0 << R"({"ret":200,"data":{"code":"403","msg":"无权删除"}})" << false
                                    << "无权删除";
    QTest::newRow("direct transport") << 0
                                      << R"({"ret":404,"msg":"你的网络可能开小差了，请检查一下网络1009","data":""})"
                                      << false << "你的网络可能开小差了，请检查一下网络1009";
    QTest::newRow("direct unreadable") << 0 << "x" << false << "捕获到异常: ";
    // A missing code is an error and doesn't count as success.
    QTest::newRow("direct without code") << 0 << R"({"ret":200,"data":{}})" << false << "捕获到异常: ";
    QTest::newRow("guarded ok") << 1 << R"({"ret":"200","data":{"code":200}})" << true << "";
    QTest::newRow("guarded refused") << 1 << R"({"ret":200,"data":{"code":"403","msg":"无权删除"}})" << false
                                     << "无权删除";
    QTest::newRow("guarded unreadable") << 1 << "x" << false << "响应解析失败，请重试";
  }
  void actionReply() {
    QFETCH(int, style);
    QFETCH(QString, reply);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    // Starts as the opposite of the expected value, so the test also fails when ReadActionReply
    // doesn't write to the flag.
    bool done = !ok;
    const QString shown = ReadActionReply(reply, style ? ReadingStyle::Guarded : ReadingStyle::Direct, &done);
    QCOMPARE(done, ok);
    QVERIFY2(message.isEmpty() ? shown.isEmpty() : shown.startsWith(message), qPrintable(shown));
  }

  void rowChecks_data() {
    QTest::addColumn<RowAction>("action");
    QTest::addColumn<QStringList>("sauth");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("row");
    QTest::addColumn<QString>("rowUser");
    // In this table 0 lets the action go on, 1 stops it without a word and 2 stops it with a
    // message.
    QTest::addColumn<int>("kind");  // RowCheck::Kind
    QTest::addColumn<QString>("message");
    const QString owner = QString::fromUtf8(kOwnerOnly);
    const auto E = RowAction::Edit, D = RowAction::Delete;
    // Edit checks in this order: right "1", a loaded list, a chosen row, the owner. Without the
    // right its message comes first, even when nothing is loaded.
    QTest::newRow("edit: right first, even without rows")
        << E << QStringList{} << false << false << "" << 2 << QString::fromUtf8(kNoEditRight);
    QTest::newRow("edit: nothing loaded") << E << QStringList{"1"} << false << false << "" << 1 << "";
    QTest::newRow("edit: no row") << E << QStringList{"1"} << true << false << "" << 2
                                  << QString::fromUtf8(kPickRowToEdit);
    QTest::newRow("edit: another's note") << E << QStringList{"1"} << true << true << "ann" << 2 << owner;
    QTest::newRow("edit: own note") << E << QStringList{"1"} << true << true << "bob" << 0 << "";
    QTest::newRow("edit: administrator") << E << QStringList{"1", "99"} << true << true << "ann" << 0 << "";
    // "99" replaces ownership of the note, not the right itself, so "1" is needed as well. Delete
    // treats "2" the same way.
    QTest::newRow("edit: administrator without 1")
        << E << QStringList{"99"} << true << true << "ann" << 2 << QString::fromUtf8(kNoEditRight);
    QTest::newRow("delete: nothing loaded") << D << QStringList{} << false << false << "" << 1 << "";
    QTest::newRow("delete: no row") << D << QStringList{} << true << false << "" << 2
                                    << QString::fromUtf8(kPickRowToDelete);
    // Delete asks for the right last: loaded list, chosen row, owner, then "2". Here both owner
    // and right fail, and the owner message wins.
    QTest::newRow("delete: owner before right") << D << QStringList{} << true << true << "ann" << 2 << owner;
    QTest::newRow("delete: own note without 2")
        << D << QStringList{"1"} << true << true << "bob" << 2 << QString::fromUtf8(kNoDeleteRight);
    QTest::newRow("delete: own note") << D << QStringList{"2"} << true << true << "bob" << 0 << "";
    QTest::newRow("delete: administrator without 2")
        << D << QStringList{"99"} << true << true << "ann" << 2 << QString::fromUtf8(kNoDeleteRight);
    QTest::newRow("delete: administrator") << D << QStringList{"2", "99"} << true << true << "ann" << 0 << "";
    // The comparison is case sensitive; the current user in rowChecks is "bob".
    QTest::newRow("owner compared exactly") << D << QStringList{"2"} << true << true << "Bob" << 2 << owner;
  }
  void rowChecks() {
    QFETCH(RowAction, action);
    QFETCH(QStringList, sauth);
    QFETCH(bool, open);
    QFETCH(bool, row);
    QFETCH(QString, rowUser);
    QFETCH(int, kind);
    QFETCH(QString, message);
    const RowCheck c = CheckRowAction(action, sauth, QStringLiteral("bob"), open, row, rowUser);
    QCOMPARE(int(c.kind), kind);
    QCOMPARE(c.message, message);
  }

  void noteListColumns() {
    // init leaves the configuration null, so the page is left with its hidden ID column and has no
    // footer row.
    Tf_cklistf none;
    QCOMPARE(Columns(Child<DataGrid>(&none, "grid_cklistf")), QStringList{"fno:ID:60:hidden"});
    QCOMPARE(Child<DataGrid>(&none, "grid_cklistf")->footerRowCount(), 0);

    sysmain->fkuset = Fixture();
    Tf_cklistf ck;
    // f1 is shown although the configuration hides it, f5 gets width 120 and is visible by
    // default, and the hidden f4 keeps its sum. The operator column is added at the end.
    QCOMPARE(Columns(Child<DataGrid>(&ck, "grid_cklistf")),
             (QStringList{"fno:ID:60:hidden", "f1:日期:90", "f2:客户:150", "f3:金额:100:sum", "f4:运费:70:hidden:sum",
                          "f5:备注:120", "fuser:操作员:80"}));
    QCOMPARE(Child<DataGrid>(&ck, "grid_cklistf")->footerRowCount(), 1);
    Tf_rklistf rk;
    QCOMPARE(Columns(Child<DataGrid>(&rk, "grid_rklistf")),
             (QStringList{"fno:ID:60:hidden", "f2:供应商:120", "fuser:操作员:80"}));
    // The footer row stays once shown, also when a rebuild has no totals.
    sysmain->fkuset.erase("cktitles");
    // None of the new titles has a total. Calling BuildListColumns on the existing page makes it
    // read the changed configuration.
    sysmain->fkuset["cktitles"] = Json::array({Json{{"name", "f2"}, {"title", "客户"}}});
    ck.BuildListColumns();
    QCOMPARE(Child<DataGrid>(&ck, "grid_cklistf")->footerRowCount(), 1);
  }

  void detailListColumns() {
    Tf_cklists none;
    QCOMPARE(Columns(Child<DataGrid>(&none, "grid_cklists")),
             (QStringList{"sdate:日期:100", "scom:往来单位:160", "txt22:单号:160"}));
    QCOMPARE(Child<DataGrid>(&none, "grid_cklists")->footerRowCount(), 0);

    sysmain->fkuset = Fixture();
    Tf_cklists ck;
    // A visible total, here txt4, is what puts "合计" under the date. txt1 is shown although it is
    // marked invisible, txt4 comes out at 120 rather than the configured 80, and the hidden txt6
    // has no sum, unlike f4 in the note list.
    QCOMPARE(Columns(Child<DataGrid>(&ck, "grid_cklists")),
             (QStringList{"sdate:日期:100:合计", "scom:往来单位:160", "txt22:单号:160", "txt1:品名:200",
                          "txt4:数量:120:sum", "txt6:金额:90:hidden", "fuser:操作员:80"}));
    Tf_rklists rk;
    // Column 1 is the partner column, which the outbound page titles 往来单位.
    QCOMPARE(Child<DataGrid>(&rk, "grid_rklists")->gridColumn(1).title, QStringLiteral("供应商"));

    // A hidden total only: no footer row, no "合计".
    sysmain->fkuset["stitles"] = parseJsonLenient(R"([{"name":"txt1"},{"name":"txt6","visible":false,"isheji":true}])");
    Tf_cklists hidden;
    QCOMPARE(Child<DataGrid>(&hidden, "grid_cklists")->footerRowCount(), 0);
    QCOMPARE(Columns(Child<DataGrid>(&hidden, "grid_cklists")).first(), QStringLiteral("sdate:日期:100"));
  }

  void arrearsColumns() {
    Tf_ckqiankuan ck;
    // These columns are fixed: they and their sums are there although init left the configuration
    // null.
    QCOMPARE(Columns(Child<DataGrid>(&ck, "grid_ckqiankuan")),
             (QStringList{"f2:客户名称:200", "ck_count:出库单数:100", "xssr_count:收款单数:100",
                          "mon1:开单累计金额:150:sum", "mon2:收款累计金额:150:sum", "mon3:欠款金额:150:sum"}));
    QCOMPARE(Child<DataGrid>(&ck, "grid_ckqiankuan")->footerRowCount(), 1);
    Tf_rkqiankuan rk;
    QCOMPARE(Columns(Child<DataGrid>(&rk, "grid_rkqiankuan")),
             (QStringList{"f2:供应商名称:200", "rk_count:入库单数:100", "cgfk_count:付款单数:100",
                          "mon1:入库累计金额:150:sum", "mon2:付款累计金额:150:sum", "mon3:应付金额:150:sum"}));
    // Cells and footers "#0.00" over the rows of the page.
    ck.FillListDataSet(parseJsonLenient(
        R"([{"f2":"甲","ck_count":2,"xssr_count":1,"mon1":100.5,"mon2":50,"mon3":50.5},
            {"f2":"乙","ck_count":1,"xssr_count":0,"mon1":0.1,"mon2":0,"mon3":0.2}])"));
    const int mon3 = Child<DataGrid>(&ck, "grid_ckqiankuan")->findColumn(QStringLiteral("mon3"));
    QCOMPARE(Child<DataGrid>(&ck, "grid_ckqiankuan")->cellText(0, mon3), QStringLiteral("50.50"));
    QCOMPARE(Child<DataGrid>(&ck, "grid_ckqiankuan")->footerText(mon3, 0), QStringLiteral("50.70"));
    QCOMPARE(Child<DataGrid>(&ck, "grid_ckqiankuan")
                 ->footerText(Child<DataGrid>(&ck, "grid_ckqiankuan")->findColumn(QStringLiteral("mon1")), 0),
             QStringLiteral("100.60"));
    // An empty list empties the grid and the sums.
    ck.FillListDataSet(Json::array());
    QCOMPARE(Child<JsonDataSet>(&ck, "dataset")->recordCount(), 0);
    QCOMPARE(Child<DataGrid>(&ck, "grid_ckqiankuan")->footerValue(mon3, 0), 0.0);
  }

  // Each page keeps its layout in its section; the detail lists keep one
  // per stock book.
  void layoutSections() {
    sysmain->fkuset = Fixture();
    QCOMPARE(Tf_cklistf().params().layoutSection(), QStringLiteral("gridset"));
    QCOMPARE(Tf_rklistf().params().layoutSection(), QStringLiteral("gridsetrk"));
    QCOMPARE(Tf_ckqiankuan().params().layoutSection(), QStringLiteral("gridset"));
    QCOMPARE(Tf_rkqiankuan().params().layoutSection(), QStringLiteral("gridsetrk"));
    // The section starts with the book's fjzb, which init sets to KU1, so another book reads and
    // writes another section.
    QCOMPARE(Tf_rklists().params().layoutSection(), QStringLiteral("KU1rklists"));

    Tf_cklists page;
    const int txt4 = Child<DataGrid>(&page, "grid_cklists")->findColumn(QStringLiteral("txt4"));
    // 333 differs from both the configured 80 and the 120 the page normally uses, so finding it
    // again can only mean that the saved layout was read.
    Child<DataGrid>(&page, "grid_cklists")->setGridColumnWidth(txt4, 333);
    auto* more = Child<TMybtnPoP>(&page, "mmore");
    QCOMPARE(more->Items[0].Caption, QStringLiteral("保存表格布局"));
    // Calls the menu item's handler directly, without opening the menu. Saving gives two texts,
    // the hint on moving and widening columns first and the confirmation last.
    more->Items[0].OnClick(more);
    QCOMPARE(log_.texts().last(), QStringLiteral("表格布局保存成功"));
    QCOMPARE(log_.texts().first(),
             QStringLiteral("1、表格上的标题栏可以拉宽和拉窄调\n\r2、按住表格上的标题，可以拖动位置"));
    // Rebuilding sets the columns up anew, so the width has to come back from the stored layout.
    page.BuildListColumns();
    QCOMPARE(Child<DataGrid>(&page, "grid_cklists")->gridColumnWidth(txt4), 333);
    // Nothing has been saved for KU2, so the column falls back to 120. The same page object is
    // used throughout, which means the section is worked out at each rebuild.
    sysmain->kufjzb = QStringLiteral("KU2");
    page.BuildListColumns();
    QCOMPARE(Child<DataGrid>(&page, "grid_cklists")->gridColumnWidth(txt4), 120);
    // Back in the first book the 333 is still there: rebuilding under KU2 did not overwrite KU1's
    // layout.
    sysmain->kufjzb = QStringLiteral("KU1");
    page.BuildListColumns();
    QCOMPARE(Child<DataGrid>(&page, "grid_cklists")->gridColumnWidth(txt4), 333);
  }

  // The frame's controls and captions.
  void frameControls() {
    Tf_cklistf ck;
    QCOMPARE(Child<QLabel>(&ck, "lab_zt")->text(), QStringLiteral("主仓库"));
    QCOMPARE(Child<QLabel>(&ck, "lab_title")->text(), QStringLiteral("出库开单"));
    QCOMPARE(Child<QLineEdit>(&ck, "edt_search")->placeholderText(), QStringLiteral("关键字模糊查询"));
    // Before any reply the page shows 1 of 1 and a sum of 0.
    QCOMPARE(Child<QLabel>(&ck, "lab_now")->text(), QStringLiteral("1"));
    QCOMPARE(Child<QLabel>(&ck, "lab_count")->text(), QStringLiteral("1"));
    QCOMPARE(Child<QLabel>(&ck, "lab_sum")->text(), QStringLiteral("0"));
    // The controls are looked up by object name here and in the other tests, so renaming one
    // breaks the lookup without a compile error.
    for (const char* name : {"btn_add", "btn_edit", "btn_delete", "btn_shoukuan", "btn_search", "btn_more", "btn_lists",
                             "btn_money", "btn_qiankuan", "btn_tongji", "btn_shouye", "btn_shangyiye", "btn_xiayiye",
                             "btn_weiye", "grid_cklistf", "dates", "datee", "lab_sum"})
      QVERIFY2(FindControlByName(&ck, QString::fromLatin1(name)), name);
    QCOMPARE(Child<TMybtnPoP>(&ck, "pop_more")->Items.size(), size_t(3));
    // Every page and editor they open is part of the program: never disabled.
    QVERIFY(Child<TMyspButton>(&ck, "btn_shoukuan")->isEnabled());
    QVERIFY(Child<TMyspButton>(&ck, "btn_money")->isEnabled());
    QVERIFY(Child<TMyspButton>(&ck, "btn_tongji")->isEnabled());
    QCOMPARE(Child<TMybtnPoP>(&ck, "mtongji")->Items[0].Caption, QStringLiteral("出库单统计"));
    QCOMPARE(Child<TMybtnPoP>(&ck, "mtongji")->Items[1].Caption, QStringLiteral("收款单统计"));
    Tf_rklistf rk;
    // The inbound note list has no such button, while the inbound arrears page further down does,
    // with the caption 付款.
    QVERIFY(!FindControlByName(&rk, QStringLiteral("btn_shoukuan")));
    QCOMPARE(Child<TMyspButton>(&rk, "btn_lists")->text(), QStringLiteral("入库明细"));
    QCOMPARE(Child<TMyspButton>(&rk, "btn_money")->text(), QStringLiteral("付款管理"));
    QCOMPARE(Child<TMyspButton>(&rk, "btn_qiankuan")->text(), QStringLiteral("供应商对账"));
    Tf_cklists ds;
    QCOMPARE(Child<TMybtnPoP>(&ds, "mmore")->objectName(), QStringLiteral("mmore"));
    QCOMPARE(Child<TMybtnPoP>(&ds, "mmore")->Items.size(), size_t(2));  // no "系统设置"
    Tf_rkqiankuan rq;
    QCOMPARE(Child<TMyspButton>(&rq, "btn_shoukuan")->text(), QStringLiteral("付款"));
    QCOMPARE(Child<TMyspButton>(&rq, "btn_cklistf")->text(), QStringLiteral("入库开单"));
  }

  // A page with a sort column toggles its marker and the "xsort" setting
  // on that title only, then searches again.
  void sortColumn() {
    // The address is meant to have no listener, so the searches fail quickly and the test needs no
    // service. It has to be set before the first title click.
    sysmain->apiurl = QStringLiteral("http://127.0.0.1:1/");
    PagedListParams p;
    p.method = QStringLiteral("s=Xdanf.getDanfPage");
    p.fields = {{QStringLiteral("f1"), FieldKind::Text}, {QStringLiteral("f2"), FieldKind::Text}};
    p.columns.leading = {ListColumn(QStringLiteral("f1"), QStringLiteral("日期"), 100),
                         ListColumn(QStringLiteral("f2"), QStringLiteral("名称"), 100)};
    // Names the one column whose title sorts. f2 is there to show that a click on another title
    // does nothing.
    p.sortField = QStringLiteral("f1");
    PagedListPage page(p, nullptr);
    const int f1 = Child<DataGrid>(&page, "grid")->findColumn(QStringLiteral("f1"));
    // Emits the grid's signal directly instead of simulating a mouse click. No request may be
    // pending and no marker set afterwards.
    emit Child<DataGrid>(&page, "grid")->titleClicked(Child<DataGrid>(&page, "grid")->findColumn(QStringLiteral("f2")));
    QCOMPARE(xhttp::PendingRequests(), 0);
    QVERIFY(!Child<DataGrid>(&page, "grid")->sortMarker(f1).has_value());
    // The first click sorts descending and the next one ascending. The choice goes to the marker,
    // to sysmain and to the settings file together.
    emit Child<DataGrid>(&page, "grid")->titleClicked(f1);
    QCOMPARE(Child<DataGrid>(&page, "grid")->sortMarker(f1), std::optional<Qt::SortOrder>(Qt::DescendingOrder));
    QCOMPARE(sysmain->xsort, QStringLiteral("desc"));
    QCOMPARE(setini->readString(QStringLiteral("myset"), QStringLiteral("xsort")), QStringLiteral("desc"));
    QVERIFY(xhttp::PendingRequests() > 0);  // searched again
    // Waits for the first search to end, so that its message is logged before the second click and
    // the two searches don't overlap.
    QTRY_COMPARE_WITH_TIMEOUT(xhttp::PendingRequests(), 0, 15000);
    // Cleared between the clicks so that the second search is sent afresh and reports its own
    // failure.
    xhttp::ResetDuplicateMemory();
    emit Child<DataGrid>(&page, "grid")->titleClicked(f1);
    QCOMPARE(Child<DataGrid>(&page, "grid")->sortMarker(f1), std::optional<Qt::SortOrder>(Qt::AscendingOrder));
    QCOMPARE(sysmain->xsort, QStringLiteral("asc"));
    QTRY_COMPARE_WITH_TIMEOUT(xhttp::PendingRequests(), 0, 15000);
    // The failed requests said so once each.
    QCOMPARE(log_.texts().size(), 2);
  }
};

// The pages are widgets and need a QApplication, which QTEST_MAIN creates when Qt Widgets is in
// use. The moc include has to follow because the class is declared in this source file.
QTEST_MAIN(TestListLogic)
#include "tst_list_logic.moc"
