/*
 * Turns the ledger book's configuration, the grid rows and the typed inputs into JSON and request
 * lines, and turns replies into verdicts with a message. A configuration change runs one way:
 * BuildLedgerTitles makes the list, ApplyLedgerTitles puts it into sysmain->fjzbset and the book
 * record, and LedgerConfigSaveParams sends what fjzbset then holds, so applying has to come before
 * building the request. The entry editor's slots, layout and print data start from the same
 * "jzbtitles" list. Apart from the session object sysmain, which must exist before a request is
 * built, nothing is kept between calls.
 */
#include "ledger_logic.h"

#include <QDateTime>

#include "api_reply.h"
#include "data_grid.h"
#include "u_data.h"
#include "xhttp.h"

namespace {
QString Flag(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }
}  // namespace

LedgerFieldGrid LedgerFieldGridOf(const Json& fjzbset) {
  LedgerFieldGrid g;
  if (!fjzbset.is_object()) return g;
  if (!fjzbset.contains("jzbtitles")) {
    g.dataRows = 14;
    g.rows.resize(14);
    return g;
  }
  const Json& list = fjzbset["jzbtitles"];
  if (!list.is_array()) {
    g.ok = false;
    return g;
  }
  for (const Json& item : list) {
    FieldGridRow r;
    if (item.is_object()) {
      r.oldname = JsonText(item, "oldname");
      r.title = JsonText(item, "title");
      r.visible = Flag(JsonFlag(item, "visible", true));
      r.width = QString::number(JsonWidth(item));
      r.isheji = Flag(JsonFlag(item, "isheji", false));
      r.name = JsonText(item, "name");
    } else {
      // An item that is not an object still takes a row, so grid rows keep matching list
      // positions.
      r.visible = Flag(true);
      r.width = QStringLiteral("120");
      r.isheji = Flag(false);
    }
    g.rows.push_back(std::move(r));
  }
  g.dataRows = int(g.rows.size());
  return g;
}

Json BuildLedgerTitles(std::vector<FieldGridRow>& rows) {
  // Rows that are saved, their 1-based grid row, and their titles with the
  // empty ones already defaulted, so that a later "字段1" cannot repeat one.
  std::vector<int> kept;
  QStringList titles;
  // With oldname filled in rows 1 and 3 only and both titles blank, kept becomes {0, 2} and the
  // titles 字段1 and 字段3: the dropped row still uses up its number.
  for (int i = 0; i < int(rows.size()); ++i) {
    if (rows[size_t(i)].oldname.trimmed().isEmpty()) continue;
    const QString t = rows[size_t(i)].title.trimmed();
    kept.push_back(i);
    titles << (t.isEmpty() ? FieldTitleList::defaultTitle(i + 1) : t);
  }
  const QStringList unique = MakeTitlesUnique(titles);
  FieldTitleList list(FieldListKind::Header);
  for (int k = 0; k < int(kept.size()); ++k) {
    FieldGridRow& row = rows[size_t(kept[size_t(k)])];
    const int r = kept[size_t(k)] + 1;
    // A title goes back into the caller's row only when MakeTitlesUnique changed it. A mere
    // default or trim reaches the saved list but leaves the row's text as it was.
    if (unique.at(k) != titles.at(k)) row.title = unique.at(k);
    FieldTitle f;
    f.title = unique.at(k);
    f.name = row.name.trimmed();
    if (f.name.isEmpty()) f.name = QStringLiteral("f") + QString::number(r);
    f.visible = row.visible == QLatin1String("1");
    bool ok = false;
    f.width = row.width.trimmed().toInt(&ok);
    // Text that is no whole number, such as "" or "12.5", gives 120; a number that parses is taken
    // as it is.
    if (!ok) f.width = 120;
    f.isheji = row.isheji == QLatin1String("1");
    f.oldname = row.oldname;
    list.items().push_back(std::move(f));
  }
  return list.toJson();
}

void StoreLedgerConfigText() {
  if (!sysmain || sysmain->ledgerBook().isEmpty() || !sysmain->jzbbook.is_object()) return;
  // The record holds the configuration as dumped text, not as a nested object. A null
  // configuration gives an empty text, and the record then keeps what it had.
  const std::string text = sysmain->fjzbset.is_null() ? std::string() : dumpJson(sysmain->fjzbset);
  if (text.empty()) return;
  sysmain->jzbbook["fjzbset"] = text;
}

