// The ledger's forms, known to the shell by class name.
#include "u_data.h"
#include "u_jzb_fieldconfig.h"
#include "u_jzbdanx.h"
#include "u_jzbx.h"
#include "u_pages.h"

void RegisterLedgerPages() {
  // From the side bar: a new entry of the type named by arg.
  RegisterDialogClass(QStringLiteral("Tf_jzbdanx"), [](QWidget* o, const QString& arg) {
    jzbs2z = arg == QStringLiteral("支出") ? arg : QStringLiteral("收入");
    editid.clear();
    return new Tf_jzbdanx(o);
  });
  RegisterPageClass(QStringLiteral("Tf_jzbx"), 19, [](QWidget* o) { return new Tf_jzbx(o); });
  RegisterDialogClass(QStringLiteral("TF_jzb_fieldconfig"), [](QWidget* o, const QString&) { return new TF_jzb_fieldconfig(o); });
}
