/*
 * Sends signed API requests through the program's own HTTP client to a service process started by
 * each test, over plain HTTP and over TLS. The helper turns the callback-style request into a
 * blocking call that returns the reply text, which the tests then parse and check. The default TLS
 * configuration is shared by the whole process, so the HTTPS test sets it before each request.
 */
#include <QProcess>
#include <QSslConfiguration>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QtTest>

#include "api_reply.h"
#include "service_fixture.h"
#include "u_data.h"
#include "u_welcom.h"
#include "xhttp.h"

class TestServiceClient : public QObject {
  Q_OBJECT

  static QString post(const QString& url, const QStringList& params) {
    QString reply;
    bool done = false;
    // The request returns at once and the callback fills reply later, from the event loop that
    // qWaitFor keeps turning. After 15 seconds the caller gets "timeout", which is not JSON, so
    // parsing fails and the test prints that word.
    PostApiRequest(url, {}, params, nullptr, nullptr, [&](const QString& r) {
      reply = r;
      done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 15000)) return QStringLiteral("timeout");
    return reply;
  }

 private Q_SLOTS:
  void init() { xhttp::ResetDuplicateMemory(); }

  void welcomeLinksThroughTheRealClient() {
    ServiceFixture svc;
    QVERIFY2(svc.start(), qPrintable(svc.error()));
    const QString reply = post(svc.url(), {"s=site.getloginhtml", "qd=pc32", "t=" + ApiTimestamp()});
    Json j;
    QVERIFY2(ParseJsonObject(reply, j), qPrintable(reply));
    QVERIFY(ApiReply::of(j).ok());
    QVERIFY(j["ret"].is_number());
    const auto links = ParseWelcomeLinks(reply);
    QVERIFY(links.size() >= 3);
    for (const auto& l : links) QVERIFY(l.url == "#" || l.url.startsWith("http://") || l.url.startsWith("https://"));
  }

  void refusalsThroughTheRealClient() {
    ServiceFixture svc;
    QVERIFY2(svc.start(), qPrintable(svc.error()));
    const ApiReply unknown = ApiReply::read(post(svc.url(), {"s=Xkuf.nothing", "t=1"}));
    QVERIFY(unknown.isObject());
    QVERIFY(!unknown.ok());
    QVERIFY(unknown.failure(ReplyTexts::standard()).startsWith("未知的接口"));
    // tokenless method: a bad token does not matter
    QVERIFY(ApiReply::read(post(svc.url(), {"s=site.getloginhtml", "token=forged", "t=2"})).ok());
  }

  void httpsWithSelfSignedCertificate() {
    QTemporaryDir dir;
    const QString cert = dir.filePath("c.pem"), key = dir.filePath("k.pem");
    QProcess ossl;
    // The client connects by IP address, so the certificate needs that address as a subjectAltName
    // of type IP to pass the host check. With -nodes the key has no passphrase.
    ossl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "2",
                           "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    QVERIFY(ossl.waitForFinished(30000));
    QCOMPARE(ossl.exitCode(), 0);

    ServiceFixture svc;
    QVERIFY2(svc.start({"--cert", cert, "--key", key}), qPrintable(svc.error()));
    QVERIFY(svc.url().startsWith("https://127.0.0.1:"));

    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    // A self-signed certificate is its own issuer, so adding it to the CA list is enough for the
    // handshake to succeed.
    conf.addCaCertificates(QSslCertificate::fromPath(cert));
    QSslConfiguration::setDefaultConfiguration(conf);
    xhttp::ResetDuplicateMemory();
    Json j;
    const QString second = post(svc.url(), {"s=site.getloginhtml", "qd=pc32", "t=2"});
    QVERIFY2(ParseJsonObject(second, j), qPrintable(second + svc.log()));
    QVERIFY2(ApiReply::of(j).ok(), qPrintable(second));

    // Certificate checks stay on: without the issuer it is a transport error.
    QSslConfiguration::setDefaultConfiguration(QSslConfiguration());
    conf = QSslConfiguration::defaultConfiguration();
    conf.setCaCertificates(QSslConfiguration::systemCaCertificates());
    QSslConfiguration::setDefaultConfiguration(conf);
    xhttp::ResetDuplicateMemory();
    ServiceFixture other;
    QVERIFY2(other.start({"--cert", cert, "--key", key}), qPrintable(other.error()));
    // Certificate and key are the same as before; only the CA list differs, so this envelope comes
    // from the failed trust check.
    QCOMPARE(post(other.url(), {"s=site.getloginhtml", "qd=pc32", "t=3"}), xhttp::Envelope1009());
  }
};

QTEST_MAIN(TestServiceClient)
#include "tst_service_client.moc"
