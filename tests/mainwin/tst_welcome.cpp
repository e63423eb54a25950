// The welcome page: reading the link list, how each link looks and acts,
// and the list the local service really returns.
#include <QtTest>

#include "child.h"
#include "mainwin_env.h"
#include "service_fixture.h"
#include "u_welcom.h"
#include "xhttp.h"
#include "xlinklabel.h"

// The page's links in the order shown.
static QList<TLinkLabel*> Links(const TF_welcom& page) {
  // The labels share one object name, so position tells them apart. findChildren follows the
  // parent's child order, which is the order of adding as long as no label is raised or lowered;
  // Links(page)[0] is then the first link added.
  return Child(&page, "pnl_html")->findChildren<TLinkLabel*>("welcomeLink", Qt::FindDirectChildrenOnly);
}

namespace {
// ret goes in unquoted, so a row can pass a number, 200.0 or a quoted text and get exactly that
// JSON type. Both values are filled in by one arg call, so a %1 inside help would stay as it is.
QString Reply(const QString& ret, const QString& help) {
  return QStringLiteral("{\"ret\":%1,\"msg\":\"\",\"data\":{\"code\":\"200\",\"help\":[%2]}}").arg(ret, help);
}
// more is put straight after the last member, so it has to begin with a comma. Nothing is escaped:
// a quote in title or url would break the JSON.
QString Elem(const QString& title, const QString& url, const QString& more = QString()) {
  QString e = QStringLiteral(
                  "{\"atitle\":\"%1\",\"aurl\":\"%2\",\"acolor\":\"255\",\"fontjia\":0,\"isbold\":false,"
                  "\"ishang\":false%3}")
                  .arg(title, url, more);
  return e;
}
}  // namespace

class TestWelcome : public QObject {
  Q_OBJECT
  MainWinEnv* env = nullptr;
  // Addresses handed to the opener, in click order. The list outlives a single test, so a test
  // that clicks links has to empty it again.
  QStringList opened;

 private Q_SLOTS:
  void initTestCase() {
    env = new MainWinEnv;
    env->newSession();
    // Clicks are recorded here instead of starting a browser. The lambda holds this, so
    // cleanupTestCase takes it out again.
    SetWelcomeUrlOpener([this](const QString& u) { opened << u; });
  }
  void cleanupTestCase() {
    SetWelcomeUrlOpener(nullptr);
    delete f_data;
    delete env;
  }

