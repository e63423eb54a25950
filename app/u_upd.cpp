/*
 * Carries a self-update from the download to the swapped program file. The package and its
 * signature are fetched into a private folder, checked, unpacked if zipped, and handed to a copied
 * executable started in apply mode. That second process waits for the first to end, replaces the
 * target by a rename and starts it again. The stages share only file paths, a process id and the
 * key, and the signature is checked anew at the hand-over and in the apply step. The CA list and
 * time-outs are file-wide and read by each fetch, so they must be set before it.
 */
#include "u_upd.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <minizip/unzip.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include "app_paths.h"
#include "dialogs.h"
#include "ini_file.h"
#include "signature_check.h"
#include "u_data.h"

namespace {

// Added to Qt's default CA certificates for each request, not used in their place; an empty list
// leaves the default configuration alone.
QList<QSslCertificate> g_extraCa;
// Milliseconds until the first headers or data must arrive. g_ioMs instead goes to Qt's transfer
// time-out, which ends a transfer once no bytes move for that long.
int g_connectMs = 20000;
int g_ioMs = 120000;
// Nothing we publish is this large; a longer stream is not our package.
constexpr qint64 kMaxPackageBytes = 512LL * 1024 * 1024;
// What a package may unpack to, all entries together: a program and its
// files are a few dozen MB, so this only stops a bomb (declared sizes are
// checked first, the bytes really written as well).
constexpr qint64 kMaxUnpackedBytes = 256LL * 1024 * 1024;
// Bounds the entry list, which the byte limit cannot do: an archive full of empty entries declares
// 0 bytes in total.
constexpr int kMaxPackageEntries = 10000;
const QString kTitle = QStringLiteral("软件升级");

QString Msg(const char* utf8) { return QString::fromUtf8(utf8); }

// The value is trimmed before the test, so a key of blanks counts as not set and the built-in key
// applies.
QByteArray KeyFromIni(const IniFile& ini) {
  const QByteArray v = ini.readString(QStringLiteral("api"), QStringLiteral("updkey")).toUtf8().trimmed();
  return v.isEmpty() ? DefaultPublisherKey() : v;
}

// One GET into a file. Returns false with the reason in err.
// finalUrl: where the redirects ended.
bool FetchToFile(const QString& url, const QString& fileName, TUpdHttpHook* hook, QString& err,
                 QUrl* finalUrl = nullptr) {
  const QUrl u(url);
  // Tested before the file is opened, because opening truncates it: a refused address leaves an
  // existing file untouched.
  if (u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || u.host().isEmpty()) {
    err = Msg("升级地址必须是 HTTPS 地址");
    return false;
  }
  QFile out(fileName);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    err = out.errorString();
    return false;
  }
  QNetworkAccessManager nam;
  QNetworkRequest req(u);
  // Redirects may move between hosts but never from HTTPS to HTTP.
  req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  req.setMaximumRedirectsAllowed(10);
  req.setTransferTimeout(g_ioMs);
  if (!g_extraCa.isEmpty()) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(g_extraCa);
    req.setSslConfiguration(ssl);
  }
  QNetworkReply* reply = nam.get(req);
  // The nested loop turns the asynchronous reply into a blocking call. Other events are still
  // handled meanwhile, so a caller with a window must bear being re-entered.
  QEventLoop loop;
  bool answered = false;
  QString localErr;
  QTimer connectTimer;
  connectTimer.setSingleShot(true);
  // Has an effect only until the first answer; a slow body is left to the transfer time-out.
  // localErr is set before abort(), since the reply itself would only report a cancelled
  // operation.
  QObject::connect(&connectTimer, &QTimer::timeout, reply, [&] {
    if (!answered) {
      localErr = Msg("连接服务器超时");
      reply->abort();
    }
  });
  connectTimer.start(g_connectMs);
  qint64 received = 0;
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] { answered = true; });
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
    answered = true;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) return;  // an error page is never written as the package
    const QByteArray chunk = reply->readAll();
    received += chunk.size();
    if (received > kMaxPackageBytes) {
      localErr = Msg("升级包过大");
      reply->abort();
      return;
    }
    // A short write, as on a full disk, ends the transfer at once, so no later chunk can land
    // behind a gap.
    if (out.write(chunk) != chunk.size()) {
      localErr = out.errorString();
      reply->abort();
      return;
    }
    // A missing length header converts to 0, which the hook takes as unknown.
    if (hook) hook->block(received, reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // A reply that has already finished has sent its signal, and exec() would then wait for a quit
  // that never comes.
  if (!reply->isFinished()) loop.exec();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status == 200 && reply->error() == QNetworkReply::NoError) {
    const QByteArray rest = reply->readAll();
    received += rest.size();
    out.write(rest);
    if (hook && !rest.isEmpty())
      hook->block(received, reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
  }
  // Closed before the result is used, so buffered bytes are in the file when the caller reads its
  // size.
  out.close();
  bool ok = false;
  // The order picks the most telling reason: our own abort cause first, then the refused redirect,
  // then the HTTP status, then Qt's text. A 404 is thus told as a number. Status 0 means that no
  // HTTP answer came, so it falls through to Qt's error.
  if (!localErr.isEmpty()) err = localErr;
  else if (reply->error() == QNetworkReply::InsecureRedirectError) err = Msg("升级地址被重定向到不安全的 HTTP 地址");
  else if (status != 0 && status != 200) err = Msg("服务器返回 ") + QString::number(status);
  else if (reply->error() != QNetworkReply::NoError) err = reply->errorString();
  else if (reply->url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
    err = Msg("升级地址必须是 HTTPS 地址");
  else ok = true;
  // Filled on failure too, so the caller must look at the return value first.
  if (finalUrl) *finalUrl = reply->url();
  delete reply;
  return ok;
}

// A short file gives fewer than n bytes and an unreadable one gives none; either way a comparison
// with the four magic bytes fails.
QByteArray ReadHead(const QString& file, int n) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.read(n);
}

