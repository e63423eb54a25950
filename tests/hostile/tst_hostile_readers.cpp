// The readers on hostile input: JSON nested too deep (the one limit of
// platform/json.h, used by the reply reader, the book configurations and
// the template reader), templates of the wrong types, and zip bombs in
// workbooks and update packages.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <minizip/zip.h>

#include "account_books.h"
#include "service_fixture.h"
#include "u_upd.h"
#include "xhttp.h"
#include "xlsx_book.h"

namespace {

std::string Deep(int n) { return std::string(size_t(n), '[') + std::string(size_t(n), ']'); }

QString CasePath(const QString& name) {
  return qEnvironmentVariable("VANTREL_SOURCE_DIR") + QStringLiteral("/tests/fuzz/cases/") + name;
}

// One part of a zip: its head, then that many blanks, then its tail
// (deflated, so a few KB on disk).
struct Part {
  const char* name;
  QByteArray head;
  qint64 blanks = 0;
  QByteArray tail;
};

bool WriteZip(const QString& file, const QList<Part>& parts) {
  zipFile z = zipOpen64(QFile::encodeName(file).constData(), APPEND_STATUS_CREATE);
  if (!z) return false;
  const QByteArray chunk(1 << 20, ' ');
  for (const Part& p : parts) {
    zip_fileinfo info{};
    if (zipOpenNewFileInZip64(z, p.name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 1) != ZIP_OK)
      return false;
    zipWriteInFileInZip(z, p.head.constData(), unsigned(p.head.size()));
    for (qint64 left = p.blanks; left > 0; left -= chunk.size())
      zipWriteInFileInZip(z, chunk.constData(), unsigned(std::min<qint64>(left, chunk.size())));
    zipWriteInFileInZip(z, p.tail.constData(), unsigned(p.tail.size()));
    zipCloseFileInZip(z);
  }
  return zipClose(z, nullptr) == ZIP_OK;
}

const QByteArray kWorkbook =
    R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
    R"(<sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)";
const QByteArray kSheet =
    R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
    R"(<row r="1"><c r="A1" t="inlineStr"><is><t>甲</t></is></c></row>)";

}  // namespace

