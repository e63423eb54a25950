// The account-set and sub-user methods of the local service, through the
// real client: rights, the account boundary, the password on delete, and a
// delete that takes the set's records with it.
#include <QtTest>

#include "accounts_env.h"
#include "test_database.h"

// Sends requests to one running service as two administrators of separate accounts and as
// sub-users, then checks the reply code and reads the stored state back through list calls or
// plain SQL. Qt Test runs the slots in the order they stand here, and each slot with a "_data"
// partner once per row. The service, its database and env are shared by the whole run. Sets and
// users made by one slot mostly stay for the next, so login names must not repeat, and some
// expectations hold only because of the slot order.
class TestAccountsService : public QObject {
  Q_OBJECT
  AccountsEnv env;
  // Filled once in initTestCase. Passing it as the last argument of env.call or env.setById sends
  // the same request from outside the first account.
  QString otherToken;  // administrator of a second account

  // The table name is pasted into the statement because a placeholder can stand only for a value,
  // so pass literals here. The count covers all accounts: an id that also has rows in the second
  // account needs its own query with account_id.
  qint64 count(const QString& table, const QString& fjzb) {
    return env.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE fjzb = ?").arg(table), {fjzb}).toLongLong();
  }

 private Q_SLOTS:
  // Runs once before the other slots; if a check fails here, Qt Test runs none of them. The
  // service has to be up before the second account can be made.
  void initTestCase() {
    QString err;
    QVERIFY2(env.start(QStringLiteral("setadmin01"), &err), qPrintable(err));
    otherToken = env.otherAccount(QStringLiteral("otheradm01"));
    QVERIFY(!otherToken.isEmpty());
  }
  // Qt Test calls this before every slot and again before every data row, so what the client
  // remembers from one row does not reach the next.
  void init() { xhttp::ResetDuplicateMemory(); }

  void listShowsOnlyTheAccountsSets() {
    const Json mine = env.sets();
    // No slot has made a set yet, so these two or more sets come with the account itself.
    QVERIFY(mine.size() >= 2);
    for (const Json& s : mine) {
      QVERIFY(s.contains("fpeople"));
      // The empty default turns a missing "ftype" into a failed check on the next line.
      const QString kind = toQ(s.value("ftype", ""));
      QVERIFY(kind == "jzb" || kind == "ku");
    }
    const QString id = env.newSet("只属于我", "ku");
    QVERIFY(!id.isEmpty());
    QVERIFY(!env.setById(id).is_null());
    // The id is looked up with both tokens: finding it as the owner first shows that the null here
    // comes from the account boundary and not from a failed insert.
    QVERIFY(env.setById(id, otherToken).is_null());
    // The other account can neither see nor touch it.
    Json r = env.call({"s=Xzhangtao.getDetail", "fjzb=" + id}, otherToken);
    // A foreign set answers 404, as an unknown id does. The 403 is kept for a sub-user inside the
    // account, see subUserRightsAndMembership.
    QCOMPARE(CodeOf(r), QString("404"));
    r = env.call({"s=Xzhangtao.update", "fjzb=" + id, "fname=抢走", "fpeople="}, otherToken);
    QCOMPARE(CodeOf(r), QString("404"));
    r = env.call({"s=Xzhangtao.delete", "fjzb=" + id, "ftype=ku", "pwd=" + env.password}, otherToken);
    QCOMPARE(CodeOf(r), QString("404"));
    // Read back as the owner, because a 404 alone would not prove that the rename and the delete
    // changed nothing.
    QCOMPARE(toQ(env.setById(id)["fname"].get<std::string>()), QString("只属于我"));
  }

