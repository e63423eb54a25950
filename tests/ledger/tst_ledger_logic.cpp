// The ledger forms' rules without a screen: the field list save, the entry
// editor's layout, header and replies, the category cache.
#include <QtTest>

#include "category_panel.h"
#include "ledger_logic.h"
#include "title_item.h"
#include "u_data.h"

namespace {
// One row of the field grid with its cells as text, width included. Tests vary the cells that
// steer the save; visible "1" and isheji "0" are fixed.
FieldGridRow Row(const QString& oldname, const QString& title, const QString& name = QString(),
                 const QString& width = "100") {
  FieldGridRow r;
  r.oldname = oldname;
  r.title = title;
  r.name = name;
  r.visible = "1";
  r.width = width;
  r.isheji = "0";
  return r;
}
}  // namespace

// The functions are called directly with JSON and texts, without page or service. What carries
// over between tests is global: the fields of sysmain and the category cache, so a test sets the
// ones it depends on before it reads them.
class TestLedgerLogic : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Created only when there is none yet, and kept until the process ends, since the tests below
    // write its fields directly.
    if (!sysmain) sysmain = new Tsysmain;
  }

  void saveMakesTitlesUnique() {
    std::vector<FieldGridRow> rows{Row("a", "Tx", "f2"),     Row("b", "tx", "f4"), Row("c", "TX", "f5"),
                                   Row("", "dropped", "f6"), Row("d", "", ""),     Row("e", "字段5", "f7", "abc")};
    const Json list = BuildLedgerTitles(rows);
    // Six rows go in and five come out: the fourth has a title but an empty oldname, and that
    // leaves it out.
    QCOMPARE(list.size(), size_t(5));
    QCOMPARE(list[0]["title"], Json("Tx"));
    QCOMPARE(list[1]["title"], Json("tx2"));
    // Titles are compared without regard to case. "TX" clashes with "Tx", and "TX2" would clash
    // with the "tx2" just made, so the third becomes "TX3".
    QCOMPARE(list[2]["title"], Json("TX3"));
    // The dropped row keeps the later rows' numbers: row 5 defaults.
    QCOMPARE(list[3]["title"], Json("字段5"));
    QCOMPARE(list[3]["name"], Json("f5"));
    // A later title equal to an earlier default is made unique as well.
    QCOMPARE(list[4]["title"], Json("字段52"));
    // The width cell held "abc"; text that is no number falls back to 120.
    QCOMPARE(list[4]["width"], Json(120));
    // The rows are changed in place, so the caller's grid can show the titles that were really
    // saved.
    QCOMPARE(rows[1].title, QString("tx2"));
    QCOMPARE(rows[2].title, QString("TX3"));
    QCOMPARE(rows[4].title, QString());  // an empty title cell stays empty
    QStringList keys;
    for (auto it = list[0].begin(); it != list[0].end(); ++it) keys << toQ(it.key());
    // The order of the keys is compared as well, so Json must keep them as inserted.
    QCOMPARE(keys, QStringList({"title", "name", "visible", "width", "isheji", "oldname"}));
  }

  void gridSetup() {
    // Three cases are kept apart: no settings at all give no rows, settings without a title list
    // give 14 rows to fill in, and a title list that is not an array is reported through ok.
    QCOMPARE(LedgerFieldGridOf(Json()).dataRows, 0);
    QCOMPARE(LedgerFieldGridOf(Json{{"tongjijzb", Json::array()}}).dataRows, 14);
    const LedgerFieldGrid bad = LedgerFieldGridOf(Json{{"jzbtitles", "x"}});
    QVERIFY(!bad.ok);
    // An item may lack cells; visible, width and isheji then get "1", "120" and "0".
    const LedgerFieldGrid g = LedgerFieldGridOf(Json{{"jzbtitles", Json::array({Json{{"name", "f2"}}})}});
    QCOMPARE(g.dataRows, 1);
    QCOMPARE(g.rows[0].visible, QString("1"));
    QCOMPARE(g.rows[0].width, QString("120"));
    QCOMPARE(g.rows[0].isheji, QString("0"));
  }

  void applyKeepsStatistics() {
    sysmain->fjzbset = Json{{"tongjijzb", Json::array({Json{{"title", "t"}}})}, {"jzbtitles", Json::array()}};
    // The book's fjzb equals curfjzb, and the new settings are then written into the book too.
    // There they are kept as JSON text, which is why the check below parses them.
    sysmain->jzbbook = Json{{"fjzb", "sys"}};
    sysmain->curfjzb = "sys";
    ApplyLedgerTitles(Json::array({TitleItem("f2", "单位")}));
    QCOMPARE(sysmain->fjzbset["tongjijzb"].size(), size_t(1));
    QCOMPARE(sysmain->fjzbset.begin().key(), std::string("tongjijzb"));  // the list goes to the end
    QCOMPARE(Json::parse(sysmain->jzbbook["fjzbset"].get<std::string>()), sysmain->fjzbset);
  }

  // Two levels have to agree: ret, then the code inside data. A failed ret shows the outer msg, or
  // a network text if there is none, while a success shows a fixed text and not the one from the
  // reply.
  void configReplies_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("msg");
    QTest::newRow("not json") << "oops" << false << "服务器响应格式错误";
    QTest::newRow("ret 404") << R"({"ret":404,"msg":"断网了","data":""})" << false << "断网了";
    QTest::newRow("ret no msg") << R"({"ret":500,"data":{}})" << false << "网络异常，请稍后再试";
    QTest::newRow("code") << R"({"ret":200,"msg":"","data":{"code":"500"}})" << false << "保存失败";
    QTest::newRow("ok") << R"({"ret":200,"msg":"","data":{"code":"200","msg":""}})" << true
                        << "设置成功，重新进入该账套生效";
  }
  void configReplies() {
    QFETCH(QString, reply);
    QFETCH(bool, ok);
    QFETCH(QString, msg);
    const ReplyVerdict v = ReadConfigSaved(reply);
    QCOMPARE(v.ok, ok);
    QCOMPARE(v.msg, msg);
  }

  // Both delete pages (entries and receipts) read their reply here.
  void deleteReplies_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("msg");  // empty: deleted
    QTest::newRow("deleted") << R"({"ret":200,"data":{"code":"200","msg":"delok"}})"
                             << "";
    QTest::newRow("refused") << R"({"ret":200,"data":{"code":"403","msg":"无权删除"}})"
                             << "删除失败：无权删除";
    QTest::newRow("refused no msg") << R"({"ret":200,"data":{"code":"500"}})"
                                    << "删除失败：未知错误";
    // The reason comes from data.msg, not from the outer msg: the text shown is 记录已锁定 and not 忙. A
    // code of "200" alone does not make it a success either.
    QTest::newRow("ret reads data") << R"({"ret":500,"msg":"忙","data":{"code":"200","msg":"记录已锁定"}})"
                                    << "删除失败：记录已锁定";
    // The data object is empty, so the outcome is the unknown error; the outer msg is not used as
    // a substitute, unlike in ReadConfigSaved.
    QTest::newRow("1001") << R"({"ret": 404,"data": {},"msg": "你的网络可能开小差了，请检查一下网络是否稳定1001"})"
                          << "删除失败：未知错误";
    QTest::newRow("no data") << R"({"ret":200})"
                             << "删除失败：未知错误";
    QTest::newRow("not json") << "oops"
                              << "删除失败：未知错误";
  }
  void deleteReplies() {
    QFETCH(QString, reply);
    QFETCH(QString, msg);
    QCOMPARE(DeleteFailure(reply), msg);
  }

  void layoutGeometry() {
    // Four places result: the type selector, f1, f2 and f3. f4 is marked not visible and f21 has
    // no input in the editor.
    const Json cfg{{"jzbtitles", Json::array({TitleItem("f1", "日期"), TitleItem("f2", "单位"), TitleItem("f3", "金额"),
                                              TitleItem("f4", "账户", false), TitleItem("f21", "无输入")})}};
    const InputLayout l = LayoutInputs(BuildInputSlots(cfg), 30);
    QCOMPARE(int(l.places.size()), 4);
    // Two places share a row, so four fill two rows. Each row takes 52 pixels: inputs start at y
    // 20 in the first and at 20 + 52 = 72 in the second.
    QCOMPARE(l.rows, 2);
    QCOMPARE(l.height, 52 * 2 + 338);
    QCOMPARE(l.places[0].name, QString());  // the type selector
    QCOMPARE(l.places[1].name, QString("f1"));
    QCOMPARE(l.places[1].label, QRect(500, 24, 100, 30));
    QCOMPARE(l.places[1].input.topLeft(), QPoint(610, 20));
    QCOMPARE(l.places[2].input.topLeft(), QPoint(130, 72));
    QCOMPARE(l.places[3].tab, 3);
    // Even an empty list counts as one row, so the height never falls below that of a single row.
    QCOMPARE(LayoutInputs({}, 30).rows, 1);
    QCOMPARE(SlotTitle(BuildInputSlots(cfg), "f2"), QString("单位"));
    // f9 is not in the settings; the field name itself then serves as title.
    QCOMPARE(SlotTitle(BuildInputSlots(cfg), "f9"), QString("f9"));
  }

  void headerData_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("sent");
    QTest::newRow("expense") << "支出"
                             << "12.5"
                             << "-12.5";
    QTest::newRow("income") << "收入"
                            << "12.5"
                            << "12.5";
    // The minus is put in front of the amount as text, without calculating, so "0" is sent as
    // "-0". The amount is therefore expected without a sign of its own.
    QTest::newRow("expense zero") << "支出"
                                  << "0"
                                  << "-0";
  }
  void headerData() {
    QFETCH(QString, type);
    QFETCH(QString, amount);
    QFETCH(QString, sent);
    // Only three fields are filled, yet the header has 20 keys in a fixed order, with f28 first
    // and f27, the type, last. Fields without a value still get their key.
    QMap<QString, QString> v{{"f3", amount}, {"f2", "甲"}, {"f10", "hidden"}};
    const Json h = LedgerHeaderData(v, type);
    QCOMPARE(toQ(h["f3"].get<std::string>()), sent);
    QCOMPARE(toQ(h["f27"].get<std::string>()), type);
    QCOMPARE(h["f10"], Json("hidden"));
    QStringList keys;
    for (auto it = h.begin(); it != h.end(); ++it) keys << toQ(it.key());
    QCOMPARE(keys.mid(0, 5), QStringList({"f28", "f1", "f2", "f3", "f4"}));
    QCOMPARE(keys.size(), 20);
    QCOMPARE(keys.last(), QString("f27"));
  }

  void saveParams() {
    sysmain->curfjzb = "sys";
    sysmain->sname = "显示名";
    // The key K1 is handed over here too, but a new entry must not send it.
    QStringList p = LedgerSaveParams(Json::object(), false, false, "K1");
    QVERIFY(p.contains("s=Xdanf.daninsert"));
    // This searches the joined text, so a parameter whose name merely ends in "id" would fail it
    // as well.
    QVERIFY(!p.join('\n').contains("id="));
    QCOMPARE(p.mid(0, 3), QStringList({"fjzb=sys", "fname=显示名", "isprint=no"}));
    p = LedgerSaveParams(Json::object(), true, true, "K1");
    QVERIFY(p.contains("s=Xdanf.danupdate"));
    QVERIFY(p.contains("id=K1"));
    QVERIFY(p.contains("isprint=yes"));
  }

  void entryReplies_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("msg");
    QTest::newRow("not json") << "x" << false << "保存失败：无法解析响应数据";
    // A wrong ret is reported by its number and the reply's msg is ignored, unlike in
    // ReadConfigSaved, which shows that msg.
    QTest::newRow("ret 404") << R"({"ret":404,"msg":"m","data":""})" << false << "保存失败：服务器返回错误码 404";
    QTest::newRow("no data") << R"({"ret":200,"msg":""})" << false << "保存失败：响应数据格式错误";
    // The code has to be the text "200"; the number 200 counts as a refusal, and data.msg is shown
    // as its reason.
    QTest::newRow("code number") << R"({"ret":200,"data":{"code":200,"msg":"m"}})" << false << "保存失败：m";
    QTest::newRow("refused") << R"({"ret":200,"data":{"code":"500","msg":"不行"}})" << false << "保存失败：不行";
    QTest::newRow("ok") << R"({"ret":200,"data":{"code":"200","msg":"addok","id":"7"}})" << true << "保存成功";
  }
  void entryReplies() {
    QFETCH(QString, reply);
    QFETCH(bool, ok);
    QFETCH(QString, msg);
    const EntryVerdict v = ReadEntrySaved(reply);
    QCOMPARE(v.ok, ok);
    QCOMPARE(v.msg, msg);
    // The id is promised on success only, so failed replies are not checked for one.
    if (ok) QCOMPARE(v.id, QString("7"));
  }

  void printMaster() {
    const Json cfg{{"jzbtitles", Json::array({TitleItem("f2", "单位"), TitleItem("f3", "金额"), TitleItem("f4", "单位"),
                                              TitleItem("f5", "经手", false), TitleItem("f21", "摘要")})}};
    // The result is keyed by title, not by field name. f2 and f4 are both titled 单位, and the first
    // keeps the place, so 乙 is dropped. f5 is not visible and f21 has no value, so neither
    // appears.
    const Json m = PrintMasterData(cfg, {{"f2", "甲"}, {"f3", "5"}, {"f4", "乙"}, {"f5", "丙"}});
    QCOMPARE(m, (Json{{"单位", "甲"}, {"金额", "5"}}));
    QVERIFY(PrintMasterData(Json(), {}).empty());
  }

  void categoryCache() {
    // The cache is global, so it is emptied first; from here on each step builds on what the one
    // before left in it.
    fenleijson = Json();
    QVERIFY(!LoadCategoriesReply("no"));
    // Bad items do not fail the load. The item with an empty ftype and the bare string "junk" are
    // passed over, and the rest is kept.
    QVERIFY(LoadCategoriesReply(R"({"ret":200,"data":{"code":"200","list":[
      {"id":"1","fname":"xxAbCx","ftype":"f4"},{"id":"2","fname":"现金","ftype":"f4"},
      {"id":"3","fname":"skip","ftype":""},"junk",{"id":"4","fname":"","ftype":"f4"},
      {"id":"5","fname":"张三","ftype":"f5"}]}})"));
    QCOMPARE(FilterCategories("f4", "").size(), 2);  // empty texts are not offered
    // The search text is trimmed and matched anywhere in the name without regard to case, so " abc
    // " finds xxAbCx.
    QCOMPARE(FilterCategories("f4", " abc ").size(), 1);
    QCOMPARE(FilterCategories("f4", "现").at(0).xid, QString("2"));
    QCOMPARE(FilterCategories("f6", "").size(), 0);
    // Without "list" the texts loaded before stay.
    QVERIFY(LoadCategoriesReply(R"({"ret":200,"data":{"code":"200"}})"));
    QCOMPARE(FilterCategories("f5", "").size(), 1);
    CacheAddCategory("f5", {"9", "李四"});
    QCOMPARE(FilterCategories("f5", "").size(), 2);
    QCOMPARE(FilterCategories("f4", "李").size(), 0);
    CacheRemoveCategory("f5", "5");
    QCOMPARE(FilterCategories("f5", "").at(0).fname, QString("李四"));
    // A refused reply must leave the cache alone even though it brings an empty list; 李四 is still
    // there afterwards.
    QVERIFY(!LoadCategoriesReply(R"({"ret":200,"data":{"code":"500","list":[]}})"));
    QCOMPARE(FilterCategories("f5", "").size(), 1);
  }

  void categoryReplies_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("msg");
    QTest::newRow("not json") << "x" << false << "添加失败：无法解析响应数据";
    // Here ret is the text "200" and is refused: ret has to be a number, while code has to be
    // text.
    QTest::newRow("ret text") << R"({"ret":"200","data":{"code":"200","xstatus":"del"}})" << false
                              << "添加失败：未知错误";
    QTest::newRow("code") << R"({"ret":200,"data":{"code":"500"}})" << false << "添加失败：操作失败";
    // An added category needs id, fname and ftype to enter the cache, and fname is missing here.
    // The "del" reply below passes without these three.
    QTest::newRow("incomplete") << R"({"ret":200,"data":{"code":"200","xstatus":"add","id":"1","ftype":"f4"}})" << false
                                << "添加失败：返回数据不完整";
    QTest::newRow("add") << R"({"ret":200,"data":{"code":"200","xstatus":"add","id":"1","fname":"a","ftype":"f4"}})"
                         << true << "";
    QTest::newRow("del") << R"({"ret":200,"data":{"code":"200","xstatus":"del"}})" << true << "";
  }
  void categoryReplies() {
    QFETCH(QString, reply);
    QFETCH(bool, ok);
    QFETCH(QString, msg);
    // With true the failure texts speak of adding. The flag is not compared with xstatus, so a
    // "del" reply is accepted as well.
    const CategoryChange c = ReadCategoryChange(reply, true);
    QCOMPARE(c.ok, ok);
    QCOMPARE(c.msg, msg);
  }
};

QTEST_MAIN(TestLedgerLogic)
#include "tst_ledger_logic.moc"
