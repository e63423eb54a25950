// The print templates a new book starts with: a real page for the first
// print of every note and entry kind, built from the book's own field
// titles (the print data names its members by those titles).
#include "book_defaults.h"

#include <algorithm>
#include <string>

namespace {

const char* const kBodyFont = "宋体,10,0,134,0,0,0,0,";
const char* const kHeadFont = "黑体,10,0,134,1,0,0,0,";
const char* const kTitleFont = "黑体,18,0,134,1,0,0,0,";

// Millimetres inside the page margins, as the template stores positions.
struct Box {
  double left, top, width, height;
};

constexpr double kRuleWidth = 0.26;

Json ItemBase(int kind, const Box& b, const char* font, int alignment, bool border) {
  Json o = Json::object();
  o["v_itemtype"] = kind;
  o["v_itemvisable"] = 1;
  o["v_TextFont"] = font;
  o["v_Alignment"] = alignment;
  o["v_ShowBorder"] = border ? 1 : 0;
  o["v_CMBBorderOther"] = 0;
  o["v_BorderWidth"] = kRuleWidth;
  o["v_BorderColor"] = 0;
  o["v_BackColor"] = 16777215;
  o["v_Transparent"] = 1;
  o["v_WordWrap"] = 0;
  o["v_Left"] = b.left;
  o["v_Top"] = b.top;
  o["v_Width"] = b.width;
  o["v_Height"] = b.height;
  o["v_Angle"] = 0;
  return o;
}

// Ruled cells reach one line width into their right and lower neighbours,
// so neighbouring frames share one rule instead of drawing two.
Box Ruled(Box b) { return {b.left, b.top, b.width + kRuleWidth, b.height + kRuleWidth}; }

// source 0 a fixed caption, 1 a field of the master record, 2 its sum.
Json Text(const Box& b, int source, const std::string& caption, const std::string& field, const char* font = kBodyFont,
          int alignment = 1, bool border = false, int sumType = 0) {
  Json o = ItemBase(1, b, font, alignment, border);
  o["v_textDataSource"] = source;
  o["v_textCaption"] = caption;
  o["v_textTable"] = source == 0 ? "" : "主表";
  o["v_textField"] = field;
  o["v_textdisplaymode"] = 0;
  o["v_textSumtype"] = sumType;
  return o;
}

Json Scene(double width, double height, bool landscape, bool zones, double header, double footer) {
  Json s = Json::object();
  s["v_Orientation"] = landscape ? 1 : 0;
  s["v_PageWidth"] = width;
  s["v_PageHeight"] = height;
  s["v_LeftMargin"] = 10;
  s["v_RightMargin"] = 10;
  s["v_TopMargin"] = 10;
  s["v_BottomMargin"] = 10;
  s["v_LbWidth"] = width;
  s["v_LbHeight"] = height;
  s["v_LbLandscape"] = 0;
  s["v_Lbportrait"] = 0;
  s["v_LbRowCount"] = 1;
  s["v_LbColCount"] = 1;
  s["v_zoneEnabled"] = zones ? 1 : 0;
  s["v_zoneHeaderHeight"] = header;
  s["v_zoneFooterHeight"] = footer;
  return s;
}

std::string Str(const Json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool Visible(const Json& o) {
  auto it = o.find("visible");
  return it == o.end() || (it->is_boolean() && it->get<bool>());
}

// Visible titles of a field list, leaving out the slots in skip.
std::vector<std::string> VisibleTitles(const Json& titles, std::initializer_list<const char*> skip) {
  std::vector<std::string> out;
  if (!titles.is_array()) return out;
  for (const Json& t : titles) {
    if (!t.is_object() || !Visible(t)) continue;
    const std::string name = Str(t, "name"), title = Str(t, "title");
    if (title.empty() || std::any_of(skip.begin(), skip.end(), [&](const char* s) { return name == s; })) continue;
    out.push_back(title);
  }
  return out;
}

std::string TitleOf(const Json& titles, const char* name, const char* fallback) {
  if (titles.is_array())
    for (const Json& t : titles)
      if (t.is_object() && Str(t, "name") == name && !Str(t, "title").empty()) return Str(t, "title");
  return fallback;
}

// Caption width for a title: about one 10-point ideograph per 3.6 mm.
double LabelWidth(const std::string& title) {
  size_t chars = 0;
  for (unsigned char c : title)
    if ((c & 0xC0) != 0x80) ++chars;
  return std::clamp(3.6 * static_cast<double>(chars + 1) + 2, 16.0, 32.0);
}

double Round1(double v) { return static_cast<double>(static_cast<long long>(v * 10 + 0.5)) / 10; }

// "caption：" + value pairs, two to a line, from top down.
double FieldPairs(Json& items, const std::vector<std::string>& titles, double top, double rowHeight, double width,
                  bool ruled) {
  const double half = width / 2;
  for (size_t i = 0; i < titles.size(); ++i) {
    const double left = (i % 2) * half;
    const double y = top + static_cast<double>(i / 2) * rowHeight;
    const double lw = ruled ? 28 : LabelWidth(titles[i]);
    const Box label{left, y, lw, rowHeight}, value{left + lw, y, half - lw, rowHeight};
    items.push_back(
        Text(ruled ? Ruled(label) : label, 0, titles[i] + (ruled ? "" : "："), "", kBodyFont, ruled ? 4 : 1, ruled));
    items.push_back(Text(ruled ? Ruled(value) : value, 1, "", titles[i], kBodyFont, 1, ruled));
  }
  return top + static_cast<double>((titles.size() + 1) / 2) * rowHeight;
}

Json Root(const char* name, Json scene, Json items) {
  Json root = Json::object();
  root["v_module"] = "F";
  root["v_name"] = name;
  root["dravo_scene"] = std::move(scene);
  root["dravo_item"] = std::move(items);
  return root;
}

}  // namespace

Json DefaultNoteTemplate(const Json& stockConfig, bool outbound) {
  const char* listKey = outbound ? "cktitles" : "rktitles";
  const Json empty = Json::array();
  const Json& header = stockConfig.contains(listKey) ? stockConfig[listKey] : empty;
  const Json& rows = stockConfig.contains("stitles") ? stockConfig["stitles"] : empty;
  const double W = 190;  // A4 less 10 mm margins
  Json items = Json::array();
  items.push_back(Text({0, 3, W, 12}, 0, outbound ? "出库单" : "入库单", "", kTitleFont, 4));
  // The total stands under the table, in figures and in capitals.
  std::vector<std::string> fields = VisibleTitles(header, {"f3"});
  if (outbound) fields.push_back("历史欠款");
  const double headerBottom = FieldPairs(items, fields, 18, 7, W, false);
  const double zoneHeader = std::max(40.0, headerBottom + 3);

  // The detail table: "序号" and every visible column of the rows, widths
  // in the book's proportions.
  Json cols = Json::array();
  auto column = [&](const std::string& field, double width, int align, int precision, bool sum) {
    Json c = Json::object();
    c["v_field"] = field;
    c["v_caption"] = field;
    c["v_width"] = width;
    c["v_headAlign"] = 4;
    c["v_dataAlign"] = align;
    c["v_precision"] = precision;
    c["v_sum"] = sum ? 1 : 0;
    cols.push_back(std::move(c));
  };
  struct Col {
    std::string title, name;
    double px;
    bool sum;
  };
  std::vector<Col> shown;
  double px = 0;
  if (rows.is_array())
    for (const Json& t : rows) {
      if (!t.is_object() || !Visible(t) || Str(t, "title").empty()) continue;
      const double w = t.contains("width") && t["width"].is_number() ? std::max(40.0, t["width"].get<double>()) : 100;
      const bool sum = t.contains("isheji") && t["isheji"].is_boolean() && t["isheji"].get<bool>();
      shown.push_back({Str(t, "title"), Str(t, "name"), w, sum});
      px += w;
    }
  const double numberWidth = 12;
  column("序号", numberWidth, 4, -1, false);
  double used = numberWidth;
  std::string amountCaption;
  for (size_t i = 0; i < shown.size(); ++i) {
    const Col& c = shown[i];
    // The last column takes what rounding left over.
    const double w = i + 1 == shown.size() ? Round1(W - used) : Round1((W - numberWidth) * c.px / px);
    used += w;
    const bool money = c.name == "txt5" || c.name == "txt6";
    const bool number = money || c.name == "txt4";
    column(c.title, w, number ? 7 : (c.name == "txt3" ? 4 : 1), money ? 2 : -1, c.sum);
    if (c.name == "txt6") amountCaption = c.title;
  }
  if (amountCaption.empty()) amountCaption = TitleOf(rows, "txt6", "金额");
  Json table = ItemBase(2, {0, zoneHeader + 2, W, 150}, kBodyFont, 1, true);
  table["v_gridTable"] = "明细表";
  table["v_gridRowCount"] = 10;
  table["v_gridColCount"] = static_cast<int>(cols.size());
  table["v_gridAutoCalcRows"] = 1;
  table["v_gridDetailRowHeight"] = 8;
  table["v_gridShowHead"] = 1;
  table["v_gridHeadFont"] = kHeadFont;
  table["v_gridFullnull"] = 0;
  table["v_gridShowSum"] = 1;
  table["v_gridSumText"] = "本页小计";
  table["v_gridShowTotal"] = 1;
  table["v_gridTotalText"] = "合计";
  table["v_Showdaxie"] = 1;
  table["v_daxieText"] = amountCaption;
  table["v_gridSumCol"] = 2;
  table["v_gridHeadRow"] = 1;
  table["v_gridHeadheight"] = 9;
  table["dravo_gridcol"] = std::move(cols);
  items.push_back(std::move(table));

  // The footer zone: signatures and the page number, below the table on
  // the last page.
  const double pageH = 297, footer = 30, footerTop = pageH - footer;
  items.push_back(Text({0, footerTop + 2, 63, 7}, 0, "制单人：", ""));
  items.push_back(Text({63, footerTop + 2, 63, 7}, 0, outbound ? "客户签收：" : "仓库签收：", ""));
  items.push_back(Text({126, footerTop + 2, 64, 7}, 0, "第%p页/共%P页", "", kBodyFont, 7));
  return Root(outbound ? "出库单" : "入库单", Scene(210, 297, false, true, zoneHeader, footer), std::move(items));
}

Json DefaultEntryTemplate(const Json& ledgerConfig, bool income, bool receipt) {
  const Json empty = Json::array();
  const Json& titles = ledgerConfig.contains("jzbtitles") ? ledgerConfig["jzbtitles"] : empty;
  // A5 turned: 210 × 148 mm as printed, 190 × 128 inside the margins.
  const double W = 190;
  Json items = Json::array();
  const char* name = receipt ? (income ? "收款单" : "付款单") : (income ? "收入单" : "支出单");
  items.push_back(Text({0, 2, W, 11}, 0, name, "", kTitleFont, 4));
  // Slots the entry form has no input for are not in the print data.
  std::vector<std::string> fields =
      VisibleTitles(titles, {"f3", "f10", "f11", "f12", "f13", "f14", "f15", "f16", "f17", "f18", "f27"});
  double y = FieldPairs(items, fields, 16, 9, W, true);
  const std::string amount = TitleOf(titles, "f3", "金额");
  items.push_back(Text(Ruled({0, y, 28, 9}), 0, amount, "", kBodyFont, 4, true));
  items.push_back(Text(Ruled({28, y, 67, 9}), 1, "", amount, kBodyFont, 1, true));
  items.push_back(Text(Ruled({95, y, 28, 9}), 0, "大写", "", kBodyFont, 4, true));
  items.push_back(Text(Ruled({123, y, 67, 9}), 2, "", amount, kBodyFont, 1, true, 1));
  y += 9;
  items.push_back(Text({0, y + 4, 63, 7}, 0, "制单人：", ""));
  items.push_back(Text({63, y + 4, 63, 7}, 0, income ? "交款人：" : (receipt ? "收款人：" : "领款人："), ""));
  Json date = Text({126, y + 4, 64, 7}, 0, "", "", kBodyFont, 7);
  date["v_textDataSource"] = 4;  // the print date
  date["v_textFormat"] = "YYYY-MM-DD";
  items.push_back(std::move(date));
  return Root(name, Scene(148, 210, true, false, 40, 30), std::move(items));
}
