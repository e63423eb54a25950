// Number texts and the JSON-backed dataset: kinds, order, nulls, display
// text versus raw value.
#include <QSignalSpy>
#include <QtTest>

#include "format_float.h"
#include "json_dataset.h"

// Checks number formatting and JsonDataSet loading, editing and navigation against fixed expected
// values. Table-driven cases come in pairs: Qt Test calls the _data slot first, then runs the slot
// of the same name once per row, fetching the columns by name. The data set cases build their own
// JsonDataSet, so no records pass from one slot to the next. They declare the fields first, then
// load a JSON array or append records, and read cells by record and field index, both counted from
// 0.
class TstGridDataset : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void floatToText_data();
  void floatToText();
  void textToFloat_data();
  void textToFloat();
  void formatFloat_data();
  void formatFloat();
  void kindsAndOrder();
  void nullsAndMissingMembers();
  void conversions_data();
  void conversions();
  void setTextRefusesBadNumbers();
  void disabledControlsResetOnce();
  void sumIsExactForCents();
  void recordToJsonKeepsFieldOrder();
  void currentRecord();
};

void TstGridDataset::floatToText_data() {
  QTest::addColumn<double>("v");
  QTest::addColumn<QString>("text");
  // As a double the sum is 0.30000000000000004, so a shortest round-trip conversion would fail
  // here; the text has to be rounded to fewer digits.
  QTest::newRow("sum of tenths") << 0.1 + 0.2 << "0.3";
  QTest::newRow("trailing zero") << 12.50 << "12.5";
  QTest::newRow("integral") << 100.0 << "100";
  // The comparison is on text, so a "-0" would fail even though the two zeros are equal as
  // numbers.
  QTest::newRow("negative zero") << -0.0 << "0";
  QTest::newRow("negative") << -3.25 << "-3.25";
  // The lower limit on precision: 15 digits must come out in full and without an exponent.
  QTest::newRow("15 digits") << 123456789012345.0 << "123456789012345";
  QTest::newRow("small") << 0.000125 << "0.000125";
}
void TstGridDataset::floatToText() {
  QFETCH(double, v);
  QFETCH(QString, text);
  QCOMPARE(FloatToText(v), text);
}

void TstGridDataset::textToFloat_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<double>("v");
  QTest::addColumn<bool>("ok");
  QTest::newRow("dot") << "1.5" << 1.5 << true;
  QTest::newRow("blanks") << " 2 " << 2.0 << true;
  QTest::newRow("comma is no separator") << "1,5" << 0.0 << false;
  QTest::newRow("word") << "abc" << 0.0 << false;
  QTest::newRow("empty") << "" << 0.0 << false;
  QTest::newRow("inf refused") << "inf" << 0.0 << false;
  QTest::newRow("leading dot") << ".5" << 0.5 << true;
}
void TstGridDataset::textToFloat() {
  QFETCH(QString, text);
  QFETCH(double, v);
  QFETCH(bool, ok);
  // Starts as the opposite of the expected flag, so the second comparison fails if TextToFloat
  // leaves it unwritten.
  bool got = !ok;
  QCOMPARE(TextToFloat(text, &got), v);
  QCOMPARE(got, ok);
}

void TstGridDataset::formatFloat_data() {
  QTest::addColumn<QString>("fmt");
  QTest::addColumn<double>("v");
  QTest::addColumn<QString>("text");
  QTest::newRow("#0.00 pads") << "#0.00" << 3.5 << "3.50";
  QTest::newRow("#0.00 zero") << "#0.00" << 0.0 << "0.00";
  // The double nearest 2.675 lies slightly below it, so rounding the binary value would give 2.67.
  // Expecting 2.68 means the rounding works on the decimal digits.
  QTest::newRow("#0.00 half up on decimal value") << "#0.00" << 2.675 << "2.68";
  // 0.125 is exact in binary, so this is a true tie; rounding half to even would give 0.12.
  QTest::newRow("#0.00 0.125") << "#0.00" << 0.125 << "0.13";
  // Halves go away from zero on the negative side too: -1.005 becomes -1.01, not -1.00.
  QTest::newRow("#0.00 negative") << "#0.00" << -1.005 << "-1.01";
  // The sign is decided after rounding, so a value that rounds to nothing shows no minus.
  QTest::newRow("#0.00 negative rounds to zero") << "#0.00" << -0.001 << "0.00";
  // The carry runs through both decimals into the integer part and adds a digit there.
  QTest::newRow("#0.00 carry") << "#0.00" << 9.999 << "10.00";
  QTest::newRow("thousands") << "#,##0.00" << 1234567.5 << "1,234,567.50";
  QTest::newRow("thousands small") << "#,##0.00" << 999.0 << "999.00";
  QTest::newRow("integer half away") << "0" << 2.5 << "3";
  QTest::newRow("optional decimals") << "0.##" << 1.5 << "1.5";
  QTest::newRow("optional decimals none") << "0.##" << 2.0 << "2";
  QTest::newRow("literal suffix") << "#0.00元" << 5.0 << "5.00元";
  QTest::newRow("quoted") << "\"¥\"#0.0" << 5.25 << "¥5.3";
  // The negative section formats the magnitude: its parentheses replace the minus sign instead of
  // adding to it.
  QTest::newRow("sections negative") << "#0.00;(#0.00)" << -2.0 << "(2.00)";
  // The third section applies to zero and may be literal text without a digit placeholder.
  QTest::newRow("sections zero") << "#0.00;-#0.00;零" << 0.0 << "零";
  QTest::newRow("large") << "#0.00" << 123456789.125 << "123456789.13";
  QTest::newRow("empty format") << "" << 0.1 + 0.2 << "0.3";
}
void TstGridDataset::formatFloat() {
  QFETCH(QString, fmt);
  QFETCH(double, v);
  QFETCH(QString, text);
  QCOMPARE(FormatFloat(fmt, v), text);
}

