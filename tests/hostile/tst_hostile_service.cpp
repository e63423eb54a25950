// Hostile input through the real service: every refusal is a clear
// envelope naming what was wrong, nothing of it is stored, and the service
// keeps answering.
#include <QtTest>

#include "../modules/module_env.h"
#include "book_defaults.h"

namespace {

// Posts oversized, deeply nested and misshapen values to a running service and checks that it
// refuses them and stays up. Most tests are tables: a row holds the request parameters and a piece
// of the expected message, expand() puts in the real book and module ids, and call() posts them.
// CodeOf and MsgOf read the reply, while stored(), stockConfig() and env.scalar read the database
// directly, so a refusal is checked on both sides. The slots share one service and its data; the
// publisherOption and demoPublisher tests start services of their own and point the client at them
// for a while.
QString DeepArray(int n) { return QString(n, QLatin1Char('[')) + QString(n, QLatin1Char(']')); }
QString DeepObject(int n) {
  // DeepObject(2) gives {"a":{"a":1}}: valid JSON whose only unusual property is its depth.
  return QString(QStringLiteral("{\"a\":")).repeated(n) + QStringLiteral("1") + QString(n, QLatin1Char('}'));
}

// 60000 levels make a text of 120000 characters, built once and used by many rows.
const QString kDeep = DeepArray(60000);
// A correct detail row, 2 x 1.5 = 3, so that when a request is refused the reason lies in the part
// that was altered.
const QString kRow = QStringLiteral(R"([{"txt1":"螺丝","txt4":"2","txt5":"1.5","txt6":"3"}])");

// The defaults make a header that is accepted, with a total that agrees with kRow. A row of the
// table spoils only the total f3 or the customer f2.
QString Note(const QString& f3 = QStringLiteral("3"), const QString& f2 = QStringLiteral("客户甲")) {
  return dumpJsonQ(Json{{"f1", "2026-01-05"}, {"f2", toStd(f2)}, {"f3", toStd(f3)}, {"f28", "NO1"}});
}
// Works on a parsed copy of kRow and replaces one slot. The value goes in as a JSON string, so
// words such as nan and inf, which JSON has no numbers for, still reach the service.
QString Row(const char* slot, const QString& value) {
  Json r = Json::parse(toStd(kRow));
  r[0][slot] = toStd(value);
  return dumpJsonQ(r);
}

}  // namespace

// The slots run in declaration order against the same service, so what one of them stores is still
// there for the next.
class TestHostileService : public QObject {
  Q_OBJECT
  ModuleEnv env;
  // The ids of the stock book, a one-table module and a two-table module. initTestCase fills them,
  // and the marks {ku}, {one} and {two} in the rows stand for them.
  QString ku, one, two;

  // Identical posts within a second are dropped by the client: this test
  // repeats its liveness check, so it forgets the last one each time.
  Json call(const QStringList& params, const QString& tok = QString()) {
    xhttp::ResetDuplicateMemory();
    return env.call(params, tok);
  }
  // The list is taken by value, so the fetched row keeps its marks. Only these exact marks are
  // replaced; the other braces in the JSON parameters stay as they are.
  QStringList expand(QStringList params) {
    for (QString& p : params) p.replace("{ku}", ku).replace("{one}", one).replace("{two}", two);
    return params;
  }
  // An ordinary product list with an empty keyword must still succeed. A failure returns from this
  // helper only, but it is recorded against the running test, with the last 600 characters of the
  // service's log.
  void requireAlive() {
    const Json r = call({"s=Xspbase.getlist", "fjzb=" + ku, "xlike="});
    QVERIFY2(CodeOf(r) == "200",
             qPrintable(QStringLiteral("the service still answers; its log ends: ") + env.svc.log().right(600)));
  }
  // A table name cannot be a bound parameter, so it is put into the statement text. Pass fixed
  // names only.
  qint64 stored(const char* table) {
    return env.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toLongLong();
  }
  QString stockConfig() { return env.scalar("SELECT fkuset FROM books WHERE fjzb = ?", {ku}).toString(); }

