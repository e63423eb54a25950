/*
 * Runs the print library for one call at a time and carries a template the designer saves back
 * into the session, the book record and the service. TemplateHomeOf first turns a book kind and
 * slot into a TemplateHome, which the other template functions read and write through. A designer
 * callback goes through StoreSavedTemplate to StoreTemplate, which changes the session at once and
 * then hands the template to PostTemplate. The reply arrives later and either confirms the
 * template or puts the last confirmed one back. The map behind PostsByHome holds this state
 * between calls, so one slot never has two posts on their way.
 */
#include "note_print.h"

#include <QApplication>
#include <QWidget>
#include <map>
#include <optional>

#include "api_reply.h"
#include "dialogs.h"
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
  // The byte arrays are named locals because SetInit gets bare pointers into them; temporaries
  // would be gone before the call. Qt's constData() gives a pointer to "" for an empty array, so
  // no text arrives as null.
  const QByteArray t = templ.toUtf8(), m = master.toUtf8(), d = detail.toUtf8(), mo = mode.toUtf8(), h = help.toUtf8();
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

TemplateHome TemplateHomeOf(TemplateBook kind, const QString& slot) {
  TemplateHome h;
  h.kind = kind;
  h.slot = slot;
  // Without sysmain the home keeps a null session, so TemplateText gives "{}" and StoreTemplate
  // returns false.
  if (!sysmain) return h;
  if (kind == TemplateBook::Ledger) {
    h.book = sysmain->ledgerBook();
    h.record = &sysmain->jzbbook;
    if (slot == QLatin1String("fsrmob")) h.session = &sysmain->fsrmob;
    if (slot == QLatin1String("fzcmob")) h.session = &sysmain->fzcmob;
    return h;
  }
  h.book = sysmain->kufjzb;
  h.record = &sysmain->kubook;
  if (slot == QLatin1String("fckmob")) h.session = &sysmain->fckmob;
  if (slot == QLatin1String("frkmob")) h.session = &sysmain->frkmob;
  // "fsrmob" and "fzcmob" exist in both kinds of book, but here they lead to kusrmob and kuzcmob,
  // so a slot name says which template is meant only together with its kind.
  if (slot == QLatin1String("fsrmob")) h.session = &sysmain->kusrmob;
  if (slot == QLatin1String("fzcmob")) h.session = &sysmain->kuzcmob;
  return h;
}

QString TemplateText(const TemplateHome& home) {
  return home.session && home.session->is_object() ? dumpJsonQ(*home.session) : QStringLiteral("{}");
}

QString SessionTemplateText(const QString& slot) { return TemplateText(TemplateHomeOf(TemplateBook::Stock, slot)); }

QStringList TemplateUpdateParams(const TemplateHome& home, const Json& templ) {
  return {QStringLiteral("s=Xzhangtao.mobupdate"),
          QStringLiteral("fjzb=") + home.book,
          QStringLiteral("ftype=") + home.slot,
          QStringLiteral("mdata=") + dumpJsonQ(templ),
          QStringLiteral("token=") + (sysmain ? sysmain->token : QString()),
          QStringLiteral("t=") + ApiTimestamp()};
}

QStringList TemplateUpdateParams(const QString& slot, const Json& templ) {
  return TemplateUpdateParams(TemplateHomeOf(TemplateBook::Stock, slot), templ);
}

