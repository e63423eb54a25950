// Xdantwo.* through the real client against the local service.
#include <QtTest>

#include "../modules/module_env.h"

// Runs the bill requests end to end and checks both the reply and the tables behind it.
// initTestCase() sets up the logins and two modules that the tests share; tests that count or list
// bills make a module of their own.
class TstTwoService : public QObject {
  Q_OBJECT
  ModuleEnv env;
  QString subTok;    // a member with rights 0 and 1 only
  QString otherTok;  // an administrator of another account
  // Ids of the two-table module, which has twosub0001 as a member, and of the one-table module
  // that these requests must refuse.
  QString two, one;

  static QString Text(const Json& j) { return dumpJsonQ(j); }
  // Posts a new bill, with id=0, and returns the whole reply so that the caller can read either
  // the new number or the refusal. Without tok the administrator is the caller.
  Json insert(const QString& mod, const Json& head, const Json& rows, const QString& tok = QString()) {
    return env.call({"s=Xdantwo.daninsert", "fjzb=" + mod, "fname=x", "isprint=yes", "id=0", "jdataf=" + Text(head),
                     "jdatas=" + Text(rows)},
                    tok);
  }
  // Counts the detail rows through their bill, so rows whose bill is gone do not show up here;
  // pagedList() looks for those.
  qint64 rows(const QString& fno) {
    return env
        .scalar(QStringLiteral("SELECT COUNT(*) FROM dantwo_rows r JOIN dantwo_bills b ON b.id = r.bill_id "
                               "WHERE b.fno = ? AND b.fjzb = ?"),
                {fno, two})
        .toLongLong();
  }

 private slots:
  void initTestCase() {
    QString err;
    // The service has to run before users, tokens or modules can be made, so a failure here stops
    // the whole class.
    QVERIFY2(env.start(QStringLiteral("twoadmin01"), &err), qPrintable(err));
    QVERIFY(env.newUser(QStringLiteral("twosub0001"), QStringLiteral("subpass01"), QStringLiteral("0,1")) > 0);
    subTok = env.loginToken(QStringLiteral("twosub0001"), QStringLiteral("subpass01"));
    QVERIFY(!subTok.isEmpty());
    otherTok = env.otherAccount(QStringLiteral("twoother01"));
    QVERIFY(!otherTok.isEmpty());
    // The last argument is the comma-separated member list. The module 单表 below is made without
    // one.
    two = env.newModule(QStringLiteral("报价单"), QStringLiteral("two"), env.suser + ",twosub0001,");
    one = env.newModule(QStringLiteral("单表"), QStringLiteral("one"));
  }