QByteArray ReadAll(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QFile::copy refuses an existing target, hence the removal first. For a moment the target does
// not exist, so the swap of the program itself goes through RenameOver instead.
bool CopyOver(const QString& from, const QString& to) {
  QFile::remove(to);
  return QFile::copy(from, to);
}

// On disk before it is renamed over the program, so a crash leaves the old
// program or the whole new one.
bool SyncFile(const QString& file) {
  // ReadWrite opens without truncating; the contents stay as they are and are only flushed to
  // disk.
  QFile f(file);
  return f.open(QIODevice::ReadWrite) && ::fsync(f.handle()) == 0;
}

// Default one-try replacement: rename(2) over the target, atomic on one
// file system.
bool RenameOver(const QString& from, const QString& to) {
  // The error_code form reports failure as a value instead of throwing, which lets the apply step
  // simply try again.
  std::error_code ec;
  std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), ec);
  return !ec;
}

// Signal 0 delivers nothing and only asks whether the process exists. ESRCH means that it does
// not; another error, such as EPERM for a foreign process, means that it is still there.
bool ProcessGone(qint64 pid) {
  if (::kill(pid_t(pid), 0) != 0) return errno == ESRCH;
  // A zombie has ended; only its parent has not collected it yet.
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray s = stat.readAll();
  // The state letter follows the command name in brackets, and that name may itself contain ")",
  // so the last one counts. In "42 (a) b) Z 1" it is at index 8 and the state at index 10.
  const int close = s.lastIndexOf(')');
  return close > 0 && close + 2 < s.size() && s.at(close + 2) == 'Z';
}

// Runs the program in its own folder. Inheriting the apply step's working directory would put it
// in the update folder, which is deleted right after.
bool StartDetached(const QString& program) {
  return QProcess::startDetached(program, {}, QFileInfo(program).absolutePath());
}

}  // namespace

