#pragma once
// Shared set-up of the main window tests: a temporary settings folder, the
// data module, message boxes and modal dialogs recorded instead of shown.
#include <QDialog>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <vector>

#include "dialogs.h"
#include "dialog_place.h"
#include "message_log.h"
#include "save_shot.h"
#include "u_data.h"
#include "u_main.h"
#include "u_pages.h"

struct MainWinEnv {
  QTemporaryDir dir;
  MessageLog log;                       // message boxes shown
  QStringList modals;                   // objectName of each dialog run modally
  std::function<int(QDialog*)> answer;  // result of a modal dialog

  MainWinEnv() {
    qputenv("VANTREL_CONFIG_DIR", dir.path().toUtf8());
    SetModalRunner([this](QDialog* d) {
      modals << d->objectName();
      return answer ? answer(d) : int(QDialog::Rejected);
    });
  }
  ~MainWinEnv() { SetModalRunner(nullptr); }

  // A new data module (the settings file is read again), pointed at url.
  void newSession(const QString& url = QStringLiteral("http://127.0.0.1:1/")) {
    delete f_data;
    f_data = new Tf_data;
    sysmain->apiurl = url;
    sysmain->svermsg = QStringLiteral("0");
  }
  QString lastMessage() const { return log.last(); }
  QString iniPath() const { return dir.filePath("vantrelset.ini"); }
};

// The shell alone links no subsystem: every page the main window opens by
// class or kind is a stand-in here carrying its class as objectName (make
// builds it; a plain widget by default). Classes registered already stay.
// The real form behind each name is checked by the program's registry test.
inline void RegisterStandInPages(const std::function<QWidget*(QWidget*)>& make = {}) {
  QStringList classes;
  for (const PageKindEntry& e : PageKindTable()) classes << QString::fromLatin1(e.className);
  classes << QStringLiteral("Tf_kucun");
  for (const QString& cls : classes) {
    if (IsPageClassRegistered(cls)) continue;
    RegisterPageClass(cls, PageKindOfClass(cls), [cls, make](QWidget* owner) {
      QWidget* p = make ? make(owner) : new QWidget(owner);
      p->setObjectName(cls);
      return p;
    });
  }
}
