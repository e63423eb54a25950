// Xzhangtao.mobupdate: a book's configuration and print templates.
//
// Any member of a book may post them, so what is stored is checked for
// the shape every page of every member reads back: a configuration keeps
// each list it had, its field lists name slots of the fixed sets only, and
// a template is a template object.
#include <QSqlQuery>

#include "accounts.h"
#include "api.h"
#include "input_bounds.h"
#include "stock_books.h"

namespace {

// Both ends are included, so Numbered("f", 1, 14) gives f1 to f14; a first above last gives an
// empty list.
QStringList Numbered(const QString& prefix, int first, int last) {
  QStringList l;
  for (int i = first; i <= last; ++i) l << prefix + QString::number(i);
  return l;
}

// One list a configuration may hold. The flag picks which item checks CheckList runs; names is
// consulted only for field lists, so the statistics lists leave it empty.
struct ListShape {
  const char* key;
  bool fieldList;     // FieldTitleList; else StatTabList
  QStringList names;  // the slots a field list may name
};

// The lists of a stock ("fkuset") or ledger ("fjzbset") configuration.
const std::vector<ListShape>& ConfigLists(const QString& slot) {
  // Both note kinds share this set, f1 to f14 plus f28. It must stand before stock, whose
  // initializer copies it on the first call.
  static const QStringList header = Numbered(QStringLiteral("f"), 1, 14) << QStringLiteral("f28");
  static const std::vector<ListShape> stock{{"stitles", true, Numbered(QStringLiteral("txt"), 1, 18)},
                                            {"cktitles", true, header},
                                            {"rktitles", true, header},
                                            {"tongjick", false, {}},
                                            {"tongjirk", false, {}}};
  static const std::vector<ListShape> ledger{
      {"jzbtitles", true, Numbered(QStringLiteral("f"), 1, 18) << QStringLiteral("f28")}, {"tongjijzb", false, {}}};
  // An empty result is also a signal: mobUpdate takes a slot without lists to be a print template.
  static const std::vector<ListShape> none;
  if (slot == QLatin1String("fkuset")) return stock;
  if (slot == QLatin1String("fjzbset")) return ledger;
  return none;
}

// The limit is inclusive: 100 items pass, 101 are refused.
constexpr size_t kMaxListItems = 100;

[[noreturn]] void Refuse(const QString& msg) { throw ApiError(msg, QStringLiteral("400")); }

// An absent member passes, so every member checked here is optional; only a present one of the
// wrong type is refused. The test is handed in as a pointer to a Json member function, which lets
// one helper serve strings, booleans, numbers and arrays.
void RequireType(const Json& item, const char* member, bool (Json::*is)() const noexcept, const QString& where) {
  auto it = item.find(member);
  if (it != item.end() && !((*it).*is)()) Refuse(where + QStringLiteral("的%1类型不正确").arg(QLatin1String(member)));
}

void CheckList(const Json& list, const ListShape& shape) {
  const QString name = QLatin1String(shape.key);
  if (!list.is_array()) Refuse(QStringLiteral("配置的%1必须是数组").arg(name));
  if (list.size() > kMaxListItems) Refuse(QStringLiteral("配置的%1项目过多").arg(name));
  int n = 0;
  for (const Json& item : list) {
    // Positions in messages count from one, so the item at index 0 is reported as 第1项.
    const QString where = QStringLiteral("配置的%1第%2项").arg(name).arg(++n);
    if (!item.is_object()) Refuse(where + QStringLiteral("必须是对象"));
    RequireType(item, "title", &Json::is_string, where);
    if (shape.fieldList) {
      RequireType(item, "name", &Json::is_string, where);
      RequireType(item, "oldname", &Json::is_string, where);
      RequireType(item, "visible", &Json::is_boolean, where);
      RequireType(item, "isheji", &Json::is_boolean, where);
      RequireType(item, "iskucun", &Json::is_boolean, where);
      RequireType(item, "width", &Json::is_number, where);
      // The type check above has already refused a name that is not a string, so
      // get<std::string>() cannot throw here. An item without a name is accepted.
      if (item.contains("name") && !shape.names.contains(toQ(item["name"].get<std::string>())))
        Refuse(where + QStringLiteral("的字段名不正确：") + toQ(item["name"].get<std::string>()));
    } else {
      RequireType(item, "groups", &Json::is_array, where);
      if (item.contains("groups"))
        for (const Json& g : item["groups"])
          if (!g.is_string()) Refuse(where + QStringLiteral("的分组必须是文本"));
    }
  }
}

// Compares the posted configuration with the stored one, list by list. If stored stitles has three
// items, a post that omits it or sends [] is refused; if it was never stored, omitting it is fine.
// A statistics list such as tongjick must stay present once stored but may be emptied.
void CheckConfig(const Json& config, const Json& stored, const QString& slot) {
  for (const ListShape& shape : ConfigLists(slot)) {
    // The order matters: the const operator[] needs an object that has the key, so both are tested
    // first. Stored text that does not parse to an object counts as having had no lists.
    const bool had = stored.is_object() && stored.contains(shape.key) && stored[shape.key].is_array();
    if (!config.contains(shape.key)) {
      if (had) Refuse(QStringLiteral("配置缺少%1").arg(QLatin1String(shape.key)));
      continue;
    }
    CheckList(config[shape.key], shape);
    // An emptied field list would leave every page without its columns.
    if (shape.fieldList && had && !stored[shape.key].empty() && config[shape.key].empty())
      Refuse(QStringLiteral("配置的%1不能为空").arg(QLatin1String(shape.key)));
  }
}

// Here ftype names the column to write, not the book's kind. Each check throws, so the UPDATE runs
// only after all have passed.
Json mobUpdate(ApiCall& call) {
  const QString fjzb = call.require(QStringLiteral("fjzb"));
  const QString ftype = call.require(QStringLiteral("ftype"));
  if (!kBookConfigSlots.contains(ftype))
    throw ApiError(QStringLiteral("不支持的配置类型：") + ftype, QStringLiteral("400"));
  RequireUsableBook(call, fjzb);
  const QString mdata = call.require(QStringLiteral("mdata"));
  const bool config = !ConfigLists(ftype).empty();
  if (!config) {
    RequireTemplateText(mdata, QStringLiteral("打印模板") + ftype);
  } else {
    // The size is checked before parsing, so an oversized text is never parsed.
    RequireDocumentSize(mdata, QStringLiteral("配置") + ftype);
    const Json parsed = parseJsonLenient(mdata.toStdString());
    if (!parsed.is_object()) throw ApiError(QStringLiteral("配置内容不是有效的JSON对象"), QStringLiteral("400"));
    // The column name comes from the whitelist above, never from the request.
    const QString stored =
        call.db()
            .scalar(QStringLiteral("SELECT %1 FROM books WHERE account_id = ? AND fjzb = ?").arg(ftype),
                    {call.user().accountId, fjzb})
            .toString();
    CheckConfig(parsed, parseJsonLenient(stored.toStdString()), ftype);
  }
  // The posted text is stored as it came, not written out again from the parsed form.
  call.db().exec(QStringLiteral("UPDATE books SET %1 = ? WHERE account_id = ? AND fjzb = ?").arg(ftype),
                 {mdata, call.user().accountId, fjzb});
  return ApiOk(Json::object(), QStringLiteral("保存成功"));
}

}  // namespace

