// The busy window and the picture loader (against a loopback server).
#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QTimer>
#include <QtTest>

#include "raw_http_server.h"
#include "u_xloading.h"
#include "ximage.h"

namespace {
// Tests the busy window and the asynchronous picture loader. The window tests show, advance and
// hide one shared form and check its message, pixels and spoke geometry. The loader tests start a
// loopback server, set its reply, pass a label to LoadImageAsync and let the event loop run until
// PendingImageLoads is back at 0; only then is the label's picture looked at. The form, the
// pending count and the loader's limits are shared by the whole process, so a test that changes
// them has to put them back.
QByteArray PngBytes(int w, int h, QColor c) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(c);
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return out;
}
// The server must be started first, since its port goes into the address. The base ends in a
// slash, so callers append paths without a leading one.
QString Base(const RawHttpServer& s) { return QStringLiteral("http://127.0.0.1:%1/").arg(s.serverPort()); }
QPixmap Marker() {
  QPixmap pm(3, 3);
  pm.fill(Qt::red);
  return pm;
}
// Loads path into a label holding the 3x3 marker and checks it kept it.
void ExpectLabelUnchanged(const RawHttpServer& server, const QString& path) {
  QLabel label;
  // The marker's 3x3 size differs from that of each picture served here, so comparing sizes is
  // enough to notice a replacement.
  label.setPixmap(Marker());
  // A failed check returns from this helper only. The calling test goes on, so it still reaches
  // the line that restores the loader's limits.
  QVERIFY(LoadImageAsync(Base(server) + path, &label));
  // The count has to fall to 0 for loads that fail too, not just for pictures that arrive.
  QTRY_COMPARE_WITH_TIMEOUT(PendingImageLoads(), 0, 15000);
  QCOMPARE(label.pixmap().size(), QSize(3, 3));
}
}  // namespace

// The slots run in declaration order in one process, and the first one expects that no busy window
// exists yet.
class TstGridLoading : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void busyWindowKeepsFirstMessage();
  void busyWindowLooks();
  void spinner_data();
  void spinner();
  void spinnerGeometry();
  void pictureArrives();
  void bodyRules_data();
  void bodyRules();
  void blankUrlStartsNothing();
  void labelDestroyedBeforeReply();
  void stalledDownloadTimesOut();
  void oversizedBodyDropped();
};

void TstGridLoading::busyWindowKeepsFirstMessage() {
  QVERIFY(!LoadingForm());
  HideLoadingForm();  // nothing to hide
  ShowLoadingForm(QStringLiteral("a"));
  Tf_xloading* first = LoadingForm();
  QVERIFY(first);
  ShowLoadingForm(QStringLiteral("b"));
  QCOMPARE(LoadingForm(), first);
  QCOMPARE(first->message(), QStringLiteral("a"));
  // topLevelWidgets also returns hidden windows, so a second form would be counted even if it was
  // never shown.
  int windows = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<Tf_xloading*>(w)) ++windows;
  QCOMPARE(windows, 1);
  QCOMPARE(first->size(), QSize(380, 172));
  QVERIFY(first->windowFlags() & Qt::FramelessWindowHint);
  QVERIFY(first->windowFlags() & Qt::Tool);  // not in the task bar
  QCOMPARE(first->spinTimer()->interval(), 80);
  QVERIFY(first->spinTimer()->isActive());
  // QPointer turns null when its object is destroyed. No event loop runs before the check, so
  // hiding must delete the form at once and not through deleteLater.
  QPointer<Tf_xloading> watch(first);
  HideLoadingForm();
  QVERIFY(!watch);
  QVERIFY(!LoadingForm());
  // The same text that was ignored above is taken now, because hiding removed the old form and a
  // new one is made.
  ShowLoadingForm(QStringLiteral("b"));
  QCOMPARE(LoadingForm()->message(), QStringLiteral("b"));
  HideLoadingForm();
}

void TstGridLoading::busyWindowLooks() {
  ShowLoadingForm(QStringLiteral("正在加载模块，请稍候..."));
  Tf_xloading* f = LoadingForm();
  QVERIFY(QTest::qWaitForWindowExposed(f));
  for (int i = 0; i < 3; ++i) f->advance();
  QCOMPARE(f->spinnerAngle(), 90);
  QCOMPARE(f->spinnerPanel()->width(), 60);
  const QImage img = f->grab().toImage();
  img.save(QDir::temp().filePath(QStringLiteral("vantrel_xloading.png")));
  QCOMPARE(img.pixelColor(5, 5), QColor(0xF0, 0xF0, 0xF0));  // top panel
  // The window is 380 by 172, so this point lies near the bottom right corner, away from the grey
  // top panel.
  QCOMPARE(img.pixelColor(370, 160), QColor(Qt::white));
  HideLoadingForm();
}

void TstGridLoading::spinner_data() {
  QTest::addColumn<int>("w");
  QTest::addColumn<int>("h");
  QTest::addColumn<int>("spokes");
  QTest::newRow("panel") << 60 << 132 << 12;
  // Both sides must be larger than 35 for spokes to be drawn. This row and the next put one side
  // at 35 while the other is ample, so each side is tested alone.
  QTest::newRow("35 wide") << 35 << 100 << 0;
  QTest::newRow("35 high") << 100 << 35 << 0;
  QTest::newRow("36 square") << 36 << 36 << 12;
}
void TstGridLoading::spinner() {
  QFETCH(int, w);
  QFETCH(int, h);
  QFETCH(int, spokes);
  QCOMPARE(int(SpinnerSpokes(w, h, 0).size()), spokes);
}