namespace upd {
void SetExtraCaCertificates(const QList<QSslCertificate>& certs) { g_extraCa = certs; }
void SetTimeouts(int connectMs, int ioMs) {
  g_connectMs = connectMs;
  g_ioMs = ioMs;
}
}  // namespace upd

// Also usable before the settings are loaded: a null setini gives the built-in address.
QString UpdateUrl() {
  return setini ? setini->readString(QStringLiteral("api"), QStringLiteral("upurl"),
                                     QString::fromLatin1(kDefaultUpdateUrl))
                : QString::fromLatin1(kDefaultUpdateUrl);
}

QByteArray UpdatePublicKey() { return setini ? KeyFromIni(*setini) : DefaultPublisherKey(); }

// Reads the settings file itself and takes no notice of setini. A target /opt/a/prog leads to
// /opt/a/vantrelset.ini unless the environment variable is set, in which case AppConfigDir()
// decides.
QByteArray UpdatePublicKeyFor(const QString& targetProgram) {
  const QString dir =
      qEnvironmentVariableIsEmpty("VANTREL_CONFIG_DIR") ? QFileInfo(targetProgram).absolutePath() : AppConfigDir();
  const QString file = dir + QStringLiteral("/vantrelset.ini");
  if (!QFileInfo::exists(file)) return DefaultPublisherKey();
  return KeyFromIni(IniFile(file));
}

bool HasProgramMagic(const QString& file) { return ReadHead(file, 4) == QByteArray(kProgramMagic, 4); }

// The cheap tests come first and stop the chain: a file of 102399 bytes is refused without its
// signature being looked at.
bool IsValidProgram(const QString& file, const QByteArray& key) {
  const QFileInfo fi(file);
  return fi.isFile() && fi.size() >= kMinProgramBytes && HasProgramMagic(file) && VerifyFileSignature(file, key);
}

void TUpdHttpHook::block(qint64 received, qint64 announced) {
  // Only a positive length is recorded, so one that is known is not lost to a later 0. With
  // 3145728 of 12582912 bytes the report is 25 and "3072 KB"; without a length it is -1.
  if (announced > 0) length_ = announced;
  const int percent = length_ > 0 ? int(received * 100 / length_) : -1;
  if (progress_) progress_(percent, QString::number(received / 1024) + QStringLiteral(" KB"));
}

bool DownloadUpdatePackage(const QString& url, const QString& fileName, UpdProgress onProgress, QString& errMsg) {
  errMsg.clear();
  const QString sigFile = SignatureFileOf(fileName);
  // Every failure after this point goes through here, so that neither half of a package and
  // signature pair is left for a later step to pick up.
  auto fail = [&](const QString& text) {
    errMsg = text;
    QFile::remove(fileName);
    QFile::remove(sigFile);
    return false;
  };
  QDir().mkpath(QFileInfo(fileName).absolutePath());
  TUpdHttpHook hook(std::move(onProgress));
  QString err;
  QUrl where;
  if (!FetchToFile(url, fileName, &hook, err, &where)) return fail(Msg("下载失败：") + err);
  const qint64 size = QFileInfo(fileName).size();
  if (size == 0) return fail(Msg("升级包内容为空，请稍后重试"));
  // Compares the bytes on disk with the announced length, as when 900 of 1000 arrived. Without an
  // announced length this test is skipped and a cut package is left to the signature check.
  if (hook.contentLength() > 0 && hook.contentLength() != size)
    return fail(Msg("升级包下载不完整（") + QString::number(size) + QStringLiteral("/") +
                QString::number(hook.contentLength()) + Msg(" 字节），请重试"));
  // The signature lies beside the package; without it nothing is run.
  QUrl sigUrl = where;
  // Built from the address where the redirects ended, and added to the path rather than to the
  // whole text: /a.bin?x=1 becomes /a.bin.sig?x=1, not a changed query.
  sigUrl.setPath(where.path() + QStringLiteral(".sig"));
  if (!FetchToFile(sigUrl.toString(), sigFile, nullptr, err)) return fail(Msg("下载失败：") + err);
  return true;
}

