#include "note_print.h"

#include <QApplication>
#include <QWidget>
#include <map>
#include <optional>

#include "lib_loader.h"
#include "u_data.h"
#include "xhttp.h"

QuorbinCallResult CallQuorbinOnce(const QString& templ, const QString& master, const QString& detail,
                                  QuorbinSaveCallback onSave, const QString& mode, const QString& help,
                                  QString* error) {
  PluginLibrary lib;  // freed on every way out
  if (!lib.load(QString::fromLatin1(kQuorbinLibrary))) return QuorbinCallResult::NoLibrary;
  auto fn = reinterpret_cast<SetInitFn>(lib.resolve("SetInit"));
  if (!fn) return QuorbinCallResult::NoSetInit;
  const QByteArray t = templ.toUtf8(), m = master.toUtf8(), d = detail.toUtf8(), mo = mode.toUtf8(),
                   h = help.toUtf8();
  QWidget* window = QApplication::activeWindow();
  try {
    fn(window, t.constData(), m.constData(), d.constData(), onSave, mo.constData(), h.constData());
  } catch (const std::exception& e) {
    if (error) *error = QString::fromUtf8(e.what());
    return QuorbinCallResult::CallFailed;
  } catch (...) {
    if (error) *error = QStringLiteral("unknown error");
    return QuorbinCallResult::CallFailed;
  }
  return QuorbinCallResult::Ran;
}

namespace {
Json* SessionSlot(const QString& slot) {
  if (!sysmain) return nullptr;
  if (slot == QLatin1String("fckmob")) return &sysmain->fckmob;
  if (slot == QLatin1String("frkmob")) return &sysmain->frkmob;
  return nullptr;
}
}  // namespace

QString SessionTemplateText(const QString& slot) {
  const Json* j = SessionSlot(slot);
  return j && j->is_object() ? dumpJsonQ(*j) : QStringLiteral("{}");
}

QStringList TemplateUpdateParams(const QString& slot, const Json& templ) {
  return {QStringLiteral("s=Xzhangtao.mobupdate"), QStringLiteral("fjzb=") + sysmain->kufjzb,
          QStringLiteral("ftype=") + slot, QStringLiteral("mdata=") + dumpJsonQ(templ),
          QStringLiteral("token=") + sysmain->token, QStringLiteral("t=") + ApiTimestamp()};
}

namespace {
// One template post per slot at a time: two saves in the designer must not
// race, or the service could keep the older one. A save made while a post
// is on its way is sent when that post is answered.
struct TemplatePosts {
  bool inFlight = false;
  std::optional<Json> next;
};
std::map<QString, TemplatePosts>& PostsBySlot() {
  static std::map<QString, TemplatePosts> m;
  return m;
}

void PostTemplate(const QString& slot, const Json& templ) {
  TemplatePosts& st = PostsBySlot()[slot];
  if (st.inFlight) {
    st.next = templ;
    return;
  }
  st.inFlight = true;
  // The reply is not read: the session keeps the template whatever it says.
  PostApi(TemplateUpdateParams(slot, templ), nullptr, [slot](const QString&) {
    TemplatePosts& s = PostsBySlot()[slot];
    s.inFlight = false;
    if (s.next) {
      const Json j = *s.next;
      s.next.reset();
      PostTemplate(slot, j);
    }
  });
}
}  // namespace

bool StoreSavedTemplate(const QString& slot, const char* utf8) {
  try {
    if (!utf8) return false;
    Json obj = parseJsonLenient(std::string(utf8));
    if (!obj.is_object() || !obj.contains("v_module")) return false;
    Json* target = SessionSlot(slot);
    if (!target) return false;
    *target = obj;
    if (sysmain->kubook.is_object()) sysmain->kubook[toStd(slot)] = dumpJson(obj);
    PostTemplate(slot, obj);
    return true;
  } catch (...) {
    return false;  // nothing may reach the library
  }
}

void OutboundTemplateSaved(const char* utf8) { StoreSavedTemplate(QStringLiteral("fckmob"), utf8); }
void InboundTemplateSaved(const char* utf8) { StoreSavedTemplate(QStringLiteral("frkmob"), utf8); }
