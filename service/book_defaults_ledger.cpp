/*
 * Builds the field titles a new ledger book starts with. Each slot becomes one record in the
 * "jzbtitles" array, and the print template code later picks slots by "name" and prints captions
 * from "title", keeping the array's order.
 */
#include "book_defaults.h"

namespace {

Json titleItem(const char* title, const char* name, bool visible, int width, bool isheji) {
  Json item = Json::object();
  item["title"] = title;
  item["name"] = name;
  item["visible"] = visible;
  item["width"] = width;
  item["isheji"] = isheji;
  // Starts equal to the title, so both hold the same text in a new book.
  item["oldname"] = title;
  return item;
}

}  // namespace

// The nineteen slots a ledger entry has: number, date, counterpart,
// amount and the free fields; f10-f18 start hidden.
Json DefaultLedgerBookConfig() {
  Json titles = Json::array();
  titles.push_back(titleItem("单号", "f28", true, 140, false));
  titles.push_back(titleItem("日期", "f1", true, 100, false));
  titles.push_back(titleItem("往来单位", "f2", true, 160, false));
  // DefaultEntryTemplate looks for the amount under "f3" and prints it in a row of its own.
  titles.push_back(titleItem("金额", "f3", true, 120, true));
  titles.push_back(titleItem("账户", "f4", true, 120, false));
  titles.push_back(titleItem("经手人", "f5", true, 100, false));
  titles.push_back(titleItem("分类", "f6", true, 100, false));
  titles.push_back(titleItem("备用1", "f7", true, 100, false));
  titles.push_back(titleItem("备用2", "f8", true, 100, false));
  titles.push_back(titleItem("备注", "f9", true, 160, false));
  for (int n = 10; n <= 18; ++n) {
    const std::string title = "字段" + std::to_string(n);
    const std::string name = "f" + std::to_string(n);
    // The strings outlive the call, and the JSON stores its own copies.
    titles.push_back(titleItem(title.c_str(), name.c_str(), false, 120, false));
  }
  Json config = Json::object();
  config["jzbtitles"] = std::move(titles);
  config["tongjijzb"] = Json::array();
  return config;
}
