#include <QLocalServer>
#include <QTemporaryDir>
#include <QtTest>

#include "unique_instance.h"

class TestInstanceChannel : public QObject {
  Q_OBJECT
  QTemporaryDir runtime;

 private Q_SLOTS:
  void initTestCase() { qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8()); }

  void firstServesSecondSees() {
    const QString name = "tuniqueinstance_chan_a";
    QVERIFY(!InstanceChannel::isServed(name));
    InstanceChannel first;
    QVERIFY(first.serve(name));
    QVERIFY(InstanceChannel::isServed(name));
    InstanceChannel second;
    QVERIFY(!second.serve(name));
    QVERIFY(InstanceChannel::socketPath(name).startsWith(runtime.path()));
  }

  void staleSocketDoesNotBlock() {
    // A socket file left by a killed process is not a running instance.
    const QString name = "tuniqueinstance_chan_b";
    const QString path = InstanceChannel::socketPath(name);
    {
      QLocalServer dead;
      QVERIFY(dead.listen(path));
    }
    QFile stale(path);
    if (!stale.exists()) QVERIFY(stale.open(QIODevice::WriteOnly));
    InstanceChannel ch;
    QVERIFY(ch.serve(name));
    QVERIFY(InstanceChannel::isServed(name));
  }
};

QTEST_GUILESS_MAIN(TestInstanceChannel)
#include "tst_instance_channel.moc"
