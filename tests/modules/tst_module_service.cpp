// Xmoban.* and Xdanone.* through the real client against the local service.
#include <QtTest>

#include "module_env.h"

class TstModuleService : public QObject {
  Q_OBJECT
  ModuleEnv env;
  QString subTok;    // a sub-user with rights 0 and 1 only
  QString otherTok;  // an administrator of another account

  // A null f2 is left out of the object, so a bill can lack the slot altogether; an empty f2 would
  // be sent as empty text.
  Json bill(const QString& f1, const QString& f2 = QString()) {
    Json j = Json::object();
    j["f1"] = toStd(f1);
    if (!f2.isNull()) j["f2"] = toStd(f2);
    return j;
  }

 private slots:
  void initTestCase() {
    QString err;
    QVERIFY2(env.start(QStringLiteral("modadmin01"), &err), qPrintable(err));
    // Rights 0 and 1 lack the 4 that danexcel wants and the 99 that insertmob wants, which later
    // tests use to get refusals.
    QVERIFY(env.newUser(QStringLiteral("modsub0001"), QStringLiteral("subpass01"), QStringLiteral("0,1")) > 0);
    subTok = env.loginToken(QStringLiteral("modsub0001"), QStringLiteral("subpass01"));
    QVERIFY(!subTok.isEmpty());
    otherTok = env.otherAccount(QStringLiteral("modother01"));
    QVERIFY(!otherTok.isEmpty());
  }

  void listAndRead() {
    // f2 stands before f1 so that the getmob check below fails if storing or reading sorts the
    // members.
    const QString id = env.newModule(QStringLiteral("回访单"), QStringLiteral("one"), QString(),
                                     QStringLiteral(R"({"f2":{"caption":"单号"},"f1":{"caption":"日期"}})"));
    Json r = env.call({"s=Xmoban.getlist"});
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    // The checks in the loop run for the new module alone, so without this flag a list that lacks
    // it would pass.
    bool found = false;
    for (const Json& it : r["data"]["items"])
      if (toQ(it.value("mjzb", "")) == id) {
        found = true;
        QCOMPARE(toQ(it["musers"].get<std::string>()), env.suser + ",");
        QCOMPARE(QString::fromStdString(it.begin().key()), QStringLiteral("mjzb"));
      }
    QVERIFY(found);
    QStringList users;
    for (const Json& u : r["data"]["users"]) users << toQ(u["suser"].get<std::string>());
    QVERIFY(users.contains(QStringLiteral("modsub0001")));
    // The other account sees nothing of it.
    r = env.call({"s=Xmoban.getlist"}, otherTok);
    for (const Json& it : r["data"]["items"]) QVERIFY(toQ(it.value("mjzb", "")) != id);

    r = env.call({"s=Xmoban.getmob", "mjzb=" + id});
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    QVERIFY(r["data"]["mjson"].is_object());
    QCOMPARE(dumpJsonQ(r["data"]["mjson"]), QStringLiteral(R"({"f2":{"caption":"单号"},"f1":{"caption":"日期"}})"));
    QVERIFY(r["data"]["mprint"].is_string());
    QCOMPARE(r["data"]["mwidth"].get<int>(), 980);
    // Not a member: refused; another account: refused.
    QVERIFY(CodeOf(env.call({"s=Xmoban.getmob", "mjzb=" + id}, subTok)) != "200");
    QVERIFY(CodeOf(env.call({"s=Xmoban.getmob", "mjzb=" + id}, otherTok)) != "200");
    QVERIFY(CodeOf(env.call({"s=Xmoban.getmob", "mjzb=nosuch"})) != "200");
  }

