// The list pages and their service methods against the real local service:
// notes written through the client's save request (and through the note
// editor), paging, totals, date ranges, keywords, delete rights and owners,
// arrears, export, and the pages driven offscreen.
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "stock_pages.h"
#include "dialog_place.h"
#include "MySpButton.h"
#include "MybtnPoP.h"
#include "child.h"
#include "grid_helpers.h"
#include "message_log.h"
#include "note_editor_form.h"
#include "list_page_logic.h"
#include "note_logic.h"
#include "notes_env.h"
#include "pop_list.h"
#include "raw_http_server.h"
#include "save_shot.h"
#include "u_ckqiankuan.h"
#include "u_cklistf.h"
#include "u_cklists.h"
#include "u_main.h"
#include "u_pages.h"
#include "u_rklistf.h"
#include "u_rklists.h"
#include "u_rkqiankuan.h"
#include "wait_idle.h"

namespace {

// A stand-in for the ledger's receipt and payment editors: the inputs the
// list pages fill, found by name.
QDialog* FakeEntryEditor(QWidget* owner, const QString& name) {
  // The owner becomes the Qt parent, so the dialog dies with the page. The two line edits are kept
  // by no pointer; d owns them, and the object name is the one way to reach them later.
  auto* d = new QDialog(owner);
  d->setObjectName(name);
  (new QLineEdit(d))->setObjectName(QStringLiteral("f2"));
  (new QLineEdit(d))->setObjectName(QStringLiteral("f3"));
  auto* memo = new QPlainTextEdit(d);
  memo->setObjectName(QStringLiteral("f21"));
  // The memo starts with text in it, so a test can tell whether a page adds its own line or
  // overwrites what the editor had: "摘要\n对应出库单号：…" from the outbound list, plain "摘要" from the
  // supplier arrears.
  memo->setPlainText(QStringLiteral("摘要"));
  return d;
}

// Flattens an editor to "name|f2|f3|memo", for example "Tf_rkjzbedit|供甲|-5|摘要", so one comparison
// checks which editor opened and all its inputs. The children are dereferenced unchecked, so the
// dialog must come from FakeEntryEditor.
QString EntryInputs(QDialog* d) {
  return d->objectName() + QLatin1Char('|') + d->findChild<QLineEdit*>(QStringLiteral("f2"))->text() +
         QLatin1Char('|') + d->findChild<QLineEdit*>(QStringLiteral("f3"))->text() + QLatin1Char('|') +
         d->findChild<QPlainTextEdit*>(QStringLiteral("f21"))->toPlainText();
}

// The values stay as typed text because the save request carries text. addNote turns qty and price
// into numbers just to work out the amount.
struct Line {
  QString product, qty, price;
};

// Builds one list request in a fixed order. The page is an int here, so a test that needs a
// malformed page replaces the finished line.
QStringList PageParams(const QString& method, const QString& kind, int page, const QString& perpage,
                       const QString& sdate, const QString& edate, const QString& xlike, const QStringList& extra = {},
                       const QString& xsort = QStringLiteral("0")) {
  // The positions matter to the callers: notePaging overwrites p[1] (page), and badRequests
  // overwrites 3 (fs2z), 4 (sdate), 6 (fjzb) and 8 (xsort). Inserting a parameter in the middle
  // would make those tests damage the wrong line.
  QStringList p{method,
                QStringLiteral("page=") + QString::number(page),
                QStringLiteral("perpage=") + perpage,
                QStringLiteral("fs2z=") + kind,
                QStringLiteral("sdate=") + sdate,
                QStringLiteral("edate=") + edate,
                QStringLiteral("fjzb=") + sysmain->kufjzb,
                QStringLiteral("xlike=") + xlike};
  // Extras go before xsort, so xsort sits at index 8 only when there are none. With one extra,
  // such as "xzt=2", that extra takes index 8 and xsort moves to 9.
  p << extra << QStringLiteral("xsort=") + xsort;
  return p;
}

// A value that is no string gives an empty QString instead of throwing from get, so a wrong type
// shows up as a failed comparison with the text found.
QString Text(const Json& v) { return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString(); }

}  // namespace

