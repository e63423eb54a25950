/*
 * Turns a Windows library name into an absolute path in one folder and opens it through QLibrary,
 * holding at most one library per object. resolve gives addresses only between a successful load
 * and the next unload.
 */
#include "lib_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace {
// Built on first use, so the folder can be set even while other statics are being initialised.
QString& FolderOverride() {
  static QString folder;
  return folder;
}
}  // namespace

PluginLibrary::~PluginLibrary() { unload(); }

QString PluginLibrary::libraryFolder() {
  if (!FolderOverride().isEmpty()) return FolderOverride();
  return QCoreApplication::applicationDirPath();
}

void PluginLibrary::setLibraryFolder(const QString& folder) { FolderOverride() = folder; }

// "plugins/Quorbin.DLL" ends in "libquorbin.so": folder part dropped, suffix matched in either
// case, the rest lower-cased.
QString PluginLibrary::pathFor(const QString& windowsName) {
  QString base = QFileInfo(windowsName).fileName();  // never a path of the caller's
  if (base.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive)) base.chop(4);
  return QDir(libraryFolder()).absoluteFilePath(QStringLiteral("lib") + base.toLower() + QStringLiteral(".so"));
}

bool PluginLibrary::load(const QString& windowsName) {
  unload();
  file_ = pathFor(windowsName);
  if (!QFileInfo(file_).isFile()) {
    error_ = QStringLiteral("file not found: ") + file_;
    return false;
  }
  lib_ = std::make_unique<QLibrary>(file_);
  if (!lib_->load()) {
    // The text is copied out before reset destroys the QLibrary that holds it.
    error_ = lib_->errorString();
    lib_.reset();
    return false;
  }
  error_.clear();
  return true;
}

void* PluginLibrary::resolve(const char* symbol) {
  if (!lib_) return nullptr;
  return reinterpret_cast<void*>(lib_->resolve(symbol));
}

void PluginLibrary::unload() {
  if (lib_) {
    lib_->unload();
    lib_.reset();
  }
}

bool PluginLibrary::isLoaded() const { return lib_ && lib_->isLoaded(); }