  // A sub-user gets only the modules he is a member of, and of their
  // member lists only his own name; the administrator gets every module.
  void listOnlyMemberModules() {
    const QString mine =
        env.newModule(QStringLiteral("成员的"), QStringLiteral("one"), QStringLiteral("modadmin01,modsub0001,zhang,"));
    // modsub00012 begins with modsub0001, so a plain substring search in musers would wrongly list
    // this module for the sub-user.
    const QString notMine =
        env.newModule(QStringLiteral("别人的"), QStringLiteral("one"), QStringLiteral("modadmin01,modsub00012,"));
    QStringList seen;
    Json r = env.call({"s=Xmoban.getlist"}, subTok);
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    for (const Json& it : r["data"]["items"]) {
      seen << toQ(it.value("mjzb", ""));
      QCOMPARE(toQ(it.value("musers", "")), QStringLiteral("modsub0001,"));
    }
    QVERIFY(seen.contains(mine));
    QVERIFY(!seen.contains(notMine));
    seen.clear();
    r = env.call({"s=Xmoban.getlist"});
    for (const Json& it : r["data"]["items"]) {
      seen << toQ(it.value("mjzb", ""));
      if (toQ(it.value("mjzb", "")) == notMine)
        QCOMPARE(toQ(it.value("musers", "")), QStringLiteral("modadmin01,modsub00012,"));
    }
    QVERIFY(seen.contains(mine) && seen.contains(notMine));
  }

  void brokenLayoutReadsAsObject() {
    // The stored text is cut off and cannot be parsed; the reply must still carry an empty object,
    // so readers can look up slots without checking first.
    const QString id = env.newModule(QStringLiteral("坏"), QStringLiteral("one"), QString(), QStringLiteral("[1,2"));
    const Json r = env.call({"s=Xmoban.getmob", "mjzb=" + id});
    QVERIFY(r["data"]["mjson"].is_object());
    QVERIFY(r["data"]["mjson"].empty());
    // No layout is passed for this module of kind two, yet the reply must hold a txt21 entry with
    // a numeric gorder and an mselect that is an object with farr.
    const QString two = env.newModule(QStringLiteral("双"), QStringLiteral("two"));
    const Json t = env.call({"s=Xmoban.getmob", "mjzb=" + two});
    QCOMPARE(t["data"]["mjson"]["txt21"]["gorder"].get<int>(), 20);
    QVERIFY(t["data"]["mselect"]["farr"].is_array());
  }

  void updateMob() {
    // modsub0001 starts as the module's administrator. The save below hands that role to
    // modadmin01, which is what the last check relies on.
    const QString id = env.newModule(QStringLiteral("改"), QStringLiteral("one"), QStringLiteral("modsub0001,"),
                                     QStringLiteral("{}"), QStringLiteral("modsub0001"));
    const QString layout = QStringLiteral(R"({"f3":{"name":"f3","caption":"客户","visible":true},"f1":{"name":"f1"}})");
    // This list serves three times: as the good save, as the base of each bad case, and unchanged
    // in the sub-user's attempt.
    QStringList p{"s=Xmoban.updatemob",
                  "mjzb=" + id,
                  "mtitle= 新名 ",
                  "mclass=服务",
                  "madmin=modadmin01",
                  "mbtn=开",
                  "musers=modsub0001,nobody99,",
                  "fname=假名",
                  "mwidth=900",
                  "mheight=700",
                  "gmheight=0",
                  "mjson=" + layout};
    Json r = env.call(p);
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    r = env.call({"s=Xmoban.getmob", "mjzb=" + id});
    QCOMPARE(toQ(r["data"]["mtitle"].get<std::string>()), QStringLiteral("新名"));
    QCOMPARE(dumpJsonQ(r["data"]["mjson"]), layout);
    // Unknown names dropped, the administrator appended.
    QCOMPARE(toQ(r["data"]["musers"].get<std::string>()), QStringLiteral("modsub0001,modadmin01,"));
    QCOMPARE(r["data"]["mwidth"].get<int>(), 900);

    struct Bad {
      QString key, value, what;
    };
    const QList<Bad> bad{{"mjson", "[]", "mjson"},
                         {"mjson", "{", "mjson"},
                         {"mtitle", "  ", "模块名称"},
                         {"madmin", "nobody99", "负责人"}};
    for (const Bad& b : bad) {
      // Each case starts from a fresh copy of p, so one line is wrong at a time and the message
      // must point at that one.
      QStringList q = p;
      for (QString& line : q)
        if (line.startsWith(b.key + "=")) line = b.key + "=" + b.value;
      r = env.call(q);
      QVERIFY2(CodeOf(r) != "200", qPrintable(b.key));
      QVERIFY2(MsgOf(r).contains(b.what), qPrintable(MsgOf(r)));
    }
    // The sub-user is a member but not the administrator any more.
    r = env.call(p, subTok);
    QVERIFY(CodeOf(r) != "200");
    QVERIFY(MsgOf(r).contains(QStringLiteral("模块管理员")));
  }

