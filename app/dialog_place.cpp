#include "dialog_place.h"

#include <QDialog>

#include "u_main.h"

void CentreOverMainForm(QDialog* dlg) {
  if (!dlg || !f_main) return;
  const QRect g = f_main->frameGeometry();
  dlg->move(g.center() - QPoint(dlg->width() / 2, dlg->height() / 2));
}
