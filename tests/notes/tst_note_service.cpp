// Xkuf.daninsert / danupdate / getDansitem / getCusQiankuan through the
// real client against the real local service.
#include <QtTest>

#include "notes_env.h"

namespace {

// Builds the header JSON with the slots f1 to f14 and f28, each as a string. The defaults give a
// real date and a non-blank number, so a test has to name just the values it is about.
QString Header(const QString& f2, const QString& f3, const QString& f28 = QStringLiteral("CK2601010001"),
               const QString& f1 = QStringLiteral("2026-01-05")) {
  Json h = Json::object();
  h["f1"] = toStd(f1);
  h["f2"] = toStd(f2);
  h["f3"] = toStd(f3);
  // f4 to f14 are sent blank apart from f5, so a round trip covers both empty and filled slots.
  for (int i = 4; i <= 14; ++i) h[toStd(QStringLiteral("f%1").arg(i))] = i == 5 ? "备注五" : "";
  h["f28"] = toStd(f28);
  return dumpJsonQ(h);
}

// The row amounts are 3 × 2.5 = 7.5 and 10 × 1 = 10, which add up to the 17.50 that some tests put
// in f3. Other tests send the same rows with a total such as 5 and still expect a stored note, so
// the header total need not match the rows. The space after 垫片 must stay, because
// insertAndLoadRoundTrip expects it back.
const QString kRows = QStringLiteral(R"([{"txt1":"螺丝","txt4":"3","txt5":"2.5","txt6":"7.5"},)"
                                     R"({"txt1":"垫片 ","txt2":"M8","txt4":"10","txt5":"1","txt6":"10"}])");

// Insert and update share this parameter list: an insert passes an empty id, an update the number
// of the note to replace. The book and the name are read from sysmain at the time of the call.
QStringList SaveParams(const QString& method, const QString& header, const QString& rows, const QString& id,
                       const QString& kind = QStringLiteral("ck"), const QString& isprint = QStringLiteral("no")) {
  return {QStringLiteral("s=") + method,
          QStringLiteral("jdataf=") + header,
          QStringLiteral("jdatas=") + rows,
          QStringLiteral("fjzb=") + sysmain->kufjzb,
          QStringLiteral("fname=") + sysmain->sname,
          QStringLiteral("id=") + id,
          QStringLiteral("fs2z=") + kind,
          QStringLiteral("isprint=") + isprint};
}

// Returns the number of the stored note, or an empty string when the reply's code is not 200. Rows
// are the same for each call; customer, total, kind and token vary.
QString Insert(const QString& f2, const QString& f3, const QString& kind = QStringLiteral("ck"),
               const QString& token = QString()) {
  const Json r = PostJson(SaveParams(QStringLiteral("Xkuf.daninsert"), Header(f2, f3), kRows, QString(), kind), token);
  return CodeOf(r) == QLatin1String("200") ? JsonValueAsText(r["data"], "fno") : QString();
}

// Hands back the whole reply rather than the note, because the same call also serves tests that
// expect a refusal.
Json Load(const QString& fno, const QString& token = QString()) {
  return PostJson(
      {QStringLiteral("s=Xkuf.getDansitem"), QStringLiteral("fno=") + fno, QStringLiteral("fjzb=") + sysmain->kufjzb},
      token);
}

// A reply without code 200 becomes "refused", so it cannot pass for a debt of "0", the expected
// answer for an unknown customer.
QString Arrears(const QString& company, const QString& fno = QString()) {
  QStringList p{QStringLiteral("s=Xkuf.getCusQiankuan"), QStringLiteral("fjzb=") + sysmain->kufjzb,
                QStringLiteral("f2=") + company};
  // With a note number the sum leaves that note out, so the parameter is sent only when a caller
  // asks for this.
  if (!fno.isEmpty()) p << QStringLiteral("fno=") + fno;
  const Json r = PostJson(p);
  return CodeOf(r) == QLatin1String("200") ? JsonValueAsText(r["data"], "money") : QStringLiteral("refused");
}

}  // namespace

