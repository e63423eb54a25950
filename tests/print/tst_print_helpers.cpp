// Library helpers: capital numerals, font text, colours, the settings file,
// the grid registry and number parsing.
#include "pubunit.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

// The grid registry and the working directory belong to the whole process, so the slots that touch
// them put them back in order themselves.
class TestPrintHelpers : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void amountToDaxie_data();
  void amountToDaxie();
  void fontText();
  void fontTextMalformed_data();
  void fontTextMalformed();
  void colours();
  void settingsFile();
  void registryLookups();
  void safeNumbers();
  void rounding();
};

void TestPrintHelpers::amountToDaxie_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("text");
  // The closing 整 stands where the amount has no fen: 1234.5 ends in five jiao and gets it, while
  // -3.07 ends in seven fen and does not.
  QTest::newRow("1234.5") << 1234.5 << "壹仟贰佰叁拾肆元伍角整";
  QTest::newRow("100") << 100.0 << "壹佰元整";
  QTest::newRow("-3.07") << -3.07 << "负叁元零柒分";
  QTest::newRow("100000000") << 100000000.0 << "壹亿元整";
  // The empty ten-thousands group and the zeros after it shrink to a single 零 between 亿 and the
  // last digit.
  QTest::newRow("100000001") << 100000001.0 << "壹亿零壹元整";
  QTest::newRow("10.01") << 10.01 << "壹拾元零壹分";
  QTest::newRow("zero") << 0.0 << "零元整";
  // Decimal rounding of the fen, halves away from zero.
  QTest::newRow("0.285") << 0.285 << "贰角玖分";
  // The double nearest to 1.005 lies slightly below it, so rounding the binary value would give
  // 1.00. The expected text needs the decimal reading, 1.01.
  QTest::newRow("1.005") << 1.005 << "壹元零壹分";
  QTest::newRow("0.994") << 0.994 << "玖角玖分";
  QTest::newRow("0.995 carries") << 0.995 << "壹元整";
  // The sign is decided after rounding: -0.001 becomes zero fen and must not print 负.
  QTest::newRow("negative rounding to nothing") << -0.001 << "零元整";
  QTest::newRow("10050.6") << 10050.6 << "壹万零伍拾元陆角整";
  // Thirteen digits before the point and two after are the longest amount that has units. One
  // digit more, as in the next row, gives an empty text.
  QTest::newRow("15 fen digits") << 9999999999999.99 << "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分";
  QTest::newRow("beyond the units") << 10000000000000.0 << "";
  QTest::newRow("not a number") << std::nan("") << "";
}

void TestPrintHelpers::amountToDaxie() {
  QFETCH(double, value);
  QFETCH(QString, text);
  QCOMPARE(AmountToDaxie(value), text);
}

void TestPrintHelpers::fontText() {
  TFont f;
  f.Name = QStringLiteral("黑体");
  f.Size = 12;
  f.Color = clWindowText;
  f.Charset = 134;
  f.Bold = true;
  f.StrikeOut = true;
  const QString text = FontToText(f);
  // Each field ends with a comma, the last one too: name, size, colour, charset, then four style
  // flags from bold to strikeout. The colour is written as a signed 32-bit number, so 0xFF000008
  // appears as -16777208.
  QCOMPARE(text, QStringLiteral("黑体,12,-16777208,134,1,0,0,1,"));
  QCOMPARE(TextToFont(text), f);
  TFont d;
  QCOMPARE(FontToText(d), QStringLiteral("宋体,9,-16777208,134,0,0,0,0,"));
  // Every style alone survives.
  for (int i = 0; i < 4; ++i) {
    // One flag at a time shows a mix-up between two style fields, which the font with both bold
    // and strikeout could hide.
    TFont s;
    (i == 0 ? s.Bold : i == 1 ? s.Italic : i == 2 ? s.Underline : s.StrikeOut) = true;
    QCOMPARE(TextToFont(FontToText(s)), s);
  }
}

void TestPrintHelpers::fontTextMalformed_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("size");
  QTest::addColumn<int>("color");
  QTest::addColumn<int>("charset");
  QTest::addColumn<bool>("bold");
  const TFont d;
  QTest::newRow("no comma") << "宋体" << d.Name << d.Size << int(d.Color) << d.Charset << false;
  QTest::newRow("empty") << "" << d.Name << d.Size << int(d.Color) << d.Charset << false;
  // A size that is present but unreadable becomes 8, not the default 9 that a missing size keeps.
  QTest::newRow("size abc") << "Arial,abc,255,0,1,"
                            << "Arial" << 8 << 255 << 0 << true;
  // Unreadable colour and charset have fallbacks of their own, 0 and 134, and reading goes on with
  // the next field.
  QTest::newRow("bad colour and charset") << "Arial,10,x,y,"
                                          << "Arial" << 10 << 0 << 134 << false;
  QTest::newRow("empty name keeps default") << ",11," << d.Name << 11 << int(d.Color) << d.Charset << false;
  // A field counts only once its comma has been read, so the final 1 is dropped and bold stays
  // off.
  QTest::newRow("trailing field without comma") << "Arial,10,0,0,1"
                                                << "Arial" << 10 << 0 << 0 << false;
  QTest::newRow("bold only when exactly 1") << "Arial,10,0,0,11,"
                                            << "Arial" << 10 << 0 << 0 << false;
}

void TestPrintHelpers::fontTextMalformed() {
  QFETCH(QString, text);
  const TFont f = TextToFont(text);
  // QTEST compares the value with the data column named in its second argument, so these names
  // must match those added in fontTextMalformed_data.
  QTEST(f.Name, "name");
  QTEST(f.Size, "size");
  QTEST(int(f.Color), "color");
  QTEST(f.Charset, "charset");
  QTEST(f.Bold, "bold");
}