// Outside the unnamed namespace, so other files can call it too. The listed members are optional:
// {} passes, while a present member of the wrong type is refused.
void RequireTemplateText(const QString& text, const QString& what) {
  RequireDocumentSize(text, what, bounds::kTemplateBytes);
  const Json t = parseJsonLenient(text.toStdString());
  if (!t.is_object()) throw ApiError(what + QStringLiteral("不是有效的模板"), QStringLiteral("400"));
  const auto bad = [&t](const char* key, bool (Json::*is)() const noexcept) {
    return t.contains(key) && !(t[key].*is)();
  };
  // An absent dravo_item counts as good, and the loop runs only over a real array. [] passes; [{},
  // 1] fails on its second element.
  bool items = !bad("dravo_item", &Json::is_array);
  if (items && t.contains("dravo_item"))
    for (const Json& e : t["dravo_item"]) items = items && e.is_object();
  if (bad("v_module", &Json::is_string) || bad("v_name", &Json::is_string) || bad("dravo_scene", &Json::is_object) ||
      !items)
    throw ApiError(what + QStringLiteral("不是有效的模板"), QStringLiteral("400"));
}

void RegisterXzhangtaoConfigMethods(MethodTable& t) { t.add(QStringLiteral("Xzhangtao.mobupdate"), mobUpdate); }
