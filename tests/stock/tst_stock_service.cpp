// The product, company and book-configuration methods through the real
// client against the real local service.
#include <QCryptographicHash>
#include <QtTest>

#include "stock_env.h"

// All slots share one StockEnv, and Qt Test runs them in the order they are declared. Records left
// by one slot stay in the book for the next, so checks on the full list compare against an earlier
// count or a lower bound, not a fixed total.
class TestStockService : public QObject {
  Q_OBJECT
  StockEnv env;

  // Registers a new account, logs it in and returns the token from the login reply. It posts
  // directly instead of through env.call, so it has to clear the duplicate memory itself before
  // each request. Callers should check that the token is not empty.
  QString otherAccountToken() {
    // The counter gives each call its own user name: otheracct1, otheracct2 and so on.
    static int n = 0;
    const QString u = QStringLiteral("otheracct%1").arg(++n);
    xhttp::ResetDuplicateMemory();
    PostAndWait({"s=Xkuser.xreg", "u=" + u, "p=pass12345", "e=o@b.cn", "qd=pc32", "token=", "t=1"});
    // Registration sends the password as typed, but login sends its MD5 as lower-case hex.
    const QString md5 = QCryptographicHash::hash("pass12345", QCryptographicHash::Md5).toHex();
    xhttp::ResetDuplicateMemory();
    const Json login = ReplyJson(PostAndWait({"s=Xkuser.login", "ver=36", "u=" + u, "p=" + md5, "t=2"}));
    return JsonValueAsText(login["data"], "token");
  }
  // Returns the new id as text, ready to be joined into later parameters. The reply code is not
  // checked here, so a test that depends on the insert should check the id.
  QString addProduct(const Json& jdata) {
    const Json r = env.call({"s=Xspbase.insert", "fjzb=" + env.kufjzb, "fname=管理员", "jdata=" + dumpJsonQ(jdata)});
    return JsonValueAsText(r["data"], "id");
  }
  // Returns the "list" member of the reply. An empty keyword lists the products without filtering,
  // which the count comparisons rely on.
  Json products(const QString& like) {
    return env.call({"s=Xspbase.getlist", "xlike=" + like, "fjzb=" + env.kufjzb})["data"]["list"];
  }

 private Q_SLOTS:
  // Runs before every other slot and data function, so env.kufjzb is already set when
  // badInput_data builds its rows. If a check fails here, Qt Test skips the remaining tests.
  void initTestCase() {
    QString err;
    QVERIFY2(env.start(&err), qPrintable(err));
  }

  void productLifecycle() {
    const QString id = addProduct({{"txt1", "螺丝 M3"}, {"txt2", "10%_规格"}, {"rkprice", "1.5"}, {"ckprice", "2"}});
    QVERIFY(!id.isEmpty());
    Json list = products("");
    QVERIFY(list.is_array());
    // Expects the newest product at the end of the list. The reference points into list, which
    // must stay unchanged while p is in use.
    const Json& p = list.back();
    QVERIFY(p["id"].is_number_integer());
    QCOMPARE(p["txt1"].get<std::string>(), std::string("螺丝 M3"));
    QVERIFY(p["txt18"].is_string());
    QVERIFY(!p.contains("txt4"));
    // txt18 has no input in the editor: an update must leave it alone.
    env.sql("UPDATE spbase SET txt18 = '保留' WHERE id = ?", {id.toLongLong()});
    // Only "txt1" and "ckprice" are sent. The checks below show that an update merges: "rkprice"
    // keeps 1.5 from the insert and "txt18" keeps the value set by SQL.
    Json r = env.call({"s=Xspbase.update", "id=" + id, "fjzb=" + env.kufjzb, "fname=管理员",
                       "jdata=" + dumpJsonQ(Json{{"txt1", "螺丝 M4"}, {"ckprice", "3"}})});
    QCOMPARE(CodeOf(r), QString("200"));
    r = env.call({"s=Xspbase.getitem", "id=" + id, "fjzb=" + env.kufjzb});
    QCOMPARE(CodeOf(r), QString("200"));
    QCOMPARE(r["data"]["item"]["txt1"].get<std::string>(), std::string("螺丝 M4"));
    QCOMPARE(r["data"]["item"]["txt18"].get<std::string>(), std::string("保留"));
    QCOMPARE(r["data"]["item"]["rkprice"].get<std::string>(), std::string("1.5"));
    QCOMPARE(r["data"]["item"]["ckprice"].get<std::string>(), std::string("3"));
    r = env.call({"s=Xspbase.delete", "id=" + id, "fname=管理员", "fjzb=" + env.kufjzb});
    QCOMPARE(CodeOf(r), QString("200"));
    // Reading a deleted id must fail with a message and without an "item" member, not succeed with
    // an empty one.
    r = env.call({"s=Xspbase.getitem", "id=" + id, "fjzb=" + env.kufjzb});
    QVERIFY(CodeOf(r) != "200");
    QVERIFY(!r["data"].contains("item"));
    QVERIFY(!MsgOf(r).isEmpty());
  }

