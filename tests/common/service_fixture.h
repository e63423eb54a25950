#pragma once
// Starts the real vantrel-service on a free loopback port with a fresh
// database (test_database.h: SQLite, or PostgreSQL in the "_pg" runs), for
// tests that go through the real client.
#include <QProcess>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class ServiceFixture {
 public:
  ServiceFixture() = default;
  ~ServiceFixture();

  // Starts the service; extraArgs are passed as they are. False with
  // error() set when it did not come up within timeoutMs.
  bool start(const QStringList& extraArgs = {}, int timeoutMs = 15000);
  void stop();

  QString url() const { return url_; }  // "http://127.0.0.1:PORT/"
  // The --db of the service: the SQLite file or the PostgreSQL address.
  QString dbFile() const;
  // An open connection of that name to the service's database (either
  // engine), for tests that look at or prepare stored rows.
  QSqlDatabase openDatabase(const QString& connection) const;
  QString error() const { return error_; }
  QString log() const;  // what the service wrote to stderr
  QString dir() const { return dir_ ? dir_->path() : QString(); }

  // Path of a program in build/bin.
  static QString binary(const QString& name);

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<QProcess> proc_;
  QString url_;
  QString db_;
  QString error_;
  mutable QByteArray stderr_;
};