// Qt Test runs the slots in the order they are declared, and they share one store that
// initTestCase fills, so the expected counts depend on that order. Outbound notes of this month go
// from 45 to 48 in arrears; deleteRights adds one and removes it again. Inbound notes stay at 3
// until deleteFromPage, which also cleans up after itself, and gridKeysAndEditor then leaves one
// more. A new test that writes notes must be placed with these numbers in mind.
class TestListPages : public QObject {
  Q_OBJECT
  NotesEnv env_;
  // Removed with its contents when the test object is destroyed, so the exported workbook leaves
  // nothing behind.
  QTemporaryDir files_;
  MessageLog log_;
  QString today_ = QDate::currentDate().toString(Qt::ISODate);
  QString monthStart_ = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).toString(Qt::ISODate);
  // The rights and user name found after the service has started. Tests overwrite the fields in
  // sysmain to play other users, and init() puts these values back.
  QStringList adminAuth_;
  QString adminUser_;
  // Kept up by addNote and corrected by hand in deleteRights, the one place that deletes an
  // outbound note. After initTestCase the pair is 1081.5 and 45: the main lines add up to 1080,
  // and fifteen extra lines of 0.1 give 1.5.
  double ckTotal_ = 0;  // Σ f3 of the outbound notes of this month
  int ckMonth_ = 0;     // their number

  // Saves a note the way the editor posts it; returns its "fno".
  QString addNote(const QString& kind, const QString& date, const QString& company, const QList<Line>& lines,
                  const QString& token = QString()) {
    // The row amount and the note total are computed here, as the request carries both. A line of
    // 2 at 1.5 sends txt6 "3" and adds 3 to the total, which then goes out as f3 "3.00".
    Json rows = Json::array();
    double total = 0;
    for (const Line& l : lines) {
      const double amount = l.qty.toDouble() * l.price.toDouble();
      total += amount;
      rows.push_back(Json{{"txt1", toStd(l.product)},
                          {"txt4", toStd(l.qty)},
                          {"txt5", toStd(l.price)},
                          {"txt6", toStd(QString::number(amount, 'g', 15))}});
    }
    // The number in f28 is the bill number made from the kind in capitals. It is not the "fno"
    // this method returns, which the service assigns and which delete requests use.
    HeaderTexts h;
    h[QStringLiteral("f1")] = date;
    h[QStringLiteral("f2")] = company;
    h[QStringLiteral("f3")] = QString::number(total, 'f', 2);
    h[QStringLiteral("f28")] = NewBillNumber(kind.toUpper());
    // A token given by the caller replaces just the session token; the book and the writer's name
    // still come from sysmain. This is how deleteRights gets a note that belongs to a clerk.
    const NoteSession s{sysmain->kufjzb, sysmain->sname, token.isEmpty() ? sysmain->token : token, kind};
    // Id 0 with an empty number asks for a new note, so two calls with the same arguments make two
    // notes.
    const Json r =
        PostJson(SaveNoteParams(0, QString(), BillHeaderData(h), rows, QStringLiteral("no"), s, ApiTimestamp()));
    // A refused save is just a warning here, since QVERIFY would return from this helper and not
    // from the test. Callers notice it through the count or an empty number.
    if (CodeOf(r) != QLatin1String("200")) qWarning() << "save failed:" << MsgOf(r);
    // Both dates are ISO text, which sorts in date order, so a plain string comparison is enough.
    // Notes of last month and inbound notes stay out of the totals.
    if (kind == QLatin1String("ck") && date >= monthStart_) {
      // Adds the value rounded to two decimals, the same text that was sent as f3, so the expected
      // sum is built from what the service was given and not from the unrounded product.
      ckTotal_ += QString::number(total, 'f', 2).toDouble();
      ++ckMonth_;
    }
    return JsonValueAsText(DataOf(r), "fno");
  }
  // Writes straight to the table, without the service, so the arrears tests need no entry editor.
  // The type decides which side an entry counts on: "xssr" is set against outbound notes, "cgfk"
  // against inbound ones. The bound values must follow the column order of the statement.
  void addEntry(const QString& type, const QString& date, const QString& company, const QString& amount) {
    // The number beside the text, as the service's writers store it.
    env_.sql(QStringLiteral("INSERT INTO ledger_entries (account_id, fjzb, fno, f27, f1, f2, f3, f3_n) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {env_.accountId(), sysmain->kufjzb, NewBillNumber(QStringLiteral("JZ")), type, date, company, amount,
              amount.toDouble()});
  }
  // Counts both kinds in the current book, straight from the table, so it shows what was really
  // stored whatever a page displays.
  int noteCount() {
    return env_.sql(QStringLiteral("SELECT COUNT(*) FROM kunote WHERE fjzb = ?"), {sysmain->kufjzb}).toInt();
  }

 private slots:
  void initTestCase() {
    QString err;
    QVERIFY2(env_.start(&err), qPrintable(err));
    adminAuth_ = sysmain->sauth;
    adminUser_ = sysmain->suser;
    // The tests run unattended, and a modal dialog would wait for a user. This runner closes each
    // dialog as rejected at once; tests that need more install their own and set this one again at
    // the end.
    SetModalRunner([](QDialog*) { return int(QDialog::Rejected); });

    // 45 outbound notes this month (one or two lines each), three inbound,
    // two outbound of last month.
    const QDate first(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    // Note i has a main line of 2 × (1 + i·0.5) = 2 + i. The dates cycle through the first five
    // days of the month, which gives nine notes a day; noteFilters counts on that for its 9 and
    // 18.
    for (int i = 0; i < 45; ++i) {
      const QString day = first.addDays(i % 5).toString(Qt::ISODate);
      QList<Line> lines{{QStringLiteral("螺丝%1").arg(i), QStringLiteral("2"), QString::number(1 + i * 0.5)}};
      // Every third note gets a second line of 0.1, fifteen in all. That makes 60 detail lines for
      // 45 notes, so the paging of lines and of notes can be told apart.
      if (i % 3 == 0) lines.append({QStringLiteral("垫片"), QStringLiteral("1"), QStringLiteral("0.1")});
      // Odd i gives 22 notes for one company, even i gives 23 for the other. The second name
      // contains both SQL LIKE wildcards, which the literal keyword tests need.
      addNote(QStringLiteral("ck"), day, i % 2 ? QStringLiteral("华东公司") : QStringLiteral("50%_折扣店"), lines);
    }
    // Each inbound note is 3 × 10 = 30, so the three make the 90 that staleReply expects.
    for (int i = 0; i < 3; ++i)
      addNote(QStringLiteral("rk"), first.toString(Qt::ISODate), QStringLiteral("供货商%1").arg(i),
              {{QStringLiteral("钢板"), QStringLiteral("3"), QStringLiteral("10")}});
    // These lie before monthStart_, so addNote leaves them out of ckTotal_ and ckMonth_. Open
    // ranges find them, which is why noteRows sees 47 notes and not 45, and they are the oldest of
    // the outbound ones.
    for (int i = 0; i < 2; ++i)
      addNote(QStringLiteral("ck"), first.addDays(-3).toString(Qt::ISODate), QStringLiteral("旧客户"),
              {{QStringLiteral("螺母"), QStringLiteral("1"), QStringLiteral("7")}});
    // 45 + 3 + 2. Since addNote merely warns, this check is what stops the run when a seeded note
    // was not saved.
    QCOMPARE(noteCount(), 50);
    sysmain->perpage = QStringLiteral("20");
    sysmain->sort = 0;
    sysmain->dateset = 3;  // the pages start on the first of the month
  }
  void cleanupTestCase() {
    SetModalRunner(nullptr);
    SetDialogSink(nullptr);
  }
  // Runs before each test and each data row. It undoes the user, rights, token and page size that
  // a test may have changed, so a test that fails halfway does not pass its disguise on to the
  // next.
  void init() {
    log_.clear();
    log_.answer = true;
    sysmain->sauth = adminAuth_;
    sysmain->suser = adminUser_;
    sysmain->token = env_.adminToken;
    sysmain->perpage = QStringLiteral("20");
    xhttp::ResetDuplicateMemory();
  }

  // ---- the service ------------------------------------------------------------

  void notePaging_data() {
    // "echo" is the page number the service reports back, which can differ from the one asked for.
    // All rows work on the 45 notes of this month: 20 a page make three pages, the last with 5.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("perpage");
    QTest::addColumn<int>("echo");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("rows");
    QTest::newRow("page 1") << "1"
                            << "20" << 1 << 3 << 20;
    QTest::newRow("page 2") << "2"
                            << "20" << 2 << 3 << 20;
    QTest::newRow("last page") << "3"
                               << "20" << 3 << 3 << 5;
    // A page past the end gives the last page and says so in its reply, so a pager that trusts the
    // echoed number shows the right one.
    QTest::newRow("past the end clamped") << "9"
                                          << "20" << 3 << 3 << 5;
    QTest::newRow("page 0") << "0"
                            << "20" << 1 << 3 << 20;
    QTest::newRow("page not a number") << "abc"
                                       << "20" << 1 << 3 << 20;
    // 500 in the request still brings all 45 notes on a single page.
    QTest::newRow("perpage above 200") << "1"
                                       << "500" << 1 << 1 << 45;
    // A page size of 0 is raised to 1, giving 45 pages of one note, while text that is no number
    // falls back to 20 as in the row below.
    QTest::newRow("perpage 0") << "1"
                               << "0" << 1 << 45 << 1;
    QTest::newRow("perpage not a number") << "2"
                                          << "x" << 2 << 3 << 20;
  }
  void notePaging() {
    QFETCH(QString, page);
    QFETCH(QString, perpage);
    QFETCH(int, echo);
    QFETCH(int, pages);
    QFETCH(int, rows);
    QStringList p = PageParams(QStringLiteral("s=Xkuf.getDanfPage"), QStringLiteral("ck"), 1, perpage, monthStart_,
                               QString(), QString());
    // PageParams takes an int and cannot produce "abc", so the page line is swapped for the raw
    // text of the data row.
    p[1] = QStringLiteral("page=") + page;
    const Json r = PostJson(p);
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    const Json d = DataOf(r);
    QCOMPARE(d.value("page", -1), echo);
    QCOMPARE(d.value("xnum", -1), pages);
    QCOMPARE(int(d["items"].size()), rows);
    // The total covers every match, not the page.
    QCOMPARE(d["xsum"].get<double>(), std::round(ckTotal_ * 100) / 100);
  }

  void noteRows() {
    // No dates at all, so the two notes of last month are included: 45 + 2 = 47.
    const Json d = DataOf(PostJson(PageParams(QStringLiteral("s=Xkuf.getDanfPage"), QStringLiteral("ck"), 1, "500",
                                              QString(), QString(), QString())));
    QCOMPARE(d.value("xnum", -1), 1);
    const Json& items = d["items"];
    QCOMPARE(int(items.size()), 47);
    const Json& row = items[0];
    QVERIFY(row["id"].is_number_integer());
    // The pages read these fields as text, amounts included, so a number in f3 would be a change
    // of format even with the right value. The id is the exception and must be an integer.
    for (const char* k : {"f27", "fno", "f1", "f2", "f3", "f15", "f16", "f28", "fuser"})
      QVERIFY2(row.contains(k) && row[k].is_string(), k);
    QCOMPARE(Text(row["fuser"]), adminUser_);
    // Newest first by default, oldest first with xsort 1.
    QVERIFY(Text(items.front()["f1"]) >= Text(items.back()["f1"]));
    const Json asc = DataOf(PostJson(PageParams(QStringLiteral("s=Xkuf.getDanfPage"), QStringLiteral("ck"), 1, "500",
                                                QString(), QString(), QString(), {}, QStringLiteral("1"))));
    // Strictly less holds here because the first note is of last month and the last one of this
    // month.
    QVERIFY(Text(asc["items"].front()["f1"]) < Text(asc["items"].back()["f1"]));
    QCOMPARE(Text(asc["items"].front()["f2"]), QStringLiteral("旧客户"));
  }

  void noteFilters_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("sdate");
    QTest::addColumn<QString>("edate");
    QTest::addColumn<QString>("xlike");
    QTest::addColumn<int>("rows");
    const QDate first(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    const QString d0 = first.toString(Qt::ISODate), d1 = first.addDays(1).toString(Qt::ISODate);
    QTest::newRow("one day, both ends inclusive") << "ck" << d0 << d0 << "" << 9;
    QTest::newRow("two days") << "ck" << d0 << d1 << "" << 18;
    // Builds a date such as "2025-3-1". It must mean the same as the padded form; compared as
    // plain text it would sort after "2025-03-01" and the day would come out empty.
    QTest::newRow("unpadded dates") << "ck" << d0.left(5) + QString::number(first.month()) + "-1" << d0 << "" << 9;
    // A reversed range is no error: the reply has code 200 and no rows.
    QTest::newRow("start after end") << "ck" << d1 << d0 << "" << 0;
    QTest::newRow("open range") << "ck"
                                << ""
                                << ""
                                << "" << 47;
    QTest::newRow("inbound") << "rk"
                             << ""
                             << ""
                             << "" << 3;
    QTest::newRow("keyword") << "ck"
                             << ""
                             << ""
                             << "华东" << 22;
    // Taken as wildcards, "%_" would match any text that is not empty and return all 47 notes;
    // taken literally it finds the 23 with "50%_折扣店".
    QTest::newRow("percent is literal") << "ck"
                                        << ""
                                        << ""
                                        << "%_" << 23;
    // The company name has "0%_" but never "0_" side by side. With the underscore as a wildcard,
    // "0_" would match the "0%" in it and the result would not be 0.
    QTest::newRow("underscore is literal") << "ck"
                                           << ""
                                           << ""
                                           << "0_" << 0;
    // The keyword also searches the user who wrote the note. All outbound notes so far were saved
    // with the admin's session, so the start of that name finds all 47.
    QTest::newRow("keyword on the writer") << "ck"
                                           << ""
                                           << "" << adminUser_.left(6) << 47;
    // The customer exists, but its two notes are of last month. Keyword and range must both hold,
    // so nothing is left.
    QTest::newRow("keyword and range") << "ck" << d0 << d0 << "旧客户" << 0;
    QTest::newRow("nothing matches") << "rk"
                                     << ""
                                     << ""
                                     << "没有" << 0;
  }
  void noteFilters() {
    QFETCH(QString, kind);
    QFETCH(QString, sdate);
    QFETCH(QString, edate);
    QFETCH(QString, xlike);
    QFETCH(int, rows);
    const Json r = PostJson(PageParams(QStringLiteral("s=Xkuf.getDanfPage"), kind, 1, "200", sdate, edate, xlike));
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    QCOMPARE(int(DataOf(r)["items"].size()), rows);
    // An empty result has zero pages, yet reports page 1 and a sum of 0, not null or a missing
    // field.
    if (rows == 0) {
      QCOMPARE(DataOf(r).value("xnum", -1), 0);
      QCOMPARE(DataOf(r)["xsum"].get<double>(), 0.0);
      QCOMPARE(DataOf(r).value("page", -1), 1);
    }
  }

  void badRequests_data() {
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("msg");
    // Starts from a valid request and spoils a single line, so a refusal can be put down to that
    // line. The index is the position in PageParams.
    const auto base = [](int at, const QString& line) {
      QStringList p = PageParams(QStringLiteral("s=Xkuf.getDanfPage"), QStringLiteral("ck"), 1, "20", QString(),
                                 QString(), QString());
      p[at] = line;
      return p;
    };
    QTest::newRow("kind") << base(3, "fs2z=jzb") << "单据类型不正确";
    QTest::newRow("date") << base(4, "sdate=2026-02-30") << "日期格式不正确";
    QTest::newRow("sort") << base(8, "xsort=f1 desc") << "参数xsort不正确";
    // No message is fixed for a foreign book: every text starts with the empty string, so this row
    // checks nothing but that the code is not 200.
    QTest::newRow("another book") << base(6, "fjzb=nosuchbook") << "";
    QStringList qk = PageParams(QStringLiteral("s=Xkuqiankuan.getqiankPage"), QStringLiteral("ck"), 1, "20", QString(),
                                QString(), QString(), {QStringLiteral("xzt=2")});
    QTest::newRow("status") << qk << "参数xzt不正确";
  }
  void badRequests() {
    QFETCH(QStringList, params);
    QFETCH(QString, msg);
    const Json r = PostJson(params);
    QVERIFY(CodeOf(r) != QLatin1String("200"));
    // Just the start is compared, so the service may add details after it.
    QVERIFY2(MsgOf(r).startsWith(msg), qPrintable(MsgOf(r)));
  }

  void detailPaging() {
    // 45 notes with 60 lines this month.
    const Json d = DataOf(PostJson(PageParams(QStringLiteral("s=Xkuf.getDanspage"), QStringLiteral("ck"), 1, "20",
                                              monthStart_, QString(), QString())));
    QCOMPARE(d.value("xnum", -1), 3);
    QCOMPARE(int(d["list"].size()), 20);
    QCOMPARE(d["xsum"].get<double>(), std::round(ckTotal_ * 100) / 100);
    const Json& row = d["list"][0];
    for (const char* k : {"scom", "mfno", "sdate", "txt1", "txt18", "txt22", "fuser"})
      QVERIFY2(row.contains(k) && row[k].is_string(), k);
    QVERIFY(row["id"].is_number_integer());
    // Lines of one note share its number and come in their order.
    const Json all = DataOf(PostJson(PageParams(QStringLiteral("s=Xkuf.getDanspage"), QStringLiteral("ck"), 1, "200",
                                                monthStart_, QString(), QStringLiteral("垫片"))));
    // One line for each of the fifteen notes that have it. The sum is 15 × 0.1 = 1.5, so the
    // keyword picks single lines and not whole notes, whose totals would be far higher.
    QCOMPARE(int(all["list"].size()), 15);
    QCOMPARE(all["xsum"].get<double>(), 1.5);
    const Json page3 = DataOf(PostJson(PageParams(QStringLiteral("s=Xkuf.getDanspage"), QStringLiteral("ck"), 3, "20",
                                                  monthStart_, QString(), QString())));
    // 60 lines fill three pages exactly, so the last page is full and no empty fourth page may
    // appear.
    QCOMPARE(int(page3["list"].size()), 20);
    // The keyword is a company name, which belongs to the note and not to the line, and it still
    // finds the one line of that note.
    QCOMPARE(DataOf(PostJson(PageParams(QStringLiteral("s=Xkuf.getDanspage"), QStringLiteral("rk"), 1, "20", QString(),
                                        QString(), QStringLiteral("供货商1"))))["list"]
                 .size(),
             size_t(1));
  }

  void arrears() {
    // The process id makes the names unique, and ask() uses the common part as its keyword, so
    // customers from the other tests stay out of the counts and sums.
    const QString company = QStringLiteral("对账客户%1").arg(QCoreApplication::applicationPid());
    addNote(QStringLiteral("ck"), today_, company + "A",
            {{QStringLiteral("件"), QStringLiteral("1"), QStringLiteral("100")}});
    addNote(QStringLiteral("ck"), today_, company + "A",
            {{QStringLiteral("件"), QStringLiteral("1"), QStringLiteral("50.5")}});
    addNote(QStringLiteral("ck"), today_, company + "B",
            {{QStringLiteral("件"), QStringLiteral("1"), QStringLiteral("30")}});
    addEntry(QStringLiteral("xssr"), today_, company + "A", QStringLiteral("80"));
    addEntry(QStringLiteral("xssr"), today_, company + "B", QStringLiteral("30"));
    // Lies before the sdate that ask() sends, so it must not count. If it did, customer A would
    // show 1080 received instead of 80.
    addEntry(QStringLiteral("xssr"), QStringLiteral("2000-01-01"), company + "A", QStringLiteral("1000"));
    // A payment under a customer's name: ignored on the outbound side, and the single entry found
    // when the same question is asked for "rk".
    addEntry(QStringLiteral("cgfk"), today_, company + "A", QStringLiteral("5"));
    // Asks for the arrears of this test's customers from the first of the month. xzt "0" returns
    // all of them, "1" those with something left to pay.
    const auto ask = [&](const QString& xzt, const QString& kind = QStringLiteral("ck")) {
      return DataOf(PostJson(PageParams(QStringLiteral("s=Xkuqiankuan.getqiankPage"), kind, 1, "20", monthStart_,
                                        QString(), company, {QStringLiteral("xzt=") + xzt})));
    };
    Json d = ask(QStringLiteral("0"));
    QCOMPARE(int(d["items"].size()), 2);
    const Json& a = d["items"][0];
    QCOMPARE(Text(a["f2"]), company + "A");
    QCOMPARE(a["ck_count"].get<int>(), 2);
    QCOMPARE(a["xssr_count"].get<int>(), 1);
    // For A: 100 + 50.5 = 150.5 delivered, 80 received, 70.5 open. B has 30 against 30, so it is
    // listed with 0 here and drops out under xzt 1.
    QCOMPARE(a["mon1"].get<double>(), 150.5);
    QCOMPARE(a["mon2"].get<double>(), 80.0);
    QCOMPARE(a["mon3"].get<double>(), 70.5);
    QCOMPARE(d["items"][1]["mon3"].get<double>(), 0.0);
    QCOMPARE(d["xsum"].get<double>(), 70.5);
    // Who still owes.
    d = ask(QStringLiteral("1"));
    QCOMPARE(int(d["items"].size()), 1);
    QCOMPARE(d.value("xnum", -1), 1);
    // Suppliers: inbound notes and payments.
    d = ask(QStringLiteral("0"), QStringLiteral("rk"));
    QCOMPARE(int(d["items"].size()), 1);
    QCOMPARE(d["items"][0]["rk_count"].get<int>(), 0);
    QCOMPARE(d["items"][0]["cgfk_count"].get<int>(), 1);
    // No inbound note and one payment of 5 give 0 − 5 = −5. An overpaid supplier is shown as
    // negative, not cut to zero.
    QCOMPARE(d["items"][0]["mon3"].get<double>(), -5.0);
  }

  // Delete on the service: the owner rule first, then right "2".
  void deleteRights() {
    // The three differ in what they lack: the clerk writes the note but has no right "2", the mate
    // has right "2" but did not write it, and the boss has "99", which passes both rules for
    // another user's note.
    const QString clerk = env_.sessionFor(QStringLiteral("clerk01"), QStringLiteral("0,1"));
    const QString mate = env_.sessionFor(QStringLiteral("mate01"), QStringLiteral("0,1,2"));
    const QString boss = env_.sessionFor(QStringLiteral("boss01"), QStringLiteral("99"));
    const QString fno = addNote(QStringLiteral("ck"), today_, QStringLiteral("删单客户"),
                                {{QStringLiteral("件"), QStringLiteral("1"), QStringLiteral("1")}}, clerk);
    QVERIFY(!fno.isEmpty());
    const auto del = [&](const QString& no, const QString& token) {
      return PostJson(
          {QStringLiteral("s=Xkuf.delete"), QStringLiteral("fno=") + no, QStringLiteral("fjzb=") + sysmain->kufjzb},
          token);
    };
    Json r = del(fno, mate);
    QCOMPARE(MsgOf(r), QStringLiteral("只有管理员才可以【修改/删除】他人记账！"));
    r = del(fno, clerk);
    QCOMPARE(MsgOf(r), QStringLiteral("你没有【删除权限】，请联系您的管理员分配权限。"));
    // Read before the delete, because the detail rows are tied to the note by this id and it could
    // not be looked up by number afterwards.
    const qint64 id = env_.sql(QStringLiteral("SELECT id FROM kunote WHERE fno = ?"), {fno}).toLongLong();
    QVERIFY(id > 0);
    // Tried with the boss's session, so rights cannot be the cause: an unknown number is itself an
    // error and not a silent success.
    r = del(QStringLiteral("nosuchnote"), boss);
    QVERIFY(CodeOf(r) != QLatin1String("200"));
    r = del(fno, boss);
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    QCOMPARE(env_.sql(QStringLiteral("SELECT COUNT(*) FROM kunote WHERE id = ?"), {id}).toInt(), 0);
    QCOMPARE(env_.sql(QStringLiteral("SELECT COUNT(*) FROM kunote_row WHERE note_id = ?"), {id}).toInt(), 0);
    // addNote counted this note of amount 1 as one of this month. Without the correction
    // noteListPage would expect one note and 1.00 too many.
    ckTotal_ -= 1;
    --ckMonth_;
  }

  // ---- the pages ----------------------------------------------------------------

  void noteListPage() {
    Tf_cklistf page;
    page.resize(1235, 700);
    page.show();
    // Showing the page sets the global billkind, which code outside the page reads, so it is
    // checked before the first reply arrives.
    QCOMPARE(billkind, QStringLiteral("ck"));
    WaitIdle();
    QVERIFY2(log_.texts().isEmpty(), qPrintable(log_.texts().join("|")));
    QCOMPARE(Child<QLabel>(&page, "lab_now")->text(), QStringLiteral("1"));
    // Integer division rounded up. With the 48 notes there are by now, (48 + 19) / 20 = 3 pages,
    // and the last one holds 48 − 40 = 8.
    QCOMPARE(Child<QLabel>(&page, "lab_count")->text(), QString::number((ckMonth_ + 19) / 20));
    const QString sum = Child<QLabel>(&page, "lab_sum")->text();
    QCOMPARE(sum.toDouble(), std::round(ckTotal_ * 100) / 100);
    QCOMPARE(Child<JsonDataSet>(&page, "dataset")->recordCount(), 20);
    // The page's footer covers its rows only.
    const int f3 = Child<DataGrid>(&page, "grid_cklistf")->findColumn(QStringLiteral("f3"));
    QVERIFY(f3 >= 0 && Child<DataGrid>(&page, "grid_cklistf")->footerRowCount() == 1);
    // The label holds the sum over all pages and the grid footer that of the 20 loaded rows, so
    // the footer must be smaller.
    QVERIFY(Child<DataGrid>(&page, "grid_cklistf")->footerValue(f3, 0) < sum.toDouble());
    SaveShot(&page, QStringLiteral("cklistf"));

    QTest::mouseClick(Child<TMyspButton>(&page, "btn_xiayiye"), Qt::LeftButton);
    WaitIdle();
    QCOMPARE(Child<QLabel>(&page, "lab_now")->text(), QStringLiteral("2"));
    QCOMPARE(Child<QLabel>(&page, "lab_count")->text(), QString::number((ckMonth_ + 19) / 20));
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_weiye"), Qt::LeftButton);
    WaitIdle();
    QCOMPARE(Child<QLabel>(&page, "lab_now")->text(), QStringLiteral("3"));
    QCOMPARE(Child<JsonDataSet>(&page, "dataset")->recordCount(), ckMonth_ - 40);
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_xiayiye"), Qt::LeftButton);  // on the last page: nothing
    QCOMPARE(xhttp::PendingRequests(), 0);
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_shangyiye"), Qt::LeftButton);
    WaitIdle();
    QCOMPARE(Child<QLabel>(&page, "lab_now")->text(), QStringLiteral("2"));

    // A new keyword typed while paging starts at its own page 1.
    Child<QLineEdit>(&page, "edt_search")->setFocus();
    // Goes in at the cursor of the focused box, as typing does, with no search started. The next
    // page button then has to notice by itself that the keyword has changed.
    Child<QLineEdit>(&page, "edt_search")->insert(QStringLiteral("华东"));  // typed (key clicks are ASCII only)
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_xiayiye"), Qt::LeftButton);
    WaitIdle();
    QCOMPARE(Child<QLabel>(&page, "lab_now")->text(), QStringLiteral("1"));
    QCOMPARE(Child<QLabel>(&page, "lab_count")->text(), QStringLiteral("2"));
    QCOMPARE(Child<JsonDataSet>(&page, "dataset")->recordCount(), 20);
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_xiayiye"), Qt::LeftButton);
    WaitIdle();
    QCOMPARE(Child<QLabel>(&page, "lab_now")->text(), QStringLiteral("2"));
    // 22 notes of this company: 20 on the first page, 2 on the second. This also shows that the
    // keyword is kept while paging.
    QCOMPARE(Child<JsonDataSet>(&page, "dataset")->recordCount(), 2);
    for (int r = 0; r < Child<JsonDataSet>(&page, "dataset")->recordCount(); ++r)
      QCOMPARE(Child<JsonDataSet>(&page, "dataset")->text(r, QStringLiteral("f2")), QStringLiteral("华东公司"));
    // "搜索" with a range of one day.
    Child<QDateEdit>(&page, "dates")->setDate(QDate::fromString(monthStart_, Qt::ISODate));
    Child<QDateEdit>(&page, "datee")->setDate(QDate::fromString(monthStart_, Qt::ISODate));
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_search"), Qt::LeftButton);
    WaitIdle();
    // One page is enough: the first of the month has nine seeded notes, and even with the three
    // from arrears, if today is that day, they stay below 20.
    QCOMPARE(Child<QLabel>(&page, "lab_count")->text(), QStringLiteral("1"));
    QVERIFY(Child<JsonDataSet>(&page, "dataset")->recordCount() > 0);
    for (int r = 0; r < Child<JsonDataSet>(&page, "dataset")->recordCount(); ++r)
      QCOMPARE(Child<JsonDataSet>(&page, "dataset")->text(r, QStringLiteral("f1")), monthStart_);
    QVERIFY(log_.texts().isEmpty());
  }

  // Only the reply of the latest request counts: an older request that
  // fails late shows nothing and changes nothing.
  void staleReply() {
    RawHttpServer stall;
    QVERIFY(stall.start());
    // The server takes the request and does not answer, so the first load stays open until it
    // times out.
    stall.setStall(true);
    Tf_rklistf page;
    billkind = QStringLiteral("rk");  // as showing the page does
    const QString url = sysmain->apiurl;
    // Short limits let the stalled request fail while WaitIdle is still waiting. That late failure
    // is the case under test.
    xhttp::SetTimeouts(500, 1500);
    // The address is switched around the first call alone, so the old request goes to the stalled
    // server and the new one to the real service.
    sysmain->apiurl = stall.url();
    page.LoadListPage(QStringLiteral("old"), 1);
    sysmain->apiurl = url;
    page.LoadListPage(QString(), 1);
    WaitIdle();
    // Put back before the checks, because a failing QCOMPARE leaves the function at once and later
    // tests would run with the short limits.
    xhttp::SetTimeouts(8000, 20000);
    // Proves that the old request really went out; otherwise the test would pass without any stale
    // reply.
    QCOMPARE(stall.received.size(), 1);
    QVERIFY2(log_.texts().isEmpty(), qPrintable(log_.texts().join("|")));
    QCOMPARE(Child<JsonDataSet>(&page, "dataset")->recordCount(), 3);
    QCOMPARE(Child<QLabel>(&page, "lab_sum")->text(), QStringLiteral("90"));
  }

  void deleteFromPage() {
    const QString clerk = env_.sessionFor(QStringLiteral("clerk02"), QStringLiteral("0,1"));
    addNote(QStringLiteral("rk"), today_, QStringLiteral("删除测试"),
            {{QStringLiteral("件"), QStringLiteral("1"), QStringLiteral("2")}});
    Tf_rklistf page;
    Child<QLineEdit>(&page, "edt_search")->setText(QStringLiteral("删除测试"));
    page.resize(1235, 700);
    page.show();  // shows page 1 without keyword
    WaitIdle();
    // The three seeded inbound notes and the one just added: the text already in the box is not
    // applied when this page is shown.
    QCOMPARE(Child<JsonDataSet>(&page, "dataset")->recordCount(), 4);
    page.Search();
    WaitIdle();
    QCOMPARE(Child<JsonDataSet>(&page, "dataset")->recordCount(), 1);
    const int before = noteCount();

    // The confirmation answered No: nothing is sent.
    log_.answer = false;
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_delete"), Qt::LeftButton);
    QCOMPARE(log_.texts(), QStringList{QString::fromUtf8(kConfirmDelete)});
    QCOMPARE(xhttp::PendingRequests(), 0);
    log_.answer = true;

    // Another user's note: refused before anything is asked.
    log_.clear();
    // Right "2" is present and "99" is not, so the one thing against the delete is the foreign
    // user name. The log must hold the refusal alone, with no question before it.
    sysmain->sauth = {QStringLiteral("1"), QStringLiteral("2")};
    sysmain->suser = QStringLiteral("someoneelse");
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_delete"), Qt::LeftButton);
    QCOMPARE(log_.texts(), QStringList{QString::fromUtf8(kOwnerOnly)});
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_edit"), Qt::LeftButton);
    QCOMPARE(log_.texts().last(), QString::fromUtf8(kOwnerOnly));

    // The service refuses (its session lacks right 2): the row stays.
    log_.clear();
    sysmain->sauth = adminAuth_;
    sysmain->suser = adminUser_;
    // Rights and user name are the admin's again, so the page lets the delete through and asks;
    // just the session is the clerk's, and the refusal comes from the service. This clerk neither
    // wrote the note nor has right "2", and gets the owner message, so the owner rule is tested
    // first.
    sysmain->token = clerk;
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_delete"), Qt::LeftButton);
    WaitIdle();
    sysmain->token = env_.adminToken;
    QCOMPARE(log_.texts().last(), QStringLiteral("只有管理员才可以【修改/删除】他人记账！"));
    QCOMPARE(Child<JsonDataSet>(&page, "dataset")->recordCount(), 1);
    QCOMPARE(noteCount(), before);

    // Deleted: "删除成功", then page 1 without keyword, the box keeps it.
    log_.clear();
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_delete"), Qt::LeftButton);
    WaitIdle();
    QCOMPARE(log_.texts(), (QStringList{QString::fromUtf8(kConfirmDelete), QStringLiteral("删除成功")}));
    QCOMPARE(noteCount(), before - 1);
    // Back to the three seeded notes, which shows that the reload went without the keyword still
    // standing in the box; with it the grid would be empty.
    QCOMPARE(Child<JsonDataSet>(&page, "dataset")->recordCount(), 3);
    QCOMPARE(Child<QLineEdit>(&page, "edt_search")->text(), QStringLiteral("删除测试"));
  }

  // Inbound keys: Enter changes, Delete deletes, F5 reloads.
  void gridKeysAndEditor() {
    Tf_rklistf page;
    page.resize(1235, 700);
    page.show();
    WaitIdle();
    QStringList opened;
    // Notes each dialog as "name:mode:number" and closes it as rejected. A dialog that is no note
    // editor gets mode −1, so a wrong dialog cannot look like an edit.
    SetModalRunner([&](QDialog* d) {
      auto* ed = qobject_cast<NoteEditorForm*>(d);
      opened << d->objectName() + QLatin1Char(':') + QString::number(ed ? ed->OpenMode : -1) + QLatin1Char(':') +
                    (ed ? ed->NoteNo : QString());
      return int(QDialog::Rejected);
    });
    Child<DataGrid>(&page, "grid_rklistf")->setFocus();
    // Row 1 and not row 0, so an editor opened for the first row instead of the current one would
    // show the wrong number.
    Child<DataGrid>(&page, "grid_rklistf")->setCurrentRecord(1);
    const QString fno = Child<JsonDataSet>(&page, "dataset")->text(1, QStringLiteral("fno"));
    QTest::keyClick(Child<DataGrid>(&page, "grid_rklistf"), Qt::Key_Return);
    QCOMPARE(opened, QStringList{QStringLiteral("Tf_rkdan:1:") + fno});
    const QPoint cell =
        Child<DataGrid>(&page, "grid_rklistf")
            ->visualRect(Child<DataGrid>(&page, "grid_rklistf")
                             ->model()
                             ->index(0, Child<DataGrid>(&page, "grid_rklistf")->findColumn(QStringLiteral("f2"))))
            .center();
    QTest::mouseClick(Child<DataGrid>(&page, "grid_rklistf")->viewport(), Qt::LeftButton, {}, cell);
    // The click and the double click together must open one editor, not two: the count goes from 1
    // to 2.
    QTest::mouseDClick(Child<DataGrid>(&page, "grid_rklistf")->viewport(), Qt::LeftButton, {}, cell);
    QCOMPARE(opened.size(), 2);
    log_.answer = false;
    QTest::keyClick(Child<DataGrid>(&page, "grid_rklistf"), Qt::Key_Delete);
    QCOMPARE(log_.texts().last(), QString::fromUtf8(kConfirmDelete));
    // A false page number is planted in the label. The reload must overwrite it with 1, which
    // makes F5 visible even though the rows do not change.
    Child<QLabel>(&page, "lab_now")->setText(QStringLiteral("9"));
    // F5 repeats the request sent when the page was shown, so the memory of earlier requests is
    // emptied first to let it through.
    xhttp::ResetDuplicateMemory();
    QTest::keyClick(Child<DataGrid>(&page, "grid_rklistf"), Qt::Key_F5);
    WaitIdle();
    QCOMPARE(Child<QLabel>(&page, "lab_now")->text(), QStringLiteral("1"));

    // No right to add.
    sysmain->sauth = {QStringLiteral("1")};
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_add"), Qt::LeftButton);
    QCOMPARE(log_.texts().last(), QString::fromUtf8(kNoAddRightStock));
    QCOMPARE(opened.size(), 2);
    sysmain->sauth = adminAuth_;

    // "开单": a note written in the editor appears after it closes with OK.
    SetModalRunner([&](QDialog* d) {
      auto* ed = qobject_cast<NoteEditorForm*>(d);
      if (!ed) return int(QDialog::Rejected);
      // The runner takes the place of exec(), so the editor has to be shown here before its button
      // can be clicked.
      ed->show();
      Child<QLineEdit>(ed, QStringLiteral("f2"))->setText(QStringLiteral("编辑器供应商"));
      auto* rows = Child<JsonDataSet>(ed, QStringLiteral("cds_detail"));
      rows->setText(0, rows->fieldIndex(QStringLiteral("txt1")), QStringLiteral("角钢"));
      rows->setText(0, rows->fieldIndex(QStringLiteral("txt4")), QStringLiteral("4"));
      rows->setText(0, rows->fieldIndex(QStringLiteral("txt5")), QStringLiteral("2.5"));
      QTest::mouseClick(Child<TMyspButton>(ed, QStringLiteral("btnSave")), Qt::LeftButton);
      QTest::qWaitFor([ed] { return ed->result() == QDialog::Accepted; }, 15000);
      return ed->result();
    });
    log_.answer = true;
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_add"), Qt::LeftButton);
    WaitIdle();
    SetModalRunner([](QDialog*) { return int(QDialog::Rejected); });
    QCOMPARE(billkind, QStringLiteral("rk"));
    QCOMPARE(Child<JsonDataSet>(&page, "dataset")->text(0, QStringLiteral("f2")), QStringLiteral("编辑器供应商"));
    // 4 × 2.5, worked out by the editor itself, as the test never sets an amount. The new note
    // comes first in the reloaded list.
    QCOMPARE(Child<JsonDataSet>(&page, "dataset")->text(0, QStringLiteral("f3")), QStringLiteral("10.00"));
  }

  void exportFile() {
    Tf_cklistf page;
    page.show();
    WaitIdle();
    // The path the message log hands over when the page asks where to save, so no file dialog
    // opens.
    log_.file = files_.filePath(QStringLiteral("notes.xlsx"));
    QCOMPARE(Child<TMybtnPoP>(&page, "pop_more")->Items[1].Caption, QStringLiteral("导出Excel"));
    // Index 1 is the entry whose caption was just checked. If the menu is reordered, the check
    // above fails before a wrong entry is picked.
    ChooseFromList(Child<TMyspButton>(&page, "btn_more"), 1);
    log_.file.clear();
    QVERIFY(QFileInfo(files_.filePath(QStringLiteral("notes.xlsx"))).size() > 0);
    QVERIFY2(log_.texts().isEmpty(), qPrintable(log_.texts().join("|")));
  }

  void detailPage() {
    Tf_cklists page;
    Child<QLineEdit>(&page, "edt_search")->setText(QStringLiteral("垫片"));
    // Must be set before show(), since the first request already uses the range. Early in the
    // month, an end date of today would cut off notes dated up to the 5th.
    Child<QDateEdit>(&page, "datee")->setDate(MonthEnd(QDate::currentDate()));  // the notes run to the 5th
    page.resize(1235, 700);
    page.show();  // with the keyword in the box
    WaitIdle();
    QCOMPARE(Child<JsonDataSet>(&page, "dataset")->recordCount(), 15);
    QCOMPARE(Child<QLabel>(&page, "lab_sum")->text(), QStringLiteral("1.5"));
    QCOMPARE(Child<JsonDataSet>(&page, "dataset")->text(0, QStringLiteral("txt1")), QStringLiteral("垫片"));
    const int txt4 = Child<DataGrid>(&page, "grid_cklists")->findColumn(QStringLiteral("txt4"));
    // Fifteen lines with quantity 1. They fit on one page, so the footer of the page and the full
    // count agree here.
    QCOMPARE(Child<DataGrid>(&page, "grid_cklists")->footerText(txt4, 0), QStringLiteral("15.00"));
    QCOMPARE(Child<DataGrid>(&page, "grid_cklists")
                 ->footerText(Child<DataGrid>(&page, "grid_cklists")->findColumn(QStringLiteral("sdate")), 0),
             QStringLiteral("合计"));
    SaveShot(&page, QStringLiteral("cklists"));
    // Clicking a title sends nothing.
    emit Child<DataGrid>(&page, "grid_cklists")->titleClicked(0);
    QCOMPARE(xhttp::PendingRequests(), 0);
  }

  void arrearsPage() {
    // The customers owe 10, 20 and 30, and the second one pays its 20. That leaves 10 + 0 + 30 =
    // 40 open, with two of the three still owing.
    const QString company = QStringLiteral("页面客户%1").arg(QCoreApplication::applicationPid());
    for (int i = 0; i < 3; ++i)
      addNote(QStringLiteral("ck"), today_, company + QString::number(i),
              {{QStringLiteral("件"), QStringLiteral("1"), QString::number(10 * (i + 1))}});
    addEntry(QStringLiteral("xssr"), today_, company + QStringLiteral("1"), QStringLiteral("20"));
    // One customer a page, so lab_count equals the number of customers and three are enough to
    // test paging. init() sets it back to 20.
    sysmain->perpage = QStringLiteral("1");
    Tf_ckqiankuan page;
    Child<QLineEdit>(&page, "edt_search")->setText(company);
    page.resize(1235, 600);
    page.show();  // plain reload: every customer
    WaitIdle();
    QVERIFY(Child<JsonDataSet>(&page, "dataset")->recordCount() == 1);
    page.Search();
    WaitIdle();
    QCOMPARE(Child<QLabel>(&page, "lab_count")->text(), QStringLiteral("3"));
    QCOMPARE(Child<QLabel>(&page, "lab_sum")->text(), QStringLiteral("40"));
    // "欠款客户" goes with the next request and stays through paging.
    Child<QComboBox>(&page, "com_zt")->setCurrentIndex(1);
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_search"), Qt::LeftButton);
    WaitIdle();
    // The customer who paid is gone, which leaves two pages: the one owing 10 and then the one
    // owing 30.
    QCOMPARE(Child<QLabel>(&page, "lab_count")->text(), QStringLiteral("2"));
    QCOMPARE(Child<JsonDataSet>(&page, "dataset")->text(0, QStringLiteral("f2")), company + QStringLiteral("0"));
    QTest::mouseClick(Child<TMyspButton>(&page, "btn_xiayiye"), Qt::LeftButton);
    WaitIdle();
    QCOMPARE(Child<QLabel>(&page, "lab_now")->text(), QStringLiteral("2"));
    QCOMPARE(Child<JsonDataSet>(&page, "dataset")->text(0, QStringLiteral("f2")), company + QStringLiteral("2"));
    // The footer covers the one row on this page, 30, while lab_sum stays at 40 for all pages.
    QCOMPARE(Child<DataGrid>(&page, "grid_ckqiankuan")
                 ->footerText(Child<DataGrid>(&page, "grid_ckqiankuan")->findColumn(QStringLiteral("mon3")), 0),
             QStringLiteral("30.00"));
    QCOMPARE(Child<QLabel>(&page, "lab_sum")->text(), QStringLiteral("40"));
    QVERIFY(page.requestParams(company, 2).contains(QStringLiteral("xzt=1")));
    SaveShot(&page, QStringLiteral("ckqiankuan"));
    QVERIFY2(log_.texts().isEmpty(), qPrintable(log_.texts().join("|")));
  }

  // The receipt and payment buttons open the editors, prefilled from the
  // row; the page does not reload afterwards.
  void entryEditors() {
    QStringList opened;
    // Returns Accepted, the result after which a page would most likely reload, so the check for
    // no pending requests below means something.
    SetModalRunner([&](QDialog* d) {
      opened << EntryInputs(d);
      return int(QDialog::Accepted);
    });
    Tf_cklistf list;
    auto* receipt = Child<TMyspButton>(&list, "btn_shoukuan");
    // The button is enabled although no editor class is registered yet, and the registration below
    // does not change that.
    QVERIFY(receipt->isEnabled());
    RegisterDialogClass(QStringLiteral("Tf_ckjzbedit"),
                        [](QWidget* o, const QString&) { return FakeEntryEditor(o, QStringLiteral("Tf_ckjzbedit")); });
    RegisterDialogClass(QStringLiteral("Tf_rkjzbedit"),
                        [](QWidget* o, const QString&) { return FakeEntryEditor(o, QStringLiteral("Tf_rkjzbedit")); });
    // An empty grid: "请先选择一条记录" (the list before its first reply,
    // then the supplier arrears page never loaded).
    list.show();
    QVERIFY(receipt->isEnabled());
    // Clicked before WaitIdle has let the first reply in, so the grid is still empty and the page
    // must ask for a row instead of opening an editor.
    QTest::mouseClick(receipt, Qt::LeftButton);
    QCOMPARE(log_.texts(), QStringList{QString::fromUtf8(kPickRow)});
    {
      Tf_rkqiankuan empty;
      QTest::mouseClick(Child<TMyspButton>(&empty, "btn_shoukuan"), Qt::LeftButton);
      QCOMPARE(log_.texts(), (QStringList{QString::fromUtf8(kPickRow), QString::fromUtf8(kPickRow)}));
    }
    WaitIdle();
    // Row 2, so values taken from the first row by mistake would show in the comparison.
    Child<DataGrid>(&list, "grid_cklistf")->setCurrentRecord(2);
    const QString f2 = Child<JsonDataSet>(&list, "dataset")->text(2, QStringLiteral("f2")),
                  f3 = Child<JsonDataSet>(&list, "dataset")->text(2, QStringLiteral("f3")),
                  f28 = Child<JsonDataSet>(&list, "dataset")->text(2, QStringLiteral("f28"));
    QTest::mouseClick(receipt, Qt::LeftButton);
    // Customer and amount are copied from the row, and the bill number f28 goes on a new line
    // below the memo text the editor already had.
    QCOMPARE(opened.last(), QStringLiteral("Tf_ckjzbedit|%1|%2|摘要\n对应出库单号：%3").arg(f2, f3, f28));
    QCOMPARE(xhttp::PendingRequests(), 0);
    // Fills the page without the service, to get a row with no bill number. The memo line is still
    // added, with nothing after the colon.
    list.FillListDataSet(parseJsonLenient(R"([{"fno":"x","f2":"无号客户","f3":"5.00","f28":""}])"));
    QTest::mouseClick(receipt, Qt::LeftButton);
    QCOMPARE(opened.last(), QStringLiteral("Tf_ckjzbedit|无号客户|5.00|摘要\n对应出库单号："));

    Tf_rkqiankuan rq;
    auto* payment = Child<TMyspButton>(&rq, "btn_shoukuan");
    QVERIFY(payment->isEnabled());
    rq.FillListDataSet(parseJsonLenient(R"([{"f2":"供甲","rk_count":1,"cgfk_count":0,"mon1":5,"mon2":10,"mon3":-5},
                                           {"f2":"供乙","rk_count":1,"cgfk_count":1,"mon1":5,"mon2":5,"mon3":0}])"));
    Child<DataGrid>(&rq, "grid_rkqiankuan")->setCurrentRecord(0);
    QTest::mouseClick(payment, Qt::LeftButton);
    // The open amount mon3 goes in as it stands, negative sign and all (5 − 10 = −5), and the memo
    // is left alone because an arrears row belongs to no single note.
    QCOMPARE(opened.last(), QStringLiteral("Tf_rkjzbedit|供甲|-5|摘要"));
    Child<DataGrid>(&rq, "grid_rkqiankuan")->setCurrentRecord(1);
    // A double click takes the same path as the button, also for a supplier with nothing open,
    // where the amount is "0".
    emit Child<DataGrid>(&rq, "grid_rkqiankuan")->recordDoubleClicked(1);
    QCOMPARE(opened.last(), QStringLiteral("Tf_rkjzbedit|供乙|0|摘要"));
    SetModalRunner([](QDialog*) { return int(QDialog::Rejected); });
  }

  // Jumps open the sibling pages in the main window.
  void jumps() {
    RegisterStockPages();
    Tf_main w;
    // The global main window pointer, set because the pages jump through the main window. It
    // points to a local object, so it is set to null again before w goes away.
    f_main = &w;
    w.resize(1400, 800);
    w.show();
    WaitIdle();
    auto* list = qobject_cast<Tf_cklistf*>(w.OpenPageByKind(9, QStringLiteral("出库开单")));
    QVERIFY(list);
    WaitIdle();
    QVERIFY(Child<TMyspButton>(list, "btn_lists")->isEnabled());
    QVERIFY(Child<TMyspButton>(list, "btn_qiankuan")->isEnabled());
    QVERIFY(Child<TMyspButton>(list, "btn_money")->isEnabled());
    QTest::mouseClick(Child<TMyspButton>(list, "btn_lists"), Qt::LeftButton);
    WaitIdle();
    QCOMPARE(w.currentPage()->objectName(), QStringLiteral("Tf_cklists"));
    // The first page is hidden, not closed. That is why the jump back further down must return
    // this same object and not a new page.
    QVERIFY(list->isHidden());
    auto* lists = qobject_cast<Tf_cklists*>(w.currentPage());
    QTest::mouseClick(Child<TMyspButton>(lists, "btn_qiankuan"), Qt::LeftButton);
    WaitIdle();
    QCOMPARE(w.currentPage()->objectName(), QStringLiteral("Tf_ckqiankuan"));
    auto* qk = qobject_cast<Tf_ckqiankuan*>(w.currentPage());
    QTest::mouseClick(Child<TMyspButton>(qk, "btn_cklistf"), Qt::LeftButton);
    WaitIdle();
    QCOMPARE(w.currentPage(), static_cast<QWidget*>(list));
    // The inbound detail list opens the inbound note list on Enter.
    auto* rl = qobject_cast<Tf_rklists*>(w.OpenPageByKind(5));
    QVERIFY(rl);
    WaitIdle();
    // Opening an inbound page after the outbound ones has to switch the global kind, or the
    // requests that follow would be for the wrong side.
    QCOMPARE(billkind, QStringLiteral("rk"));
    // Enter acts on the current row of the loaded detail grid, so the wait above is needed before
    // the key is sent.
    QTest::keyClick(Child<DataGrid>(rl, "grid_rklists"), Qt::Key_Return);
    WaitIdle();
    QCOMPARE(w.currentPage()->objectName(), QStringLiteral("Tf_rklistf"));
    SaveShot(w.currentPage(), QStringLiteral("rklistf"));
    f_main = nullptr;
  }
};

QTEST_MAIN(TestListPages)
#include "tst_list_pages.moc"