  // "%" and "_" in the keyword are plain characters.
  void keywordIsLiteral() {
    addProduct({{"txt1", "百分之百%"}});
    addProduct({{"txt1", "百分之百X"}});
    addProduct({{"txt1", "a_b"}});
    addProduct({{"txt1", "axb"}});
    // As an SQL wildcard "百%" would also find "百分之百X" and give 2; taken literally it finds only
    // "百分之百%". In the same way "a_b" must not find "axb".
    QCOMPARE(products("百%").size(), size_t(1));
    QCOMPARE(products("a_b").size(), size_t(1));
    QCOMPARE(products("\\").size(), size_t(0));
    // A lower bound, because other slots may have left products in the book.
    QVERIFY(products("").size() >= 4);
  }

  // Each row holds a complete parameter list and a fragment that the refusal must contain, so the
  // rest of the wording can change without breaking the test.
  void badInput_data() {
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("msgPart");
    const QString b = "fjzb=" + env.kufjzb;
    QTest::newRow("jdata not json") << QStringList{"s=Xspbase.insert", b, "jdata={"} << "jdata";
    // Valid JSON of the wrong type gets a different message from text that does not parse, as in
    // the row above.
    QTest::newRow("jdata array") << QStringList{"s=Xspbase.insert", b, "jdata=[]"} << "JSON对象";
    QTest::newRow("unknown member") << QStringList{"s=Xspbase.insert", b, "jdata={\"txt1\":\"a\",\"id;drop\":\"x\"}"}
                                    << "不支持的字段";
    QTest::newRow("note slot") << QStringList{"s=Xspbase.insert", b, "jdata={\"txt4\":\"1\"}"} << "txt4";
    QTest::newRow("object value") << QStringList{"s=Xspbase.insert", b, "jdata={\"txt1\":{}}"} << "文本";
    QTest::newRow("missing jdata") << QStringList{"s=Xspbase.insert", b} << "jdata";
    QTest::newRow("bad id") << QStringList{"s=Xspbase.getitem", b, "id=1 OR 1=1"} << "ID";
    // A book that does not exist and a book of another type are told apart: "nope" is refused as a
    // book, "sys" for not being a stock book.
    QTest::newRow("unknown book") << QStringList{"s=Xspbase.getlist", "fjzb=nope"} << "账套";
    QTest::newRow("ledger book") << QStringList{"s=Xspbase.getlist", "fjzb=sys"} << "库存账套";
    QTest::newRow("company kind") << QStringList{"s=Xcompany.getlist", b, "ftype=jzb"} << "类型";
    QTest::newRow("config slot") << QStringList{"s=Xzhangtao.mobupdate", b, "ftype=fpeople", "mdata={}"} << "配置类型";
    QTest::newRow("config not object") << QStringList{"s=Xzhangtao.mobupdate", b, "ftype=fkuset", "mdata=[1]"}
                                       << "JSON对象";
  }
  void badInput() {
    QFETCH(QStringList, params);
    QFETCH(QString, msgPart);
    const Json r = env.call(params);
    // Checked first, since the code and message below are read from members of this object.
    QVERIFY2(r.is_object(), "reply is an envelope");
    QVERIFY(CodeOf(r) != "200");
    QVERIFY2(MsgOf(r).contains(msgPart), qPrintable(MsgOf(r)));
  }