// Judges the text alone, without touching the disk. Whole path parts are compared, so "a..b"
// passes while "a/../b" does not.
bool IsSafeZipEntryName(const QString& name) {
  if (name.isEmpty() || name.contains(QLatin1Char('\\')) || name.contains(QChar(0))) return false;
  // Refuses absolute paths and drive forms such as "C:x", which do not name a place below the
  // target folder.
  if (name.startsWith(QLatin1Char('/')) || (name.size() > 1 && name.at(1) == QLatin1Char(':'))) return false;
  const QStringList parts = name.split(QLatin1Char('/'));
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const QString& p = parts.at(i);
    if (p == QLatin1String("..") || p == QLatin1String(".")) return false;
    if (p.isEmpty() && i != parts.size() - 1) return false;  // "a//b"; a trailing "/" marks a folder
  }
  return true;
}

// Goes through the archive twice, first to check and then to write. A failure in the second pass
// leaves the files written so far in dir; removing them is up to the caller.
bool UnzipPackage(const QString& zipFile, const QString& dir, QString& err) {
  unzFile uf = unzOpen64(QFile::encodeName(zipFile).constData());
  if (!uf) {
    err = Msg("无法打开压缩包");
    return false;
  }
  struct Entry {
    QString name;
  };
  QList<Entry> entries;
  const QString tooLarge = Msg("升级包解压后过大（超过%1 MB），请重新下载").arg(kMaxUnpackedBytes >> 20);
  qint64 declared = 0;
  // All names and sizes are checked before anything is written.
  for (int rc = unzGoToFirstFile(uf); rc == UNZ_OK; rc = unzGoToNextFile(uf)) {
    char name[1024];
    unz_file_info64 info;
    // minizip cuts a name that does not fit and leaves it without a terminating zero, so a name of
    // 1024 bytes or more is refused before the buffer is read as text.
    if (unzGetCurrentFileInfo64(uf, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.size_filename >= sizeof name) {
      err = Msg("压缩包目录损坏");
      unzClose(uf);
      return false;
    }
    // Bit 11 of the zip flags marks a UTF-8 name; other names are read in the local encoding.
    const QString n = (info.flag & (1 << 11)) ? QString::fromUtf8(name) : QString::fromLocal8Bit(name);
    if (!IsSafeZipEntryName(n)) {
      err = Msg("压缩包含有不安全的文件名：") + n;
      unzClose(uf);
      return false;
    }
    // Each entry adds at most 268435457, one more than the limit. A huge declared size therefore
    // cannot turn negative or overflow the sum, yet still trips the test below by itself.
    declared += qint64(std::min<quint64>(info.uncompressed_size, quint64(kMaxUnpackedBytes) + 1));
    if (declared > kMaxUnpackedBytes || entries.size() >= kMaxPackageEntries) {
      err = tooLarge;
      unzClose(uf);
      return false;
    }
    entries.append({n});
  }
  const QString root = QDir(dir).absolutePath();
  QDir().mkpath(root);
  qint64 total = 0;
  bool ok = true;
  int i = 0;
  // Same order as the first pass, so i finds the name that was checked for this entry. The
  // increment sits in the loop header because folders leave the body by continue.
  for (int rc = unzGoToFirstFile(uf); ok && rc == UNZ_OK; rc = unzGoToNextFile(uf), ++i) {
    const QString n = entries.at(i).name;
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + n);
    if (n.endsWith(QLatin1Char('/'))) {
      QDir().mkpath(path);
      continue;
    }
    // An archive need not hold entries for its folders, so the parent is made for each file.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    if (unzOpenCurrentFile(uf) != UNZ_OK || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      err = Msg("无法解压 ") + n;
      ok = false;
      break;
    }
    char buf[65536];
    int got = 0;
    bool over = false;
    while ((got = unzReadCurrentFile(uf, buf, sizeof buf)) > 0) {
      total += got;
      over = total > kMaxUnpackedBytes;  // more than the entry declared
      if (over || out.write(buf, got) != got) {
        // Sends the size limit and a failed write down the same path as a read error, which
        // minizip reports as a negative count.
        got = -1;
        break;
      }
    }
    // A wrong checksum shows only when the fully read entry is closed, so the result of closing
    // matters as much as the reading.
    if (got < 0 || unzCloseCurrentFile(uf) != UNZ_OK) {
      err = over ? tooLarge : Msg("文件已损坏：") + n;
      ok = false;
    }
  }
  unzClose(uf);
  return ok;
}

