/*
 * Puts message boxes and file dialogs on screen, or hands each request to the installed sink and
 * returns its answer. Both file questions run in the same order: the caption selects a start
 * folder for the real dialog, the path comes back, and its folder is stored under that caption for
 * next time. That last step also runs when a sink answered, so a sink's paths reach the folder
 * file too. The sink pointer and the folder file are process-wide state, used without locking.
 */
#include "dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

#include "app_paths.h"
#include "ini_file.h"

namespace {
const DialogSink* g_sink = nullptr;

const QString kFolderSection = QStringLiteral("folders");

// The folders the file dialogs last used, one per dialog caption; a file of
// its own so it never races the settings file's own writes.
IniFile& FolderMemory() {
  // The path is worked out on each call, so when the config location changes the old object is
  // deleted and the other file read. A returned reference must therefore not be kept across calls.
  static IniFile* ini = nullptr;
  const QString file = AppConfigFile(QStringLiteral("filedialogs.ini"));
  if (!ini || ini->fileName() != file) {
    delete ini;
    ini = new IniFile(file);
  }
  return *ini;
}

QString DefaultCaption(const QString& title) { return title.isEmpty() ? QString::fromUtf8(kProgramTitle) : title; }
}  // namespace

QString FileDialogStartFolder(const QString& caption) {
  const QString last = FolderMemory().readString(kFolderSection, caption);
  // A remembered folder that has since been removed falls through to the documents folder, then to
  // the home folder.
  if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
  const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!docs.isEmpty() && QFileInfo(docs).isDir()) return docs;
  return QDir::homePath();
}

void RememberFileDialogFolder(const QString& caption, const QString& chosenFile) {
  // An empty path means nothing was chosen; the folder remembered earlier stays.
  if (chosenFile.isEmpty()) return;
  const QString folder = QFileInfo(chosenFile).absolutePath();
  if (QFileInfo(folder).isDir()) FolderMemory().writeString(kFolderSection, caption, folder);
}

// Only the pointer is kept, so the sink must stay alive until another call replaces it.
void SetDialogSink(const DialogSink* sink) { g_sink = sink; }
const DialogSink* CurrentDialogSink() { return g_sink; }

void ShowMessage(QWidget* parent, const QString& text, const QString& title, MsgKind kind) {
  const QString cap = DefaultCaption(title);
  if (g_sink) {
    if (g_sink->onMessage) g_sink->onMessage({kind, cap, text});
    return;
  }
  QMessageBox box(parent);
  box.setWindowTitle(cap);
  box.setText(text);
  box.setIcon(kind == MsgKind::Error     ? QMessageBox::Critical
              : kind == MsgKind::Warning ? QMessageBox::Warning
                                         : QMessageBox::Information);
  box.setStandardButtons(QMessageBox::Ok);
  box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
  box.exec();
}

bool AskYesNo(QWidget* parent, const QString& text, const QString& title) {
  const QString cap = DefaultCaption(title);
  // A sink without onMessage answers no.
  if (g_sink) return g_sink->onMessage ? g_sink->onMessage({MsgKind::Question, cap, text}) : false;
  QMessageBox box(parent);
  box.setWindowTitle(cap);
  box.setText(text);
  box.setIcon(QMessageBox::Question);
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
  box.button(QMessageBox::No)->setText(QStringLiteral("否"));
  return box.exec() == QMessageBox::Yes;
}

QString AskOpenFileName(QWidget* parent, const QString& caption, const QString& filter) {
  QString chosen;
  if (g_sink) chosen = g_sink->onFile ? g_sink->onFile(caption, false) : QString();
  else chosen = QFileDialog::getOpenFileName(parent, caption, FileDialogStartFolder(caption), filter);
  RememberFileDialogFolder(caption, chosen);
  return chosen;
}

// A suggestion such as "list.xls" equals its own file name and is placed in the start folder;
// "/tmp/list.xls" does not and is used as it stands.
QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter) {
  QString chosen;
  if (g_sink) {
    chosen = g_sink->onFile ? g_sink->onFile(caption, true) : QString();
  } else {
    // A bare suggested name starts in the remembered (or documents) folder.
    const QString start = suggested.isEmpty() || QFileInfo(suggested).fileName() == suggested
                              ? QDir(FileDialogStartFolder(caption)).filePath(suggested)
                              : suggested;
    // The overwrite question is ours: callers refuse existing files with a message.
    chosen = QFileDialog::getSaveFileName(parent, caption, start, filter, nullptr, QFileDialog::DontConfirmOverwrite);
  }
  RememberFileDialogFolder(caption, chosen);
  return chosen;
}
