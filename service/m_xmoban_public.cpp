// Xmoban.* beside the module records of m_xmoban.cpp: the gallery of
// published modules and the saved statistics selections ("mselect").
//
// The column lists the client posts as "mselect" in the two reads are
// ignored: the replies always carry the same fixed members.
#include <QSqlQuery>

#include "api.h"
#include "module_store.h"
#include "stock_books.h"

namespace {

// The byte limit covers the whole posted text, the count applies to one list: a "two" module can
// hold 200 selections in farr and another 200 in sarr.
constexpr int kMaxSelectionBytes = 512 * 1024;
constexpr int kMaxSelections = 200;
constexpr int kMaxCaptionChars = 200;

// A column name cannot be bound as a value, so it is put into the SQL text. The account is not
// tested here; rowId has to come from FindAccountModule.
QString ModuleText(ServiceDb& db, qint64 rowId, const char* column) {
  // column is one of this file's constants
  return db.scalar(QStringLiteral("SELECT %1 FROM modules WHERE id = ?").arg(QLatin1String(column)), {rowId})
      .toString();
}

// "items": every published module of any account, oldest first.
Json GetMobPublic(ApiCall& call) {
  const SessionInfo& s = call.user();
  Json items = Json::array();
  // The items span all accounts, while the users and classes below come from the caller's account
  // alone. The mjzb sent here is what InsertMob accepts as rold.
  QSqlQuery q = call.db().exec(
      QStringLiteral("SELECT mjzb, mtitle, mclass, mtype, murl FROM modules WHERE mpublic = 1 ORDER BY id"));
  while (q.next())
    items.push_back(Json{{"mjzb", toStd(q.value(0).toString())},
                         {"mtitle", toStd(q.value(1).toString())},
                         {"mclass", toStd(q.value(2).toString())},
                         {"mtype", toStd(q.value(3).toString())},
                         {"murl", toStd(q.value(4).toString())}});
  Json users = Json::array();
  QSqlQuery u =
      call.db().exec(QStringLiteral("SELECT suser FROM users WHERE account_id = ? ORDER BY id"), {s.accountId});
  while (u.next()) users.push_back(Json{{"suser", toStd(u.value(0).toString())}});
  Json classes = Json::array();
  QSqlQuery c = call.db().exec(QStringLiteral("SELECT DISTINCT mclass FROM modules WHERE account_id = ? AND "
                                              "TRIM(mclass) <> '' ORDER BY mclass"),
                               {s.accountId});
  while (c.next()) classes.push_back(Json{{"mclass", toStd(c.value(0).toString())}});
  return ApiOk(Json{{"items", items}, {"users", users}, {"fenlei", classes}});
}

// A stored value in the kind's shape: "one" an array, "two" an object with
// both arrays (a value lacking one gets it back, empty).
Json StoredSelections(const QString& text, const QString& mtype) {
  Json j = parseJsonLenient(toStd(text));
  if (mtype == QLatin1String("two")) {
    if (!j.is_object()) j = Json::object();
    // Built anew from the two arrays, so other members of the stored object are left out, whereas
    // RecordReply keeps them.
    Json out = Json::object();
    out["farr"] = j.contains("farr") && j["farr"].is_array() ? j["farr"] : Json::array();
    out["sarr"] = j.contains("sarr") && j["sarr"].is_array() ? j["sarr"] : Json::array();
    return out;
  }
  return j.is_array() ? j : Json::array();
}

Json GetMobSelect(ApiCall& call) {
  const auto m = FindAccountModule(call.db(), call.user().accountId, call.require(QStringLiteral("mjzb")));
  if (!m) throw ApiError(QStringLiteral("模块不存在"), QStringLiteral("404"));
  RequireModuleMember(call, m->musers);
  return ApiOk(Json{{"mjzb", toStd(m->mjzb)},
                    {"mjson", RepairedModuleLayout(ModuleText(call.db(), m->rowId, "mjson"), m->mtype)},
                    {"mselect", StoredSelections(ModuleText(call.db(), m->rowId, "mselect"), m->mtype)}});
}

// Both ends are included: "f" with 2 and 21 gives the twenty names f2 to f21.
QStringList Names(const QString& prefix, int first, int last) {
  QStringList l;
  for (int i = first; i <= last; ++i) l << prefix + QString::number(i);
  return l;
}

QString CaptionText(const Json& v, const QString& what) {
  // A missing title reaches this test as JSON null and is refused like a number would be.
  if (!v.is_string()) throw ApiError(QStringLiteral("统计设置不正确：") + what, QStringLiteral("400"));
  const QString t = CleanFieldText(toQ(v.get<std::string>()));
  if (t.size() > kMaxCaptionChars) throw ApiError(QStringLiteral("统计设置内容过长：") + what, QStringLiteral("400"));
  return t;
}

// A saved selection: a non-blank title, at least one group with a key of
// the whitelist, sums over slots only, the chart's two captions.
Json CheckedSelection(const Json& sel, const QStringList& groupSlots, const QStringList& sumSlots) {
  if (!sel.is_object()) throw ApiError(QStringLiteral("统计设置必须是JSON对象"), QStringLiteral("400"));
  // Unknown members are refused, not dropped, so a misspelt "sums" gives an error instead of a
  // selection saved without its sums.
  for (auto it = sel.begin(); it != sel.end(); ++it)
    if (it.key() != "title" && it.key() != "group" && it.key() != "sum" && it.key() != "x" && it.key() != "y")
      throw ApiError(QStringLiteral("统计设置不支持：") + toQ(it.key()), QStringLiteral("400"));
  // The null default makes the title required. x and y below default to "" and may be left out,
  // though an explicit null is refused for them too.
  const QString title = CaptionText(sel.value("title", Json()), QStringLiteral("title"));
  if (title.trimmed().isEmpty()) throw ApiError(QStringLiteral("请输入统计名称！"), QStringLiteral("400"));
  const Json group = sel.value("group", Json());
  if (!group.is_object() || group.empty())
    throw ApiError(QStringLiteral("请至少选择一项分组列！"), QStringLiteral("400"));
  // The sums may be missing or empty, unlike the groups.
  const Json sum = sel.value("sum", Json::object());
  if (!sum.is_object()) throw ApiError(QStringLiteral("求和列不正确"), QStringLiteral("400"));
  // f1 can be grouped by its full value, by month or by year, in exactly these spellings. The slot
  // lists passed in start at f2 or txt1, so f1 cannot be summed.
  static const QStringList dateKeys{QStringLiteral("f1"), QStringLiteral("DATE_FORMAT(f1,'%Y-%m')"),
                                    QStringLiteral("DATE_FORMAT(f1,'%Y')")};
  Json out = Json::object();
  out["title"] = toStd(title);
  Json g = Json::object();
  for (auto it = group.begin(); it != group.end(); ++it) {
    const QString key = toQ(it.key());
    // A group key can be an expression and not just a slot name, so it must equal a whitelist
    // entry exactly: "f4" passes, "F4" is refused.
    if (!dateKeys.contains(key) && !groupSlots.contains(key))
      throw ApiError(QStringLiteral("统计分组字段不正确：") + key, QStringLiteral("400"));
    g[it.key()] = toStd(CaptionText(it.value(), key));
  }
  out["group"] = g;
  Json s = Json::object();
  for (auto it = sum.begin(); it != sum.end(); ++it) {
    const QString key = toQ(it.key());
    if (!sumSlots.contains(key)) throw ApiError(QStringLiteral("统计求和字段不正确：") + key, QStringLiteral("400"));
    s[it.key()] = toStd(CaptionText(it.value(), key));
  }
  out["sum"] = s;
  out["x"] = toStd(CaptionText(sel.value("x", Json("")), QStringLiteral("x")));
  out["y"] = toStd(CaptionText(sel.value("y", Json("")), QStringLiteral("y")));
  return out;
}

Json CheckedList(const Json& list, const QString& what, const QStringList& groupSlots, const QStringList& sumSlots) {
  if (!list.is_array()) throw ApiError(QStringLiteral("统计设置必须是JSON数组：") + what, QStringLiteral("400"));
  if (list.size() > size_t(kMaxSelections)) throw ApiError(QStringLiteral("统计设置过多"), QStringLiteral("400"));
  Json out = Json::array();
  // One bad selection throws and so rejects the whole list; UpdateMSelect then stores nothing.
  for (const Json& sel : list) out.push_back(CheckedSelection(sel, groupSlots, sumSlots));
  return out;
}

Json UpdateMSelect(ApiCall& call) {
  const auto m = FindAccountModule(call.db(), call.user().accountId, call.require(QStringLiteral("fjzb")));
  if (!m) throw ApiError(QStringLiteral("模块不存在"), QStringLiteral("404"));
  // Membership is enough to save selections, whereas the layout and print template need the module
  // administrator.
  RequireModuleMember(call, m->musers);
  const QString text = call.require(QStringLiteral("mselect"));
  if (text.toUtf8().size() > kMaxSelectionBytes) throw ApiError(QStringLiteral("统计设置过大"), QStringLiteral("400"));
  // Parsed after the size test, so an oversized text is turned away before this step.
  const Json posted = ParseJsonParam(call, QStringLiteral("mselect"));
  Json stored;
  if (m->mtype == QLatin1String("two")) {
    // Both members must be posted, even as empty arrays. The save replaces the whole column, so
    // accepting farr alone would lose the stored sarr.
    if (!posted.is_object() || !posted.contains("farr") || !posted.contains("sarr"))
      throw ApiError(QStringLiteral("统计设置必须包含farr和sarr"), QStringLiteral("400"));
    const QStringList header = Names(QStringLiteral("f"), 2, 21);
    const QStringList rows = Names(QStringLiteral("txt"), 1, 21);
    stored = Json::object();
    stored["farr"] = CheckedList(posted["farr"], QStringLiteral("farr"), header, header);
    // sarr may group by row and header slots but sums over row slots alone: grouping by f3 with
    // the sum of txt5 passes, a sum of f6 is refused. farr stays within the header for both.
    stored["sarr"] = CheckedList(posted["sarr"], QStringLiteral("sarr"), rows + header, rows);
  } else {
    // The header of a "one" module runs to f28, that of a "two" module to f21, the same slot
    // counts as in the demo layouts.
    const QStringList header = Names(QStringLiteral("f"), 2, 28);
    stored = CheckedList(posted, QStringLiteral("mselect"), header, header);
  }
  // The rebuilt value is stored, not the posted text, and it replaces all earlier selections.
  // Removing one therefore means posting the list without it.
  call.db().exec(QStringLiteral("UPDATE modules SET mselect = ? WHERE id = ?"), {dumpJsonQ(stored), m->rowId});
  // Only the two texts the pages know are echoed.
  const QString fmsg = call.value(QStringLiteral("fmsg"));
  const QString msg = fmsg == QStringLiteral("删除成功！") ? fmsg : QStringLiteral("保存成功！");
  return ApiOk(Json::object(), msg);
}

}  // namespace

void RegisterXmobanPublicMethods(MethodTable& t) {
  t.add(QStringLiteral("Xmoban.getmobpublic"), GetMobPublic);
  t.add(QStringLiteral("Xmoban.getmobselect"), GetMobSelect);
  t.add(QStringLiteral("Xmoban.updatemselect"), UpdateMSelect);
}