 private Q_SLOTS:
  void initTestCase() {
    QString err;
    // If this check fails, QtTest skips the other slots, so none of them runs with empty ids.
    QVERIFY2(env.start(QStringLiteral("hostile01"), &err), qPrintable(err));
    ku = sysmain->kufjzb;
    one = env.newModule(QStringLiteral("单表"));
    two = env.newModule(QStringLiteral("主从"), QStringLiteral("two"));
  }

  // No row gives an expected code: refusedInput accepts each one except 200 and 500, and the
  // message piece shows that the intended check refused the request.
  void refusedInput_data() {
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("msgPart");
    // The equals sign is part of this text, so a row writes "jdataf" + deep to get the whole
    // parameter.
    const QString deep = "=" + kDeep;
    // Deep JSON in each JSON parameter.
    QTest::newRow("deep jdataf note") << QStringList{"s=Xkuf.daninsert", "fjzb={ku}", "fs2z=ck", "jdataf" + deep,
                                                     "jdatas=" + kRow}
                                      << "嵌套过深";
    // The header is a good one here, so the refusal must come from the detail rows.
    QTest::newRow("deep jdatas note") << QStringList{"s=Xkuf.daninsert", "fjzb={ku}", "fs2z=ck", "jdataf=" + Note(),
                                                     "jdatas" + deep}
                                      << "嵌套过深";
    // The same depth built from objects, since braces have to count towards the limit just as
    // brackets do.
    QTest::newRow("deep object jdatas") << QStringList{"s=Xkuf.daninsert", "fjzb={ku}", "fs2z=ck", "jdataf=" + Note(),
                                                       "jdatas=" + DeepObject(60000)}
                                        << "嵌套过深";
    QTest::newRow("deep jdata product") << QStringList{"s=Xspbase.insert", "fjzb={ku}", "jdata" + deep} << "嵌套过深";
    QTest::newRow("deep binfo import") << QStringList{"s=Xcompany.impexcel", "fjzb={ku}", "ftype=ck", "binfo" + deep}
                                       << "嵌套过深";
    QTest::newRow("deep jdataf ledger") << QStringList{"s=Xdanf.daninsert", "fjzb=sys", "jdataf" + deep} << "嵌套过深";
    QTest::newRow("deep jdata ledger import")
        << QStringList{"s=Xdanf.danexcel", "fjzb=sys", "jdata" + deep} << "嵌套过深";
    QTest::newRow("deep jdataf one-table")
        << QStringList{"s=Xdanone.daninsert", "fjzb={one}", "id=0", "isprint=no", "jdataf" + deep} << "嵌套过深";
    QTest::newRow("deep jdatas two-table")
        << QStringList{"s=Xdantwo.daninsert", "fjzb={two}", "id=0", "isprint=no", "jdataf={\"f1\":\"2026-01-05\"}",
                       "jdatas" + deep}
        << "嵌套过深";
    QTest::newRow("deep mjson") << QStringList{"s=Xmoban.updatemob", "mjzb={one}", "mtitle=单表", "mjson" + deep}
                                << "mjson";
    QTest::newRow("deep mselect") << QStringList{"s=Xmoban.updatemselect", "fjzb={one}", "mselect" + deep}
                                  << "嵌套过深";
    QTest::newRow("deep xgroup") << QStringList{"s=Xdanone.getchart", "fjzb={one}", "xgroup" + deep} << "嵌套过深";
    // Here the message says that the value is no JSON object; unlike the rows above, it does not
    // mention nesting.
    QTest::newRow("deep configuration") << QStringList{"s=Xzhangtao.mobupdate", "fjzb={ku}", "ftype=fkuset",
                                                       "mdata" + deep}
                                        << "JSON对象";
    // The outer object is shallow and the depth sits in one member, so a look at the top level
    // alone would not find it.
    QTest::newRow("deep template") << QStringList{"s=Xzhangtao.mobupdate", "fjzb={ku}", "ftype=fckmob",
                                                  "mdata={\"dravo_item\":" + kDeep + "}"}
                                   << "模板";
    QTest::newRow("deep module template")
        << QStringList{"s=Xmoban.updateprint", "fjzb={one}", "mprint={\"dravo_item\":" + kDeep + "}"} << "模板";

    // Oversize fields and documents: the refusal names the field.
    const QString big(2001, QLatin1Char('x'));
    // The expected message ends with the slot's name, which shows that the right field was found
    // too long.
    QTest::newRow("product field") << QStringList{"s=Xspbase.insert", "fjzb={ku}", "jdata={\"txt2\":\"" + big + "\"}"}
                                   << "字段内容过长：txt2";
    QTest::newRow("company field") << QStringList{"s=Xcompany.insert", "fjzb={ku}", "ftype=rk",
                                                  "jdata={\"f9\":\"" + big + "\"}"}
                                   << "字段内容过长：f9";
    // The second argument of Note is the customer f2, here 8 x 1048576 = 8388608 characters, while
    // the total and the detail row stay correct.
    QTest::newRow("8 MiB note field") << QStringList{"s=Xkuf.daninsert", "fjzb={ku}", "fs2z=ck",
                                                     "jdataf=" + Note("3", QString(8 << 20, QLatin1Char('y'))),
                                                     "jdatas=" + kRow}
                                      << "字段内容过长：f2";
    // Rows are counted from 1 in messages, so the first element of the array is reported as row 1.
    QTest::newRow("note row field") << QStringList{"s=Xkuf.daninsert", "fjzb={ku}", "fs2z=rk", "jdataf=" + Note(),
                                                   "jdatas=" + Row("txt7", big)}
                                    << "第1行明细字段内容过长：txt7";
    QTest::newRow("import field") << QStringList{"s=Xspbase.impexcel", "fjzb={ku}",
                                                 "binfo=[{\"txt1\":\"" + big + "\"}]"}
                                  << "字段内容过长：txt1";
    // This object also lacks the lists that a configuration needs, yet the size is what gets
    // reported, so the size has to be judged before the shape.
    QTest::newRow("configuration size") << QStringList{"s=Xzhangtao.mobupdate", "fjzb={ku}", "ftype=fkuset",
                                                       "mdata={\"x\":\"" + QString(1 << 20, QLatin1Char('z')) + "\"}"}
                                        << "配置fkuset内容过大";
    QTest::newRow("template size") << QStringList{"s=Xzhangtao.mobupdate", "fjzb={ku}", "ftype=frkmob",
                                                  "mdata={\"x\":\"" + QString(9 << 20, QLatin1Char('z')) + "\"}"}
                                   << "内容过大";

    // Numbers that are not finite or larger than a bill holds.
    for (const char* bad : {"nan", "inf", "-inf", "1e308", "1e15", "9999999999999999", "0x10"})
      QTest::newRow(qPrintable(QStringLiteral("note total %1").arg(bad)))
          << QStringList{"s=Xkuf.daninsert", "fjzb={ku}", "fs2z=ck", "jdataf=" + Note(bad), "jdatas=" + kRow}
          << "金额格式不正确！";
    // Quantity, price and amount are checked one by one, and each has its own word in the message.
    // The header total is correct in these three rows.
    QTest::newRow("row quantity inf") << QStringList{"s=Xkuf.daninsert", "fjzb={ku}", "fs2z=ck", "jdataf=" + Note(),
                                                     "jdatas=" + Row("txt4", "inf")}
                                      << "第1行明细数量格式不正确！";
    QTest::newRow("row price nan") << QStringList{"s=Xkuf.daninsert", "fjzb={ku}", "fs2z=ck", "jdataf=" + Note(),
                                                  "jdatas=" + Row("txt5", "nan")}
                                   << "第1行明细单价格式不正确！";
    QTest::newRow("row amount 1e308") << QStringList{"s=Xkuf.daninsert", "fjzb={ku}", "fs2z=ck", "jdataf=" + Note(),
                                                     "jdatas=" + Row("txt6", "1e308")}
                                      << "第1行明细金额格式不正确！";
    // 309 nines are more than a double can hold, about 1.8e308, so the text consists of digits
    // only and still does not give a finite number.
    QTest::newRow("ledger amount")
        << QStringList{"s=Xdanf.daninsert", "fjzb=sys",
                       "jdataf={\"f27\":\"收入\",\"f1\":\"2026-01-05\",\"f2\":\"甲\",\"f3\":\"" +
                           QString(309, QLatin1Char('9')) + "\"}"}
        << "金额格式不正确！";
    // This is 1 more than 999999999999999, the amount that largestAmountsStayFinite gets accepted
    // on a stock note.
    QTest::newRow("receipt amount")
        << QStringList{"s=Xdanf.daninsert", "fjzb={ku}", "fs2z=xssr",
                       "jdataf={\"f1\":\"2026-01-05\",\"f2\":\"甲\",\"f3\":\"1000000000000000\"}"}
        << "金额格式不正确！";
    QTest::newRow("ledger import amount")
        << QStringList{"s=Xdanf.danexcel", "fjzb=sys",
                       "jdata=[{\"f27\":\"支出\",\"f1\":\"2026-01-05\",\"f2\":\"甲\",\"f3\":\"1e308\"}]"}
        << "金额格式错误";

    // Keywords past any real search.
    const QString longKey(60000, QChar(0x4e2d));
    // The keyword is 60000 characters of three UTF-8 bytes each, so 180000 bytes.
    QTest::newRow("product keyword") << QStringList{"s=Xspbase.getlist", "fjzb={ku}", "xlike=" + longKey}
                                     << "关键字过长";
    QTest::newRow("note keyword") << QStringList{"s=Xkuf.getDanfPage", "fjzb={ku}",       "fs2z=ck", "page=1",
                                                 "perpage=20",         "xlike=" + longKey}
                                  << "关键字过长";
    QTest::newRow("ledger keyword") << QStringList{"s=Xdanf.getDanfPage", "fjzb=sys", "page=1", "perpage=20",
                                                   "xlike=" + longKey}
                                    << "关键字过长";
    QTest::newRow("module keyword") << QStringList{"s=Xdanone.getquitdanf", "fjzb={one}", "xkey=f2", "xlike=" + longKey}
                                    << "关键字过长";
  }
  void refusedInput() {
    QFETCH(QStringList, params);
    QFETCH(QString, msgPart);
    // Counts are taken before the post and compared after it, because earlier tests and rows may
    // have left records behind.
    const qint64 notes = stored("kunote"), entries = stored("ledger_entries"), products = stored("spbase");
    // An update changes no row count, so the configuration is compared as text.
    const QString config = stockConfig();
    const Json r = call(expand(params));
    QVERIFY2(r.is_object(), "a reply envelope");
    // The outer ret is 200 even for a refusal. The verdict is the inner code that CodeOf reads, so
    // a client must not judge by ret alone.
    QCOMPARE(JsonValueAsText(r, "ret"), QStringLiteral("200"));
    QVERIFY2(CodeOf(r) != "200", qPrintable(MsgOf(r)));
    QVERIFY2(CodeOf(r) != "500", qPrintable(MsgOf(r)));  // a refusal, not an internal error
    QVERIFY(!MsgOf(r).isEmpty());
    // The message is cut to 200 characters so that a long one does not flood the test output.
    if (!msgPart.isEmpty()) QVERIFY2(MsgOf(r).contains(msgPart), qPrintable(MsgOf(r).left(200)));
    QCOMPARE(stored("kunote"), notes);
    QCOMPARE(stored("ledger_entries"), entries);
    QCOMPARE(stored("spbase"), products);
    QCOMPARE(stockConfig(), config);
    requireAlive();
  }