void TestPrintHelpers::colours() {
  QCOMPARE(ColorToString(clBlack), QStringLiteral("clBlack"));
  QCOMPARE(ColorToString(clWindowText), QStringLiteral("clWindowText"));
  QCOMPARE(ColorToString(0x00123456), QStringLiteral("$00123456"));
  QCOMPARE(StringToColor(QStringLiteral("clRed")), clRed);
  QCOMPARE(StringToColor(QStringLiteral("$00123456")), 0x00123456);
  QCOMPARE(StringToColor(QStringLiteral("nonsense"), clBlue), clBlue);
  QCOMPARE(ColorToQColor(clRed), QColor(255, 0, 0));
  // Blue sits in the high byte and red in the low one: 0x00FF8000 has blue FF, green 80 and red
  // 00, the reverse of the QColor argument order.
  QCOMPARE(ColorToQColor(0x00FF8000), QColor(0, 0x80, 0xFF));  // $00BBGGRR
  QCOMPARE(QColorToColor(QColor(1, 2, 3)), 0x00030201);
}

void TestPrintHelpers::settingsFile() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString old = QDir::currentPath();
  // The settings file is found through the working directory, so the test moves into a fresh
  // folder where no qel_set.ini exists yet.
  QVERIFY(QDir::setCurrent(dir.path()));
  QCOMPARE(ReadSetIni("print", "defaultPrint", ""), QString());
  QCOMPARE(ReadSetIni("print", "defaultPrint", "dflt"), QStringLiteral("dflt"));
  // Commas, semicolons, equals signs and non-ASCII letters can be special in an INI file, so this
  // name checks that a value comes back whole.
  const QString printer = QStringLiteral("HP LaserJet, Floor 2; 财务室=1");
  QVERIFY(WriteSetIni("print", "defaultPrint", printer));
  QVERIFY(QFile::exists(dir.filePath("qel_set.ini")));
  QCOMPARE(ReadSetIni("print", "defaultPrint", ""), printer);
  QVERIFY(WriteSetIni("print", "defaultPrint", ""));
  QCOMPARE(ReadSetIni("print", "defaultPrint", "dflt"), QString());  // existing empty value
  QCOMPARE(ReadSetIni("other", "defaultPrint", "dflt"), QStringLiteral("dflt"));
  QVERIFY(QDir::setCurrent(old));
}

void TestPrintHelpers::registryLookups() {
  ClearGridRegistry();
  TDataGrid* g1 = AddGridToRegistry("主表", 2, 2);
  // SetCell takes column, row, text. Row 0 holds the column names that the lookups search, and the
  // data starts at row 1.
  g1->SetCell(0, 0, "Amount");
  g1->SetCell(1, 0, "name");
  g1->SetCell(0, 1, "12.5");
  TDataGrid* g2 = AddGridToRegistry("主表", 1, 1);  // names are not unique
  // g1 is still used after more grids are added, so the registry must keep a grid at its address
  // while it grows.
  QCOMPARE(FindGrid("主表"), g1);                   // the first match wins
  QVERIFY(g2 != g1);
  QCOMPARE(FindGrid("MAIN"), nullptr);
  AddGridToRegistry("Detail", 1, 1);
  QCOMPARE(FindGrid("detail"), nullptr);       // grid names: case counts
  QCOMPARE(GetGridColIndex(g1, "amount"), 0);  // column names: case ignored
  QCOMPARE(GetGridCell(g1, "AMOUNT", 1), QStringLiteral("12.5"));
  QCOMPARE(GetGridCell(g1, "missing", 1), QString());
  QCOMPARE(GetGridCell(g1, "name", 1), QString());  // never set
  QCOMPARE(GetGridCell(g1, "name", 99), QString());
  try {
    AddGridToRegistry("", 1, 1);
    QFAIL("no error for an empty name");
  } catch (const QuorbinError& e) {
    QCOMPARE(e.message(), QStringLiteral("数据表名称不能为空！"));
  }
  // The rejected empty name left nothing behind, so only the three successful additions count.
  QCOMPARE(GridRegistry().size(), size_t(3));
  ClearGridRegistry();
  QVERIFY(GridRegistry().empty());
}

void TestPrintHelpers::safeNumbers() {
  QCOMPARE(SafeStrToFloat("12.5"), 12.5);
  QCOMPARE(SafeStrToFloat("12,5"), 0.0);
  QCOMPARE(SafeStrToFloat(""), 0.0);
  QCOMPARE(SafeStrToFloat("abc"), 0.0);
  QCOMPARE(SafeStrToFloat(" -3 "), -3.0);
  QCOMPARE(SafeStrToInt("42"), 42);
  QCOMPARE(SafeStrToInt("4.2"), 0);
  // The number does not fit a 32-bit int and gives 0, neither a wrapped nor a clamped value.
  QCOMPARE(SafeStrToInt("99999999999"), 0);
  QCOMPARE(SafeStrToInt(""), 0);
}

void TestPrintHelpers::rounding() {
  // Halves go to the even neighbour: 2.5 falls to 2 while 3.5 rises to 4.
  QCOMPARE(RoundEven(2.5), 2);
  QCOMPARE(RoundEven(3.5), 4);
  QCOMPARE(RoundEven(-2.5), -2);
  QCOMPARE(Round2AwayFromZero(26.4583), 26.46);
  // 0.125 is exact in binary, so this is a true tie. Rounding it to even would give 0.12.
  QCOMPARE(Round2AwayFromZero(0.125), 0.13);
  QCOMPARE(Round2AwayFromZero(-0.125), -0.13);
  QCOMPARE(GetPixelPerMm(96), 96 / 25.4);
}

QTEST_GUILESS_MAIN(TestPrintHelpers)
#include "tst_print_helpers.moc"
