// vantrel-service: the local stand-in of the remote service.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QThread>
#include <algorithm>
#include <cstdio>

#include "api.h"
#include "server.h"

namespace {
// At least 2 and at most 8, whatever the machine reports: one core gives 2, six give 6, sixteen
// give 8. This is only the default, and --workers accepts up to 256.
int DefaultWorkers() { return std::clamp(QThread::idealThreadCount(), 2, 8); }
}  // namespace

// Checks the options, then brings up the database, methods, TLS, port, settings, demo data and
// workers in that order, each step relying on the ones before. Exit status 2 stands for option
// values refused here, 1 for a start that failed.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("vantrel-service"));
  QCommandLineParser p;
  p.setApplicationDescription(
      QStringLiteral("Local service for the vantrel program: signed form posts, SQLite or PostgreSQL storage."));
  p.addHelpOption();
  p.addOption(
      {QStringLiteral("listen"),
       QStringLiteral("Address and port (port 0 picks a free one); other than loopback only with --cert/--key."),
       QStringLiteral("host:port"), QStringLiteral("127.0.0.1:0")});
  p.addOption({QStringLiteral("db"),
               QStringLiteral("SQLite database file, or postgresql://user@host:port/name (the password from "
                              "PGPASSWORD or a password file, never here)."),
               QStringLiteral("file|url"), QStringLiteral("vantrel-service.db")});
  p.addOption({QStringLiteral("workers"),
               QStringLiteral("Worker threads serving requests, each with its own connection."), QStringLiteral("n"),
               QString::number(DefaultWorkers())});
  p.addOption({QStringLiteral("cert"), QStringLiteral("PEM certificate: serve HTTPS."), QStringLiteral("file")});
  p.addOption({QStringLiteral("key"), QStringLiteral("PEM private key for --cert."), QStringLiteral("file")});
  p.addOption({QStringLiteral("demo"), QStringLiteral("Seed the demo account and records.")});
  p.addOption({QStringLiteral("demo-user"), QStringLiteral("Login name of the demo administrator."),
               QStringLiteral("name"), QStringLiteral("demo01")});
  p.addOption({QStringLiteral("demo-password"), QStringLiteral("Password of the demo administrator."),
               QStringLiteral("password"), QStringLiteral("demo123456")});
  p.addOption({QStringLiteral("publisher"),
               QStringLiteral("Login name of the publisher account (publishes modules; --demo makes kelvo274)."),
               QStringLiteral("name")});
  p.addOption({QStringLiteral("set"), QStringLiteral("A service setting key=value (repeatable)."),
               QStringLiteral("key=value")});
  // Ends the process itself for --help and for unknown options, so the code below sees only
  // options declared above.
  p.process(app);

  const QString listen = p.value(QStringLiteral("listen"));
  // Splitting at the last colon leaves an IPv6 address its own colons: "::1:8080" gives "::1" and
  // 8080. Without a colon, or with nothing before it, the port stays -1 and the address null,
  // which the check below refuses. Host names are refused too, since QHostAddress does no lookup.
  const qsizetype colon = listen.lastIndexOf(QLatin1Char(':'));
  bool portOk = false;
  const int port = colon > 0 ? listen.mid(colon + 1).toInt(&portOk) : -1;
  QHostAddress addr(colon > 0 ? listen.left(colon) : QString());
  if (!portOk || port < 0 || port > 65535 || addr.isNull()) {
    std::fprintf(stderr, "vantrel-service: --listen wants host:port, got '%s'\n", qPrintable(listen));
    return 2;
  }
  // Other computers reach the service only over HTTPS: sessions and
  // passwords cross the network.
  if (!addr.isLoopback() && !(p.isSet(QStringLiteral("cert")) && p.isSet(QStringLiteral("key")))) {
    std::fprintf(stderr,
                 "vantrel-service: '%s' is not a loopback address: serving other computers needs HTTPS, "
                 "give --cert and --key\n",
                 qPrintable(listen));
    return 2;
  }
  bool workersOk = false;
  const int workers = p.value(QStringLiteral("workers")).toInt(&workersOk);
  if (!workersOk || workers < 1 || workers > 256) {
    std::fprintf(stderr, "vantrel-service: --workers wants a number from 1 to 256\n");
    return 2;
  }

  ServiceConfig config;
  // Only the first "=" separates, so "a=b=c" sets "a" to "b=c". Entries without "=" or with an
  // empty key are skipped, and a repeated key keeps its last value.
  for (const QString& kv : p.values(QStringLiteral("set"))) {
    const qsizetype eq = kv.indexOf(QLatin1Char('='));
    if (eq > 0) config.values[kv.left(eq)] = kv.mid(eq + 1);
  }
  // Both options have defaults, so these two lines always write and win over a --set of the same
  // key.
  config.values[QStringLiteral("demo-user")] = p.value(QStringLiteral("demo-user"));
  config.values[QStringLiteral("demo-password")] = p.value(QStringLiteral("demo-password"));
  // The publisher comes from --publisher, else from --set publisher=..., else from the built-in
  // name when --demo is given. Otherwise the key stays unset.
  if (p.isSet(QStringLiteral("publisher")))
    config.values[QStringLiteral("publisher")] = p.value(QStringLiteral("publisher"));
  else if (p.isSet(QStringLiteral("demo")) && !config.values.count(QStringLiteral("publisher")))
    config.values[QStringLiteral("publisher")] = QStringLiteral("kelvo274");

  try {
    ServiceDb db(p.value(QStringLiteral("db")));
    // The schema must be current before the demo rows are written and before the workers open
    // their own connections.
    MigrateAllFamilies(db);
    ServiceContext ctx{db, config};
    MethodTable table;
    RegisterAllMethods(table);

    // Declared after db, ctx and table, so it is destroyed before them: its destructor joins the
    // workers while what they use still exists.
    ApiServer server(ctx, table);
    if (p.isSet(QStringLiteral("cert")) != p.isSet(QStringLiteral("key"))) {
      std::fprintf(stderr, "vantrel-service: --cert and --key go together\n");
      return 2;
    }
    if (p.isSet(QStringLiteral("cert"))) {
      QString err;
      // Has to come before listen, so that the first connection is already HTTPS, and before the
      // base URL, whose scheme depends on server.tls().
      if (!server.setupTls(p.value(QStringLiteral("cert")), p.value(QStringLiteral("key")), &err)) {
        std::fprintf(stderr, "vantrel-service: %s\n", qPrintable(err));
        return 2;
      }
    }
    // Returns the port really bound, which differs from the one asked for when that was 0; a
    // result of 0 means failure. Connections arriving from now on wait until app.exec() runs the
    // event loop, by which time the workers exist.
    const quint16 got = server.listen(addr, static_cast<quint16>(port));
    if (!got) {
      std::fprintf(stderr, "vantrel-service: cannot listen on %s\n", qPrintable(listen));
      return 1;
    }
    const QString host = addr.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + addr.toString() + QLatin1Char(']')
                             : addr.toString();
    config.baseUrl = (server.tls() ? QStringLiteral("https://") : QStringLiteral("http://")) + host + QLatin1Char(':') +
                     QString::number(got) + QLatin1Char('/');
    if (p.isSet(QStringLiteral("demo"))) SeedDemoData(ctx);
    // The workers read the settings: they start once these are final.
    if (QString err; !server.startWorkers(workers, &err)) {
      std::fprintf(stderr, "vantrel-service: %s\n", qPrintable(err));
      return 1;
    }
    std::printf("listening on %s\n", qPrintable(config.baseUrl));
    // Output to a pipe is buffered and exec() does not return while serving, so without the flush
    // a program that started the service could wait in vain for the address and the chosen port.
    std::fflush(stdout);
    return app.exec();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vantrel-service: %s\n", e.what());
    return 1;
  }
}
