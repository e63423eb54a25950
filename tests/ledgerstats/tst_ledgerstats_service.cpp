// The ledger statistics and the receipt and payment statistics against the
// real local service: entries written through the client's Xdanf.daninsert
// request, the request lines the pages build, grouping and sums, keys the
// whitelists refuse, books and members.
#include <QtTest>

#include "ledger_env.h"
#include "ledger_stats_logic.h"

namespace {

// "values|srmoney|zcmoney|yumoney" (or "values|money") per reply row.
QStringList Rows(const Json& reply, const QStringList& keys, const QStringList& sums) {
  QStringList out;
  // A reply without data.list becomes one "NO LIST" row, so a refusal can't pass for an empty
  // result where a test expects no rows.
  if (!reply.is_object() || !reply.contains("data") || !reply["data"].contains("list"))
    return {QStringLiteral("NO LIST")};
  for (const Json& row : reply["data"]["list"]) {
    // Cells follow the order of keys, then of sums. A sum that is missing or not a number becomes
    // "?", which matches no expected row, while a real zero prints as "0.00".
    QStringList cells;
    for (const QString& k : keys) cells << JsonValueAsText(row, toStd(k));
    for (const QString& s : sums)
      cells << (row.contains(toStd(s)) && row[toStd(s)].is_number()
                    ? QString::number(row[toStd(s)].get<double>(), 'f', 2)
                    : QStringLiteral("?"));
    out << cells.join(QLatin1Char('|'));
  }
  return out;
}

// This order fixes the last three cells of the expected ledger rows: income, expense as a positive
// amount, and income less expense. For 甲公司 in 2026 that is 100.00|27.50|72.50.
const QStringList kLedgerSums{QStringLiteral("srmoney"), QStringLiteral("zcmoney"), QStringLiteral("yumoney")};

}  // namespace

// The test functions share one running service and its data. initTestCase writes ten entries, five
// to the general ledger and five to the stock book, and the later checks count on exactly these,
// so a test that adds an entry changes the totals and the row counts of the others.
class TestLedgerStatsService : public QObject {
  Q_OBJECT
  LedgerEnv env;

  // Builds the request with the page's own LedgerStatParams, so the test covers the lines the page
  // sends. The book defaults to "sys", the general ledger.
  Json ledger(const QStringList& keys, const QString& sdate = QString(), const QString& edate = QString(),
              const QString& keyword = QString(), const QString& tok = QString(), const QString& fjzb = "sys") {
    LedgerStatRequest r;
    r.keys = keys;
    r.sdate = sdate;
    r.edate = edate;
    r.keyword = keyword;
    r.fjzb = fjzb;
    QStringList p = LedgerStatParams(r);
    // This relies on LedgerStatParams putting the token last. With another key at the end, that
    // key would be dropped instead.
    p.removeLast();  // env.call adds the token
    return env.call(p, tok);
  }
  // Asks for the whole of 2026, which covers the five receipts and payments. An empty fjzb stands
  // for the stock book of env, so an empty book can't be requested through this helper.
  Json receipts(const QString& key, bool payments, const QString& keyword = QString(), const QString& tok = QString(),
                const QString& fjzb = QString()) {
    ReceiptStatRequest r;
    r.key = key;
    r.payments = payments;
    r.sdate = "2026-01-01";
    r.edate = "2026-12-31";
    r.keyword = keyword;
    r.fjzb = fjzb.isEmpty() ? env.kufjzb : fjzb;
    QStringList p = ReceiptStatParams(r);
    p.removeLast();
    return env.call(p, tok);
  }
  // The kind goes out twice, as fs2z and as f27 in the entry. A failed QCOMPARE here returns from
  // this helper only; the failure is recorded, but initTestCase goes on with its next call.
  void addReceipt(const QString& kind, const QString& day, const QString& company, const QString& amount,
                  const QString& account, const QString& handler, const QString& category) {
    const Json h{{"f28", "SK1"},          {"f1", toStd(day)},     {"f2", toStd(company)},
                 {"f3", toStd(amount)},   {"f4", toStd(account)}, {"f5", toStd(handler)},
                 {"f6", toStd(category)}, {"f21", "摘要"},        {"f27", toStd(kind)}};
    const Json r = env.call(
        {"s=Xdanf.daninsert", "fjzb=" + env.kufjzb, "fs2z=" + kind, "fname=x", "isprint=no", "jdataf=" + dumpJsonQ(h)});
    QCOMPARE(CodeOf(r), QString("200"));
  }

