// Outbound and inbound statistics and the stock on hand against the real
// local service: notes seeded through the client's Xkuf.daninsert request,
// the grouping and the sums, group keys that are not allowed, books and
// members, and the pages driven offscreen (tabs, the grouping chooser with
// its preview and save, tab delete, the stock periods and columns, Excel
// export).
#include <QDateEdit>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "MySpButton.h"
#include "dialog_place.h"
#include "MybtnPoP.h"
#include "child.h"
#include "grid_helpers.h"
#include "grid_text.h"
#include "message_log.h"
#include "note_logic.h"
#include "pop_list.h"
#include "notes_env.h"
#include "save_shot.h"
#include "u_ckgroup_selector.h"
#include "u_cktongji.h"
#include "u_kucun.h"
#include "u_main.h"
#include "u_rkgroup_selector.h"
#include "u_rktongji.h"
#include "wait_idle.h"
#include "xlsx_book.h"

namespace {

// One item row of a note to seed, all as text so that a field can be left empty. The order is
// fixed by the brace lists in initTestCase: {"螺丝", "2", "1.5", "M6"} is product, quantity, price,
// spec.
struct Line {
  QString product, qty, price, spec;
};

// "group values -> xnum/xmoney" of a statistics reply, for comparing.
QStringList StatRows(const Json& reply, const QStringList& names) {
  // Each row becomes the values of the given names in their order, then quantity and money, joined
  // by "|": by customer it reads "华东公司|6|7.6". A reply without "list" gives an empty result, so
  // comparing it shows a mismatch instead of throwing.
  QStringList out;
  for (const Json& row : DataOf(reply).value("list", Json::array())) {
    QStringList cells;
    for (const QString& n : names) cells << JsonValueAsText(row, toStd(n));
    cells << JsonValueAsText(row, "xnum") << JsonValueAsText(row, "xmoney");
    out << cells.join(QLatin1Char('|'));
  }
  return out;
}

// Rows as "product|in|out" of a stock reply. JsonValueAsText would hide whether a total came as a
// number or as text, so a row whose sums are not both JSON strings gets the prefix "NOT TEXT " and
// the comparison fails with the reason in view.
QStringList StockRows(const Json& reply) {
  QStringList out;
  for (const Json& row : DataOf(reply).value("list", Json::array())) {
    // at() throws when a sum is absent, so a row lacking one cannot pass as an empty value.
    const bool texts = row.at("sumrk").is_string() && row.at("sumck").is_string();
    out << QString(texts ? "" : "NOT TEXT ") + JsonValueAsText(row, "txt1") + QLatin1Char('|') +
               JsonValueAsText(row, "sumrk") + QLatin1Char('|') + JsonValueAsText(row, "sumck");
  }
  return out;
}

}  // namespace

// Six notes are seeded once in initTestCase and shared by the whole run; the expected rows are
// sums over them, so a test that adds or removes a note breaks the others. Qt Test runs the slots
// in the order they are declared, and init() runs before each function and each data row. init()
// does not restore sysmain->fkuset: a page test sets its own configuration before it builds a
// page, mostly starting from seededConfig_. booksAndMembers logs in again, so the tokens after it
// differ from those before.
class TestStockStats : public QObject {
  Q_OBJECT
  NotesEnv env_;
  // Holds the exported workbooks; the directory and its files go away with this object.
  QTemporaryDir files_;
  // Collects the messages shown by the pages. Its answer field decides the delete question, and
  // its file field gives the path an export writes to.
  MessageLog log_;
  // Plays the user in a modal dialog: it gets the dialog and returns its result. Tests store
  // lambdas here that capture their locals by reference, so it must not outlive the test that set
  // it; init() clears it.
  std::function<int(QDialog*)> runner_;
  // Taken once, so that the notes seeded and the ranges asked for later use the same day.
  QDate today_ = QDate::currentDate();
  // 15 January of the previous year is outside today, this month and this year on whatever day the
  // tests run, and it can never be yesterday. The stock periods rely on that.
  QDate lastYear_ = QDate(QDate::currentDate().year() - 1, 1, 15);
  // The configuration as it was right after the environment started. Tests copy it into the
  // session and change the copy; this one stays as it is.
  Json seededConfig_;

  // Saves one note through the client's own request and returns the "fno" of the reply. Callers
  // treat an empty number as a failed save. The kind is "ck" or "rk" and selects the bill number
  // prefix and the f4 header value as well.
  QString addNote(const QString& kind, const QDate& date, const QString& company, const QList<Line>& lines) {
    Json rows = Json::array();
    double total = 0;
    for (const Line& l : lines) {
      // An empty quantity or price converts to 0, so a remark row adds nothing to the total. The
      // first seeded note gives 2 x 1.5 + 1 x 0.1 = 3.1, stored in f3 as "3.10".
      const double amount = l.qty.toDouble() * l.price.toDouble();
      total += amount;
      Json row{{"txt1", toStd(l.product)}, {"txt2", toStd(l.spec)}, {"txt4", toStd(l.qty)}, {"txt5", toStd(l.price)}};
      // Without a quantity the amount stays empty rather than "0". Fifteen significant digits keep
      // products such as 3 x 1.5 as "4.5" without binary rounding noise.
      row["txt6"] = l.qty.isEmpty() ? std::string() : toStd(QString::number(amount, 'g', 15));
      rows.push_back(row);
    }
    HeaderTexts h;
    h[QStringLiteral("f1")] = Day(date);
    h[QStringLiteral("f2")] = company;
    h[QStringLiteral("f3")] = QString::number(total, 'f', 2);
    // Only inbound notes carry this value; the "inbound by date and header field" row groups on
    // it.
    h[QStringLiteral("f4")] = kind == QLatin1String("rk") ? QStringLiteral("仓库一") : QString();
    h[QStringLiteral("f28")] = NewBillNumber(kind.toUpper());
    const NoteSession s{sysmain->kufjzb, sysmain->sname, sysmain->token, kind};
    const Json r =
        PostJson(SaveNoteParams(0, QString(), BillHeaderData(h), rows, QStringLiteral("no"), s, ApiTimestamp()));
    // The caller sees no more than an empty number, so the service's reason is written to the test
    // output here.
    if (CodeOf(r) != QLatin1String("200")) qWarning() << "save failed:" << MsgOf(r);
    return JsonValueAsText(DataOf(r), "fno");
  }

  // Posts with the admin token unless another is given. The token is read from env_ on each call
  // because booksAndMembers replaces it during the run.
  Json post(QStringList params, const QString& token = QString()) {
    // Data rows and tests may repeat a request word for word, so the client's memory of earlier
    // requests is cleared before each one.
    xhttp::ResetDuplicateMemory();
    return PostJson(params, token.isEmpty() ? env_.adminToken : token);
  }
  // Builds the statistics request field by field instead of through a page, so a test can send
  // values the pages would not. An empty xlike asks for no keyword filter, an empty fjzb means the
  // session's book, and an empty token falls through to the admin token in post().
  Json statistics(const QString& xgroup, const QString& kind, const QString& sdate, const QString& edate,
                  const QString& xlike = QString(), const QString& token = QString(), const QString& fjzb = QString()) {
    return post({QStringLiteral("s=Xkuf.gettongji"), QStringLiteral("xgroup=") + xgroup,
                 QStringLiteral("sdate=") + sdate, QStringLiteral("edate=") + edate, QStringLiteral("xlike=") + xlike,
                 QStringLiteral("fjzb=") + (fjzb.isEmpty() ? sysmain->kufjzb : fjzb), QStringLiteral("fs2z=") + kind},
                token);
  }
  // The stock request has a named period in fcase instead of two dates, and no kind: one reply
  // holds inbound and outbound sums side by side.
  Json stock(const QString& fcase, const QString& xgroup, const QString& token = QString()) {
    return post({QStringLiteral("s=xkus.gettongji"), QStringLiteral("fjzb=") + sysmain->kufjzb,
                 QStringLiteral("fcase=") + fcase, QStringLiteral("xgroup=") + xgroup},
                token);
  }
  // Reads the saved configuration straight from the service's table, so a test can tell what was
  // stored from what the client merely holds in sysmain->fkuset.
  QString storedConfig() {
    return env_
        .sql(QStringLiteral("SELECT fkuset FROM books WHERE account_id = ? AND fjzb = ?"),
             {env_.accountId(), sysmain->kufjzb})
        .toString();
  }

