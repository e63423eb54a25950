/*
 * Finds the program's folder and the folder for its settings, creating the latter when the
 * environment names it.
 */
#include "app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString AppProgramDir() {
  QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
  // Without an application object, the folder comes from the link to the running executable.
  if (dir.isEmpty()) dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
  return QDir::cleanPath(dir);
}

QString AppConfigDir() {
  const QString env = qEnvironmentVariable("VANTREL_CONFIG_DIR");
  if (!env.isEmpty()) {
    QDir().mkpath(env);
    return QDir::cleanPath(QDir(env).absolutePath());
  }
  return AppProgramDir();
}

QString AppConfigFile(const QString& name) { return AppConfigDir() + QLatin1Char('/') + name; }
