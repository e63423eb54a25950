// Xdanf.* and Xfenlei.* through the real client against the local service.
#include <QApplication>
#include <QtTest>

#include "ledger_env.h"

// Checks ledger and category requests end to end: each slot sends requests through the shared env
// and judges them by the reply, by reading rows back from ledger_entries, or by both. Qt Test runs
// the slots in the order they are declared, and nothing is cleared between them, so rows from one
// slot are still there for the next. The slots keep apart by their own dates, company names and
// row keys, which a new test has to do as well.
class TestLedgerService : public QObject {
  Q_OBJECT
  LedgerEnv env;

  // The column name is pasted into the SQL because a placeholder can bind only a value, so col
  // must be a fixed column name. rightsAndOwnerRule asks for "id" and takes a null result as the
  // sign that the row is gone.
  QVariant stored(const QString& fno, const QString& col) {
    return env.scalar(QStringLiteral("SELECT %1 FROM ledger_entries WHERE fno = ?").arg(col), {fno});
  }

 private slots:
  // Qt Test calls this once before the other slots and skips them if it fails, so a service that
  // did not start shows up as one failure with its own message.
  void initTestCase() {
    QString err;
    QVERIFY2(env.start(&err), qPrintable(err));
  }

  // What an insert accepts and how it stores it.
  void insert_data() {
    // insert() fetches these columns by name, but the rows below fill them by position, so the
    // order here has to match the order of the << values.
    QTest::addColumn<QString>("f1");
    QTest::addColumn<QString>("f2");
    QTest::addColumn<QString>("f3");
    QTest::addColumn<QString>("f27");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("storedDate");
    QTest::addColumn<QString>("storedAmount");
    QTest::newRow("income") << "2026-03-05"
                            << "甲公司"
                            << "12.5"
                            << "收入" << true << "2026-03-05"
                            << "12.5";
    QTest::newRow("expense") << "2026-03-05"
                             << "乙"
                             << "-12.5"
                             << "支出" << true << "2026-03-05"
                             << "-12.5";
    // "-0" comes back as "-0": the amount is kept as text with the sign of its type, even when it
    // is zero.
    QTest::newRow("expense zero") << "2026-03-05"
                                  << "乙"
                                  << "-0"
                                  << "支出" << true << "2026-03-05"
                                  << "-0";
    // The service pads the date before storing it, so 2026-3-5 becomes 2026-03-05.
    QTest::newRow("unpadded date") << "2026-3-5"
                                   << "乙"
                                   << "1"
                                   << "收入" << true << "2026-03-05"
                                   << "1";
    // One leading minus is part of a valid expense amount, as in the "expense" row; a second one
    // makes it no number.
    QTest::newRow("double sign") << "2026-03-05"
                                 << "乙"
                                 << "--5"
                                 << "支出" << false << ""
                                 << "";
    // The sign has to agree with the type already. An insert refuses -5 as income instead of
    // turning it into 5.
    QTest::newRow("negative income") << "2026-03-05"
                                     << "乙"
                                     << "-5"
                                     << "收入" << false << ""
                                     << "";
    QTest::newRow("not a number") << "2026-03-05"
                                  << "乙"
                                  << "abc"
                                  << "收入" << false << ""
                                  << "";
    // The form is right but February has no day 30, so checking the pattern alone would let it
    // through.
    QTest::newRow("no real date") << "2026-02-30"
                                  << "乙"
                                  << "1"
                                  << "收入" << false << ""
                                  << "";
    QTest::newRow("blank company") << "2026-03-05"
                                   << "  "
                                   << "1"
                                   << "收入" << false << ""
                                   << "";
    // "xssr" is accepted for a stock book in receiptsMeetTheArrears; a general-ledger entry cannot
    // carry it.
    QTest::newRow("other type") << "2026-03-05"
                                << "乙"
                                << "1"
                                << "xssr" << false << ""
                                << "";
  }
  void insert() {
    QFETCH(QString, f1);
    QFETCH(QString, f2);
    QFETCH(QString, f3);
    QFETCH(QString, f27);
    QFETCH(bool, ok);
    QFETCH(QString, storedDate);
    QFETCH(QString, storedAmount);
    Json reply;
    const QString fno = env.addEntry(Entry(f1, f2, f3, f27), QString(), &reply);
    // addEntry hands back the new row's key, and an empty key is how a refusal shows here.
    QCOMPARE(!fno.isEmpty(), ok);
    // The outer "ret" is 200 for refused inserts too, so it cannot be used to tell success from
    // failure.
    QCOMPARE(JsonValueAsText(reply, "ret"), QString("200"));
    if (!ok) {
      QVERIFY(!MsgOf(reply).isEmpty());
      return;
    }
    QVERIFY(reply["data"]["id"].is_string());  // the editor reads it only as text
    // Both values are compared as text, so a changed form such as "12.50" for "12.5" would fail
    // even though the number is the same.
    QCOMPARE(stored(fno, "f1").toString(), storedDate);
    QCOMPARE(stored(fno, "f3").toString(), storedAmount);
  }