// The tests share one service and one database, and no step here clears the notes in between. A
// new test that stores notes for 欠款客户 before arrears runs would change the sums expected there. Qt
// Test runs the slots in the order of their declaration.
class TstNoteService : public QObject {
  Q_OBJECT
  NotesEnv env;

 private slots:
  // When this fails, Qt Test skips the test functions, so they do not run against a service that
  // did not start.
  void initTestCase() {
    QString err;
    QVERIFY2(env.start(&err), qPrintable(err));
  }
  // Runs before each test function and each data row, so a token changed by one of them does not
  // carry over to the next.
  void init() { sysmain->token = env.adminToken; }

  void insertAndLoadRoundTrip() {
    const Json r = PostJson(SaveParams(QStringLiteral("Xkuf.daninsert"), Header(QStringLiteral("客户甲"), "17.50"),
                                       kRows, QString(), QStringLiteral("ck"), QStringLiteral("yes")));
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    QCOMPARE(JsonValueAsText(r["data"], "mprint"), QStringLiteral("yes"));
    const QString fno = JsonValueAsText(r["data"], "fno");
    QVERIFY(!fno.isEmpty());

    const Json l = Load(fno);
    QCOMPARE(CodeOf(l), QStringLiteral("200"));
    // flist, and slist further down, refer into l, so l has to stay alive as a local while they
    // are used.
    const Json& flist = l["data"]["flist"];
    QStringList keys;
    for (auto it = flist.begin(); it != flist.end(); ++it) {
      keys << toQ(it.key());
      QVERIFY2(it->is_string(), it.key().c_str());
    }
    // First and last key check the order as well as the content. Sorted as text, the keys would
    // begin f1, f10 and end with f9, so f28 in last place rules that order out.
    QCOMPARE(keys.first(), QStringLiteral("f1"));
    QCOMPARE(keys.last(), QStringLiteral("f28"));
    // f1 to f14 make 14 slots and f28 is the fifteenth.
    QCOMPARE(keys.size(), 15);
    QCOMPARE(JsonValueAsText(flist, "f2"), QStringLiteral("客户甲"));
    QCOMPARE(JsonValueAsText(flist, "f3"), QStringLiteral("17.50"));
    QCOMPARE(JsonValueAsText(flist, "f5"), QStringLiteral("备注五"));
    QCOMPARE(JsonValueAsText(flist, "f28"), QStringLiteral("CK2601010001"));
    const Json& slist = l["data"]["slist"];
    QCOMPARE(int(slist.size()), 2);
    QCOMPARE(JsonValueAsText(slist[0], "txt1"), QStringLiteral("螺丝"));
    QCOMPARE(JsonValueAsText(slist[1], "txt1"), QStringLiteral("垫片 "));  // untrimmed, as sent
    QCOMPARE(JsonValueAsText(slist[1], "txt2"), QStringLiteral("M8"));
    QCOMPARE(JsonValueAsText(slist[0], "txt2"), QString());
    // No row sent txt18, so the slot has to be filled in on the way back. Testing the type catches
    // a null or missing value.
    QVERIFY(slist[0]["txt18"].is_string());

    // The writer and the book are stored for the lists.
    QCOMPARE(env.sql(QStringLiteral("SELECT fuser FROM kunote WHERE fno = ?"), {fno}).toString(), sysmain->suser);
    QCOMPARE(env.sql(QStringLiteral("SELECT ftype FROM kunote WHERE fno = ?"), {fno}).toString(), QStringLiteral("ck"));
  }