namespace {
// The numeric field indexes in the cases below rely on this order: 0 is id, 1 is fname, 2 is f3
// and 3 is sdate.
void DeclareRowFields(JsonDataSet& ds) {
  ds.addField(QStringLiteral("id"), FieldKind::Integer);
  ds.addField(QStringLiteral("fname"), FieldKind::Text, 100);
  ds.addField(QStringLiteral("f3"), FieldKind::Float);
  ds.addField(QStringLiteral("sdate"), FieldKind::Date);
}
}  // namespace

void TstGridDataset::kindsAndOrder() {
  JsonDataSet ds;
  DeclareRowFields(ds);
  ds.setDisplayFormat(2, QStringLiteral("#0.00"));
  // Members in another order than the fields: filled by name.
  ds.loadJsonArray(Json::parse(R"([{"f3":12.5,"fname":"张三","id":7,"sdate":"2024-03-05","extra":1},
                                   {"id":"8","f3":"3","fname":42,"sdate":"2024-3-6"}])"));
  QVERIFY(ds.isActive());
  QCOMPARE(ds.recordCount(), 2);
  // Still four: the member "extra" has no declared field and adds none.
  QCOMPARE(ds.fieldCount(), 4);
  QCOMPARE(ds.field(0).name, QStringLiteral("id"));
  QCOMPARE(ds.field(3).name, QStringLiteral("sdate"));
  QCOMPARE(ds.value(0, 0).typeId(), int(QMetaType::LongLong));
  QCOMPARE(ds.value(0, 0).toLongLong(), 7);
  QCOMPARE(ds.value(0, 2).typeId(), int(QMetaType::Double));
  QCOMPARE(ds.value(0, 2).toDouble(), 12.5);
  QCOMPARE(ds.displayText(0, 2), QStringLiteral("12.50"));  // display format
  QCOMPARE(ds.text(0, 2), QStringLiteral("12.5"));          // raw as text
  // Field lookup by name ignores case, as the field was declared "fname".
  QCOMPARE(ds.text(0, QStringLiteral("FNAME")), QStringLiteral("张三"));
  QCOMPARE(ds.value(0, 3).toDate(), QDate(2024, 3, 5));
  QCOMPARE(ds.displayText(0, 3), QStringLiteral("2024-03-05"));
  // Texts convert into typed fields, numbers into text fields.
  QCOMPARE(ds.value(1, 0).toLongLong(), 8);
  QCOMPARE(ds.value(1, 2).toDouble(), 3.0);
  QCOMPARE(ds.text(1, 1), QStringLiteral("42"));
  // The source text was "2024-3-6"; it is parsed as a date and shown with padded month and day.
  QCOMPARE(ds.displayText(1, 3), QStringLiteral("2024-03-06"));
  // The model shows the display text and carries the raw value.
  QCOMPARE(ds.data(ds.index(0, 2)).toString(), QStringLiteral("12.50"));
  QCOMPARE(ds.data(ds.index(0, 2), JsonDataSet::RawRole).toDouble(), 12.5);
  QCOMPARE(ds.data(ds.index(0, 2), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, int(Qt::AlignRight));
}

void TstGridDataset::nullsAndMissingMembers() {
  JsonDataSet ds;
  DeclareRowFields(ds);
  // Four elements give four records: missing members, explicit nulls, a bare number, and values of
  // a kind that no field can hold.
  ds.loadJsonArray(Json::parse(R"([{"id":1}, {"id":null,"f3":null,"fname":null}, 5, {"f3":{"a":1},"fname":[1]}])"));
  QCOMPARE(ds.recordCount(), 4);
  QVERIFY(!ds.isNull(0, 0));
  QVERIFY(ds.isNull(0, 1));
  QVERIFY(ds.isNull(0, 2));
  QVERIFY(ds.isNull(0, 3));
  // Record 3 is null throughout for two reasons: f3 and fname hold an object and an array, while
  // id and sdate are missing.
  for (int f = 0; f < 4; ++f) {
    QVERIFY(ds.isNull(1, f));
    QVERIFY(ds.isNull(2, f));  // not an object: a record of nulls
    QVERIFY(ds.isNull(3, f));  // objects and arrays do not go into fields
  }
  QCOMPARE(ds.displayText(0, 2), QString());
  // A null reads as 0.0 here, so only isNull can tell it from a stored zero.
  QCOMPARE(ds.asFloat(0, 2), 0.0);
  QVERIFY(ds.recordToJson(0)["f3"].is_null());
}

// The json column holds JSON source, so a text value carries its own escaped quotes: "\"12.0\"" is
// a string, "2.5" a number.
void TstGridDataset::conversions_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("json");
  QTest::addColumn<QString>("text");  // "<null>" for null
  // Differs from FormatFloat, which turns 2.5 into 3 with the format "0".
  QTest::newRow("int from float rounds to even") << int(FieldKind::Integer) << "2.5"
                                                 << "2";
  QTest::newRow("int from whole float text") << int(FieldKind::Integer) << "\"12.0\""
                                             << "12";
  QTest::newRow("int from word") << int(FieldKind::Integer) << "\"abc\""
                                 << "<null>";
  QTest::newRow("float from text") << int(FieldKind::Float) << "\" 1.25 \""
                                   << "1.25";
  QTest::newRow("float from comma text") << int(FieldKind::Float) << "\"1,25\""
                                         << "<null>";
  QTest::newRow("float from bool") << int(FieldKind::Float) << "true"
                                   << "1";
  QTest::newRow("text from float") << int(FieldKind::Text) << "0.30000000000000004"
                                   << "0.3";
  QTest::newRow("text from bool") << int(FieldKind::Text) << "false"
                                  << "False";
  // The number is above 2 to the 53rd and odd, so a detour through double would change its last
  // digit.
  QTest::newRow("text from big int") << int(FieldKind::Text) << "12345678901234567"
                                     << "12345678901234567";
  QTest::newRow("bool from text") << int(FieldKind::Boolean) << "\"True\""
                                  << "True";
  QTest::newRow("date from iso") << int(FieldKind::Date) << "\"2024-03-05T10:00:00\""
                                 << "2024-03-05";
  QTest::newRow("date from garbage") << int(FieldKind::Date) << "\"yesterday\""
                                     << "<null>";
  QTest::newRow("datetime") << int(FieldKind::DateTime) << "\"2024-03-05 14:07:09\""
                            << "2024-03-05 14:07:09";
}
void TstGridDataset::conversions() {
  QFETCH(int, kind);
  QFETCH(QString, json);
  QFETCH(QString, text);
  JsonDataSet ds;
  ds.addField(QStringLiteral("v"), FieldKind(kind));
  Json arr = Json::array();
  // Wraps the value as member "v" of a single record, so the conversion under test is the one done
  // while loading.
  arr.push_back(Json{{"v", Json::parse(json.toStdString())}});
  ds.loadJsonArray(arr);
  if (text == QLatin1String("<null>")) QVERIFY(ds.isNull(0, 0));
  else QCOMPARE(ds.text(0, 0), text);
}