void ApplyLedgerTitles(const Json& titles) {
  // Indexing by a text key throws on anything but an object or null, so a configuration of another
  // type starts over as an empty object.
  if (!sysmain->fjzbset.is_object()) sysmain->fjzbset = Json::object();
  sysmain->fjzbset.erase("jzbtitles");
  sysmain->fjzbset["jzbtitles"] = titles;
  StoreLedgerConfigText();
}

QStringList LedgerConfigSaveParams() {
  // The whole configuration goes out, not the titles alone, so the other members of fjzbset travel
  // along unchanged.
  return {QStringLiteral("s=Xzhangtao.mobupdate"),   QStringLiteral("fjzb=") + sysmain->ledgerBook(),
          QStringLiteral("ftype=fjzbset"),           QStringLiteral("mdata=") + dumpJsonQ(sysmain->fjzbset),
          QStringLiteral("token=") + sysmain->token, QStringLiteral("t=") + ApiTimestamp()};
}

ReplyVerdict ReadConfigSaved(const QString& reply) {
  // The levels are checked from the outside in: JSON object, ret, then data's code. A refusal at
  // ret shows the top message and one at code shows data's own, each with a fixed text when the
  // service sent none.
  const ApiReply r = ApiReply::read(reply);
  if (!r.isObject()) return {false, QStringLiteral("服务器响应格式错误")};
  if (!r.retOk()) return {false, r.msg().isEmpty() ? QStringLiteral("网络异常，请稍后再试") : r.msg()};
  if (!r.codeOk()) return {false, r.dataMsg().isEmpty() ? QStringLiteral("保存失败") : r.dataMsg()};
  return {true, QStringLiteral("设置成功，重新进入该账套生效")};
}

// ---- The entry editor ------------------------------------------------------

std::vector<InputSlot> BuildInputSlots(const Json& fjzbset) {
  std::vector<InputSlot> items;
  if (!fjzbset.is_object() || !fjzbset.contains("jzbtitles") || !fjzbset["jzbtitles"].is_array()) return items;
  for (const Json& item : fjzbset["jzbtitles"]) {
    // An item that is not an object becomes a visible slot without a name; LayoutInputs passes it
    // over, since an empty name is no input name.
    InputSlot s;
    if (item.is_object()) {
      s.Name = JsonText(item, "name");
      s.Title = JsonText(item, "title");
      s.Visible = JsonFlag(item, "visible", true);
    }
    items.push_back(std::move(s));
  }
  return items;
}

const QStringList& LedgerInputNames() {
  static const QStringList names = [] {
    QStringList l;
    for (int i = 1; i <= 18; ++i) l << QStringLiteral("f%1").arg(i);
    l << QStringLiteral("f28");
    return l;
  }();
  return names;
}

InputLayout LayoutInputs(const std::vector<InputSlot>& items, int inputHeight) {
  InputLayout out;
  auto place = [&](const QString& name) {
    // Places fill two columns in order of arrival. The fourth (p = 3) lands in column 1, row 1:
    // label at x 500, y 76, input at x 610, y 72. Hidden slots take no place, so later ones move
    // up.
    const int p = int(out.places.size());
    const int col = p % 2, row = p / 2;
    SlotPlace s;
    s.name = name;
    s.label = QRect(480 * col + 20, 52 * row + 24, 100, 30);
    s.input = QRect(480 * col + 130, 52 * row + 20, 350, inputHeight);
    s.tab = p;
    out.places.push_back(s);
  };
  // The type selector takes place 0 under an empty name, so the slots' tab numbers start at 1.
  place(QString());
  for (const InputSlot& s : items)
    if (s.Visible && LedgerInputNames().contains(s.Name)) place(s.Name);
  // An odd count rounds up: 4 places give 2 rows and height 442, 5 places give 3 rows and height
  // 494.
  out.rows = std::max(1, (int(out.places.size()) + 1) / 2);
  out.height = 52 * out.rows + 338;
  return out;
}

