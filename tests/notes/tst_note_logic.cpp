// The note editors' rules without a window: amounts, totals, layout,
// request lines and JSON, load replies, checks, arrears and print data.
#include <QtTest>

#include "json_dataset.h"
#include "note_logic.h"
#include "u_data.h"

namespace {

// Parses a literal through the lenient JSON reader into a title list. The kind defaults to Header,
// so tests on the detail grid must pass FieldListKind::Product themselves.
FieldTitleList Titles(const QString& json, FieldListKind kind = FieldListKind::Header) {
  return FieldTitleList::fromJson(parseJsonLenient(json.toStdString()), kind);
}

// "name:visible" items with title "T<name>".
FieldTitleList HeaderItems(const QStringList& items) {
  // An item without a colon counts as visible: p.value(1) is then an empty string, which differs
  // from "0". So "f1" gives visible true and title "Tf1", while "f1:0" gives visible false. Item
  // order is kept, and the layout tests depend on it.
  Json arr = Json::array();
  for (const QString& it : items) {
    const QStringList p = it.split(QLatin1Char(':'));
    arr.push_back(
        Json{{"name", toStd(p[0])}, {"title", toStd(QStringLiteral("T") + p[0])}, {"visible", p.value(1) != "0"}});
  }
  return FieldTitleList::fromJson(arr, FieldListKind::Header);
}

// Grid columns shared by the column, bill, load and print tests. Two items are marked hidden for
// different ends: txt1 must be shown in spite of its flag, while txt3 stays hidden on screen and
// yet reaches the bill and the print after a save. Items without "visible" are expected to show.
const QString kStitles =
    QStringLiteral(R"([{"name":"txt1","title":"商品名称","visible":false,"width":200},{"name":"txt2","title":"规格"},)"
                   R"({"name":"txt3","title":"单位","visible":false},{"name":"txt4","title":"数量"},)"
                   R"({"name":"txt5","title":"单价"},{"name":"txt6","title":"金额"}])");

// A detail dataset with its fields already defined, one per test, so rows never leak between
// tests. add() stores the texts exactly as given and works nothing out: the amount of a new row
// stays as passed until PostNoteRow is called on it.
struct Detail {
  JsonDataSet ds;
  Detail() { DefineNoteDetail(&ds); }
  // The unit, txt3, comes last in the arguments although it is the third field, because few tests
  // need it. txt2 is not set at all, which is why it appears as "" in the expected JSON.
  int add(const QString& t1, const QString& t4, const QString& t5 = QString(), const QString& t6 = QString(),
          const QString& t3 = QString()) {
    const int r = ds.appendRecord();
    ds.setText(r, ds.fieldIndex("txt1"), t1);
    ds.setText(r, ds.fieldIndex("txt3"), t3);
    ds.setText(r, ds.fieldIndex("txt4"), t4);
    ds.setText(r, ds.fieldIndex("txt5"), t5);
    ds.setText(r, ds.fieldIndex("txt6"), t6);
    return r;
  }
};

}  // namespace

