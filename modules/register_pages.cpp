// The module pages, known to the shell by class name and page kind.
#include "u_editoneimp.h"
#include "u_indexx.h"
#include "module_pages.h"
#include "u_pages.h"
#include "u_xeditonelist.h"
#include "u_xeditonetj.h"
#include "u_moblist.h"
#include "u_xedittwotj.h"
#include "u_xeditone.h"
#include "u_xedittwo.h"
#include "u_xedittwolist.h"

// Nothing is built here: each lambda creates its page or dialog only when called, handing it the
// owner it receives. Pages carry a kind number, and 0, 1, 2, 3, 4 and 8 are each used once, so a
// new page needs one of its own. Dialogs have no kind, and their lambdas ignore the second
// argument. The name prefixes vary between Tf_ and TF_, so copy them exactly.
void RegisterModulePages() {
  RegisterPageClass(QStringLiteral("Tf_indexx"), 0, [](QWidget* o) { return new Tf_indexx(o); });
  RegisterDialogClass(QStringLiteral("Tf_xeditone"), [](QWidget* o, const QString&) { return new Tf_xeditone(o); });
  RegisterPageClass(QStringLiteral("TF_xedittwolist"), 2, [](QWidget* o) { return new TF_xedittwolist(o); });
  RegisterDialogClass(QStringLiteral("Tf_xedittwo"), [](QWidget* o, const QString&) { return new Tf_xedittwo(o); });
  RegisterDialogClass(QStringLiteral("TF_editoneimp"), [](QWidget* o, const QString&) { return new TF_editoneimp(o); });
  RegisterPageClass(QStringLiteral("TF_editonelistx"), 1, [](QWidget* o) { return new TF_editonelistx(o); });
  RegisterPageClass(QStringLiteral("TF_xeditonetj"), 3, [](QWidget* o) { return new TF_xeditonetj(o); });
  RegisterPageClass(QStringLiteral("TF_moblist"), 8, [](QWidget* o) { return new TF_moblist(o); });
  RegisterPageClass(QStringLiteral("TF_xedittwotj"), 4, [](QWidget* o) { return new TF_xedittwotj(o); });
}
