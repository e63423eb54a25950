// Field-title lists, the stock book configuration and its defaults.
#include <QtTest>

#include "book_defaults.h"
#include "field_titles.h"

// Checks the field-title rules on plain values, without a service or a window. JSON is read into a
// FieldTitleList, turned into grid rows, built back from them and written out again, and the
// results are compared with literal lists or with the default configuration. The kind passed along
// decides the prefix of a missing name and whether iskucun is kept. The test functions share no
// state, so their order does not matter.
class TestFieldTitles : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void uniqueTitles_data() {
    QTest::addColumn<QStringList>("in");
    QTest::addColumn<QStringList>("out");
    QTest::newRow("three same") << QStringList{"颜色", "颜色", "颜色"} << QStringList{"颜色", "颜色2", "颜色3"};
    QTest::newRow("case blind") << QStringList{"Size", "size", "SIZE"} << QStringList{"Size", "size2", "SIZE3"};
    QTest::newRow("blanks trimmed") << QStringList{" 规格 ", "规格"} << QStringList{"规格", "规格2"};
    QTest::newRow("empty third") << QStringList{"a", "b", ""} << QStringList{"a", "b", "字段3"};
    // A blank title first becomes 字段 plus its position counted from 1, and that default is then
    // made unique as well: 字段3 is in use, so a 2 is appended.
    QTest::newRow("empty third taken") << QStringList{"字段3", "b", "  "} << QStringList{"字段3", "b", "字段32"};
    // The suffix is the first free number from 2, compared without case: the third title tries A2,
    // finds a2 in use and becomes A3.
    QTest::newRow("suffix taken") << QStringList{"A", "a2", "A"} << QStringList{"A", "a2", "A3"};
    QTest::newRow("suffix taken by case") << QStringList{"A", "A", "a"} << QStringList{"A", "A2", "a3"};
    QTest::newRow("only earlier rows") << QStringList{"x", "x2", "x"} << QStringList{"x", "x2", "x3"};
    QTest::newRow("empty list") << QStringList{} << QStringList{};
  }
  void uniqueTitles() {
    QFETCH(QStringList, in);
    QFETCH(QStringList, out);
    QCOMPARE(MakeTitlesUnique(in), out);
  }

  void readDefaults() {
    const Json arr = Json::parse(R"([{"oldname":"名称"}, 5, {"name":"txt9","title":"颜色","visible":false,
      "width":"abc","isheji":true,"iskucun":true,"oldname":"x"}])");
    const FieldTitleList p = FieldTitleList::fromJson(arr, FieldListKind::Product);
    // The bare 5 still takes a place in the list, so the positions behind it, and the default
    // names made from them, do not shift.
    QCOMPARE(p.size(), 3);
    QCOMPARE(p.items()[0].name, QString("txt1"));
    QCOMPARE(p.items()[0].title, QString("字段1"));
    QVERIFY(p.items()[0].visible);
    QCOMPARE(p.items()[0].width, 120);
    QVERIFY(!p.items()[0].isheji);
    QCOMPARE(p.items()[1].name, QString("txt2"));  // a non-object element reads as defaults
    QCOMPARE(p.items()[2].width, 120);
    QVERIFY(!p.items()[2].visible);
    QVERIFY(p.items()[2].iskucun);
    const FieldTitleList h = FieldTitleList::fromJson(arr, FieldListKind::Header);
    QCOMPARE(h.items()[0].name, QString("f_txt1"));
    QVERIFY(!h.items()[2].iskucun);
    QVERIFY(FieldTitleList::fromJson(Json("x"), FieldListKind::Header).isEmpty());
  }

  // The cells of a row run oldname, title, visible, width, isheji, name, iskucun. A visible cell
  // of 2 reads as false. The width -5 passes through: building replaces only texts that are not
  // numbers, and the range is judged separately by FieldWidthOutOfRange.
  void buildFromGrid() {
    std::vector<FieldGridRow> rows{{"商品名称", " 名称 ", "1", "200", "0", "txt1", "1"},
                                   {"规格", "", "0", "wide", "1", "", "0"},
                                   {"数量", "数量", "2", "-5", "1", "txt4", "0"}};
    const Json p = BuildFieldTitleList(rows, FieldListKind::Product).toJson();
    QCOMPARE(
        QString::fromStdString(p.dump()),
        QString(
            R"([{"title":"名称","name":"txt1","visible":true,"width":200,"isheji":false,"oldname":"商品名称","iskucun":true},)"
            R"({"title":"字段2","name":"txt2","visible":false,"width":120,"isheji":true,"oldname":"规格","iskucun":false},)"
            R"({"title":"数量","name":"txt4","visible":false,"width":-5,"isheji":true,"oldname":"数量","iskucun":false}])"));
    const Json h = BuildFieldTitleList(rows, FieldListKind::Header).toJson();
    QVERIFY(!h[0].contains("iskucun"));
    // A blank name cell becomes txt plus the row position even in a header list, unlike fromJson,
    // which uses the f_txt prefix there.
    QCOMPARE(h[1]["name"].get<std::string>(), std::string("txt2"));
    // A null value also has size 0, so this check is what tells an empty array from null.
    QVERIFY(BuildFieldTitleList({}, FieldListKind::Header).toJson().is_array());
    QCOMPARE(BuildFieldTitleList({}, FieldListKind::Header).toJson().size(), size_t(0));
  }

  // Whole numbers out of range are refused; other texts fall back to 120.
  void widthRange_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("refused");
    QTest::newRow("lowest") << "10" << false;
    QTest::newRow("highest") << " 2000 " << false;
    QTest::newRow("default") << "120" << false;
    QTest::newRow("too narrow") << "9" << true;
    QTest::newRow("zero") << "0" << true;
    QTest::newRow("negative") << "-5" << true;
    QTest::newRow("too wide") << "99999" << true;
    QTest::newRow("letters") << "abc" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("fraction") << "80.5" << false;
  }
  // Blanks around the number are ignored and both ends, 10 and 2000, belong to the range; 80.5 is
  // not a whole number and so is not refused.
  void widthRange() {
    QFETCH(QString, cell);
    QFETCH(bool, refused);
    QCOMPARE(FieldWidthOutOfRange(cell), refused);
  }

  void gridRoundTrip() {
    const Json arr = DefaultStockBookConfig()["stitles"];
    const FieldTitleList a = FieldTitleList::fromJson(arr, FieldListKind::Product);
    const FieldTitleList b = BuildFieldTitleList(FieldGridRows(a), FieldListKind::Product);
    QCOMPARE(b.toJson(), arr);
  }

  // Only the member of the kind in use is replaced; the others keep their bytes.
  void setListKeepsOthers() {
    StockBookConfig cfg;
    QVERIFY(StockBookConfig::parse(dumpJsonQ(DefaultStockBookConfig()), cfg));
    const Json before = cfg.json();
    // The list is changed as a separate copy; cfg gets the new title only through setList.
    FieldTitleList rk = cfg.list("rktitles");
    rk.items()[1].title = "厂家";
    cfg.setList(StockBookConfig::headerKey("rk"), rk);
    QCOMPARE(cfg.json()["cktitles"].dump(), before["cktitles"].dump());
    QCOMPARE(cfg.json()["tongjick"].dump(), before["tongjick"].dump());
    QCOMPARE(cfg.json()["tongjirk"].dump(), before["tongjirk"].dump());
    QCOMPARE(cfg.json()["stitles"].dump(), before["stitles"].dump());
    QCOMPARE(cfg.json()["rktitles"][1]["title"].get<std::string>(), std::string("厂家"));
    // Sorted members would begin with cktitles, so stitles in front shows that the stored order
    // survived the change.
    QCOMPARE(QString::fromStdString(cfg.json().items().begin().key()), QString("stitles"));
    StockBookConfig bad;
    QString err;
    // An array parses as JSON but is refused as a configuration, with a reason in err.
    QVERIFY(!StockBookConfig::parse("[1]", bad, &err));
    QVERIFY(!err.isEmpty());
  }

  void defaultConfig() {
    const Json cfg = DefaultStockBookConfig();
    for (const char* k : {"stitles", "cktitles", "rktitles", "tongjick", "tongjirk"}) QVERIFY2(cfg[k].is_array(), k);
    // Stored form: every item carries oldname, members in the save order.
    const FieldTitleList s = FieldTitleList::fromJson(cfg["stitles"], FieldListKind::Product);
    QCOMPARE(s.toJson(), cfg["stitles"]);
    QCOMPARE(FieldTitleList::fromJson(cfg["cktitles"], FieldListKind::Header).toJson(), cfg["cktitles"]);
    QCOMPARE(s.find("txt1")->title, QString("商品名称"));
    QCOMPARE(s.find("txt4")->oldname, QString("数量"));
    QCOMPARE(s.find("txt5")->oldname, QString("单价"));
    QCOMPARE(s.find("txt6")->oldname, QString("金额"));
    QVERIFY(s.find("txt1")->iskucun);
    const FieldTitleList ck = FieldTitleList::fromJson(cfg["cktitles"], FieldListKind::Header);
    QCOMPARE(ck.find("f1")->oldname, QString("日期"));
    QCOMPARE(ck.find("f3")->oldname, QString("金额"));
    QVERIFY(ck.find("f28"));
    QCOMPARE(MakeTitlesUnique([&] {
               QStringList t;
               for (const auto& f : s.items()) t << f.title;
               return t;
             }())
                 .size(),
             s.size());
    QStringList names;
    for (const auto& f : ck.items()) names << f.name;
    // removeDuplicates returns how many entries it took out, so 0 means that no slot name occurs
    // twice.
    QCOMPARE(names.removeDuplicates(), 0);
  }
};

QTEST_APPLESS_MAIN(TestFieldTitles)
#include "tst_field_titles.moc"