// QtTest runs the private slots as tests in the order declared. A slot ending in _data supplies
// the rows for the slot of the same name, and initTestCase runs before them all. Apart from the
// global sysmain, the tests share no changeable state.
class TstNoteLogic : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    // Allocated once and only when nobody has set it yet; the arrears test writes to this object
    // and would otherwise go through a null pointer.
    if (!sysmain) sysmain = new Tsysmain;
  }

  void amountRule_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("txt1");
    QTest::addColumn<QString>("txt4");
    QTest::addColumn<QString>("txt5");
    QTest::addColumn<QString>("txt6");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("amount");
    // Both kinds go through the same eight cases with the same expected values. The two kinds part
    // ways only on a price that is not a number, so those rows are added separately after the
    // loop.
    for (const char* kind : {"ck", "rk"}) {
      // Prefixes the row name with the kind and already streams the first column, so a caller adds
      // exactly six more texts. They must follow the addColumn order: product, quantity, price,
      // old amount, then the expected price and amount.
      auto row = [kind](const char* name) -> QTestData& { return QTest::addRow("%s %s", kind, name) << QString(kind); };
      row("3 x 2.5") << "螺丝"
                     << "3"
                     << "2.5"
                     << ""
                     << "2.5"
                     << "7.5";
      // In binary floating point 0.1 x 3 comes out slightly above 0.3, so an amount written with
      // all its digits would fail here. The text has to be the rounded "0.3".
      row("0.1 x 3") << "a"
                     << "0.1"
                     << "3"
                     << ""
                     << "3"
                     << "0.3";
      // Blanks around a quantity do not make it invalid: " 2 " x 3 gives 6, and the old amount 9
      // is overwritten.
      row("blanks around") << "a"
                           << " 2 "
                           << "3"
                           << "9"
                           << "3"
                           << "6";
      row("negative") << "a"
                      << "-2"
                      << "4.25"
                      << ""
                      << "4.25"
                      << "-8.5";
      // A mistyped quantity keeps the typed price; only the amount is 0.
      row("letters as quantity") << "a"
                                 << "abc"
                                 << "5"
                                 << "9"
                                 << "5"
                                 << "0";
      // An empty quantity is not the same as a mistyped one: "abc" sets the amount to 0, while ""
      // means there is nothing to work out and the 9 already there survives.
      row("no quantity keeps amount") << "a"
                                      << ""
                                      << "5"
                                      << "9"
                                      << "5"
                                      << "9";
      row("no price keeps amount") << "a"
                                   << "3"
                                   << ""
                                   << "9"
                                   << ""
                                   << "9";
      // Quantity and price would give 15, but a row without a product is not calculated, so the 9
      // stays.
      row("no product keeps amount") << ""
                                     << "3"
                                     << "5"
                                     << "9"
                                     << "5"
                                     << "9";
    }
    // A price that is no number: "0" on an outbound note, kept on an inbound one.
    QTest::newRow("ck letters as price") << "ck"
                                         << "a"
                                         << "3"
                                         << "x"
                                         << "9"
                                         << "0"
                                         << "0";
    QTest::newRow("rk letters as price") << "rk"
                                         << "a"
                                         << "3"
                                         << "x"
                                         << "9"
                                         << "x"
                                         << "0";
  }
  void amountRule() {
    QFETCH(QString, kind);
    QFETCH(QString, txt1);
    QFETCH(QString, txt4);
    QFETCH(QString, txt5);
    QFETCH(QString, txt6);
    QFETCH(QString, price);
    QFETCH(QString, amount);
    // Through a posted row of the detail dataset, as the editor posts it.
    Detail d;
    const int r = d.add(txt1, txt4, txt5, txt6);
    // zeroBadPrice comes from the kind's traits and is the only thing that differs between "ck"
    // and "rk" in this call. The row is changed in place, so both fields are read back from the
    // dataset afterwards.
    PostNoteRow(&d.ds, r, NoteKindTraits::of(kind).zeroBadPrice);
    QCOMPARE(d.ds.text(r, "txt5"), price);
    QCOMPARE(d.ds.text(r, "txt6"), amount);
  }

  // A row counts when it has both a product and a quantity. The first two give 3 x 2.5 = 7.5 and 2
  // x 1.25 = 2.5, together 10.00. The next two still hold amounts of 100 and 50 after posting, so
  // it is the row rule that keeps them out of the total, not an empty amount. Blanks alone count
  // as empty.
  void totalCountsOnlySavedRows() {
    Detail d;
    d.add("螺丝", "3", "2.5");
    d.add("垫片", "2", "1.25");
    d.add("", "1", "100", "100");  // no product: not saved, not totalled
    d.add("旧货", "", "5", "50");  // no quantity: not saved, not totalled
    d.add("  ", " ", "", "");
    // Posting has to come before the total: the first two rows were added without an amount and
    // get theirs here.
    for (int r = 0; r < d.ds.recordCount(); ++r) PostNoteRow(&d.ds, r);
    QCOMPARE(CountedNoteRows(&d.ds), 2);
    QCOMPARE(NoteTotalText(&d.ds), QStringLiteral("10.00"));
    JsonDataSet empty;
    DefineNoteDetail(&empty);
    // With no rows at all the total is still a number with two decimals, not an empty text.
    QCOMPARE(NoteTotalText(&empty), QStringLiteral("0.00"));
  }

  void blankRowsAndInsert() {
    Detail d;
    // Leaves 31 rows with ids counted from 0, so the last row has id "30". Blank rows do not count
    // as note rows, however many there are.
    AppendBlankNoteRows(&d.ds, kNoteBlankRows);
    QCOMPARE(d.ds.recordCount(), 31);
    QCOMPARE(d.ds.text(30, "id"), QStringLiteral("30"));
    QCOMPARE(CountedNoteRows(&d.ds), 0);
    const int at = InsertBlankNoteRow(&d.ds, 5);
    QCOMPARE(at, 5);
    // The id does not follow the position: the row inserted at index 5 gets "31", carrying on
    // after the last row's "30", so it does not clash with a row already there.
    QCOMPARE(d.ds.text(5, "id"), QStringLiteral("31"));
    QCOMPARE(d.ds.recordCount(), 32);
    while (!d.ds.isEmpty()) d.ds.removeRecord(0);
    // With the dataset emptied, an index of -1 must still yield a usable row. The returned index
    // is used to read it, and the ids start again from "0".
    QCOMPARE(d.ds.text(InsertBlankNoteRow(&d.ds, -1), "id"), QStringLiteral("0"));
  }

  // The heights follow from three cells to a row: 20 plus 50 for each row begun. Six cells fill
  // two rows, 120; seven need a third, 170; ten need a fourth, 220.
  void headerLayout_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("height");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("six") << QStringList{"f1", "f2", "f3", "f28", "f4", "f5"} << 120
                         << QStringList{"f1", "f2", "f3", "f28", "f4", "f5"};
    QTest::newRow("seven") << QStringList{"f1", "f2", "f3", "f28", "f4", "f5", "f6"} << 170
                           << QStringList{"f1", "f2", "f3", "f28", "f4", "f5", "f6"};
    QTest::newRow("ten") << QStringList{"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10"} << 220
                         << QStringList{"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10"};
    // f1, f2 and f3 are shown even when marked hidden, while f4 obeys its flag. Three cells make
    // one row, so the height is 70.
    QTest::newRow("forced f1 f2 f3") << QStringList{"f1:0", "f2:0", "f3:0", "f4:0"} << 70
                                     << QStringList{"f1", "f2", "f3"};
    // f15 has no input of its own and is missing from the shown list, but while visible it still
    // uses up a cell. That makes four cells, two rows and a height of 120; hidden, as in the next
    // case, it leaves three cells and 70.
    QTest::newRow("non-slot shown takes a cell")
        << QStringList{"f1", "f15", "f2", "f3"} << 120 << QStringList{"f1", "f2", "f3"};
    QTest::newRow("non-slot hidden takes none")
        << QStringList{"f1", "f15:0", "f2", "f3"} << 70 << QStringList{"f1", "f2", "f3"};
  }
  void headerLayout() {
    QFETCH(QStringList, items);
    QFETCH(int, height);
    QFETCH(QStringList, shown);
    const HeaderLayout l = ComputeHeaderLayout(HeaderItems(items), 1235);
    QCOMPARE(l.panelHeight, height);
    QStringList got;
    for (const HeaderCell& c : l.shown) got << c.slot;
    QCOMPARE(got, shown);
  }

  void headerGeometry() {
    // Cells are filled in list order, not by slot number: f2 takes the first, f15 the second, f1
    // the third and f3 the fourth. At this width the columns are 401 apart, and an input starts 85
    // to the right of its label and 5 above it.
    const HeaderLayout l = ComputeHeaderLayout(HeaderItems({"f2", "f15", "f1", "f3", "f28:0", "f4"}), 1235);
    QCOMPARE(l.shown[0].label, QPoint(20, 20));
    QCOMPARE(l.shown[0].input, QPoint(105, 15));
    QCOMPARE(l.shown[0].inputWidth, 301);
    QCOMPARE(l.shown[0].title, QStringLiteral("Tf2"));
    QCOMPARE(l.shown[1].slot, QStringLiteral("f1"));
    QCOMPARE(l.shown[1].label, QPoint(20 + 2 * 401, 20));  // "f15" left the middle cell empty
    QCOMPARE(l.shown[2].label, QPoint(20, 70));            // fourth cell starts the second row
    // Only f28 is listed as hidden. f15 is in neither list, since it is visible but has no input.
    QCOMPARE(l.hidden, QStringList{"f28"});
    // An empty title list gives -1 instead of a height, so a caller must test for it before
    // resizing the panel.
    QCOMPARE(ComputeHeaderLayout(FieldTitleList(), 1235).panelHeight, -1);
  }

  void detailColumns() {
    // Starts as false, so the first check below proves that the call itself sets the flag.
    bool sums = false;
    const auto cols = BuildNoteColumns(Titles(kStitles, FieldListKind::Product), &sums);
    // Hidden columns stay in the result with visible set to false. That keeps the indexes in step
    // with the title list, so cols[2] is still txt3.
    QCOMPARE(int(cols.size()), 6);
    QVERIFY(cols[0].visible);  // txt1 always shown
    QCOMPARE(cols[0].width, 200);
    QVERIFY(!cols[2].visible);
    QVERIFY(sums);
    BuildNoteColumns(Titles(R"([{"name":"txt6","visible":false},{"name":"txt1"}])", FieldListKind::Product), &sums);
    QVERIFY(sums);
    // The same two items as before in the other order. Now the hidden txt6 comes last, and the
    // flag that was true turns false.
    BuildNoteColumns(Titles(R"([{"name":"txt1"},{"name":"txt6","visible":false}])", FieldListKind::Product), &sums);
    QVERIFY(!sums);  // the last item decides
  }

  void billJson() {
    Detail d;
    d.add("螺丝 ", "3", "2.5", "", "个");
    d.add("", "9", "9");
    d.add("垫片", "2", "1", "", "盒");
    for (int r = 0; r < d.ds.recordCount(); ++r) PostNoteRow(&d.ds, r);
    const auto cols = BuildNoteColumns(Titles(kStitles, FieldListKind::Product));
    // The row without a product is skipped, though its 9 x 9 could be calculated. The hidden txt3
    // is sent all the same, so hiding a column does not lose its data, and the trailing blank in
    // the product name is kept.
    QCOMPARE(dumpJsonQ(BillDetailRows(&d.ds, cols)),
             QStringLiteral(R"([{"txt1":"螺丝 ","txt2":"","txt3":"个","txt4":"3","txt5":"2.5","txt6":"7.5"},)"
                            R"({"txt1":"垫片","txt2":"","txt3":"盒","txt4":"2","txt5":"1","txt6":"2"}])"));
    HeaderTexts h;
    h["f1"] = "2026-01-05";
    h["f2"] = " 客户甲 ";
    h["f3"] = "9.50";
    h["f28"] = "CK1";
    h["f9"] = "x";
    // The header always goes out as f1 to f14 and then f28. Slots not set in the map are sent as
    // "", and values are passed on untrimmed, as the blanks around f2 show.
    QCOMPARE(dumpJsonQ(BillHeaderData(h)),
             QStringLiteral(R"({"f1":"2026-01-05","f2":" 客户甲 ","f3":"9.50","f4":"","f5":"","f6":"","f7":"","f8":"",)"
                            R"("f9":"x","f10":"","f11":"","f12":"","f13":"","f14":"","f28":"CK1"})"));
  }

  void requestLines() {
    const NoteSession s{"KB1", "张三", "TOK", "ck"};
    const Json h = Json::object(), r = Json::array();
    // Mode 0 selects the insert call and mode 1 the update call. QStringList compares in order, so
    // these checks fix the sequence of the lines as well as their content.
    QCOMPARE(SaveNoteParams(0, QString(), h, r, "no", s, "100"),
             (QStringList{"s=Xkuf.daninsert", "jdataf={}", "jdatas=[]", "fjzb=KB1", "fname=张三", "id=", "fs2z=ck",
                          "isprint=no", "token=TOK", "t=100"}));
    QCOMPARE(SaveNoteParams(1, "NO7", h, r, "yes", {"KB1", "张三", "TOK", "rk"}, "100"),
             (QStringList{"s=Xkuf.danupdate", "jdataf={}", "jdatas=[]", "fjzb=KB1", "fname=张三", "id=NO7", "fs2z=rk",
                          "isprint=yes", "token=TOK", "t=100"}));
    QCOMPARE(LoadNoteParams("NO7", s, "5"),
             (QStringList{"s=Xkuf.getDansitem", "fno=NO7", "fjzb=KB1", "token=TOK", "t=5"}));
    // In mode 0 the note number is left out even though "NO7" is passed. Mode 1 adds it as fno,
    // ahead of the token, but only if it is not empty, which is why the call with "" has five
    // lines again.
    QCOMPARE(ArrearsParams("甲", 0, "NO7", s, "5"),
             (QStringList{"s=Xkuf.getCusQiankuan", "fjzb=KB1", "f2=甲", "token=TOK", "t=5"}));
    QCOMPARE(ArrearsParams("甲", 1, "NO7", s, "5"),
             (QStringList{"s=Xkuf.getCusQiankuan", "fjzb=KB1", "f2=甲", "fno=NO7", "token=TOK", "t=5"}));
    QCOMPARE(ArrearsParams("甲", 1, "", s, "5").size(), 5);
    // Without the session's first two values there is no request to build, and the empty list
    // tells the caller so.
    QVERIFY(ArrearsParams("甲", 0, "", {"", "", "TOK", "ck"}, "5").isEmpty());
  }

  void saveChecks_data() {
    QTest::addColumn<QString>("f28");
    QTest::addColumn<QString>("f2");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Each failing row also breaks the checks that come after the one it names: here number,
    // counterpart and rows are all missing, yet only the number is reported. This pins the order
    // of the checks. Values made of blanks count as missing.
    QTest::newRow("number first") << " "
                                  << "" << 0 << "请输入编号"
                                  << "f28";
    QTest::newRow("then counterpart") << "CK1"
                                      << "  " << 0 << "请输入客户名称"
                                      << "f2";
    QTest::newRow("then rows") << "CK1"
                               << "甲" << 0 << "至少要有一行明细"
                               << "grid";
    QTest::newRow("ok") << "CK1"
                        << "甲" << 1 << ""
                        << "";
  }
  void saveChecks() {
    QFETCH(QString, f28);
    QFETCH(QString, f2);
    QFETCH(int, rows);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    HeaderTexts h;
    h["f28"] = f28;
    h["f2"] = f2;
    // The two labels are passed in and become part of the messages, as in "请输入编号"; the focus names
    // the field to return to, or "grid" for missing rows.
    const SaveCheck c = CheckNoteForSave(h, "编号", "客户名称", rows);
    QCOMPARE(c.message, message);
    QCOMPARE(c.focus, focus);
  }

  // An outbound note with fewer than 30 rows is filled up to 31 rows; from 30 on nothing is added.
  // So 29 becomes 31 while 30 stays 30. An inbound note keeps exactly the rows it was sent.
  void loadReply_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("rowsSent");
    QTest::addColumn<int>("rowsAfter");
    QTest::newRow("ck 5") << "ck" << 5 << 31;
    QTest::newRow("rk 5") << "rk" << 5 << 5;
    QTest::newRow("ck 29") << "ck" << 29 << 31;
    QTest::newRow("ck 30") << "ck" << 30 << 30;
    QTest::newRow("ck 0") << "ck" << 0 << 31;
  }
  void loadReply() {
    QFETCH(QString, kind);
    QFETCH(int, rowsSent);
    QFETCH(int, rowsAfter);
    Json slist = Json::array();
    // No txt6 is sent, so the "6" expected below can only come from posting each row during the
    // load: 2 x 3.
    for (int i = 0; i < rowsSent; ++i) slist.push_back(Json{{"txt1", "p"}, {"txt4", "2"}, {"txt5", "3"}});
    const Json reply{{"ret", 200},
                     {"msg", ""},
                     {"data", {{"code", "200"}, {"flist", {{"f1", "2026-01-05"}, {"f2", "甲"}}}, {"slist", slist}}}};
    const LoadReply r = ReadLoadReply(dumpJsonQ(reply));
    QCOMPARE(int(r.kind), int(LoadReply::Loaded));
    QCOMPARE(r.header.value("f2"), QStringLiteral("甲"));
    QCOMPARE(r.header.value("f28"), QString());
    Detail d;
    LoadNoteRows(&d.ds, r.rows, Titles(kStitles, FieldListKind::Product), NoteKindTraits::of(kind));
    QCOMPARE(d.ds.recordCount(), rowsAfter);
    if (rowsSent) QCOMPARE(d.ds.text(0, "txt6"), QStringLiteral("6"));  // posted: amount worked out
    // Filler rows are numbered from "0" again, whatever the number of loaded rows: after 5 loaded
    // rows, the row at index 5 has id "0".
    if (rowsSent < 30 && kind == "ck") QCOMPARE(d.ds.text(rowsSent, "id"), QStringLiteral("0"));
  }

  void loadValueTypes() {
    const QString text = QStringLiteral(
        R"({"ret":200,"msg":"","data":{"code":"200","flist":{"f1":"2026-01-05","f2":7,"f3":12.5,"f4":null,"f5":{"a":1}},)"
        R"("slist":[{"txt1":"p","txt2":5,"txt4":"","txt5":"","txt6":"","txt3":true}]}})");
    const LoadReply r = ReadLoadReply(text);
    // Numbers load as their text: blanking them would write blanks back.
    QCOMPARE(r.header.value("f2"), QStringLiteral("7"));
    QCOMPARE(r.header.value("f3"), QStringLiteral("12.5"));
    // Null, objects and booleans have no text form here and load as empty, unlike numbers.
    QCOMPARE(r.header.value("f4"), QString());
    QCOMPARE(r.header.value("f5"), QString());
    Detail ck, rk;
    LoadNoteRows(&ck.ds, r.rows, Titles(kStitles, FieldListKind::Product), NoteKindTraits::outbound());
    LoadNoteRows(&rk.ds, r.rows, Titles(kStitles, FieldListKind::Product), NoteKindTraits::inbound());
    QCOMPARE(ck.ds.text(0, "txt2"), QStringLiteral("5"));
    QCOMPARE(ck.ds.text(0, "txt3"), QString());
    // The same reply loads differently by kind: an empty quantity becomes "0" on an outbound note
    // and stays empty on an inbound one. An empty amount becomes "0" on the inbound note too.
    QCOMPARE(ck.ds.text(0, "txt4"), QStringLiteral("0"));
    QCOMPARE(rk.ds.text(0, "txt4"), QString());
    QCOMPARE(ck.ds.text(0, "txt5"), QStringLiteral("0"));
    QCOMPARE(rk.ds.text(0, "txt6"), QStringLiteral("0"));
  }

  void loadRefusals() {
    QCOMPARE(int(ReadLoadReply("nonsense").kind), int(LoadReply::Unreadable));
    // There are two levels of refusal. When the outer ret is not 200, the message is the outer
    // one, and data may be a plain text instead of an object, so it must not be read as one. When
    // ret is 200 but the inner code is not "200", the message comes from inside data.
    LoadReply r = ReadLoadReply(R"({"ret":404,"msg":"网络坏了","data":""})");
    QCOMPARE(int(r.kind), int(LoadReply::Refused));
    QCOMPARE(r.message, QStringLiteral("网络坏了"));
    r = ReadLoadReply(R"({"ret":200,"msg":"","data":{"code":"404","msg":"单据不存在"}})");
    QCOMPARE(r.message, QStringLiteral("单据不存在"));
  }

  void saveReply() {
    SaveReply r = ReadSaveReply("x");
    QCOMPARE(r.message, QStringLiteral("响应解析失败，请重试"));
    r = ReadSaveReply(R"({"ret":200,"msg":"","data":{"code":"500","msg":"你没有【增加权限】"}})");
    QCOMPARE(int(r.kind), int(SaveReply::Refused));
    QCOMPARE(r.message, QStringLiteral("你没有【增加权限】"));
    r = ReadSaveReply(R"({"ret":200,"msg":"","data":{"code":"200","msg":"","mprint":"yes"}})");
    QVERIFY(r.kind == SaveReply::Saved && r.print);
    // Without mprint the save still succeeds; the print flag is then false.
    r = ReadSaveReply(R"({"ret":200,"msg":"","data":{"code":"200","msg":""}})");
    QVERIFY(r.kind == SaveReply::Saved && !r.print);
  }

  void arrearsDebounceAndStaleReplies() {
    sysmain->kufjzb = "KB1";
    QString company = "甲";
    QString shown = "start";
    // Requests are stored with their callbacks instead of being sent, so the test decides when, in
    // what order and how often each one is answered.
    QList<QPair<QStringList, std::function<void(const QString&)>>> sent;
    // The lookup reads the company through a callback at the moment it needs it. Assigning to the
    // local variable therefore acts like typing into the input.
    ArrearsLookup a(
        nullptr, [&] { return company; }, [&](const QString& s) { shown = s; },
        [&](const QStringList& p, std::function<void(const QString&)> cb) {
          sent.append({p, cb});
        });
    QCOMPARE(a.timer()->interval(), 600);
    a.companyChanged();
    company = "甲乙";
    a.companyChanged();
    QVERIFY(a.timer()->isActive());
    QVERIFY(sent.isEmpty());
    // Called directly instead of waiting out the 600 ms. Two changes lead to one request, which
    // carries the latest text, "甲乙", and the timer is stopped so that it cannot send a second one.
    a.fire();
    QCOMPARE(sent.size(), 1);
    QVERIFY(sent[0].first.contains("f2=甲乙"));
    QVERIFY(!a.timer()->isActive());

    const QString ok10 = R"({"ret":200,"msg":"","data":{"code":"200","msg":"","money":10}})";
    const QString ok20 = R"({"ret":200,"msg":"","data":{"code":"200","msg":"","money":"20.5"}})";
    // A second lookup before the first reply: the first reply is stale.
    company = "丙";
    a.lookup("丙");
    sent[0].second(ok10);
    QCOMPARE(shown, QStringLiteral("start"));
    // The money may arrive as a number or as text; "20.5" is shown with two decimals.
    sent[1].second(ok20);
    QCOMPARE(shown, QStringLiteral("20.50"));
    // A reply for a company no longer in the input is dropped.
    a.lookup("丙");
    company = "丁";
    // This is the newest request, so its age is no reason to drop it; what counts is that the
    // input now says "丁" while the request was for "丙".
    sent[2].second(ok10);
    QCOMPARE(shown, QStringLiteral("20.50"));
    // A failed lookup leaves the amount; an empty company shows 0.00 and sends nothing.
    company = "丙";
    a.lookup("丙");
    sent[3].second(R"({"ret":404,"msg":"x","data":""})");
    QCOMPARE(shown, QStringLiteral("20.50"));
    // A reply that succeeds but whose money is not a number shows 0.00, while a refused one leaves
    // the old amount. The same callback can be used again because no newer lookup has started.
    sent[3].second(R"({"ret":200,"msg":"","data":{"code":"200","money":"abc"}})");
    QCOMPARE(shown, QStringLiteral("0.00"));
    company = "";
    a.companyChanged();
    a.fire();
    QCOMPARE(sent.size(), 4);
    QCOMPARE(shown, QStringLiteral("0.00"));
    QCOMPARE(a.company(), QString());
  }

  void printData() {
    HeaderFields f;
    f["f1"] = {"日期", "2026-01-05", true};
    f["f2"] = {"客户", "甲", true};
    f["f3"] = {"金额", "7.50", true};
    f["f28"] = {"单号", "CK1", true};
    f["f4"] = {"备注", "r", true};
    f["f5"] = {"电话", "123", false};  // hidden: left out
    f["f7"] = {"地址", "街", true};
    const QString money = "3.00";
    // Keys are the field titles in a fixed order that is not the slot order. The arrears entry
    // comes last and depends on the pointer: null leaves the key out altogether instead of
    // printing an empty value.
    QCOMPARE(
        dumpJsonQ(PrintMasterData(f, &money)),
        QStringLiteral(
            R"([{"地址":"街","备注":"r","金额":"7.50","单号":"CK1","客户":"甲","日期":"2026-01-05","历史欠款":"3.00"}])"));
    QCOMPARE(
        dumpJsonQ(PrintMasterData(f, nullptr)),
        QStringLiteral(R"([{"地址":"街","备注":"r","金额":"7.50","单号":"CK1","客户":"甲","日期":"2026-01-05"}])"));

    Detail d;
    d.add("螺丝", "3", "2.5", "", "个");
    d.add("", "1", "1");
    d.add("垫片", "2", "1", "", "盒");
    for (int r = 0; r < d.ds.recordCount(); ++r) PostNoteRow(&d.ds, r);
    const FieldTitleList st = Titles(kStitles, FieldListKind::Product);
    // After a save every "stitles" field prints, hidden "单位" too; the
    // designer gets the visible columns only.
    QCOMPARE(
        dumpJsonQ(PrintDetailRows(&d.ds, st)),
        QStringLiteral(R"([{"序号":1,"商品名称":"螺丝","规格":"","单位":"个","数量":"3","单价":"2.5","金额":"7.5"},)"
                       R"({"序号":2,"商品名称":"垫片","规格":"","单位":"盒","数量":"2","单价":"1","金额":"2"}])"));
    // "商品名称" is here although its title item says hidden, because BuildNoteColumns forces txt1 to
    // be visible; "单位" is gone. The row numbers count printed rows, so the skipped row without a
    // product leaves no gap.
    QCOMPARE(dumpJsonQ(DesignDetailRows(&d.ds, BuildNoteColumns(st))),
             QStringLiteral(R"([{"序号":1,"商品名称":"螺丝","规格":"","数量":"3","单价":"2.5","金额":"7.5"},)"
                            R"({"序号":2,"商品名称":"垫片","规格":"","数量":"2","单价":"1","金额":"2"}])"));
    JsonDataSet empty;
    DefineNoteDetail(&empty);
    // No rows must give an empty array, not null.
    QCOMPARE(dumpJsonQ(DesignDetailRows(&empty, BuildNoteColumns(st))), QStringLiteral("[]"));
  }

  void kinds() {
    QCOMPARE(NoteKindTraits::of("ck").caption, QStringLiteral("出库开单"));
    QCOMPARE(NoteKindTraits::of("rk").caption, QStringLiteral("入库开单"));
    QCOMPARE(NoteKindTraits::of("rk").numberPrefix, QStringLiteral("RK"));
    QCOMPARE(NoteKindTraits::of("rk").headerKey, QStringLiteral("rktitles"));
    QCOMPARE(NoteKindTraits::of("ck").templateSlot, QStringLiteral("fckmob"));
    // An empty kind does not fail but gets a usable set of traits, the one with form name
    // "Tf_ckdan".
    QCOMPARE(NoteKindTraits::of("").formName, QStringLiteral("Tf_ckdan"));
  }
};

// Supplies main() with an application object, which the lookup's timer needs. The moc include
// after it is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TstNoteLogic)
#include "tst_note_logic.moc"
