#pragma once
// What every bill and entry editor shares around saving: one save on its
// way at a time, and a question before typed work is closed away.
#include <QMap>
#include <QStringList>
#include <functional>

#include "json.h"
#include "xhttp.h"

class QObject;
class QWidget;

// Posts a save through the session's address with the loading overlay;
// the caller's busy flag stays set until the reply. A request the client
// drops as a repeat ends without a reply: then clearBusy runs (only while
// receiver lives) so later saves are not ignored.
void PostSaveOnce(const QStringList& params, QObject* receiver, std::function<void()> clearBusy, ApiHandler onReply);

// The answer to closing an editor with unsaved changes.
enum class CloseChoice { Save, Discard, Cancel };
// Asks "save / discard / cancel" (text names what would be lost).
CloseChoice AskUnsavedClose(QWidget* parent, const QString& text = QString());
// Test seam: answers in place of the box (nullptr: the real box). While a
// dialog sink is set and no answer is given, the question is recorded
// there and answered Cancel, so nothing typed is lost.
void SetUnsavedCloseAnswer(std::function<CloseChoice(const QString& text)> answer);

// What Esc and the close button of an editor do: true (close now) without
// changes or when the user discards them; Save runs save and stays open
// (the save closes the editor when it succeeds); Cancel stays open.
bool MayCloseEditor(QWidget* parent, bool changed, const std::function<void()>& save);
// The inputs as one text, for comparing what is shown with what was shown.
QString InputsSnapshot(const QMap<QString, QString>& values, const QStringList& extra = {});

// The usual text of that question.
inline constexpr const char* kUnsavedCloseText = "内容已修改，是否保存？";

// Posts a change of a session book configuration that the caller has
// already made in *config (before: its value until then). A refusal, or a
// reply that cannot be read, is shown (on owner while it lives) and puts
// *config back, unless bookNow() no longer names the book it was posted
// for. done(saved) runs after either outcome while owner lives.
void PostConfigChange(const QStringList& params, Json* config, Json before, std::function<QString()> bookNow,
                      QWidget* owner, std::function<void(bool saved)> done = {},
                      const QString& failPrefix = QStringLiteral("保存失败："));
