// The stock subsystem's forms, known to the shell by class name. The
// product and company bases and the field-title dialog are modal dialogs
// that other units (the ledger's receipt editor, the note editors) may open
// by name without including their headers.
#include "u_ckqiankuan.h"
#include "u_cklistf.h"
#include "u_cklists.h"
#include "u_company_edit.h"
#include "u_cktongji.h"
#include "u_company_select.h"
#include "stock_pages.h"
#include "u_pages.h"
#include "u_product_select.h"
#include "u_kucun.h"
#include "u_rklistf.h"
#include "u_rklists.h"
#include "u_rkqiankuan.h"
#include "u_rktongji.h"
#include "u_spbase_edit.h"
#include "u_spbase_field_config.h"

// Ties each class name to a lambda that builds a new form for the widget it is given. The names
// are plain strings the compiler doesn't check against the types, so renaming a class means
// changing its string here and wherever the form is opened by name. Dialog lambdas also receive a
// search text; page lambdas get only the widget.
void RegisterStockPages() {
  RegisterDialogClass(QStringLiteral("TfrmProductSelect"),
                      [](QWidget* o, const QString&) { return new TfrmProductSelect(o); });
  // The one dialog here that uses the search text. It is set before the dialog is returned, so
  // whoever opened it by name gets it already filled and needs no header to reach SearchText. The
  // other dialogs leave that parameter unnamed and ignore it.
  RegisterDialogClass(QStringLiteral("Tf_company_select"), [](QWidget* o, const QString& search) {
    auto* d = new Tf_company_select(o);
    d->SearchText = search;
    return d;
  });
  RegisterDialogClass(QStringLiteral("TF_spbase_field_config"),
                      [](QWidget* o, const QString&) { return new TF_spbase_field_config(o); });
  RegisterDialogClass(QStringLiteral("TF_spbase_edit"),
                      [](QWidget* o, const QString&) { return new TF_spbase_edit(o); });
  RegisterDialogClass(QStringLiteral("TF_company_edit"),
                      [](QWidget* o, const QString&) { return new TF_company_edit(o); });
  // The numbers differ for every page in this list, and Tf_kucun alone has a negative one.
  RegisterPageClass(QStringLiteral("Tf_cklistf"), 9, [](QWidget* o) { return new Tf_cklistf(o); });
  RegisterPageClass(QStringLiteral("Tf_rklistf"), 17, [](QWidget* o) { return new Tf_rklistf(o); });
  RegisterPageClass(QStringLiteral("Tf_cklists"), 6, [](QWidget* o) { return new Tf_cklists(o); });
  RegisterPageClass(QStringLiteral("Tf_rklists"), 5, [](QWidget* o) { return new Tf_rklists(o); });
  RegisterPageClass(QStringLiteral("Tf_ckqiankuan"), 10, [](QWidget* o) { return new Tf_ckqiankuan(o); });
  RegisterPageClass(QStringLiteral("Tf_rkqiankuan"), 14, [](QWidget* o) { return new Tf_rkqiankuan(o); });
  RegisterPageClass(QStringLiteral("Tf_cktongji"), 11, [](QWidget* o) { return new Tf_cktongji(o); });
  RegisterPageClass(QStringLiteral("Tf_rktongji"), 15, [](QWidget* o) { return new Tf_rktongji(o); });
  RegisterPageClass(QStringLiteral("Tf_kucun"), -1, [](QWidget* o) { return new Tf_kucun(o); });
}