 private slots:
  void initTestCase() {
    // start() has to succeed before anything else: the lines below use the session's book, names
    // and token in sysmain.
    QString err;
    QVERIFY2(env_.start(&err), qPrintable(err));
    // With no runner_ set a dialog is rejected at once, so an unexpected one cannot block the run.
    // The lambda looks up runner_ at each call, which lets a test set it at any time before the
    // click.
    SetModalRunner([this](QDialog* d) { return runner_ ? runner_(d) : int(QDialog::Rejected); });
    // Copied before a page or a chooser can change the session's configuration.
    seededConfig_ = sysmain->fkuset;

    const QString ck = QStringLiteral("ck"), rk = QStringLiteral("rk");
    // Today: outbound to two customers, one row not counted (no quantity).
    QVERIFY(!addNote(ck, today_, QStringLiteral("华东公司"),
                     {{QStringLiteral("螺丝"), QStringLiteral("2"), QStringLiteral("1.5"), QStringLiteral("M6")},
                      {QStringLiteral("垫片"), QStringLiteral("1"), QStringLiteral("0.1"), QString()},
                      {QStringLiteral("备注行"), QString(), QString(), QString()}})
                 .isEmpty());
    // A second spec of the same product for the same customer. Together with the note above, 华东公司
    // comes to 2 + 1 + 3 = 6 pieces and 3 + 0.1 + 4.5 = 7.6, and 螺丝 to 5 pieces and 7.5.
    QVERIFY(!addNote(ck, today_, QStringLiteral("华东公司"),
                     {{QStringLiteral("螺丝"), QStringLiteral("3"), QStringLiteral("1.5"), QStringLiteral("M8")}})
                 .isEmpty());
    // The customer name holds both SQL LIKE wildcards, % and _, which the literal keyword rows
    // need.
    QVERIFY(!addNote(ck, today_, QStringLiteral("50%_折扣店"),
                     {{QStringLiteral("螺母"), QStringLiteral("5"), QStringLiteral("2"), QString()}})
                 .isEmpty());
    // Last year: one outbound, one inbound.
    QVERIFY(!addNote(ck, lastYear_, QStringLiteral("旧客户"),
                     {{QStringLiteral("螺丝"), QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("M6")}})
                 .isEmpty());
    // 钢板 occurs in this note alone, so it shows up in the stock for all time and for last year but
    // not for the current periods.
    QVERIFY(!addNote(rk, lastYear_, QStringLiteral("供货商B"),
                     {{QStringLiteral("钢板"), QStringLiteral("3"), QStringLiteral("10"), QString()}})
                 .isEmpty());
    // Today: inbound.
    QVERIFY(!addNote(rk, today_, QStringLiteral("供货商A"),
                     {{QStringLiteral("螺丝"), QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("M6")},
                      {QStringLiteral("螺母"), QStringLiteral("4"), QStringLiteral("1.5"), QString()}})
                 .isEmpty());
    // The baseline that refusedRequests compares with after each refused request.
    QCOMPARE(env_.sql(QStringLiteral("SELECT COUNT(*) FROM kunote WHERE fjzb = ?"), {sysmain->kufjzb}).toInt(), 6);
  }
  void cleanupTestCase() {
    // The installed lambda captures this object, so it is taken out before the object is
    // destroyed.
    SetModalRunner(nullptr);
    SetDialogSink(nullptr);
  }
  void init() {
    // Messages of an earlier test would otherwise count in this one's log_.texts() comparisons.
    log_.clear();
    // Questions are answered with yes unless a test says otherwise.
    log_.answer = true;
    runner_ = nullptr;
    // inboundPage and stockRefusal end with a token the service does not know; this puts the valid
    // one back for the next test.
    sysmain->token = env_.adminToken;
    sysmain->dateset = 2;  // the pages start today
    xhttp::ResetDuplicateMemory();
  }

  // ---- Xkuf.gettongji ---------------------------------------------------------

  void groupingAndSums_data() {
    // An expected row holds the group values in the order asked for, then quantity and money. The
    // lists are compared whole, so the order in which the service sorts the groups is checked too.
    QTest::addColumn<QString>("xgroup");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("allDates");
    QTest::addColumn<QString>("xlike");
    QTest::addColumn<QStringList>("rows");
    // Year and month labels depend on the day of the run, so the expected rows are put together
    // here instead of being fixed texts.
    const QString y = QString::number(QDate::currentDate().year());
    const QString ym = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
    const QString ly = QString::number(QDate::currentDate().year() - 1);
    QTest::newRow("by customer today") << "scom"
                                       << "ck" << false << "" << QStringList{"50%_折扣店|5|10", "华东公司|6|7.6"};
    QTest::newRow("by product today") << "txt1"
                                      << "ck" << false << "" << QStringList{"垫片|1|0.1", "螺丝|5|7.5", "螺母|5|10"};
    // All dates bring in last year's note, which gets its own month group: 1 piece at 7.
    QTest::newRow("month and customer, all dates")
        << "yymm,scom"
        << "ck" << true << "" << QStringList{ly + "-01|旧客户|1|7", ym + "|50%_折扣店|5|10", ym + "|华东公司|6|7.6"};
    // An empty spec is a group of its own and leaves an empty cell, as in "垫片||1|0.1". 螺丝 splits
    // by spec: M6 is 2 x 1.5 = 3, M8 is 3 x 1.5 = 4.5. The remark row without a quantity gives no
    // group.
    QTest::newRow("year and product spec") << "yyyy,txt1,txt2"
                                           << "ck" << true << ""
                                           << QStringList{ly + "|螺丝|M6|1|7", y + "|垫片||1|0.1", y + "|螺丝|M6|2|3",
                                                          y + "|螺丝|M8|3|4.5", y + "|螺母||5|10"};
    // The keyword filters item rows, not whole notes: 华东公司 drops from 6|7.6 to 5|7.5 because the
    // 垫片 row in the same note does not match.
    QTest::newRow("keyword on product") << "scom"
                                        << "ck" << true << "螺丝" << QStringList{"华东公司|5|7.5", "旧客户|1|7"};
    // As a wildcard, % would match all three customers. The one expected row also shows that the
    // keyword is looked for in the customer name, since no product contains the sign.
    QTest::newRow("keyword is literal") << "scom"
                                        << "ck" << true << "%" << QStringList{"50%_折扣店|5|10"};
    QTest::newRow("keyword underscore literal") << "scom"
                                                << "ck" << true << "_" << QStringList{"50%_折扣店|5|10"};
    // A date and a header field together. Last year's note is 3 x 10 = 30; today's is 10 + 4 = 14
    // pieces and 10 x 1 + 4 x 1.5 = 16.
    QTest::newRow("inbound by date and header field")
        << "sdate,f4"
        << "rk" << true << "" << QStringList{Day(lastYear_) + "|仓库一|3|30", Day(today_) + "|仓库一|14|16"};
    // An allowed name may come in double quotes; the reply still uses the bare name as its key.
    QTest::newRow("quoted allowed name") << "\"scom\""
                                         << "rk" << false << "" << QStringList{"供货商A|14|16"};
    QTest::newRow("repeated name counted once") << "scom,scom"
                                                << "rk" << false << "" << QStringList{"供货商A|14|16"};
  }
  void groupingAndSums() {
    QFETCH(QString, xgroup);
    QFETCH(QString, kind);
    QFETCH(bool, allDates);
    QFETCH(QString, xlike);
    QFETCH(QStringList, rows);
    // Both ends of the range are today for the "today" rows, so those rows also show that the end
    // date is included.
    const Json r = statistics(xgroup, kind, allDates ? QStringLiteral("2000-01-01") : Day(today_), Day(today_), xlike);
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    // The reply has one member per distinct name, without quotes, so the request text is reduced
    // the same way: "scom,scom" becomes the single name scom. Otherwise StatRows would print that
    // column twice.
    QStringList names;
    for (const QString& n : xgroup.split(QLatin1Char(','))) {
      QString t = n;
      t.remove(QLatin1Char('"'));
      if (!names.contains(t)) names << t;
    }
    QCOMPARE(StatRows(r, names), rows);
    // "xnum" and "xmoney" are numbers, the group members texts.
    const Json data = DataOf(r);
    // The list is a reference into data, so data is a named local that lives as long as the loop;
    // StatRows cannot make this check because it turns numbers and texts alike into text.
    for (const Json& row : data["list"]) {
      QVERIFY(row.at("xnum").is_number());
      QVERIFY(row.at("xmoney").is_number());
      QVERIFY(row.at(toStd(names.first())).is_string());
    }
  }

  // StatRows gives the same empty result for a missing list and an empty one. Here at() insists
  // that "list" is present and is an array, even with nothing to report.
  void emptyRangeGivesEmptyList() {
    const Json r = statistics(QStringLiteral("scom"), QStringLiteral("ck"), QStringLiteral("1999-01-01"),
                              QStringLiteral("1999-12-31"));
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    QVERIFY(DataOf(r).at("list").is_array());
    QVERIFY(DataOf(r).at("list").empty());
  }

