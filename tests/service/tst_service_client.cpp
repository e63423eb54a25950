#include <QProcess>
#include <QSslConfiguration>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QtTest>

#include "service_fixture.h"
#include "u_data.h"
#include "u_welcom.h"
#include "xhttp.h"

class TestServiceClient : public QObject {
  Q_OBJECT

  static QString post(const QString& url, const QStringList& params) {
    QString reply;
    bool done = false;
    PostApiRequest(url, {}, params, nullptr, nullptr, [&](const QString& r) { reply = r; done = true; });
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
    QString msg;
    QVERIFY(CheckApiReply(j, msg));
    QVERIFY(j["ret"].is_number());
    const auto links = ParseWelcomeLinks(reply);
    QVERIFY(links.size() >= 3);
    for (const auto& l : links)
      QVERIFY(l.url == "#" || l.url.startsWith("http://") || l.url.startsWith("https://"));
  }

  void refusalsThroughTheRealClient() {
    ServiceFixture svc;
    QVERIFY2(svc.start(), qPrintable(svc.error()));
    QString msg;
    Json j;
    QVERIFY(ParseJsonObject(post(svc.url(), {"s=Xkuf.nothing", "t=1"}), j));
    QVERIFY(!CheckApiReply(j, msg));
    QVERIFY(msg.startsWith("未知的接口"));
    QVERIFY(ParseJsonObject(post(svc.url(), {"s=site.getloginhtml", "token=forged", "t=2"}), j));
    QVERIFY(CheckApiReply(j, msg));  // tokenless method: a bad token does not matter
  }

  void httpsWithSelfSignedCertificate() {
    QTemporaryDir dir;
    const QString cert = dir.filePath("c.pem"), key = dir.filePath("k.pem");
    QProcess ossl;
    ossl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days",
                           "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    QVERIFY(ossl.waitForFinished(30000));
    QCOMPARE(ossl.exitCode(), 0);

    ServiceFixture svc;
    QVERIFY2(svc.start({"--cert", cert, "--key", key}), qPrintable(svc.error()));
    QVERIFY(svc.url().startsWith("https://127.0.0.1:"));

    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.addCaCertificates(QSslCertificate::fromPath(cert));
    QSslConfiguration::setDefaultConfiguration(conf);
    xhttp::ResetDuplicateMemory();
    Json j;
    const QString second = post(svc.url(), {"s=site.getloginhtml", "qd=pc32", "t=2"});
    QVERIFY2(ParseJsonObject(second, j), qPrintable(second + svc.log()));
    QString msg;
    QVERIFY2(CheckApiReply(j, msg), qPrintable(msg));

    // Certificate checks stay on: without the issuer it is a transport error.
    QSslConfiguration::setDefaultConfiguration(QSslConfiguration());
    conf = QSslConfiguration::defaultConfiguration();
    conf.setCaCertificates(QSslConfiguration::systemCaCertificates());
    QSslConfiguration::setDefaultConfiguration(conf);
    xhttp::ResetDuplicateMemory();
    ServiceFixture other;
    QVERIFY2(other.start({"--cert", cert, "--key", key}), qPrintable(other.error()));
    QCOMPARE(post(other.url(), {"s=site.getloginhtml", "qd=pc32", "t=3"}), xhttp::Envelope1009());
  }
};

QTEST_MAIN(TestServiceClient)
#include "tst_service_client.moc"
