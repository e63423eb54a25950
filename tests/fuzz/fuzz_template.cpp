// The template reader on arbitrary text: parse, read into a page scene as
// the print path and the designer do, and write it back.
#include <QApplication>
#include <cstddef>
#include <cstdint>

#include "pubunit.h"
#include "template_json.h"
#include "ttext.h"

namespace {
QApplication& App() {
  static int argc = 1;
  static char name[] = "fuzz_template";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  App();
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  try {
    const Json obj = ParseTemplateText(text);
    for (TemplateReader reader : {TemplateReader::Designer, TemplateReader::PrintPath}) {
      TprintScene scene(QStringLiteral("F"), 210, 297);
      scene.NewScene();
      TemplateReadOptions opt;
      opt.reader = reader;
      opt.geometry = {3.78, 3.78};
      ReadTemplate(scene, obj, QStringLiteral("F"), QString(), opt);
      TemplateText(scene, QStringLiteral("F"), QStringLiteral("模板"), opt.geometry);
    }
  } catch (const QuorbinError&) {
    // bad input, reported
  }
  return 0;
}