  void refusedRequests_data() {
    // Each row has one bad value and keeps the other two acceptable, so a refusal can be traced to
    // that value.
    QTest::addColumn<QString>("xgroup");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("sdate");
    QTest::newRow("statement in a key") << "scom; DROP TABLE kunote"
                                        << "ck"
                                        << "2000-01-01";
    QTest::newRow("expression") << "n.f2) --"
                                << "ck"
                                << "2000-01-01";
    QTest::newRow("SQL function") << "DATE_FORMAT(f1,'%Y-%m')"
                                  << "ck"
                                  << "2000-01-01";
    // A name that is not offered for grouping is refused even though it is plain and well formed.
    QTest::newRow("writer column") << "fuser"
                                   << "ck"
                                   << "2000-01-01";
    QTest::newRow("key with order") << "scom desc"
                                    << "ck"
                                    << "2000-01-01";
    QTest::newRow("slot out of range") << "txt19"
                                       << "ck"
                                       << "2000-01-01";
    // One name that is not allowed refuses the whole request; the good one beside it is not
    // answered on its own.
    QTest::newRow("unknown among good ones") << "yymm,fjzb"
                                             << "ck"
                                             << "2000-01-01";
    QTest::newRow("empty") << ""
                           << "ck"
                           << "2000-01-01";
    // The comma leaves an empty second name, which is refused rather than skipped.
    QTest::newRow("trailing comma") << "yymm,"
                                    << "ck"
                                    << "2000-01-01";
    // The quoted form of scom is accepted in groupingAndSums. Here a doubled quote inside the
    // quotes makes it another name, which must not be reduced to scom.
    QTest::newRow("quoted unknown") << "\"sc\"\"om\""
                                    << "ck"
                                    << "2000-01-01";
    QTest::newRow("kind") << "scom"
                          << "xx"
                          << "2000-01-01";
    // Has the shape of a date, but there is no month 13.
    QTest::newRow("date") << "scom"
                          << "ck"
                          << "2000-13-01";
  }
  void refusedRequests() {
    QFETCH(QString, xgroup);
    QFETCH(QString, kind);
    QFETCH(QString, sdate);
    const Json r = statistics(xgroup, kind, sdate, Day(today_));
    // The reply has two levels: "ret" stays 200 because the call itself was answered, while the
    // inner code carries the refusal and comes with a message for the user.
    QCOMPARE(JsonValueAsText(r, "ret"), QStringLiteral("200"));
    QVERIFY(CodeOf(r) != QLatin1String("200"));
    QVERIFY(!MsgOf(r).isEmpty());
    // The notes must be untouched, above all after the row that carries a DROP TABLE.
    QCOMPARE(env_.sql(QStringLiteral("SELECT COUNT(*) FROM kunote WHERE fjzb = ?"), {sysmain->kufjzb}).toInt(), 6);
  }

  void booksAndMembers() {
    // A login of the account that is no member of the stock book.
    const QString outsider = AddServiceSession(env_.svc, NotesEnv::kConnection, QStringLiteral("outsider"), 0,
                                               env_.accountId(), QStringLiteral("0,1,2"));
    // The range covers all seeded notes, so a reply with code 200 here would mean the outsider
    // could read them.
    Json r = statistics(QStringLiteral("scom"), QStringLiteral("ck"), QStringLiteral("2000-01-01"), Day(today_),
                        QString(), outsider);
    QVERIFY(CodeOf(r) != QLatin1String("200"));
    r = stock(QStringLiteral("quanbu"), QStringLiteral("txt1"), outsider);
    QVERIFY(CodeOf(r) != QLatin1String("200"));
    // A member with no rights may read.
    const QString member = env_.sessionFor(QStringLiteral("reader1"), QStringLiteral("3"));
    r = statistics(QStringLiteral("scom"), QStringLiteral("ck"), Day(today_), Day(today_), QString(), member);
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    // The two groups are today's customers, 华东公司 and 50%_折扣店.
    QCOMPARE(int(DataOf(r).value("list", Json::array()).size()), 2);
    // A book id that is not the account's.
    r = statistics(QStringLiteral("scom"), QStringLiteral("ck"), Day(today_), Day(today_), QString(), QString(),
                   QStringLiteral("999999"));
    QVERIFY(CodeOf(r) != QLatin1String("200"));
    // Another account sees nothing of this one.
    const QString adminToken = sysmain->token;
    // RegisterAndLogin switches the shared session to the new account, so from here sysmain holds
    // that account's token and book until the login further down.
    ServiceFixture* svc = &env_.svc;
    QString err;
    // The process id keeps the user name apart from those of other runs.
    const QString user = QStringLiteral("otheracc%1").arg(QCoreApplication::applicationPid());
    QVERIFY2(RegisterAndLogin(*svc, user, QStringLiteral("secret123"), &err), qPrintable(err));
    // Read from sysmain after the login, before the first account takes the session back.
    const QString otherToken = sysmain->token;
    const QString otherBook = sysmain->kufjzb;
    r = post({QStringLiteral("s=Xkuf.gettongji"), QStringLiteral("xgroup=scom"), QStringLiteral("sdate=2000-01-01"),
              QStringLiteral("edate=") + Day(today_), QStringLiteral("xlike="), QStringLiteral("fjzb=") + otherBook,
              QStringLiteral("fs2z=ck")},
             otherToken);
    // The other account may query its own book, so the code is 200; the list is empty because the
    // six notes belong to a different book.
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    QVERIFY(DataOf(r).value("list", Json::array()).empty());
    // Back to the first account's session.
    QVERIFY2(LoginAs(*svc, QStringLiteral("noteadm%1x1").arg(QCoreApplication::applicationPid()),
                     QStringLiteral("secret123"), &err),
             qPrintable(err));
    // The new login brings its own token. post() and init() take the token from env_, so without
    // this line the following tests would go on with the earlier one.
    env_.adminToken = sysmain->token;
    Q_UNUSED(adminToken);
  }

  // ---- xkus.gettongji ---------------------------------------------------------

  void stockOnHand_data() {
    // Rows are product, total in and total out, both as text. A product with movement in one
    // direction has "0" for the other.
    QTest::addColumn<QString>("fcase");
    QTest::addColumn<QStringList>("rows");
    // 螺丝 went out 2 + 3 today and 1 last year, which makes 6 against 10 received.
    QTest::newRow("all time") << "quanbu" << QStringList{"垫片|0|1", "螺丝|10|6", "螺母|4|5", "钢板|3|0"};
    QTest::newRow("today") << "jinri" << QStringList{"垫片|0|1", "螺丝|10|5", "螺母|4|5"};
    QTest::newRow("this month") << "benyue" << QStringList{"垫片|0|1", "螺丝|10|5", "螺母|4|5"};
    QTest::newRow("this year") << "bennian" << QStringList{"垫片|0|1", "螺丝|10|5", "螺母|4|5"};
    // Last year's 螺丝 went out without any receipt in that period, hence 0 in and 1 out.
    QTest::newRow("last year") << "qunian" << QStringList{"螺丝|0|1", "钢板|3|0"};
    // No note is dated yesterday: the seeded ones are from today or from 15 January last year.
    QTest::newRow("yesterday") << "zuori" << QStringList{};
  }
  void stockOnHand() {
    QFETCH(QString, fcase);
    QFETCH(QStringList, rows);
    const Json r = stock(fcase, QStringLiteral("txt1"));
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    QCOMPARE(StockRows(r), rows);
  }

  void stockBySpec() {
    // With the spec in the grouping, 螺丝 splits: M6 has 10 in and 2 + 1 = 3 out over all time, M8
    // has nothing in and 3 out. Products without a spec keep one row each.
    const Json r = stock(QStringLiteral("quanbu"), QStringLiteral("txt1,txt2"));
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    QStringList got;
    const Json data = DataOf(r);
    for (const Json& row : data["list"])
      got << JsonValueAsText(row, "txt1") + JsonValueAsText(row, "txt2") + QLatin1Char('=') +
                 JsonValueAsText(row, "sumrk") + QLatin1Char('-') + JsonValueAsText(row, "sumck");
    QCOMPARE(got, (QStringList{"垫片=0-1", "螺丝M6=10-3", "螺丝M8=0-3", "螺母=4-5", "钢板=3-0"}));
  }