QString SlotTitle(const std::vector<InputSlot>& items, const QString& name) {
  // An item with the right name but an empty title is passed over, so a later one of that name can
  // still supply the text.
  for (const InputSlot& s : items)
    if (s.Name == name && !s.Title.isEmpty()) return s.Title;
  return name;
}

Json LedgerHeaderData(const QMap<QString, QString>& values, const QString& type) {
  Json h = Json::object();
  QStringList order{QStringLiteral("f28"), QStringLiteral("f1"), QStringLiteral("f2"), QStringLiteral("f3")};
  for (int i = 4; i <= 18; ++i) order << QStringLiteral("f%1").arg(i);
  for (const QString& k : order) {
    // A slot missing from values is still sent, as an empty text.
    QString v = values.value(k);
    // The sign carries the kind: 12.5 goes out as -12.5 for 支出, so f3 must come in without a sign
    // of its own.
    if (k == QLatin1String("f3") && type == QStringLiteral("支出")) v.prepend(QLatin1Char('-'));
    h[toStd(k)] = toStd(v);
  }
  h["f27"] = toStd(type);
  return h;
}

QStringList LedgerSaveParams(const Json& header, bool print, bool edit, const QString& editKey) {
  QStringList p{QStringLiteral("fjzb=") + sysmain->ledgerBook(), QStringLiteral("fname=") + sysmain->sname,
                QStringLiteral("isprint=") + (print ? QStringLiteral("yes") : QStringLiteral("no")),
                QStringLiteral("jdataf=") + dumpJsonQ(header)};
  if (edit) p << QStringLiteral("s=Xdanf.danupdate") << QStringLiteral("id=") + editKey;
  else p << QStringLiteral("s=Xdanf.daninsert");
  p << QStringLiteral("token=") + sysmain->token << QStringLiteral("t=") + ApiTimestamp();
  return p;
}

EntryVerdict ReadEntrySaved(const QString& reply) {
  const ApiReply r = ApiReply::read(reply);
  if (!r.isObject()) return {false, QStringLiteral("保存失败：无法解析响应数据"), {}};
  if (!r.retOk()) return {false, QStringLiteral("保存失败：服务器返回错误码 ") + r.ret(), {}};
  if (!r.root().contains("data")) return {false, QStringLiteral("保存失败：响应数据格式错误"), {}};
  // Only text members count here.
  const Json& d = r.root().at("data");
  // Numbers read as empty here: a code of "200" in quotes is a success, a bare 200 is a refusal.
  auto text = [&d](const char* key) {
    return d.is_object() && d.contains(key) && d[key].is_string() ? toQ(d[key].get<std::string>()) : QString();
  };
  if (text("code") != QLatin1String("200")) return {false, QStringLiteral("保存失败：") + text("msg"), {}};
  return {true, QStringLiteral("保存成功"), text("id")};
}

Json PrintMasterData(const Json& fjzbset, const QMap<QString, QString>& values) {
  Json obj = Json::object();
  if (fjzbset.is_object() && fjzbset.contains("jzbtitles") && fjzbset["jzbtitles"].is_array())
    for (const Json& item : fjzbset["jzbtitles"]) {
      if (!item.is_object() || !JsonFlag(item, "visible", true)) continue;
      const QString name = JsonText(item, "name");
      const std::string title = toStd(JsonText(item, "title"));
      if (!LedgerInputNames().contains(name) || obj.contains(title)) continue;
      // A listed slot that values lacks still gets its key, with an empty text.
      obj[title] = toStd(values.value(name));
    }
  return obj;
}

QString NewEntryNumber(const QString& kind) {
  // The kind is followed by 14 digits down to the second, hours counted 00 to 23.
  return kind + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
}

QString DeleteFailure(const QString& reply) {
  const ApiReply r = ApiReply::read(reply);
  if (r.ok()) return QString();
  // The reason is data's own, whichever level refused.
  const QString m = r.dataMsg();
  // Callers take an empty text as success, so a refusal without a message still has to return
  // something.
  return QStringLiteral("删除失败：") + (m.isEmpty() ? QStringLiteral("未知错误") : m);
}
