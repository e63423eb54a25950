// Excel 97-2003 workbooks: our BIFF8 writer read back by FreeXL and by an
// independent reader (Python's xlrd), workbooks of an independent writer
// (Python's xlwt) through our import, and the writer's own limits.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "data_grid.h"
#include "excel_book.h"
#include "excel_helpers.h"
#include "json.h"
#include "json_dataset.h"
#include "summed_grid.h"
#include "xls_book.h"
#include "xlsx_book.h"

namespace {

// Debian's Python with python3-xlrd and python3-xlwt (scripts/deps.sh).
QString Python() {
  // The lambda runs once per process and its result is kept, an empty one included, so the import
  // probe isn't repeated for every script.
  static const QString found = [] {
    // The fixed path is tried before PATH, because a python3 found first on PATH may lack the two
    // modules.
    for (const QString& p : {QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable("python3")}) {
      if (p.isEmpty()) continue;
      QProcess q;
      q.start(p, {"-c", "import xlrd, xlwt"});
      if (q.waitForFinished(20000) && q.exitStatus() == QProcess::NormalExit && q.exitCode() == 0) return p;
    }
    return QString();
  }();
  return found;
}

// Runs a Python script with args; its standard output, or empty with *err.
QByteArray RunPython(const char* script, const QStringList& args, QString* err) {
  QProcess q;
  q.start(Python(), QStringList{"-c", QString::fromUtf8(script)} + args);
  // A script that succeeds without printing also returns empty, with *err untouched. Callers of
  // such a script must check its effect instead, as xlwtWorkbookImports does with the file. After
  // a timeout *err holds whatever was printed so far, perhaps nothing.
  if (!q.waitForFinished(120000) || q.exitCode() != 0) {
    *err = QString::fromUtf8(q.readAllStandardError());
    return {};
  }
  return q.readAllStandardOutput();
}

// xlrd's view of the first sheet: name, size and every cell as
// [row, col, ctype, value] (ctype 1 text, 2 number).
const char* kXlrdDump = R"(
import json, sys, xlrd
b = xlrd.open_workbook(sys.argv[1])
s = b.sheet_by_index(0)
cells = []
for r in range(s.nrows):
    for c in range(s.ncols):
        x = s.cell(r, c)
        if x.ctype != 0:
            cells.append([r, c, x.ctype, x.value])
json.dump({"name": s.name, "nrows": s.nrows, "ncols": s.ncols, "sheets": b.nsheets, "cells": cells},
          sys.stdout, ensure_ascii=True)
)";

// A workbook as another program writes it: a title row, Chinese texts,
// integers, decimals, a date with a date format, a gap, a second sheet.
const char* kXlwtWrite = R"(
import sys, datetime, xlwt
b = xlwt.Workbook(encoding="utf-8")
s = b.add_sheet(u"客户资料")
for c, t in enumerate([u"客户名称", u"数量", u"金额", u"日期", u"备注"]):
    s.write(0, c, t)
s.write(1, 0, u"上海贸易有限公司"); s.write(1, 1, 3); s.write(1, 2, 12.5)
s.write(1, 3, datetime.date(2024, 3, 5), xlwt.easyxf(num_format_str="yyyy-mm-dd")); s.write(1, 4, u"“加急”")
s.write(2, 0, u"北京商行"); s.write(2, 1, -2); s.write(2, 2, 0.1)
s.write(3, 0, u"深圳 😀 公司"); s.write(3, 2, 1234567.891)
b.add_sheet(u"其它").write(0, 0, u"不读")
b.save(sys.argv[1])
)";

Json XlrdDump(const QString& file, QString* err) {
  const QByteArray out = RunPython(kXlrdDump, {file}, err);
  if (out.isEmpty()) return Json();
  // Parsing without exceptions gives a discarded value for bad JSON, and a failed run gives null.
  // Neither is an object, so callers test is_object() before they read any key.
  return Json::parse(out.toStdString(), nullptr, false);
}

// The value of a cell in an xlrd dump; null Json when absent.
Json XlrdCell(const Json& dump, int row, int col) {
  // The whole [row, col, ctype, value] entry is returned, so callers take [2] for the type and [3]
  // for the value. Blank cells were left out by the dump, which is why a gap ends as null.
  for (const Json& c : dump["cells"])
    if (c[0].get<int>() == row && c[1].get<int>() == col) return c;
  return Json();
}

// Makes n characters from U+4E00 on, starting over after 500. Each is one UTF-16 unit, so n is
// also the QString length, and none fits in Latin-1, so the text can't be stored with one byte per
// character.
QString Long(int n) {
  QString s;
  for (int i = 0; i < n; ++i) s += QChar(0x4E00 + i % 500);
  return s;
}

}  // namespace