  void rightsAndMembership_data() {
    QTest::addColumn<QString>("sauth");
    QTest::addColumn<bool>("member");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("refusal");  // empty: allowed
    // The digits in sauth are the rights: 0 add, 1 edit, 2 delete, 4 import. Each refused row
    // holds all the others, so only the missing digit can be the cause; each allowed row holds
    // just the one it needs.
    QTest::newRow("add without 0") << "1,2,4" << true << "insert"
                                   << "【增加权限】";
    QTest::newRow("add with 0") << "0" << true << "insert"
                                << "";
    QTest::newRow("edit without 1") << "0,2,4" << true << "update"
                                    << "【修改权限】";
    QTest::newRow("edit with 1") << "1" << true << "update"
                                 << "";
    QTest::newRow("delete without 2") << "0,1,4" << true << "delete"
                                      << "【删除权限】";
    QTest::newRow("delete with 2") << "2" << true << "delete"
                                   << "";
    QTest::newRow("import without 4") << "0,1,2" << true << "impexcel"
                                      << "【导入权限】";
    QTest::newRow("import with 4") << "4" << true << "impexcel"
                                   << "";
    // All four rights do not replace membership of the book. The next row shows the reverse: a
    // member without any of these digits may still list.
    QTest::newRow("list as non-member") << "0,1,2,4" << false << "getlist"
                                        << "成员";
    QTest::newRow("list as member") << "x" << true << "getlist"
                                    << "";
    QTest::newRow("config as non-member") << "0,1,2,4" << false << "mobupdate"
                                          << "成员";
  }
  void rightsAndMembership() {
    QFETCH(QString, sauth);
    QFETCH(bool, member);
    QFETCH(QString, method);
    QFETCH(QString, refusal);
    // Static, so that it keeps counting over the data rows and each row gets a sub-user name of
    // its own.
    static int n = 0;
    const QString tok = env.subUserToken(QStringLiteral("sub%1").arg(++n), sauth, member);
    for (const QString family : {QStringLiteral("Xspbase"), QStringLiteral("Xcompany")}) {
      // The configuration method belongs to the book, not to a family, so one pass is enough.
      if (method == "mobupdate" && family == "Xcompany") continue;
      const bool products = family == "Xspbase";
      // The record is created without passing tok, so the sub-user's missing rights cannot stop
      // the setup. Update and delete then have a real id to work on, and a refusal cannot come
      // from an absent record.
      const QString id = products ? addProduct({{"txt1", "权限测试"}})
                                  : JsonValueAsText(env.call({"s=Xcompany.insert", "fjzb=" + env.kufjzb, "ftype=ck",
                                                              "jdata={\"f2\":\"权限公司\"}"})["data"],
                                                    "id");
      const QString rec = products ? "{\"txt1\":\"改名\"}" : "{\"f2\":\"改名\"}";
      QStringList p{"fjzb=" + env.kufjzb};
      if (!products) p << "ftype=ck";
      if (method == "insert")
        p << "s=" + family + ".insert"
          << "jdata=" + rec;
      // The company method is spelled "updata" in the protocol, unlike the product one, and the
      // spelling must be kept.
      if (method == "update") p << "s=" + family + (products ? ".update" : ".updata") << "id=" + id << "jdata=" + rec;
      if (method == "delete")
        p << "s=" + family + ".delete"
          << "id=" + id;
      // The import takes an array, so the single record is wrapped in brackets.
      if (method == "impexcel")
        p << "s=" + family + ".impexcel"
          << "binfo=[" + rec + "]";
      if (method == "getlist")
        p << "s=" + family + ".getlist"
          << "xlike=";
      // Assigns a new list instead of appending, because this call needs its own "ftype".
      if (method == "mobupdate")
        p = QStringList{"s=Xzhangtao.mobupdate", "fjzb=" + env.kufjzb, "ftype=fckmob", "mdata={}"};
      const Json r = env.call(p, tok);
      if (refusal.isEmpty()) {
        QVERIFY2(CodeOf(r) == "200", qPrintable(family + ": " + MsgOf(r)));
      } else {
        QVERIFY2(CodeOf(r) != "200", qPrintable(family));
        QVERIFY2(MsgOf(r).contains(refusal), qPrintable(MsgOf(r)));
      }
    }
  }