  // What a bill can hold is still taken, and totals stay finite numbers.
  void largestAmountsStayFinite() {
    // Both notes go to a customer that no other test uses, so the amount owed below is made up of
    // these two alone.
    for (int i = 0; i < 2; ++i) {
      const Json r = call({"s=Xkuf.daninsert", "fjzb=" + ku, "fs2z=ck", "jdataf=" + Note("999999999999999", "大客户"),
                           "jdatas=" + Row("txt6", "999999999999999")});
      QCOMPARE(CodeOf(r), QStringLiteral("200"));
    }
    const Json owed = call({"s=Xkuf.getCusQiankuan", "fjzb=" + ku, "f2=大客户"});
    QCOMPARE(CodeOf(owed), QStringLiteral("200"));
    // Twice 999999999999999 is 1999999999999998. It has 16 digits and the reply shows fewer, so it
    // is rounded to 2e+15.
    QCOMPARE(JsonValueAsText(owed["data"], "money"), QStringLiteral("2e+15"));
  }

  // A layout stored far too deep (before the limit) no longer takes the
  // service down when it is read, also after a restart.
  void deepStoredLayoutReads() {
    const QString mod = env.newModule(QStringLiteral("深"), QStringLiteral("one"), QString(), DeepArray(100000));
    // Written straight into the database, because the service refuses such values when they are
    // posted.
    env.sql("UPDATE modules SET mprint = ?, mselect = ? WHERE mjzb = ?", {DeepObject(100000), DeepArray(100000), mod});
    for (const char* method : {"s=Xmoban.getmob", "s=Xmoban.getlist", "s=Xmoban.getmobselect"}) {
      const Json r = call({method, "mjzb=" + mod, "fjzb=" + mod});
      // Only an envelope is required here, whatever its code; the liveness check then shows that
      // the service survived the read.
      QVERIFY2(r.is_object(), method);
      requireAlive();
    }
    env.sql("UPDATE books SET fkuset = ? WHERE fjzb = ?", {DeepArray(100000), ku});
    const Json r = call({"s=Xzhangtao.getListload"});
    // One book with an unreadable configuration must not make the whole list fail.
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    // The stock book gets a usable configuration again before the liveness check, and later tests
    // use this book too.
    env.sql("UPDATE books SET fkuset = ? WHERE fjzb = ?", {dumpJsonQ(DefaultStockBookConfig()), ku});
    requireAlive();
  }

