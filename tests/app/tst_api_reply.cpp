// The one reader of the service's reply envelope: where a reply stops,
// what a page's texts say there, and what the user is shown.
#include <QtTest>

#include "api_reply.h"
#include "message_log.h"
#include "xhttp.h"

// Makes the enum known to QMetaType, which addColumn<ReplyStep> and QFETCH rely on. The macro has
// to stand outside any namespace and before the class that uses the type.
Q_DECLARE_METATYPE(ReplyStep)

namespace {

// A page's own words, different from the standard ones at every step.
ReplyTexts OwnTexts() {
  // Filled by position: not an object, refused, no data, data refused. The four texts differ from
  // each other, so a step that picked the wrong slot would fail its row.
  return {QStringLiteral("不是JSON"), QStringLiteral("被拒绝"), QStringLiteral("缺少数据"),
          QStringLiteral("操作未完成")};
}

}  // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". The column names given there must match the names in QFETCH and QTEST.
class TestApiReply : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Rows follow the order in which a reply is judged: a JSON object, then "ret", then "data", then
  // the "code" inside it. The first check that fails fixes the step.
  void steps_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<ReplyStep>("step");
    QTest::addColumn<QString>("standard");  // failure(ReplyTexts::standard())
    QTest::addColumn<QString>("own");       // failure(OwnTexts())

    QTest::newRow("ret-number") << R"({"ret":200,"data":{"code":"200"}})" << ReplyStep::Ok << ""
                                << "";
    // Success is 200 as a number or as text, for "ret" and "code" alike, and 200.0 counts too.
    QTest::newRow("ret-string") << R"({"ret":"200","data":{"code":200.0}})" << ReplyStep::Ok << ""
                                << "";
    QTest::newRow("refused") << R"({"ret":401,"msg":"登录已过期"})" << ReplyStep::Refused << "登录已过期"
                             << "登录已过期";
    QTest::newRow("refused-no-msg") << R"({"ret":500})" << ReplyStep::Refused << "服务器返回异常"
                                    << "被拒绝";
    QTest::newRow("refused-msg-null") << R"({"ret":500,"msg":null})" << ReplyStep::Refused << "服务器返回异常"
                                      << "被拒绝";
    // An empty "msg" is still the service's answer, so it wins over the page's text and nothing is
    // shown. Only a missing or null "msg", as in the two rows above, falls back to the page's
    // text.
    QTest::newRow("refused-msg-empty") << R"({"ret":500,"msg":""})" << ReplyStep::Refused << ""
                                       << "";
    // A missing "ret" is a refusal even though "code" is 200, because "data" is not looked at
    // before "ret" has passed.
    QTest::newRow("no-ret") << R"({"data":{"code":200}})" << ReplyStep::Refused << "服务器返回异常"
                            << "被拒绝";
    // The envelopes made by xhttp carry their own text, so both columns are equal here and in the
    // next two rows: the page's words do not replace it.
    QTest::newRow("1001") << xhttp::Envelope1001() << ReplyStep::Refused
                          << "你的网络可能开小差了，请检查一下网络是否稳定1001"
                          << "你的网络可能开小差了，请检查一下网络是否稳定1001";
    QTest::newRow("1009") << xhttp::Envelope1009() << ReplyStep::Refused << "你的网络可能开小差了，请检查一下网络1009"
                          << "你的网络可能开小差了，请检查一下网络1009";
    QTest::newRow("http-error") << xhttp::EnvelopeHttpStatus(502) << ReplyStep::Refused << "服务器返回错误码 502"
                                << "服务器返回错误码 502";
    QTest::newRow("no-data") << R"({"ret":200})" << ReplyStep::NoData << "服务器返回数据不完整"
                             << "缺少数据";
    // "data" has to be an object. An array stops at the same step as no "data" at all.
    QTest::newRow("data-array") << R"({"ret":200,"data":[]})" << ReplyStep::NoData << "服务器返回数据不完整"
                                << "缺少数据";
    QTest::newRow("code-fail") << R"({"ret":200,"data":{"code":"500","msg":"名称重复"}})" << ReplyStep::DataRefused
                               << "名称重复"
                               << "名称重复";
    QTest::newRow("code-fail-no-msg") << R"({"ret":200,"data":{"code":"0"}})" << ReplyStep::DataRefused << "操作失败"
                                      << "操作未完成";
    // The outer "msg" does not explain a refusal inside "data". Here "ok" is passed over and the
    // page's own text is used.
    QTest::newRow("no-code") << R"({"ret":200,"msg":"ok","data":{}})" << ReplyStep::DataRefused << "操作失败"
                             << "操作未完成";
    QTest::newRow("html-page") << "<html>502 Bad Gateway</html>" << ReplyStep::NotObject << "网络返回数据异常"
                               << "不是JSON";
    // Valid JSON is not enough: an array at the top ends at the same step as an HTML page or an
    // empty reply.
    QTest::newRow("json-array") << "[1,2]" << ReplyStep::NotObject << "网络返回数据异常"
                                << "不是JSON";
    QTest::newRow("empty") << "" << ReplyStep::NotObject << "网络返回数据异常"
                           << "不是JSON";
  }
  void steps() {
    QFETCH(QString, reply);
    QFETCH(ReplyStep, step);
    QFETCH(QString, standard);
    QFETCH(QString, own);
    const ApiReply r = ApiReply::read(reply);
    QCOMPARE(r.step(), step);
    QCOMPARE(r.ok(), step == ReplyStep::Ok);
    QCOMPARE(r.failure(ReplyTexts::standard()), standard);
    QCOMPARE(r.failure(OwnTexts()), own);
    // Every step can be silenced.
    QCOMPARE(r.failure(ReplyTexts{}), QString());

    // The one way a failure is shown: its text once, nothing when empty,
    // and data only on success.
    MessageLog log;
    // The log is created before this call so that it can collect what the call shows. The page's
    // words are used here, so the expected list is built from the "own" column.
    const Json* data = r.dataOrShow(nullptr, OwnTexts());
    QCOMPARE(data != nullptr, step == ReplyStep::Ok);
    QCOMPARE(log.texts(), own.isEmpty() ? QStringList() : QStringList{own});
    // Cleared so that the last check sees only what the silenced call adds.
    log.clear();
    // Empty texts change only what is shown: data still comes back on success, and a refusal that
    // has its own "msg" stays quiet too.
    QCOMPARE(r.dataOrShow(nullptr, ReplyTexts{}) != nullptr, step == ReplyStep::Ok);
    QVERIFY(log.texts().isEmpty());
  }

  // The members the stock forms read for their own texts.
  void members_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("ret");
    QTest::addColumn<bool>("hasMsg");
    QTest::addColumn<QString>("msg");  // msg("默认")
    QTest::addColumn<bool>("hasData");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("hasDataMsg");
    QTest::addColumn<QString>("dataMsg");  // dataMsg("默认")
    // The members can be read whatever the step is: a "code" of 201 is not a success, yet code()
    // returns "201" and the message beside it.
    QTest::newRow("full") << R"({"ret":200,"msg":"好","data":{"code":201,"msg":"已存在"}})"
                          << "200" << true << "好" << true << "201" << true << "已存在";
    // A null "msg" counts as absent on both levels, so hasMsg() is false and the caller's default
    // comes back.
    QTest::newRow("null-msgs") << R"({"ret":"404","msg":null,"data":{"code":"0","msg":null}})"
                               << "404" << false << "默认" << true << "0" << false << "默认";
    // A number is accepted as a message and turned into text: 1001 becomes "1001".
    QTest::newRow("number-msg") << R"({"ret":500,"msg":1001})"
                                << "500" << true << "1001" << false << "" << false << "默认";
    QTest::newRow("data-text") << R"({"ret":200,"data":"x"})"
                               << "200" << false << "默认" << false << "" << false << "默认";
    // Reading members of a reply that is not JSON does not throw: texts are empty, flags are false
    // and messages are the default.
    QTest::newRow("not-json") << "oops"
                              << "" << false << "默认" << false << "" << false << "默认";
  }
  void members() {
    QFETCH(QString, reply);
    const ApiReply r = ApiReply::read(reply);
    // QTEST compares the value with the named column of the current row, so these columns need no
    // QFETCH.
    QTEST(r.ret(), "ret");
    QTEST(r.hasMsg(), "hasMsg");
    QTEST(r.msg(QStringLiteral("默认")), "msg");
    QTEST(r.hasData(), "hasData");
    QTEST(r.code(), "code");
    QTEST(r.hasDataMsg(), "hasDataMsg");
    QTEST(r.dataMsg(QStringLiteral("默认")), "dataMsg");
  }

  void dataIsTheRepliesOwnMember() {
    const ApiReply r = ApiReply::read(R"({"ret":200,"data":{"code":200,"items":[{"a":"1"}]}})");
    const Json* data = r.dataOrShow(nullptr, ReplyTexts::standard());
    QVERIFY(data);
    // Compares addresses, not contents: the pointer leads into r, so r has to outlive every use of
    // it.
    QCOMPARE(data, r.data());
    QCOMPARE(data->at("items").size(), size_t(1));
    // A copy reads its own data, not the original's.
    const ApiReply copy = r;
    QVERIFY(copy.data() != r.data());
    // The contents match although the addresses differ. A copy that still pointed into r would be
    // left dangling once r was gone.
    QCOMPARE(*copy.data(), *r.data());
  }

  void standardWithItsOwnNotObjectText() {
    const ApiReply bad = ApiReply::read("not json");
    QCOMPARE(bad.failure(ReplyTexts::standard(QStringLiteral("响应解析失败，请重试"))),
             QString("响应解析失败，请重试"));
    // std::nullopt silences this step, whereas leaving the argument out keeps the standard text.
    QCOMPARE(bad.failure(ReplyTexts::standard(std::nullopt)), QString());
    QCOMPARE(bad.failure(ReplyTexts::serviceWords(QStringLiteral("网络开小差啦"))), QString("网络开小差啦"));
    // The service's words only: its own reasons, no words of the client.
    QCOMPARE(ApiReply::read(R"({"ret":500})").failure(ReplyTexts::serviceWords(std::nullopt)), QString());
    QCOMPARE(ApiReply::read(R"({"ret":200})").failure(ReplyTexts::serviceWords(std::nullopt)), QString());
    QCOMPARE(ApiReply::read(R"({"ret":200,"data":{"code":1,"msg":"无权限"}})")
                 .failure(ReplyTexts::serviceWords(std::nullopt)),
             QString("无权限"));
  }

  // The older pages' reading: the service's own "msg" at a refusal, shown
  // even when empty; a reply without "data" throws for the page's catch.
  void serviceMsg_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("success") << R"({"ret":200,"data":{"code":200,"list":[]}})" << true << false << QStringList();
    QTest::newRow("refused with msg") << R"({"ret":500,"msg":"忙"})" << false << false << QStringList{"忙"};
    // Unlike dataOrShow, which skips an empty text, this path logs one empty message when the
    // service gives no reason.
    QTest::newRow("refused without msg") << R"({"ret":500})" << false << false << QStringList{""};
    QTest::newRow("no data") << R"({"ret":200})" << false << true << QStringList();
    QTest::newRow("data refused") << R"({"ret":200,"data":{"code":1,"msg":"无权限"}})" << false << false
                                  << QStringList{"无权限"};
    QTest::newRow("data refused without msg")
        << R"({"ret":200,"data":{"code":1}})" << false << false << QStringList{""};
  }
  void serviceMsg() {
    QFETCH(QString, reply);
    QFETCH(bool, ok);
    QFETCH(bool, throws);
    QFETCH(QStringList, shown);
    MessageLog log;
    const ApiReply r = ApiReply::read(reply);
    bool threw = false;
    const Json* data = nullptr;
    try {
      data = r.dataOrShowServiceMsg(nullptr);
    } catch (const std::exception&) {
      threw = true;
    }
    QCOMPARE(threw, throws);
    // If the call threw, data is still null from its initial value, so the "no data" row expects
    // ok to be false.
    QCOMPARE(data != nullptr, ok);
    if (ok) QCOMPARE(data, r.data());
    QCOMPARE(log.texts(), shown);
  }
};

// Supplies main() with an application object. The moc file is included below because the Q_OBJECT
// class is defined in this .cpp.
QTEST_MAIN(TestApiReply)
#include "tst_api_reply.moc"