  // Nothing of another account is reachable, whatever id is sent.
  void otherAccount() {
    const QString id = addProduct({{"txt1", "本账户商品"}});
    const QString tok = otherAccountToken();
    QVERIFY(!tok.isEmpty());
    // These calls pair the other account's token with our book and, for products, a real id of
    // ours, so only the ownership check can refuse them.
    for (const QStringList& p :
         {QStringList{"s=Xspbase.getitem", "id=" + id, "fjzb=" + env.kufjzb},
          QStringList{"s=Xspbase.delete", "id=" + id, "fjzb=" + env.kufjzb},
          QStringList{"s=Xzhangtao.mobupdate", "fjzb=" + env.kufjzb, "ftype=fkuset", "mdata={}"}}) {
      const Json r = env.call(p, tok);
      QVERIFY(CodeOf(r) != "200");
    }
    // Their own book does not open our product either.
    const Json books = env.call({"s=Xzhangtao.getListload"}, tok);
    QString theirs;
    // Takes the fjzb of a book whose type is "ku"; if there were several, the last would win.
    for (const Json& b : books["data"]["list"])
      if (b.value("ftype", "") == "ku") theirs = toQ(b.value("fjzb", ""));
    QVERIFY(!theirs.isEmpty());
    QVERIFY(CodeOf(env.call({"s=Xspbase.getitem", "id=" + id, "fjzb=" + theirs}, tok)) != "200");
    // Read again as the owner: the product is still there, so the refused delete had no effect.
    QVERIFY(CodeOf(env.call({"s=Xspbase.getitem", "id=" + id, "fjzb=" + env.kufjzb})) == "200");
  }

  void importAllOrNothing() {
    const size_t before = products("").size();
    // The second name is a single space, which must count as blank. Messages number the rows from
    // 1, so index 1 is reported as "第2行".
    Json rows = Json::array({Json{{"txt1", "导入1"}, {"ckprice", "0"}, {"rkprice", "0"}}, Json{{"txt1", " "}}});
    Json r = env.call({"s=Xspbase.impexcel", "binfo=" + dumpJsonQ(rows), "fjzb=" + env.kufjzb});
    QVERIFY(CodeOf(r) != "200");
    QVERIFY2(MsgOf(r).contains("第2行"), qPrintable(MsgOf(r)));
    // The valid first row must not have been stored either. If it had been, the count would be
    // before + 1.
    QCOMPARE(products("").size(), before);
    rows[1]["txt1"] = "导入2";
    r = env.call({"s=Xspbase.impexcel", "binfo=" + dumpJsonQ(rows), "fjzb=" + env.kufjzb});
    QCOMPARE(CodeOf(r), QString("200"));
    // The type matters as well as the value: the product import message reads a numeric "ids" as 0
    // records.
    QVERIFY(r["data"]["ids"].is_string());
    QCOMPARE(r["data"]["ids"].get<std::string>(), std::string("2"));
    QCOMPARE(products("").size(), before + 2);
  }