  void configurationShapes_data() {
    QTest::addColumn<QString>("ftype");
    QTest::addColumn<QString>("mdata");
    QTest::addColumn<QString>("msgPart");  // empty: stored
    Json cfg = DefaultStockBookConfig();
    // The configuration is taken by value, so each row starts from the full default and differs
    // from it in the one thing its lambda changes.
    auto with = [](Json c, const std::function<void(Json&)>& f) {
      f(c);
      return dumpJsonQ(c);
    };
    // The other lists are absent as well, but the empty product list is what must be reported.
    QTest::newRow("only an empty product list") << "fkuset"
                                                << R"({"stitles":[]})"
                                                << "stitles不能为空";
    QTest::newRow("emptied product list")
        << "fkuset" << with(cfg, [](Json& c) { c["stitles"] = Json::array(); }) << "stitles不能为空";
    QTest::newRow("dropped statistics") << "fkuset" << with(cfg, [](Json& c) { c.erase("tongjirk"); })
                                        << "缺少tongjirk";
    QTest::newRow("list not an array") << "fkuset" << with(cfg, [](Json& c) { c["cktitles"] = Json::object(); })
                                       << "cktitles必须是数组";
    QTest::newRow("unknown slot") << "fkuset" << with(cfg, [](Json& c) { c["stitles"][0]["name"] = "txt99"; })
                                  << "字段名不正确：txt99";
    // f2 is a proper slot in a note's header. Whether a name is allowed therefore depends on the
    // list it stands in.
    QTest::newRow("header slot in product list")
        << "fkuset" << with(cfg, [](Json& c) { c["stitles"][1]["name"] = "f2"; }) << "字段名不正确";
    QTest::newRow("visible as text") << "fkuset" << with(cfg, [](Json& c) { c["rktitles"][0]["visible"] = "yes"; })
                                     << "visible类型不正确";
    QTest::newRow("item not an object") << "fkuset" << with(cfg, [](Json& c) { c["stitles"].push_back(5); })
                                        << "必须是对象";
    QTest::newRow("group not text") << "fkuset"
                                    << with(cfg, [](Json& c) { c["tongjick"][0]["groups"] = Json::array({1}); })
                                    << "分组";
    QTest::newRow("renamed column") << "fkuset" << with(cfg, [](Json& c) { c["stitles"][0]["title"] = "品名"; }) << "";
    // f27 carries income or expense in the ledger posts above, yet it is not accepted as the name
    // of a column in this list.
    QTest::newRow("ledger slot f27") << "fjzbset" << with(DefaultLedgerBookConfig(), [](Json& c) {
      c["jzbtitles"][0]["name"] = "f27";
    }) << "字段名不正确";
    QTest::newRow("ledger without statistics") << "fjzbset"
                                               << R"({"jzbtitles":[]})"
                                               << "jzbtitles不能为空";
    QTest::newRow("ledger dropped statistics")
        << "fjzbset" << with(DefaultLedgerBookConfig(), [](Json& c) { c.erase("tongjijzb"); }) << "缺少tongjijzb";
    QTest::newRow("template array") << "fckmob"
                                    << "[1]"
                                    << "不是有效的模板";
    QTest::newRow("template items object") << "fsrmob"
                                           << R"({"v_module":"F","dravo_item":{}})"
                                           << "不是有效的模板";
    QTest::newRow("template module number") << "fzcmob"
                                            << R"({"v_module":5})"
                                            << "不是有效的模板";
    // The accepted counterpart of the rows above: v_module is text, dravo_scene an object and
    // dravo_item an array.
    QTest::newRow("template") << "frkmob"
                              << R"({"v_module":"F","v_name":"模板","dravo_scene":{},"dravo_item":[{"v_itemtype":1}]})"
                              << "";
  }
  void configurationShapes() {
    QFETCH(QString, ftype);
    QFETCH(QString, mdata);
    QFETCH(QString, msgPart);
    // The ledger configuration belongs to the book "sys"; the stock configuration and the
    // templates are kept with the stock book.
    const QString fjzb = ftype == "fjzbset" ? QStringLiteral("sys") : ku;
    // A column name cannot be bound, so ftype is put into the statement text. It comes from the
    // table above and is always one of the book's columns.
    const QString before =
        env.scalar(QStringLiteral("SELECT %1 FROM books WHERE fjzb = ?").arg(ftype), {fjzb}).toString();
    const Json r = call({"s=Xzhangtao.mobupdate", "fjzb=" + fjzb, "ftype=" + ftype, "mdata=" + mdata});
    const QString after =
        env.scalar(QStringLiteral("SELECT %1 FROM books WHERE fjzb = ?").arg(ftype), {fjzb}).toString();
    if (msgPart.isEmpty()) {
      QVERIFY2(CodeOf(r) == "200", qPrintable(MsgOf(r)));
      // The text must be stored exactly as it was sent, not parsed and written out again with
      // other spacing or member order.
      QCOMPARE(after, mdata);
    } else {
      QCOMPARE(CodeOf(r), QStringLiteral("400"));
      QVERIFY2(MsgOf(r).contains(msgPart), qPrintable(MsgOf(r)));
      // A refusal leaves the earlier value in place, neither emptied nor half replaced.
      QCOMPARE(after, before);
    }
  }

