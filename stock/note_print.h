#pragma once
// The note editors' use of the print library: one SetInit call with the
// library loaded for that call only, and the designer's save-back of a
// template into the session and the service.
#include <QString>

#include "json.h"

class QWidget;

using QuorbinSaveCallback = void (*)(const char* utf8);
using SetInitFn = bool (*)(void* window, const char* templ, const char* master, const char* detail,
                           QuorbinSaveCallback onSave, const char* mode, const char* help);

inline constexpr const char* kQuorbinLibrary = "quorbin.dll";

enum class QuorbinCallResult { Ran, NoLibrary, NoSetInit, CallFailed };

// Loads the library, finds SetInit, calls it with UTF-8 texts (an empty
// text as "", never a null pointer) and frees the library again. When the
// call raises, *error holds the text.
QuorbinCallResult CallQuorbinOnce(const QString& templ, const QString& master, const QString& detail,
                                  QuorbinSaveCallback onSave, const QString& mode, const QString& help,
                                  QString* error = nullptr);

// Where a designed template lives: the book and slot it is posted under,
// the session's copy and the book record that holds its text.
enum class TemplateBook { Stock, Ledger };
struct TemplateHome {
  TemplateBook kind = TemplateBook::Stock;
  QString book;
  QString slot;
  Json* session = nullptr;  // nullptr: not a slot of that book
  Json* record = nullptr;
};
// Stock book slots: "fckmob", "frkmob", and "fsrmob"/"fzcmob" for its
// receipts and payments. Ledger book slots: "fsrmob" (income), "fzcmob".
TemplateHome TemplateHomeOf(TemplateBook kind, const QString& slot);

// The session's template of a stock book slot as text; "{}" when the
// session holds none.
QString SessionTemplateText(const QString& slot);
QString TemplateText(const TemplateHome& home);

// A template the designer saved: kept only when it is a JSON object with
// "v_module"; then it replaces the session's slot (and the book record's
// text) and is posted with "s=Xzhangtao.mobupdate". A refusal is shown and
// the session goes back to what the service holds. Returns whether kept.
bool StoreTemplate(const TemplateHome& home, const char* utf8);
bool StoreSavedTemplate(const QString& slot, const char* utf8);
// The request the save-back posts.
QStringList TemplateUpdateParams(const TemplateHome& home, const Json& templ);
QStringList TemplateUpdateParams(const QString& slot, const Json& templ);

// The callbacks handed to SetInit by the outbound and inbound designers.
void OutboundTemplateSaved(const char* utf8);
void InboundTemplateSaved(const char* utf8);