  // Follows a supplier ("rk") through insert, list, merge and delete, with a customer ("ck")
  // beside it to show that the list filters by kind.
  void companiesByKind() {
    Json r = env.call({"s=Xcompany.insert", "fname=管理员", "fjzb=" + env.kufjzb, "ftype=rk",
                       "jdata=" + dumpJsonQ(Json{{"f2", "供应商甲"}, {"f5", "张三"}})});
    QCOMPARE(CodeOf(r), QString("200"));
    const QString id = JsonValueAsText(r["data"], "id");
    env.call({"s=Xcompany.insert", "fname=管理员", "fjzb=" + env.kufjzb, "ftype=ck", "jdata={\"f2\":\"客户乙\"}"});
    const Json rk = env.call({"s=Xcompany.getlist", "fjzb=" + env.kufjzb, "xlike=", "ftype=rk"})["data"]["list"];
    QStringList names;
    for (const Json& c : rk) names << toQ(c["f2"].get<std::string>());
    QVERIFY(names.contains("供应商甲"));
    QVERIFY(!names.contains("客户乙"));
    // Company ids are text in the list, whereas product ids are integers.
    QVERIFY(rk[0]["id"].is_string());
    QVERIFY(rk[0]["fuser"].get<std::string>() == env.suser.toStdString());
    // The merge keeps hidden slots and the writer.
    env.sql("UPDATE company SET f27 = '内部', f28 = 'N1', f9 = '地址' WHERE id = ?", {id.toLongLong()});
    // A member that is sent replaces the stored value even when empty, so "f5" is cleared. One
    // that is not sent stays, so "f9" keeps its address. The "fname=x" sent here must not change
    // "fuser".
    r = env.call({"s=Xcompany.updata", "fname=x", "fjzb=" + env.kufjzb, "ftype=rk", "id=" + id,
                  "jdata=" + dumpJsonQ(Json{{"f2", "供应商甲改"}, {"f5", ""}})});
    QCOMPARE(CodeOf(r), QString("200"));
    const Json item = env.call({"s=Xcompany.getitem", "id=" + id, "fjzb=" + env.kufjzb})["data"]["item"];
    QCOMPARE(item["f2"].get<std::string>(), std::string("供应商甲改"));
    QCOMPARE(item["f5"].get<std::string>(), std::string(""));
    QCOMPARE(item["f9"].get<std::string>(), std::string("地址"));
    QCOMPARE(item["f27"].get<std::string>(), std::string("内部"));
    QCOMPARE(item["fuser"].get<std::string>(), env.suser.toStdString());
    // The kind is read straight from the table, to show that the update left it unchanged.
    QCOMPARE(env.scalar("SELECT ftype FROM company WHERE id = ?", {id.toLongLong()}).toString(), QString("rk"));
    // Import: a blank name refuses the whole batch; "ids" always comes.
    r = env.call({"s=Xcompany.impexcel", "binfo=[{\"f2\":\"丙\"},{\"f5\":\"x\"}]", "fjzb=" + env.kufjzb, "ftype=ck"});
    QVERIFY(CodeOf(r) != "200");
    r = env.call({"s=Xcompany.impexcel", "binfo=[{\"f2\":\"丙\"},{\"f2\":\"丁\"}]", "fjzb=" + env.kufjzb, "ftype=ck"});
    QCOMPARE(CodeOf(r), QString("200"));
    QCOMPARE(JsonValueAsText(r["data"], "ids"), QString("2"));
    r = env.call({"s=Xcompany.delete", "id=" + id, "fjzb=" + env.kufjzb});
    QCOMPARE(CodeOf(r), QString("200"));
    QVERIFY(CodeOf(env.call({"s=Xcompany.getitem", "id=" + id, "fjzb=" + env.kufjzb})) != "200");
  }

  void configStoredAndLoaded() {
    // A copy, so changing the title below leaves the settings held in sysmain as they were.
    Json cfg = sysmain->fkuset;
    QVERIFY(cfg.is_object());
    cfg["stitles"][0]["title"] = "品名";
    const Json r = env.call({"s=Xzhangtao.mobupdate", "fjzb=" + env.kufjzb, "ftype=fkuset", "mdata=" + dumpJsonQ(cfg)});
    QCOMPARE(CodeOf(r), QString("200"));
    QVERIFY(r["ret"].is_number());
    const Json books = env.call({"s=Xzhangtao.getListload"});
    bool found = false;
    for (const Json& b : books["data"]["list"])
      if (toQ(b.value("fjzb", "")) == env.kufjzb) {
        // The configuration comes back as a string holding JSON and is compared as text, so member
        // order and formatting must survive storage too.
        QCOMPARE(QString::fromStdString(b["fkuset"].get<std::string>()), dumpJsonQ(cfg));
        found = true;
      }
    // Without this the test would pass even if the book were absent from the list, as the
    // comparison in the loop would never run.
    QVERIFY(found);
  }

  // Runs last: it logs the session into another service.
  void demoAccountHasProducts() {
    ServiceFixture demo;
    QVERIFY2(demo.start({"--demo", "--demo-user", "demostock1", "--demo-password", "demopass1"}),
             qPrintable(demo.error()));
    QString err;
    // After this login sysmain describes the demo account. The calls below therefore take the book
    // from sysmain->kufjzb and post directly, since env still holds the values of the first
    // service.
    QVERIFY2(LoginAs(demo, "demostock1", "demopass1", &err), qPrintable(err));
    xhttp::ResetDuplicateMemory();
    const Json p = ReplyJson(PostAndWait({"s=Xspbase.getlist", "xlike=螺栓", "fjzb=" + sysmain->kufjzb}));
    QCOMPARE(p["data"]["list"].size(), size_t(1));
    xhttp::ResetDuplicateMemory();
    const Json c = ReplyJson(PostAndWait({"s=Xcompany.getlist", "fjzb=" + sysmain->kufjzb, "xlike=", "ftype=ck"}));
    QCOMPARE(c["data"]["list"].size(), size_t(2));
  }
};

// Creates a Qt application object before the tests run, which the import tests do without.
QTEST_MAIN(TestStockService)
#include "tst_stock_service.moc"