  void updatePrint() {
    const QString id = env.newModule(QStringLiteral("印"));
    // updateprint takes the module id as fjzb, while getmob takes it as mjzb.
    QCOMPARE(CodeOf(env.call({"s=Xmoban.updateprint", "fjzb=" + id, "mprint={\"v\":1}"})), QStringLiteral("200"));
    QCOMPARE(toQ(env.call({"s=Xmoban.getmob", "mjzb=" + id})["data"]["mprint"].get<std::string>()),
             QStringLiteral("{\"v\":1}"));
    QCOMPARE(CodeOf(env.call({"s=Xmoban.updateprint", "fjzb=" + id, "mprint="})), QStringLiteral("200"));
    QCOMPARE(toQ(env.call({"s=Xmoban.getmob", "mjzb=" + id})["data"]["mprint"].get<std::string>()), QString());
    QVERIFY(CodeOf(env.call({"s=Xmoban.updateprint", "fjzb=" + id, "mprint=x"}, otherTok)) != "200");
  }

  void insertAndDelete() {
    const QString id = env.newModule(QStringLiteral("原"), QStringLiteral("one"), QString(),
                                     QStringLiteral(R"({"f1":{"caption":"日"}})"));
    // rtype asks for two although the original is one, to show that the copy ignores it. radmin is
    // not in rusers, so the new administrator must be added to the member list.
    Json r = env.call({"s=Xmoban.insertmob", "rtitle= 复制的 ", "rclass=类", "radmin=modsub0001", "rtype=two",
                       "rold=" + id, "rusers=modadmin01,"});
    QCOMPARE(CodeOf(r), QStringLiteral("200"));
    QCOMPARE(MsgOf(r), QStringLiteral("add"));
    const QString copy = toQ(r["data"]["item"]["xjzb"].get<std::string>());
    QCOMPARE(toQ(r["data"]["item"]["xtype"].get<std::string>()), QStringLiteral("one"));  // kind of the original
    r = env.call({"s=Xmoban.getmob", "mjzb=" + copy});
    QCOMPARE(toQ(r["data"]["musers"].get<std::string>()), QStringLiteral("modadmin01,modsub0001,"));
    QCOMPARE(dumpJsonQ(r["data"]["mjson"]), QStringLiteral(R"({"f1":{"caption":"日"}})"));
    // Without "99", from another account's private module, or blank: refused.
    QVERIFY(CodeOf(env.call({"s=Xmoban.insertmob", "rtitle=x", "rold=" + id}, subTok)) != "200");
    // This login is an administrator too; what stops it is that the module is not published.
    // publishing() makes the same kind of request succeed after setpublic.
    QVERIFY(CodeOf(env.call({"s=Xmoban.insertmob", "rtitle=x", "rold=" + id}, otherTok)) != "200");
    QVERIFY(CodeOf(env.call({"s=Xmoban.insertmob", "rtitle= ", "rold=" + id})) != "200");

    // Deleting needs the real password; bills go with the module.
    QCOMPARE(CodeOf(env.call({"s=Xdanone.daninsert", "fjzb=" + copy, "id=0", "isprint=no",
                              "jdataf=" + dumpJsonQ(bill("2024-01-02"))})),
             QStringLiteral("200"));
    // The bill must exist first, or the count of 0 after the deletion would prove nothing.
    QCOMPARE(env.billCount(copy), 1);
    r = env.call({"s=Xmoban.deletemob", "id=" + copy, "pwd=wrongpass"});
    QVERIFY(CodeOf(r) != "200");
    QCOMPARE(MsgOf(r), QStringLiteral("管理员密码不正确！"));
    // The sub-user is this copy's own administrator and sends the right password, and is still
    // refused: deleting needs more than the module role.
    QVERIFY(CodeOf(env.call({"s=Xmoban.deletemob", "id=" + copy, "pwd=" + env.password}, subTok)) != "200");
    r = env.call({"s=Xmoban.deletemob", "id=" + copy, "pwd=" + env.password});
    QCOMPARE(MsgOf(r), QStringLiteral("del"));
    QCOMPARE(toQ(r["data"]["id"].get<std::string>()), copy);
    QCOMPARE(env.billCount(copy), 0);
    QVERIFY(CodeOf(env.call({"s=Xmoban.getmob", "mjzb=" + copy})) != "200");
  }

