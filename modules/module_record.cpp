/*
 * Reads a module record and its field layout out of loosely typed JSON and prepares what is posted
 * back. ModuleRecord wraps the record and hands out its layout as a separate copy, so an edited
 * layout reaches the service only through ModuleSave and UpdateMobParams. The Layout readers
 * replace missing or unusable values with defaults, so callers need no type checks. The remaining
 * functions tidy captions, members and tab order, keep window sizes in the settings file, and send
 * requests with the session's token.
 */
#include "module_record.h"

#include <QSet>
#include <memory>

#include "dialogs.h"
#include "ini_file.h"
#include "u_data.h"
#include "xhttp.h"

namespace modrec {

// The check for n > 0 makes "f0" and "f-3" return 0 as well, so 0 can stand for "not a slot".
int SlotNumber(const QString& name) {
  if (name.size() < 2 || name.at(0) != QLatin1Char('f')) return 0;
  bool ok = false;
  const int n = name.mid(1).toInt(&ok);
  return ok && n > 0 ? n : 0;
}

QString SlotName(int n) { return QStringLiteral("f%1").arg(n); }

// A string that is present decides the result itself: " TRUE " is true, while "yes" is false even
// if def is true. Only null, arrays, objects and a missing key fall back to def.
bool LayoutFlag(const Json& obj, const char* key, bool def) {
  if (!obj.is_object() || !obj.contains(key)) return def;
  const Json& v = obj[key];
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0;
  if (v.is_string()) {
    const QString t = toQ(v.get<std::string>()).trimmed().toLower();
    return t == QLatin1String("1") || t == QLatin1String("true");
  }
  return def;
}

// A JSON number is cut towards zero, so 12.7 gives 12, but the string "12.7" is no integer and
// gives def.
int LayoutInt(const Json& obj, const char* key, int def) {
  if (!obj.is_object() || !obj.contains(key)) return def;
  const Json& v = obj[key];
  if (v.is_number()) return int(v.get<double>());
  if (v.is_string()) {
    bool ok = false;
    const int n = toQ(v.get<std::string>()).trimmed().toInt(&ok);
    return ok ? n : def;
  }
  return def;
}

QString LayoutText(const Json& obj, const char* key, const QString& def) {
  if (!obj.is_object() || !obj.contains(key)) return def;
  return JsonValueAsText(obj, key, def);
}

// For any other value obj_ stays the empty object it starts as, so the lookups and ensureSlot can
// rely on having an object.
ModuleFieldLayout::ModuleFieldLayout(const Json& value) {
  if (value.is_object()) obj_ = value;
}

ModuleFieldLayout ModuleFieldLayout::fromText(const QString& text) {
  return ModuleFieldLayout(parseJsonLenient(toStd(text)));
}

QString ModuleFieldLayout::text() const { return dumpJsonQ(obj_); }

// The pointer leads into obj_, so do not keep it across a call to ensureSlot or beyond the life of
// this layout.
const Json* ModuleFieldLayout::slotObject(const QString& name) const {
  auto it = obj_.find(toStd(name));
  return it != obj_.end() && it->is_object() ? &*it : nullptr;
}

// A value of another type under this name is replaced and lost.
Json& ModuleFieldLayout::ensureSlot(const QString& name) {
  Json& j = obj_[toStd(name)];
  if (!j.is_object()) j = Json::object();
  return j;
}

QString ModuleFieldLayout::caption(const QString& name) const {
  const Json* s = slotObject(name);
  return s ? LayoutText(*s, "caption", name) : name;
}

// Without a slot object def comes back whole. With one, ishao, ismore and more default to false,
// false and empty, whatever def holds for them.
SlotLayout ModuleFieldLayout::header(const QString& name, const SlotLayout& def) const {
  const Json* s = slotObject(name);
  if (!s) return def;
  SlotLayout r;
  r.caption = LayoutText(*s, "caption", def.caption);
  r.visible = LayoutFlag(*s, "visible", def.visible);
  r.place = QRect(LayoutInt(*s, "left", def.place.left()), LayoutInt(*s, "top", def.place.top()),
                  LayoutInt(*s, "width", def.place.width()), LayoutInt(*s, "height", def.place.height()));
  r.taborder = LayoutInt(*s, "taborder", def.taborder);
  r.ishao = LayoutFlag(*s, "ishao", false);
  r.ismore = LayoutFlag(*s, "ismore", false);
  r.more = LayoutText(*s, "more", QString());
  return r;
}

SlotLayout ModuleFieldLayout::listHeader(const QString& name) const {
  SlotLayout def;
  def.caption = QStringLiteral("无");
  def.visible = false;
  def.taborder = 1;
  return header(name, def);
}

// Anything but an object leaves the record empty. Its id is then empty too, so isValid returns
// false while the size getters still give their defaults.
ModuleRecord ModuleRecord::fromJson(const Json& data) {
  ModuleRecord r;
  if (data.is_object()) r.rec_ = data;
  return r;
}

QString ModuleRecord::text(const char* key, const QString& def) const { return JsonValueAsText(rec_, key, def); }
QString ModuleRecord::id() const { return text("mjzb"); }
QString ModuleRecord::title() const { return text("mtitle"); }
QString ModuleRecord::category() const { return text("mclass"); }
QString ModuleRecord::buttonName() const { return text("mbtn"); }
QString ModuleRecord::members() const { return text("musers"); }
QString ModuleRecord::admin() const { return text("madmin"); }
QString ModuleRecord::kind() const { return text("mtype"); }
int ModuleRecord::width() const { return LayoutInt(rec_, "mwidth", 980); }
int ModuleRecord::height() const { return LayoutInt(rec_, "mheight", 680); }
int ModuleRecord::gridHeight() const { return LayoutInt(rec_, "gmheight", 150); }
QString ModuleRecord::templateText() const {
  auto it = rec_.find("mprint");
  if (it == rec_.end() || it->is_null()) return QString();
  if (it->is_string()) return toQ(it->get<std::string>());
  return dumpJsonQ(*it);  // an embedded object is handed over as its text
}
// mjson may arrive as JSON text or as an embedded object; both end in the same layout type, and
// any other value ends as an empty layout.
ModuleFieldLayout ModuleRecord::layout() const {
  auto it = rec_.find("mjson");
  if (it == rec_.end()) return ModuleFieldLayout();
  if (it->is_string()) return ModuleFieldLayout::fromText(toQ(it->get<std::string>()));
  return ModuleFieldLayout(*it);
}
QString ModuleRecord::url() const { return text("murl"); }
QString ModuleRecord::intro() const { return text("mother"); }

// Only the administrator's name is trimmed before the comparison. Checked names a and b with
// administrator c give "a,b,c,"; with administrator b they give "a,b,".
QString MemberListText(const QStringList& checked, const QString& admin) {
  QString out;
  for (const QString& n : checked) out += n + QLatin1Char(',');
  const QString a = admin.trimmed();
  if (!a.isEmpty() && !checked.contains(a)) out += a + QLatin1Char(',');
  return out;
}

// "Name", "name", "na me", "name2" become "Name", "name2", "na me3", "name22": the third finds 2
// already taken, and the last clashes with the name made for the second.
QStringList UniqueCaptions(const QStringList& captions) {
  // Compared as the print keys are made (every space removed), so a saved
  // layout never gives two print members the same name.
  auto key = [](QString t) { return t.remove(QLatin1Char(' ')).toLower(); };
  QSet<QString> seen;
  QStringList out;
  for (const QString& c : captions) {
    QString t = c.trimmed();
    if (key(t).isEmpty()) {
      out << t;
      continue;
    }
    if (seen.contains(key(t))) {
      int n = 2;
      while (seen.contains(key(t + QString::number(n)))) ++n;
      t += QString::number(n);
    }
    seen.insert(key(t));
    out << t;
  }
  return out;
}

// Tops 10 and 25 differ by 15 and so form one row, where the smaller left comes first. This
// closeness does not carry over: 0 and 15 match, 15 and 30 match, but 0 and 30 do not. std::sort
// requires a consistent order and must not be used with this rule. The loop still ends, because
// each swap puts one pair right and leaves the relative order of all other pairs alone.
std::vector<int> TabOrderByPosition(const std::vector<QRect>& panels) {
  std::vector<int> order(panels.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  auto before = [&](int a, int b) {  // b must come before a
    const QRect& ra = panels[size_t(a)];
    const QRect& rb = panels[size_t(b)];
    if (std::abs(ra.top() - rb.top()) > 19) return rb.top() < ra.top();
    return rb.left() < ra.left();
  };
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (size_t i = 0; i + 1 < order.size(); ++i) {
      if (before(order[i], order[i + 1])) {
        std::swap(order[i], order[i + 1]);
        swapped = true;
      }
    }
  }
  return order;
}

QString ModuleSection(const QString& moduleId) {
  if (IniFile::isSafeSectionName(moduleId) && !moduleId.isEmpty()) return moduleId;
  // Hex digits make a usable section name out of an id that was refused: the bytes of "a]" would
  // give "mod_615d". An empty id gives plain "mod_".
  return QStringLiteral("mod_") + QString::fromLatin1(moduleId.toUtf8().toHex());
}

QSize ModuleWindowSize(const ModuleRecord& rec, const IniFile* ini, int* gridHeight) {
  const QString sec = ModuleSection(rec.id());
  // A stored width decides for all values together; the two sources are not mixed. With a stored
  // width of 1200 and no stored height, the height is 680 even if the record says 900.
  if (ini && ini->readInteger(sec, QStringLiteral("width"), 0) > 0) {
    if (gridHeight) *gridHeight = ini->readInteger(sec, QStringLiteral("gmheight"), 150);
    return QSize(ini->readInteger(sec, QStringLiteral("width"), 0),
                 ini->readInteger(sec, QStringLiteral("height"), 680));
  }
  if (gridHeight) *gridHeight = rec.gridHeight();
  return QSize(rec.width(), rec.height());
}

void StoreModuleWindowSize(IniFile* ini, const QString& moduleId, QSize size) {
  // A window under 200 in either direction is not stored, so the previous entry stays in force.
  // The grid height is not written here.
  if (!ini || size.width() < 200 || size.height() < 200) return;
  const QString sec = ModuleSection(moduleId);
  ini->writeInteger(sec, QStringLiteral("width"), size.width());
  ini->writeInteger(sec, QStringLiteral("height"), size.height());
}

QStringList UpdateMobParams(const QString& moduleId, const ModuleSave& s) {
  return {QStringLiteral("s=Xmoban.updatemob"),
          QStringLiteral("mjzb=") + moduleId,
          QStringLiteral("mtitle=") + s.title.trimmed(),
          QStringLiteral("mclass=") + s.category,
          QStringLiteral("madmin=") + s.admin,
          QStringLiteral("mbtn=") + s.buttonName,
          QStringLiteral("musers=") + s.members,
          QStringLiteral("fname=") + s.displayName,
          QStringLiteral("mwidth=") + QString::number(s.area.width()),
          QStringLiteral("mheight=") + QString::number(s.area.height()),
          QStringLiteral("gmheight=") + QString::number(s.gridHeight),
          QStringLiteral("mjson=") + s.layout.text()};
}

// Works on its own copy of the list, so the caller's params stay without token and time. Without a
// session the token is sent empty.
QStringList WithSession(QStringList params) {
  params << QStringLiteral("token=") + (sysmain ? sysmain->token : QString()) << QStringLiteral("t=") + ApiTimestamp();
  return params;
}

// Also works before a session or the data form exists: the default address and an empty overlay
// then take their place.
bool PostModuleRequest(const QStringList& params, QObject* receiver, std::function<void(const QString&)> onDone) {
  ApiProgress overlay = f_data ? f_data->overlayProgress() : ApiProgress();
  return PostApiRequest(sysmain ? sysmain->apiurl : QString(kDefaultApiUrl), {}, WithSession(params), overlay, receiver,
                        std::move(onDone));
}

ReplyTexts ModuleReplyTexts(const QString& badJson) {
  return ReplyTexts::standard(badJson.isEmpty() ? std::nullopt : std::optional<QString>(badJson));
}

}  // namespace modrec