  // Each row carries one bad input. msgPart must appear in the refusal, which ties the refusal to
  // that input and not to some other check.
  void insertRefusals_data() {
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("msgPart");
    const QString h = Header(QStringLiteral("客户甲"), "1");
    QTest::newRow("kind") << h << kRows << "xs"
                          << "单据类型";
    QTest::newRow("header not json") << "{oops" << kRows << "ck"
                                     << "jdataf";
    // f15 falls in the gap between f14 and f28, so it is not a slot of the header.
    QTest::newRow("unknown header slot") << R"({"f1":"2026-01-01","f2":"a","f28":"x","f15":"1"})" << kRows << "ck"
                                         << "f15";
    // The text has the right form, but February has no 30th day, so a check of the pattern alone
    // would let it through.
    QTest::newRow("bad date") << Header("a", "1", "x", "2026-02-30") << kRows << "ck"
                              << "日期";
    // Two spaces rather than an empty string: whitespace alone has to count as blank.
    QTest::newRow("blank counterpart") << Header("  ", "1") << kRows << "ck"
                                       << "往来单位";
    QTest::newRow("blank number") << Header("a", "1", " ") << kRows << "ck"
                                  << "单号";
    QTest::newRow("total no number") << Header("a", "1x") << kRows << "ck"
                                     << "金额";
    QTest::newRow("no rows") << h << "[]"
                             << "ck"
                             << "明细";
    QTest::newRow("rows not array") << h << R"({"txt1":"a"})"
                                    << "ck"
                                    << "数组";
    // txt18 is accepted as a slot, which makes txt19 the first one past the end.
    QTest::newRow("unknown row slot") << h << R"([{"txt1":"a","txt19":"b"}])"
                                      << "ck"
                                      << "txt19";
    QTest::newRow("row not object") << h << R"(["a"])"
                                    << "ck"
                                    << "对象";
  }
  void insertRefusals() {
    QFETCH(QString, header);
    QFETCH(QString, rows);
    QFETCH(QString, kind);
    QFETCH(QString, msgPart);
    // Earlier tests leave their notes in the table, so the count is compared with its own earlier
    // value and not with a fixed number.
    const int before = env.sql(QStringLiteral("SELECT COUNT(*) FROM kunote")).toInt();
    const Json r = PostJson(SaveParams(QStringLiteral("Xkuf.daninsert"), header, rows, QString(), kind));
    // The reply has two levels of status: the outer "ret" stays 200 even for a refusal, and the
    // inner code tells whether the call succeeded.
    QCOMPARE(JsonValueAsText(r, "ret"), QStringLiteral("200"));
    QVERIFY(CodeOf(r) != QLatin1String("200"));
    QVERIFY2(MsgOf(r).contains(msgPart), qPrintable(MsgOf(r)));
    QCOMPARE(env.sql(QStringLiteral("SELECT COUNT(*) FROM kunote")).toInt(), before);
  }

  // Month and day are sent without leading zeros, and 2026-3-7 has to be stored as 2026-03-07. The
  // note is of kind "rk", so that kind is covered for inserting too.
  void dateIsNormalised() {
    const Json r = PostJson(SaveParams(QStringLiteral("Xkuf.daninsert"),
                                       Header(QStringLiteral("乙"), "1", "RK1", "2026-3-7"), kRows, QString(), "rk"));
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    QCOMPARE(JsonValueAsText(r["data"], "mprint"), QStringLiteral("no"));
    const Json l = Load(JsonValueAsText(r["data"], "fno"));
    QCOMPARE(JsonValueAsText(l["data"]["flist"], "f1"), QStringLiteral("2026-03-07"));
  }

