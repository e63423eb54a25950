/*
 * Keeps two registries, pages and dialogs, that map a class name to a factory, and builds a new
 * widget on request. Registration fills them, and the create functions look the name up and call
 * its factory, giving nullptr when there is none to call. Page kinds are resolved apart from this,
 * through a fixed table, so a kind yields a class name that must still be registered before it can
 * be built.
 */
#include "u_pages.h"

#include <QDialog>
#include <QWidget>
#include <map>

#include "u_welcom.h"

namespace {

struct PageClass {
  QString name;
  int kind = -1;
  PageFactory factory;
};

// A function-local static is built on first use, so a registration made during static
// initialisation finds a live list.
std::vector<PageClass>& pageClasses() {
  static std::vector<PageClass> v;
  return v;
}

// The pointer aims into the vector, so a later push_back may invalidate it; use it at once.
PageClass* findPage(const QString& name) {
  for (PageClass& p : pageClasses())
    if (p.name == name) return &p;
  return nullptr;
}

std::map<QString, DialogFactory>& dialogClasses() {
  static std::map<QString, DialogFactory> m;
  return m;
}

// The row for kind 0 must stay first: PageClassOfKind falls back to front(), so kinds 25 and -1
// both give "Tf_indexx".
const std::vector<PageKindEntry> kKindTable = {
    {0, "Tf_indexx"},      {1, "TF_editonelistx"}, {2, "TF_xedittwolist"}, {3, "TF_xeditonetj"},  {4, "TF_xedittwotj"},
    {5, "Tf_rklists"},     {6, "Tf_cklists"},      {7, "Tf_ckjzblist"},    {8, "TF_moblist"},     {9, "Tf_cklistf"},
    {10, "Tf_ckqiankuan"}, {11, "Tf_cktongji"},    {12, "Tf_ckjzbtongji"}, {13, "Tf_rkjzblist"},  {14, "Tf_rkqiankuan"},
    {15, "Tf_rktongji"},   {16, "Tf_rkjzbtongji"}, {17, "Tf_rklistf"},     {18, "Tf_jzbtongjix"}, {19, "Tf_jzbx"},
};

}  // namespace

void RegisterPageClass(const QString& className, int kind, PageFactory factory) {
  const int tableKind = PageKindOfClass(className);
  if (kind >= 0 && tableKind >= 0 && kind != tableKind)
    qWarning("RegisterPageClass: %s is kind %d, not %d", qPrintable(className), tableKind, kind);
  // Re-registering swaps the factory in place, so the class keeps its position in the list; a kind
  // of -1 leaves the stored kind alone.
  if (PageClass* p = findPage(className)) {
    p->factory = std::move(factory);
    if (kind >= 0) p->kind = kind;
    return;
  }
  pageClasses().push_back({className, kind >= 0 ? kind : tableKind, std::move(factory)});
}

bool IsPageClassRegistered(const QString& className) { return findPage(className) != nullptr; }

QWidget* CreatePageOfClass(const QString& className, QWidget* owner) {
  const PageClass* p = findPage(className);
  // Calling an empty std::function would throw, so a class registered with one is handled like an
  // unknown name.
  if (!p || !p->factory) {
    // Every page the program opens is registered at start-up: a miss is a bug.
    qCritical("CreatePageOfClass: no page class %s is registered", qPrintable(className));
    return nullptr;
  }
  return p->factory(owner);
}

QStringList RegisteredPageClasses() {
  QStringList out;
  for (const PageClass& p : pageClasses()) out << p.name;
  return out;
}

const std::vector<PageKindEntry>& PageKindTable() { return kKindTable; }

QString PageClassOfKind(int kind) {
  for (const PageKindEntry& e : kKindTable)
    if (e.kind == kind) return QString::fromLatin1(e.className);
  return QString::fromLatin1(kKindTable.front().className);
}

int PageKindOfClass(const QString& className) {
  for (const PageKindEntry& e : kKindTable)
    if (className == QLatin1String(e.className)) return e.kind;
  return -1;
}

void RegisterShellPages() {
  // RegisterPageClass would overwrite an earlier entry, so this test is what preserves a page
  // registered beforehand.
  if (!findPage(QStringLiteral("TF_welcom")))
    RegisterPageClass(QStringLiteral("TF_welcom"), -1, [](QWidget* owner) { return new TF_welcom(owner); });
}

void RegisterDialogClass(const QString& className, DialogFactory factory) {
  dialogClasses()[className] = std::move(factory);
}

bool IsDialogClassRegistered(const QString& className) { return dialogClasses().count(className) > 0; }

QStringList RegisteredDialogClasses() {
  QStringList out;
  // std::map iterates in key order, which is what makes the result sorted.
  for (const auto& [name, factory] : dialogClasses()) out << name;
  return out;
}

QDialog* CreateDialogOfClass(const QString& className, QWidget* owner, const QString& arg) {
  auto it = dialogClasses().find(className);
  if (it == dialogClasses().end() || !it->second) {
    qCritical("CreateDialogOfClass: no dialog class %s is registered", qPrintable(className));
    return nullptr;
  }
  return it->second(owner, arg);
}