  void moduleTemplateShape() {
    // dravo_scene must be an object, so an array is refused. An empty mprint, as in the next call,
    // is accepted.
    Json r = call({"s=Xmoban.updateprint", "fjzb=" + one, "mprint={\"dravo_scene\":[]}"});
    QCOMPARE(CodeOf(r), QStringLiteral("400"));
    r = call({"s=Xmoban.updateprint", "fjzb=" + one, "mprint="});
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    r = call({"s=Xmoban.updateprint", "fjzb=" + one, "mprint={\"v_module\":\"F\",\"dravo_scene\":{}}"});
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
  }

  // Without a publisher option nobody publishes by name, only with "88".
  void noPublisherByDefault() {
    const QString tok = env.otherAccount(QStringLiteral("kelvo274"));
    QVERIFY(!tok.isEmpty());
    const QString mod = QStringLiteral("Mkelvo%1").arg(QDateTime::currentMSecsSinceEpoch());
    // The module is inserted directly with this account as its owner and administrator, so the 403
    // below can be due only to the lack of the right to publish.
    QVERIFY(
        env.sql(QStringLiteral("INSERT INTO modules (account_id, mjzb, mtitle, mclass, mbtn, musers, madmin, mtype, "
                               "mjson, mprint, created) VALUES (?, ?, '发布', '测试', '开单', 'kelvo274,', 'kelvo274', "
                               "'one', '{}', '', 0)"),
                {env.accountOf(tok), mod}));
    const Json r = call({"s=Xmoban.setpublic", "id=" + mod, "xtype=set", "u=kelvo274", "url=", "mother=x"}, tok);
    QCOMPARE(CodeOf(r), QStringLiteral("403"));
  }

