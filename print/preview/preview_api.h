#pragma once
// Entry points of the preview and print windows over a scene (the designer
// and the engine call them; the windows themselves stay in preview/).
class QWidget;
class TprintScene;

// The modal preview "打印预览" of scene.
void QuorbinRunPreviewWindow(TprintScene& scene, QWidget* parent);
// Printing of scene: through the print dialog when showDialog, with the
// scheme choice when selectWay.
void QuorbinRunPrintWindow(TprintScene& scene, QWidget* parent, bool selectWay, bool showDialog);