  void insertChecksItsInput_data() {
    QTest::addColumn<QString>("fname");
    QTest::addColumn<QString>("ftype");
    QTest::addColumn<QString>("code");
    // Outer and inner blanks are both part of this name and must come back unchanged.
    QTest::newRow("ledger") << "  记账 二 "
                            << "jzb"
                            << "200";
    QTest::newRow("stock") << "库存二"
                           << "ku"
                           << "200";
    // Blanks alone count as no name, although blanks around a real name are stored.
    QTest::newRow("blank name") << "   "
                                << "jzb"
                                << "400";
    QTest::newRow("other kind") << "模块"
                                << "mob"
                                << "400";
    QTest::newRow("no kind") << "无类型"
                             << ""
                             << "400";
    // 61 copies of one character, which make 183 bytes in UTF-8.
    QTest::newRow("too long") << QString(61, QChar(u'长')) << "jzb"
                              << "400";
  }
  void insertChecksItsInput() {
    QFETCH(QString, fname);
    QFETCH(QString, ftype);
    QFETCH(QString, code);
    // The member list is tidied on the way in: the blank before "ann" and the empty last entry go,
    // one closing comma stays, so "tom, ann,," is stored as "tom,ann,".
    const Json r = env.call({"s=Xzhangtao.insert", "fname=" + fname, "ftype=" + ftype, "fpeople=tom, ann,,"});
    QCOMPARE(CodeOf(r), code);
    // A refused insert has no new set to look up, so those rows end here.
    if (code != "200") return;
    const Json set = env.setById(JsonValueAsText(r["data"], "fjzb"));
    QCOMPARE(toQ(set["fname"].get<std::string>()), fname);  // kept as typed
    QCOMPARE(toQ(set["ftype"].get<std::string>()), ftype);
    QCOMPARE(toQ(set["fpeople"].get<std::string>()), QString("tom,ann,"));
    // A new set comes with the configuration of its kind.
    const Json d = env.call({"s=Xzhangtao.getDetail", "fjzb=" + toQ(set["fjzb"].get<std::string>())});
    // Each kind keeps its configuration under its own key: "ku" in fkuset, "jzb" in fjzbset.
    const std::string slot = ftype == "ku" ? "fkuset" : "fjzbset";
    // The configuration is JSON text inside the JSON reply, hence the second parse. Text that is
    // not JSON throws and fails the row too.
    QVERIFY(Json::parse(d["data"]["item"][slot].get<std::string>()).is_object());
  }

  void updateKeepsKindAndConfig() {
    const QString id = env.newSet("改名前", "ku", "amy,");
    // Taken before the update, so that the configuration can be compared as a whole afterwards.
    const Json before = env.call({"s=Xzhangtao.getDetail", "fjzb=" + id})["data"]["item"];
    // The request asks for kind "jzb" on a "ku" set. The update still answers 200 and leaves the
    // kind as it was.
    Json r = env.call({"s=Xzhangtao.update", "fjzb=" + id, "fname= 改名后 ", "fpeople=bob,amy,", "ftype=jzb"});
    QCOMPARE(CodeOf(r), QString("200"));
    Json after = env.call({"s=Xzhangtao.getDetail", "fjzb=" + id})["data"]["item"];
    QCOMPARE(toQ(after["fname"].get<std::string>()), QString(" 改名后 "));
    QCOMPARE(toQ(after["ftype"].get<std::string>()), QString("ku"));
    QCOMPARE(after["fkuset"], before["fkuset"]);
    // The members are replaced, not merged, and keep the order they were sent in.
    QCOMPARE(toQ(after["fpeople"].get<std::string>()), QString("bob,amy,"));
    // Without "fpeople" the members stay.
    r = env.call({"s=Xzhangtao.update", "fjzb=" + id, "fname=又改"});
    QCOMPARE(CodeOf(r), QString("200"));
    QCOMPARE(toQ(env.setById(id)["fpeople"].get<std::string>()), QString("bob,amy,"));
    // No id, an unknown id, a blank name.
    QCOMPARE(CodeOf(env.call({"s=Xzhangtao.update", "fjzb=", "fname=x", "fpeople="})), QString("400"));
    // An id that is sent but not found gives 404, while an empty id is a bad request and gives
    // 400.
    QCOMPARE(CodeOf(env.call({"s=Xzhangtao.update", "fjzb=nosuch", "fname=x", "fpeople="})), QString("404"));
    QCOMPARE(CodeOf(env.call({"s=Xzhangtao.update", "fjzb=" + id, "fname= ", "fpeople="})), QString("400"));
  }

