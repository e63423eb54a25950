// The statistics tabs, group entries, request lines and stock rules
// without a screen or a service.
#include <QtTest>

#include "stock_stats_logic.h"

namespace {

// Text that is not valid JSON throws here, so a typing slip in a test's own data ends that test
// and is not taken for a null value.
Json Parse(const char* text) { return Json::parse(text); }

// Flattens each column to "field:title:width", for example "txt1:品名:200", so one list comparison
// checks order, names, titles and widths together and a failure prints readable text.
QStringList Names(const std::vector<DataGridColumn>& cols) {
  QStringList n;
  for (const DataGridColumn& c : cols)
    n << c.fieldName + QLatin1Char(':') + c.title + QLatin1Char(':') + QString::number(c.width);
  return n;
}

}  // namespace

// Calls the rules directly on small configurations written as JSON text and compares the returned
// lists, values or changed configuration. A slot ending in _data feeds rows to the slot of the
// same name. No state is shared between slots: several rules change the configuration they are
// given, so each test builds its own.
class TestStockStatsLogic : public QObject {
  Q_OBJECT
 private slots:
  // The split is at the last hyphen, so "A-B-txt2" gives caption "A-B" and name "txt2". Without a
  // hyphen the whole text serves as both, and a trailing hyphen leaves an empty name.
  void splitEntries_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "年月-yymm"
                           << "年月"
                           << "yymm";
    QTest::newRow("no hyphen") << "yymm"
                               << "yymm"
                               << "yymm";
    QTest::newRow("blanks trimmed") << " 往来单位 - scom "
                                    << "往来单位"
                                    << "scom";
    QTest::newRow("caption with a hyphen") << "A-B-txt2"
                                           << "A-B"
                                           << "txt2";
    QTest::newRow("empty name") << "标题-"
                                << "标题"
                                << "";
  }
  void splitEntries() {
    QFETCH(QString, entry);
    QFETCH(QString, caption);
    QFETCH(QString, name);
    const StatGroup g = SplitGroupEntry(entry);
    QCOMPARE(g.caption, caption);
    QCOMPARE(g.name, name);
  }

  // Follows six raw items through two filters. StatTabEntries trims them, turns the number 7 into
  // text and drops the blank one, leaving five. StatGroupsOf then drops "标题-", whose name is
  // empty, leaving four. The repeated yymm stays, so duplicates are not merged.
  void groupsOfATab() {
    const Json tab = Parse(R"({"title":"t","groups":["年月-yymm"," 往来单位 - scom ","","yymm","标题-",7]})");
    const QStringList entries = StatTabEntries(tab);
    QCOMPARE(entries, (QStringList{"年月-yymm", "往来单位 - scom", "yymm", "标题-", "7"}));
    const std::vector<StatGroup> g = StatGroupsOf(entries);
    QCOMPARE(int(g.size()), 4);
    QStringList names, captions;
    for (const StatGroup& x : g) names << x.name, captions << x.caption;
    QCOMPARE(names, (QStringList{"yymm", "scom", "yymm", "7"}));
    QCOMPARE(captions, (QStringList{"年月", "往来单位", "yymm", "7"}));
    QVERIFY(StatTabEntries(Parse(R"({"title":"t"})")).isEmpty());
  }

  // A name is quoted when it holds a blank, a comma or a quote, and inner quotes are doubled. A
  // lone empty name becomes a pair of quotes, not empty text.
  void commaText_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringList{"yymm", "scom", "yymm"} << "yymm,scom,yymm";
    QTest::newRow("blank quoted") << QStringList{"a b", "c"} << "\"a b\",c";
    QTest::newRow("comma quoted") << QStringList{"a,b"} << "\"a,b\"";
    QTest::newRow("quote doubled") << QStringList{"a\"b"} << "\"a\"\"b\"";
    QTest::newRow("lone empty") << QStringList{""} << "\"\"";
  }
  void commaText() {
    QFETCH(QStringList, names);
    QFETCH(QString, text);
    QCOMPARE(CommaText(names), text);
  }

  void offeredFields() {
    // These four entries come first in any result, even with a null configuration or one that
    // lacks the requested list.
    const QStringList fixed{"年月-yymm", "年度-yyyy", "日期-sdate", "往来单位-scom"};
    QCOMPARE(OfferedGroupFields(Json(), "stitles"), fixed);
    QCOMPARE(OfferedGroupFields(Parse(R"({"rktitles":[]})"), "stitles"), fixed);
    // Four of these entries are offered. txt2 is hidden, txt4 to txt6 are left out despite their
    // titles, txt7 has an empty title and txt8 a title that is not text. txt9 stays because "no"
    // is not the boolean false. The bare string "broken" ends the reading, so txt11 is never
    // reached.
    const Json cfg = Parse(R"({"stitles":[
      {"name":"txt1","title":"商品名称","visible":true},
      {"name":"txt2","title":"规格","visible":false},
      {"name":"txt3","title":"单位"},
      {"name":"txt4","title":"数量"},{"name":"txt5","title":"单价"},{"name":"txt6","title":"金额"},
      {"name":"txt7","title":""},
      {"name":"txt8","title":5},
      {"name":"txt9","title":"颜色","visible":"no"},
      {"name":"txt10","title":"A-B"},
      "broken",
      {"name":"txt11","title":"after the break"}]})");
    QCOMPARE(OfferedGroupFields(cfg, "stitles"),
             (fixed + QStringList{"商品名称-txt1", "单位-txt3", "颜色-txt9", "A-B-txt10"}));
    // The entry of a caption with a hyphen reads back its field's name.
    QCOMPARE(SplitGroupEntry("A-B-txt10").name, QStringLiteral("txt10"));
  }

  void addTab() {
    Json cfg;  // no configuration at all
    // A null configuration turns into an object holding the new list. The title is stored with its
    // blanks, which the next calls depend on.
    QVERIFY(AddStatTab(cfg, "tongjick", " 月度 ", {"往来单位-scom", "年月-yymm"}) == AddTabResult::Added);
    QCOMPARE(toQ(cfg.dump()),
             QStringLiteral(R"({"tongjick":[{"title":" 月度 ","groups":["往来单位-scom","年月-yymm"]}]})"));
    // The groups differ from the first call, so the title alone decides what is a duplicate. It is
    // compared exactly: " 月度 ", "月度" and "月度 " count as three tabs.
    QVERIFY(AddStatTab(cfg, "tongjick", " 月度 ", {"yymm"}) == AddTabResult::Duplicate);
    QVERIFY(AddStatTab(cfg, "tongjick", "月度", {"yymm"}) == AddTabResult::Added);
    QVERIFY(AddStatTab(cfg, "tongjick", "月度 ", {"yymm"}) == AddTabResult::Added);
    QCOMPARE(int(cfg["tongjick"].size()), 3);
    // Other members travel unchanged; the inbound list is a list of its own.
    Json other = Parse(R"({"stitles":[{"name":"txt1"}],"tongjick":[{"title":"x","groups":[]}]})");
    QVERIFY(AddStatTab(other, "tongjirk", "x", {"scom"}) == AddTabResult::Added);
    QCOMPARE(
        toQ(other.dump()),
        QStringLiteral(
            R"({"stitles":[{"name":"txt1"}],"tongjick":[{"title":"x","groups":[]}],"tongjirk":[{"title":"x","groups":["scom"]}]})"));

    // A member that exists but is no array throws; only an absent one is created.
    Json notArray = Parse(R"({"tongjick":{"title":"x"}})");
    QVERIFY_THROWS_EXCEPTION(std::exception, AddStatTab(notArray, "tongjick", "y", {"scom"}));
    // An existing tab without a title throws while titles are compared, and the size check shows
    // that nothing was appended before that.
    Json noTitle = Parse(R"({"tongjick":[{"groups":[]}]})");
    QVERIFY_THROWS_EXCEPTION(std::exception, AddStatTab(noTitle, "tongjick", "y", {"scom"}));
    QCOMPARE(int(noTitle["tongjick"].size()), 1);
  }

  // Of two tabs with the same title the last one goes: the "a" with group "2" is removed and the
  // one with "1" stays.
  void deleteTab() {
    Json cfg = Parse(R"({"tongjick":[{"title":"a","groups":["1"]},{"title":"b"},{"title":"a","groups":["2"]}]})");
    QVERIFY(DeleteStatTab(cfg, "tongjick", "a"));
    QCOMPARE(toQ(cfg["tongjick"].dump()), QStringLiteral(R"([{"title":"a","groups":["1"]},{"title":"b"}])"));
    // Titles are case-sensitive. A title, list or configuration that is not there gives false and
    // no exception.
    QVERIFY(!DeleteStatTab(cfg, "tongjick", "A"));
    QVERIFY(!DeleteStatTab(cfg, "tongjirk", "a"));
    Json none;
    QVERIFY(!DeleteStatTab(none, "tongjick", "a"));
  }

  // The comparison covers parameter order too. The keyword loses its outer blanks, the names are
  // joined by commas, and kind travels as "fs2z".
  void statisticsRequest() {
    StatRequest r;
    r.names = {"yymm", "scom"};
    r.sdate = "2024-03-01";
    r.edate = "2024-03-31";
    r.keyword = "  螺丝 ";
    r.fjzb = "12";
    r.kind = "rk";
    r.token = "tok";
    QCOMPARE(StatisticsParams(r), (QStringList{"s=Xkuf.gettongji", "xgroup=yymm,scom", "sdate=2024-03-01",
                                               "edate=2024-03-31", "xlike=螺丝", "fjzb=12", "fs2z=rk", "token=tok"}));
  }

  void configSave() {
    const Json cfg = Parse(R"({"tongjick":[{"title":"a","groups":["x"]}]})");
    QCOMPARE(ConfigSaveParams(cfg, "7", "tok", "99"),
             (QStringList{"s=Xzhangtao.mobupdate", "fjzb=7", "ftype=fkuset",
                          R"(mdata={"tongjick":[{"title":"a","groups":["x"]}]})", "token=tok", "t=99"}));
    // The last argument is the indentation. With it, mdata moves from fourth place to the end,
    // behind token and t, and its text spans several lines.
    const QStringList indented = ConfigSaveParams(cfg, "7", "tok", "99", 2);
    QCOMPARE(indented.mid(0, 5), (QStringList{"s=Xzhangtao.mobupdate", "fjzb=7", "ftype=fkuset", "token=tok", "t=99"}));
    QCOMPARE(indented[5], QStringLiteral("mdata=") + toQ(cfg.dump(2)));
    QVERIFY(indented[5].contains(QLatin1Char('\n')));
  }

  // ---- stock on hand ----

  void stockColumnsWithoutConfig() {
    // A null pointer stands for no configuration: the product column takes its default title and
    // width, followed by the three totals.
    QCOMPARE(Names(StockColumns(nullptr)),
             (QStringList{"txt1:商品名称:150", "sumrk:入库总数:100", "sumck:出库总数:100", "sumyu:库存总数:100"}));
    QCOMPARE(StockGroupNames(Json()), QStringList{"txt1"});
  }

  // Columns follow the configuration's order and need "iskucun" to be true, so txt3 is dropped.
  // txt1 is shown without the mark, and StockColumns writes the mark into the configuration passed
  // to it.
  void stockColumnsAndGroups() {
    Json cfg = Parse(R"({"stitles":[
      {"name":"txt2","title":"规格","width":90,"iskucun":true},
      {"name":"txt1","title":"品名","width":200},
      {"name":"txt3","title":"单位","width":60,"iskucun":false},
      {"name":"txt4","title":"数量","width":70,"iskucun":true},
      {"name":"txt7","title":"颜色","width":80,"iskucun":true}]})");
    QCOMPARE(Names(StockColumns(&cfg)),
             (QStringList{"txt2:规格:90", "txt1:品名:200", "txt4:数量:70", "txt7:颜色:80", "sumrk:入库总数:100",
                          "sumck:出库总数:100", "sumyu:库存总数:100"}));
    QVERIFY(cfg["stitles"][1]["iskucun"].get<bool>());  // txt1 marked in the configuration
    // Grouping differs from the columns: txt1 moves to the front, and txt4 is left out although it
    // is marked and shown.
    QCOMPARE(StockGroupNames(cfg), (QStringList{"txt1", "txt2", "txt7"}));
    QCOMPARE(StockParams("5", "tok", "quanbu", "1", StockGroupNames(cfg)),
             (QStringList{"s=xkus.gettongji", "fjzb=5", "token=tok", "fcase=quanbu", "t=1", "xgroup=txt1,txt2,txt7"}));
  }

  void damagedStockList() {
    Json cfg = Parse(R"({"stitles":[{"name":"txt2","title":"规格","width":90,"iskucun":true},
                                    {"name":"txt3","title":"单位"},
                                    {"name":"txt1","title":"品名","width":100}]})");
    // Reading stops at the item without "width": txt1 is then added by default.
    QCOMPARE(Names(StockColumns(&cfg)).mid(0, 2), (QStringList{"txt2:规格:90", "txt1:商品名称:150"}));
    // An object in place of the list counts as no list here, whereas AddStatTab throws on one.
    Json notArray = Parse(R"({"stitles":{}})");
    QCOMPARE(Names(StockColumns(&notArray)).first(), QStringLiteral("txt1:商品名称:150"));
    QCOMPARE(StockGroupNames(notArray), QStringList{"txt1"});
  }

  // Only "quanbu" has a remaining stock to name. For the six limited periods the same column is
  // titled as the difference between in and out.
  void stockTitles() {
    QCOMPARE(StockTitlesFor("quanbu").rest, QStringLiteral("当前库存"));
    QCOMPARE(StockTitlesFor("quanbu").in, QStringLiteral("总入库"));
    for (const char* k : {"jinri", "zuori", "benyue", "shangyue", "bennian", "qunian"}) {
      QCOMPARE(StockTitlesFor(k).in, QStringLiteral("入库"));
      QCOMPARE(StockTitlesFor(k).out, QStringLiteral("出库"));
      QCOMPARE(StockTitlesFor(k).rest, QStringLiteral("出入差额"));
    }
  }

  // sumyu is worked out again as sumrk minus sumck and the incoming value is ignored: 12.5 - 20
  // gives "-7.5", not "999". A missing, non-text or unreadable amount counts as 0, so the numeric
  // 4 in row "c" gives 0 - 1 = "-1". The item that is no object is dropped, leaving five rows.
  void stockRows() {
    const Json rows = StockRowsOf(Parse(R"([
      {"txt1":"a","sumrk":"12.5","sumck":"20","sumyu":"999"},
      {"txt1":"b","sumck":"3"},
      {"txt1":"c","sumrk":4,"sumck":"1"},
      {"txt1":"d","sumrk":"x","sumck":"0.1"},
      "not an object",
      {"txt1":"e","sumrk":"0.3","sumck":"0.1"}])"));
    QCOMPARE(int(rows.size()), 5);
    QStringList rest;
    for (const Json& r : rows) rest << toQ(r["sumyu"].get<std::string>());
    // The last value guards the number formatting: 0.3 - 0.1 in binary floating point is slightly
    // below 0.2 and must still print as "0.2".
    QCOMPARE(rest, (QStringList{"-7.5", "-3", "-1", "-0.1", "0.2"}));
    QCOMPARE(toQ(rows[0].dump()), QStringLiteral(R"({"txt1":"a","sumrk":"12.5","sumck":"20","sumyu":"-7.5"})"));
    QVERIFY(StockRowsOf(Json::array()).empty());
    QVERIFY(StockRowsOf(Json()).empty());
  }

  void stockFieldLines() {
    // The raw string needs its own delimiter J, because the title ending in "(txt3)" followed by a
    // quote would close a plain one.
    Json cfg = Parse(R"J({"stitles":[
      {"name":"txt1","title":"品名","iskucun":true},
      {"name":"txt4","title":"数量"},
      {"name":"txt2","title":"规格 (txt3)"},
      {"name":"txt3","title":"单位","iskucun":true}]})J");
    const std::vector<CheckLine> lines = StockFieldLines(cfg);
    // Four entries give three lines, as txt4 gets none. Applying the lines later leaves its entry
    // without a mark.
    QCOMPARE(int(lines.size()), 3);
    QCOMPARE(lines[0].text, QStringLiteral("品名 (txt1)"));
    QVERIFY(lines[0].checked);
    QCOMPARE(lines[1].text, QStringLiteral("规格 (txt3) (txt2)"));
    QVERIFY(!lines[1].checked);
    // Uncheck the product name and the unit, check the size: txt1 stays
    // marked, and the size's line (higher up, holding "(txt3)") decides txt3.
    ApplyStockFieldLines(cfg, {{lines[0].text, false}, {lines[1].text, true}, {lines[2].text, false}});
    QVERIFY(cfg["stitles"][0]["iskucun"].get<bool>());
    QVERIFY(cfg["stitles"][2]["iskucun"].get<bool>());
    QVERIFY(cfg["stitles"][3]["iskucun"].get<bool>());
    QVERIFY(!cfg["stitles"][1].contains("iskucun"));

    // Unlike the column rules, which fall back to defaults, the field lines throw when the list is
    // absent, and applying them throws on an entry without a name even if no lines are passed.
    QVERIFY_THROWS_EXCEPTION(std::exception, StockFieldLines(Parse(R"({"cktitles":[]})")));
    Json bad = Parse(R"({"stitles":[{"title":"x"}]})");
    QVERIFY_THROWS_EXCEPTION(std::exception, ApplyStockFieldLines(bad, {}));
  }
};

QTEST_GUILESS_MAIN(TestStockStatsLogic)
#include "tst_stockstats_logic.moc"
