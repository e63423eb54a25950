/*
 * Stages a file under a temporary name beside its target, then renames it into place. The order is
 * create, write to tempPath, commit; a non-empty temp_ marks a staged file that discard must
 * remove. Each failure in create or commit discards it as well.
 */
#include "staged_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <mutex>
#include <sys/stat.h>

int UsualFileMode() {
  // Read without touching it where the kernel says it (setting it, even for
  // a moment, would widen files other threads create meanwhile).
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly)) {
    // Stops on an empty read, since /proc files report a size of 0.
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
      if (!line.startsWith("Umask:")) continue;
      bool ok = false;
      // "Umask: 0022" is parsed as octal 022, giving 0666 & ~022 = 0644.
      const int mask = line.mid(6).trimmed().toInt(&ok, 8);
      if (ok) return 0666 & ~mask;
    }
  }
  // umask can only be read by setting it; the lock keeps two callers here from restoring each
  // other's 0.
  static std::mutex m;
  std::lock_guard<std::mutex> lock(m);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return int(0666 & ~mask);
}

bool StagedFile::create(const QString& target, QString* error) {
  auto fail = [&](const QString& m) {
    discard();
    if (error) *error = m;
    return false;
  };
  discard();
  const QFileInfo fi(target);
  if (fi.exists()) return fail(QStringLiteral("文件已存在，不能覆盖：%1").arg(fi.absoluteFilePath()));
  if (!fi.absoluteDir().exists()) return fail(QStringLiteral("文件夹不存在：%1").arg(fi.absolutePath()));
  // In the target's own folder, so the later rename stays on one file system.
  QTemporaryFile tmp(fi.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.tmp").arg(fi.completeBaseName())));
  // The file must outlive tmp, which is destroyed when create returns.
  tmp.setAutoRemove(false);
  if (!tmp.open()) return fail(QStringLiteral("无法创建文件：%1（%2）").arg(fi.absoluteFilePath(), tmp.errorString()));
  temp_ = tmp.fileName();
  tmp.close();
  target_ = fi.absoluteFilePath();
  return true;
}

bool StagedFile::commit(QString* error) {
  auto fail = [&](const QString& m) {
    discard();
    if (error) *error = m;
    return false;
  };
  if (temp_.isEmpty()) return fail(QStringLiteral("文件未打开"));
  // QFile::rename never replaces an existing file.
  if (QFileInfo::exists(target_)) return fail(QStringLiteral("文件已存在，不能覆盖：%1").arg(target_));
  const QByteArray path = QFile::encodeName(temp_);
  ::chmod(path.constData(), mode_t(UsualFileMode()));
  QFile f(temp_);
  if (!f.rename(target_)) return fail(QStringLiteral("无法保存文件：%1（%2）").arg(target_, f.errorString()));
  // The file now belongs to the target name, so the destructor's discard has nothing to remove.
  temp_.clear();
  return true;
}

void StagedFile::discard() {
  if (!temp_.isEmpty()) QFile::remove(temp_);
  temp_.clear();
}