void TstGridLoading::spinnerGeometry() {
  const auto s = SpinnerSpokes(60, 132, 0);
  // The centre is (30, 66), half of 60 by 132, and r is half the shorter side. Spoke 0 points
  // right, from x = 30 + 15 = 45 to 30 + 20 = 50.
  QCOMPARE(s[0].line, QLine(45, 66, 50, 66));  // r = 30: from r-15 to r-10
  QCOMPARE(s[3].line, QLine(30, 81, 30, 86));  // 90 degrees: straight down
  // Each spoke is 15 darker than the one before: 185, 170, and 185 - 75 = 110 at spoke 5. Spoke 6
  // would be 95 and is held at 100.
  QCOMPARE(s[0].grey, 185);
  QCOMPARE(s[1].grey, 170);
  QCOMPARE(s[5].grey, 110);
  QCOMPARE(s[6].grey, 100);  // never below 100
  QCOMPARE(s[11].grey, 100);
  const auto t = SpinnerSpokes(60, 132, 30);
  QCOMPARE(t[0].line, s[1].line);  // turned by one spoke
  Tf_xloading f(QStringLiteral("x"));
  // Twelve steps of 30 degrees make 360, which must wrap to 0.
  for (int i = 0; i < 12; ++i) f.advance();
  QCOMPARE(f.spinnerAngle(), 0);
}

void TstGridLoading::pictureArrives() {
  RawHttpServer server;
  QVERIFY(server.start());
  server.setReply(PngBytes(7, 5, Qt::blue), "200 OK", "image/png");
  QLabel label;
  label.setPixmap(Marker());
  QVERIFY(LoadImageAsync(Base(server) + QStringLiteral("mobimg/a.png"), &label));
  QTRY_COMPARE_WITH_TIMEOUT(PendingImageLoads(), 0, 15000);
  QCOMPARE(label.pixmap().size(), QSize(7, 5));
  QCOMPARE(server.received.size(), 1);
  QVERIFY(server.received[0].head.startsWith("GET /mobimg/a.png"));
  QVERIFY(server.received[0].head.contains("User-Agent: Mozilla/5.0 (compatible; fpweb)"));
}

void TstGridLoading::bodyRules_data() {
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<QByteArray>("status");
  QTest::newRow("empty") << QByteArray() << QByteArray("200 OK");
  QTest::newRow("10 bytes") << QByteArray("0123456789") << QByteArray("200 OK");
  QTest::newRow("11 bytes garbage") << QByteArray("0123456789a") << QByteArray("200 OK");
  // The body is a valid PNG and the content type is right, so only the status can keep it out of
  // the label.
  QTest::newRow("picture behind an error status") << PngBytes(4, 4, Qt::green) << QByteArray("404 Not Found");
}
void TstGridLoading::bodyRules() {
  QFETCH(QByteArray, body);
  QFETCH(QByteArray, status);
  RawHttpServer server;
  QVERIFY(server.start());
  server.setReply(body, status, "image/png");
  ExpectLabelUnchanged(server, QStringLiteral("p.png"));
  // One request means that a rejected body is not fetched again.
  QCOMPARE(server.received.size(), 1);
}

void TstGridLoading::blankUrlStartsNothing() {
  QLabel label;
  QVERIFY(!LoadImageAsync(QStringLiteral("   "), &label));
  QVERIFY(!LoadImageAsync(QString(), &label));
  QCOMPARE(PendingImageLoads(), 0);
}

void TstGridLoading::labelDestroyedBeforeReply() {
  RawHttpServer server;
  QVERIFY(server.start());
  server.setReply(PngBytes(7, 5, Qt::blue), "200 OK", "image/png");
  auto* label = new QLabel;
  QVERIFY(LoadImageAsync(Base(server) + QStringLiteral("gone.png"), label));
  // Control has not returned to the event loop since the load began. The loader must cope with the
  // label being gone and still bring its count down to 0.
  delete label;  // the page closed while the picture was on its way
  QTRY_COMPARE_WITH_TIMEOUT(PendingImageLoads(), 0, 15000);
  QCOMPARE(server.received.size(), 1);
}

void TstGridLoading::stalledDownloadTimesOut() {
  RawHttpServer server;
  QVERIFY(server.start());
  server.setStall(true);
  // The first limit is the time in milliseconds and the second the largest body in bytes. They
  // apply to the whole process, so the usual values return below.
  TImageLoaderThread::SetLimits(300, 10 * 1024 * 1024);
  ExpectLabelUnchanged(server, QStringLiteral("slow.png"));
  TImageLoaderThread::SetLimits(15000, 10 * 1024 * 1024);
}

void TstGridLoading::oversizedBodyDropped() {
  RawHttpServer server;
  QVERIFY(server.start());
  // The PNG in front is complete, and the 4096 extra bytes alone put the body over the limit of
  // 1000. It is therefore the size that gets it dropped.
  const QByteArray big = PngBytes(300, 300, Qt::blue) + QByteArray(4096, 'x');
  server.setReply(big, "200 OK", "image/png");
  TImageLoaderThread::SetLimits(15000, 1000);
  ExpectLabelUnchanged(server, QStringLiteral("big.png"));
  TImageLoaderThread::SetLimits(15000, 10 * 1024 * 1024);
}

QTEST_MAIN(TstGridLoading)
#include "tst_grid_loading.moc"
