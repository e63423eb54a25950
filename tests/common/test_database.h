#pragma once
// The database a test gives the service: an SQLite file, or, when
// VANTREL_TEST_PG_URL_FILE names the address file of the test run's
// PostgreSQL server (scripts/test_pg.sh, the "_pg" twins of the service
// suites), a new empty database on that server. Header only: in-process
// service tests include it with vservice alone.
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QUrl>
#include <QUuid>

#include "storage.h"

// The PostgreSQL server address of the test run, empty for SQLite.
inline QString TestPostgresServer() {
  const QString file = qEnvironmentVariable("VANTREL_TEST_PG_URL_FILE");
  if (file.isEmpty()) return QString();
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) qFatal("VANTREL_TEST_PG_URL_FILE: cannot read %s", qPrintable(file));
  return QString::fromUtf8(f.readAll()).trimmed();
}

inline bool TestOnPostgres() { return !TestPostgresServer().isEmpty(); }

// A new empty database as ServiceDb and "--db" take it.
inline QString FreshTestDatabase(const QString& dir) {
  const QString server = TestPostgresServer();
  if (server.isEmpty()) return QDir(dir).filePath(QStringLiteral("service.db"));
  const QString name = QStringLiteral("t") + QUuid::createUuid().toString(QUuid::Id128);
  {
    // A bare connection: the server's own database gets no tables.
    const QString connection = QStringLiteral("admin-") + name;
    {
      QSqlDatabase admin = ServiceDb::Connect(server, connection);
      QSqlQuery q(admin);
      if (!q.exec(QStringLiteral("CREATE DATABASE ") + name))
        qFatal("cannot create a test database: %s", qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(connection);
  }
  QUrl url(server);
  url.setPath(QLatin1Char('/') + name);
  return url.toString();
}