namespace {
// One template post per book slot at a time: two saves in the designer must
// not race, or the service could keep the older one. A save made while a
// post is on its way is sent when that post is answered.
struct TemplatePosts {
  bool inFlight = false;
  // Holds one template, not a queue: with A on its way, saving B and then C leaves only C here,
  // and B is never posted.
  std::optional<Json> next;
  Json stored;  // what the service holds as far as this run knows
};
std::map<QString, TemplatePosts>& PostsByHome() {
  static std::map<QString, TemplatePosts> m;
  return m;
}
// The kind is part of the key because both kinds have "fsrmob" and "fzcmob", and a stock and a
// ledger book could carry the same name.
QString HomeKey(const TemplateHome& h) {
  return QString::number(int(h.kind)) + QLatin1Char('\n') + h.book + QLatin1Char('\n') + h.slot;
}

void SetSessionTemplate(const TemplateHome& h, const Json& templ) {
  if (!h.session) return;
  *h.session = templ;
  // The record holds the template as text, the session as a Json value; a null template becomes an
  // empty text.
  if (h.record && h.record->is_object()) (*h.record)[toStd(h.slot)] = templ.is_null() ? std::string() : dumpJson(templ);
}

void PostTemplate(const TemplateHome& home, const Json& templ) {
  const QString key = HomeKey(home);
  // A std::map reference stays valid when other keys are added, but the reply handler outlives
  // this call and so looks its entry up again by key.
  TemplatePosts& st = PostsByHome()[key];
  if (st.inFlight) {
    st.next = templ;
    return;
  }
  st.inFlight = true;
  // Only values are captured, not the home with its pointers; the reply resolves the home again
  // and compares its book with the one posted for.
  const TemplateBook kind = home.kind;
  const QString slot = home.slot, book = home.book;
  PostApi(TemplateUpdateParams(home, templ), nullptr, [key, kind, slot, book, templ](const QString& reply) {
    TemplatePosts& s = PostsByHome()[key];
    s.inFlight = false;
    const ApiReply r = ApiReply::read(reply);
    if (r.retOk() && r.codeOk()) {
      s.stored = templ;
    } else {
      // Refused: the session keeps what the service stored, unless the
      // user has moved to another book meanwhile.
      s.next.reset();
      const TemplateHome now = TemplateHomeOf(kind, slot);
      if (now.book == book) SetSessionTemplate(now, s.stored);
      // When ret is good the refusal came from the code, so its reason is read from the data;
      // otherwise the reply's own message is used.
      const QString why = r.retOk() ? r.dataMsg() : r.msg();
      ShowMessage(QApplication::activeWindow(), QStringLiteral("打印模板保存失败：") +
                                                    (why.isEmpty() ? QStringLiteral("网络异常，请稍后再试") : why));
      return;
    }
    // inFlight is already false here, so PostTemplate sends the waiting template instead of
    // parking it again. It is dropped when another book is open by now.
    if (s.next) {
      const Json j = *s.next;
      s.next.reset();
      const TemplateHome now = TemplateHomeOf(kind, slot);
      if (now.book == book) PostTemplate(now, j);
    }
  });
}
}  // namespace

bool StoreTemplate(const TemplateHome& home, const char* utf8) {
  try {
    if (!utf8 || !home.session) return false;
    Json obj = parseJsonLenient(std::string(utf8));
    if (!obj.is_object() || !obj.contains("v_module")) return false;
    TemplatePosts& st = PostsByHome()[HomeKey(home)];
    // Must come before SetSessionTemplate, which overwrites the value to fall back on. During a
    // post the session already holds an unconfirmed template, so stored is left alone: if A is on
    // its way when B is saved, a refusal still restores what preceded A.
    if (!st.inFlight) st.stored = *home.session;
    SetSessionTemplate(home, obj);
    PostTemplate(home, obj);
    return true;
  } catch (...) {
    return false;  // nothing may reach the library
  }
}

bool StoreSavedTemplate(const QString& slot, const char* utf8) {
  return StoreTemplate(TemplateHomeOf(TemplateBook::Stock, slot), utf8);
}

// SetInit takes a plain function pointer with no user data, so the slot has to be fixed by having
// one function per editor.
void OutboundTemplateSaved(const char* utf8) { StoreSavedTemplate(QStringLiteral("fckmob"), utf8); }
void InboundTemplateSaved(const char* utf8) { StoreSavedTemplate(QStringLiteral("frkmob"), utf8); }
