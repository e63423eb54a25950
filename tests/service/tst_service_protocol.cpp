/*
 * Feeds form-encoded bodies straight into the API dispatcher, without HTTP, and checks the JSON
 * envelopes that come back. One migrated database, context and method table serve all the tests,
 * with three small methods added for echoing, throwing and refusing. Refusals made before a method
 * runs show in the outer ret, while a method's own outcome shows in data.code and data.msg. The
 * last tests turn to the database layer: repeatable migrations, rollback and bound values.
 */
#include <QTemporaryDir>
#include <QtTest>

#include "api.h"
#include "api_sign.h"
#include "test_database.h"

namespace {
// The signature is computed over the lines before the sign line joins them. A non-empty forcedSign
// replaces the computed one, and withSign = false leaves the line out altogether.
QByteArray signedBody(QStringList lines, bool withSign = true, const QString& forcedSign = QString()) {
  const QString sign = forcedSign.isEmpty() ? apisign::SignOfSorted(apisign::SortLines(lines)) : forcedSign;
  if (withSign) lines << "sign=" + sign;
  return apisign::FormBody(lines);
}
Json parse(const QByteArray& b) { return Json::parse(b.toStdString()); }
}  // namespace

class TestServiceProtocol : public QObject {
  Q_OBJECT
  QTemporaryDir dir;
  // Declared before ctx, which is built from it: members are destroyed in reverse order, so the
  // context goes first and the database after it.
  std::unique_ptr<ServiceDb> db;
  ServiceConfig config;
  std::unique_ptr<ServiceContext> ctx;
  MethodTable table;

 private Q_SLOTS:
  void initTestCase() {
    db = std::make_unique<ServiceDb>(FreshTestDatabase(dir.path()));
    MigrateAllFamilies(*db);
    ctx = std::make_unique<ServiceContext>(ServiceContext{*db, config});
    RegisterAllMethods(table);
    // Needs both a parameter v and a logged-in user, so it can show a missing token, a missing
    // parameter and a decoded value.
    table.add("test.echo", [](ApiCall& c) {
      return ApiOk(Json{{"v", toStd(c.require("v"))}, {"u", toStd(c.user().suser)}});
    });
    // The explicit return type is needed: a lambda that only throws would be deduced as returning
    // void.
    table.add("test.throws", [](ApiCall&) -> Json { throw std::runtime_error("x"); });
    table.add("test.refuses", [](ApiCall&) -> Json { throw ApiError("名称不能为空"); });
  }

