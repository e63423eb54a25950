// The module record and layout classes and the print data, without a
// service.
#include <QtTest>
#include <stdexcept>

#include "ini_file.h"
#include "module_print.h"
#include "module_record.h"

using namespace modrec;

// Checks the record, layout, caption, tab order, member list and window size helpers by calling
// them directly with small literal inputs. Record JSON goes through ModuleRecord::fromJson to a
// ModuleFieldLayout, whose lookups fall back to defaults when a slot is missing. Captions from
// UniqueCaptions are passed on to PrintMasterData, which throws on a repeated key, so those two
// must agree on what counts as the same name. The tests share no state and can run in any order;
// windowSize alone writes a file, in a temporary directory.
class TstModuleLayout : public QObject {
  Q_OBJECT
 private slots:
  void roundTripKeepsMemberOrder() {
    const QString text = QStringLiteral(
        R"({"f3":{"name":"f3","caption":"客户","visible":true,"left":8,"top":61,"width":380,"height":40,"taborder":2,"ismore":true,"more":"f3^f2"},"f1":{"caption":"日期"},"zz":5})");
    // f3 stands before f1 and zz is not an object, so byte equality with the input fails if
    // reading sorts the members or drops the odd one.
    ModuleFieldLayout lay = ModuleFieldLayout::fromText(text);
    QCOMPARE(lay.text(), text);
    lay.ensureSlot(QStringLiteral("f2"))["caption"] = "单号";
    // f2 is new, so it goes after zz. Taking the closing brace off the old text gives the prefix
    // that must survive unchanged.
    QVERIFY(lay.text().startsWith(text.left(text.size() - 1)));
    QVERIFY(lay.text().endsWith(QStringLiteral(R"("f2":{"caption":"单号"}})")));
    // A non-object member is replaced, not merged, by ensureSlot.
    QVERIFY(!lay.slotObject(QStringLiteral("zz")));
    lay.ensureSlot(QStringLiteral("zz"))["caption"] = "x";
    QVERIFY(lay.slotObject(QStringLiteral("zz")));
  }

  void layoutValuesAndDefaults_data() {
    QTest::addColumn<QString>("mjson");
    QTest::addColumn<bool>("builtIn");
    QTest::newRow("missing") << QString() << true;
    QTest::newRow("empty text") << QStringLiteral("") << true;
    QTest::newRow("array") << QStringLiteral("[]") << true;
    QTest::newRow("string") << QStringLiteral("\"abc\"") << true;
    QTest::newRow("slot not an object") << QStringLiteral(R"({"f5":3})") << true;
    QTest::newRow("slot object") << QStringLiteral(R"({"f5":{"caption":"数量"}})") << false;
  }
  void layoutValuesAndDefaults() {
    QFETCH(QString, mjson);
    QFETCH(bool, builtIn);
    Json rec{{"mjzb", "M1"}};
    // A null QString leaves mjson out of the record, while the empty literal is not null and
    // stores an empty text, so the two rows test different cases.
    if (!mjson.isNull()) rec["mjson"] = toStd(mjson);
    const ModuleFieldLayout lay = ModuleRecord::fromJson(rec).layout();
    SlotLayout def;
    def.caption = QStringLiteral("自定义");
    def.visible = true;
    def.place = QRect(8, 104, 380, 40);
    // In the slot object row the layout gives a caption and nothing else, so caption comes from it
    // while place and visible come from def.
    const SlotLayout s = lay.header(QStringLiteral("f5"), def);
    QCOMPARE(s.caption, builtIn ? QStringLiteral("自定义") : QStringLiteral("数量"));
    QCOMPARE(s.place, def.place);
    // Editors keep a missing "visible" visible; lists count it hidden.
    QVERIFY(s.visible);
    QCOMPARE(lay.listHeader(QStringLiteral("f5")).visible, false);
    QCOMPARE(lay.listHeader(QStringLiteral("f6")).caption, QStringLiteral("无"));
    QCOMPARE(lay.caption(QStringLiteral("f6")), QStringLiteral("f6"));
  }

