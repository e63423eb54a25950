/*
 * Guards the moments at which an editor could lose input or get stuck: a save that is dropped, a
 * window closed with changes, a configuration change the server refuses. The posting helpers watch
 * progress and replies and hold guarded pointers, because a window may be gone when the answer
 * arrives. The closing helpers reduce the user's answer to whether the window may close now.
 */
#include "editor_guards.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <memory>

#include "api_reply.h"
#include "dialogs.h"
#include "u_data.h"

void PostSaveOnce(const QStringList& params, QObject* receiver, std::function<void()> clearBusy, ApiHandler onReply) {
  // Shared and not a plain local, because the progress callback runs after this function has
  // returned and its copies must see the same flag.
  auto started = std::make_shared<bool>(false);
  QPointer<QObject> self(receiver);
  ApiProgress overlay = f_data ? f_data->overlayProgress() : ApiProgress();
  ApiProgress progress = [self, started, overlay, clearBusy](const QString& a) {
    if (overlay) overlay(a);
    if (a == QLatin1String("star")) *started = true;
    // "end" without "star": dropped as a repeat, no reply will come.
    else if (a == QLatin1String("end") && !*started && self && clearBusy) clearBusy();
  };
  PostApiRequest(sysmain ? sysmain->apiurl : QString(kDefaultApiUrl), {}, params, progress, receiver,
                 std::move(onReply));
}

namespace {
std::function<CloseChoice(const QString&)>& AnswerSeam() {
  static std::function<CloseChoice(const QString&)> f;
  return f;
}
}  // namespace

void SetUnsavedCloseAnswer(std::function<CloseChoice(const QString& text)> answer) { AnswerSeam() = std::move(answer); }

CloseChoice AskUnsavedClose(QWidget* parent, const QString& text) {
  const QString t = text.isEmpty() ? QString::fromUtf8(kUnsavedCloseText) : text;
  // An installed answer replaces the dialog altogether; it comes before the sink, which can only
  // record the question and answer Cancel, the choice that loses nothing.
  if (AnswerSeam()) return AnswerSeam()(t);
  if (const DialogSink* sink = CurrentDialogSink()) {
    if (sink->onMessage) sink->onMessage({MsgKind::Question, QStringLiteral("提示"), t});
    return CloseChoice::Cancel;
  }
  QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), t, QMessageBox::NoButton, parent);
  QPushButton* save = box.addButton(QStringLiteral("保存"), QMessageBox::AcceptRole);
  QPushButton* discard = box.addButton(QStringLiteral("不保存"), QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
  box.setDefaultButton(save);
  // Escape or the window's close button counts as Cancel, so dismissing the question never
  // discards input.
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == save) return CloseChoice::Save;
  if (box.clickedButton() == discard) return CloseChoice::Discard;
  return CloseChoice::Cancel;
}

void PostConfigChange(const QStringList& params, Json* config, Json before, std::function<QString()> bookNow,
                      QWidget* owner, std::function<void(bool saved)> done, const QString& failPrefix) {
  // The book is noted at sending time to be compared with the one current when the reply comes.
  const QString book = bookNow ? bookNow() : QString();
  QPointer<QWidget> shownOn(owner);
  PostApi(params, nullptr, [=](const QString& reply) {
    const ApiReply r = ApiReply::read(reply);
    const bool saved = r.retOk() && r.codeOk();
    if (!saved) {
      // Undo the change only while the same book is shown. If it was made in book A and the user
      // has since moved to B, config may hold B's settings, and writing A's old ones over them
      // would mix the two. config is a raw pointer and must outlive the request.
      if (config && (!bookNow || bookNow() == book)) *config = before;
      QString why = r.retOk() ? r.dataMsg() : r.msg();
      if (why.isEmpty()) why = QStringLiteral("网络异常，请稍后再试");
      ShowMessage(shownOn ? shownOn.data() : nullptr, failPrefix + why);
    }
    // done is skipped once the owner is destroyed, and also when no owner was given.
    if (shownOn && done) done(saved);
  });
}

bool MayCloseEditor(QWidget* parent, bool changed, const std::function<void()>& save) {
  if (!changed) return true;
  switch (AskUnsavedClose(parent)) {
    case CloseChoice::Save:
      // Saving only starts here, so the window stays open and the input survives if the save
      // fails.
      if (save) save();
      return false;
    case CloseChoice::Discard: return true;
    case CloseChoice::Cancel: return false;
  }
  return false;
}

// QMap iterates in key order, so equal inputs give equal text and two snapshots can be compared to
// detect a change. With extra "x" and values a=1, b=2 the parts are x, a=1, b=2, joined by a
// control character.
QString InputsSnapshot(const QMap<QString, QString>& values, const QStringList& extra) {
  QStringList parts = extra;
  for (auto it = values.begin(); it != values.end(); ++it) parts << it.key() + QLatin1Char('=') + it.value();
  return parts.join(QChar(0x1e));
}
