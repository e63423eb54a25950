// Stand-in preview used until the paginating preview is built: it shows the
// design view of the page in a modal window "打印预览".
#include "design_main.h"
#include "engine.h"
#include "scene_view.h"

#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

void QuorbinRunPreviewWindow(TprintScene& scene, QWidget* parent) {
  QDialog dlg(parent);
  dlg.setObjectName(QStringLiteral("FrmPreview"));
  dlg.setWindowTitle(QStringLiteral("打印预览"));
  auto* lay = new QVBoxLayout(&dlg);
  auto* area = new QScrollArea(&dlg);
  auto* label = new QLabel;
  label->setPixmap(QPixmap::fromImage(RenderSceneDesignImage(scene, dlg.logicalDpiX())));
  area->setWidget(label);
  lay->addWidget(area);
  dlg.resize(900, 700);
  QuorbinExec(&dlg);
}

void QuorbinRunPrintWindow(TprintScene&, QWidget*, bool, bool) {}