  void stockRefused_data() {
    // Stock grouping takes fewer names than the statistics do: yymm is a good key for
    // Xkuf.gettongji but is refused here.
    QTest::addColumn<QString>("fcase");
    QTest::addColumn<QString>("xgroup");
    // Periods are a fixed set of words; one outside it is refused rather than treated as all time.
    QTest::newRow("unknown period") << "lastweek"
                                    << "txt1";
    QTest::newRow("header field") << "quanbu"
                                  << "txt1,f2";
    QTest::newRow("date group") << "quanbu"
                                << "yymm";
    QTest::newRow("injected") << "quanbu"
                              << "txt1 UNION SELECT token FROM sessions";
    QTest::newRow("empty group") << "quanbu"
                                 << "";
  }
  void stockRefused() {
    QFETCH(QString, fcase);
    QFETCH(QString, xgroup);
    const Json r = stock(fcase, xgroup);
    QVERIFY(CodeOf(r) != QLatin1String("200"));
    QVERIFY(!MsgOf(r).isEmpty());
  }

  // ---- the statistics pages ---------------------------------------------------

  void outboundPage() {
    sysmain->fkuset = seededConfig_;
    // The second tab has blanks around its parts and an empty entry. Its request further down is
    // xgroup=yymm,txt1, so entries are trimmed and empty ones left out.
    sysmain->fkuset["tongjick"] = Json::parse(
        R"([{"title":"按客户","groups":["往来单位-scom"]},{"title":"按月和商品","groups":["年月-yymm"," 商品 - txt1 ",""]}])");
    Tf_cktongji page;
    page.resize(1100, 600);
    // Typed before the page is shown, to prove that the first run sends an empty xlike whatever
    // the box holds.
    Child<QLineEdit>(&page, "edt_search")->setText(QStringLiteral("螺母"));
    page.show();
    QVERIFY(RepliesIn());
    QCOMPARE(page.Tabs().size(), size_t(2));
    QCOMPARE(page.CurrentTab(), 0);
    QVERIFY(Child<TMyspButton>(&page, "tab_0")->isChecked());
    QVERIFY(!Child<TMyspButton>(&page, "tab_1")->isChecked());
    QCOMPARE(Child<TMyspButton>(&page, "tab_1")->text(), QStringLiteral("按月和商品"));
    // Showing runs the first tab with an empty keyword, over today.
    QCOMPARE(page.lastRequest(),
             (QStringList{"s=Xkuf.gettongji", "xgroup=scom", "sdate=" + Day(today_), "edate=" + Day(today_),
                          "xlike=", "fjzb=" + sysmain->kufjzb, "fs2z=ck", "token=" + sysmain->token}));
    // Money is shown with two decimals, so 7.6 from the service appears as 7.60, while quantities
    // stay as they come.
    QCOMPARE(GridText(Child<DataGrid>(&page, "grid_cktongji")),
             (QStringList{"往来单位|数量|金额", "50%_折扣店|5|10.00", "华东公司|6|7.60"}));
    // The footer adds up the rows: 10 + 7.6 = 17.60 for money and 5 + 6 = 11 for quantity.
    QCOMPARE(Child<DataGrid>(&page, "grid_cktongji")
                 ->footerText(Child<DataGrid>(&page, "grid_cktongji")->findColumn("xmoney"), 0),
             QStringLiteral("17.60"));
    QCOMPARE(Child<DataGrid>(&page, "grid_cktongji")
                 ->footerText(Child<DataGrid>(&page, "grid_cktongji")->findColumn("xnum"), 0),
             QStringLiteral("11"));
    QVERIFY(log_.texts().isEmpty());
    SaveShot(&page, QStringLiteral("cktongji"));

    // Another tab: its grouping, still an empty keyword.
    QTest::mouseClick(Child<TMyspButton>(&page, "tab_1"), Qt::LeftButton);
    QVERIFY(RepliesIn());
    QCOMPARE(page.CurrentTab(), 1);
    QVERIFY(Child<TMyspButton>(&page, "tab_1")->isChecked());
    QVERIFY(!Child<TMyspButton>(&page, "tab_0")->isChecked());
    QCOMPARE(page.lastRequest()[1], QStringLiteral("xgroup=yymm,txt1"));
    QCOMPARE(page.lastRequest()[4], QStringLiteral("xlike="));
    const QString ym = today_.toString(QStringLiteral("yyyy-MM"));
    QCOMPARE(GridText(Child<DataGrid>(&page, "grid_cktongji")),
             (QStringList{"年月|商品|数量|金额", ym + "|垫片|1|0.10", ym + "|螺丝|5|7.50", ym + "|螺母|5|10.00"}));
    // Clicking the pressed tab sends nothing and keeps it pressed.
    const int posted = page.requestsPosted();
    QTest::mouseClick(Child<TMyspButton>(&page, "tab_1"), Qt::LeftButton);
    QCOMPARE(page.requestsPosted(), posted);
    QVERIFY(Child<TMyspButton>(&page, "tab_1")->isChecked());

    // "搜索" sends the trimmed keyword.
    Child<QLineEdit>(&page, "edt_search")->setText(QStringLiteral("  螺母 "));
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_search"), Qt::LeftButton);
    QVERIFY(RepliesIn());
    QCOMPARE(page.lastRequest()[4], QStringLiteral("xlike=螺母"));
    QCOMPARE(GridText(Child<DataGrid>(&page, "grid_cktongji")),
             (QStringList{"年月|商品|数量|金额", ym + "|螺母|5|10.00"}));

    // A range without notes: columns stay, no rows, footers 0.
    Child<QDateEdit>(&page, "dates")->setDate(QDate(1999, 1, 1));
    Child<QDateEdit>(&page, "datee")->setDate(QDate(1999, 1, 31));
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_search"), Qt::LeftButton);
    QVERIFY(RepliesIn());
    // One line from GridText is the header row alone.
    QCOMPARE(GridText(Child<DataGrid>(&page, "grid_cktongji")), QStringList{"年月|商品|数量|金额"});
    QVERIFY(log_.texts().isEmpty());
  }

  void scrollingTheStrip() {
    sysmain->fkuset = seededConfig_;
    Json tabs = Json::array();
    // Twelve tabs in a window 700 wide do not fit, so the strip has something to scroll.
    for (int i = 0; i < 12; ++i)
      tabs.push_back(
          Json{{"title", toStd(QStringLiteral("统计%1").arg(i))}, {"groups", Json::array({"往来单位-scom"})}});
    sysmain->fkuset["tongjick"] = tabs;
    Tf_cktongji page;
    page.resize(700, 400);
    page.show();
    QVERIFY(RepliesIn());
    QCOMPARE(page.Tabs().size(), size_t(12));
    // A reference into the page's tab list, so it holds only as long as the tabs are not built
    // again. Scrolling moves the same buttons.
    const TTabButtonInfo& first = page.Tabs()[0];
    // The layout starts 10 from the left with 10 between tabs. The close button lies over the last
    // 20 pixels of its tab, 4 below the top.
    QCOMPARE(first.TabButton->pos(), QPoint(10, 0));
    QCOMPARE(first.CloseButton->pos(), QPoint(10 + first.TabButton->width() - 20, 4));
    QCOMPARE(Child<TMyspButton>(&page, "tab_1")->x(), 10 + first.TabButton->width() + 10);
    QVERIFY(first.TabButton->width() >= 80);
    QCOMPARE(first.TabButton->height(), Child<TMyspButton>(&page, "btn_scroll_left")->height() - 2);
    // "<" at the start moves nothing.
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_scroll_left"), Qt::LeftButton);
    QCOMPARE(first.TabButton->x(), 10);
    // ">" moves by 120 while the right end stays at the width - 10 or beyond.
    const int stripWidth = Child<QWidget>(&page, "Scr_tab")->width();
    // The right edge of the rightmost tab, worked out anew at each call because the buttons move.
    auto rightEdge = [&] {
      int r = 0;
      for (const TTabButtonInfo& t : page.Tabs()) r = std::max(r, t.TabButton->x() + t.TabButton->width());
      return r;
    };
    int moves = 0;
    // Clicks until one no longer moves the strip; 50 is just a bound so that a strip that never
    // stops cannot hang the test.
    for (int i = 0; i < 50; ++i) {
      const int before = first.TabButton->x();
      QTest::mouseClick(Child<TMyspButton>(&page, "btn_scroll_right"), Qt::LeftButton);
      if (first.TabButton->x() == before) break;
      QCOMPARE(first.TabButton->x(), before - 120);
      ++moves;
    }
    QVERIFY(moves > 0);
    // Together these say the scrolling stopped at the right place: the last tab's edge has not
    // passed the limit, and one more step would have. For a strip 600 wide the limit is 590; an
    // edge at 700 stays there, since 580 would be too far.
    QVERIFY(rightEdge() >= stripWidth - 10);
    QVERIFY(rightEdge() - 120 < stripWidth - 10);
    // As many steps back as were made forward must end exactly at the first position.
    for (int i = 0; i < moves; ++i) QTest::mouseClick(Child<TMyspButton>(&page, "btn_scroll_left"), Qt::LeftButton);
    QCOMPARE(first.TabButton->x(), 10);
    // The close button has to travel with its tab.
    QCOMPARE(first.CloseButton->x(), 10 + first.TabButton->width() - 20);
    SaveShot(&page, QStringLiteral("cktongji_many_tabs"));
  }

