/*
 * Builds the default configuration of a stock book as one Json object, entirely from literals,
 * with no input or shared state. Column rows go through a common builder that turns them into Json
 * arrays in the order given: one list for product lines and two for note headers, which differ
 * only in the title of the counterpart column. Two further arrays describe statistics tabs, whose
 * grouping strings pair a label with a field key.
 */
#include "book_defaults.h"

namespace {

struct Slot {
  const char* name;
  const char* title;
  bool visible;
  int width;
  bool isheji;
};

// Array order is the order of items. Each title is written twice, as title and as oldname, so both
// start out equal.
Json TitleList(std::initializer_list<Slot> items, bool product) {
  Json arr = Json::array();
  for (const Slot& s : items) {
    Json o = Json::object();
    o["title"] = s.title;
    o["name"] = s.name;
    o["visible"] = s.visible;
    o["width"] = s.width;
    o["isheji"] = s.isheji;
    o["oldname"] = s.title;
    // Only product lists get iskucun, and there it is true for txt1 alone; header entries lack the
    // member altogether.
    if (product) o["iskucun"] = std::string(s.name) == "txt1";
    arr.push_back(std::move(o));
  }
  return arr;
}

// The note header of one kind; f2 is the counterpart and names the company.
Json HeaderList(const char* company) {
  // Field numbers do not follow display order: f28 stands fourth and f4 last. The eight visible
  // columns come first, then seven hidden ones with placeholder titles.
  return TitleList({{"f1", "日期", true, 110, false},
                    {"f2", company, true, 200, false},
                    {"f3", "金额", true, 100, true},
                    {"f28", "单号", true, 160, false},
                    {"f5", "联系人", true, 100, false},
                    {"f7", "电话", true, 120, false},
                    {"f9", "地址", true, 200, false},
                    {"f11", "备注", true, 160, false},
                    {"f6", "字段5", false, 120, false},
                    {"f8", "字段6", false, 120, false},
                    {"f10", "字段7", false, 120, false},
                    {"f12", "字段8", false, 120, false},
                    {"f13", "字段9", false, 120, false},
                    {"f14", "字段10", false, 120, false},
                    {"f4", "字段11", false, 120, false}},
                   false);
}

// groups is an array even though it holds a single entry here.
Json StatTab(const char* title, const char* group) { return Json{{"title", title}, {"groups", Json::array({group})}}; }

}  // namespace

Json DefaultStockBookConfig() {
  Json cfg = Json::object();
  cfg["stitles"] = TitleList({{"txt1", "商品名称", true, 200, false},
                              {"txt2", "规格", true, 120, false},
                              {"txt3", "单位", true, 80, false},
                              {"txt4", "数量", true, 100, true},
                              {"txt5", "单价", true, 100, false},
                              {"txt6", "金额", true, 110, true},
                              {"txt7", "备注", true, 160, false},
                              {"txt8", "字段8", false, 120, false},
                              {"txt9", "字段9", false, 120, false},
                              {"txt10", "字段10", false, 120, false},
                              {"txt11", "字段11", false, 120, false},
                              {"txt12", "字段12", false, 120, false},
                              {"txt13", "字段13", false, 120, false},
                              {"txt14", "字段14", false, 120, false},
                              {"txt15", "字段15", false, 120, false},
                              {"txt16", "字段16", false, 120, false},
                              {"txt17", "字段17", false, 120, false}},
                             true);
  cfg["cktitles"] = HeaderList("客户名称");
  cfg["rktitles"] = HeaderList("供应商名称");
  // The two statistics arrays differ only in the title of the second tab; both group it by scom.
  cfg["tongjick"] = Json::array({StatTab("按商品统计", "商品名称-txt1"), StatTab("按客户统计", "往来单位-scom")});
  cfg["tongjirk"] = Json::array({StatTab("按商品统计", "商品名称-txt1"), StatTab("按供应商统计", "往来单位-scom")});
  return cfg;
}