  void subUserRightsAndMembership() {
    // Membership goes by login name in the comma list, so member01 can be entered before that user
    // exists.
    const QString id = env.newSet("成员账套", "ku", "member01,");
    const QString other = env.newSet("别人的账套", "ku", "someone,");
    QVERIFY(env.newUser("member01", "pass1234") > 0);
    const QString sub = env.loginToken("member01", "pass1234");
    QVERIFY(!sub.isEmpty());
    // Sees every set of the account, may open only its own.
    QVERIFY(!env.setById(other, sub).is_null());
    QCOMPARE(CodeOf(env.call({"s=Xzhangtao.getDetail", "fjzb=" + id}, sub)), QString("200"));
    // The set is visible in the list, yet opening it is refused: listing and opening follow
    // different rules.
    Json r = env.call({"s=Xzhangtao.getDetail", "fjzb=" + other}, sub);
    QCOMPARE(CodeOf(r), QString("403"));
    QCOMPARE(MsgOf(r), QString("你没有该账套的操作权限，请联系你的管理员分配套餐"));
    // Administrator-only methods, whatever "suser" says.
    const QString adminOnly = "【该功能仅限管理员操作】，请联系您的账本管理员。";
    // Each call carries the sub-user's token. Some name the administrator in "suser" or "u", which
    // must not lend them any rights, and the delete sends the sub-user's own valid password. One
    // method is spelled "xkuser" in lower case, so the refusal must not depend on that spelling.
    const QList<QStringList> calls{{"s=Xzhangtao.insert", "fname=偷建", "ftype=ku", "fpeople=", "suser=" + env.suser},
                                   {"s=Xzhangtao.update", "fjzb=" + id, "fname=偷改", "fpeople=", "suser=" + env.suser},
                                   {"s=Xzhangtao.delete", "fjzb=" + id, "ftype=ku", "pwd=pass1234"},
                                   {"s=xkuser.getusers"},
                                   {"s=Xkuser.getauths", "qd=pc32"},
                                   {"s=Xkuser.useradd", "sid=0", "u=sneaky01", "a=x", "n=x", "p=pass1234"},
                                   {"s=Xkuser.useredit", "sid=1", "u=" + env.suser, "a=x", "n=x", "p=pass1234"},
                                   {"s=Xkuser.userdelete", "u=member01"}};
    for (const QStringList& c : calls) {
      r = env.call(c, sub);
      QCOMPARE(CodeOf(r), QString("403"));
      QCOMPARE(MsgOf(r), adminOnly);
    }
    // The old name, read as the administrator, shows that neither the update nor the delete went
    // through.
    QCOMPARE(toQ(env.setById(id)["fname"].get<std::string>()), QString("成员账套"));
  }

  // The rows write the password out as secret123, so they test what they say only while
  // env.password has that value.
  void deleteNeedsThePassword_data() {
    QTest::addColumn<QString>("pwd");
    QTest::addColumn<QString>("ftype");
    QTest::addColumn<QString>("code");
    QTest::newRow("empty") << ""
                           << "ku"
                           << "403";
    QTest::newRow("blanks") << "   "
                            << "ku"
                            << "403";
    // Differs from the password in the last digit only.
    QTest::newRow("wrong") << "secret124"
                           << "ku"
                           << "403";
    // The MD5 hex digest of the right password must not be taken in place of the password.
    QTest::newRow("digest") << QString::fromLatin1(
                                   QCryptographicHash::hash("secret123", QCryptographicHash::Md5).toHex())
                            << "ku"
                            << "403";
    // The right password with the wrong kind gives 400, which keeps this refusal apart from the
    // 403 for a bad password.
    QTest::newRow("wrong kind") << "secret123"
                                << "jzb"
                                << "400";
  }
  void deleteNeedsThePassword() {
    QFETCH(QString, pwd);
    QFETCH(QString, ftype);
    QFETCH(QString, code);
    // Every row makes a set of its own under the same name, so set names need not be unique within
    // an account.
    const QString id = env.newSet("删不掉", "ku");
    const Json r = env.call({"s=Xzhangtao.delete", "fjzb=" + id, "ftype=" + ftype, "pwd=" + pwd});
    QCOMPARE(CodeOf(r), code);
    if (code == "403") QCOMPARE(MsgOf(r), QString("密码验证错误！！不能删除！"));
    QVERIFY(!env.setById(id).is_null());
    // The password never reaches the service's log.
    if (!pwd.trimmed().isEmpty()) QVERIFY(!env.svc.log().contains(pwd));
  }

