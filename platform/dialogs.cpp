#include "dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {
const DialogSink* g_sink = nullptr;
}

void SetDialogSink(const DialogSink* sink) { g_sink = sink; }
const DialogSink* CurrentDialogSink() { return g_sink; }

void ShowMessage(QWidget* parent, const QString& text, const QString& title, MsgKind kind) {
  const QString cap = title.isEmpty() ? QStringLiteral("提示") : title;
  if (g_sink) {
    if (g_sink->onMessage) g_sink->onMessage({kind, cap, text});
    return;
  }
  QMessageBox box(parent);
  box.setWindowTitle(cap);
  box.setText(text);
  box.setIcon(kind == MsgKind::Error ? QMessageBox::Critical
              : kind == MsgKind::Warning ? QMessageBox::Warning
                                         : QMessageBox::Information);
  box.setStandardButtons(QMessageBox::Ok);
  box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
  box.exec();
}

bool AskYesNo(QWidget* parent, const QString& text, const QString& title) {
  const QString cap = title.isEmpty() ? QStringLiteral("提示") : title;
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
  if (g_sink) return g_sink->onFile ? g_sink->onFile(caption, false) : QString();
  return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                        const QString& filter) {
  if (g_sink) return g_sink->onFile ? g_sink->onFile(caption, true) : QString();
  // The overwrite question is ours: callers refuse existing files with a message.
  return QFileDialog::getSaveFileName(parent, caption, suggested, filter, nullptr,
                                      QFileDialog::DontConfirmOverwrite);
}