// The first bytes, not the file name, decide the kind of package: a bare program is used where it
// lies, a zip is unpacked, the rest is refused. programFile is cleared first and stays empty
// unless the result is true.
bool PrepareUpdateProgram(const QString& packageFile, const QString& unpackDir, QString& programFile, QString& errMsg,
                          const QByteArray& key, const QString& runningName) {
  programFile.clear();
  errMsg.clear();
  if (!QFileInfo(packageFile).isFile()) {
    errMsg = Msg("升级包不存在");
    return false;
  }
  const QByteArray head = ReadHead(packageFile, 4);
  if (head == QByteArray(kProgramMagic, 4)) {
    if (!IsValidProgram(packageFile, key)) {
      errMsg = Msg("升级包程序文件不完整或已损坏，请重新下载");
      return false;
    }
    programFile = packageFile;
    return true;
  }
  if (head.startsWith("PK")) {
    // Nothing of an unsigned archive is unpacked.
    if (!VerifyFileSignature(packageFile, key)) {
      errMsg = Msg("升级包中的程序文件不完整或已损坏，请重新下载");
      return false;
    }
    QString err;
    if (!UnzipPackage(packageFile, unpackDir, err)) {
      errMsg = Msg("升级包解压失败：") + err;
      return false;
    }
    QStringList found;
    QDirIterator it(unpackDir, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString f = it.next();
      if (HasProgramMagic(f)) found << f;
    }
    // Shallow files first, then by name, so "first found" does not depend on the file system.
    std::sort(found.begin(), found.end(), [](const QString& a, const QString& b) {
      // The unpack folder is a common prefix, so counting slashes compares depth: "zz" comes
      // before "bin/aa".
      const auto da = a.count(QLatin1Char('/')), db = b.count(QLatin1Char('/'));
      return da != db ? da < db : a < b;
    });
    if (found.isEmpty()) {
      errMsg = Msg("升级包中没有找到程序文件");
      return false;
    }
    const QString want =
        runningName.isEmpty() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName() : runningName;
    // The first file is only the fallback. With "tool" and "bin/vantrel" found and "vantrel"
    // running, the loop picks the second.
    QString chosen = found.first();
    for (const QString& f : found)
      if (QFileInfo(f).fileName().compare(want, Qt::CaseInsensitive) == 0) {
        chosen = f;
        break;
      }
    // The archive's signature does not stand in for the program's own: the zip must also carry the
    // .sig beside the program, which LaunchUpdater and ApplyUpdate need again.
    if (!IsValidProgram(chosen, key)) {
      errMsg = Msg("升级包中的程序文件不完整或已损坏，请重新下载");
      return false;
    }
    programFile = chosen;
    return true;
  }
  errMsg = Msg("升级包格式不正确，请联系客服");
  return false;
}

// The order is a contract with ApplyUpdate, which reads these as arguments 2 to 5; the program
// name is 0 and the flag is 1.
QStringList ApplyModeArguments(const QString& target, const QString& newFile, qint64 pid, const QString& folder) {
  return {QStringLiteral("--apply-update"), target, newFile, QString::number(pid), folder};
}