  void publisherOption() {
    ServiceFixture svc;
    QVERIFY2(svc.start({QStringLiteral("--publisher"), QStringLiteral("PubName01")}), qPrintable(svc.error()));
    const QString saved = sysmain->apiurl;
    // The client posts to the address in sysmain, so it is turned to the new service here and back
    // again at the end for the tests that follow.
    sysmain->apiurl = svc.url();
    // The option was given in mixed case and the name is tried in lower case, so a reserved name
    // must be matched without regard to case. It counts as taken although this test never
    // registered it.
    const Json r =
        ReplyJson(PostAndWait({"s=Xkuser.xreg", "u=pubname01", "p=secret123", "e=p@example.com", "qd=pc32", "token="}));
    QVERIFY(CodeOf(r) != "200");
    QVERIFY2(MsgOf(r).contains(QStringLiteral("已被注册")), qPrintable(MsgOf(r)));
    // Only the name differs from the refused request, which shows that neither the password nor
    // the address caused the refusal.
    const Json ok =
        ReplyJson(PostAndWait({"s=Xkuser.xreg", "u=pubname02", "p=secret123", "e=p@example.com", "qd=pc32", "token="}));
    QCOMPARE(CodeOf(ok), QStringLiteral("200"));
    sysmain->apiurl = saved;
  }