  void deleteRemovesTheSetAndItsRecords() {
    const QString gone = env.newSet("要删的", "ku");
    const QString kept = env.newSet("留下的", "ku");
    const qint64 account = env.accountOf(env.token);
    // Both sets get the same records, so the kept one shows that the delete is limited to a single
    // id.
    for (const QString& id : {gone, kept}) {
      QVERIFY(env.sql("INSERT INTO spbase (account_id, fjzb) VALUES (?, ?)", {account, id}));
      QVERIFY(env.sql("INSERT INTO company (account_id, fjzb, ftype) VALUES (?, ?, 'ck')", {account, id}));
      QVERIFY(env.sql("INSERT INTO kunote (account_id, fjzb, fno, ftype) VALUES (?, ?, ?, 'ck')",
                      {account, id, "CK" + id}));
      // A kunote_row has no fjzb of its own and belongs to a set only through its note, so the
      // generated note id is needed first.
      const qint64 note =
          env.scalar("SELECT id FROM kunote WHERE fjzb = ? AND account_id = ?", {id, account}).toLongLong();
      QVERIFY(env.sql("INSERT INTO kunote_row (note_id, rowno) VALUES (?, 1)", {note}));
      QVERIFY(env.sql("INSERT INTO kunote_row (note_id, rowno) VALUES (?, 2)", {note}));
    }
    // The same id in another account is not touched.
    const qint64 otherAccount = env.accountOf(otherToken);
    QVERIFY(env.sql("INSERT INTO spbase (account_id, fjzb) VALUES (?, ?)", {otherAccount, gone}));
    // This join finds rows only while their note exists. It suits the count before the delete and
    // the kept set, but rows left without a note would not show up in it.
    const QString rowsOf = "SELECT COUNT(*) FROM kunote_row r JOIN kunote n ON n.id = r.note_id WHERE n.fjzb = ?";
    // Makes sure there are rows to lose; without them the checks after the delete would pass for
    // nothing.
    QCOMPARE(env.scalar(rowsOf, {gone}).toInt(), 2);

    const Json r = env.call({"s=Xzhangtao.delete", "fjzb=" + gone, "ftype=ku", "pwd=" + env.password});
    QCOMPARE(CodeOf(r), QString("200"));
    QVERIFY(env.setById(gone).is_null());
    // Filtered by account, because the second account holds a row with the same id on purpose and
    // count() would return 1.
    QCOMPARE(env.scalar("SELECT COUNT(*) FROM spbase WHERE account_id = ? AND fjzb = ?", {account, gone}).toInt(), 0);
    QCOMPARE(count("company", gone), 0);
    QCOMPARE(count("kunote", gone), 0);
    // Looks for rows whose note is gone, which the join above would miss.
    QCOMPARE(env.scalar("SELECT COUNT(*) FROM kunote_row WHERE note_id NOT IN (SELECT id FROM kunote)").toInt(), 0);
    QCOMPARE(env.scalar("SELECT COUNT(*) FROM spbase WHERE account_id = ? AND fjzb = ?", {otherAccount, gone}).toInt(),
             1);
    QCOMPARE(count("spbase", kept), 1);
    QCOMPARE(count("kunote", kept), 1);
    QCOMPARE(env.scalar(rowsOf, {kept}).toInt(), 2);
  }

