// The update window offscreen: its texts and buttons, the notes, and the
// update against a loopback HTTPS server up to the checks.
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "MySpButton.h"
#include "child.h"
#include "signature_check.h"
#include "u_data.h"
#include "u_up.h"
#include "u_upd.h"
#include "update_fixture.h"

// Runs the TF_up dialog with generated keys, a written settings file and a local server, then
// checks its texts and its state afterwards. The setup slot fills keys and the global sysmain
// once, and later slots rely on both. Each failure row starts its own server, writes the settings
// through useSettings and clicks the button. The update runs within that click, so the checks can
// follow it directly.
class TestUpdateWindow : public QObject {
  Q_OBJECT
  QTemporaryDir dir, runtime;
  TestKeys keys;

  // Replaces the global setini with one built on a newly written file. The public key comes from
  // keys, so only a signature made with the matching private key can fit it.
  void useSettings(const QString& url) {
    delete setini;
    QFile f(dir.filePath("vantrelset.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[api]\nupurl=" + url.toUtf8() + "\nupdkey=" + keys.publicB64 + "\n");
    f.close();
    setini = new IniFile(dir.filePath("vantrelset.ini"));
  }
  QStringList updateFolders() const {
    return QDir(UpdateBaseDir()).entryList({"vantrel_upd-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
  }

 private slots:
  void initTestCase() {
    keys = MakeKeys();
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    sysmain = new Tsysmain;
    sysmain->svermsg = "版本 3.2 更新说明：\n1. 修正打印预览\n2. 新增库存统计";
  }
  void cleanupTestCase() {
    delete setini;
    setini = nullptr;
    delete sysmain;
    sysmain = nullptr;
  }

  void textsAndButtons() {
    TF_up w;
    w.show();
    QCOMPARE(w.windowTitle(), QString("软件升级"));
    auto* memo = w.findChild<QTextEdit*>("meo_msg");
    QVERIFY(memo && memo->isReadOnly());
    QCOMPARE(memo->toPlainText(), sysmain->svermsg);
    auto* save = w.findChild<TMyspButton*>("btn_save");
    auto* save1 = w.findChild<TMyspButton*>("btn_save1");
    QVERIFY(save && save1);
    QCOMPARE(save->text(), QString("马上升级新版本"));
    QCOMPARE(save1->text(), QString("暂时不升级"));
    bool caption = false;
    for (auto* l : w.findChildren<QLabel*>()) caption |= l->text() == "更新说明";
    QVERIFY(caption);
    QVERIFY(w.grab().save(QDir::temp().filePath("tst_update_window_TF_up.png")));
    w.setButtonCaptions("立即强制升级修复", "关闭");
    QCOMPARE(Child<TMyspButton>(&w, "btn_save")->text(), QString("立即强制升级修复"));
    QCOMPARE(Child<TMyspButton>(&w, "btn_save1")->text(), QString("关闭"));
    // QDialog::Rejected is 0, which a dialog also reports before it is closed, so the visibility
    // check is what proves that the click closed it.
    save1->click();
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QVERIFY(!w.isVisible());
  }

  void failedUpdatesAreShownAndLeaveNothing_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("not-found") << "404"
                               << "下载失败：服务器返回 404";
    QTest::newRow("unsigned-program") << "unsigned"
                                      << "升级包程序文件不完整或已损坏，请重新下载";
    QTest::newRow("plain-http") << "http"
                                << "下载失败：升级地址必须是 HTTPS 地址";
  }
  void failedUpdatesAreShownAndLeaveNothing() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    TlsTestServer server;
    QVERIFY(server.start());
    upd::SetExtraCaCertificates({server.certificate()});
    // Padded to 204800 bytes, which the progress text checked below shows as 200 KB.
    const QByteArray prog = ProbeProgram(200 * 1024, 'N');
    if (kind == "unsigned") {
      server.routes["/down/vantrel.fmy"] = {"200 OK", prog};
      // MakeKeys is called again for a different key pair, so the signature is well formed but
      // does not match the public key in the settings.
      server.routes["/down/vantrel.fmy.sig"] = {"200 OK", SignDetached(prog, MakeKeys().privatePem)};
    }
    QString url = server.url("/down/vantrel.fmy");
    if (kind == "http") url.replace("https:", "http:");
    useSettings(url);
    TF_up w;
    bool terminated = false;
    w.setTerminator([&] { terminated = true; });
    w.show();
    QStringList seen;
    // Starts as true so that the check below fails if the timer never ran.
    bool closedWhileBusy = true;
    auto* memo = w.findChild<QTextEdit*>("meo_msg");
    // Runs inside the download: closing must not work then.
    QTimer::singleShot(0, &w, [&] {
      seen << memo->toPlainText();
      w.close();
      w.reject();
      closedWhileBusy = !w.isVisible();
      // Two digits, one per button: 00 means both are disabled during the download.
      seen << QString::number(Child<TMyspButton>(&w, "btn_save")->isEnabled()) +
                  QString::number(Child<TMyspButton>(&w, "btn_save1")->isEnabled());
    });
    QStringList texts;
    connect(memo, &QTextEdit::textChanged, &w, [&] { texts << memo->toPlainText(); });
    Child<TMyspButton>(&w, "btn_save")->click();
    // Cleared before the first check, because a failing QCOMPARE leaves the function at once and
    // would skip this.
    upd::SetExtraCaCertificates({});
    QCOMPARE(memo->toPlainText(), message);
    QVERIFY(!terminated);
    QVERIFY(Child<TMyspButton>(&w, "btn_save")->isEnabled() && Child<TMyspButton>(&w, "btn_save1")->isEnabled());
    QVERIFY(!w.busy());
    QVERIFY(updateFolders().isEmpty());
    // A plain HTTP address is refused without a download, so the timer need not have fired and
    // seen may be empty.
    if (kind != "http") {
      QVERIFY(seen.value(0).startsWith("正在下载升级包"));
      QVERIFY(!closedWhileBusy);
      QCOMPARE(seen.value(1), QString("00"));
      QVERIFY(w.grab().save(QDir::temp().filePath("tst_update_window_failed_" + kind + ".png")));
    }
    if (kind == "unsigned") {
      // Progress, then the check, then the refusal.
      QCOMPARE(texts.first(), QString("正在下载升级包，请稍候…"));
      QVERIFY(texts.contains("正在下载升级包… 100%  200 KB"));
      // The last text is the refusal itself, so the one before it must be the checking step.
      QCOMPARE(texts.at(texts.size() - 2), QString("正在校验升级包…"));
    }
  }
};

QTEST_MAIN(TestUpdateWindow)
#include "tst_update_window.moc"