class TestHostileReaders : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void depthLimit_data() {
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("read");
    QTest::newRow("at the limit") << kMaxJsonDepth << true;
    QTest::newRow("one past") << kMaxJsonDepth + 1 << false;
    QTest::newRow("100 000") << 100000 << false;
  }
  void depthLimit() {
    QFETCH(int, depth);
    QFETCH(bool, read);
    const std::string text = Deep(depth);
    QCOMPARE(!parseJsonLenient(text).is_discarded(), read);
    bool threw = false;
    try {
      parseJson(text);
    } catch (const Json::parse_error&) {
      threw = true;
    }
    QCOMPARE(threw, !read);
    // Brackets inside strings are text, not depth.
    QVERIFY(!parseJsonLenient("[\"" + std::string(100000, '[') + "\"]").is_discarded());
    QVERIFY(jsonDepthWithin("[\"\\\"[[[[\", {\"a\":\"]]]\"}]", 2));
  }

  // The reply reader: a deep reply is the "1001" envelope, never a crash.
  void deepReply() {
    const QByteArray reply =
        "{\"ret\":\"\\u0032\\u0030\\u0030\",\"data\":" + QByteArray::fromStdString(Deep(100000)) + "}";
    const QString text = xhttp::ReplyTextFromBytes(reply);
    QCOMPARE(text, xhttp::Envelope1001());
    Json obj;
    QVERIFY(!ParseJsonObject(QString::fromLatin1(reply), obj));
    QVERIFY(obj.is_null());
    // A normal reply with escapes still reads.
    QVERIFY(ParseJsonObject(xhttp::ReplyTextFromBytes("{\"ret\":200,\"msg\":\"\\u6210\\u529f\"}"), obj));
    QCOMPARE(JsonValueAsText(obj, "msg"), QStringLiteral("成功"));
  }

  // A book configuration is JSON inside a reply string: the same limit,
  // the loading's own error.
  void deepBookConfig() {
    const Json record{{"fjzb", "7"}, {"fname", "库"}, {"ftype", "ku"}, {"fkuset", Deep(300)}};
    QVERIFY_THROWS_EXCEPTION(BookConfigError, ParseBookConfig(record, "fkuset"));
  }

  // The template reader, through quorbin-tool check: bad input is reported
  // and the tool exits non-zero (a deep template, members of the wrong
  // type), never a crash.
  void toolCheck_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("deep items") << "template/deep_items.json"
                                << "模板不是有效的JSON文本";
    QTest::newRow("v_module a number") << "template/v_module_number.json"
                                       << "v_module";
  }
  void toolCheck() {
    QFETCH(QString, file);
    QFETCH(QString, message);
    QProcess p;
    p.start(ServiceFixture::binary(QStringLiteral("quorbin-tool")), {QStringLiteral("check"), CasePath(file)});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(message), qPrintable(err));
  }

  void workbookBombs_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("sheet of 70 MB") << CasePath(QStringLiteral("xlsx/bomb_sheet.xlsx")) << "解压后过大";
    // minizip stops at the declared size; the CRC then refuses the part.
    QTest::newRow("sheet claiming 1000 bytes")
        << CasePath(QStringLiteral("xlsx/bomb_sheet_lying_size.xlsx")) << "没有工作表";
  }
  void workbookBombs() {
    QFETCH(QString, file);
    QFETCH(QString, message);
    XlsxSheet sheet;
    QString err;
    QVERIFY(!ReadXlsxFirstSheet(file, sheet, &err));
    QVERIFY2(err.contains(message), qPrintable(err));
    QCOMPARE(sheet.lastRow(), -1);
  }

  // Parts each below their bound that together pass the workbook's.
  void workbookBombOfParts() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("parts.xlsx"));
    const qint64 mb = 1 << 20;
    const QByteArray end = "</sheetData></worksheet>";
    QVERIFY(WriteZip(file, {{"xl/workbook.xml", kWorkbook},
                            {"xl/sharedStrings.xml", "<sst>", 50 * mb, "</sst>"},
                            {"xl/styles.xml", "<styleSheet>", 50 * mb, "</styleSheet>"},
                            {"xl/worksheets/sheet1.xml", kSheet, 40 * mb, end}}));
    XlsxSheet sheet;
    QString err;
    QVERIFY(!ReadXlsxFirstSheet(file, sheet, &err));
    QVERIFY2(err.contains(QStringLiteral("解压后过大")), qPrintable(err));

    // A large but honest workbook still reads.
    const QString ok = dir.filePath(QStringLiteral("ok.xlsx"));
    QVERIFY(WriteZip(ok, {{"xl/workbook.xml", kWorkbook}, {"xl/worksheets/sheet1.xml", kSheet, 40 * mb, end}}));
    QVERIFY2(ReadXlsxFirstSheet(ok, sheet, &err), qPrintable(err));
    QCOMPARE(sheet.text(0, 0), QStringLiteral("甲"));
  }

  void packageBomb() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("upd.zip"));
    QVERIFY(WriteZip(file, {{"vantrel", "x"}, {"data.bin", "", 300LL << 20}}));
    QString err;
    QVERIFY(!UnzipPackage(file, dir.filePath(QStringLiteral("out")), err));
    QVERIFY2(err.contains(QStringLiteral("解压后过大")), qPrintable(err));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out/data.bin"))));
    // A small package unpacks.
    const QString small = dir.filePath(QStringLiteral("small.zip"));
    QVERIFY(WriteZip(small, {{"vantrel", "x"}, {"lib/a.txt", "y", 1 << 20}}));
    QVERIFY2(UnzipPackage(small, dir.filePath(QStringLiteral("out2")), err), qPrintable(err));
    QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("out2/lib/a.txt"))).size(), qint64(1 + (1 << 20)));
  }
};

QTEST_MAIN(TestHostileReaders)
#include "tst_hostile_readers.moc"
