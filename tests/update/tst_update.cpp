// The self-updater without a screen: signatures, program validity, zip
// rules, HTTPS download against a loopback server, and the apply step both
// in process and as the real program on temporary folders.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "service_fixture.h"
#include "signature_check.h"
#include "u_upd.h"
#include "update_fixture.h"

namespace {
// A file that cannot be opened reads as empty, the same as an empty one. The end-to-end test
// depends on this when it polls a log that may not exist yet.
QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// A failed QVERIFY returns only from this helper; the calling test is marked as failed but keeps
// running. Existing content is replaced, and the file is closed on return, so the data can be read
// back at once.
void WriteFile(const QString& path, const QByteArray& data) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(data);
}
}  // namespace

// The apply step in process, with the outside world recorded.
struct ApplyRun {
  // Holds the installed program and its .bak and .new neighbours. It is deleted together with this
  // object.
  QTemporaryDir dir;
  QString target, folder, newFile;
  QStringList notes, started;
  // replaceTries counts the calls, and failReplaces says how many of the first ones are to fail.
  int replaceTries = 0;
  int failReplaces = 0;
  QList<qint64> waited;
  // Starts from the standard hooks and overrides the ones that would show a message, start a
  // program, wait or replace a file. The lambdas keep a pointer to this object, so it must outlive
  // the hooks and stay at its address.
  ApplyHooks hooks() {
    ApplyHooks h = ApplyHooks::standard();
    h.notify = [this](const QString& t) { notes << t; };
    h.start = [this](const QString& p) {
      started << p;
      return true;
    };
    // Returns at once, so sixty failing tries do not slow the test down.
    h.sleep = [](int) {};
    h.waitForExit = [this](qint64 pid, int) {
      waited << pid;
      return true;
    };
    // The real function is copied out before the hook is overwritten; calling h.replace from
    // inside the new lambda would not reach the original.
    auto real = h.replace;
    h.replace = [this, real](const QString& a, const QString& b) {
      ++replaceTries;
      // The count is raised first. With failReplaces at 59, tries 1 to 59 fail without touching
      // the disk and try 60 calls the real replacement.
      return replaceTries > failReplaces && real(a, b);
    };
    return h;
  }
};

// Works from single checks up to the whole update: signatures, program validity, packages,
// download, then the apply step with recorded hooks and finally with real processes. The keys are
// made once and only read afterwards. Files are made anew for each case in temporary folders, so
// cases do not depend on one another.
class TestUpdate : public QObject {
  Q_OBJECT
  TestKeys keys, otherKeys, rsaKeys;
  // Must last for the whole run, since the update folders are created below it. What a failed case
  // leaves there is deleted with the test object.
  QTemporaryDir runtime;

 private slots:
  // Qt Test runs this before the other slots and skips them if it fails, so missing keys show up
  // as one failure here and not as many misleading ones later.
  void initTestCase() {
    keys = MakeKeys();
    otherKeys = MakeKeys();
    rsaKeys = MakeKeys("rsa");
    QVERIFY(!keys.publicB64.isEmpty() && !rsaKeys.publicB64.isEmpty());
    // Update folders of this run live in a private folder of its own.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
  }

