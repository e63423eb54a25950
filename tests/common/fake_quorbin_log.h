#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include "json.h"
#include "lib_loader.h"

// The calls the fake print library logged to $FAKE_QUORBIN_LOG, one JSON
// object per line; empty when nothing was logged.
inline QList<Json> FakeQuorbinCalls(const QString& logFile) {
  QList<Json> calls;
  QFile f(logFile);
  if (!f.open(QIODevice::ReadOnly)) return calls;
  for (const QByteArray& line : f.readAll().trimmed().split('\n'))
    if (!line.isEmpty()) calls << Json::parse(line.toStdString());
  return calls;
}

// The fake print library in use for as long as this lives: its calls
// logged in a folder of their own, saves the texts its designer saves back
// (split by '\x1e'); once ended the library folder is after again.
class FakeQuorbinRun {
 public:
  FakeQuorbinRun(const QString& library, const QByteArray& saves, QString after)
      : logFile_(dir_.filePath(QStringLiteral("calls.jsonl"))), after_(std::move(after)) {
    qputenv("FAKE_QUORBIN_LOG", logFile_.toUtf8());
    qputenv("FAKE_QUORBIN_SAVES", saves);
    PluginLibrary::setLibraryFolder(library);
  }
  ~FakeQuorbinRun() { end(); }
  FakeQuorbinRun(const FakeQuorbinRun&) = delete;
  FakeQuorbinRun& operator=(const FakeQuorbinRun&) = delete;

  // Ends the run (the first call) and returns the calls it logged.
  QList<Json> end() {
    if (!ended_) {
      ended_ = true;
      PluginLibrary::setLibraryFolder(after_);
      qunsetenv("FAKE_QUORBIN_SAVES");
      qunsetenv("FAKE_QUORBIN_LOG");
    }
    return FakeQuorbinCalls(logFile_);
  }

 private:
  QTemporaryDir dir_;
  QString logFile_;
  QString after_;
  bool ended_ = false;
};