  // The note starts with two rows and is updated with one, so a size of 1 shows that the old rows
  // were replaced; appending would give 3. The count at the end shows that the header was changed
  // in place under the same number.
  void updateReplacesHeaderAndRows() {
    const QString fno = Insert(QStringLiteral("客户丙"), "17.50");
    QVERIFY(!fno.isEmpty());
    const Json r =
        PostJson(SaveParams(QStringLiteral("Xkuf.danupdate"), Header(QStringLiteral("客户丙"), "30.00", "CK9"),
                            R"([{"txt1":"新","txt4":"3","txt5":"10","txt6":"30"}])", fno));
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    QCOMPARE(JsonValueAsText(r["data"], "fno"), fno);
    const Json l = Load(fno);
    QCOMPARE(JsonValueAsText(l["data"]["flist"], "f3"), QStringLiteral("30.00"));
    QCOMPARE(JsonValueAsText(l["data"]["flist"], "f28"), QStringLiteral("CK9"));
    QCOMPARE(int(l["data"]["slist"].size()), 1);
    QCOMPARE(JsonValueAsText(l["data"]["slist"][0], "txt1"), QStringLiteral("新"));
    QCOMPARE(env.sql(QStringLiteral("SELECT COUNT(*) FROM kunote WHERE fno = ?"), {fno}).toInt(), 1);
  }

  // Tries an unknown number, an existing note under the wrong kind and an empty id. All three send
  // "a" as the customer, so finding 客户丁 afterwards shows that none of them overwrote the note.
  void updateRefusals() {
    const QString fno = Insert(QStringLiteral("客户丁"), "17.50");
    const Json unknown = PostJson(SaveParams(QStringLiteral("Xkuf.danupdate"), Header("a", "1"), kRows, "nosuch"));
    QVERIFY(CodeOf(unknown) != QLatin1String("200"));
    QVERIFY(MsgOf(unknown).contains(QStringLiteral("不存在")));
    const Json wrongKind = PostJson(SaveParams(QStringLiteral("Xkuf.danupdate"), Header("a", "1"), kRows, fno, "rk"));
    QVERIFY(CodeOf(wrongKind) != QLatin1String("200"));
    const Json noId = PostJson(SaveParams(QStringLiteral("Xkuf.danupdate"), Header("a", "1"), kRows, ""));
    QVERIFY(CodeOf(noId) != QLatin1String("200"));
    const Json l = Load(fno);
    QCOMPARE(JsonValueAsText(l["data"]["flist"], "f2"), QStringLiteral("客户丁"));
  }

  void rightsAndOwner() {
    const QString adminNote = Insert(QStringLiteral("客户戊"), "5");
    const QString clerk = env.sessionFor(QStringLiteral("clerk01"), QStringLiteral("0,1"));
    const QString reader = env.sessionFor(QStringLiteral("reader01"), QStringLiteral("x"));

    // Adding needs "0".
    const Json noAdd = PostJson(SaveParams(QStringLiteral("Xkuf.daninsert"), Header("a", "1"), kRows, ""), reader);
    QCOMPARE(MsgOf(noAdd), QStringLiteral("你没有【增加权限】，请联系您的管理员分配权限。"));
    // Changing someone else's note needs "99".
    const Json other =
        PostJson(SaveParams(QStringLiteral("Xkuf.danupdate"), Header("a", "1"), kRows, adminNote), clerk);
    QCOMPARE(MsgOf(other), QStringLiteral("只有管理员才可以【修改】他人记账！"));
    // Changing needs "1".
    const Json noEdit =
        PostJson(SaveParams(QStringLiteral("Xkuf.danupdate"), Header("a", "1"), kRows, adminNote), reader);
    // The reader lacks the right to change and does not own the note either. Getting this message
    // shows that the right is checked before the ownership.
    QCOMPARE(MsgOf(noEdit), QStringLiteral("你没有【修改权限】，请联系您的管理员分配权限。"));
    // The clerk's own note: the writer comes from the token, not from "fname".
    const QString own = Insert(QStringLiteral("客户戊"), "5", QStringLiteral("ck"), clerk);
    QVERIFY(!own.isEmpty());
    QCOMPARE(env.sql(QStringLiteral("SELECT fuser FROM kunote WHERE fno = ?"), {own}).toString(),
             QStringLiteral("clerk01"));
    const Json mine = PostJson(
        SaveParams(QStringLiteral("Xkuf.danupdate"), Header(QStringLiteral("客户戊"), "6"), kRows, own), clerk);
    QCOMPARE(CodeOf(mine), QStringLiteral("200"));
    // Reading needs only membership of the book.
    QCOMPARE(CodeOf(Load(adminNote, reader)), QStringLiteral("200"));
    const QString outsider = env.sessionFor(QStringLiteral("outsider1"), QStringLiteral("0,1,2"));
    // Empties the book's fpeople after the reader's load has succeeded, so the outsider is refused
    // despite holding "0,1,2". The change is not undone, and the tests that follow run with the
    // empty list.
    env.sql(QStringLiteral("UPDATE books SET fpeople = '' WHERE fjzb = ?"), {sysmain->kufjzb});
    QVERIFY(CodeOf(Load(adminNote, outsider)) != QLatin1String("200"));
  }