bool LaunchUpdater(const QString& newProgramFile, const QString& packageDir, QString& errMsg, const QByteArray& key,
                   const QString& target, const QString& applier, qint64 pid) {
  errMsg.clear();
  if (!IsValidProgram(newProgramFile, key)) {
    errMsg = Msg("升级包程序文件不完整或已损坏，请重新下载");
    return false;
  }
  const QString self = QCoreApplication::applicationFilePath();
  const QString tgt = target.isEmpty() ? self : target;
  const QString from = applier.isEmpty() ? self : applier;
  // The apply step waits for this process to end, so after a true result the caller has to quit. A
  // pid of 0 stands for the running process.
  const qint64 id = pid ? pid : QCoreApplication::applicationPid();
  // The swap is done by a copy, so the applying process does not run from the file it replaces.
  // For pid 4711 the copy is "qzupd_4711".
  const QString copy = packageDir + QStringLiteral("/qzupd_") + QString::number(id);
  if (!CopyOver(from, copy) ||
      !QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
    errMsg = Msg("无法创建升级执行程序，请关闭杀毒软件后重试");
    return false;
  }
  if (!QProcess::startDetached(copy, ApplyModeArguments(tgt, newProgramFile, id, packageDir), packageDir)) {
    errMsg = Msg("无法启动升级执行程序");
    return false;
  }
  return true;
}

QString UpdateBaseDir() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  const QString base = (!runtime.isEmpty() && QFileInfo(runtime).isDir())
                           ? runtime
                           : QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  return QDir::cleanPath(base + QStringLiteral("/vantrel"));
}