  void startDateFromSettings() {
    sysmain->fkuset = seededConfig_;
    // With 1 the range starts 30 days back; init() sets 2, which starts it today.
    sysmain->dateset = 1;
    Tf_cktongji page;
    // Checked before show(), so the dates are already set when the page is constructed.
    QCOMPARE(Child<QDateEdit>(&page, "dates")->date(), today_.addDays(-30));
    QCOMPARE(page.endDate(), today_);
    page.resize(900, 400);
    page.show();
    QVERIFY(RepliesIn());
    QCOMPARE(page.lastRequest()[2], QStringLiteral("sdate=") + Day(today_.addDays(-30)));
    QCOMPARE(page.lastRequest()[3], QStringLiteral("edate=") + Day(today_));
  }

  void outboundRefusal() {
    sysmain->fkuset = seededConfig_;
    // fuser is a key the service refuses, as refusedRequests shows, so the page has to pass on an
    // error from the service.
    sysmain->fkuset["tongjick"] = Json::parse(R"([{"title":"坏","groups":["字段-fuser"]}])");
    Tf_cktongji page;
    page.resize(900, 400);
    page.show();
    QVERIFY(RepliesIn());
    QCOMPARE(log_.texts().size(), 1);
    QVERIFY2(log_.texts()[0].contains(QLatin1String("fuser")), qPrintable(log_.texts()[0]));
    // The columns come from the tab's own entries, so the headings are there although the reply
    // brought no rows.
    QCOMPARE(GridText(Child<DataGrid>(&page, "grid_cktongji")), QStringList{"字段|数量|金额"});
  }

  void outboundExport() {
    sysmain->fkuset = seededConfig_;
    sysmain->fkuset["tongjick"] = Json::parse(R"([{"title":"按客户","groups":["往来单位-scom"]}])");
    Tf_cktongji page;
    page.resize(1000, 500);
    page.show();
    QVERIFY(RepliesIn());
    // Set before the export runs, since this is where it takes its file name from.
    log_.file = files_.filePath(QStringLiteral("tongji.xlsx"));
    QCOMPARE(Child<TMybtnPoP>(&page, "mmore")->Items.size(), size_t(1));
    QCOMPARE(Child<TMybtnPoP>(&page, "mmore")->Items[0].Caption, QStringLiteral("导出Excel"));
    // Calls the menu entry's handler directly, without opening the popup.
    Child<TMybtnPoP>(&page, "mmore")->Items[0].OnClick(Child<TMybtnPoP>(&page, "mmore"));
    XlsxSheet sheet;
    QString err;
    QVERIFY2(ReadXlsxFirstSheet(log_.file, sheet, &err), qPrintable(err));
    // Rows count from 0: the headings are row 0 and the two customers rows 1 and 2. The footer
    // totals are not exported.
    QCOMPARE(sheet.lastRow(), 2);
    QCOMPARE(sheet.text(0, 0), QStringLiteral("往来单位"));
    QCOMPARE(sheet.text(0, 2), QStringLiteral("金额"));
    QCOMPARE(sheet.text(2, 0), QStringLiteral("华东公司"));
    // Compared as a number: the sheet holds 7.6 itself, not the "7.60" shown in the grid.
    QCOMPARE(sheet.cell(2, 2).number, 7.6);
    QCOMPARE(sheet.cell(1, 1).number, 5.0);
  }

  void pageWithoutTabs() {
    sysmain->fkuset = seededConfig_;
    sysmain->fkuset.erase("tongjick");
    Tf_cktongji page;
    page.resize(900, 500);
    page.show();
    QVERIFY(RepliesIn());
    QVERIFY(page.Tabs().empty());
    // An empty request list means that showing the page sent nothing.
    QVERIFY(page.lastRequest().isEmpty());
    QVERIFY(log_.texts().isEmpty());
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_search"), Qt::LeftButton);
    QCOMPARE(log_.texts(), QStringList{"请先创建自定义统计配置后再使用搜索功能！"});
    QVERIFY(page.lastRequest().isEmpty());
    // A tab without usable entries.
    log_.clear();
    // Neither entry has a key: the first is empty, the second is a dash between blanks.
    sysmain->fkuset["tongjick"] = Json::parse(R"([{"title":"空","groups":["", " - "]}])");
    // Showing the page again makes it read the configuration anew, so the same object picks up the
    // changed tab.
    page.hide();
    page.show();
    // No wait is needed, because the message comes while the page is being shown and no request is
    // involved.
    QCOMPARE(log_.texts(), QStringList{"错误：没有有效的分组字段可以进行统计！"});
  }

  void chooserThroughThePage() {
    sysmain->fkuset = seededConfig_;
    sysmain->fkuset["tongjick"] = Json::parse(R"([{"title":"按客户","groups":["往来单位-scom"]}])");
    Tf_cktongji page;
    page.resize(1100, 600);
    page.show();
    QVERIFY(RepliesIn());
    // The dialog's findings are carried out of the runner and checked after the click. QVERIFY and
    // QCOMPARE leave a function with a plain return, which a lambda that returns int cannot
    // contain.
    QStringList previewRequest, previewGrid, offered;
    bool previewKeptOpen = false;
    runner_ = [&](QDialog* d) {
      auto* s = qobject_cast<GroupSelector*>(d);
      // The cast accepts either chooser, since both derive from GroupSelector; the class name
      // tells the outbound one. Anything else is closed with 0, which is Rejected.
      if (!s || QLatin1String(d->metaObject()->className()) != QLatin1String("TF_ckgroup_selector")) return 0;
      s->show();
      for (int i = 0; i < Child<QListWidget>(s, "GroupCheckList")->count(); ++i)
        offered << Child<QListWidget>(s, "GroupCheckList")->item(i)->text();
      // Check "往来单位-scom" and "年月-yymm", then move yymm above scom.
      Child<QListWidget>(s, "GroupCheckList")->item(3)->setCheckState(Qt::Checked);
      Child<QListWidget>(s, "GroupCheckList")->item(0)->setCheckState(Qt::Checked);
      Child<QListWidget>(s, "GroupCheckList")->setCurrentRow(0);
      // Three moves take yymm from row 0 to row 3, giving yyyy, sdate, scom, yymm. One move up
      // gives yyyy, sdate, yymm, scom. The request must then read yymm,scom: the order in the list
      // counts, not the order of checking.
      for (int i = 0; i < 3; ++i) QTest::mouseClick(Child<TMyspButton>(s, "MoveDownButton"), Qt::LeftButton);
      // yymm is now below scom; one up puts it above again.
      QTest::mouseClick(Child<TMyspButton>(s, "MoveUpButton"), Qt::LeftButton);
      QTest::mouseClick(Child<TMyspButton>(s, "PreviewButton"), Qt::LeftButton);
      WaitIdle();
      previewRequest = page.lastRequest();
      previewGrid = GridText(Child<DataGrid>(&page, "grid_cktongji"));
      SaveShot(s, QStringLiteral("ckgroup_selector"));
      // Preview must leave the chooser open and without a result, so the user can go on changing
      // the choice.
      previewKeptOpen = s->isVisible() && s->result() == 0;
      Child<QLineEdit>(s, "SettingNameEdit")->setText(QStringLiteral("月度客户"));
      QTest::mouseClick(Child<TMyspButton>(s, "SaveButton"), Qt::LeftButton);
      WaitIdle();  // the chooser closes once the service has the tab
      // The result is set once the save has been answered, so it is read after WaitIdle().
      return s->result();
    };
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_custom_stats"), Qt::LeftButton);
    QVERIFY(RepliesIn());
    QCOMPARE(offered.mid(0, 4), (QStringList{"年月-yymm", "年度-yyyy", "日期-sdate", "往来单位-scom"}));
    QVERIFY(offered.contains(QStringLiteral("商品名称-txt1")));
    QVERIFY(offered.contains(QStringLiteral("规格-txt2")));
    QVERIFY(!offered.contains(QStringLiteral("数量-txt4")));
    QVERIFY(!offered.contains(QStringLiteral("字段8-txt8")));  // hidden
    QVERIFY(previewKeptOpen);
    QCOMPARE(previewRequest[1], QStringLiteral("xgroup=yymm,scom"));
    QCOMPARE(previewGrid.first(), QStringLiteral("年月|往来单位|数量|金额"));
    // The headings and today's two customers.
    QCOMPARE(previewGrid.size(), 3);
    QVERIFY(log_.texts().isEmpty());
    // Saved into the session, sent to the service, the first tab shown again.
    const Json tabs = sysmain->fkuset["tongjick"];
    QCOMPARE(
        toQ(tabs.dump()),
        QStringLiteral(
            R"([{"title":"按客户","groups":["往来单位-scom"]},{"title":"月度客户","groups":["年月-yymm","往来单位-scom"]}])"));
    QCOMPARE(page.Tabs().size(), size_t(2));
    QCOMPARE(page.CurrentTab(), 0);
    // After the save the page runs the first tab again and not the grouping just previewed.
    QCOMPARE(page.lastRequest()[1], QStringLiteral("xgroup=scom"));
    Json stored;
    QVERIFY(ParseJsonObject(storedConfig(), stored));
    QCOMPARE(stored["tongjick"], tabs);
    // Saving the tab list must not lose the other parts of the stored configuration, such as the
    // column titles.
    QCOMPARE(stored["stitles"], sysmain->fkuset["stitles"]);

    // Deleting a tab asks, removes it in the session and on the service.
    log_.answer = false;
    QTest::mouseClick(Child<TMyspButton>(&page, "tabclose_1"), Qt::LeftButton);
    QCOMPARE(log_.texts(), QStringList{"确定要删除统计设置 \"月度客户\" 吗？"});
    QCOMPARE(int(sysmain->fkuset["tongjick"].size()), 2);
    log_.answer = true;
    log_.clear();
    // Unlike a click on a tab, the run after a delete keeps the keyword in the box.
    Child<QLineEdit>(&page, "edt_search")->setText(QStringLiteral("华东"));
    QTest::mouseClick(Child<TMyspButton>(&page, "tabclose_1"), Qt::LeftButton);
    QVERIFY(RepliesIn());
    QCOMPARE(int(sysmain->fkuset["tongjick"].size()), 1);
    QCOMPARE(page.Tabs().size(), size_t(1));
    QCOMPARE(page.lastRequest()[4], QStringLiteral("xlike=华东"));
    QVERIFY(ParseJsonObject(storedConfig(), stored));
    QCOMPARE(int(stored["tongjick"].size()), 1);
    // The last one: an empty list is posted, the search then says so.
    log_.clear();
    QTest::mouseClick(Child<TMyspButton>(&page, "tabclose_0"), Qt::LeftButton);
    QVERIFY(RepliesIn());
    QCOMPARE(log_.texts(),
             (QStringList{"确定要删除统计设置 \"按客户\" 吗？", "请先创建自定义统计配置后再使用搜索功能！"}));
    QVERIFY(ParseJsonObject(storedConfig(), stored));
    // The stored list is an empty array, not a missing key, so the service really took over the
    // deletion of the last tab.
    QVERIFY(stored["tongjick"].is_array() && stored["tongjick"].empty());
    // The headings plus 华东公司, the one customer that matched the keyword 华东.
    QCOMPARE(GridText(Child<DataGrid>(&page, "grid_cktongji")).size(), 2);  // the last result stays
  }