  // Two key types and two signature encodings are accepted. Each of the four refused rows breaks
  // one thing: the data, the signer, the signature file or the key.
  void signature_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("valid");
    QTest::newRow("good-ed25519") << "good" << true;
    QTest::newRow("good-rsa-pss") << "rsa" << true;
    QTest::newRow("base64-text") << "base64" << true;
    QTest::newRow("tampered") << "tampered" << false;
    QTest::newRow("wrong-key") << "wrong" << false;
    QTest::newRow("missing") << "missing" << false;
    QTest::newRow("no-key") << "nokey" << false;
  }
  void signature() {
    QFETCH(QString, kind);
    QFETCH(bool, valid);
    QTemporaryDir d;
    const QString file = d.filePath("vantrel.fmy");
    const QByteArray data = "program bytes " + QByteArray(5000, 'x');
    // The "wrong" row signs properly with the second key pair, while the check below uses the
    // first one's public key.
    const TestKeys& signer = kind == "rsa" ? rsaKeys : kind == "wrong" ? otherKeys : keys;
    // Signing comes before the damage. The "tampered" row then adds one byte to the file while its
    // signature still covers the old content.
    WriteSigned(file, data, signer.privatePem);
    if (kind == "tampered") WriteFile(file, data + "!");
    if (kind == "missing") QFile::remove(file + ".sig");
    // The signature file may hold base64 text with a line end in place of the raw bytes.
    if (kind == "base64") WriteFile(file + ".sig", ReadFile(file + ".sig").toBase64() + "\n");
    const QByteArray key = kind == "rsa"     ? rsaKeys.publicB64
                           : kind == "nokey" ? QByteArray("bm90IGEga2V5")
                                             : keys.publicB64;
    QCOMPARE(VerifyFileSignature(file, key), valid);
  }

  void builtInKeyAndPem() {
    QVERIFY(IsUsablePublicKey(DefaultPublisherKey()));
    // The same key is accepted as bare base64, as in the other tests, or wrapped as PEM, here with
    // its base64 on a single line.
    const QByteArray pem = "-----BEGIN PUBLIC KEY-----\n" + keys.publicB64 + "\n-----END PUBLIC KEY-----\n";
    QVERIFY(IsUsablePublicKey(pem));
    const QByteArray sig = SignDetached("abc", keys.privatePem);
    QVERIFY(VerifyDetachedSignature("abc", sig, pem));
    // The built-in key is the publisher's, not the test key.
    QVERIFY(!VerifyDetachedSignature("abc", sig, DefaultPublisherKey()));
  }

  // The smallest accepted program has 102400 bytes, which is 100 * 1024; one byte less is refused
  // even with a good signature.
  void validProgram_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QByteArray>("magic");
    QTest::addColumn<QString>("signer");
    QTest::addColumn<bool>("valid");
    QTest::newRow("minimum") << qint64(102400) << QByteArray() << "ours" << true;
    QTest::newRow("one-byte-short") << qint64(102399) << QByteArray() << "ours" << false;
    QTest::newRow("windows-magic") << qint64(200000) << QByteArray("MZ\x90\0", 4) << "ours" << false;
    QTest::newRow("unsigned") << qint64(200000) << QByteArray() << "none" << false;
    QTest::newRow("other-publisher") << qint64(200000) << QByteArray() << "other" << false;
  }
  // Runs the same file through IsValidProgram and PrepareUpdateProgram, which must agree on it.
  // Only the second gives a reason.
  void validProgram() {
    QFETCH(qint64, size);
    QFETCH(QByteArray, magic);
    QFETCH(QString, signer);
    QFETCH(bool, valid);
    QTemporaryDir d;
    QByteArray data = ProbeProgram(size, 'A');
    // The size has to be exact, since the first two rows differ by a single byte.
    data.truncate(size);
    // Overwrites the first bytes without changing the length, and does so before signing. The
    // signature therefore matches, and the row can fail only on the format.
    if (!magic.isEmpty()) data.replace(0, magic.size(), magic);
    const QString file = d.filePath("vantrel");
    WriteSigned(file, data,
                signer == "ours"    ? keys.privatePem
                : signer == "other" ? otherKeys.privatePem
                                    : QByteArray());
    QCOMPARE(IsValidProgram(file, keys.publicB64), valid);
    QString program, err;
    QCOMPARE(PrepareUpdateProgram(file, d.filePath("pkg"), program, err, keys.publicB64, "vantrel"), valid);
    // A file with a foreign header gets the message about the format. A short, unsigned or wrongly
    // signed one is reported as incomplete or damaged.
    const QString refused =
        magic.isEmpty() ? "升级包程序文件不完整或已损坏，请重新下载" : "升级包格式不正确，请联系客服";
    QCOMPARE(err, valid ? QString() : refused);
  }

  // Accepted names are relative, use forward slashes and may end in one to mark a folder.
  // "bin/../../x" shows why looking at the start is not enough: it enters bin, then climbs two
  // levels and ends outside the target folder.
  void zipEntryNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << "vantrel" << true;
    QTest::newRow("sub-folder") << "bin/vantrel" << true;
    QTest::newRow("folder-entry") << "bin/" << true;
    QTest::newRow("parent") << "../vantrel" << false;
    QTest::newRow("inner-parent") << "bin/../../x" << false;
    QTest::newRow("absolute") << "/tmp/vantrel" << false;
    QTest::newRow("drive") << "C:/x" << false;
    QTest::newRow("backslash") << "..\\x" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("double-slash") << "a//b" << false;
  }
  void zipEntryNames() {
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QCOMPARE(IsSafeZipEntryName(name), safe);
  }

  void zipWithEscapingEntryWritesNothing_data() {
    QTest::addColumn<QString>("evil");
    QTest::newRow("parent") << "../escaped";
    QTest::newRow("absolute") << "/escaped";
  }
  void zipWithEscapingEntryWritesNothing() {
    QFETCH(QString, evil);
    QTemporaryDir d;
    // Both rows aim at the same place. "../escaped" seen from pkg is the file "escaped" in the
    // temporary folder, and the absolute row is given that full path, so one existence check
    // covers both.
    const QString name = evil.startsWith('/') ? d.filePath("escaped") : evil;
    // The harmless entry comes first: if names were checked during unpacking, readme.txt would
    // already be on disk when the bad one is met.
    const QByteArray zip = MakeZip({{"readme.txt", "hello"}, {name, "bad"}});
    // Signed with the accepted key, so the refusal comes from the entry name and not from the
    // signature.
    WriteSigned(d.filePath("vantrel.fmy"), zip, keys.privatePem);
    QString program, err;
    QVERIFY(!PrepareUpdateProgram(d.filePath("vantrel.fmy"), d.filePath("pkg"), program, err, keys.publicB64));
    QVERIFY(err.startsWith("升级包解压失败："));
    QVERIFY(!QFile::exists(d.filePath("escaped")));
    QVERIFY(!QFile::exists(d.filePath("pkg/readme.txt")));  // refused whole, before writing
  }

  // The wanted name "vantrel" matches "bin/VANTREL", so case is ignored, and the match wins over
  // "helper", which is listed earlier and lies less deep.
  void zipPackageChoosesTheRunningProgramsName() {
    QTemporaryDir d;
    const QByteArray other = ProbeProgram(150000, 'O'), ours = ProbeProgram(150000, 'N');
    // The programs inside the archive need signatures of their own; the archive's signature does
    // not cover for them.
    const QByteArray otherSig = SignDetached(other, keys.privatePem), oursSig = SignDetached(ours, keys.privatePem);
    const QByteArray zip = MakeZip({{"helper", other},
                                    {"helper.sig", otherSig},
                                    {"bin/", {}},
                                    {"bin/VANTREL", ours},
                                    {"bin/VANTREL.sig", oursSig},
                                    {"notes.txt", "n"}});
    WriteSigned(d.filePath("vantrel.fmy"), zip, keys.privatePem);
    QString program, err;
    QVERIFY2(
        PrepareUpdateProgram(d.filePath("vantrel.fmy"), d.filePath("pkg"), program, err, keys.publicB64, "vantrel"),
        qPrintable(err));
    // The path keeps the archive's folder and the entry's own spelling, not the name that was
    // asked for.
    QCOMPARE(program, d.filePath("pkg/bin/VANTREL"));
    // Without a name match the first one found (shallowest) is taken.
    QVERIFY(PrepareUpdateProgram(d.filePath("vantrel.fmy"), d.filePath("pkg2"), program, err, keys.publicB64, "other"));
    QCOMPARE(program, d.filePath("pkg2/helper"));
  }

  // An unsigned archive and a signed archive with an unsigned program give the same message, so
  // the text alone does not tell them apart.
  void zipPackageRefusals_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("unsigned-archive") << "unsigned"
                                      << "升级包中的程序文件不完整或已损坏，请重新下载";
    QTest::newRow("no-program") << "empty"
                                << "升级包中没有找到程序文件";
    QTest::newRow("program-unsigned") << "inner-unsigned"
                                      << "升级包中的程序文件不完整或已损坏，请重新下载";
    QTest::newRow("other-format") << "text"
                                  << "升级包格式不正确，请联系客服";
    QTest::newRow("missing") << "missing"
                             << "升级包不存在";
  }
  // Each row writes its own package file, except "missing", which writes none and so meets the
  // first message about a package that is not there.
  void zipPackageRefusals() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir d;
    const QString pkg = d.filePath("vantrel.fmy");
    const QByteArray prog = ProbeProgram(150000, 'N');
    if (kind == "unsigned") WriteSigned(pkg, MakeZip({{"vantrel", prog}}), {});
    if (kind == "empty") WriteSigned(pkg, MakeZip({{"readme.txt", "x"}}), keys.privatePem);
    if (kind == "inner-unsigned") WriteSigned(pkg, MakeZip({{"vantrel", prog}}), keys.privatePem);
    // The page is signed properly, so that the test gets past the signature and reaches the check
    // of the format.
    if (kind == "text") WriteSigned(pkg, "<html>error</html>", keys.privatePem);
    QString program, err;
    QVERIFY(!PrepareUpdateProgram(pkg, d.filePath("pkg"), program, err, keys.publicB64, "vantrel"));
    QCOMPARE(err, message);
    QVERIFY(program.isEmpty());
    // Nothing of an unsigned archive is unpacked.
    if (kind == "unsigned") QVERIFY(!QFileInfo::exists(d.filePath("pkg")));
  }

  void download_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");  // prefix; empty: success
    QTest::newRow("with-length") << "ok"
                                 << "";
    QTest::newRow("no-length") << "nolength"
                               << "";
    QTest::newRow("404") << "404"
                         << "下载失败：服务器返回 404";
    QTest::newRow("signature-404") << "nosig"
                                   << "下载失败：服务器返回 404";
    QTest::newRow("redirect-to-https") << "tohttps"
                                       << "";
    QTest::newRow("redirect-to-http") << "tohttp"
                                      << "下载失败：升级地址被重定向到不安全的 HTTP 地址";
    QTest::newRow("plain-http-address") << "http"
                                        << "下载失败：升级地址必须是 HTTPS 地址";
    QTest::newRow("empty") << "empty"
                           << "升级包内容为空，请稍后重试";
  }
  // Sets up a fresh server for each row and changes one thing about its routes or the address. A
  // successful download must bring both the package and its signature, although only the package
  // address is passed in.
  void download() {
    QFETCH(QString, kind);
    QFETCH(QString, error);
    TlsTestServer server;
    QVERIFY(server.start());
    // The server's certificate is not known to the system, so it has to be accepted for the time
    // of the download.
    upd::SetExtraCaCertificates({server.certificate()});
    const QByteArray body = ProbeProgram(300 * 1024, 'N');
    // The last field keeps the server from announcing a length by itself.
    TlsTestServer::Route pkg{"200 OK", body, {}, kind == "nolength"};
    if (kind == "empty") pkg.body.clear();
    // A route left out is answered with 404. Leaving out only the .sig route shows that a package
    // without its signature counts as a failed download.
    if (kind != "404") server.routes["/down/vantrel.fmy"] = pkg;
    if (kind != "nosig") server.routes["/down/vantrel.fmy.sig"] = {"200 OK", SignDetached(body, keys.privatePem)};
    QString url = server.url("/down/vantrel.fmy");
    // The redirect target names the same path over plain HTTP. The check after the download makes
    // sure this path was never requested, so the refusal comes before the redirect is followed.
    if (kind == "tohttp") {
      server.routes["/moved"] = {
          "302 Found",
          {},
          "Location: http://127.0.0.1:" + QByteArray::number(server.serverPort()) + "/down/vantrel.fmy\r\n"};
      url = server.url("/moved");
    }
    if (kind == "tohttps") {
      server.routes["/moved"] = {"302 Found", {}, "Location: " + server.url("/down/vantrel.fmy").toUtf8() + "\r\n"};
      url = server.url("/moved");
    }
    if (kind == "http") url.replace("https:", "http:");
    QTemporaryDir d;
    // The folder "upd" does not exist yet; the download has to create it.
    const QString file = d.filePath("upd/vantrel.fmy");
    QList<int> percents;
    QStringList texts;
    QString err;
    const bool ok = DownloadUpdatePackage(
        url, file,
        [&](int p, const QString& t) {
          percents << p;
          texts << t;
        },
        err);
    // Reset before the checks, because a failing one leaves the function at once and the
    // certificate would stay accepted in later cases.
    upd::SetExtraCaCertificates({});
    QCOMPARE(ok, error.isEmpty());
    QVERIFY2(error.isEmpty() ? err.isEmpty() : err.startsWith(error), qPrintable(err));
    if (kind == "tohttp") QVERIFY(!server.requested.contains("/down/vantrel.fmy"));
    if (!ok) {
      QVERIFY(!QFile::exists(file));  // no error page left as the package
      QVERIFY(!QFile::exists(file + ".sig"));
      return;
    }
    QCOMPARE(ReadFile(file), body);
    QVERIFY(VerifyFileSignature(file, keys.publicB64));
    QVERIFY(!percents.isEmpty());
    // The body has 300 * 1024 = 307200 bytes, shown as "300 KB".
    QCOMPARE(texts.last(), QString("300 KB"));
    // Without an announced length no percentage can be worked out, and -1 is reported in its
    // place.
    QCOMPARE(percents.last(), kind == "nolength" ? -1 : 100);
  }

  // The server announces 9000 bytes, sends 5000 and closes. Such a partial file must not stay
  // behind under the package's name.
  void lengthMismatchDeletesTheFile() {
    TlsTestServer server;
    QVERIFY(server.start());
    upd::SetExtraCaCertificates({server.certificate()});
    // Announces more than it sends, then closes.
    server.routes["/down/vantrel.fmy"] = {"200 OK", QByteArray(5000, 'x'), "Content-Length: 9000\r\n", true};
    QTemporaryDir d;
    QString err;
    // An empty progress callback is allowed.
    QVERIFY(!DownloadUpdatePackage(server.url("/down/vantrel.fmy"), d.filePath("vantrel.fmy"), {}, err));
    upd::SetExtraCaCertificates({});
    // Either message will do: the early close may surface as a network error or as a difference
    // between the two sizes.
    QVERIFY(err.startsWith("下载失败：") || err.startsWith("升级包下载不完整（"));
    QVERIFY(!QFile::exists(d.filePath("vantrel.fmy")));
  }

  // Two calls must give two different folders directly below UpdateBaseDir. IsOurUpdateFolder is
  // tried on folders near and far because the apply step may delete a whole folder with its
  // content.
  void updateFolderIsPrivate() {
    const QString a = CreateUpdateFolder(), b = CreateUpdateFolder();
    QVERIFY(!a.isEmpty() && a != b);
    QCOMPARE(QFileInfo(a).absolutePath(), UpdateBaseDir());
    // Masks out the bits that must be clear, so the comparison does not depend on what the owner
    // may do.
    QCOMPARE(QFile::permissions(a) & (QFileDevice::ReadOther | QFileDevice::ReadGroup | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    QVERIFY(IsOurUpdateFolder(a));
    QVERIFY(!IsOurUpdateFolder(runtime.path()));
    // The base folder itself is not one of ours, or removing it would take other update folders
    // along.
    QVERIFY(!IsOurUpdateFolder(UpdateBaseDir()));
    QTemporaryDir elsewhere;
    // A fitting name is not enough; the folder must also lie in the right place.
    QVERIFY(QDir().mkpath(elsewhere.filePath("vantrel_upd-abcdef")));
    QVERIFY(!IsOurUpdateFolder(elsewhere.filePath("vantrel_upd-abcdef")));
    QDir(a).removeRecursively();
    QDir(b).removeRecursively();
  }

  // (not a slot)
 private:
  // Installs an old program of 120000 bytes filled from 'O' and puts a new one of 130000 bytes
  // from 'N' into a real update folder. The tests tell by content which of them is in place. With
  // signNew false the new file gets no signature.
  void prepare(ApplyRun& r, bool signNew = true) {
    r.target = r.dir.filePath("app/vantrel");
    QVERIFY(QDir().mkpath(r.dir.filePath("app")));
    WriteSigned(r.target, ProbeProgram(120000, 'O'), {});
    // Sets permissions on the old program that the new file would not have by chance, so that the
    // later comparison shows they were carried over.
    QFile::setPermissions(r.target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                        QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    r.folder = CreateUpdateFolder();
    r.newFile = r.folder + "/vantrel.fmy";
    WriteSigned(r.newFile, ProbeProgram(130000, 'N'), signNew ? keys.privatePem : QByteArray());
  }

 private slots:
  void applyReplacesKeepsBackupAndRestarts() {
    ApplyRun r;
    prepare(r);
    // Permissions and content are read before the update, as the target is another file
    // afterwards.
    const auto perms = QFile::permissions(r.target);
    const QByteArray old = ReadFile(r.target);
    // The leading "x" takes the place of the program path that comes first in a real argument
    // list. The result is 0 for an update done and 1 for a refused or failed one.
    QCOMPARE(ApplyUpdate(QStringList{"x"} + ApplyModeArguments(r.target, r.newFile, 4242, r.folder), r.hooks(),
                         keys.publicB64),
             0);
    QCOMPARE(ReadFile(r.target), ProbeProgram(130000, 'N'));
    QCOMPARE(ReadFile(r.target + ".bak"), old);
    QVERIFY(!QFile::exists(r.target + ".new"));
    QCOMPARE(QFile::permissions(r.target), perms);
    QCOMPARE(r.waited, QList<qint64>{4242});
    QCOMPARE(r.started, QStringList{r.target});
    QVERIFY(r.notes.isEmpty());
    // The folder came from CreateUpdateFolder, so the apply step removes it at the end.
    QVERIFY(!QFileInfo::exists(r.folder));
  }

  // Waiting has a limit, and running into it does not stop the update; the replacement is tried
  // all the same.
  void applyGoesOnWhenTheOldProgramDoesNotEnd() {
    ApplyRun r;
    prepare(r);
    ApplyHooks h = r.hooks();
    // Replaces the recorded hook with one that reports a timeout. It stores the time limit behind
    // the process number, so the list reads 77 and then 120000 milliseconds, which is two minutes.
    h.waitForExit = [&](qint64 pid, int ms) {
      r.waited << pid << ms;
      return false;
    };
    QCOMPARE(ApplyUpdate(QStringList{"x"} + ApplyModeArguments(r.target, r.newFile, 77, r.folder), h, keys.publicB64),
             0);
    QCOMPARE(r.waited, (QList<qint64>{77, 120000}));
    QCOMPARE(ReadFile(r.target), ProbeProgram(130000, 'N'));
  }

  // Passes a folder that is not an update folder as the one to clean up. The refused update must
  // change neither this folder nor the installed program, and must start nothing.
  void applyRefusesAnUnsignedFileAndKeepsForeignFolders() {
    ApplyRun r;
    prepare(r, false);
    QTemporaryDir foreign;
    WriteFile(foreign.filePath("precious.txt"), "keep me");
    QCOMPARE(ApplyUpdate(QStringList{"x"} + ApplyModeArguments(r.target, r.newFile, 0, foreign.path()), r.hooks(),
                         keys.publicB64),
             1);
    QCOMPARE(r.notes, QStringList{"升级包程序文件无效或已损坏，升级已取消。"});
    QVERIFY(QFile::exists(foreign.filePath("precious.txt")));  // not ours: left alone
    QCOMPARE(ReadFile(r.target), ProbeProgram(120000, 'O'));
    QVERIFY(r.started.isEmpty());
    QVERIFY(r.waited.isEmpty());
    // The apply step was told about the other folder, so this one has to be removed by hand.
    QDir(r.folder).removeRecursively();
  }

  void applyRestoresAfterSixtyFailedReplacements() {
    ApplyRun r;
    prepare(r);
    // As many failures as there are tries, so the real replacement is never called.
    r.failReplaces = 60;
    QCOMPARE(
        ApplyUpdate(QStringList{"x"} + ApplyModeArguments(r.target, r.newFile, 0, r.folder), r.hooks(), keys.publicB64),
        1);
    QCOMPARE(r.replaceTries, 60);
    // The old program must still be complete at its place, and the half-way .new file must be
    // gone. Nothing is restarted; the user is asked to do that.
    QCOMPARE(ReadFile(r.target), ProbeProgram(120000, 'O'));
    QVERIFY(!QFile::exists(r.target + ".new"));
    QCOMPARE(r.notes, QStringList{"覆盖程序失败（文件仍被占用或权限不足），已尝试恢复旧版本，请手动启动程序。"});
    QVERIFY(r.started.isEmpty());
    // The 60th try succeeding still updates.
    ApplyRun r2;
    prepare(r2);
    // One failure fewer: the last allowed try succeeds, which fixes the limit at exactly 60.
    r2.failReplaces = 59;
    QCOMPARE(ApplyUpdate(QStringList{"x"} + ApplyModeArguments(r2.target, r2.newFile, 0, r2.folder), r2.hooks(),
                         keys.publicB64),
             0);
    QCOMPARE(r2.replaceTries, 60);
    QCOMPARE(ReadFile(r2.target), ProbeProgram(130000, 'N'));
  }

  void applyEndToEndAsTheProgram() {
    // "The program" is a copy of the probe in a temporary install folder;
    // the apply step is a copy of the real program, as the update window
    // starts it.
    ApplyRun r;
    prepare(r);
    QTemporaryDir config;
    // The apply step runs as its own process and cannot be handed the test key in memory, so it
    // gets the key through a settings file.
    WriteFile(config.filePath("vantrelset.ini"), "[api]\nupdkey=" + keys.publicB64 + "\n");
    const QString log = r.dir.filePath("probe.log");
    // Set before the launch because a child process takes over the environment as it is at its
    // start.
    qputenv("VANTREL_CONFIG_DIR", config.path().toLocal8Bit());
    qputenv("VANTREL_PROBE_LOG", log.toLocal8Bit());
    QProcess old;  // the "running program" the apply step waits for
    // A real process that lives for about a second, so its number is valid and still in use when
    // the updater starts.
    old.start("sleep", {"1"});
    QVERIFY(old.waitForStarted());
    QString err;
    const bool launched = LaunchUpdater(r.newFile, r.folder, err, keys.publicB64, r.target,
                                        ServiceFixture::binary("vantrel"), old.processId());
    // Cleared before the result is checked, so that a failure does not leave the variables set for
    // the tests that follow.
    qunsetenv("VANTREL_CONFIG_DIR");
    qunsetenv("VANTREL_PROBE_LOG");
    QVERIFY2(launched, qPrintable(err));
    // The updater runs from a copy named after the awaited process. By the time of this check it
    // may already have finished and removed the folder, so either state is accepted.
    QVERIFY(QFile::exists(r.folder + "/qzupd_" + QString::number(old.processId())) || !QFileInfo::exists(r.folder));
    QVERIFY(old.waitForFinished(5000));
    // The work happens in other processes, so the test polls until the restarted program has
    // written its line to the log.
    QTRY_VERIFY_WITH_TIMEOUT(ReadFile(log).contains("started " + r.target.toLocal8Bit()), 30000);
    QCOMPARE(ReadFile(r.target), ProbeProgram(130000, 'N'));
    QCOMPARE(ReadFile(r.target + ".bak"), ProbeProgram(120000, 'O'));
    // Removing the folder is not tied to the log line, so it gets a wait of its own.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(r.folder), 10000);
  }

  // Checks that the shell script and the program agree on the package format: what the script
  // signs and packs must pass the same preparation as a downloaded package.
  void signingScriptMakesAnAcceptedPackage() {
    if (QStandardPaths::findExecutable("python3").isEmpty()) QSKIP("python3 is not installed");
    const QString script = qEnvironmentVariable("VANTREL_SOURCE_DIR") + "/scripts/vantrel-sign.sh";
    QTemporaryDir d;
    QProcess p;
    p.setWorkingDirectory(d.path());
    p.start("sh", {script, "keygen", d.filePath("publisher.pem")});
    QVERIFY(p.waitForFinished(30000) && p.exitCode() == 0);
    const QByteArray line = p.readAllStandardOutput().trimmed();
    QVERIFY(line.startsWith("updkey="));
    // Skips "updkey=", which has seven characters, and leaves the bare public key.
    const QByteArray pub = line.mid(7);
    QVERIFY(IsUsablePublicKey(pub));
    // Written without a signature, because making the signatures is the script's task.
    WriteSigned(d.filePath("vantrel"), ProbeProgram(150000, 'N'), {});
    p.start("sh", {script, "package", d.filePath("publisher.pem"), d.filePath("vantrel"), d.filePath("out")});
    QVERIFY(p.waitForFinished(30000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    QString program, err;
    QVERIFY2(PrepareUpdateProgram(d.filePath("out/vantrel.fmy"), d.filePath("pkg"), program, err, pub, "vantrel"),
             qPrintable(err));
    QCOMPARE(program, d.filePath("pkg/vantrel"));
    // The same package under another public key is refused, so the acceptance above does come from
    // the new key.
    QVERIFY(!PrepareUpdateProgram(d.filePath("out/vantrel.fmy"), d.filePath("pkg2"), program, err, keys.publicB64));
    // A program too short for a real build is refused by the tool itself.
    WriteSigned(d.filePath("small"), ProbeProgram(1000, 'N').left(1000), {});
    p.start("sh", {script, "package", d.filePath("publisher.pem"), d.filePath("small"), d.filePath("out2")});
    QVERIFY(p.waitForFinished(30000) && p.exitCode() != 0);
  }

  // The launch checks the program before it starts anything. No copy named qzupd_1 may appear in
  // the folder; the 1 is the process number passed in.
  void launchRefusesAnUnsignedProgram() {
    ApplyRun r;
    prepare(r, false);
    QString err;
    QVERIFY(!LaunchUpdater(r.newFile, r.folder, err, keys.publicB64, r.target, ServiceFixture::binary("vantrel"), 1));
    QCOMPARE(err, QString("升级包程序文件不完整或已损坏，请重新下载"));
    QVERIFY(!QFile::exists(r.folder + "/qzupd_1"));
    QDir(r.folder).removeRecursively();
  }
};

QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