 private slots:
  void initTestCase() {
    QString err;
    // The service must be up before anything is written. A failure here makes QTest skip the test
    // functions, since none of them has data to work on.
    QVERIFY2(env.start(&err), qPrintable(err));
    auto add = [this](const char* day, const char* company, const char* amount, const char* type, const char* f4) {
      Json h = Entry(day, company, amount, type);
      h["f4"] = f4;
      QVERIFY(!env.addEntry(h).isEmpty());
    };
    // The 2026 entries give 100 + 50 = 150 of income and 20.5 + 7 = 27.5 of expense, hence the
    // balance of 122.50 in the tables below.
    add("2026-03-02", "甲公司", "100", "收入", "现金");
    add("2026-03-10", "甲公司", "20.5", "支出", "现金");  // stored as -20.5
    add("2026-03-15", "乙公司", "50", "收入", "银行");
    add("2026-04-01", "甲公司", "7", "支出", "银行");
    // One day before 2026, so a start date of 2026-01-01 must leave it out. It shows up where no
    // dates are given, as the 2025 row of 1000.00.
    add("2025-12-31", "丙公司", "1000", "收入", "现金");
    // Receipts and payments of the stock book.
    addReceipt("xssr", "2026-05-01", "客户甲", "30", "现金", "张三", "货款");
    addReceipt("xssr", "2026-05-01", "客户乙", "12.5", "银行", "李四", "货款");
    addReceipt("xssr", "2026-06-03", "客户甲", "10", "银行", "张三", "定金");
    addReceipt("cgfk", "2026-05-02", "供应商甲", "80", "现金", "张三", "货款");
    addReceipt("cgfk", "2026-06-02", "供应商甲", "20", "现金", "王五", "运费");
  }

  void ledgerGroupsAndSums_data() {
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("sdate");
    QTest::addColumn<QString>("edate");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("rows");
    // Rows are compared in order. The expected ones are sorted by key in code point order, which
    // puts 乙 before 甲 and 支出 before 收入.
    QTest::newRow("by company in 2026") << QStringList{"f2"} << "2026-01-01"
                                        << "2026-12-31"
                                        << "" << QStringList{"乙公司|50.00|0.00|50.00", "甲公司|100.00|27.50|72.50"};
    QTest::newRow("type then month") << QStringList{"f27", "yymm"} << "2026-01-01"
                                     << ""
                                     << ""
                                     << QStringList{"支出|2026-03|0.00|20.50|-20.50", "支出|2026-04|0.00|7.00|-7.00",
                                                    "收入|2026-03|150.00|0.00|150.00"};
    QTest::newRow("year, no dates") << QStringList{"yyyy"} << ""
                                    << ""
                                    << "" << QStringList{"2025|1000.00|0.00|1000.00", "2026|150.00|27.50|122.50"};
    // The spaces around the keyword must not matter. It matches the two 银行 entries, 50 in and 7
    // out, which leaves 43.00.
    QTest::newRow("keyword in a free field") << QStringList{"f4"} << ""
                                             << ""
                                             << "  银行 " << QStringList{"银行|50.00|7.00|43.00"};
    // The same day as start and end still finds that day's entry, so both ends of the range are
    // inclusive.
    QTest::newRow("one day") << QStringList{"f1"} << "2026-03-10"
                             << "2026-03-10"
                             << "" << QStringList{"2026-03-10|0.00|20.50|-20.50"};
    QTest::newRow("a key asked twice counts once") << QStringList{"yyyy", "yyyy"} << "2026-01-01"
                                                   << ""
                                                   << "" << QStringList{"2026|150.00|27.50|122.50"};
  }
  void ledgerGroupsAndSums() {
    QFETCH(QStringList, keys);
    QFETCH(QString, sdate);
    QFETCH(QString, edate);
    QFETCH(QString, keyword);
    QFETCH(QStringList, rows);
    const Json r = ledger(keys, sdate, edate, keyword);
    QCOMPARE(CodeOf(r), QString("200"));
    QStringList unique = keys;
    // removeDuplicates keeps the first of equal keys and their order, so the cells line up with
    // the request. For yyyy asked twice, one year cell is expected.
    unique.removeDuplicates();
    QCOMPARE(Rows(r, unique, kLedgerSums), rows);
  }

  // Group keys reach no statement: anything off the whitelist is refused
  // with a message and the table is untouched.
  void ledgerRefusesOtherKeys_data() {
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("amount") << QStringList{"f3"};
    QTest::newRow("injected") << QStringList{"f2) FROM ledger_entries; DROP TABLE ledger_entries; --"};
    QTest::newRow("column of another table") << QStringList{"suser"};
    QTest::newRow("account column") << QStringList{"account_id"};
    QTest::newRow("subquery") << QStringList{"(SELECT token FROM sessions)"};
    QTest::newRow("lone empty key") << QStringList{""};
    QTest::newRow("blank key") << QStringList{"   "};
    // The receipt statistics accept rq, so this row shows that the two requests have separate key
    // lists.
    QTest::newRow("receipt day key") << QStringList{"rq"};
    // The first key is valid, so checking just the first one would let the second through.
    QTest::newRow("good then bad") << QStringList{"f2", "f2 || fuser"};
  }
  void ledgerRefusesOtherKeys() {
    QFETCH(QStringList, keys);
    const Json r = ledger(keys);
    QVERIFY2(CodeOf(r) != QString("200"), qPrintable(QString::fromStdString(r.dump())));
    QVERIFY(MsgOf(r).startsWith("统计分组字段不正确") || MsgOf(r).startsWith("请至少选择"));
    QCOMPARE(env.scalar("SELECT COUNT(*) FROM ledger_entries").toInt(), 10);
  }

