#pragma once
// Download, check and apply steps of the self-updater, free of any window.
#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <functional>

// A program file shorter than this is never a real build.
inline constexpr qint64 kMinProgramBytes = 102400;
// The executable format's magic (ELF).
inline constexpr char kProgramMagic[] =
    "\x7f"
    "ELF";

// Settings ([api] upurl, [api] updkey) with their built-in defaults.
inline constexpr const char* kDefaultUpdateUrl = "https://down.corbelline.net/down/vantrel.fmy";
QString UpdateUrl();
QByteArray UpdatePublicKey();
// The key as the apply step finds it: the settings file beside the target
// (or in $VANTREL_CONFIG_DIR), else the built-in one.
QByteArray UpdatePublicKeyFor(const QString& targetProgram);

// Exists, at least kMinProgramBytes, starts with the magic, and file.sig is
// the publisher's signature over it.
bool IsValidProgram(const QString& file, const QByteArray& key);
bool HasProgramMagic(const QString& file);

// Percentage (-1 when unknown) and text.
using UpdProgress = std::function<void(int percent, const QString& text)>;

// Progress of one download: records the announced length and reports.
class TUpdHttpHook {
 public:
  explicit TUpdHttpHook(UpdProgress onProgress) : progress_(std::move(onProgress)) {}
  void block(qint64 received, qint64 announced);
  qint64 contentLength() const { return length_; }

 private:
  UpdProgress progress_;
  qint64 length_ = 0;
};

// Fetches Url into FileName and Url + ".sig" into FileName + ".sig".
// Only HTTPS, never redirected to plain HTTP, status 200 only.
bool DownloadUpdatePackage(const QString& url, const QString& fileName, UpdProgress onProgress, QString& errMsg);

// Checks the package's signature before anything else, unpacks a zip
// package into UnpackDir, and picks the program file.
bool PrepareUpdateProgram(const QString& packageFile, const QString& unpackDir, QString& programFile, QString& errMsg,
                          const QByteArray& key = UpdatePublicKey(), const QString& runningName = QString());

// Zip entry names that stay inside the target folder.
bool IsSafeZipEntryName(const QString& name);
// Unpacks every entry; refuses the whole archive when one name is unsafe.
bool UnzipPackage(const QString& zipFile, const QString& dir, QString& err);

// Copies applier (the running program) into the update folder as
// "qzupd_<pid>" and starts it in apply mode for target.
bool LaunchUpdater(const QString& newProgramFile, const QString& packageDir, QString& errMsg,
                   const QByteArray& key = UpdatePublicKey(), const QString& target = QString(),
                   const QString& applier = QString(), qint64 pid = 0);
// The apply-mode arguments after the program name.
QStringList ApplyModeArguments(const QString& target, const QString& newFile, qint64 pid, const QString& folder);

// Private per-user folder that holds update folders (mode 0700):
// $XDG_RUNTIME_DIR/vantrel, else the user's cache folder + "/vantrel".
QString UpdateBaseDir();
// Makes a fresh update folder "vantrel_upd-XXXXXX" in it; empty on failure.
QString CreateUpdateFolder();
// True only for a folder CreateUpdateFolder could have made.
bool IsOurUpdateFolder(const QString& folder);

// What the apply step does to the outside world; tests replace parts.
struct ApplyHooks {
  std::function<void(const QString&)> notify;                           // message box
  std::function<bool(const QString& program)> start;                    // start detached
  std::function<bool(const QString& from, const QString& to)> replace;  // one try
  std::function<bool(qint64 pid, int ms)> waitForExit;                  // true when ended
  std::function<void(int ms)> sleep;
  static ApplyHooks standard();
};
// The apply step: args as the program received them ("--apply-update" at
// index 1). Returns the exit code: 0 when the new program runs.
int ApplyUpdate(const QStringList& args, const ApplyHooks& hooks, const QByteArray& key);
// The process entry: message boxes when a screen is there, stderr always.
[[noreturn]] void ApplyUpdateAndExit(const QStringList& args);

namespace upd {
// Test seams: extra trusted roots for HTTPS, and time-outs.
void SetExtraCaCertificates(const QList<QSslCertificate>& certs);
void SetTimeouts(int connectMs, int ioMs);  // defaults 20000 / 120000
}  // namespace upd
