/*
 * Checks what creating a Tf_data puts into sysmain and the other settings, with and without an ini
 * file, and how its loading overlay follows the number of running requests. The settings folder
 * comes from an environment variable that is set once, before the first test. A test that needs
 * settings writes the ini before it creates f_data, since values are read at that point. After
 * each test f_data and the ini are removed, so the next one starts from the defaults.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "child.h"
#include "u_data.h"

class TestSession : public QObject {
  Q_OBJECT
  QTemporaryDir dir;

  // Truncate drops any earlier content, so the file holds exactly the given text.
  void writeIni(const QByteArray& text) {
    QFile f(dir.filePath("vantrelset.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
  }

 private Q_SLOTS:
  void initTestCase() { qputenv("VANTREL_CONFIG_DIR", dir.path().toUtf8()); }
  void cleanup() {
    delete f_data;
    QFile::remove(dir.filePath("vantrelset.ini"));
  }

  void defaultsWithoutSettingsFile() {
    f_data = new Tf_data;
    QCOMPARE(sysmain->perpage, QString("20"));
    QCOMPARE(sysmain->curfjzb, QString("sys"));
    QCOMPARE(sysmain->curfname, QString("系统主账套"));
    QCOMPARE(sysmain->qd, QString("pc32"));
    QCOMPARE(sysmain->dateset, 0);
    QCOMPARE(sysmain->sort, 0);
    QCOMPARE(sysmain->fontsize, 28);
    QCOMPARE(sysmain->charset, 134);
    QCOMPARE(sysmain->apiurl, QString(kDefaultApiUrl));
    QVERIFY(sysmain->apiurl.startsWith("https://"));
    QVERIFY(sysmain->moburl.endsWith("/mobimg"));
    QCOMPARE(setini->fileName(), dir.filePath("vantrelset.ini"));
    QCOMPARE(Child<QTimer>(f_data, "LoadingTimer")->interval(), 3000);
    QVERIFY(!Child<QTimer>(f_data, "LoadingTimer")->isActive());
    QCOMPARE(PublisherAccount(), QString("kelvo274"));
    QCOMPARE(PrintHelpUrl(), QString());
  }

  void settingsAreRead() {
    writeIni(
        "[api]\napiurl=http://127.0.0.1:9/\nmoburl=http://127.0.0.1:9/mobimg\n"
        "[myset]\nperpage=50\nfontsize=abc\ndateset=2\nsort=1\npublisher=someone\n");
    f_data = new Tf_data;
    QCOMPARE(sysmain->apiurl, QString("http://127.0.0.1:9/"));
    QCOMPARE(sysmain->perpage, QString("50"));
    QCOMPARE(sysmain->fontsize, 28);  // not a number: the default
    QCOMPARE(sysmain->dateset, 2);
    QCOMPARE(sysmain->sort, 1);
    QCOMPARE(PublisherAccount(), QString("someone"));
  }

  // The count goes 1, 2, 1, 0 over two "star" and two "end" calls. The form stays until the last
  // "end", which also stops the safety timer.
  void overlayCountsRequests() {
    f_data = new Tf_data;
    f_data->LoadingOverlay("star");
    QVERIFY(LoadingOverlayForm);
    QVERIFY(LoadingOverlayForm->isVisible());
    f_data->LoadingOverlay("star");
    f_data->LoadingOverlay("end");
    QVERIFY(LoadingOverlayForm);  // the second request still runs
    QCOMPARE(f_data->loadingCount(), 1);
    f_data->LoadingOverlay("end");
    QVERIFY(!LoadingOverlayForm);
    QVERIFY(!Child<QTimer>(f_data, "LoadingTimer")->isActive());
    f_data->LoadingOverlay("end");  // never below zero
    QCOMPARE(f_data->loadingCount(), 0);
    // A word other than "star" or "end" opens nothing.
    f_data->LoadingOverlay("other");
    QVERIFY(!LoadingOverlayForm);
  }

  void overlaySafetyTimerCloses() {
    f_data = new Tf_data;
    // Shortened before the first "star", so the timer already starts with 50 ms.
    Child<QTimer>(f_data, "LoadingTimer")->setInterval(50);  // 3000 ms in the program
    f_data->LoadingOverlay("star");
    f_data->LoadingOverlay("star");
    QVERIFY(LoadingOverlayForm);
    QTRY_VERIFY_WITH_TIMEOUT(!LoadingOverlayForm, 2000);
    // The timeout drops both open requests at once, not one of them. An "end" that arrives late
    // must then leave the count at 0.
    QCOMPARE(f_data->loadingCount(), 0);
    f_data->LoadingOverlay("end");
    QCOMPARE(f_data->loadingCount(), 0);
  }
};

QTEST_MAIN(TestSession)
#include "tst_session.moc"