  void chooserChecks() {
    sysmain->fkuset = seededConfig_;
    // The stored title has blanks at both ends, which the name checks below depend on.
    sysmain->fkuset["tongjick"] = Json::parse(R"([{"title":" 月度 ","groups":["yymm"]}])");
    TF_ckgroup_selector s;
    s.show();
    QCOMPARE(s.windowTitle(), QStringLiteral("出库自定义分组统计设置"));
    // Preview without an opener, and from a page of the other kind.
    QTest::mouseClick(Child<TMyspButton>(&s, "PreviewButton"), Qt::LeftButton);
    Tf_rktongji other;
    s.ParentPage = &other;
    QTest::mouseClick(Child<TMyspButton>(&s, "PreviewButton"), Qt::LeftButton);
    Tf_cktongji page;
    s.ParentPage = &page;
    QTest::mouseClick(Child<TMyspButton>(&s, "PreviewButton"), Qt::LeftButton);
    QCOMPARE(log_.texts(),
             (QStringList{"未设置父窗体", "预览功能仅在统计窗体中可用", "请至少选择一个分组字段进行预览！"}));
    log_.clear();
    // With neither a field nor a name, the message is about the field, so that check comes first.
    // The next two saves have a field but an empty name and a name of blanks, which count as the
    // same mistake.
    QTest::mouseClick(Child<TMyspButton>(&s, "SaveButton"), Qt::LeftButton);
    Child<QListWidget>(&s, "GroupCheckList")->item(1)->setCheckState(Qt::Checked);
    QTest::mouseClick(Child<TMyspButton>(&s, "SaveButton"), Qt::LeftButton);
    Child<QLineEdit>(&s, "SettingNameEdit")->setText(QStringLiteral("   "));
    QTest::mouseClick(Child<TMyspButton>(&s, "SaveButton"), Qt::LeftButton);
    // Matches the stored title character for character, blanks included.
    Child<QLineEdit>(&s, "SettingNameEdit")->setText(QStringLiteral(" 月度 "));
    QTest::mouseClick(Child<TMyspButton>(&s, "SaveButton"), Qt::LeftButton);
    QCOMPARE(log_.texts(), (QStringList{"请至少选择一个分组字段！", "请输入统计名称！", "请输入统计名称！",
                                        "统计名称\" 月度 \"已存在，请使用其他名称！"}));
    // None of the refused saves closed the chooser or added a tab.
    QCOMPARE(s.result(), 0);
    QCOMPARE(int(sysmain->fkuset["tongjick"].size()), 1);
    // Differing only by blanks is another title.
    log_.clear();
    Child<QLineEdit>(&s, "SettingNameEdit")->setText(QStringLiteral("月度"));
    QTest::mouseClick(Child<TMyspButton>(&s, "SaveButton"), Qt::LeftButton);
    QVERIFY(RepliesIn());
    QVERIFY(log_.texts().isEmpty());
    QCOMPARE(s.result(), int(QDialog::Accepted));
    // The new tab is appended after the existing one and holds the checked entry in its full
    // "title-key" form.
    QCOMPARE(toQ(sysmain->fkuset["tongjick"][1].dump()), QStringLiteral(R"({"title":"月度","groups":["年度-yyyy"]})"));
  }

  void chooserMoves() {
    sysmain->fkuset = Json();  // no configuration: the four fixed entries
    // The book has none stored either (a save may not drop stored lists).
    env_.sql(QStringLiteral("UPDATE books SET fkuset = '{}' WHERE fjzb = ?"), {sysmain->kufjzb});
    TF_ckgroup_selector s;
    s.show();
    // The fixed entries come first, which is why other tests can address them by row: 0 yymm, 1
    // yyyy, 2 sdate, 3 scom.
    QCOMPARE(s.OfferedFields, (QStringList{"年月-yymm", "年度-yyyy", "日期-sdate", "往来单位-scom"}));
    Child<QListWidget>(&s, "GroupCheckList")->item(0)->setCheckState(Qt::Checked);
    Child<QListWidget>(&s, "GroupCheckList")->setCurrentRow(0);
    QTest::mouseClick(Child<TMyspButton>(&s, "MoveUpButton"), Qt::LeftButton);  // first: nothing
    QCOMPARE(Child<QListWidget>(&s, "GroupCheckList")->item(0)->text(), QStringLiteral("年月-yymm"));
    QCOMPARE(Child<QListWidget>(&s, "GroupCheckList")->currentRow(), 0);
    QTest::mouseClick(Child<TMyspButton>(&s, "MoveDownButton"), Qt::LeftButton);
    QCOMPARE(Child<QListWidget>(&s, "GroupCheckList")->item(1)->text(), QStringLiteral("年月-yymm"));
    QCOMPARE(Child<QListWidget>(&s, "GroupCheckList")->item(1)->checkState(), Qt::Checked);  // the mark travels
    QCOMPARE(Child<QListWidget>(&s, "GroupCheckList")->item(0)->checkState(), Qt::Unchecked);
    Child<QListWidget>(&s, "GroupCheckList")->setCurrentRow(3);
    QTest::mouseClick(Child<TMyspButton>(&s, "MoveDownButton"), Qt::LeftButton);  // last: nothing
    QCOMPARE(Child<QListWidget>(&s, "GroupCheckList")->item(3)->text(), QStringLiteral("往来单位-scom"));
    // Saving without a configuration creates one holding only the new list.
    Child<QLineEdit>(&s, "SettingNameEdit")->setText(QStringLiteral("年"));
    QTest::mouseClick(Child<TMyspButton>(&s, "SaveButton"), Qt::LeftButton);
    QVERIFY(RepliesIn());
    // Only the checked entry is saved, although all four were in the list.
    QCOMPARE(toQ(sysmain->fkuset.dump()), QStringLiteral(R"({"tongjick":[{"title":"年","groups":["年月-yymm"]}]})"));
    // The session and the stored row are both put back, as later tests compare the stored
    // configuration as well.
    sysmain->fkuset = seededConfig_;
    env_.sql(QStringLiteral("UPDATE books SET fkuset = ? WHERE fjzb = ?"), {dumpJsonQ(seededConfig_), sysmain->kufjzb});
  }