  // --demo seeds the publisher account "kelvo274" with the demo password,
  // and it publishes.
  void demoPublisher() {
    ServiceFixture demo;
    QVERIFY2(demo.start({QStringLiteral("--demo"), QStringLiteral("--demo-user"), QStringLiteral("demohost01"),
                         QStringLiteral("--demo-password"), QStringLiteral("demo123456")}),
             qPrintable(demo.error()));
    const QString saved = sysmain->apiurl;
    sysmain->apiurl = demo.url();
    QString err;
    // A login replaces sysmain->token, and the calls below pass that token on, so each login
    // decides whose rights are being tested.
    QVERIFY2(LoginAs(demo, QStringLiteral("kelvo274"), QStringLiteral("demo123456"), &err), qPrintable(err));
    // The publisher passes the publishing check (then finds no such module);
    // the demo administrator, without "88", does not.
    QCOMPARE(CodeOf(call({"s=Xmoban.getsetinfo", "id=nosuch"}, sysmain->token)), QStringLiteral("404"));
    const Json reg =
        ReplyJson(PostAndWait({"s=Xkuser.xreg", "u=KELVO274", "p=secret123", "e=p@example.com", "qd=pc32", "token="}));
    QVERIFY(CodeOf(reg) != "200");
    QVERIFY(LoginAs(demo, QStringLiteral("demohost01"), QStringLiteral("demo123456"), &err));
    // The same unknown id gave the publisher 404. The right is therefore checked before the module
    // is looked up, and an account without it does not learn whether an id exists.
    QCOMPARE(CodeOf(call({"s=Xmoban.getsetinfo", "id=nosuch"}, sysmain->token)), QStringLiteral("403"));
    sysmain->apiurl = saved;
    // The logins above left a token of the demo service, which the shared service does not know,
    // so its own token is put back together with the address.
    sysmain->token = env.token;
  }
};

QTEST_MAIN(TestHostileService)
#include "tst_hostile_service.moc"