  void insertReadUpdate() {
    // The date is sent without leading zeros and the second row without txt3, to show that both
    // are accepted.
    Json r = insert(
        two, Json{{"f1", "2026-3-5"}, {"f2", "单号1"}, {"f21", "备注\n"}},
        Json::array({Json{{"txt1", "苹果"}, {"txt2", "3"}, {"txt3", "2.5"}}, Json{{"txt1", "梨"}, {"txt2", "1"}}}));
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    QCOMPARE(MsgOf(r), QStringLiteral("addok"));
    QCOMPARE(JsonValueAsText(r["data"], "isprint"), QStringLiteral("yes"));
    const QString fno = JsonValueAsText(r["data"], "fno");
    QVERIFY(!fno.isEmpty());
    QCOMPARE(rows(fno), 2);

    // Reading for the editor: the module record plus the rows, all 21 keys.
    r = env.call({"s=Xdantwo.getdansitem", "fjzb=" + two, "fno=" + fno, "isedit=yes"});
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    QCOMPARE(JsonValueAsText(r["data"], "isedit"), QStringLiteral("yes"));
    QCOMPARE(JsonValueAsText(r["data"], "mjzb"), two);
    QVERIFY(r["data"]["mjson"].is_object());
    QCOMPARE(r["data"]["items"].size(), size_t(2));
    // The row was sent with three slots, yet it comes back with all of txt1 to txt21.
    QCOMPARE(r["data"]["items"][0].size(), size_t(21));
    QCOMPARE(JsonValueAsText(r["data"]["items"][0], "txt3"), QStringLiteral("2.5"));
    QCOMPARE(JsonValueAsText(r["data"]["items"][1], "txt3"), QString());
    // The list's detail panel: rows only.
    r = env.call({"s=Xdantwo.getdansitem", "fjzb=" + two, "fno=" + fno});
    // Without "isedit=yes" the module record is left out of the reply.
    QVERIFY(!r["data"].contains("mjson"));
    QCOMPARE(r["data"]["items"].size(), size_t(2));

    // An update stores what it is sent: the first row removed, the second
    // row keeps its own values and never takes the removed row's by place;
    // rows beyond the sent ones are gone.
    r = env.call({"s=Xdantwo.danupdate", "fjzb=" + two, "fname=x", "isprint=no", "id=" + fno,
                  "jdataf=" + Text(Json{{"f1", "2026-03-06"}}),
                  "jdatas=" + Text(Json::array({Json{{"txt1", "梨"}, {"txt2", "1"}}}))});
    // The "id" of an update carries the bill's fno, not a table id.
    QCOMPARE(MsgOf(r), QStringLiteral("editok"));
    QCOMPARE(JsonValueAsText(r["data"], "isprint"), QStringLiteral("no"));
    r = env.call({"s=Xdantwo.getdansitem", "fjzb=" + two, "fno=" + fno});
    QCOMPARE(r["data"]["items"].size(), size_t(1));
    QCOMPARE(JsonValueAsText(r["data"]["items"][0], "txt1"), QStringLiteral("梨"));
    // The removed 苹果 row had 2.5 in this slot. A merge by position would have left that price on
    // 梨.
    QCOMPARE(JsonValueAsText(r["data"]["items"][0], "txt3"), QString());
  }

  // Each case breaks one thing and keeps the rest valid, so a refusal can be traced to that one
  // rule.
  void badInput_data() {
    QTest::addColumn<QString>("jdataf");
    QTest::addColumn<QString>("jdatas");
    // The header date f1 is required, even when other slots are filled.
    QTest::newRow("no date") << "{\"f2\":\"a\"}"
                             << "[]";
    QTest::newRow("not a date") << "{\"f1\":\"2026-13-40\"}"
                                << "[]";
    QTest::newRow("header slot beyond f21") << "{\"f1\":\"2026-01-01\",\"f22\":\"x\"}"
                                            << "[]";
    // "id" is a real column of the bills table, but header keys must be slot names, f1 to f21.
    QTest::newRow("header with a column name") << "{\"f1\":\"2026-01-01\",\"id\":\"5\"}"
                                               << "[]";
    QTest::newRow("row slot beyond txt21") << "{\"f1\":\"2026-01-01\"}"
                                           << "[{\"txt22\":\"x\"}]";
    // A key has to be a slot name as a whole; starting with "txt1" is not enough.
    QTest::newRow("row naming sql") << "{\"f1\":\"2026-01-01\"}"
                                    << "[{\"txt1) --\":\"x\"}]";
    QTest::newRow("row not an object") << "{\"f1\":\"2026-01-01\"}"
                                       << "[\"x\"]";
    QTest::newRow("rows not an array") << "{\"f1\":\"2026-01-01\"}"
                                       << "{\"txt1\":\"x\"}";
    QTest::newRow("header not json") << "{f1"
                                     << "[]";
  }
  void badInput() {
    QFETCH(QString, jdataf);
    QFETCH(QString, jdatas);
    // The row cases come with a valid header, so an equal count also shows that no header is left
    // behind when its rows are refused.
    const qint64 before = env.scalar(QStringLiteral("SELECT COUNT(*) FROM dantwo_bills")).toLongLong();
    const Json r = env.call({"s=Xdantwo.daninsert", "fjzb=" + two, "fname=x", "isprint=no", "id=0", "jdataf=" + jdataf,
                             "jdatas=" + jdatas});
    QVERIFY(CodeOf(r) != "200");
    QVERIFY(!MsgOf(r).isEmpty());
    QCOMPARE(env.scalar(QStringLiteral("SELECT COUNT(*) FROM dantwo_bills")).toLongLong(), before);
  }