  // One table fails during the delete, and everything removed before it has to come back.
  void deleteIsAllOrNothing() {
    const QString id = env.newSet("半途", "ku");
    const qint64 account = env.accountOf(env.token);
    QVERIFY(env.sql("INSERT INTO spbase (account_id, fjzb) VALUES (?, ?)", {account, id}));
    // A table that refuses deletes makes the whole delete fail.
    QVERIFY(env.sql("CREATE TABLE zz_locked (account_id INTEGER, fjzb TEXT)"));
    // The trigger fires per deleted row, so without a row for this set nothing would be refused.
    // The service has to reach this table though only the test knows its name; it carries the
    // account_id and fjzb columns like the real ones.
    QVERIFY(env.sql("INSERT INTO zz_locked (account_id, fjzb) VALUES (?, ?)", {account, id}));
    // PostgreSQL needs a trigger function, created before the trigger that uses it, while SQLite
    // takes the RAISE in the trigger body.
    if (TestOnPostgres()) {
      QVERIFY(
          env.sql("CREATE FUNCTION zz_refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'locked'; END $$ "
                  "LANGUAGE plpgsql"));
      QVERIFY(
          env.sql("CREATE TRIGGER zz_no_delete BEFORE DELETE ON zz_locked FOR EACH ROW EXECUTE FUNCTION zz_refuse()"));
    } else {
      QVERIFY(
          env.sql("CREATE TRIGGER zz_no_delete BEFORE DELETE ON zz_locked BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    }
    const Json r = env.call({"s=Xzhangtao.delete", "fjzb=" + id, "ftype=ku", "pwd=" + env.password});
    QVERIFY(CodeOf(r) != "200");
    QVERIFY(!env.setById(id).is_null());
    // The record must still be there, whichever of the two tables the delete came to first.
    QCOMPARE(count("spbase", id), 1);
    // Dropping the table takes its trigger along, so deletes in later slots are not affected.
    QVERIFY(env.sql("DROP TABLE zz_locked"));
  }

  void aSetNamedLikeAModuleStays() {
    const QString id = env.newSet("和模块同号", "ku");
    const qint64 account = env.accountOf(env.token);
    QVERIFY(
        env.sql("CREATE TABLE IF NOT EXISTS modules (id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL, "
                "mjzb TEXT NOT NULL UNIQUE, mtitle TEXT NOT NULL, mtype TEXT NOT NULL, created INTEGER NOT NULL)"));
    QVERIFY(env.sql("INSERT INTO modules (account_id, mjzb, mtitle, mtype, created) VALUES (?, ?, 'm', 'one', 0)",
                    {account, id}));
    // Password and kind are both right, which leaves the module with the same id as the reason for
    // the 409.
    const Json r = env.call({"s=Xzhangtao.delete", "fjzb=" + id, "ftype=ku", "pwd=" + env.password});
    QCOMPARE(CodeOf(r), QString("409"));
    QVERIFY(!env.setById(id).is_null());
    // The set stays, so only the module row is taken out again.
    QVERIFY(env.sql("DELETE FROM modules WHERE mjzb = ?", {id}));
  }

  void mainLedgerBookStays() {
    // The right password is sent, so the refusal is not the 403 of a failed password check.
    const Json r = env.call({"s=Xzhangtao.delete", "fjzb=sys", "ftype=jzb", "pwd=" + env.password});
    QCOMPARE(CodeOf(r), QString("400"));
    QVERIFY(!env.setById("sys").is_null());
  }

  void subUsersThroughTheirLifecycle() {
    const Json auths = env.call({"s=Xkuser.getauths", "qd=pc32"});
    QCOMPARE(CodeOf(auths), QString("200"));
    // A right's code is its position in this list: 0 is the first entry, which is checked next,
    // and 4 is the last.
    QCOMPARE(int(auths["data"]["items"].size()), 5);
    QCOMPARE(toQ(auths["data"]["items"][0].get<std::string>()), QString("增加"));

    // The rights are sent unsorted and the password with blanks around it. They come back below as
    // "0,1,4", and the login works with the trimmed password.
    const qint64 id = env.newUser("worker01", "  pass5678 ", "4,0,1");
    QVERIFY(id > 0);
    // Outer blanks are not part of the password the login compares.
    QVERIFY(!env.loginToken("worker01", "pass5678").isEmpty());
    Json list = env.call({"s=Xkuser.getusers", "xtime=" + ApiTimestamp()})["data"]["items"];
    Json row;
    for (const Json& u : list)
      if (u.value("suser", "") == "worker01") row = u;
    // A user who is not in the list leaves row null, and this stops the slot before the fields are
    // read.
    QVERIFY(row.is_object());
    QVERIFY(row["id"].is_number_integer());
    QCOMPARE(row["id"].get<qint64>(), id);
    QCOMPARE(toQ(row["sauth"].get<std::string>()), QString("0,1,4"));
    // The codes 0, 1 and 4 spelled out as names, each in brackets and in code order.
    QCOMPARE(toQ(row["xauths"].get<std::string>()), QString("[增加][修改][导入导出]"));
    // The administrator is not a sub-user; another account's are invisible.
    for (const Json& u : list) QVERIFY(u.value("suser", "") != env.suser.toStdString());
    // Holds only while the second account has no sub-user. anotherAccountsSubUserIsOutOfReach adds
    // one, so it has to stay after this slot.
    QCOMPARE(int(env.call({"s=Xkuser.getusers"}, otherToken)["data"]["items"].size()), 0);

    // Editing with the placeholder keeps the password; rights apply at once.
    const QString live = env.loginToken("worker01", "pass5678");
    Json r = env.call({"s=Xkuser.useredit", "sid=" + QString::number(id), "u=worker01", "a=x", "n=工人", "p=4.7-2.6"});
    QCOMPARE(CodeOf(r), QString("200"));
    QVERIFY(!env.loginToken("worker01", "pass5678").isEmpty());
    // The session row carries its own copy of the rights. After "a=x" the old "0,1,4" must be gone
    // from it without a new login.
    QCOMPARE(env.scalar("SELECT sauth FROM sessions WHERE token = ?", {live}).toString(), QString());
    list = env.call({"s=Xkuser.getusers"})["data"]["items"];
    for (const Json& u : list)
      if (u.value("suser", "") == "worker01") {
        // No rights is listed as "x" with an empty name list, while the session above compares
        // equal to an empty string.
        QCOMPARE(toQ(u["sauth"].get<std::string>()), QString("x"));
        QCOMPARE(toQ(u["xauths"].get<std::string>()), QString());
        QCOMPARE(toQ(u["sname"].get<std::string>()), QString("工人"));
      }
    // A new password replaces the old one.
    r = env.call({"s=Xkuser.useredit", "sid=" + QString::number(id), "u=worker01", "a=2", "n=工人", "p=newpass99"});
    QCOMPARE(CodeOf(r), QString("200"));
    // The old password has to fail as well; a working new one alone would not show that it was
    // replaced.
    QVERIFY(env.loginToken("worker01", "pass5678").isEmpty());
    QVERIFY(!env.loginToken("worker01", "newpass99").isEmpty());

    // Deleting drops the user, its sessions and its set memberships.
    const QString set = env.newSet("工人账套", "ku", "worker01,amy,");
    r = env.call({"s=Xkuser.userdelete", "u=worker01"});
    QCOMPARE(CodeOf(r), QString("200"));
    QCOMPARE(MsgOf(r), QString("del"));
    QVERIFY(env.loginToken("worker01", "newpass99").isEmpty());
    // The session opened before the edits goes with the user, so its token cannot outlive the
    // account it belonged to.
    QCOMPARE(env.scalar("SELECT COUNT(*) FROM sessions WHERE token = ?", {live}).toInt(), 0);
    QCOMPARE(toQ(env.setById(set)["fpeople"].get<std::string>()), QString("amy,"));
  }

  void subUserRequestsAreChecked_data() {
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("code");
    QTest::newRow("admin right by code") << QStringList{"s=Xkuser.useradd", "sid=0", "u=boss0001", "a=99", "n=x",
                                                        "p=pass1234"}
                                         << "400";
    // Right 0 is a valid code; the one beside it makes the whole request fail instead of being
    // dropped from the list.
    QTest::newRow("publish right") << QStringList{"s=Xkuser.useradd", "sid=0", "u=boss0002",
                                                  "a=0,88",           "n=x",   "p=pass1234"}
                                   << "400";
    // On an edit this value means "keep the password". A new user has none to keep, so an add
    // refuses it.
    QTest::newRow("placeholder password")
        << QStringList{"s=Xkuser.useradd", "sid=0", "u=boss0003", "a=x", "n=x", "p=4.7-2.6"} << "400";
    // Seven characters as sent but five once trimmed: the length is measured without the outer
    // blanks.
    QTest::newRow("short password") << QStringList{"s=Xkuser.useradd", "sid=0", "u=boss0004", "a=x", "n=x", "p= 12345 "}
                                    << "400";
    QTest::newRow("short login") << QStringList{"s=Xkuser.useradd", "sid=0", "u=boss5", "a=x", "n=x", "p=pass1234"}
                                 << "400";
    QTest::newRow("login with blank") << QStringList{"s=Xkuser.useradd", "sid=0", "u=boss 0006", "a=x", "n=x",
                                                     "p=pass1234"}
                                      << "400";
    // The name belongs to the second account, so login names are unique across accounts. This
    // clash answers 500, not the 400 of a malformed request.
    QTest::newRow("login taken") << QStringList{"s=Xkuser.useradd", "sid=0", "u=otheradm01", "a=x", "n=x", "p=pass1234"}
                                 << "500";
    // An add must send sid 0; a real id belongs to useredit.
    QTest::newRow("add with an id") << QStringList{"s=Xkuser.useradd", "sid=5", "u=boss0007", "a=x", "n=x",
                                                   "p=pass1234"}
                                    << "400";
    QTest::newRow("edit empty sid") << QStringList{"s=Xkuser.useredit", "sid=", "u=boss0008", "a=x", "n=x",
                                                   "p=pass1234"}
                                    << "400";
    // The administrator is answered like an unknown user, since these methods reach sub-users
    // only.
    QTest::newRow("edit the admin") << QStringList{"s=Xkuser.useredit", "sid=1", "u=setadmin01", "a=x", "n=x",
                                                   "p=4.7-2.6"}
                                    << "404";
    QTest::newRow("delete the admin") << QStringList{"s=Xkuser.userdelete", "u=setadmin01"} << "404";
    QTest::newRow("delete another account's admin") << QStringList{"s=Xkuser.userdelete", "u=otheradm01"} << "404";
  }
  void subUserRequestsAreChecked() {
    QFETCH(QStringList, params);
    QFETCH(QString, code);
    QCOMPARE(CodeOf(env.call(params)), code);
    // Checked after every row: the refused add of boss0001 must not have left a user who can log
    // in.
    QVERIFY(env.loginToken("boss0001", "pass1234").isEmpty());
  }

  void anotherAccountsSubUserIsOutOfReach() {
    // A sub-user of the second account.
    const Json r0 = env.call({"s=Xkuser.useradd", "sid=0", "u=foreign01", "a=0", "n=外人", "p=pass1234"}, otherToken);
    QCOMPARE(CodeOf(r0), QString("200"));
    const qint64 id = r0["data"]["id"].get<qint64>();
    // The id and the login both match a real user, so the account boundary alone is left to
    // explain the 404.
    Json r =
        env.call({"s=Xkuser.useredit", "sid=" + QString::number(id), "u=foreign01", "a=0,1,2", "n=x", "p=hijack99"});
    QCOMPARE(CodeOf(r), QString("404"));
    r = env.call({"s=Xkuser.userdelete", "u=foreign01"});
    QCOMPARE(CodeOf(r), QString("404"));
    // The first password still works, so neither the edit nor the delete took effect.
    QVERIFY(!env.loginToken("foreign01", "pass1234").isEmpty());
    // And the login name cannot be changed by an edit.
    r = env.call({"s=Xkuser.useredit", "sid=" + QString::number(id), "u=renamed01", "a=0", "n=x", "p=4.7-2.6"},
                 otherToken);
    // Here the owner edits its own user, so the 400 comes from the login name, which does not
    // match the one stored for this id.
    QCOMPARE(CodeOf(r), QString("400"));
  }
};

// The class is declared in a .cpp file, so the moc output for Q_OBJECT has to be included below
// it; without that the program does not link.
QTEST_MAIN(TestAccountsService)
#include "tst_accounts_service.moc"