void TstGridDataset::setTextRefusesBadNumbers() {
  JsonDataSet ds;
  DeclareRowFields(ds);
  const int r = ds.appendRecord();
  QString err;
  QVERIFY(ds.setText(r, 2, QStringLiteral("12.5")));
  // A refused text returns false, names the field in the error and must not touch the 12.5 stored
  // just before.
  QVERIFY(!ds.setText(r, 2, QStringLiteral("十二"), &err));
  QVERIFY(err.contains(QStringLiteral("f3")));
  QCOMPARE(ds.asFloat(r, 2), 12.5);  // left unchanged
  // Blank text is not a bad number: it clears the field to null. In a text field, blanks are
  // content and stay untrimmed.
  QVERIFY(ds.setText(r, 2, QStringLiteral("  ")));
  QVERIFY(ds.isNull(r, 2));
  QVERIFY(ds.setText(r, 1, QStringLiteral("  保留空格 ")));
  QCOMPARE(ds.text(r, 1), QStringLiteral("  保留空格 "));
  QVERIFY(!ds.setText(r, 3, QStringLiteral("2024-13-40")));
}

void TstGridDataset::disabledControlsResetOnce() {
  JsonDataSet ds;
  DeclareRowFields(ds);
  // The spies must be connected before the changes, since they count only signals sent after their
  // construction.
  QSignalSpy resets(&ds, &QAbstractItemModel::modelReset);
  QSignalSpy inserts(&ds, &QAbstractItemModel::rowsInserted);
  QSignalSpy content(&ds, &JsonDataSet::contentChanged);
  {
    ControlsDisabler g(&ds);
    // Appends 50 records, using the index that appendRecord returns to fill f3 of the new one.
    for (int i = 0; i < 50; ++i) ds.setText(ds.appendRecord(), 2, QString::number(i));
    {
      // The guards nest: when this one ends, the outer one still holds, so the reset count checked
      // next must still be 0.
      ControlsDisabler nested(&ds);
      ds.removeRecord(0);
    }
    QCOMPARE(resets.count(), 0);
  }
  // Ending the outer guard reports all the changes as a single model reset and a single content
  // change, with no row insert signals. 50 appended less 1 removed leaves 49.
  QCOMPARE(resets.count(), 1);
  QCOMPARE(inserts.count(), 0);
  QCOMPARE(content.count(), 1);
  QCOMPARE(ds.recordCount(), 49);
  QVERIFY(!ds.controlsDisabled());
}

