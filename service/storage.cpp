/*
 * Wraps one SQLite connection and reports failed statements as ServiceDbError, so callers need no
 * return codes. Scalar reads and migration steps go through exec on that connection, and so belong
 * to whatever transaction is open on it. The transaction depth lets code that opens its own
 * transaction run as part of a larger one.
 */
#include "storage.h"

#include <QSqlError>
#include <QUuid>

ServiceDb::ServiceDb(const QString& file) {
  // Qt keeps connections by name for the whole process; a fresh UUID stops a second object from
  // replacing this one's connection.
  connection_ = QStringLiteral("svc-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
  db_.setDatabaseName(file);
  db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
  if (!db_.open()) throw ServiceDbError("cannot open database: " + db_.lastError().text().toStdString());
  exec(QStringLiteral("PRAGMA journal_mode=WAL"));
  exec(QStringLiteral("PRAGMA foreign_keys=ON"));
  exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
  exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_versions (family TEXT PRIMARY KEY, version INTEGER NOT NULL)"));
}

ServiceDb::~ServiceDb() {
  db_.close();
  // The member must let go of the connection first, since removeDatabase expects no handle to be
  // still in use.
  db_ = QSqlDatabase();
  QSqlDatabase::removeDatabase(connection_);
}

QSqlQuery ServiceDb::exec(const QString& sql, const QVariantList& binds) {
  QSqlQuery q(db_);
  if (!q.prepare(sql)) throw ServiceDbError("prepare failed: " + q.lastError().text().toStdString() + " in " + sql.toStdString());
  // A null QString would bind as SQL NULL; text columns want "".
  for (const QVariant& v : binds)
    q.addBindValue(v.typeId() == QMetaType::QString && v.toString().isNull() ? QVariant(QStringLiteral("")) : v);
  if (!q.exec()) throw ServiceDbError("query failed: " + q.lastError().text().toStdString() + " in " + sql.toStdString());
  return q;
}

// def stands in only for a missing row: an aggregate such as MAX over an empty table still gives
// one row, so its NULL is returned.
QVariant ServiceDb::scalar(const QString& sql, const QVariantList& binds, const QVariant& def) {
  QSqlQuery q = exec(sql, binds);
  if (q.next()) return q.value(0);
  return def;
}

qint64 ServiceDb::lastInsertId(QSqlQuery& q) { return q.lastInsertId().toLongLong(); }

void ServiceDb::transaction(const std::function<void()>& fn) {
  // An inner call neither commits nor rolls back; its writes are undone when the exception leaves
  // the outermost call.
  if (txDepth_ > 0) {  // nested: part of the outer transaction
    fn();
    return;
  }
  if (!db_.transaction()) throw ServiceDbError("cannot begin transaction");
  ++txDepth_;
  try {
    fn();
  } catch (...) {
    --txDepth_;
    db_.rollback();
    throw;
  }
  --txDepth_;
  if (!db_.commit()) {
    db_.rollback();
    throw ServiceDbError("commit failed: " + db_.lastError().text().toStdString());
  }
}

int ServiceDb::schemaVersion(const QString& family) {
  return scalar(QStringLiteral("SELECT version FROM schema_versions WHERE family = ?"), {family}, 0).toInt();
}

void ServiceDb::migrate(const QString& family, const std::vector<QStringList>& steps) {
  const int have = schemaVersion(family);
  // The stored version is the index of the next step: with 1 stored and three steps, steps[1] and
  // steps[2] run and record 2 and 3. Each step commits together with its version, so a failure
  // resumes at that step.
  for (int v = have; v < static_cast<int>(steps.size()); ++v) {
    transaction([&] {
      for (const QString& sql : steps[v]) exec(sql);
      exec(QStringLiteral("DELETE FROM schema_versions WHERE family = ?"), {family});
      exec(QStringLiteral("INSERT INTO schema_versions (family, version) VALUES (?, ?)"), {family, v + 1});
    });
  }
}
