#pragma once
// The page host's registry: every page form the main window can open is
// known here by its class name, with a factory that builds it.
//
// API for the page libraries (stock, ledger, modules, the shell):
//   RegisterPageClass("Tf_cklistf", 9, [](QWidget* owner) { return new Tf_cklistf(owner); });
// - call it from your library's Register...Pages() (RegisterSubsystemPages
//   in app/program_pages.cpp calls those before the main window is
//   created), or at any later time;
// - kind: the page kind of OpenPageByKind, or -1 for a page without one
//   (Tf_kucun, TF_welcom). It must agree with PageKindTable();
// - a later registration replaces an earlier one (a test may stand in a
//   page of its own);
// - the factory gets the main window as owner and returns a plain QWidget
//   (no window flags needed: the host parents it to its container, without
//   border, filling the container);
// - a page is created once per run and shown again on every later opening;
//   its showEvent (the page's OnShow) runs on every opening while the main
//   window is visible. Pages live until the main window is destroyed.
// Opening pages: f_main->OpenPage("Tf_jzbx") or f_main->OpenPageByKind(19)
// (u_main.h); any kind outside 0..19 opens kind 0.
// The program links every subsystem, so every class the shell names is
// registered; asking for an unknown one logs it with qCritical and gives
// nullptr, which the caller handles.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;

using PageFactory = std::function<QWidget*(QWidget* owner)>;

void RegisterPageClass(const QString& className, int kind, PageFactory factory);
bool IsPageClassRegistered(const QString& className);
// Builds a new page of the class, or nullptr (and a qCritical) for an
// unknown class.
QWidget* CreatePageOfClass(const QString& className, QWidget* owner);
// Every registered class name, in registration order.
QStringList RegisteredPageClasses();

// The kind table of OpenPageByKind: kind -> class name; other kinds give
// the class of kind 0.
QString PageClassOfKind(int kind);
// Kind of a class, -1 when it has none.
int PageKindOfClass(const QString& className);
struct PageKindEntry {
  int kind;
  const char* className;
};
const std::vector<PageKindEntry>& PageKindTable();

// Registers the shell's own page (TF_welcom). Called by the main window's
// creation; keeps a class registered before.
void RegisterShellPages();

// Modal dialogs of other units that the shell opens by name. The main
// window opens, from its side bar:
//   "Tf_jzbdanx"    owner: main window; arg "收入" or "支出". The factory sets
//                   the edit flag "new", the editor's mode and com_jzb_s2z;
//                   a result of QDialog::Accepted opens Tf_jzbx.
//   "TF_system_son" owner: main window (administrators only).
//   "Tf_jzbnum"     no owner; Accepted refreshes the clock and opens the
//                   welcome page.
//   "TF_sys_pwd", "TF_up", "TF_okefu", "TF_oshouji", "TF_sys_set": the shell's
//                   own (a later registration replaces them).
// The dialog is run modally and deleted by the main window.
using DialogFactory = std::function<class QDialog*(QWidget* owner, const QString& arg)>;
void RegisterDialogClass(const QString& className, DialogFactory factory);
bool IsDialogClassRegistered(const QString& className);
// Every registered dialog name, sorted.
QStringList RegisteredDialogClasses();
// nullptr (and a qCritical) for an unknown name.
QDialog* CreateDialogOfClass(const QString& className, QWidget* owner, const QString& arg = QString());