  void moduleKindMembershipAndOwner() {
    const Json head{{"f1", "2026-01-02"}};
    const Json lines = Json::array({Json{{"txt1", "a"}}});
    // A one-table module, an unknown one, another account's caller.
    QVERIFY(CodeOf(insert(one, head, lines)) != "200");
    QVERIFY(CodeOf(insert(QStringLiteral("nosuch"), head, lines)) != "200");
    QVERIFY(CodeOf(insert(two, head, lines, otherTok)) != "200");
    // Not a member of the module.
    const QString closed = env.newModule(QStringLiteral("闭"), QStringLiteral("two"));
    QVERIFY(CodeOf(insert(closed, head, lines, subTok)) != "200");

    // The member's own bill; the administrator's bill stays closed to it.
    const QString mine = JsonValueAsText(insert(two, head, lines, subTok)["data"], "fno");
    QVERIFY(!mine.isEmpty());
    const QString admins = JsonValueAsText(insert(two, head, lines)["data"], "fno");
    // The update sends an empty row list, so one that went through would empty the bill. The count
    // of 1 below shows that the refused update changed nothing.
    auto update = [&](const QString& fno, const QString& tok) {
      return env.call({"s=Xdantwo.danupdate", "fjzb=" + two, "fname=x", "isprint=no", "id=" + fno,
                       "jdataf=" + Text(head), "jdatas=[]"},
                      tok);
    };
    QCOMPARE(MsgOf(update(mine, subTok)), QStringLiteral("editok"));
    QVERIFY(CodeOf(update(admins, subTok)) != "200");
    QCOMPARE(rows(admins), 1);
    // The administrator may edit bills, so this refusal is about the unknown number.
    QVERIFY(CodeOf(update(QStringLiteral("999999"), QString())) != "200");
    // Deleting needs right 2, and removes the rows with the bill.
    QVERIFY(CodeOf(env.call({"s=Xdantwo.dandelete", "fjzb=" + two, "id=" + mine}, subTok)) != "200");
    QCOMPARE(MsgOf(env.call({"s=Xdantwo.dandelete", "fjzb=" + two, "id=" + admins})), QStringLiteral("delok"));
    QCOMPARE(rows(admins), 0);
    QVERIFY(CodeOf(env.call({"s=Xdantwo.getdansitem", "fjzb=" + two, "fno=" + admins})) != "200");
  }

  void quickInput() {
    // A module of its own keeps the bills of the other tests out of the counted suggestions.
    const QString mod = env.newModule(QStringLiteral("快"), QStringLiteral("two"));
    insert(mod, Json{{"f1", "2026-02-01"}, {"f3", "甲公司"}, {"f4", "张三"}},
           Json::array({Json{{"txt1", "螺丝"}, {"txt2", "M3"}}, Json{{"txt1", "螺母"}, {"txt2", "M4"}}}));
    insert(mod, Json{{"f1", "2026-02-02"}, {"f3", "乙公司"}, {"f4", "李四"}},
           Json::array({Json{{"txt1", "螺丝"}, {"txt2", "M3"}}, Json{{"txt1", "100%_x"}, {"txt2", "a"}}}));
    // "xkey" joins the wanted slots with "^", and each item of the reply carries those slots.
    Json r = env.call({"s=Xdantwo.getquitdanf", "fjzb=" + mod, "xkey=f3^f4", "xlike=公司"});
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    QCOMPARE(JsonValueAsText(r["data"], "xkey"), QStringLiteral("f3^f4"));
    QCOMPARE(r["data"]["items"].size(), size_t(2));
    QCOMPARE(JsonValueAsText(r["data"]["items"][0], "f3"), QStringLiteral("乙公司"));  // newest first
    // Three stored rows match 螺, but 螺丝 M3 occurs in both bills, which leaves two different
    // tuples.
    r = env.call({"s=Xdantwo.getquitdans", "fjzb=" + mod, "xkey=txt1^txt2", "xlike=螺"});
    QCOMPARE(r["data"]["items"].size(), size_t(2));  // the repeated tuple counted once
    // As a wildcard "%" would match 螺丝, 螺母 and 100%_x; taken literally it finds the last one
    // alone.
    r = env.call({"s=Xdantwo.getquitdans", "fjzb=" + mod, "xkey=txt1", "xlike=%"});
    QCOMPARE(r["data"]["items"].size(), size_t(1));  // "%" is a literal
    // Names outside the kind's slots.
    QVERIFY(CodeOf(env.call({"s=Xdantwo.getquitdans", "fjzb=" + mod, "xkey=f3", "xlike="})) != "200");
    QVERIFY(CodeOf(env.call({"s=Xdantwo.getquitdanf", "fjzb=" + mod, "xkey=txt1", "xlike="})) != "200");
    QVERIFY(CodeOf(env.call({"s=Xdantwo.getquitdanf", "fjzb=" + mod, "xkey=f3 FROM users--", "xlike="})) != "200");
  }