QString CreateUpdateFolder() {
  const QString base = UpdateBaseDir();
  if (!QDir().mkpath(base)) return {};
  // mkpath also succeeds on a folder that already exists, perhaps with a wider mode, so the mode
  // is set each time.
  QFile::setPermissions(base, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QTemporaryDir dir(base + QStringLiteral("/vantrel_upd-XXXXXX"));  // mkdtemp: mode 0700, unpredictable
  if (!dir.isValid()) return {};
  // The folder has to outlive this object, whose destructor would otherwise delete it on return.
  dir.setAutoRemove(false);
  return dir.path();
}

bool IsOurUpdateFolder(const QString& folder) {
  const QFileInfo fi(folder);
  if (folder.isEmpty() || !fi.isDir() || fi.isSymLink()) return false;
  // Canonical paths resolve links on both sides before the parents are compared. A
  // "vantrel_upd-ab12" directly in the base passes, the same name one level deeper does not, and a
  // missing base gives false.
  const QString base = QFileInfo(UpdateBaseDir()).canonicalFilePath();
  return !base.isEmpty() && QFileInfo(fi.canonicalFilePath()).absolutePath() == base &&
         fi.fileName().startsWith(QLatin1String("vantrel_upd-"));
}

ApplyHooks ApplyHooks::standard() {
  ApplyHooks h;
  h.notify = [](const QString&) {};
  h.start = StartDetached;
  h.replace = RenameOver;
  h.waitForExit = [](qint64 pid, int ms) {
    // Polls ten times a second and looks once more at the end; 120000 ms allow up to 1200 pauses.
    for (int waited = 0; waited < ms; waited += 100) {
      if (ProcessGone(pid)) return true;
      QThread::msleep(100);
    }
    return ProcessGone(pid);
  };
  h.sleep = [](int ms) { QThread::msleep(ulong(ms)); };
  return h;
}

int ApplyUpdate(const QStringList& args, const ApplyHooks& h, const QByteArray& key) {
  // value() gives an empty string for a missing argument, so a short command line ends in the
  // refusal below instead of a crash.
  const QString target = args.value(2);
  const QString newFile = args.value(3);
  bool num = false;
  qint64 pid = args.value(4).toLongLong(&num);
  // A pid that is no number becomes 0, which means that nothing is waited for.
  if (!num) pid = 0;
  const QString folder = args.value(5);
  // This also removes the copy the process is running from, which Linux allows; the file's data
  // lasts until the process ends.
  auto cleanUp = [&](int rc) {
    // Only a folder of our own making is emptied, whatever the command line says.
    if (IsOurUpdateFolder(folder)) QDir(folder).removeRecursively();
    return rc;
  };
  if (target.isEmpty() || !IsValidProgram(newFile, key)) {
    h.notify(Msg("升级包程序文件无效或已损坏，升级已取消。"));
    return cleanUp(1);
  }
  // The result is not used: after two minutes at most the work goes on, and the tries further down
  // deal with a target that cannot be replaced yet.
  if (pid != 0) h.waitForExit(pid, 120000);
  h.sleep(1000);
  // Lies beside the target so that the final rename stays within one file system.
  const QString fresh = target + QStringLiteral(".new");
  const QString backup = target + QStringLiteral(".bak");
  // The copy in the program folder must be the very file that was signed.
  const bool written = CopyOver(newFile, fresh) && SyncFile(fresh) &&
                       QFileInfo(fresh).size() == QFileInfo(newFile).size() && HasProgramMagic(fresh) &&
                       VerifyDetachedSignature(ReadAll(fresh), ReadAll(SignatureFileOf(newFile)), key);
  if (!written) {
    QFile::remove(fresh);
    h.notify(Msg("无法写入程序目录，请以管理员身份运行或关闭杀毒软件后重试。升级已取消。"));
    // The target has not been touched yet and the user's program has ended for the update, so the
    // old version is started again.
    h.start(target);
    return cleanUp(1);
  }
  const bool hadTarget = QFileInfo::exists(target);
  if (hadTarget) {
    if (!CopyOver(target, backup)) {
      QFile::remove(fresh);
      h.notify(Msg("无法备份当前程序文件，升级已取消。请检查程序目录权限。"));
      h.start(target);
      return cleanUp(1);
    }
    // The fresh file brought its mode from the update folder; it takes over that of the program it
    // replaces.
    QFile::setPermissions(fresh, QFile::permissions(target));
  } else {
    QFile::setPermissions(fresh, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                     QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                     QFileDevice::ExeOther);
  }
  bool moved = false;
  // Up to 60 tries with a pause before each but the first, about 29.5 seconds of waiting in all.
  for (int i = 0; i < 60 && !moved; ++i) {
    if (i > 0) h.sleep(500);
    moved = h.replace(fresh, target);
  }
  if (!moved) {
    if (QFileInfo::exists(backup)) CopyOver(backup, target);
    QFile::remove(fresh);
    h.notify(Msg("覆盖程序失败（文件仍被占用或权限不足），已尝试恢复旧版本，请手动启动程序。"));
    return cleanUp(1);
  }
  // The new program stays in place even when it cannot be started; only the exit code and the
  // message tell of it.
  if (!h.start(target)) {
    h.notify(Msg("自动启动程序失败，请手动运行：") + target);
    return cleanUp(1);
  }
  return cleanUp(0);
}

void ApplyUpdateAndExit(const QStringList& args) {
  ApplyHooks h = ApplyHooks::standard();
  // A QApplication ends the process when it cannot reach a display, so without one a plain
  // QCoreApplication is made and messages go to stderr only.
  const bool screen = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  const bool headless = qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen")) ||
                        qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("minimal"));
  int argc = 1;
  // Qt keeps references to argc and argv, so they must live as long as the application object.
  static char name[] = "vantrel";
  static char* argv[] = {name, nullptr};
  std::unique_ptr<QCoreApplication> app;
  if (screen && !headless) app = std::make_unique<QApplication>(argc, argv);
  else app = std::make_unique<QCoreApplication>(argc, argv);
  h.notify = [&](const QString& text) {
    std::fprintf(stderr, "vantrel --apply-update: %s\n", text.toLocal8Bit().constData());
    if (qobject_cast<QApplication*>(app.get())) ShowMessage(nullptr, text, kTitle, MsgKind::Warning);
  };
  const int rc = ApplyUpdate(args, h, UpdatePublicKeyFor(args.value(2)));
  std::fflush(stderr);
  // _Exit runs no destructors or exit handlers and need not flush streams, hence the flush just
  // before.
  std::_Exit(rc);
}
