// quorbin-barcode: the barcode command on its own.
#include "barcode_cmd.h"

#include <QGuiApplication>

int main(int argc, char** argv) {
  // QGuiApplication picks its platform plugin while it is constructed, so the offscreen choice
  // must come first for hosts without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QStringList args = app.arguments();
  args.removeFirst();
  return RunBarcodeCommand(args);
}
