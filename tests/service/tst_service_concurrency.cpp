// The worker pool through real HTTP: many clients writing and reading at
// once all get their replies (writers never step on each other's numbers),
// callers that hang up mid-request leave the service serving, and an
// address other than loopback is refused without a certificate.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QtTest>
#include <memory>

#include "accounts.h"
#include "api_sign.h"
#include "json.h"
#include "service_fixture.h"
#include "storage.h"

namespace {
// The time line is added before signing, so the signature covers it too. The list is taken by
// value, which leaves the caller's copy as it was.
QByteArray SignedBody(QStringList lines) {
  return apisign::SignedFormBody(lines << QStringLiteral("t=%1").arg(QDateTime::currentSecsSinceEpoch()));
}
}  // namespace

// The tests share one service, one session and one book. Qt Test runs the slots in declaration
// order, and manyWritersAndReadersAtOnce relies on it: it expects exactly its own 40 notes in the
// book, so a test that writes notes must come after it.
class TestServiceConcurrency : public QObject {
  Q_OBJECT
  ServiceFixture svc;
  QString token, fjzb;

  QNetworkReply* post(QNetworkAccessManager& net, const QByteArray& body) {
    QNetworkRequest req{QUrl(svc.url())};
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    return net.post(req, body);
  }
  // One note with a single line: quantity 1 at 2.5, matching the head's f3 of 2.5. The index goes
  // into f28, while i % 7 spreads the notes over seven customer names, so note 9 gets 客户2.
  QByteArray noteBody(int i) {
    const Json head{
        {"f1", "2026-05-01"}, {"f2", "客户" + std::to_string(i % 7)}, {"f3", "2.5"}, {"f28", "N" + std::to_string(i)}};
    const Json rows = Json::array({Json{{"txt1", "螺栓"}, {"txt4", "1"}, {"txt6", "2.5"}}});
    return SignedBody({QStringLiteral("s=Xkuf.daninsert"), QStringLiteral("fjzb=") + fjzb, QStringLiteral("fs2z=ck"),
                       QStringLiteral("isprint=no"), QStringLiteral("jdataf=") + dumpJsonQ(head),
                       QStringLiteral("jdatas=") + dumpJsonQ(rows), QStringLiteral("token=") + token});
  }
  // The page size of 200 is above the 40 notes written, so one reply can hold them all.
  QByteArray pageBody() {
    return SignedBody({QStringLiteral("s=Xkuf.getDanfPage"), QStringLiteral("fjzb=") + fjzb, QStringLiteral("fs2z=ck"),
                       QStringLiteral("perpage=200"), QStringLiteral("token=") + token});
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(svc.start({QStringLiteral("--workers"), QStringLiteral("4")}), qPrintable(svc.error()));
    // Opens the database file of the running service directly, so the account and session are made
    // without HTTP calls. Token and fjzb must be set here before noteBody or pageBody is used.
    ServiceDb db(svc.dbFile());
    const qint64 userId = CreateAccountWithAdmin(db, QStringLiteral("together01"), QStringLiteral("secret01"),
                                                 QStringLiteral("together01@example.com"));
    const auto user = FindUserById(db, userId);
    QVERIFY(user);
    token = CreateSession(db, userId, user->suser, user->accountId, kAdminRights);
    fjzb = db.scalar(QStringLiteral("SELECT fjzb FROM books WHERE account_id = ? AND ftype = 'ku'"), {user->accountId})
               .toString();
  }

  void manyWritersAndReadersAtOnce() {
    constexpr int kWrites = 40, kReads = 20;
    // One manager per request, because a single QNetworkAccessManager runs only about six HTTP/1.1
    // requests to a host in parallel and queues the rest. Each manager owns its reply, so nets has
    // to outlive the reads below.
    std::vector<std::unique_ptr<QNetworkAccessManager>> nets;
    QList<QNetworkReply*> writes, reads;
    for (int i = 0; i < kWrites + kReads; ++i) {
      nets.push_back(std::make_unique<QNetworkAccessManager>());
      if (i < kWrites) writes << post(*nets.back(), noteBody(i));
      else reads << post(*nets.back(), pageBody());
    }
    auto done = [&] {
      for (QNetworkReply* r : writes + reads)
        if (!r->isFinished()) return false;
      return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(done(), 60000);
    // A set drops duplicates: if two writers got the same number, it would hold fewer than 40
    // entries.
    QSet<QString> numbers;
    for (QNetworkReply* r : writes) {
      const Json j = Json::parse(r->readAll().toStdString());
      QCOMPARE(toQ(j["data"]["code"].get<std::string>()), QString("200"));
      numbers << toQ(j["data"]["fno"].get<std::string>());
    }
    QCOMPARE(numbers.size(), kWrites);
    // A read may land before, between or after the writes, so only its success is checked, not how
    // many notes it saw.
    for (QNetworkReply* r : reads) {
      const Json j = Json::parse(r->readAll().toStdString());
      QCOMPARE(toQ(j["data"]["code"].get<std::string>()), QString("200"));
    }
    // Every write is there once, with its number and its line totals.
    QNetworkAccessManager net;
    QNetworkReply* last = post(net, pageBody());
    QTRY_VERIFY_WITH_TIMEOUT(last->isFinished(), 15000);
    const Json j = Json::parse(last->readAll().toStdString());
    QCOMPARE(int(j["data"]["items"].size()), kWrites);
    // 40 notes of 2.5 each give 100. A lost or doubled write would change this sum as well as the
    // item count.
    QCOMPARE(j["data"]["xsum"].get<double>(), kWrites * 2.5);
  }

  void callersThatHangUpLeaveItServing() {
    std::vector<std::unique_ptr<QNetworkAccessManager>> nets;
    for (int i = 0; i < 12; ++i) {
      nets.push_back(std::make_unique<QNetworkAccessManager>());
      // Odd indexes read and even ones write, with note numbers from 1000 to 1010.
      QNetworkReply* r = post(*nets.back(), i % 2 ? pageBody() : noteBody(1000 + i));
      // Aborts after 0, 1 or 2 ms, so requests are cut off at different stages. The reply is the
      // timer's context object, so the timer does nothing once the reply is gone.
      QTimer::singleShot(i % 3, r, &QNetworkReply::abort);
    }
    // Runs the event loop; without it neither the requests nor the abort timers would make
    // progress.
    QTest::qWait(300);
    nets.clear();  // their connections close
    QNetworkAccessManager net;
    QNetworkReply* r = post(net, pageBody());
    QTRY_VERIFY_WITH_TIMEOUT(r->isFinished(), 15000);
    QCOMPARE(r->error(), QNetworkReply::NoError);
    QVERIFY(r->readAll().contains("\"code\":\"200\""));
  }

  // Sessions and passwords must not cross a network in clear text.
  void otherAddressesOnlyOverHttps() {
    QProcess p;
    p.start(ServiceFixture::binary(QStringLiteral("vantrel-service")),
            {QStringLiteral("--listen"), QStringLiteral("192.0.2.1:0"), QStringLiteral("--db"), svc.dbFile()});
    QVERIFY(p.waitForFinished(15000));
    QCOMPARE(p.exitCode(), 2);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(QLatin1String("not a loopback address")) && err.contains(QLatin1String("--cert")),
             qPrintable(err));
  }
};

QTEST_GUILESS_MAIN(TestServiceConcurrency)
#include "tst_service_concurrency.moc"
