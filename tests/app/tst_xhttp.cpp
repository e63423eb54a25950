/*
 * Exercises the HTTP request layer over loopback connections and its pure helpers directly:
 * signing, percent encoding, timestamps and JSON reading. A network test starts a local server
 * where it needs one, posts through PostApiRequest with a Recorder's two callbacks, pumps the
 * event loop until no request is pending, then compares what the server received and which events
 * came back in which order. The tick source, timeouts and duplicate memory are process-wide, so
 * they are reset before each test; the callbacks point into the Recorder, which has to outlive the
 * wait.
 */
#include <QCryptographicHash>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "raw_http_server.h"
#include "xhttp.h"

namespace {

// Puts progress texts and replies into one list, so a test can check their order relative to each
// other. Both lambdas capture this: the recorder must stay in place, neither moved nor destroyed,
// while a request can still call back.
struct Recorder {
  QStringList events;  // "star", "end", "done:<text>"
  ApiProgress progress() {
    return [this](const QString& a) { events << a; };
  }
  ApiHandler done() {
    return [this](const QString& r) { events << QStringLiteral("done:") + r; };
  }
  int doneCount() const {
    int n = 0;
    for (const QString& e : events) n += e.startsWith(QLatin1String("done:"));
    return n;
  }
  // Gives the first recorded reply without its five-character "done:" prefix, or a null string
  // when no handler has run.
  QString reply() const {
    for (const QString& e : events)
      if (e.startsWith(QLatin1String("done:"))) return e.mid(5);
    return {};
  }
};

QString md5(const QByteArray& b) {
  return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Md5).toHex());
}

}  // namespace

class TestXhttp : public QObject {
  Q_OBJECT
  qint64 fakeTick = 100000;

  // The macro spins the event loop while it polls, which lets replies arrive. On a timeout it
  // marks the test failed but returns from this helper alone, so the caller carries on with its
  // own checks.
  void waitIdle(int ms = 10000) { QTRY_VERIFY_WITH_TIMEOUT(xhttp::PendingRequests() == 0, ms); }

 private Q_SLOTS:
  // Runs before every test function and every data row. The tick jumps by 100000 each time, so the
  // first row sees 200000 and the next 300000, and no two rows share a tick. Setting the timeouts
  // again undoes the short limit of stalledServerTimesOut.
  void init() {
    xhttp::ResetDuplicateMemory();
    xhttp::SetTickSource([this] { return fakeTick; });
    xhttp::SetTimeouts(8000, 20000);
    fakeTick += 100000;
  }
  // The installed tick source captures this object, so it is taken out before the object goes
  // away.
  void cleanupTestCase() { xhttp::SetTickSource(nullptr); }

  void signVectors_data() {
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("sign");
    const QString p = md5("secret1");
    QTest::newRow("login") << QStringList{"s=Xkuser.login", "ver=36", "u=abcdef", "p=" + p, "t=1700000000"}
                           << "de467b1f8df90d018b7f2911350f889a";
    // A key that is a prefix of another sorts first; letters fold.
    QTest::newRow("prefix-and-case") << QStringList{"fjzbset=B", "S=x", "fjzb=A", "a=Z"} << md5("ZABx");
    // The expected digest is over the raw UTF-8 text of the values, not its percent-encoded form.
    QTest::newRow("chinese") << QStringList{"s=Xkuf.daninsert", "fname=张三", "t=1"} << md5("张三Xkuf.daninsert1");
  }
  // The sign is the MD5 of the values alone, joined in key order without keys or separators. In
  // "prefix-and-case" the order a, fjzb, fjzbset, S gives "ZABx"; a case-sensitive sort would put
  // S first and give "xZAB".
  void signVectors() {
    QFETCH(QStringList, params);
    QFETCH(QString, sign);
    QCOMPARE(xhttp::SignOf(xhttp::SortParams(params)), sign);
  }

