/*
 * Checks how IniFile reads, writes and keeps settings, using real files in a temporary folder. A
 * test either puts raw text into a file and reads it through IniFile, or writes through IniFile
 * and then looks at the raw bytes or opens a second IniFile on the same path. No save or close
 * call comes between the two, so a write has to be in the file by the time it returns. Each test
 * function uses a file name of its own, which keeps them independent of one another.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "ini_file.h"

class TestIniFile : public QObject {
  Q_OBJECT
  QTemporaryDir dir;
  QString path(const char* n) { return dir.filePath(QString::fromLatin1(n)); }
  // Has to return void, because QVERIFY leaves the enclosing function with a plain return when it
  // fails.
  static void writeRaw(const QString& p, const QByteArray& text) {
    QFile f(p);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
  }

 private Q_SLOTS:
  void missingFileReadsDefaults() {
    IniFile ini(path("none.ini"));
    QCOMPARE(ini.readString("api", "apiurl", "dflt"), QString("dflt"));
    QCOMPARE(ini.readInteger("myset", "perpage", 20), 20);
    QCOMPARE(ini.readBool("login", "ispwd", false), false);
    QVERIFY(!QFile::exists(path("none.ini")));  // created on the first write only
    QVERIFY(ini.writeString("myset", "perpage", "30"));
    QVERIFY(QFile::exists(path("none.ini")));
  }

  // The defaults are true and 7, so a fallback can be told from a parsed value. "abc" gives false,
  // not the default true, while as an integer it falls back to 7. "1x" counts as true, yet it is
  // no integer and gives 7.
  void reads_data() {
    QTest::addColumn<QString>("raw");
    QTest::addColumn<bool>("asBool");
    QTest::addColumn<int>("asInt");
    QTest::newRow("one") << "1" << true << 1;
    QTest::newRow("one-x") << "1x" << true << 7;
    QTest::newRow("true-word") << "true" << false << 7;
    QTest::newRow("zero") << "0" << false << 0;
    QTest::newRow("letters") << "abc" << false << 7;
    QTest::newRow("negative") << "-12" << false << -12;
    QTest::newRow("blank") << "" << true << 7;  // empty reads the default
  }
  void reads() {
    QFETCH(QString, raw);
    QFETCH(bool, asBool);
    QFETCH(int, asInt);
    // WriteOnly truncates the file, so each data row starts with just this one key.
    writeRaw(path("r.ini"), "[s]\nk=" + raw.toUtf8() + "\n");
    IniFile ini(path("r.ini"));
    QCOMPARE(ini.readBool("s", "k", true), asBool);
    QCOMPARE(ini.readInteger("s", "k", 7), asInt);
  }

  void booleansWrittenAsOneZero() {
    IniFile ini(path("b.ini"));
    ini.writeBool("login", "ispwd", true);
    ini.writeBool("myset", "xbar_bar_left", false);
    QFile f(path("b.ini"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Read without text mode, so the checks below also fix the line ending as a bare newline on
    // every platform.
    const QByteArray text = f.readAll();
    QVERIFY(text.contains("ispwd=1\n"));
    QVERIFY(text.contains("xbar_bar_left=0\n"));
  }

  void valuesKeptAsWritten() {
    // A printer name with a comma, Chinese text and an "=" survive.
    IniFile ini(path("v.ini"));
    ini.writeString("print", "defaultPrint", "HP LaserJet, Floor 2");
    ini.writeString("myset", "name", "系统主账套=默认");
    IniFile again(path("v.ini"));
    QCOMPARE(again.readString("print", "defaultPrint"), QString("HP LaserJet, Floor 2"));
    QCOMPARE(again.readString("myset", "name"), QString("系统主账套=默认"));
  }

  void everyWriteReachesTheFileAndUnknownKeysSurvive() {
    writeRaw(path("w.ini"), "[api]\napiurl=https://x/\n[other]\nkeep=me\n");
    IniFile a(path("w.ini"));
    a.writeString("myset", "perpage", "50");
    a.writeInteger("myset", "splitterwidth", 300);
    IniFile b(path("w.ini"));  // a second reader sees every write at once
    QCOMPARE(b.readString("myset", "perpage"), QString("50"));
    QCOMPARE(b.readInteger("myset", "splitterwidth", 0), 300);
    QCOMPARE(b.readString("other", "keep"), QString("me"));
    QCOMPARE(b.readString("api", "apiurl"), QString("https://x/"));
  }

  void oneObjectTwoWritersLoseNothing() {
    IniFile shared(path("s.ini"));
    shared.writeInteger("myset", "dateset", 2);          // the settings dialog
    shared.writeInteger("myset", "splitterwidth", 120);  // the main window
    shared.writeInteger("myset", "sort", 1);
    IniFile check(path("s.ini"));
    QCOMPARE(check.readInteger("myset", "dateset", 0), 2);
    QCOMPARE(check.readInteger("myset", "splitterwidth", 0), 120);
    QCOMPARE(check.readInteger("myset", "sort", 0), 1);
  }

  void namesCompareWithoutCase() {
    writeRaw(path("c.ini"), "[MySet]\nPerPage=40\n");
    IniFile ini(path("c.ini"));
    QCOMPARE(ini.readString("myset", "perpage"), QString("40"));
    ini.writeString("MYSET", "perpage", "41");
    // The write used other letter case for the section and the key. It has to update the existing
    // entry and keep its spelling; a list of two keys would mean a duplicate was added.
    QCOMPARE(IniFile(path("c.ini")).keys("myset"), QStringList{"PerPage"});
  }

  // These names would damage the file's structure: "a]b" closes the section header early, and
  // "a\nb" splits it over two lines.
  void unsafeSectionNamesRefused_data() {
    QTest::addColumn<QString>("section");
    QTest::newRow("bracket") << "a]b";
    QTest::newRow("newline") << "a\nb";
    QTest::newRow("empty") << "";
    QTest::newRow("equals") << "a=b";
  }
  void unsafeSectionNamesRefused() {
    QFETCH(QString, section);
    IniFile ini(path("u.ini"));
    ini.writeString("myset", "perpage", "20");
    QVERIFY(!ini.writeString(section, "sum", "1"));
    IniFile again(path("u.ini"));
    // u.ini is kept from one data row to the next, so a section let in by an earlier row would
    // show up here as well.
    QCOMPARE(again.sections(), QStringList{"myset"});
  }

  // Written as it is, "a\nb" would leave "b" on a line of its own. The break becomes a space, and
  // the key written after it must still be readable.
  void valueWithLineBreakStaysOneLine() {
    IniFile ini(path("n.ini"));
    ini.writeString("s", "k", "a\nb");
    ini.writeString("s", "after", "x");
    IniFile again(path("n.ini"));
    QCOMPARE(again.readString("s", "k"), QString("a b"));
    QCOMPARE(again.readString("s", "after"), QString("x"));
  }
};

// Runs without a GUI application object, so no display is needed.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
