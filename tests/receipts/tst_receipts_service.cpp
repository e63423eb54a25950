// Receipts ("xssr") and payments ("cgfk") of a stock book through the real
// client against the local service: saving, changing, listing, deleting,
// their rights and owner rule, and the customer's arrears they lower.
#include <QtTest>

#include "../ledger/ledger_env.h"

namespace {

// Builds a complete header with the amount as text, the way the editors send it. f28 is the same
// for every entry, so the cases tell their rows apart by f2. The default date lies inside the
// range that page() asks for.
Json Receipt(const QString& f2, const QString& f3, const QString& type = QStringLiteral("xssr"),
             const QString& f1 = QStringLiteral("2026-01-06")) {
  Json h = Json::object();
  h["f28"] = "JZ1";
  h["f1"] = toStd(f1);
  h["f2"] = toStd(f2);
  h["f3"] = toStd(f3);
  // Fills f4 to f9 with their own marks, "v4" to "v9".
  for (int i = 4; i <= 9; ++i) h[toStd(QStringLiteral("f%1").arg(i))] = toStd(QStringLiteral("v%1").arg(i));
  h["f21"] = "摘要";
  h["f27"] = toStd(type);
  return h;
}

}  // namespace

// The cases build on each other in the order they are declared: insertReplies() saves 收款甲, 收款乙 and
// 付款甲, and the later listing, updating and deleting cases look for those rows. The calls go
// through env.call(), and the table is read directly where the reply alone would not prove what
// was stored.
class TestReceiptsService : public QObject {
  Q_OBJECT
  LedgerEnv env;

  // Without an id this inserts, with one it updates that entry; the id is the fno, not f28. A
  // token is passed only to act as another user.
  Json save(const Json& header, const QString& type = QStringLiteral("xssr"),
            const QString& isprint = QStringLiteral("no"), const QString& tok = QString(),
            const QString& id = QString()) {
    QStringList p{id.isEmpty() ? "s=Xdanf.daninsert" : "s=Xdanf.danupdate",
                  "fjzb=" + env.kufjzb,
                  "fs2z=" + type,
                  "fname=x",
                  "isprint=" + isprint,
                  "jdataf=" + dumpJsonQ(header)};
    if (!id.isEmpty()) p << "id=" + id;
    return env.call(p, tok);
  }
  // Asks for the first 20 entries dated in 2026, so an entry with a date outside that year would
  // not be listed.
  Json page(const QString& type, const QString& xlike = QString(), const QString& tok = QString()) {
    return env.call({"s=Xdanf.getDanfPage", "page=1", "perpage=20", "fs2z=" + type, "sdate=2026-01-01",
                     "edate=2026-12-31", "fjzb=" + env.kufjzb, "xlike=" + xlike, "xsort=0"},
                    tok);
  }
  // Gives the key of the newest entry with this name. deleteIsAllOrNothing() takes an empty text
  // to mean that the row is gone.
  QString fnoOf(const QString& f2) {
    return env.scalar("SELECT fno FROM ledger_entries WHERE f2 = ? ORDER BY id DESC", {f2}).toString();
  }
  QString arrears(const QString& company) {
    const Json r = env.call({"s=Xkuf.getCusQiankuan", "fjzb=" + env.kufjzb, "f2=" + company});
    // A refusal becomes a word that can't equal an amount, so a comparison fails with a readable
    // reason.
    return CodeOf(r) == "200" ? JsonValueAsText(r["data"], "money") : QStringLiteral("refused");
  }

 private slots:
  void initTestCase() {
    QString err;
    QVERIFY2(env.start(&err), qPrintable(err));
  }

  // The editors print unless the reply says "addok"; ret is the number 200
  // and code the text "200", which both twins' readings accept.
  void insertReplies() {
    const Json r = save(Receipt("收款甲", "30"));
    QVERIFY(r["ret"].is_number());
    QCOMPARE(r["ret"].get<int>(), 200);
    QVERIFY(r["data"]["code"].is_string());
    QCOMPARE(CodeOf(r), QString("200"));
    QCOMPARE(MsgOf(r), QString("addok"));
    // With isprint=yes the msg must be something other than "addok", which is what sends the
    // editors on to printing.
    QVERIFY(MsgOf(save(Receipt("收款乙", "5"), "xssr", "yes")) != "addok");
    QCOMPARE(MsgOf(save(Receipt("付款甲", "8", "cgfk"), "cgfk")), QString("addok"));
    // Stored unsigned, under the stock book, with the writer's login.
    QCOMPARE(env.scalar("SELECT f3 || '|' || f27 || '|' || fjzb || '|' || fuser || '|' || f21 FROM ledger_entries "
                        "WHERE f2 = '收款甲'")
                 .toString(),
             "30|xssr|" + env.kufjzb + "|" + env.suser + "|摘要");
  }