  void percentEncoding_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("kept") << "Az09-._~" << QByteArray("Az09-._~");
    // A blank must become %20, not the "+" of HTML form encoding; a literal plus is itself escaped
    // in the next row.
    QTest::newRow("blank") << "a b" << QByteArray("a%20b");
    QTest::newRow("specials") << "&=+%" << QByteArray("%26%3D%2B%25");
    // Each character is three UTF-8 bytes, and each byte gets its own upper-case escape.
    QTest::newRow("chinese") << "出库" << QByteArray("%E5%87%BA%E5%BA%93");
    QTest::newRow("json") << "{\"f1\":\"x\"}" << QByteArray("%7B%22f1%22%3A%22x%22%7D");
  }
  void percentEncoding() {
    QFETCH(QString, value);
    QFETCH(QByteArray, encoded);
    QCOMPARE(xhttp::PercentEncode(value), encoded);
  }

  void bodyAndHeadersOnTheWire() {
    RawHttpServer srv;
    QVERIFY(srv.start());
    Recorder r;
    // The parameters go in unsorted, with separators and a blank inside the values. The body must
    // come out sorted, with sign appended last and calculated from the unescaped values.
    PostApiRequest(srv.url(), {"X-Extra=1"}, {"s=Xkuf.daninsert", "jdataf={\"a\":\"&=+%\"}", "fname=张 三", "t=5"},
                   r.progress(), nullptr, r.done());
    waitIdle();
    // Checked before the list is indexed, since received[0] needs at least one request.
    QCOMPARE(srv.received.size(), 1);
    const QByteArray body = srv.received[0].body;
    const QStringList sorted = xhttp::SortParams({"s=Xkuf.daninsert", "jdataf={\"a\":\"&=+%\"}", "fname=张 三", "t=5"});
    QCOMPARE(
        body,
        QByteArray("fname=%E5%BC%A0%20%E4%B8%89&jdataf=%7B%22a%22%3A%22%26%3D%2B%25%22%7D&s=Xkuf.daninsert&t=5&sign=") +
            xhttp::SignOf(sorted).toLatin1());
    const QByteArray head = srv.received[0].head;
    QVERIFY(head.startsWith("POST /api "));
    // Header names are case-insensitive in HTTP, so both sides are lowered before the search; this
    // folds the values too.
    for (const auto& [k, v] : xhttp::FixedHeaders()) {
      const QByteArray line = QByteArray(k).append(": ").append(v).toLower();
      QVERIFY2(head.toLower().contains(line), k.constData());
    }
    QVERIFY(head.contains("X-Extra: 1"));
  }

  void replyValidation_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QString>("expected");
    const QString ok = "{\"ret\":200,\"msg\":\"\",\"data\":{\"code\":\"200\",\"msg\":\"好\"}}";
    QTest::newRow("valid") << ok.toUtf8() << QByteArray("200 OK") << ok;
    QTest::newRow("blank-before-brace") << (" " + ok).toUtf8() << QByteArray("200 OK") << xhttp::Envelope1001();
    // The service answered, only not with an envelope: its status is named,
    // the network is not blamed.
    QTest::newRow("html-error-page") << QByteArray("<html><body>500 Internal Server Error</body></html>")
                                     << QByteArray("500 Internal Server Error") << xhttp::EnvelopeHttpStatus(500);
    QTest::newRow("404-not-found") << QByteArray("Not Found") << QByteArray("404 Not Found")
                                   << QString("{\"ret\": 404,\"data\": {},\"msg\": \"服务器返回错误码 404\"}");
    // A well-formed envelope wins over the HTTP status: the body is passed on unchanged despite
    // the 404.
    QTest::newRow("404-with-envelope") << ok.toUtf8() << QByteArray("404 Not Found") << ok;
    QTest::newRow("empty") << QByteArray() << QByteArray("200 OK") << xhttp::Envelope1001();
    // A JSON parser would accept the trailing line break, but the reply must end with the envelope
    // itself, so it is replaced. A leading blank is refused in the same way, while a byte order
    // mark is stripped.
    QTest::newRow("trailing-line-break") << (ok + "\n").toUtf8() << QByteArray("200 OK") << xhttp::Envelope1001();
    QTest::newRow("bom") << ("\xEF\xBB\xBF" + ok.toUtf8()) << QByteArray("200 OK") << ok;
    // Escapes are decoded by the JSON parser: an escaped quote stays a
    // quote inside the string, and a surrogate pair becomes one character.
    QTest::newRow("escapes") << QByteArray("{\"ret\":200,\"msg\":\"a\\u0022b \\u4f60 \\ud83d\\ude00\",\"data\":{}}")
                             << QByteArray("200 OK")
                             << QString::fromUtf8("{\"ret\":200,\"msg\":\"a\\\"b 你 \xF0\x9F\x98\x80\",\"data\":{}}");
  }
  void replyValidation() {
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, status);
    QFETCH(QString, expected);
    RawHttpServer srv;
    QVERIFY(srv.start());
    srv.setReply(body, status);
    Recorder r;
    PostApiRequest(srv.url(), {}, {"s=site.getloginhtml", "qd=pc32", "t=1"}, r.progress(), nullptr, r.done());
    waitIdle();
    // After an HTTP answer of any status in these rows, "end" precedes the reply. When the
    // connection fails or times out the order is reversed, as the two tests further down expect.
    QCOMPARE(r.events, (QStringList{"star", "end", "done:" + expected}));
    // Substituted envelopes must parse as well, because callers read them like a real reply.
    Json j;
    QVERIFY(ParseJsonObject(r.reply(), j));
  }

  // Other tests compare against these functions and would follow a changed text unnoticed, so the
  // exact wording and spacing are pinned here.
  void exactSubstituteEnvelopes() {
    QCOMPARE(xhttp::Envelope1001(),
             QString("{\"ret\": 404,\"data\": {},\"msg\": \"你的网络可能开小差了，请检查一下网络是否稳定1001\"}"));
    QCOMPARE(xhttp::Envelope1009(),
             QString("{\"ret\": 404,\"data\": {},\"msg\": \"你的网络可能开小差了，请检查一下网络1009\"}"));
  }

  void refusedConnectionGives1009ThenEnd() {
    quint16 port;
    {
      // Listening on port 0 makes the system pick a free port. The scope closes the listener again
      // before the post, so nothing accepts the connection.
      QTcpServer tmp;
      QVERIFY(tmp.listen(QHostAddress::LocalHost, 0));
      port = tmp.serverPort();
    }
    Recorder r;
    PostApiRequest(QStringLiteral("http://127.0.0.1:%1/").arg(port), {}, {"s=a.b", "t=1"}, r.progress(), nullptr,
                   r.done());
    waitIdle();
    QCOMPARE(r.events, (QStringList{"star", "done:" + xhttp::Envelope1009(), "end"}));
  }

  void stalledServerTimesOut() {
    RawHttpServer srv;
    QVERIFY(srv.start());
    srv.setStall(true);
    // Only the second limit is shortened. The wait below is longer than both limits, so the
    // request's own timeout ends the test rather than waitIdle.
    xhttp::SetTimeouts(8000, 1000);
    Recorder r;
    PostApiRequest(srv.url(), {}, {"s=a.b", "t=1"}, r.progress(), nullptr, r.done());
    waitIdle(15000);
    QCOMPARE(r.events, (QStringList{"star", "done:" + xhttp::Envelope1009(), "end"}));
  }

  // Identical requests share one trip while one is out: every caller gets
  // the reply, except a repeat from the same live receiver (a double click),
  // which is dropped with no progress at all. Steps: "A0" posts request A
  // with no receiver, "A1"/"A2" with receiver 1/2, "x1" destroys receiver 1,
  // "|" waits for every reply.
  void duplicateDrop_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("done");      // handlers run
    QTest::addColumn<int>("accepted");  // posts that returned true
    QTest::newRow("same, no receiver: shared") << "A0 A0" << 1 << 2 << 2;
    QTest::newRow("same receiver: dropped") << "A1 A1" << 1 << 1 << 1;
    QTest::newRow("other receiver: shared") << "A1 A2" << 1 << 2 << 2;
    // Both posts are accepted and share one trip, but the first receiver is dead when the reply
    // comes, so only one handler runs.
    QTest::newRow("first form gone: second still served") << "A1 x1 A2" << 1 << 1 << 2;
    QTest::newRow("after the reply: sent again") << "A1 | A1" << 2 << 2 << 2;
    QTest::newRow("different requests") << "A0 B0" << 2 << 2 << 2;
    // The second A joins the first although B was posted in between: two trips, three handlers.
    QTest::newRow("A-B-A") << "A0 B0 A0" << 2 << 3 << 3;
    // Same sign (the values run together alike), other form: not the same.
    QTest::newRow("same sign, other keys") << "C0 D0" << 2 << 2 << 2;
  }
  void duplicateDrop() {
    QFETCH(QString, steps);
    QFETCH(int, sent);
    QFETCH(int, done);
    QFETCH(int, accepted);
    RawHttpServer srv;
    QVERIFY(srv.start());
    Recorder r;
    // Held by pointer so that "x1" can destroy it halfway through the steps. After that r1.get()
    // is null, and a further "A1" would post without a receiver.
    auto r1 = std::make_unique<QObject>();
    QObject r2;
    int ok = 0;
    for (const QString& step : steps.split(' ')) {
      if (step == "|") {
        waitIdle();
        continue;
      }
      if (step == "x1") {
        r1.reset();
        continue;
      }
      // The fixed t keeps repeated posts identical. C and D both join to "123x.c" in key order (1
      // + 23 and 12 + 3), so their signs match while their bodies differ.
      const QStringList params = step[0] == 'A'   ? QStringList{"s=x.a", "t=1700000000"}
                                 : step[0] == 'B' ? QStringList{"s=x.b", "t=1700000000"}
                                 : step[0] == 'C' ? QStringList{"s=x.c", "a=1", "b=23"}
                                                  : QStringList{"s=x.c", "a=12", "b=3"};
      QObject* receiver = step[1] == '1' ? r1.get() : step[1] == '2' ? &r2 : nullptr;
      // The bool result counts as 0 or 1, so ok ends up as the number of accepted posts.
      ok += PostApiRequest(srv.url(), {}, params, r.progress(), receiver, r.done());
    }
    waitIdle();
    QCOMPARE(srv.received.size(), sent);
    QCOMPARE(r.doneCount(), done);
    QCOMPARE(ok, accepted);
    // Every accepted request reported "star" and "end" once, in that order.
    QCOMPARE(r.events.count("star"), accepted);
    QCOMPARE(r.events.count("end"), accepted);
    // Counts requests begun but not ended. Shared requests may overlap, so "star star end end"
    // passes, while an "end" ahead of its "star" drives the count below zero and fails.
    int open = 0;
    for (const QString& e : r.events) {
      if (e == "star") ++open;
      if (e == "end") QVERIFY(--open >= 0);
    }
  }

  // The same form to another address is another request.
  void sameFormOtherAddress() {
    RawHttpServer a, b;
    QVERIFY(a.start() && b.start());
    Recorder r;
    PostApiRequest(a.url(), {}, {"s=x.a", "t=1"}, r.progress(), nullptr, r.done());
    PostApiRequest(b.url(), {}, {"s=x.a", "t=1"}, r.progress(), nullptr, r.done());
    waitIdle();
    QCOMPARE(a.received.size(), 1);
    QCOMPARE(b.received.size(), 1);
    QCOMPARE(r.doneCount(), 2);
  }

  void throwingHandlerIsSwallowed() {
    RawHttpServer srv;
    QVERIFY(srv.start());
    bool ran = false;
    // Passes a null progress callback too. The flag proves that the handler was reached, and the
    // second post, with a different form, shows that requests still work after the exception.
    PostApiRequest(srv.url(), {}, {"s=x.a", "t=1"}, nullptr, nullptr, [&](const QString&) {
      ran = true;
      throw std::runtime_error("boom");
    });
    waitIdle();
    QVERIFY(ran);
    Recorder r;
    PostApiRequest(srv.url(), {}, {"s=x.b", "t=1"}, nullptr, nullptr, r.done());
    waitIdle();
    QCOMPARE(r.doneCount(), 1);
  }

  void handlerOfDestroyedObjectIsSkipped() {
    RawHttpServer srv;
    QVERIFY(srv.start());
    Recorder r;
    auto* form = new QObject;
    PostApiRequest(srv.url(), {}, {"s=x.a", "t=1"}, r.progress(), form, r.done());
    // Deleted before the event loop runs again, so the reply finds its receiver gone. Progress is
    // not tied to the receiver and is still reported in full.
    delete form;
    waitIdle();
    QCOMPARE(r.events, (QStringList{"star", "end"}));
  }

  void timestampIsUnixSeconds() {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 t = ApiTimestamp().toLongLong();
    QVERIFY(qAbs(t - now) <= 2);
    // The clock supplies milliseconds. The 999 at the end tells truncation from rounding, which
    // would give 1700000001.
    xhttp::SetWallClock([] { return qint64(1700000000999); });
    QCOMPARE(ApiTimestamp(), QString("1700000000"));
    xhttp::SetWallClock(nullptr);
  }

  void jsonValueAsText_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("string") << R"("abc")"
                            << "abc";
    QTest::newRow("int") << "42"
                         << "42";
    // This is 2^53 + 1, which a double cannot hold; going through one would give 9007199254740992.
    QTest::newRow("big-int") << "9007199254740993"
                             << "9007199254740993";
    QTest::newRow("float-integral") << "200.0"
                                    << "200";
    QTest::newRow("fraction") << "1.5"
                              << "1.5";
    QTest::newRow("negative") << "-0.25"
                              << "-0.25";
    QTest::newRow("true") << "true"
                          << "True";
    QTest::newRow("false") << "false"
                           << "False";
    QTest::newRow("null") << "null"
                          << "DEF";
    QTest::newRow("array") << "[1]"
                           << "DEF";
    QTest::newRow("object") << "{}"
                            << "DEF";
  }
  void jsonValueAsText() {
    QFETCH(QString, value);
    QFETCH(QString, text);
    Json j;
    // The value is wrapped in an object because ParseJsonObject accepts nothing else at the top
    // level.
    QVERIFY(ParseJsonObject("{\"v\":" + value + "}", j));
    QCOMPARE(JsonValueAsText(j, "v", "DEF"), text);
    QCOMPARE(JsonValueAsText(j, "missing", "DEF"), QString("DEF"));
    // A null Json in place of an object also yields the default instead of throwing.
    QCOMPARE(JsonValueAsText(nullptr, "v", "DEF"), QString("DEF"));
  }

  void parseJsonObject() {
    Json j;
    QVERIFY(!ParseJsonObject("[1,2]", j));
    // Valid JSON that is not an object is refused, and j is left null.
    QVERIFY(j.is_null());
    QVERIFY(!ParseJsonObject("{bad", j));
    QVERIFY(ParseJsonObject(R"({"b":1,"a":2})", j));
    QCOMPARE(QString::fromStdString(j.begin().key()), QString("b"));  // member order kept
  }
};

QTEST_MAIN(TestXhttp)
#include "tst_xhttp.moc"
