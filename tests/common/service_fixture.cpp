/*
 * Runs the service as a child process and learns its address from the first line it prints.
 * start() stops an earlier run, makes a new folder and database, then waits for that line, an exit
 * or the deadline. Since port 0 is asked for, url() is empty until the line has arrived. Stderr is
 * drained into stderr_ along the way, so log() and the error text can quote it.
 */
#include "service_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "test_database.h"

ServiceFixture::~ServiceFixture() { stop(); }

QString ServiceFixture::binary(const QString& name) {
  QString dir = qEnvironmentVariable("VANTREL_BIN_DIR");
  if (dir.isEmpty()) dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
  return QDir(dir).absoluteFilePath(name);
}

QString ServiceFixture::dbFile() const { return db_; }

QSqlDatabase ServiceFixture::openDatabase(const QString& connection) const {
  if (QSqlDatabase::contains(connection)) {
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    // For PostgreSQL the name to compare is the address path without its slash, "/tabc" giving
    // "tabc". A connection left from an earlier start() has another name and is replaced.
    const QString name = ServiceDb::IsPostgresSpec(db_) ? QUrl(db_).path().mid(1) : db_;
    if (db.databaseName() == name) {
      if (!db.isOpen()) db.open();
      return db;
    }
    // The handle must be let go first, as Qt warns when a connection is removed while still in
    // use.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection);
  }
  return ServiceDb::Connect(db_, connection);
}

bool ServiceFixture::start(const QStringList& extraArgs, int timeoutMs) {
  stop();
  dir_ = std::make_unique<QTemporaryDir>();
  db_ = FreshTestDatabase(dir_->path());
  proc_ = std::make_unique<QProcess>();
  QStringList args{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--db"), dbFile()};
  args << extraArgs;
  proc_->start(binary(QStringLiteral("vantrel-service")), args);
  if (!proc_->waitForStarted(5000)) {
    error_ = QStringLiteral("cannot start vantrel-service: ") + proc_->errorString();
    return false;
  }
  QByteArray out;
  QDeadlineTimer deadline(timeoutMs);
  while (!deadline.hasExpired()) {
    if (proc_->waitForReadyRead(100)) out += proc_->readAllStandardOutput();
    stderr_ += proc_->readAllStandardError();
    const qsizetype nl = out.indexOf('\n');
    if (nl >= 0) {
      const QString line = QString::fromUtf8(out.left(nl)).trimmed();
      if (line.startsWith(QLatin1String("listening on "))) {
        url_ = line.mid(13);
        return true;
      }
      error_ = QStringLiteral("unexpected first line: ") + line;
      return false;
    }
    // An early exit ends the wait at once instead of using up the timeout.
    if (proc_->state() == QProcess::NotRunning) break;
  }
  stderr_ += proc_->readAllStandardError();
  error_ = QStringLiteral("vantrel-service did not come up: ") + QString::fromUtf8(stderr_);
  return false;
}

QString ServiceFixture::log() const {
  if (proc_) stderr_ += proc_->readAllStandardError();
  return QString::fromUtf8(stderr_);
}

void ServiceFixture::stop() {
  if (proc_) {
    if (proc_->state() != QProcess::NotRunning) {
      proc_->terminate();
      if (!proc_->waitForFinished(3000)) {
        proc_->kill();
        proc_->waitForFinished(3000);
      }
    }
    proc_.reset();
  }
  url_.clear();
}
