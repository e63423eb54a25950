// quorbin-tool render over the sample outbound note with 40 detail rows:
// the PNG pages and the PDF, whose text is read back with pdftotext.
#include "json.h"
#include "pdf_text.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
  int code = -1;
  QString out, err;
};

Run Exec(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  Run r;
  if (!p.waitForFinished(120000)) return r;
  r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

QString Tool() { return QDir(qEnvironmentVariable("VANTREL_BIN_DIR")).filePath("quorbin-tool"); }
QString Data(const char* name) { return QStringLiteral(PRINTRENDER_DATA_DIR "/") + name; }

}  // namespace

class TestTool : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void pngPages();
  void pdfText();
  void landscapeNote();
  void usage();
};

void TestTool::pngPages() {
  QTemporaryDir dir;
  const Run r = Exec(
      Tool(), {"render", Data("outbound_note.json"), Data("master.json"), Data("detail40.json"), "--png", dir.path()});
  QVERIFY2(r.code == 0, qPrintable(r.err));
  QVERIFY(r.out.contains("pages: 2"));
  for (int page : {1, 2}) {
    const QImage img(QDir(dir.path()).filePath(QStringLiteral("page-%1.png").arg(page)));
    QCOMPARE(img.size(), QSize(793, 1122));
    // The table's left rule at 10 mm (37 px): ruled on both pages.
    int dark = 0;
    for (int y = 200; y < 400; ++y) dark += qGray(img.pixel(37, y)) < 128;
    QVERIFY2(dark > 150, qPrintable(QString::number(dark)));
  }
  QVERIFY(!QFile::exists(QDir(dir.path()).filePath("page-3.png")));
}

void TestTool::pdfText() {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) QSKIP("pdftotext is not installed");
  QTemporaryDir dir;
  const QString pdf = QDir(dir.path()).filePath("note.pdf");
  const Run r =
      Exec(Tool(), {"render", Data("outbound_note.json"), Data("master.json"), Data("detail40.json"), "--pdf", pdf});
  QVERIFY2(r.code == 0, qPrintable(r.err));
  const QString text = PdfText(pdf);
  QCOMPARE(text.count(QChar(0x0C)), 2);  // two pages
  QCOMPARE(text.count("出库单"), 1);     // the header zone: page 1 only
  QCOMPARE(text.count("本页小计"), 2);
  QVERIFY2(text.contains("上海恒达贸易有限公司"), qPrintable(text));
  QVERIFY(text.contains("合计:叁仟贰佰贰拾壹元贰角整"));
  QVERIFY(text.contains("第2页/共2页"));
  QVERIFY(!text.contains("第1页/共2页"));  // the footer zone: last page only
  QVERIFY(text.contains("3221.20"));
  QVERIFY(text.contains("2039.60") && text.contains("1181.60"));  // the page subtotals
  // Rows 1-26 on page 1, 27-40 on page 2.
  const int pageBreak = text.indexOf(QChar(0x0C));
  QVERIFY(text.indexOf("2039.60") < pageBreak);
  QVERIFY(text.indexOf("1181.60") > pageBreak);
  // Latin letters and digits inside mixed texts keep their text layer: the
  // bill number and a size such as "M5×15" can be searched and copied.
  QVERIFY2(text.contains("CK20261221001"), qPrintable(text));
  QVERIFY(text.contains(QStringLiteral("M5×15")) && text.contains(QStringLiteral("M8×10")));
  QVERIFY(text.contains(QStringLiteral("螺母-01")));
}

void TestTool::landscapeNote() {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) QSKIP("pdftotext is not installed");
  // The sample note turned to A4 landscape: the footer items move up with
  // the page's bottom edge (210 instead of 297 mm).
  QFile in(Data("outbound_note.json"));
  QVERIFY(in.open(QIODevice::ReadOnly));
  Json t = parseJsonLenient(in.readAll().toStdString());
  t["dravo_scene"]["v_Orientation"] = 1;
  for (Json& item : t["dravo_item"])
    if (item["v_Top"].get<double>() >= 200) item["v_Top"] = item["v_Top"].get<double>() - 87;
  QTemporaryDir dir;
  const QString templ = QDir(dir.path()).filePath("landscape.json");
  QFile out(templ);
  QVERIFY(out.open(QIODevice::WriteOnly));
  out.write(QByteArray::fromStdString(dumpJson(t)));
  out.close();
  const QString pdf = QDir(dir.path()).filePath("note.pdf");
  const Run r =
      Exec(Tool(), {"render", templ, Data("master.json"), Data("detail40.json"), "--pdf", pdf, "--png", dir.path()});
  QVERIFY2(r.code == 0, qPrintable(r.err));
  const QImage first(QDir(dir.path()).filePath("page-1.png"));
  QCOMPARE(first.size(), QSize(1122, 793));
  const QString text = PdfText(pdf);
  const int pages = text.count(QChar(0x0C));
  QVERIFY2(pages >= 3, qPrintable(r.out));
  // Every row once, none lost below the page edge.
  for (int i = 1; i <= 40; ++i) {
    // The product names end in the row number ("螺母-01").
    const QRegularExpression tag(QStringLiteral("\\p{Han}-%1(?!\\d)").arg(i, 2, 10, QChar('0')));
    const int n = int(text.count(tag));
    QVERIFY2(n == 1, qPrintable(tag.pattern() + QStringLiteral(" printed %1 times").arg(n)));
  }
  // The footer follows the table on the last page only, after every row.
  QCOMPARE(text.count(QStringLiteral("合计:叁仟贰佰贰拾壹元贰角整")), 1);
  const QString last = QStringLiteral("第%1页/共%1页").arg(pages);
  QCOMPARE(text.count(last), 1);
  QVERIFY(text.indexOf(last) > text.indexOf(QStringLiteral("螺丝-40")));
  QCOMPARE(text.count(QStringLiteral("本页小计")), pages);
}

void TestTool::usage() {
  const Run r = Exec(Tool(), {"--help"});
  QCOMPARE(r.code, 2);
  QVERIFY(r.err.contains("quorbin-tool render TEMPLATE.json"));
  const Run bad = Exec(Tool(), {"render", Data("outbound_note.json")});  // no output named
  QCOMPARE(bad.code, 2);
  const Run missing = Exec(Tool(), {"render", "/nonexistent.json", "--png", QDir::tempPath()});
  QCOMPARE(missing.code, 2);
}

QTEST_MAIN(TestTool)
#include "tst_printrender_tool.moc"