  void publishing() {
    const QString id = env.newModule(QStringLiteral("公"));
    // Not the publisher account and no "88": refused, forged "u" or not.
    QVERIFY(CodeOf(env.call({"s=Xmoban.getsetinfo", "id=" + id})) != "200");
    QVERIFY(CodeOf(env.call({"s=Xmoban.setpublic", "id=" + id, "xtype=set", "u=kelvo274", "url=", "mother=x"})) !=
            "200");
    // The right is written straight into the database, and a new login follows so that the token
    // in use was issued with 88 in place.
    env.sql(QStringLiteral("UPDATE users SET sauth = sauth || ',88' WHERE suser = ?"), {env.suser});
    const QString tok = env.loginToken(env.suser, env.password);
    QVERIFY(CodeOf(env.call({"s=Xmoban.setpublic", "id=" + id, "xtype=set", "u=" + env.suser, "url=javascript:alert(1)",
                             "mother=x"},
                            tok)) != "200");
    QVERIFY(CodeOf(env.call({"s=Xmoban.setpublic", "id=" + id, "xtype=set", "u=someoneelse", "url=", "mother=x"},
                            tok)) != "200");
    // The password is checked as by the other administrator methods.
    for (const QString& pwd : {QString(), QStringLiteral("wrongpass1")})
      QCOMPARE(MsgOf(env.call({"s=Xmoban.setpublic", "id=" + id, "xtype=set", "u=" + env.suser, "pwd=" + pwd,
                               "url=https://example.com/m", "mother=x"},
                              tok)),
               QStringLiteral("管理员密码不正确！"));
    // The accepted request has the caller's own name in u, the real password and an https address
    // together, and its mother text may contain line breaks.
    Json r = env.call({"s=Xmoban.setpublic", "id=" + id, "xtype=set", "u=" + env.suser, "pwd=" + env.password,
                       "url=https://example.com/m", "mother=介绍\r\n两行"},
                      tok);
    QCOMPARE(MsgOf(r), QStringLiteral("pub"));
    r = env.call({"s=Xmoban.getsetinfo", "id=" + id}, tok);
    QCOMPARE(toQ(r["data"]["murl"].get<std::string>()), QStringLiteral("https://example.com/m"));
    // Published: another account's administrator may copy it.
    r = env.call({"s=Xmoban.insertmob", "rtitle=拿来", "rold=" + id}, otherTok);
    QCOMPARE(MsgOf(r), QStringLiteral("add"));
  }