void TstGridDataset::sumIsExactForCents() {
  JsonDataSet ds;
  ds.addField(QStringLiteral("m"), FieldKind::Float);
  Json arr = Json::array();
  // Adding the double 0.1 ten thousand times with plain addition drifts away from 1000, and
  // FloatToText would show the difference.
  for (int i = 0; i < 10000; ++i) arr.push_back(Json{{"m", 0.1}});
  ds.loadJsonArray(arr);
  QCOMPARE(FloatToText(ds.sumField(0)), QStringLiteral("1000"));
  // Text fields sum the numbers they hold; words count 0.
  JsonDataSet t;
  t.addField(QStringLiteral("s"), FieldKind::Text);
  t.loadJsonArray(Json::parse(R"([{"s":"1.5"},{"s":"abc"},{"s":"2"},{}])"));
  QCOMPARE(FloatToText(t.sumField(0)), QStringLiteral("3.5"));
}

void TstGridDataset::recordToJsonKeepsFieldOrder() {
  JsonDataSet ds;
  DeclareRowFields(ds);
  ds.loadJsonArray(Json::parse(R"([{"sdate":"2024-03-05","f3":1.5,"fname":"甲","id":3}])"));
  // The members were loaded in the reverse of the declared order, so the output shows that field
  // order decides, not input order.
  QCOMPARE(dumpJson(ds.toJsonArray()), std::string(R"([{"id":3,"fname":"甲","f3":1.5,"sdate":"2024-03-05"}])"));
}

void TstGridDataset::currentRecord() {
  JsonDataSet ds;
  ds.addField(QStringLiteral("a"), FieldKind::Text);
  // -1 stands for no current record, both before loading and after close.
  QCOMPARE(ds.recNo(), -1);
  ds.loadJsonArray(Json::parse(R"([{"a":"0"},{"a":"1"},{"a":"2"},{"a":"3"}])"));
  QCOMPARE(ds.recNo(), 0);  // opened on the first record
  // The current record holds "2". Removing record 0 shifts it to index 1, and recNo must follow
  // the record, not keep the number.
  ds.setRecNo(2);
  ds.removeRecord(0);  // a record above the current one goes
  QCOMPARE(ds.text(ds.recNo(), 0), QStringLiteral("2"));
  // Leaves "1" and "3": the record that moves into the freed place becomes current.
  ds.removeRecord(ds.recNo());
  QCOMPARE(ds.text(ds.recNo(), 0), QStringLiteral("3"));
  ds.removeRecord(ds.recNo());
  QCOMPARE(ds.text(ds.recNo(), 0), QStringLiteral("1"));  // the last one went: the one before
  // Only one record is left, so 99 is limited to its index 0; a negative number gives -1, meaning
  // none.
  ds.setRecNo(99);
  QCOMPARE(ds.recNo(), 0);
  ds.setRecNo(-7);
  QCOMPARE(ds.recNo(), -1);
  QCOMPARE(ds.appendRecord(), 1);
  QCOMPARE(ds.recNo(), 1);  // a new record becomes current
  ds.close();
  QCOMPARE(ds.recNo(), -1);
  QCOMPARE(ds.recordCount(), 0);
}

// No widgets are used here, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TstGridDataset)
#include "tst_grid_dataset.moc"