  // f10 is added to an otherwise ordinary entry and has to survive the insert. Owner and book are
  // compared with the calling user and "sys", neither of which is set on h here.
  void storesWhatWasSent() {
    Json h = Entry("2026-04-01", "丙", "-3", "支出");
    h["f10"] = "hidden text";
    const QString fno = env.addEntry(h);
    QVERIFY(!fno.isEmpty());
    QCOMPARE(stored(fno, "f3").toString(), QString("-3"));
    QCOMPARE(stored(fno, "f10").toString(), QString("hidden text"));
    QCOMPARE(stored(fno, "fuser").toString(), env.suser);
    QCOMPARE(stored(fno, "fjzb").toString(), QString("sys"));
    // A slot a ledger entry does not have is refused as a whole.
    Json bad = Entry("2026-04-01", "丙", "3", "收入");
    // Amount and type of this entry agree, so the extra f21 is what gets it refused. A receipt in
    // a stock book may carry that field.
    bad["f21"] = "x";
    QVERIFY(env.addEntry(bad).isEmpty());
  }

  // The update turns an income of 8 into an expense of -9. Reading the new values through the old
  // fno shows that the row kept its key, and fuser must still be the user who added it.
  void updateKeepsOwnerAndKey() {
    const QString fno = env.addEntry(Entry("2026-04-02", "丁", "8", "收入"));
    Json h = Entry("2026-04-03", "丁改", "-9", "支出");
    Json r =
        env.call({"s=Xdanf.danupdate", "fjzb=sys", "fname=x", "isprint=no", "id=" + fno, "jdataf=" + dumpJsonQ(h)});
    QCOMPARE(CodeOf(r), QString("200"));
    QCOMPARE(stored(fno, "f2").toString(), QString("丁改"));
    QCOMPARE(stored(fno, "f3").toString(), QString("-9"));
    QCOMPARE(stored(fno, "f27").toString(), QString("支出"));
    QCOMPARE(stored(fno, "fuser").toString(), env.suser);
    // The body is the one that was just accepted, so the unknown id is what makes this call fail.
    r = env.call({"s=Xdanf.danupdate", "fjzb=sys", "fname=x", "isprint=no", "id=NOPE", "jdataf=" + dumpJsonQ(h)});
    QVERIFY(CodeOf(r) != "200");
  }

  void rightsAndOwnerRule() {
    const QString adminEntry = env.addEntry(Entry("2026-04-04", "戊", "1", "收入"));
    // The rights text "x" holds none of the writer's 0, 1 and 2, so the reader's insert fails with
    // the message about the add right.
    const QString reader = env.ledgerUser("ledgerread", "x");
    const QString writer = env.ledgerUser("ledgerwrite", "0,1,2");
    const QString outsider = env.subUserToken("ledgerout", "0,1,2", false);
    Json r;
    QVERIFY(env.addEntry(Entry("2026-04-04", "戊", "1", "收入"), reader, &r).isEmpty());
    QVERIFY(MsgOf(r).contains("增加权限"));
    // The outsider has the same rights text as the writer and is refused all the same, so those
    // rights alone do not open the ledger.
    QVERIFY(env.addEntry(Entry("2026-04-04", "戊", "1", "收入"), outsider, &r).isEmpty());
    const QString own = env.addEntry(Entry("2026-04-04", "自己", "1", "收入"), writer);
    QVERIFY(!own.isEmpty());
    const Json h = Entry("2026-04-04", "改", "2", "收入");
    r = env.call({"s=Xdanf.danupdate", "fjzb=sys", "isprint=no", "id=" + adminEntry, "jdataf=" + dumpJsonQ(h)}, writer);
    // The writer may change entries in general, but this one belongs to the administrator, so the
    // owner rule answers and not the rights check.
    QCOMPARE(MsgOf(r), QString("只有管理员才可以【修改/删除】他人记账！"));
    // One foreign key among the ids: nothing is deleted.
    r = env.call({"s=Xdanf.dandelete", "fjzb=sys", "fname=x", "ids=" + own + "," + adminEntry}, writer);
    QVERIFY(CodeOf(r) != "200");
    // The writer's own row could have been deleted, as the next request proves. Its survival shows
    // that the ids are judged together before a row is removed.
    QVERIFY(!stored(own, "id").isNull());
    r = env.call({"s=Xdanf.dandelete", "fjzb=sys", "fname=x", "ids=" + own}, writer);
    QCOMPARE(CodeOf(r), QString("200"));
    QVERIFY(stored(own, "id").isNull());
    // The administrator may delete anyone's.
    r = env.call({"s=Xdanf.dandelete", "fjzb=sys", "fname=x", "ids=\"" + adminEntry + "\""});
    // The id was sent in double quotes this time and bare in the calls above; the service takes
    // both forms.
    QCOMPARE(CodeOf(r), QString("200"));
    QVERIFY(stored(adminEntry, "id").isNull());
  }