  void billsInsertUpdate() {
    const QString id =
        env.newModule(QStringLiteral("单"), QStringLiteral("one"), QStringLiteral("modadmin01,modsub0001,"));
    Json j = bill("2024-3-5", QStringLiteral("A-1"));
    j["f28"] = "x\r\ny\r\n";
    Json r = env.call(
        {"s=Xdanone.daninsert", "fjzb=" + id, "id=0", "isprint=yes", "fname=假的", "jdataf=" + dumpJsonQ(j)}, subTok);
    QCOMPARE(MsgOf(r), QStringLiteral("addok"));
    QCOMPARE(toQ(r["data"]["isprint"].get<std::string>()), QStringLiteral("yes"));
    const QString fno = toQ(r["data"]["fno"].get<std::string>());
    // The date was sent as 2024-3-5 and is stored with zeros filled in.
    QCOMPARE(env.billValue(id, "f1"), QStringLiteral("2024-03-05"));
    QCOMPARE(env.billValue(id, "fuser"), QStringLiteral("modsub0001"));
    QCOMPARE(env.billValue(id, "fname"), QStringLiteral("modsub0001"));  // from the token, not "fname"
    QCOMPARE(env.billValue(id, "f28"), QStringLiteral("x\r\ny\r\n"));
    // Bad input.
    const QStringList badData{R"({"f1":""})",
                              R"({"f1":"2024-02-30"})",
                              R"({"f1":"2024-01-01","f29":"x"})",
                              R"({"f1":"2024-01-01","fuser":"x"})",
                              R"([1])",
                              "{"};
    for (const QString& b : badData)
      QVERIFY2(CodeOf(env.call({"s=Xdanone.daninsert", "fjzb=" + id, "id=0", "isprint=no", "jdataf=" + b})) != "200",
               qPrintable(b));
    QCOMPARE(env.billCount(id), 1);
    // Update: owner rule; the admin may; other slots replaced.
    r = env.call({"s=Xdanone.danupdate", "fjzb=" + id, "id=" + fno, "isprint=no",
                  "jdataf=" + dumpJsonQ(bill("2024-03-06", "B"))});
    QCOMPARE(MsgOf(r), QStringLiteral("editok"));
    QCOMPARE(env.billValue(id, "f2"), QStringLiteral("B"));
    QCOMPARE(env.billValue(id, "f28"), QString());
    QCOMPARE(env.billValue(id, "fuser"), QStringLiteral("modsub0001"));
    // A second bill, owned by the administrator, gives the sub-user something he may not edit
    // although he is a member of the module.
    const QString adminFno = toQ(env.call({"s=Xdanone.daninsert", "fjzb=" + id, "id=0", "isprint=no",
                                           "jdataf=" + dumpJsonQ(bill("2024-03-07", "C"))})["data"]["fno"]
                                     .get<std::string>());
    r = env.call({"s=Xdanone.danupdate", "fjzb=" + id, "id=" + adminFno, "isprint=no",
                  "jdataf=" + dumpJsonQ(bill("2024-03-07", "D"))},
                 subTok);
    QVERIFY(CodeOf(r) != "200");
    QCOMPARE(env.billValue(id, "f2", 1), QStringLiteral("C"));
    QVERIFY(CodeOf(env.call({"s=Xdanone.danupdate", "fjzb=" + id, "id=99999", "isprint=no",
                             "jdataf=" + dumpJsonQ(bill("2024-03-07"))})) != "200");
    // Another account cannot write into the module.
    QVERIFY(CodeOf(env.call(
                {"s=Xdanone.daninsert", "fjzb=" + id, "id=0", "isprint=no", "jdataf=" + dumpJsonQ(bill("2024-03-07"))},
                otherTok)) != "200");
  }

  void quickInput() {
    const QString id = env.newModule(QStringLiteral("快"));
    auto add = [&](const QString& f2, const QString& f5, const QString& f7) {
      Json j = bill("2024-01-01", f2);
      j["f5"] = toStd(f5);
      j["f7"] = toStd(f7);
      return CodeOf(env.call({"s=Xdanone.daninsert", "fjzb=" + id, "id=0", "isprint=no", "jdataf=" + dumpJsonQ(j)}));
    };
    QCOMPARE(add("甲", "50%折扣", "x"), QStringLiteral("200"));
    QCOMPARE(add("乙", "5折", "y"), QStringLiteral("200"));
    QCOMPARE(add("乙", "5折", "y"), QStringLiteral("200"));
    QCOMPARE(add("丙", "", "z"), QStringLiteral("200"));
    // Taken as a wildcard, % would match both 50%折扣 and 5折 and give two items; as plain text it
    // matches just the first.
    Json r = env.call({"s=Xdanone.getquitdanf", "fjzb=" + id, "xkey=f5^f2^f7", "xlike=%"});
    QCOMPARE(toQ(r["data"]["xkey"].get<std::string>()), QStringLiteral("f5^f2^f7"));
    QCOMPARE(int(r["data"]["items"].size()), 1);  // "%" is literal
    QCOMPARE(dumpJsonQ(r["data"]["items"][0]), QStringLiteral(R"({"f5":"50%折扣","f2":"甲","f7":"x"})"));
    r = env.call({"s=Xdanone.getquitdanf", "fjzb=" + id, "xkey=f5^f2", "xlike="});
    // Of four bills, the two equal ones count once and the one with an empty f5 is dropped: 4 - 1
    // - 1 = 2.
    QCOMPARE(int(r["data"]["items"].size()), 2);  // distinct, empty first slot left out
    QCOMPARE(toQ(r["data"]["items"][0]["f5"].get<std::string>()), QStringLiteral("5折"));  // newest first
    // A slot past f28, a name with extra text, a real column that is not a slot, and nothing at
    // all are refused: xkey may hold slot names alone.
    for (const QString& bad :
         {QStringLiteral("f29"), QStringLiteral("f1;drop"), QStringLiteral("fname"), QStringLiteral("")})
      QVERIFY2(CodeOf(env.call({"s=Xdanone.getquitdanf", "fjzb=" + id, "xkey=" + bad, "xlike="})) != "200",
               qPrintable(bad));
  }