  void refusals_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("ret");
    QTest::addColumn<QString>("msg");
    QTest::newRow("empty") << QByteArray() << 400 << "请求格式错误：缺少接口名称";
    QTest::newRow("garbage") << QByteArray("%%%&&&=") << 400 << "请求格式错误：缺少接口名称";
    QTest::newRow("no-sign") << signedBody({"s=site.getloginhtml", "qd=pc32", "t=1"}, false) << 403 << "签名错误";
    QTest::newRow("wrong-sign") << signedBody({"s=site.getloginhtml", "qd=pc32", "t=1"}, true, "0123") << 403
                                << "签名错误";
    QTest::newRow("unknown-method") << signedBody({"s=Xnone.nothing", "t=1"}) << 404 << "未知的接口：Xnone.nothing";
    // The signature is right and the method exists, so only the missing session can cause this
    // 401.
    QTest::newRow("no-token") << signedBody({"s=test.echo", "v=1", "t=1"}) << 401 << "登录已过期，请重新登录";
    QTest::newRow("unknown-token") << signedBody({"s=test.echo", "v=1", "token=abc", "t=1"}) << 401
                                   << "登录已过期，请重新登录";
  }
  void refusals() {
    QFETCH(QByteArray, body);
    QFETCH(int, ret);
    QFETCH(QString, msg);
    const QByteArray out = HandleApiBody(*ctx, table, body);
    // Checked on the raw bytes, since the position of ret in the text is part of what is tested.
    QVERIFY(out.startsWith("{\"ret\""));
    const Json j = parse(out);
    QCOMPARE(j["ret"].get<int>(), ret);
    QCOMPARE(QString::fromStdString(j["msg"].get<std::string>()), msg);
  }

  void tokenAndDispatch() {
    // No account is created for user 7; the session alone carries the name that test.echo returns
    // as u.
    const QString token = CreateSession(*db, 7, "boss01", 3, {"99", "0"});
    QCOMPARE(token.size(), 40);
    // Method names compare without case; values arrive decoded.
    const Json j = parse(HandleApiBody(*ctx, table, signedBody({"s=TEST.Echo", "v=张 &=+%", "token=" + token, "t=1"})));
    QCOMPARE(j["ret"].get<int>(), 200);
    QCOMPARE(j["data"]["code"].get<std::string>(), std::string("200"));
    QCOMPARE(QString::fromStdString(j["data"]["v"].get<std::string>()), QString("张 &=+%"));
    QCOMPARE(j["data"]["u"].get<std::string>(), std::string("boss01"));
    // Members: code and msg first, then the method's own.
    QCOMPARE(QString::fromStdString(j["data"].begin().key()), QString("code"));
  }

  void rawUtf8Compact() {
    const QByteArray out = HandleApiBody(*ctx, table, signedBody({"s=site.getloginhtml", "qd=pc32", "t=1"}));
    QVERIFY(out.startsWith("{\"ret\":200,"));
    QVERIFY(!out.contains("\\u"));
    QVERIFY(out.contains("欢迎"));
    // Compact output has no space after a colon, so this pair must not occur even inside the
    // returned texts.
    QVERIFY(!out.contains(": "));
  }

  void handlerFailuresBecomeEnvelopes() {
    const QString token = CreateSession(*db, 1, "u", 1, {});
    Json j = parse(HandleApiBody(*ctx, table, signedBody({"s=test.throws", "token=" + token, "t=1"})));
    // The dispatch itself succeeded, so ret stays 200 and the exception appears only as data.code
    // 500.
    QCOMPARE(j["ret"].get<int>(), 200);
    QCOMPARE(j["data"]["code"].get<std::string>(), std::string("500"));
    j = parse(HandleApiBody(*ctx, table, signedBody({"s=test.refuses", "token=" + token, "t=1"})));
    QCOMPARE(QString::fromStdString(j["data"]["msg"].get<std::string>()), QString("名称不能为空"));
    j = parse(HandleApiBody(*ctx, table, signedBody({"s=test.echo", "token=" + token, "t=1"})));
    QCOMPARE(QString::fromStdString(j["data"]["msg"].get<std::string>()), QString("缺少参数：v"));
  }

  void hugeBodyRefused() {
    // One byte over the limit, the smallest body that must be refused.
    QByteArray body(kMaxBodyBytes + 1, 'a');
    const Json j = parse(HandleApiBody(*ctx, table, body));
    QCOMPARE(j["ret"].get<int>(), 413);
  }

  void migrationsAreVersionedAndRepeatable() {
    QVERIFY(db->schemaVersion("site") >= 1);
    // Counted before the second run, so links inserted again would show as a higher number.
    const int links = db->scalar("SELECT COUNT(*) FROM site_links").toInt();
    MigrateAllFamilies(*db);  // a second start changes nothing
    QCOMPARE(db->scalar("SELECT COUNT(*) FROM site_links").toInt(), links);
  }

  void transactionRollsBack() {
    // Created outside the transaction, so the table survives the rollback and can be counted
    // afterwards.
    db->exec("CREATE TABLE IF NOT EXISTS t_rb (v TEXT)");
    try {
      db->transaction([&] {
        db->exec("INSERT INTO t_rb (v) VALUES (?)", {"x"});
        throw ApiError("stop");
      });
    } catch (const ApiError&) {
    }
    QCOMPARE(db->scalar("SELECT COUNT(*) FROM t_rb").toInt(), 0);
    // Bound values never become SQL.
    db->exec("INSERT INTO t_rb (v) VALUES (?)", {"'); DROP TABLE t_rb; --"});
    // The table was empty before this insert, so the query reads back the one row, and a dropped
    // table would make it fail.
    QCOMPARE(db->scalar("SELECT v FROM t_rb").toString(), QString("'); DROP TABLE t_rb; --"));
  }
};

QTEST_GUILESS_MAIN(TestServiceProtocol)
#include "tst_service_protocol.moc"
