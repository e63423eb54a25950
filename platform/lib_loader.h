#pragma once
// Loading the program's plug-in libraries at run time. A library is asked
// for by its Windows file name ("quorbin.dll") and loaded from the
// program's own folder by absolute path (lib<name>.so), never through the
// system's search, so a library planted elsewhere is not picked up.
#include <QString>
#include <memory>

#include <QLibrary>

class PluginLibrary {
 public:
  PluginLibrary() = default;
  ~PluginLibrary();  // unloads
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  // "quorbin.dll" -> "<folder>/libquorbin.so". False (errorString set)
  // when the file is missing or does not load.
  bool load(const QString& windowsName);
  // The address of an exported symbol, nullptr when absent.
  void* resolve(const char* symbol);
  void unload();
  bool isLoaded() const;
  QString fileName() const { return file_; }
  QString errorString() const { return error_; }

  // The absolute path a Windows library name maps to.
  static QString pathFor(const QString& windowsName);
  // The folder libraries are taken from: the program's folder, or the
  // folder a test set (empty restores the program's folder).
  static QString libraryFolder();
  static void setLibraryFolder(const QString& folder);

 private:
  std::unique_ptr<QLibrary> lib_;
  QString file_;
  QString error_;
};
