#pragma once
// Shared set-up of the main window tests: a temporary settings folder, the
// data module, message boxes and modal dialogs recorded instead of shown.
#include <QDialog>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <vector>

#include "dialogs.h"
#include "u_data.h"
#include "u_main.h"

struct MainWinEnv {
  QTemporaryDir dir;
  std::vector<MsgRecord> messages;
  QStringList modals;  // objectName of each dialog run modally
  std::function<int(QDialog*)> answer;  // result of a modal dialog
  DialogSink sink;

  MainWinEnv() {
    qputenv("VANTREL_CONFIG_DIR", dir.path().toUtf8());
    sink.onMessage = [this](const MsgRecord& m) {
      messages.push_back(m);
      return true;
    };
    sink.onFile = [](const QString&, bool) { return QString(); };
    SetDialogSink(&sink);
    Tf_main::SetModalRunner([this](QDialog* d) {
      modals << d->objectName();
      return answer ? answer(d) : int(QDialog::Rejected);
    });
  }
  ~MainWinEnv() {
    Tf_main::SetModalRunner(nullptr);
    SetDialogSink(nullptr);
  }

  // A new data module (the settings file is read again), pointed at url.
  void newSession(const QString& url = QStringLiteral("http://127.0.0.1:1/")) {
    delete f_data;
    f_data = new Tf_data;
    sysmain->apiurl = url;
    sysmain->svermsg = QStringLiteral("0");
  }
  QString lastMessage() const { return messages.empty() ? QString() : messages.back().text; }
  QString iniPath() const { return dir.filePath("vantrelset.ini"); }
};

// Where grabs go when VANTREL_SHOT_DIR is set (to look at them).
inline void SaveShot(QWidget* w, const QString& name) {
  const QByteArray d = qgetenv("VANTREL_SHOT_DIR");
  if (d.isEmpty()) return;
  w->grab().save(QString::fromLocal8Bit(d) + QLatin1Char('/') + name + QStringLiteral(".png"));
}