  void pagedList() {
    const QString mod = env.newModule(QStringLiteral("页"), QStringLiteral("two"));
    // The five bills get the dates 04-01 to 04-05 and the f5 values 1.5, 3, 4.5, 6 and 7.5.
    for (int i = 1; i <= 5; ++i)
      insert(mod, Json{{"f1", toStd(QStringLiteral("2026-04-0%1").arg(i))}, {"f5", toStd(QString::number(i * 1.5))}},
             Json::array({Json{{"txt1", "x"}}}));
    Json r = env.call({"s=Xdantwo.getDanfpage", "fjzb=" + mod, "page=1", "perpage=2", "sdate=2026-04-01",
                       "edate=2026-04-30", "xlike=", "xkey1=", "xkey2=", "xsort=0", "xsum=f5"});
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    // "xnum" is the number of pages: five bills at two per page make 3.
    QCOMPARE(JsonValueAsText(r["data"], "xnum"), QStringLiteral("3"));
    // The sum covers all matching bills. The first page alone would give 7.5 + 6 = 13.5.
    QCOMPARE(JsonValueAsText(r["data"], "xsum"), QStringLiteral("22.5"));
    QCOMPARE(r["data"]["items"].size(), size_t(2));
    QCOMPARE(JsonValueAsText(r["data"]["items"][0], "f1"), QStringLiteral("2026-04-05"));
    // A condition is written as slot, operator and value, joined with "!*". f5 > 4 keeps 4.5, 6
    // and 7.5.
    r = env.call({"s=Xdantwo.getDanfpage", "fjzb=" + mod, "page=1", "perpage=20", "sdate=2026-04-01",
                  "edate=2026-04-30", "xkey1=f5!*>!*4", "xkey2=", "xsort=0", "xsum=0"});
    QCOMPARE(r["data"]["items"].size(), size_t(3));
    QCOMPARE(env.scalar(QStringLiteral("SELECT COUNT(*) FROM dantwo_bills WHERE fjzb = ?"), {mod}).toInt(), 5);
    // Deleting the module takes its bills and their rows along.
    QCOMPARE(MsgOf(env.call({"s=Xmoban.deletemob", "id=" + mod, "pwd=" + env.password})), QStringLiteral("del"));
    QCOMPARE(env.scalar(QStringLiteral("SELECT COUNT(*) FROM dantwo_bills WHERE fjzb = ?"), {mod}).toInt(), 0);
    // The LEFT JOIN finds rows whose bill no longer exists, which a count through the bill would
    // miss.
    QCOMPARE(
        env.scalar(QStringLiteral("SELECT COUNT(*) FROM dantwo_rows r LEFT JOIN dantwo_bills b ON b.id = r.bill_id "
                                  "WHERE b.id IS NULL"))
            .toInt(),
        0);
    QVERIFY(CodeOf(env.call({"s=Xdantwo.getDanfpage", "fjzb=" + one, "page=1"})) != "200");
  }
};

QTEST_MAIN(TstTwoService)
#include "tst_two_service.moc"