  void replyReading_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("titles");
    const QString two = Elem("a", "#") + "," + Elem("b", "https://x.example/b");
    QTest::newRow("ret number 200") << Reply("200", two) << QStringList{"a", "b"};
    QTest::newRow("ret 200.0") << Reply("200.0", two) << QStringList{"a", "b"};
    // The quotes are part of ret, which makes it a JSON string. The same two complete links that
    // load for the number 200 are then ignored.
    QTest::newRow("ret as text adds nothing") << Reply("\"200\"", two) << QStringList{};
    QTest::newRow("ret 404") << Reply("404", two) << QStringList{};
    // The third element lacks ishang. Reading stops there: a and b are kept, and d is not reached
    // although it is complete.
    QTest::newRow("missing member ends the list")
        << Reply("200", two + ",{\"atitle\":\"c\",\"aurl\":\"#\",\"acolor\":\"1\",\"fontjia\":0,\"isbold\":true}," +
                            Elem("d", "#"))
        << QStringList{"a", "b"};
    // The same stop at the first element leaves an empty list, even with two complete links behind
    // it.
    QTest::newRow("first element incomplete") << Reply("200", "{\"atitle\":\"c\"}," + two) << QStringList{};
    QTest::newRow("not JSON") << QString("<html>") << QStringList{};
    QTest::newRow("no help") << QString("{\"ret\":200,\"data\":{\"code\":\"200\"}}") << QStringList{};
    QTest::newRow("no data") << QString("{\"ret\":200}") << QStringList{};
  }
  void replyReading() {
    QFETCH(QString, reply);
    QFETCH(QStringList, titles);
    QStringList got;
    for (const WelcomeLink& l : ParseWelcomeLinks(reply)) got << l.title;
    QCOMPARE(got, titles);
    // The page adds exactly those, showing nothing else.
    TF_welcom page;
    // Taken after the page is built, so that only messages caused by WelcomeLinksLoaded would
    // change the count.
    const auto before = env->log.shown.size();
    // The reply text is handed over directly, so no service is needed to check what the page makes
    // of it.
    page.WelcomeLinksLoaded(reply);
    QCOMPARE(int(Links(page).size()), int(titles.size()));
    QCOMPARE(env->log.shown.size(), before);
  }

  void memberValues() {
    const auto links = ParseWelcomeLinks(Reply(
        "200", "{\"atitle\":\"t\",\"aurl\":\"#\",\"acolor\":\"abc\",\"fontjia\":-2,\"isbold\":true,\"ishang\":true}"));
    QCOMPARE(int(links.size()), 1);
    QCOMPARE(links[0].color, 0);  // not a number: black
    // The sign is kept. A negative value makes the text larger, because the page subtracts it from
    // 20.
    QCOMPARE(links[0].fontDelta, -2);
    QVERIFY(links[0].bold);
    QVERIFY(links[0].newLine);
  }

  // An address needs the scheme http or https, in either case, and a host. Everything else in the
  // table is refused, including a bare program path, which a desktop opener might run.
  void openableAddresses_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("ok");
    QTest::newRow("https") << "https://www.corbelline.net/help" << true;
    QTest::newRow("http") << "http://www.corbelline.net/" << true;
    QTest::newRow("capital scheme") << "HTTPS://www.corbelline.net/" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("program") << "/usr/bin/xterm" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("mailto") << "mailto:a@b.cd" << false;
    QTest::newRow("hash") << "#" << false;
    QTest::newRow("no host") << "http://" << false;
  }
  void openableAddresses() {
    QFETCH(QString, url);
    QFETCH(bool, ok);
    QCOMPARE(IsOpenableWelcomeUrl(url), ok);
  }

  void linkLooksAndActs() {
    TF_welcom page;
    page.resize(900, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // The members are title, fontDelta, url, color, bold and newLine. This one is bold, starts no
    // new line and gets 20 - (-2) = 22 pixels; the next gets 20 - 2 = 18.
    page.AddWelcomeLink({"大", -2, "#", 0x0000FF, true, false});
    page.AddWelcomeLink({"小", 2, "https://x.example/s", 0xFF0000, false, false});
    page.AddWelcomeLink({"文件", 0, "file:///etc/passwd", 0, false, false});
    const auto labels = Links(page);
    QCOMPARE(int(labels.size()), 3);
    TLinkLabel* big = labels[0];
    TLinkLabel* small = labels[1];
    TLinkLabel* file = labels[2];
    QCOMPARE(big->font().pixelSize(), 22);
    QCOMPARE(small->font().pixelSize(), 18);
    QCOMPARE(file->font().pixelSize(), 20);
    QVERIFY(big->font().bold());
    QCOMPARE(big->palette().color(QPalette::WindowText), QColor(255, 0, 0));    // $0000FF is red
    QCOMPARE(small->palette().color(QPalette::WindowText), QColor(0, 0, 255));  // $FF0000 is blue
    // "#": plain text, never underlined, no action.
    QVERIFY(!big->isClickable());
    QCOMPARE(big->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(big, big->rect().center());
    QVERIFY(!big->isUnderlined());
    QTest::mouseClick(big, Qt::LeftButton);
    // A web address: hand cursor, underline while over it, opens on click.
    QVERIFY(small->isClickable());
    QCOMPARE(small->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(small, small->rect().center());
    // The underline follows a hover event that may arrive only when the event loop runs, so this
    // polls instead of checking once.
    QTRY_VERIFY(small->isUnderlined());
    // The leave event is sent by hand, so the check does not depend on the platform reporting that
    // the pointer has gone.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(small, &leave);
    QVERIFY(!small->isUnderlined());
    QTest::mouseClick(small, Qt::LeftButton);
    // A file address is refused.
    QVERIFY(!file->isClickable());
    QTest::mouseClick(file, Qt::LeftButton);
    // All three labels were clicked by now. One entry proves both that the web link opened once
    // and that "#" and the file address opened nothing.
    QCOMPARE(opened, QStringList{"https://x.example/s"});
    opened.clear();
  }

  // Only 二 asks for a new line, yet 三 also starts below it: such a link has a row to itself. The
  // rows are 一, then 二, then 三 and 四 side by side.
  void linesBreakWhereAsked() {
    TF_welcom page;
    page.resize(900, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.AddWelcomeLink({"一", 0, "#", 0, false, false});
    page.AddWelcomeLink({"二", 0, "#", 0, false, true});
    page.AddWelcomeLink({"三", 0, "#", 0, false, false});
    page.AddWelcomeLink({"四", 0, "#", 0, false, false});
    QTest::qWait(10);
    const auto l = Links(page);
    // Polling here lets the layout settle; the comparisons after it can then read positions once.
    QTRY_VERIFY(l[1]->y() > l[0]->y());
    QVERIFY(l[2]->y() > l[1]->y());
    QCOMPARE(l[3]->y(), l[2]->y());
    QVERIFY(l[3]->x() > l[2]->x());
    QCOMPARE(l[0]->x(), l[2]->x());
    SaveShot(&page, "welcome_lines");
  }

  void linksOfTheLocalService() {
    ServiceFixture svc;
    QVERIFY2(svc.start(), qPrintable(svc.error()));
    // Building the page is enough to start its request, so the address and the token must be in
    // place before the constructor runs.
    sysmain->apiurl = svc.url();
    sysmain->token.clear();         // asked before the login
    xhttp::ResetDuplicateMemory();  // the pages above asked the same a moment ago
    TF_welcom page;
    // Connecting after construction is early enough, because the reply is delivered by the event
    // loop, which runs in wait below.
    QSignalSpy loaded(&page, &TF_welcom::linksLoaded);
    QVERIFY(loaded.wait(15000));
    QVERIFY(page.links().size() >= 2);
    const auto labels = Links(page);
    QCOMPARE(labels.size(), page.links().size());
    for (size_t i = 0; i < labels.size(); ++i) {
      const WelcomeLink& l = page.links()[i];
      QCOMPARE(labels[i]->text(), l.title);
      // This also requires each address from the service other than "#" to be openable; a file
      // link in its list would fail here.
      QCOMPARE(labels[i]->isClickable(), l.url != "#");
      QCOMPARE(labels[i]->font().pixelSize(), 20 - l.fontDelta);
    }
  }
};

QTEST_MAIN(TestWelcome)
#include "tst_welcome.moc"