  void ledgerBadDatesAndBooks() {
    // Well formed but no calendar day: the date itself is checked, not just its pattern.
    QVERIFY(MsgOf(ledger({"f2"}, "2026-02-30")).startsWith("日期格式不正确"));
    QVERIFY(MsgOf(ledger({"f2"}, "x' OR '1'='1")).startsWith("日期格式不正确"));
    // A book of no account of the caller.
    QCOMPARE(CodeOf(ledger({"f2"}, "", "", "", "", "nosuchbook")), QString("404"));
    // A sub-user who is no member of the ledger book.
    const QString outsider = env.subUserToken("lsout", "0,1,2", true);
    QCOMPARE(CodeOf(ledger({"f2"}, "", "", "", outsider)), QString("403"));
    // A member of the ledger book gets the same 2026 totals as the default caller, so membership
    // is what separates this user from the outsider above.
    const QString member = env.ledgerUser("lsmem", "0");
    QCOMPARE(Rows(ledger({"yyyy"}, "2026-01-01", "", "", member), {"yyyy"}, kLedgerSums),
             QStringList{"2026|150.00|27.50|122.50"});
    // The receipts of the stock book are no part of the general ledger.
    const Json r = ledger({"f2"}, "2026-05-01", "2026-06-30");
    QCOMPARE(Rows(r, {"f2"}, kLedgerSums), QStringList{});
  }

  void receiptsByFixedGroupings_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("payments");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("receipts by customer") << "f2" << false << "" << QStringList{"客户乙|12.50", "客户甲|40.00"};
    QTest::newRow("receipts by account") << "f4" << false << "" << QStringList{"现金|30.00", "银行|22.50"};
    QTest::newRow("receipts by handler") << "f5" << false << "" << QStringList{"张三|40.00", "李四|12.50"};
    QTest::newRow("receipts by category") << "f6" << false << "" << QStringList{"定金|10.00", "货款|42.50"};
    QTest::newRow("receipts by day") << "rq" << false << "" << QStringList{"2026-05-01|42.50", "2026-06-03|10.00"};
    QTest::newRow("receipts by month") << "yymm" << false << "" << QStringList{"2026-05|42.50", "2026-06|10.00"};
    // The keyword matches the category while the grouping is by customer: of 客户甲's 30 and 10, just
    // the 10 marked 定金 is left.
    QTest::newRow("receipts, keyword") << "f2" << false << " 定金 " << QStringList{"客户甲|10.00"};
    QTest::newRow("payments by supplier") << "f2" << true << "" << QStringList{"供应商甲|100.00"};
    QTest::newRow("payments by handler") << "f5" << true << "" << QStringList{"张三|80.00", "王五|20.00"};
  }
  void receiptsByFixedGroupings() {
    QFETCH(QString, key);
    QFETCH(bool, payments);
    QFETCH(QString, keyword);
    QFETCH(QStringList, rows);
    const Json r = receipts(key, payments, keyword);
    QCOMPARE(CodeOf(r), QString("200"));
    // The sum's field name depends on the side, fkmoney for payments and skmoney for receipts. The
    // group value comes back under the key that was asked for, also for rq and yymm.
    QCOMPARE(Rows(r, {key}, {payments ? "fkmoney" : "skmoney"}), rows);
  }

  void receiptsRefuse() {
    // yyyy is a valid ledger key but no receipt key, and "f2,f4" shows that two keys can't be
    // joined in one request.
    for (const QString& key : {"f3", "f7", "yyyy", "f27", "f2,f4", "f1; DELETE FROM ledger_entries", ""}) {
      const Json r = receipts(key, false);
      QVERIFY2(CodeOf(r) != "200", qPrintable(key));
    }
    // Only receipts or payments.
    const Json other = env.call(
        {"s=Xdanf.getkujzbtongji", "xgroup=f2", "fs2z=收入", "sdate=", "edate=", "xlike=", "fjzb=" + env.kufjzb});
    QVERIFY(MsgOf(other).startsWith("单据类型不正确"));
    // The general ledger is no stock book.
    QCOMPARE(CodeOf(receipts("f2", false, "", "", "sys")), QString("400"));
    // A sub-user who is no member of the stock book.
    const QString outsider = env.subUserToken("rsout", "0", false);
    QCOMPARE(CodeOf(receipts("f2", false, "", outsider)), QString("403"));
    // Still the ten entries of initTestCase, so none of the refused requests, the one with DELETE
    // included, removed a row.
    QCOMPARE(env.scalar("SELECT COUNT(*) FROM ledger_entries").toInt(), 10);
  }
};

QTEST_MAIN(TestLedgerStatsService)
#include "tst_ledgerstats_service.moc"
