#pragma once

#include <QFile>
#include <QList>
#include <QString>

#include "json.h"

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
