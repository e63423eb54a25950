// The ledger's forms, known to the shell by class name.
#include "u_ckjzbedit.h"
#include "u_ckjzbtongji.h"
#include "u_ckjzblist.h"
#include "u_data.h"
#include "u_jzb_fieldconfig.h"
#include "u_jzbdanx.h"
#include "u_jzbtongjix.h"
#include "u_jzbx.h"
#include "ledger_pages.h"
#include "u_pages.h"
#include "u_rkjzbedit.h"
#include "u_rkjzblist.h"
#include "u_rkjzbtongji.h"

void RegisterLedgerPages() {
  // From the side bar: a new entry of the type named by arg.
  RegisterDialogClass(QStringLiteral("Tf_jzbdanx"), [](QWidget* o, const QString& arg) {
    jzbs2z = arg == QStringLiteral("支出") ? arg : QStringLiteral("收入");
    editid.clear();
    return new Tf_jzbdanx(o);
  });
  RegisterPageClass(QStringLiteral("Tf_jzbx"), 19, [](QWidget* o) { return new Tf_jzbx(o); });
  RegisterDialogClass(QStringLiteral("TF_jzb_fieldconfig"),
                      [](QWidget* o, const QString&) { return new TF_jzb_fieldconfig(o); });
  RegisterPageClass(QStringLiteral("Tf_jzbtongjix"), 18, [](QWidget* o) { return new Tf_jzbtongjix(o); });
  RegisterPageClass(QStringLiteral("Tf_ckjzbtongji"), 12, [](QWidget* o) { return new Tf_ckjzbtongji(o); });
  RegisterPageClass(QStringLiteral("Tf_rkjzbtongji"), 16, [](QWidget* o) { return new Tf_rkjzbtongji(o); });
  // Receipts and payments: the note lists and arrears pages open the editors by name.
  RegisterDialogClass(QStringLiteral("Tf_ckjzbedit"), [](QWidget* o, const QString&) { return new Tf_ckjzbedit(o); });
  RegisterDialogClass(QStringLiteral("Tf_rkjzbedit"), [](QWidget* o, const QString&) { return new Tf_rkjzbedit(o); });
  RegisterPageClass(QStringLiteral("Tf_ckjzblist"), 7, [](QWidget* o) { return new Tf_ckjzblist(o); });
  RegisterPageClass(QStringLiteral("Tf_rkjzblist"), 13, [](QWidget* o) { return new Tf_rkjzblist(o); });
}