  void excelBatches() {
    const QString id = env.newModule(QStringLiteral("导"));
    // Every row carries its own module id, since danexcel gets none as a parameter; f2 holds the
    // row index, so the rows differ.
    auto rows = [&](int n, const QString& date = QStringLiteral("2024-01-01")) {
      Json a = Json::array();
      for (int i = 0; i < n; ++i)
        a.push_back(Json{{"f1", toStd(date)}, {"f2", std::to_string(i)}, {"fjzb", toStd(id)}, {"fname", "x"}});
      return dumpJsonQ(a);
    };
    Json r = env.call({"s=Xdanone.danexcel", "jdata=" + rows(50), "page=50"});
    QCOMPARE(MsgOf(r), QStringLiteral("addok"));
    QCOMPARE(JsonValueAsText(r["data"], "page"), QStringLiteral("50"));
    QCOMPARE(env.billCount(id), 50);
    // Too many, a bad date, no right "4", an unknown slot: nothing stored.
    QVERIFY(CodeOf(env.call({"s=Xdanone.danexcel", "jdata=" + rows(51), "page=100"})) != "200");
    // danexcel is stricter than daninsert about dates: 2024-3-5 was padded there, while 2024-8-1
    // is refused here. The message counts rows from 1.
    r = env.call({"s=Xdanone.danexcel", "jdata=" + rows(3, QStringLiteral("2024-8-1")), "page=100"});
    QVERIFY(CodeOf(r) != "200");
    QVERIFY(MsgOf(r).contains(QStringLiteral("第1行")));
    QVERIFY(CodeOf(env.call({"s=Xdanone.danexcel", "jdata=" + rows(1), "page=100"}, subTok)) != "200");
    QVERIFY(CodeOf(env.call({"s=Xdanone.danexcel",
                             "jdata=[{\"f1\":\"2024-01-01\",\"f30\":\"\",\"fjzb\":\"" + id + "\"}]", "page=100"})) !=
            "200");
    QVERIFY(CodeOf(env.call({"s=Xdanone.danexcel", "jdata=" + rows(1), "page=100"}, otherTok)) != "200");
    // Still 50: not even the first 50 rows of the batch of 51 were kept.
    QCOMPARE(env.billCount(id), 50);
  }

  void demoModuleSeeded() {
    // This service is separate from the one in env, so its list can be counted: exactly the one
    // seeded module.
    ServiceFixture demo;
    QVERIFY2(demo.start({"--demo", "--demo-user", "demomod01", "--demo-password", "demopass01"}),
             qPrintable(demo.error()));
    QString err;
    QVERIFY2(LoginAs(demo, QStringLiteral("demomod01"), QStringLiteral("demopass01"), &err), qPrintable(err));
    const QString tok = sysmain->token;
    // env.call belongs to the other service, so the token and the time stamp are added by hand
    // here.
    Json r = ReplyJson(PostAndWait({"s=Xmoban.getlist", "token=" + tok, "t=" + ApiTimestamp()}));
    QCOMPARE(int(r["data"]["items"].size()), 1);
    const QString id = toQ(r["data"]["items"][0]["mjzb"].get<std::string>());
    QCOMPARE(toQ(r["data"]["items"][0]["mtype"].get<std::string>()), QStringLiteral("one"));
    r = ReplyJson(PostAndWait({"s=Xmoban.getmob", "mjzb=" + id, "token=" + tok, "t=" + ApiTimestamp()}));
    QCOMPARE(int(r["data"]["mjson"].size()), 28);
    // more joins slot names with ^, the same form getquitdanf takes as xkey.
    QCOMPARE(toQ(r["data"]["mjson"]["f3"]["more"].get<std::string>()), QStringLiteral("f3^f4^f5"));
    // LoginAs pointed sysmain at the demo service, whose fixture ends with this function. Both
    // values are put back so later requests reach the service in env again.
    sysmain->apiurl = env.svc.url();
    sysmain->token = env.token;
  }
};

QTEST_MAIN(TstModuleService)
#include "tst_module_service.moc"