// Qt Test calls init() before every test function and every data row, so each gets an empty
// directory and the previous one is deleted. The _data functions run before init() and must not
// call path().
class TstXls : public QObject {
  Q_OBJECT
  std::unique_ptr<QTemporaryDir> dir_;
  QString path(const QString& n) const { return dir_->filePath(n); }

 private Q_SLOTS:
  // A failure here makes Qt Test skip the remaining tests instead of failing them one by one.
  void initTestCase() { QVERIFY2(!Python().isEmpty(), "python3 with xlrd and xlwt is needed: run scripts/deps.sh"); }
  void init() { dir_ = std::make_unique<QTemporaryDir>(); }

  // An RK value packs a number into 32 bits: 30 bits of value and two flags. Bit 1 says the value
  // is a signed integer, otherwise it is the top 30 bits of a double; bit 0 says to divide by 100.
  // 12.34 fits as 1234 over 100.
  void rkValues_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("rk");
    QTest::newRow("integer") << 3.0 << true;
    QTest::newRow("negative integer") << -2.0 << true;
    QTest::newRow("hundredths") << 12.34 << true;
    QTest::newRow("tenth") << 0.1 << true;
    // 536870911 is the largest signed 30-bit integer.
    QTest::newRow("29-bit edge") << double((1 << 29) - 1) << true;
    // Too big for the integer form, but a power of two has an all-zero mantissa, so the top 30
    // bits of the double hold it exactly.
    QTest::newRow("beyond 30 bits, low bits zero") << double(1 << 30) << true;
    QTest::newRow("thirds") << 1.0 / 3 << false;
    // Times 100 this is 12345678912, too big for 30 bits and with too many significant bits for
    // the shortened double.
    QTest::newRow("large with cents") << 123456789.12 << false;
  }
  void rkValues() {
    QFETCH(double, value);
    QFETCH(bool, rk);
    quint32 v = 0;
    QCOMPARE(XlsRkValue(value, &v), rk);
    if (!rk) return;
    // Decoded as readers do.
    double d;
    // The shift must be signed to keep the sign: -2 as an integer is stored as -8 | 2 = -6, and -6
    // >> 2 gives -2 again.
    if (v & 2) {
      d = double(qint32(v) >> 2);
    } else {
      // The flag bits are cleared first, as they are no part of the number; the lower 34 bits of
      // the double are then zero.
      const quint64 bits = quint64(v & ~3u) << 32;
      std::memcpy(&d, &bits, 8);
    }
    if (v & 1) d /= 100;
    QCOMPARE(d, value);
  }

  // Our writer, read back by FreeXL (through the import path) and by xlrd.
  void ourWorkbookReadByBothReaders() {
    const QString file = path(QStringLiteral("出库单.xls"));
    XlsWriter w;
    QString err;
    QVERIFY2(w.open(file, QStringLiteral("出库单"), &err), qPrintable(err));
    const QStringList titles{"客户名称", "数量", "金额", "备注"};
    for (int c = 0; c < titles.size(); ++c) QVERIFY(w.writeText(0, c, titles[c]));
    QVERIFY(w.writeText(1, 0, QStringLiteral("上海贸易有限公司")));
    QVERIFY(w.writeNumber(1, 1, 3));
    QVERIFY(w.writeNumber(1, 2, 12.5));
    QVERIFY(w.writeText(1, 3, QStringLiteral("深圳 😀 “加急”")));
    QVERIFY(w.writeText(2, 0, QStringLiteral("上海贸易有限公司")));  // shared once
    QVERIFY(w.writeNumber(2, 1, -2));
    // A third has no RK form (see rkValues), so this cell needs the full eight-byte double, unlike
    // 3 or 12.5.
    QVERIFY(w.writeNumber(2, 2, 1.0 / 3));
    QVERIFY(w.writeNumber(5, 3, 1e300));   // rows may be skipped
    // Row and column indexes count from zero, so 65536 and 256 are the first ones outside the
    // sheet.
    QVERIFY(!w.writeNumber(65536, 0, 1));  // beyond the format
    QVERIFY(!w.writeText(0, 256, QStringLiteral("x")));
    QVERIFY(!w.writeNumber(0, 0, qInf()));
    QVERIFY(!QFile::exists(file));  // nothing before the commit
    QVERIFY2(w.commit(&err), qPrintable(err));

    XlsxSheet s;
    QVERIFY2(ReadExcelFirstSheet(file, s, &err), qPrintable(err));
    QCOMPARE(s.name, QStringLiteral("出库单"));
    // The refused writes above must not widen the sheet: the last row and column are those of the
    // 1e300 cell.
    QCOMPARE(s.lastRow(), 5);
    QCOMPARE(s.lastCol(), 3);
    QCOMPARE(s.text(0, 2), QStringLiteral("金额"));
    QCOMPARE(s.text(1, 0), QStringLiteral("上海贸易有限公司"));
    QCOMPARE(s.text(2, 0), QStringLiteral("上海贸易有限公司"));
    QCOMPARE(s.text(1, 3), QStringLiteral("深圳 😀 “加急”"));
    QCOMPARE(s.cell(1, 1).kind, XlsxCell::Number);
    QCOMPARE(s.cell(1, 1).number, 3.0);
    QCOMPARE(s.cell(2, 1).number, -2.0);
    QCOMPARE(s.cell(1, 2).number, 12.5);
    QCOMPARE(s.cell(2, 2).number, 1.0 / 3);
    QCOMPARE(s.cell(5, 3).number, 1e300);
    QCOMPARE(s.cell(3, 0).kind, XlsxCell::Empty);

    const Json d = XlrdDump(file, &err);
    QVERIFY2(d.is_object(), qPrintable(err));
    QCOMPARE(d["name"].get<std::string>(), std::string("出库单"));
    QCOMPARE(d["sheets"].get<int>(), 1);
    // xlrd gives counts where XlsxSheet gives last indexes, hence 6 and 4 against 5 and 3.
    QCOMPARE(d["nrows"].get<int>(), 6);
    QCOMPARE(d["ncols"].get<int>(), 4);
    QCOMPARE(XlrdCell(d, 1, 0)[3].get<std::string>(), std::string("上海贸易有限公司"));
    QCOMPARE(XlrdCell(d, 1, 3)[3].get<std::string>(), QStringLiteral("深圳 😀 “加急”").toStdString());
    // The first tuple fixes the element type as int, int, double; the bare braces after it take
    // that type.
    for (auto [r, c, v] : {std::tuple{1, 1, 3.0}, {2, 1, -2.0}, {1, 2, 12.5}, {2, 2, 1.0 / 3}, {5, 3, 1e300}}) {
      const Json cell = XlrdCell(d, r, c);
      QCOMPARE(cell[2].get<int>(), 2);  // a number cell
      QCOMPARE(cell[3].get<double>(), v);
    }
    QVERIFY(XlrdCell(d, 3, 0).is_null());
  }

  // Strings longer than one record, and more of them than one record holds,
  // go on in CONTINUE records with the string table's index beside them.
  void largeStringTable() {
    const QString file = path(QStringLiteral("strings.xls"));
    XlsWriter w;
    QString err;
    QVERIFY(w.open(file, QStringLiteral("S"), &err));
    const QString huge = Long(kXlsMaxText);
    QVERIFY(w.writeText(0, 0, huge));
    // The refused text leaves the cell free, and the loop below writes its first emoji string
    // there.
    QVERIFY(!w.writeText(0, 1, huge + QLatin1Char('x')));  // longer than FreeXL reads back
    // Surrogate pairs at every position a record may end.
    QStringList emoji;
    // Each emoji is two UTF-16 units, so k leading letters shift all pairs by k units. One string
    // is over 12000 bytes, more than a BIFF8 record holds, so it has to be split somewhere among
    // the pairs.
    for (int k = 0; k < 4; ++k) {
      QString t(k, QLatin1Char('a'));
      for (int i = 0; i < 3000; ++i) t += QStringLiteral("😀");
      emoji << t;
      QVERIFY(w.writeText(0, 1 + k, t));
    }
    // The texts all differ, so sharing can't shrink the table, and each carries its row number, so
    // a wrong string index shows up as a wrong name.
    for (int r = 1; r <= 3000; ++r) QVERIFY(w.writeText(r, 0, QStringLiteral("名称%1").arg(r)));
    QVERIFY2(w.commit(&err), qPrintable(err));
    XlsxSheet s;
    QVERIFY2(ReadXlsFirstSheet(file, s, &err), qPrintable(err));
    QCOMPARE(s.text(0, 0), huge);
    for (int k = 0; k < 4; ++k) QCOMPARE(s.text(0, 1 + k), emoji[k]);
    QCOMPARE(s.text(3000, 0), QStringLiteral("名称3000"));
    const Json d = XlrdDump(file, &err);
    QVERIFY2(d.is_object(), qPrintable(err));
    QCOMPARE(QString::fromStdString(XlrdCell(d, 0, 0)[3].get<std::string>()), huge);
    for (int k = 0; k < 4; ++k) QCOMPARE(QString::fromStdString(XlrdCell(d, 0, 1 + k)[3].get<std::string>()), emoji[k]);
    QCOMPARE(XlrdCell(d, 1777, 0)[3].get<std::string>(), std::string("名称1777"));
  }

  // More than 109 FAT sectors: the Compound File needs DIFAT sectors.
  void largeWorkbookNeedsDifat() {
    const QString file = path(QStringLiteral("big.xls"));
    XlsWriter w;
    QString err;
    QVERIFY(w.open(file, QStringLiteral("big"), &err));
    // The added 0.001 keeps the values from being whole hundredths, so they need full doubles and
    // the file grows large enough.
    for (int r = 0; r < kXlsMaxRows; ++r)
      for (int c = 0; c < 8; ++c) QVERIFY(w.writeNumber(r, c, r + c / 3.0 + 0.001));
    QVERIFY2(w.commit(&err), qPrintable(err));
    // A 512-byte FAT sector maps 128 sectors and the header lists 109 FAT sectors, which covers
    // 7143424 bytes. Without this check the test could go on passing with a file too small to need
    // DIFAT.
    QVERIFY(QFileInfo(file).size() > 109 * 128 * 512);
    XlsxSheet s;
    QVERIFY2(ReadXlsFirstSheet(file, s, &err), qPrintable(err));
    QCOMPARE(s.lastRow(), kXlsMaxRows - 1);
    QCOMPARE(s.cell(kXlsMaxRows - 1, 7).number, kXlsMaxRows - 1 + 7 / 3.0 + 0.001);
    const Json d = XlrdDump(file, &err);
    QVERIFY2(d.is_object(), qPrintable(err));
    QCOMPARE(d["nrows"].get<int>(), kXlsMaxRows);
  }

  // A workbook written by xlwt comes in through the grid import.
  void xlwtWorkbookImports() {
    const QString file = path(QStringLiteral("客户.xls"));
    QString err;
    // The script prints nothing, so the returned bytes tell nothing and the file's existence is
    // the sign of success.
    RunPython(kXlwtWrite, {file}, &err);
    QVERIFY2(QFile::exists(file), qPrintable(err));
    XlsxSheet s;
    QVERIFY2(ReadExcelFirstSheet(file, s, &err), qPrintable(err));
    QCOMPARE(s.name, QStringLiteral("客户资料"));  // the first sheet only
    // The file stores a date as a plain day number; only the cell's number format marks it as a
    // date. 45356 is the day number of 2024-03-05.
    QCOMPARE(s.cell(1, 3).kind, XlsxCell::Date);
    QCOMPARE(s.text(1, 3), QStringLiteral("2024-03-05"));
    QCOMPARE(s.cell(1, 3).number, 45356.0);
    QCOMPARE(s.text(3, 2), QStringLiteral("1234567.891"));

    JsonDataSet ds;
    ds.addField(QStringLiteral("fname"), FieldKind::Text);
    ds.addField(QStringLiteral("xnum"), FieldKind::Integer);
    ds.addField(QStringLiteral("f3"), FieldKind::Float);
    ds.addField(QStringLiteral("sdate"), FieldKind::Date);
    ds.addField(QStringLiteral("memo"), FieldKind::Text);
    DataGrid grid;
    grid.setDataSet(&ds);
    // The captions repeat the titles that kXlwtWrite puts in row 0.
    grid.addColumn(QStringLiteral("fname"), QStringLiteral("客户名称"));
    grid.addColumn(QStringLiteral("xnum"), QStringLiteral("数量"));
    grid.addColumn(QStringLiteral("f3"), QStringLiteral("金额"));
    grid.addColumn(QStringLiteral("sdate"), QStringLiteral("日期"));
    grid.addColumn(QStringLiteral("memo"), QStringLiteral("备注"));
    const ExcelResult r = ImportExcelFileToGrid(&grid, &ds, file);
    QVERIFY2(r.ok(), qPrintable(r.message));
    // The title row is not a record, so record 0 is sheet row 1.
    QCOMPARE(ds.recordCount(), 3);
    QCOMPARE(ds.text(0, 0), QStringLiteral("上海贸易有限公司"));
    QCOMPARE(ds.text(0, 1), QStringLiteral("3"));
    QCOMPARE(ds.asFloat(0, 2), 12.5);
    QCOMPARE(ds.value(0, QStringLiteral("sdate")).toDate(), QDate(2024, 3, 5));
    QCOMPARE(ds.text(0, 4), QStringLiteral("“加急”"));
    QCOMPARE(ds.text(1, 1), QStringLiteral("-2"));
    QCOMPARE(ds.asFloat(1, 2), 0.1);
    QCOMPARE(ds.text(2, 0), QStringLiteral("深圳 😀 公司"));
    // kXlwtWrite leaves this quantity out, and the gap must arrive as null, not as 0.
    QVERIFY(ds.isNull(2, 1));
  }

  // A grid exported as .xls and read by xlrd: amounts are number cells.
  void gridExportNumbersForXlrd() {
    SummedGrid g(R"([{"fname":"甲","f3":"12.50","fno":"01","xnum":2},{"fname":"乙","f3":"0.3","fno":"02","xnum":5}])");
    const QString file = path(QStringLiteral("grid.xls"));
    const ExcelResult r = ExportGridToFile(&g.grid, QStringLiteral("收款"), file);
    QVERIFY2(r.ok(), qPrintable(r.message));
    QString err;
    const Json d = XlrdDump(file, &err);
    QVERIFY2(d.is_object(), qPrintable(err));
    // The amounts are JSON strings in the data set, yet must become number cells: "12.50" is read
    // back as 12.5.
    QCOMPARE(XlrdCell(d, 1, 1)[2].get<int>(), 2);
    QCOMPARE(XlrdCell(d, 1, 1)[3].get<double>(), 12.5);
    QCOMPARE(XlrdCell(d, 2, 1)[3].get<double>(), 0.3);
    QCOMPARE(XlrdCell(d, 2, 3)[3].get<double>(), 5.0);
    QCOMPARE(XlrdCell(d, 2, 0)[2].get<int>(), 1);
    // This one must stay text, or its leading zero would be lost.
    QCOMPARE(XlrdCell(d, 1, 2)[3].get<std::string>(), std::string("01"));
  }

  // More rows than the format holds: refused before anything is written,
  // with a message that says what to do.
  void tooManyRowsForXls() {
    JsonDataSet ds;
    ds.addField(QStringLiteral("a"), FieldKind::Integer);
    DataGrid grid;
    grid.setDataSet(&ds);
    grid.addColumn(QStringLiteral("a"), QStringLiteral("甲"));
    Json rows = Json::array();
    // The records alone would just fit; the title row makes it one row too many.
    for (int i = 0; i < kXlsMaxRows; ++i) rows.push_back(Json{{"a", i}});
    ds.loadJsonArray(rows);
    const ExcelResult r = ExportGridToFile(&grid, QStringLiteral("多"), path(QStringLiteral("many.xls")));
    QCOMPARE(r.status, ExcelResult::Failed);
    QVERIFY2(r.message.contains(QStringLiteral(".xlsx")), qPrintable(r.message));
    // Hidden files are listed too, so a leftover temporary file would also fail the test.
    QVERIFY(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // The same grid goes out as .xlsx, which shows that the refusal comes from the .xls row limit
    // and not from the data.
    QVERIFY(ExportGridToFile(&grid, QStringLiteral("多"), path(QStringLiteral("many.xlsx"))).ok());
  }

  // Files that are no .xls workbook fail with a message, never a crash.
  void brokenFilesFail_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("not a workbook at all");
    QByteArray header = QByteArray::fromHex("D0CF11E0A1B11AE1");
    // Eight signature bytes and 504 of filler make exactly one 512-byte header, with no sector
    // after it.
    header.append(QByteArray(504, '\xFF'));
    QTest::newRow("header only") << header;
    QByteArray valid = BuildCompoundFile(QStringLiteral("Workbook"),
                                         BuildXlsWorkbookStream(QStringLiteral("S"), {{0, 0, true, "x", 0}}));
    // 1200 bytes end inside the third 512-byte block, so the header is whole but sectors it leads
    // to are missing.
    QTest::newRow("cut short") << valid.left(1200);
    // Built by the same function as the valid file, so only the stream's name and content differ.
    QByteArray noBook = BuildCompoundFile(QStringLiteral("Other"), QByteArray(100, 'x'));
    QTest::newRow("no workbook stream") << noBook;
  }
  void brokenFilesFail() {
    QFETCH(QByteArray, bytes);
    const QString file = path(QStringLiteral("broken.xls"));
    {
      // The inner scope closes the file, which flushes its bytes to disk before the reader opens
      // it.
      QFile f(file);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(bytes);
    }
    XlsxSheet s;
    QString err;
    QVERIFY(!ReadExcelFirstSheet(file, s, &err));
    QVERIFY(!err.isEmpty());
  }
};

QTEST_MAIN(TstXls)
#include "tst_xls.moc"