  void noteOfAnotherBookIsRefused() {
    const QString fno = Insert(QStringLiteral("客户己"), "5");
    // The number belongs to a stored note and only the book differs from what Load sends, so
    // knowing a number is not enough to read it.
    const Json r = PostJson({QStringLiteral("s=Xkuf.getDansitem"), QStringLiteral("fno=") + fno,
                             QStringLiteral("fjzb=") + sysmain->jzbfjzb});
    QVERIFY(CodeOf(r) != QLatin1String("200"));
  }

  void arrears() {
    const QString first = Insert(QStringLiteral("欠款客户"), "100.50");
    Insert(QStringLiteral("欠款客户"), "50");
    Insert(QStringLiteral("欠款客户"), "999", QStringLiteral("rk"));  // an inbound note is no debt
    Insert(QStringLiteral("别的客户"), "7");
    // 100.50 + 50 = 150.5, without a trailing zero. Leaving out the first note gives 50, and an
    // empty customer name gives 0 rather than a refusal.
    QCOMPARE(Arrears(QStringLiteral("欠款客户")), QStringLiteral("150.5"));
    QCOMPARE(Arrears(QStringLiteral("欠款客户"), first), QStringLiteral("50"));
    QCOMPARE(Arrears(QStringLiteral("无此客户")), QStringLiteral("0"));
    QCOMPARE(Arrears(QString()), QStringLiteral("0"));

    // Receipts of the customer in this book lower the debt; payments and
    // other books do not.
    auto entry = [&](const QString& fjzb, const QString& type, const QString& company, const QString& amount) {
      env.sql(QStringLiteral(
                  "INSERT INTO ledger_entries (account_id, fjzb, fno, f27, f2, f3, f3_n) VALUES (?, ?, ?, ?, ?, ?, ?)"),
              {env.accountId(), fjzb, QStringLiteral("E") + QString::number(qrand64()), type, company, amount,
               amount.toDouble()});
    };
    entry(sysmain->kufjzb, QStringLiteral("xssr"), QStringLiteral("欠款客户"), QStringLiteral("30.25"));
    entry(sysmain->kufjzb, QStringLiteral("cgfk"), QStringLiteral("欠款客户"), QStringLiteral("1000"));
    entry(QStringLiteral("otherbook"), QStringLiteral("xssr"), QStringLiteral("欠款客户"), QStringLiteral("1000"));
    // Only the xssr entry in this book counts: 150.5 - 30.25 = 120.25. Without the first note it
    // is 50 - 30.25 = 19.75.
    QCOMPARE(Arrears(QStringLiteral("欠款客户")), QStringLiteral("120.25"));
    QCOMPARE(Arrears(QStringLiteral("欠款客户"), first), QStringLiteral("19.75"));
  }

 private:
  // The mask keeps the low 48 bits, so the value fits a qint64 and is never negative, and the
  // number built from it has no minus sign.
  static qint64 qrand64() { return QRandomGenerator::global()->generate64() & 0xffffffffffff; }
};

QTEST_MAIN(TstNoteService)
#include "tst_note_service.moc"
