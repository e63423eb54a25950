#pragma once
// SQLite storage of the local service. Every statement is parameterised;
// SQL stays portable (no SQLite-only types beyond INTEGER/TEXT/REAL).
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <stdexcept>

class ServiceDbError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ServiceDb {
 public:
  // Opens (creating) the database file; throws ServiceDbError.
  explicit ServiceDb(const QString& file);
  ~ServiceDb();
  ServiceDb(const ServiceDb&) = delete;
  ServiceDb& operator=(const ServiceDb&) = delete;

  QSqlDatabase& db() { return db_; }

  // Runs one statement with positional ("?") bindings; throws on error.
  QSqlQuery exec(const QString& sql, const QVariantList& binds = {});
  // First column of the first row, or def.
  QVariant scalar(const QString& sql, const QVariantList& binds = {}, const QVariant& def = {});
  qint64 lastInsertId(QSqlQuery& q);

  // Runs fn inside one transaction; rolled back when fn throws.
  void transaction(const std::function<void()>& fn);

  // Each family of tables keeps its own schema version. Steps run in order
  // from the stored version; each step is a list of statements.
  void migrate(const QString& family, const std::vector<QStringList>& steps);
  int schemaVersion(const QString& family);

 private:
  QSqlDatabase db_;
  QString connection_;
  int txDepth_ = 0;
};
