/*
 * Carries the program from its raw arguments to its exit code. RunProgram deals with the update
 * call first, then builds the application, registers the forms, creates f_data and f_main, and
 * enters the main event loop only after an accepted login. RunLogin also touches the global
 * f_main, which by then exists.
 */
#include "startup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

#include "AppUniqueInstance.h"
#include "u_data.h"
#include "u_jzbnum.h"
#include "u_login.h"
#include "u_main.h"
#include "u_upd.h"

// Index 0 is the program itself, so the size test must come before at(1) is read.
bool IsApplyUpdateCall(const QStringList& args) {
  return args.size() > 1 && args.at(1).compare(QLatin1String("--apply-update"), Qt::CaseInsensitive) == 0;
}

void RunApplyUpdate(const QStringList& args) { ApplyUpdateAndExit(args); }

bool LoadClassLibraryTexts() {
  auto* tr = new QTranslator(qApp);
  const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (tr->load(QStringLiteral("qtbase_zh_CN"), dir) && !tr->isEmpty()) {
    QCoreApplication::installTranslator(tr);
    return true;
  }
  // Nothing was installed, so the translator goes now instead of staying with qApp until the end.
  delete tr;
  return false;
}

bool RunLogin() {
  auto* dlg = new Tf_login(nullptr);
  // A terminating application's modal loop ends at once without OK.
  if (ApplicationTerminating()) QTimer::singleShot(0, dlg, &QDialog::reject);
  const int result = dlg->exec();
  // f_main outlives the dialog, so its hook is emptied before the dialog is deleted.
  if (f_main) f_main->EnterSystemHook = nullptr;
  delete dlg;
  return result == QDialog::Accepted;
}

void RegisterProgramForms(void (*registerPages)()) {
  RegisterAccountDialogs();
  if (registerPages) registerPages();
}

int RunProgram(int argc, char** argv, void (*registerPages)()) {
  QStringList rawArgs;
  for (int i = 0; i < argc; ++i) rawArgs << QString::fromLocal8Bit(argv[i]);
  // Comes before QApplication is built, hence the arguments taken from argv; RunApplyUpdate does
  // not return.
  if (IsApplyUpdateCall(rawArgs)) RunApplyUpdate(rawArgs);

  QApplication::setApplicationName(QStringLiteral("vantrel"));
  QApplication app(argc, argv);
  LoadClassLibraryTexts();
  EnsureSingleInstance();

  RegisterProgramForms(registerPages);

  f_data = new Tf_data(nullptr);
  f_main = new Tf_main(nullptr);
  if (ApplicationTerminating()) f_main->hide();

  int rc = 0;
  if (RunLogin() && !ApplicationTerminating()) {
    QApplication::setQuitOnLastWindowClosed(true);
    rc = app.exec();
  }
  // Reverse order of creation; a refused login comes through here too, with exit code 0.
  delete f_main;
  delete f_data;
  return rc;
}
