#pragma once
// Message boxes and file dialogs behind one seam, so headless tests can see
// what the user would have been shown and answer questions.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The program's title: the caption of message boxes that name none.
inline constexpr const char* kProgramTitle = "Corbelline";

enum class MsgKind { Info, Warning, Error, Question };

struct MsgRecord {
  MsgKind kind;
  QString title;
  QString text;
};

// Shows a message (modal). Returns for questions true on "yes"/OK.
void ShowMessage(QWidget* parent, const QString& text, const QString& title = QString(), MsgKind kind = MsgKind::Info);
bool AskYesNo(QWidget* parent, const QString& text, const QString& title = QString());

// File dialogs start in the folder the same dialog (by caption) used last,
// else in the user's documents folder, never in the program's folder.
QString AskOpenFileName(QWidget* parent, const QString& caption, const QString& filter);
QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter);

QString FileDialogStartFolder(const QString& caption);
void RememberFileDialogFolder(const QString& caption, const QString& chosenFile);

// Test seam: while a sink is set no real box opens; the sink records and
// answers. Passing nullptr restores the real dialogs.
struct DialogSink {
  std::function<bool(const MsgRecord&)> onMessage;                   // answer for questions
  std::function<QString(const QString& caption, bool save)> onFile;  // chosen path or empty
};
void SetDialogSink(const DialogSink* sink);
const DialogSink* CurrentDialogSink();