  void pagesTotalsAndFilters() {
    const QString mark = "页测试";
    for (int i = 1; i <= 5; ++i)
      QVERIFY(!env.addEntry(Entry(QString("2025-01-0%1").arg(i), mark + QString::number(i), QString::number(i * 10),
                                  i % 2 ? "收入" : "支出"))
                   .isEmpty());
    // This row lies inside the date range but lacks the mark. If the keyword filter let it in, the
    // page count would still be 3, but the sum would be 31 instead of 30.
    QVERIFY(!env.addEntry(Entry("2025-01-03", "50%_off", "1", "收入")).isEmpty());
    const QStringList range{"sdate=2025-01-01", "edate=2025-01-05", "xlike=" + mark};
    Json r = env.page(QStringList(range) << "perpage=2");
    QCOMPARE(CodeOf(r), QString("200"));
    // xnum counts pages, not rows: 5 matching rows at 2 per page need 3 pages.
    QCOMPARE(JsonValueAsText(r["data"], "xnum"), QString("3"));
    // The sum covers the whole selection. The rows on page 1 alone, 50 and -40, would give 10.
    QCOMPARE(JsonValueAsText(r["data"], "xsum"), QString("30"));  // 10 - 20 + 30 - 40 + 50
    QCOMPARE(r["data"]["items"].size(), size_t(2));
    QCOMPARE(r["data"]["items"][0].value("f1", ""), std::string("2025-01-05"));  // newest first
    // xsort=1 turns the order round to oldest first, so page 3 holds just the fifth row, dated
    // 2025-01-05.
    r = env.page(QStringList(range) << "perpage=2"
                                    << "page=3"
                                    << "xsort=1");
    QCOMPARE(JsonValueAsText(r["data"], "page"), QString("3"));
    QCOMPARE(r["data"]["items"].size(), size_t(1));
    QCOMPARE(r["data"]["items"][0].value("f1", ""), std::string("2025-01-05"));
    const Json& item = r["data"]["items"][0];
    // Here the id is a JSON integer, while the insert reply carries it as text.
    QVERIFY(item["id"].is_number_integer());
    QStringList keys;
    // The order of the keys is part of the check. A JSON type that sorts its keys would put "f1"
    // first and fail.
    for (auto it = item.begin(); it != item.end(); ++it) keys << toQ(it.key());
    QCOMPARE(keys.mid(0, 4), QStringList({"id", "f27", "fno", "f1"}));
    QCOMPARE(keys.last(), QString("fuser"));
    r = env.page(QStringList(range) << "fs2z=支出");
    QCOMPARE(r["data"]["items"].size(), size_t(2));
    QCOMPARE(JsonValueAsText(r["data"], "xsum"), QString("-60"));
    // "%" and "_" are plain characters of the keyword.
    r = env.page({"sdate=2025-01-01", "edate=2025-01-05", "xlike=0%_"});
    // Among the six rows just the company "50%_off" contains the characters 0%_ in a row.
    QCOMPARE(r["data"]["items"].size(), size_t(1));
    r = env.page({"sdate=2099-01-01", "edate=2099-01-05"});
    QCOMPARE(JsonValueAsText(r["data"], "xnum"), QString("0"));
    QCOMPARE(JsonValueAsText(r["data"], "xsum"), QString("0"));
    // An unknown type or sort value is refused, not ignored or replaced by a default.
    QVERIFY(CodeOf(env.page({"fs2z=ck"})) != "200");
    QVERIFY(CodeOf(env.page({"xsort=1;DROP"})) != "200");
  }