  void inboundPage() {
    sysmain->fkuset = seededConfig_;
    sysmain->fkuset["tongjirk"] = Json::parse(R"([{"title":"按供应商","groups":["往来单位-scom"]}])");
    Tf_rktongji page;
    page.resize(1100, 600);
    page.show();
    QVERIFY(RepliesIn());
    QCOMPARE(page.windowTitle(), QStringLiteral("入库统计分析"));
    QCOMPARE(Child<QLabel>(&page, "lab_title")->text(), QStringLiteral("入库单统计"));
    // The end date starts at the month's last day.
    const QDate monthEnd = QDate(today_.year(), today_.month(), 1).addMonths(1).addDays(-1);
    QCOMPARE(Child<QDateEdit>(&page, "datee")->date(), monthEnd);
    QCOMPARE(page.lastRequest()[6], QStringLiteral("fs2z=rk"));
    QCOMPARE(page.lastRequest()[3], QStringLiteral("edate=") + Day(monthEnd));
    // Last year's supplier is missing because the range starts today: 10 + 4 = 14 pieces for 10 +
    // 6 = 16.
    QCOMPARE(GridText(Child<DataGrid>(&page, "grid_rktongji")),
             (QStringList{"往来单位|数量|金额", "供货商A|14|16.00"}));
    QCOMPARE(Child<TMybtnPoP>(&page, "mmore")->Items.size(), size_t(2));
    QCOMPARE(Child<TMybtnPoP>(&page, "mmore")->Items[1].Caption, QStringLiteral("系统设置"));
    SaveShot(&page, QStringLiteral("rktongji"));

    // The inbound chooser offers the inbound header fields and keeps its own list.
    QStringList offered;
    runner_ = [&](QDialog* d) {
      auto* s = qobject_cast<GroupSelector*>(d);
      // The same base class check as for the outbound chooser, with the inbound class name.
      if (!s || QLatin1String(d->metaObject()->className()) != QLatin1String("TF_rkgroup_selector")) return 0;
      s->show();
      offered = s->OfferedFields;
      Child<QListWidget>(s, "GroupCheckList")->item(2)->setCheckState(Qt::Checked);  // 日期-sdate
      QTest::mouseClick(Child<TMyspButton>(s, "PreviewButton"), Qt::LeftButton);
      WaitIdle();
      SaveShot(s, QStringLiteral("rkgroup_selector"));
      Child<QLineEdit>(s, "SettingNameEdit")->setText(QStringLiteral("按日"));
      QTest::mouseClick(Child<TMyspButton>(s, "SaveButton"), Qt::LeftButton);
      WaitIdle();  // the chooser closes once the service has the tab
      return s->result();
    };
    // Kept to show that saving in the inbound chooser leaves the outbound list alone.
    const Json ckBefore = sysmain->fkuset["tongjick"];
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_custom_stats"), Qt::LeftButton);
    QVERIFY(RepliesIn());
    QVERIFY(offered.contains(QStringLiteral("供应商名称-f2")));
    // Inbound statistics offer header fields, so the product slot must not be among them.
    for (const QString& e : offered) QVERIFY2(!e.endsWith(QLatin1String("-txt1")), qPrintable(e));
    QCOMPARE(sysmain->fkuset["tongjick"], ckBefore);
    QCOMPARE(toQ(sysmain->fkuset["tongjirk"].back().dump()),
             QStringLiteral(R"({"title":"按日","groups":["日期-sdate"]})"));
    QCOMPARE(page.Tabs().size(), size_t(2));

    // A refusal is shown through the reply check.
    Child<QLineEdit>(&page, "edt_search")->clear();
    // From here the service refuses the session's requests; init() restores the token for the next
    // test.
    sysmain->token = QStringLiteral("no-such-token");
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_search"), Qt::LeftButton);
    QVERIFY(RepliesIn());
    QCOMPARE(log_.texts().size(), 1);
    QVERIFY(!log_.texts()[0].isEmpty());
    QCOMPARE(GridText(Child<DataGrid>(&page, "grid_rktongji")).size(), 1);  // emptied when the request went out
  }

  // ---- the stock on hand page -------------------------------------------------

  void stockPage() {
    sysmain->fkuset = seededConfig_;
    // Mark the spec as a stock column; a marked quantity gets a column but
    // is never a grouping.
    for (Json& item : sysmain->fkuset["stitles"]) {
      const QString n = toQ(item["name"].get<std::string>());
      if (n == QLatin1String("txt2") || n == QLatin1String("txt4")) item["iskucun"] = true;
      // The mark on the product name is removed on purpose: the page has to set it again by
      // itself, which is checked after the first reply.
      if (n == QLatin1String("txt1")) item.erase("iskucun");
    }
    Tf_kucun page;
    page.resize(1100, 600);
    page.show();
    QVERIFY(RepliesIn());
    // The marked txt4 is missing from xgroup. The parts stand in another order than in the
    // statistics request: fcase is at 3 and xgroup is last.
    QCOMPARE(page.lastRequest(), (QStringList{"s=xkus.gettongji", "fjzb=" + sysmain->kufjzb, "token=" + sysmain->token,
                                              "fcase=quanbu", "xgroup=txt1,txt2"}));
    // The last column is in minus out, 10 - 3 = 7 for 螺丝 M6, and may be negative, 0 - 1 = -1 for
    // 垫片. The quantity column stays empty because the reply has no such value.
    QCOMPARE(GridText(Child<DataGrid>(&page, "grid_kucun")),
             (QStringList{"商品名称|规格|数量|总入库|总出库|当前库存", "垫片|||0|1|-1", "螺丝|M6||10|3|7",
                          "螺丝|M8||0|3|-3", "螺母|||4|5|-1", "钢板|||3|0|3"}));
    QVERIFY(sysmain->fkuset["stitles"][0]["iskucun"].get<bool>());  // txt1 marked by the page
    SaveShot(&page, QStringLiteral("kucun"));

    // "今日" retitles the totals and runs today.
    QTest::mouseClick(Child<TMyspButton>(&page, "day_btn"), Qt::LeftButton);
    // Checked before waiting for the reply: the headings change with the click, not with the data.
    QCOMPARE(Child<DataGrid>(&page, "grid_kucun")
                 ->gridColumn(Child<DataGrid>(&page, "grid_kucun")->findColumn("sumyu"))
                 .title,
             QStringLiteral("出入差额"));
    QVERIFY(RepliesIn());
    QCOMPARE(page.lastRequest()[3], QStringLiteral("fcase=jinri"));
    // Last year's outbound row no longer counts, so 螺丝 M6 is 10 - 2 = 8, and 钢板 is gone.
    QCOMPARE(GridText(Child<DataGrid>(&page, "grid_kucun")),
             (QStringList{"商品名称|规格|数量|入库|出库|出入差额", "垫片|||0|1|-1", "螺丝|M6||10|2|8",
                          "螺丝|M8||0|3|-3", "螺母|||4|5|-1"}));
    // "更多": last year.
    QCOMPARE(Child<TMybtnPoP>(&page, "mmore")->Items[4].Caption, QStringLiteral("去年出入库统计"));
    ChooseFromList(Child<TMyspButton>(&page, "btn_more"), 4);
    QVERIFY(RepliesIn());
    // mid(1) skips the heading row.
    QCOMPARE(GridText(Child<DataGrid>(&page, "grid_kucun")).mid(1), (QStringList{"螺丝|M6||0|1|-1", "钢板|||3|0|3"}));
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_all"), Qt::LeftButton);
    QCOMPARE(Child<DataGrid>(&page, "grid_kucun")
                 ->gridColumn(Child<DataGrid>(&page, "grid_kucun")->findColumn("sumrk"))
                 .title,
             QStringLiteral("总入库"));
    QVERIFY(RepliesIn());

    // Export.
    log_.file = files_.filePath(QStringLiteral("kucun.xlsx"));
    // Entry 1 of the same list is the export; it writes the all-time stock that was loaded just
    // before.
    ChooseFromList(Child<TMyspButton>(&page, "btn_more"), 1);
    XlsxSheet sheet;
    QString err;
    QVERIFY2(ReadXlsxFirstSheet(log_.file, sheet, &err), qPrintable(err));
    QCOMPARE(sheet.text(0, 5), QStringLiteral("当前库存"));
    QCOMPARE(sheet.text(2, 0), QStringLiteral("螺丝"));
    // Row 2 is 螺丝 M6 and column 5 the stock after name, spec, quantity, in and out: 10 - 3 = 7.
    QCOMPARE(sheet.text(2, 5), QStringLiteral("7"));
    QVERIFY(log_.texts().isEmpty());
  }