  void recordReadsStringsAndNumbers() {
    // Sizes may come as text or as numbers, and mjson as a ready object instead of text. The
    // absent grid height gives 150, and a record that is an array gives the default width 980.
    const ModuleRecord r = ModuleRecord::fromJson(Json{{"mjzb", "M9"},
                                                       {"mwidth", "1024"},
                                                       {"mheight", 700},
                                                       {"mjson", Json{{"f1", Json{{"caption", "日"}}}}},
                                                       {"mprint", ""}});
    QCOMPARE(r.width(), 1024);
    QCOMPARE(r.height(), 700);
    QCOMPARE(r.gridHeight(), 150);
    QCOMPARE(r.templateText(), QString());
    QCOMPARE(r.layout().caption(QStringLiteral("f1")), QStringLiteral("日"));
    QCOMPARE(ModuleRecord::fromJson(Json::array()).width(), 980);
  }

  void slotNumbers_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("n");
    QTest::newRow("f5") << "f5" << 5;
    // A leading zero is ignored, so f05 and f5 are the same slot; 0 is the answer for a name that
    // is not f plus digits.
    QTest::newRow("f05") << "f05" << 5;
    QTest::newRow("f28") << "f28" << 28;
    QTest::newRow("x5") << "x5" << 0;
    QTest::newRow("f") << "f" << 0;
    QTest::newRow("fx") << "fx" << 0;
    QTest::newRow("txt1") << "txt1" << 0;
  }
  void slotNumbers() {
    QFETCH(QString, name);
    QFETCH(int, n);
    QCOMPARE(SlotNumber(name), n);
  }

  void uniqueCaptions_data() {
    QTest::addColumn<QStringList>("in");
    QTest::addColumn<QStringList>("out");
    QTest::newRow("twice") << QStringList{"数量", "数量"} << QStringList{"数量", "数量2"};
    // The second 客户 becomes 客户2 first, so the third, which already had that name, must move on to
    // 客户22.
    QTest::newRow("chain") << QStringList{"客户", "客户", "客户2"} << QStringList{"客户", "客户2", "客户22"};
    QTest::newRow("case") << QStringList{"Qty", "qty"} << QStringList{"Qty", "qty2"};
    // Empty captions stay empty and may repeat; the last 单价 clashes with the first only once the
    // first is trimmed.
    QTest::newRow("trim and empty") << QStringList{" 单价 ", "", "", "单价"} << QStringList{"单价", "", "", "单价2"};
    QTest::newRow("built-in") << QStringList{"自定义", "自定义", "自定义"}
                              << QStringList{"自定义", "自定义2", "自定义3"};
    // The print keys drop every space, so these are one key.
    QTest::newRow("inner space") << QStringList{"单价", "单 价"} << QStringList{"单价", "单 价2"};
    QTest::newRow("inner space first") << QStringList{"单 价", "单价", "单价2"}
                                       << QStringList{"单 价", "单价2", "单价22"};
    QTest::newRow("only spaces") << QStringList{"   ", " "} << QStringList{"", ""};
  }
  void uniqueCaptions() {
    QFETCH(QStringList, in);
    QFETCH(QStringList, out);
    const QStringList got = UniqueCaptions(in);
    QCOMPARE(got, out);
    // A saved layout always prints: the master data has no repeated key.
    QStringList texts;
    for (int i = 0; i < got.size(); ++i) texts << QString::number(i);
    QVERIFY(!modprint::PrintMasterData(got, texts).isEmpty());
  }

  void printKeysRepeat() {
    try {
      modprint::PrintMasterData({QStringLiteral("单价"), QStringLiteral("单 价")}, {QString(), QString()});
      QFAIL("a repeated key was accepted");
    } catch (const std::runtime_error& e) {
      QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("打印字段名重复：单价"));
    }
  }

  // In the first case top 130 is 18 below top 112 and further left, yet stays last: once the first
  // two have swapped, its neighbour is the one at 100, 30 away.
  void tabOrder() {
    // Within 19 pixels by left edge; the documented neighbour-only case.
    QCOMPARE(TabOrderByPosition({QRect(300, 100, 10, 10), QRect(10, 112, 10, 10), QRect(5, 130, 10, 10)}),
             (std::vector<int>{1, 0, 2}));
    // Tops 0 and 12 form one row, ordered by left edge 8 then 400; top 42 is 30 below 12 and
    // starts a new row despite its left edge 0.
    QCOMPARE(TabOrderByPosition({QRect(400, 12, 1, 1), QRect(8, 0, 1, 1), QRect(0, 42, 1, 1)}),
             (std::vector<int>{1, 0, 2}));
  }

  void members() {
    QVERIFY(IsSetMember(QStringLiteral("wang"), QStringLiteral("zhangli,wang,")));
    // Whole names between commas are compared, so li is not found inside zhangli.
    QVERIFY(!IsSetMember(QStringLiteral("li"), QStringLiteral("zhangli,")));
    QVERIFY(!IsSetMember(QStringLiteral(""), QStringLiteral("")));
    QCOMPARE(MemberListText({"a", "b"}, "c"), QStringLiteral("a,b,c,"));
    QCOMPARE(MemberListText({"a", "b"}, "a"), QStringLiteral("a,b,"));
    QCOMPARE(MemberListText({}, ""), QString());
  }

  void windowSize() {
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("v.ini")));
    const ModuleRecord rec = ModuleRecord::fromJson(Json{{"mjzb", "M1"}, {"mheight", 600}});
    QCOMPARE(ModuleWindowSize(rec, &ini), QSize(980, 600));
    ini.writeInteger(QStringLiteral("M1"), QStringLiteral("width"), 0);
    QCOMPARE(ModuleWindowSize(rec, &ini), QSize(980, 600));
    StoreModuleWindowSize(&ini, QStringLiteral("M1"), QSize(1200, 150));  // too small: not kept
    // Width 1200 is accepted in the next step, but here it is dropped along with the height: the
    // pair is stored whole or not at all.
    QCOMPARE(ModuleWindowSize(rec, &ini), QSize(980, 600));
    StoreModuleWindowSize(&ini, QStringLiteral("M1"), QSize(1200, 800));
    QCOMPARE(ModuleWindowSize(rec, &ini), QSize(1200, 800));
    // An id that would break the file gets a section of its own.
    QVERIFY(ModuleSection(QStringLiteral("a]b")) != QStringLiteral("a]b"));
    QVERIFY(IniFile::isSafeSectionName(ModuleSection(QStringLiteral("a]b"))));
  }

  void updateMobParams() {
    ModuleSave s;
    s.title = QStringLiteral(" 回访 ");
    s.members = QStringLiteral("a,");
    s.area = QSize(900, 700);
    s.layout = ModuleFieldLayout::fromText(QStringLiteral(R"({"f1":{"caption":"日期"}})"));
    const QStringList p = UpdateMobParams(QStringLiteral("M1"), s);
    QCOMPARE(p.first(), QStringLiteral("s=Xmoban.updatemob"));
    QVERIFY(p.contains(QStringLiteral("mtitle=回访")));
    QVERIFY(p.contains(QStringLiteral("gmheight=0")));
    QVERIFY(p.contains(QStringLiteral("mwidth=900")));
    QVERIFY(p.contains(QStringLiteral(R"(mjson={"f1":{"caption":"日期"}})")));
  }

  void printMasterData() {
    // The space goes from the key 单 价, but line breaks stay in the value, escaped as JSON,
    // including the one at the end.
    QCOMPARE(modprint::PrintMasterData({"日期", "单 价", "备注"}, {"2024-01-02", "3", "a\r\nb\r\n"}),
             QStringLiteral(R"([{"日期":"2024-01-02","单价":"3","备注":"a\r\nb\r\n"}])"));
    QCOMPARE(modprint::PrintMasterData({"a", "b"}, {"x"}), QStringLiteral(R"([{"a":"x","b":""}])"));
    bool threw = false;
    try {
      modprint::PrintMasterData({"单 价", "单价"}, {"1", "2"});
    } catch (const std::exception& e) {
      threw = QString::fromUtf8(e.what()).contains(QStringLiteral("单价"));
    }
    QVERIFY(threw);
  }
};

QTEST_GUILESS_MAIN(TstModuleLayout)
#include "tst_module_layout.moc"