  // A receipt lowers the customer's arrears the outbound notes read.
  void receiptsMeetTheArrears() {
    const Json h{{"f28", "SK1"}, {"f1", "2026-05-01"}, {"f2", "欠款客户"}, {"f3", "30"},
                 {"f4", ""},     {"f21", "摘要"},      {"f27", "xssr"}};
    Json r = env.call(
        {"s=Xdanf.daninsert", "fjzb=" + env.kufjzb, "fs2z=xssr", "fname=x", "isprint=no", "jdataf=" + dumpJsonQ(h)});
    QCOMPARE(CodeOf(r), QString("200"));
    QCOMPARE(MsgOf(r), QString("addok"));
    r = env.call({"s=Xkuf.getCusQiankuan", "fjzb=" + env.kufjzb, "f2=欠款客户", "fno="});
    // The customer has a receipt of 30 and no outbound note in this test, so the arrears go below
    // zero.
    QCOMPARE(JsonValueAsText(r["data"], "money"), QString("-30"));
    // Receipts belong to stock books and are not general-ledger rows.
    r = env.call({"s=Xdanf.daninsert", "fjzb=sys", "fs2z=xssr", "fname=x", "isprint=yes", "jdataf=" + dumpJsonQ(h)});
    // The body is the one the stock book has just accepted; with "sys" as the book it is refused.
    QVERIFY(CodeOf(r) != "200");
    r = env.call({"s=Xdanf.getDanfPage", "fjzb=" + env.kufjzb, "fs2z=xssr", "page=1", "perpage=20", "xsort=0"});
    // One row shows that the receipt was stored once and that the refused second call left nothing
    // here.
    QCOMPARE(r["data"]["items"].size(), size_t(1));
    QCOMPARE(r["data"]["items"][0].value("f21", ""), std::string("摘要"));
  }

  void categories() {
    // Adds one category; the book is "sys" unless the caller names another.
    auto add = [this](const QString& slot, const QString& text, const QString& book = "sys") {
      return env.call({"s=Xfenlei.insert", "fname=" + text, "ftype=" + slot, "fjzb=" + book});
    };
    Json r = add("f4", " 现金 ");
    QCOMPARE(CodeOf(r), QString("200"));
    QCOMPARE(JsonValueAsText(r["data"], "xstatus"), QString("add"));
    // The blanks around the name are cut off, so " 现金 " and "现金" are the same category, which the
    // duplicate check below relies on.
    QCOMPARE(JsonValueAsText(r["data"], "fname"), QString("现金"));
    QCOMPARE(JsonValueAsText(r["data"], "ftype"), QString("f4"));
    const QString firstId = JsonValueAsText(r["data"], "id");
    QCOMPARE(CodeOf(add("f4", "银行")), QString("200"));
    QCOMPARE(CodeOf(add("f5", "张三")), QString("200"));
    QVERIFY(CodeOf(add("f4", "现金")) != "200");  // once per slot
    QVERIFY(CodeOf(add("f3", "金额")) != "200");  // the amount has no list
    QVERIFY(CodeOf(add("f4", "   ")) != "200");
    // This one goes to another book, so it must be missing from the "sys" list compared below.
    QCOMPARE(CodeOf(add("f4", "库存账套的", env.kufjzb)), QString("200"));
    r = env.call({"s=Xfenlei.getList", "fjzb=sys"});
    QCOMPARE(CodeOf(r), QString("200"));
    QStringList got;
    for (const Json& e : r["data"]["list"]) got << toQ(e.value("ftype", "")) + ":" + toQ(e.value("fname", ""));
    // The list is compared in full and in order: f4 before f5, and within f4 in the order they
    // were added.
    QCOMPARE(got, QStringList({"f4:现金", "f4:银行", "f5:张三"}));
    // Another book's id is not this book's.
    r = env.call({"s=Xfenlei.delete", "id=" + firstId, "fjzb=" + env.kufjzb});
    // The id exists, as the next call with the right book proves, so the book is checked along
    // with the id.
    QVERIFY(CodeOf(r) != "200");
    r = env.call({"s=Xfenlei.delete", "id=" + firstId, "fjzb=sys"});
    QCOMPARE(JsonValueAsText(r["data"], "xstatus"), QString("del"));
    r = env.call({"s=Xfenlei.getList", "fjzb=sys"});
    QCOMPARE(r["data"]["list"].size(), size_t(2));
  }
};

// The class is declared in a .cpp file, so the moc output has to be included after it for the
// Q_OBJECT code to be built.
QTEST_MAIN(TestLedgerService)
#include "tst_ledger_service.moc"
