/*
 * Tests that a name served by one InstanceChannel is refused to a second one while the first
 * lives, and that failing to make a socket is reported differently from a name already taken. The
 * slots share XDG_RUNTIME_DIR, which decides where the sockets go. Qt Test runs initTestCase
 * before the other slots, and it points that variable at a temporary folder.
 */
#include <QLocalServer>
#include <QTemporaryDir>
#include <QtTest>

#include <QDir>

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
    QCOMPARE(second.serveName(name), InstanceChannel::Serve::OtherInstance);
    QVERIFY(InstanceChannel::socketPath(name).startsWith(runtime.path()));
  }

  // A channel that cannot be made is not another instance.
  void unusableFolderIsNoOtherInstance() {
    // The added folder name alone has 120 characters, more than the 108 bytes Linux allows for a
    // socket path.
    const QString deep = runtime.path() + "/" + QString(120, QChar('d'));
    QVERIFY(QDir().mkpath(deep));
    QFile::setPermissions(deep, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", deep.toUtf8());
    InstanceChannel ch;
    QString why;
    const InstanceChannel::Serve got = ch.serveName("tuniqueinstance_chan_c", &why);
    // Restored before the checks, because a failed QCOMPARE leaves the slot at once.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QCOMPARE(got, InstanceChannel::Serve::Unavailable);  // the path is too long for a socket
    QVERIFY(!why.isEmpty());
    QVERIFY(!ch.serving());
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
    // QLocalServer removes its socket file when it closes, so an ordinary file may have to stand
    // in at that path.
    if (!stale.exists()) QVERIFY(stale.open(QIODevice::WriteOnly));
    InstanceChannel ch;
    QVERIFY(ch.serve(name));
    QVERIFY(InstanceChannel::isServed(name));
  }
};

QTEST_GUILESS_MAIN(TestInstanceChannel)
#include "tst_instance_channel.moc"