  void stockFieldDialog() {
    sysmain->fkuset = seededConfig_;
    Tf_kucun page;
    page.resize(1000, 500);
    page.show();
    QVERIFY(RepliesIn());
    // With the seeded configuration the grouping is the product name alone.
    QCOMPARE(page.lastRequest().last(), QStringLiteral("xgroup=txt1"));
    QStringList lines;
    runner_ = [&](QDialog* d) {
      // The dialog is recognised by its list; one without it is closed as rejected.
      auto* list = d->findChild<QListWidget*>(QStringLiteral("lst_fields"));
      if (!list) return 0;
      d->show();
      SaveShot(d, QStringLiteral("kucun_fields"));
      for (int i = 0; i < list->count(); ++i) {
        lines << list->item(i)->text();
        // Uncheck the product name, check the spec.
        if (list->item(i)->text().contains(QLatin1String("(txt1)"))) list->item(i)->setCheckState(Qt::Unchecked);
        if (list->item(i)->text().contains(QLatin1String("(txt2)"))) list->item(i)->setCheckState(Qt::Checked);
      }
      QTest::mouseClick(d->findChild<TMyspButton*>(QStringLiteral("btn_ok")), Qt::LeftButton);
      return d->result();
    };
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_field_config"), Qt::LeftButton);
    QVERIFY(RepliesIn());
    QVERIFY(RepliesIn());  // the save reply runs the all-time stock again
    QCOMPARE(lines.mid(0, 3), (QStringList{"商品名称 (txt1)", "规格 (txt2)", "单位 (txt3)"}));
    QVERIFY(!lines.contains(QStringLiteral("数量 (txt4)")));
    QVERIFY(log_.texts().isEmpty());
    Json stored;
    QVERIFY(ParseJsonObject(storedConfig(), stored));
    // The product name was unchecked in the dialog and is still marked in the stored
    // configuration: it cannot be removed from the stock grouping.
    QVERIFY(stored["stitles"][0]["iskucun"].get<bool>());
    QVERIFY(stored["stitles"][1]["iskucun"].get<bool>());
    QCOMPARE(page.lastRequest().last(), QStringLiteral("xgroup=txt1,txt2"));
    QCOMPARE(Child<DataGrid>(&page, "grid_kucun")->gridColumn(1).title, QStringLiteral("规格"));

    // A refused save is shown and the marks stay as the service keeps them.
    const Json kept = sysmain->fkuset;
    const QString book = sysmain->kufjzb;
    // With a book the service does not know the save is refused, while the page and its dialog
    // work as usual.
    sysmain->kufjzb = QStringLiteral("nosuchbook");
    runner_ = [&](QDialog* d) {
      auto* list = d->findChild<QListWidget*>(QStringLiteral("lst_fields"));
      if (!list) return 0;
      for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().contains(QLatin1String("(txt3)"))) list->item(i)->setCheckState(Qt::Checked);
      QTest::mouseClick(d->findChild<TMyspButton*>(QStringLiteral("btn_ok")), Qt::LeftButton);
      return d->result();
    };
    xhttp::ResetDuplicateMemory();
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_field_config"), Qt::LeftButton);
    QVERIFY(RepliesIn());
    // Put back before the comparisons, since a failed one leaves the test at once.
    sysmain->kufjzb = book;
    QCOMPARE(log_.texts().size(), 1);
    QVERIFY2(log_.texts().first().startsWith(QStringLiteral("保存字段配置失败：")), qPrintable(log_.texts().first()));
    QCOMPARE(sysmain->fkuset, kept);
    log_.clear();

    // Cancel changes nothing.
    runner_ = [](QDialog*) { return int(QDialog::Rejected); };
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_field_config"), Qt::LeftButton);
    // Asked right after the click, before any wait, when a request just sent would still be
    // pending.
    QCOMPARE(xhttp::PendingRequests(), 0);  // nothing was run again
    QVERIFY(RepliesIn());
    // A configuration without "stitles" cannot be read.
    sysmain->fkuset.erase("stitles");
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_field_config"), Qt::LeftButton);
    QCOMPARE(log_.texts(), QStringList{"读取字段配置失败"});
    sysmain->fkuset = seededConfig_;
  }

  void stockLayoutSaved() {
    sysmain->fkuset = seededConfig_;
    Tf_kucun page;
    page.resize(900, 400);
    page.show();
    QVERIFY(RepliesIn());
    // The user drags "当前库存" to the front and widens it, then saves.
    QHeaderView* h = Child<DataGrid>(&page, "grid_kucun")->horizontalHeader();
    // findColumn gives the logical index, which stays with the column when it is dragged.
    // moveSection works with positions on screen, hence the visualIndex() call.
    const int rest = Child<DataGrid>(&page, "grid_kucun")->findColumn(QStringLiteral("sumyu"));
    h->moveSection(h->visualIndex(rest), 0);
    Child<DataGrid>(&page, "grid_kucun")->setGridColumnWidth(rest, 177);
    // Entry 0 saves the layout; it first explains how columns are dragged and then reports
    // success.
    ChooseFromList(Child<TMyspButton>(&page, "btn_more"), 0);
    QCOMPARE(log_.texts(), (QStringList{"1、表格上的标题栏可以拉宽和拉窄调\n\r2、按住表格上的标题，可以拖动位置",
                                        "表格布局保存成功"}));
    // Rebuilding the columns (every showing) restores it from "gridset".
    page.hide();
    page.show();
    QVERIFY(RepliesIn());
    // Looked up again because showing the page rebuilds the columns.
    const int again = Child<DataGrid>(&page, "grid_kucun")->findColumn(QStringLiteral("sumyu"));
    QCOMPARE(Child<DataGrid>(&page, "grid_kucun")->visualColumns().front(), again);
    QCOMPARE(Child<DataGrid>(&page, "grid_kucun")->gridColumnWidth(again), 177);
    // A page made later restores it from the same section.
    Tf_kucun other;
    other.show();
    QVERIFY(RepliesIn());
    // A second page object has no memory of the drag, so the column can be in front only through
    // the saved layout.
    QCOMPARE(Child<DataGrid>(&other, "grid_kucun")->visualColumns().front(),
             Child<DataGrid>(&other, "grid_kucun")->findColumn(QStringLiteral("sumyu")));
    QVERIFY(GridLayoutIni(Child<DataGrid>(&other, "grid_kucun"), QStringLiteral("gridset"), true));
  }

  void stockRefusal() {
    sysmain->fkuset = seededConfig_;
    Tf_kucun page;
    page.resize(900, 400);
    page.show();
    QVERIFY(RepliesIn());
    // Rows must be there first, or the empty grid at the end would prove nothing.
    QVERIFY(GridText(Child<DataGrid>(&page, "grid_kucun")).size() > 1);
    sysmain->token = QStringLiteral("no-such-token");
    QTest::mouseClick(Child<TMyspButton>(&page, "month_btn"), Qt::LeftButton);
    QVERIFY(RepliesIn());
    QCOMPARE(log_.texts().size(), 1);
    QVERIFY(!log_.texts()[0].isEmpty());
    QCOMPARE(GridText(Child<DataGrid>(&page, "grid_kucun")).size(), 1);  // emptied when the request went out
    // The period headings are set by the click, so they stay on the new period even though the
    // request was refused.
    QCOMPARE(Child<DataGrid>(&page, "grid_kucun")
                 ->gridColumn(Child<DataGrid>(&page, "grid_kucun")->findColumn("sumck"))
                 .title,
             QStringLiteral("出库"));
  }

  void stockPageWithoutConfig() {
    // Without a configuration the page falls back to the product name as its one grouping, with a
    // heading of its own.
    sysmain->fkuset = Json();
    Tf_kucun page;
    page.resize(900, 400);
    page.show();
    QVERIFY(RepliesIn());
    QCOMPARE(page.lastRequest().last(), QStringLiteral("xgroup=txt1"));
    QCOMPARE(GridText(Child<DataGrid>(&page, "grid_kucun")).first(), QStringLiteral("商品名称|总入库|总出库|当前库存"));
    // The headings and four products, the same ones as in the "all time" stock row.
    QCOMPARE(GridText(Child<DataGrid>(&page, "grid_kucun")).size(), 5);
    sysmain->fkuset = seededConfig_;
  }
};

// Creates the application object the widgets need and runs the slots. The moc file is included
// below because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(TestStockStats)
#include "tst_stockstats.moc"