  // Each row breaks one rule and leaves the other values valid. An empty book stands for the stock
  // book of the test.
  void refusals_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("f2");
    QTest::addColumn<QString>("f3");
    QTest::addColumn<QString>("f27");
    QTest::addColumn<QString>("f1");
    QTest::addColumn<QString>("book");
    QTest::newRow("negative amount") << "xssr"
                                     << "甲"
                                     << "-5"
                                     << "xssr"
                                     << "2026-01-02"
                                     << "";
    QTest::newRow("not a number") << "xssr"
                                  << "甲"
                                  << "12a"
                                  << "xssr"
                                  << "2026-01-02"
                                  << "";
    // Well formed, but February has no 30th day, so checking the pattern alone would let it pass.
    QTest::newRow("no date") << "xssr"
                             << "甲"
                             << "1"
                             << "xssr"
                             << "2026-02-30"
                             << "";
    // The type in the request says receipt and the header's f27 says payment; the two must agree.
    QTest::newRow("kind differs") << "xssr"
                                  << "甲"
                                  << "1"
                                  << "cgfk"
                                  << "2026-01-02"
                                  << "";
    // Request and header agree here, so only the kind itself can be the reason for the refusal.
    QTest::newRow("unknown kind") << "xxx"
                                  << "甲"
                                  << "1"
                                  << "xxx"
                                  << "2026-01-02"
                                  << "";
    QTest::newRow("ledger book") << "xssr"
                                 << "甲"
                                 << "1"
                                 << "xssr"
                                 << "2026-01-02"
                                 << "sys";
    QTest::newRow("foreign book") << "xssr"
                                  << "甲"
                                  << "1"
                                  << "xssr"
                                  << "2026-01-02"
                                  << "nobook";
  }
  void refusals() {
    QFETCH(QString, type);
    QFETCH(QString, f2);
    QFETCH(QString, f3);
    QFETCH(QString, f27);
    QFETCH(QString, f1);
    QFETCH(QString, book);
    const int before = env.scalar("SELECT COUNT(*) FROM ledger_entries").toInt();
    Json h = Receipt(f2, f3, f27, f1);
    const Json r = env.call({"s=Xdanf.daninsert", "fjzb=" + (book.isEmpty() ? env.kufjzb : book), "fs2z=" + type,
                             "fname=x", "isprint=no", "jdataf=" + dumpJsonQ(h)});
    QVERIFY(CodeOf(r) != "200");
    // The reason may stand inside data or at the top level of the reply, depending on where the
    // call was refused; one of them must be filled.
    QVERIFY(!MsgOf(r).isEmpty() || !JsonValueAsText(r, "msg").isEmpty());
    // A refusal must leave no row behind, whatever the reply says.
    QCOMPARE(env.scalar("SELECT COUNT(*) FROM ledger_entries").toInt(), before);
  }

  // A receipt lowers what the customer owes; a payment does not.
  void receiptLowersArrears() {
    const QString company = "欠款客户";
    // An outbound note over 100 gives the customer something to owe.
    Json note = Json::object();
    note["f1"] = "2026-01-05";
    note["f2"] = toStd(company);
    note["f3"] = "100";
    note["f28"] = "CK1";
    const Json n = env.call({"s=Xkuf.daninsert", "jdataf=" + dumpJsonQ(note),
                             "jdatas=" + QString(R"([{"txt1":"螺丝","txt4":"10","txt5":"10","txt6":"100"}])"),
                             "fjzb=" + env.kufjzb, "fname=x", "id=", "fs2z=ck", "isprint=no"});
    QCOMPARE(CodeOf(n), QString("200"));
    QCOMPARE(arrears(company), QString("100"));
    QCOMPARE(CodeOf(save(Receipt(company, "30.5"))), QString("200"));
    // 100 - 30.5 = 69.5.
    QCOMPARE(arrears(company), QString("69.5"));
    // This payment becomes the newest row for the name, so the receipt's key below is looked up
    // with f27 = 'xssr'; fnoOf() would return the payment.
    QCOMPARE(CodeOf(save(Receipt(company, "9", "cgfk"), "cgfk")), QString("200"));
    QCOMPARE(arrears(company), QString("69.5"));
    // Changing the receipt's amount changes the arrears; deleting it restores them.
    const QString fno =
        env.scalar("SELECT fno FROM ledger_entries WHERE f2 = ? AND f27 = 'xssr'", {company}).toString();
    QCOMPARE(CodeOf(save(Receipt(company, "40"), "xssr", "no", QString(), fno)), QString("200"));
    // The new amount replaces the old one: 100 - 40 = 60. Had it been added to the 30.5, 29.5
    // would be left.
    QCOMPARE(arrears(company), QString("60"));
    QCOMPARE(CodeOf(env.call({"s=Xdanf.dandelete", "ids=" + fno, "fjzb=" + env.kufjzb, "fname=x"})), QString("200"));
    QCOMPARE(arrears(company), QString("100"));
  }

  void listsByKind() {
    const Json r = page("xssr");
    QCOMPARE(CodeOf(r), QString("200"));
    QStringList kinds, names;
    for (const Json& row : r["data"]["items"]) {
      kinds << JsonValueAsText(row, "f27");
      names << JsonValueAsText(row, "f2");
      QVERIFY(row.contains("f21") && row.contains("fno") && row.contains("fuser"));
    }
    kinds.removeDuplicates();
    QCOMPARE(kinds, QStringList({"xssr"}));
    QVERIFY(names.contains("收款甲"));
    QVERIFY(!names.contains("付款甲"));
    const Json p = page("cgfk", "付款");
    // The payment of 9 from receiptLowersArrears() is still stored, but its name "欠款客户" does not
    // contain the keyword.
    QCOMPARE(p["data"]["items"].size(), size_t(1));
    QCOMPARE(JsonValueAsText(p["data"]["items"][0], "f2"), QString("付款甲"));
    // The sum covers the filtered entries only: 8, not 8 + 9 = 17.
    QCOMPARE(JsonValueAsText(p["data"], "xsum"), QString("8"));
    // The keyword searches the summary too, and a LIKE wildcard is a plain character.
    QVERIFY(page("xssr", "摘要")["data"]["items"].size() >= 2);
    // None of the entries contains a percent sign. Passed to LIKE unescaped, it would match them
    // all.
    QCOMPARE(page("xssr", "%")["data"]["items"].size(), size_t(0));
  }

  void updateKeepsKindAndOwner() {
    const QString fno = fnoOf("收款乙");
    // A receipt cannot become a payment.
    QVERIFY(CodeOf(save(Receipt("收款乙", "5", "cgfk"), "cgfk", "no", QString(), fno)) != "200");
    // An unknown key is answered with 404 and does not turn into an insert.
    QCOMPARE(CodeOf(save(Receipt("收款乙", "5", "xssr"), "xssr", "no", QString(), "nosuchkey")), QString("404"));
    // Another user without "99" may neither change nor delete it.
    const QString other = env.subUserToken("rcother", "0,1,2");
    QVERIFY(CodeOf(save(Receipt("收款乙", "6"), "xssr", "no", other, fno)) != "200");
    QVERIFY(CodeOf(env.call({"s=Xdanf.dandelete", "ids=" + fno, "fjzb=" + env.kufjzb, "fname=x"}, other)) != "200");
    // Still the amount from insertReplies(), so neither the refused change nor the refused delete
    // touched the row.
    QCOMPARE(env.scalar("SELECT f3 FROM ledger_entries WHERE fno = ?", {fno}).toString(), QString("5"));
    // Their own entry they may.
    QCOMPARE(CodeOf(save(Receipt("别人的收款", "3"), "xssr", "no", other)), QString("200"));
    const QString own = fnoOf("别人的收款");
    QCOMPARE(CodeOf(save(Receipt("别人的收款", "4"), "xssr", "no", other, own)), QString("200"));
    QCOMPARE(CodeOf(env.call({"s=Xdanf.dandelete", "ids=" + own, "fjzb=" + env.kufjzb, "fname=x"}, other)),
             QString("200"));
    // Without the rights nothing is written.
    const QString reader = env.subUserToken("rcreader", "4");
    QVERIFY(CodeOf(save(Receipt("只读", "1"), "xssr", "no", reader)) != "200");
    QVERIFY(CodeOf(save(Receipt("收款乙", "7"), "xssr", "no", reader, fno)) != "200");
    QVERIFY(CodeOf(env.call({"s=Xdanf.dandelete", "ids=" + fno, "fjzb=" + env.kufjzb, "fname=x"}, reader)) != "200");
    QCOMPARE(env.scalar("SELECT COUNT(*) FROM ledger_entries WHERE f2 = '只读'").toInt(), 0);
  }

  // A delete with one unknown key deletes none.
  void deleteIsAllOrNothing() {
    const QString a = fnoOf("收款乙");
    // The keys are sent as comma text. The quotes keep "no such, key" together as one key, so the
    // request names one entry that exists and one that does not.
    const Json r = env.call({"s=Xdanf.dandelete", "ids=" + a + ",\"no such, key\"", "fjzb=" + env.kufjzb, "fname=x"});
    QVERIFY(CodeOf(r) != "200");
    // The known entry must still be there although its own key was valid.
    QVERIFY(!fnoOf("收款乙").isEmpty());
  }

  // The editors post their templates under the stock book's id.
  void templateUnderStockBook() {
    const Json r = env.call(
        {"s=Xzhangtao.mobupdate", "ftype=fzcmob", "fjzb=" + env.kufjzb, "mdata=" + QString(R"({"v_module":"x"})")});
    QCOMPARE(CodeOf(r), QString("200"));
    // ftype names the column that is written, and fjzb picks the row, here the stock book's.
    QVERIFY(env.scalar("SELECT fzcmob FROM books WHERE fjzb = ?", {env.kufjzb}).toString().contains("v_module"));
  }
};

QTEST_MAIN(TestReceiptsService)
#include "tst_receipts_service.moc"
