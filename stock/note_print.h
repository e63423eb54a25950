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

// The session's template of a slot ("fckmob", "frkmob") as text; "{}"
// when the session holds none.
QString SessionTemplateText(const QString& slot);

// A template the designer saved: kept only when it is a JSON object with
// "v_module"; then it replaces the session's slot (and the stock book
// record's text) and is posted with "s=Xzhangtao.mobupdate" (no reply
// handler). Returns whether it was kept.
bool StoreSavedTemplate(const QString& slot, const char* utf8);
// The request the save-back posts.
QStringList TemplateUpdateParams(const QString& slot, const Json& templ);

// The callbacks handed to SetInit by the outbound and inbound designers.
void OutboundTemplateSaved(const char* utf8);
void InboundTemplateSaved(const char* utf8);
