/*
 * Centres dialogs over the main form and passes modal runs through one replaceable function, with
 * exec as the fallback.
 */
#include "dialog_place.h"

#include <QDialog>

#include "u_main.h"

namespace {
// A static inside the function is built at first use, whatever the start-up order.
std::function<int(QDialog*)>& modalRunner() {
  static std::function<int(QDialog*)> f;
  return f;
}
}  // namespace

void CentreOverMainForm(QDialog* dlg) {
  if (!dlg || !f_main) return;
  const QRect g = f_main->frameGeometry();
  dlg->move(g.center() - QPoint(dlg->width() / 2, dlg->height() / 2));
}

void SetModalRunner(std::function<int(QDialog*)> runner) { modalRunner() = std::move(runner); }

int RunModal(QDialog* dlg) {
  if (!dlg) return QDialog::Rejected;
  if (modalRunner()) return modalRunner()(dlg);
  return dlg->exec();
}
