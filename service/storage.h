#pragma once
// Storage of the local service: SQLite (a file, the default) or PostgreSQL
// (a "postgresql://user@host:port/name" address) through Qt SQL. Every
// statement is parameterised and written once, in the SQL the two share;
// the few places where they differ are translated here (see dialectSql):
//   - "id INTEGER PRIMARY KEY" gives ids that are never reused
//     (AUTOINCREMENT on SQLite, an identity column on PostgreSQL), so a
//     deleted set, bill or note never hands its id to a new one;
//   - INTEGER/REAL columns are 64-bit integers and doubles on both;
//   - LIKE compares ASCII letters without case on both (ILIKE there);
//   - lastInsertId() returns the new id on both.
// Upserts use "INSERT ... ON CONFLICT (...) DO UPDATE", which both read.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <stdexcept>

// " GROUP BY 1, 2, ..., n": the first n selected columns, as both engines
// read it.
QString GroupByFirstColumns(int n);

class ServiceDbError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ServiceDb {
 public:
  enum class Engine { Sqlite, Postgres };

  // Opens (creating) the SQLite file, or connects to the PostgreSQL
  // database the address names; throws ServiceDbError. A PostgreSQL
  // password never comes in the address: libpq reads it from PGPASSWORD or
  // a password file (PGPASSFILE, ~/.pgpass).
  explicit ServiceDb(const QString& spec);
  ~ServiceDb();
  ServiceDb(const ServiceDb&) = delete;
  ServiceDb& operator=(const ServiceDb&) = delete;

  // True when spec names a PostgreSQL database rather than a file.
  static bool IsPostgresSpec(const QString& spec);
  // An open Qt SQL connection of that name to what spec names; throws
  // ServiceDbError.
  static QSqlDatabase Connect(const QString& spec, const QString& connection);

  QSqlDatabase& db() { return db_; }
  Engine engine() const { return engine_; }
  bool postgres() const { return engine_ == Engine::Postgres; }
  const QString& spec() const { return spec_; }

  // Runs one statement with positional ("?") bindings; throws on error.
  QSqlQuery exec(const QString& sql, const QVariantList& binds = {});
  // First column of the first row, or def.
  QVariant scalar(const QString& sql, const QVariantList& binds = {}, const QVariant& def = {});
  // The id the last INSERT on this connection gave (q is that INSERT).
  qint64 lastInsertId(QSqlQuery& q);

  // Runs fn inside one transaction; rolled back when fn throws. Writing
  // transactions of all connections run one at a time (SQLite's writer
  // lock taken at BEGIN, an advisory lock on PostgreSQL), so a read-then-
  // write inside fn sees no other writer in between.
  void transaction(const std::function<void()>& fn);

  // Each family of tables keeps its own schema version. Steps run in order
  // from the stored version; each step is a list of statements.
  void migrate(const QString& family, const std::vector<QStringList>& steps);
  int schemaVersion(const QString& family);
  void setSchemaVersion(const QString& family, int version);
  // Run once after every family migrated: older SQLite tables whose ids
  // could be reused are rebuilt with AUTOINCREMENT (rows, ids and indexes
  // kept).
  void finishMigrations();

  // The statement in this engine's dialect (public for the tests).
  static QString dialectSql(const QString& sql, Engine engine);

 private:
  void rebuildWithNeverReusedIds(const QString& table, const QString& createSql);

  QSqlDatabase db_;
  QString connection_;
  QString spec_;
  Engine engine_ = Engine::Sqlite;
  int txDepth_ = 0;
};
