// quorbin-tool: tries the print library without the program.
//   quorbin-tool check TEMPLATE.json [--dpi N] [--print]
//       reads the template as the designer does and writes it back; exit 0
//       when the (compact) text comes back unchanged.
//   quorbin-tool design-png TEMPLATE.json OUT.png [--dpi N] [--scale S]
//       draws the template's design view into a PNG.
//   quorbin-tool setinit [--lib PATH] [--template F] [--master F] [--detail F]
//       [--mode M|--no-mode] [--help-url U] [--save OUT] [--close-after MS]
//       loads libquorbin.so by path and calls SetInit; --close-after closes
//       every window and message box after MS ms (printing their titles and
//       texts), so it runs headless.
//   quorbin-tool barcode ...
//   quorbin-tool render ...
#include "engine.h"
#include "scene_view.h"
#include "template_json.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLibrary>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

#include "barcode/barcode_cmd.h"
#include "preview/render_cmd.h"

namespace {

using SetInitFn = bool (*)(void*, const char*, const char*, const char*, void (*)(const char*), const char*,
                           const char*);

// A global because the save callback is a plain function pointer without a context argument.
// SetInitCmd fills it before calling the library; empty means that only the size is printed.
QString g_saveFile;

// The text must end in a NUL byte, since both the printed length and the write stop there. Opening
// with WriteOnly truncates, so a second save replaces the first.
void SaveToFile(const char* utf8) {
  std::printf("saved: %zu bytes\n", std::strlen(utf8));
  if (g_saveFile.isEmpty()) return;
  QFile f(g_saveFile);
  if (f.open(QIODevice::WriteOnly)) f.write(utf8);
}

// An option that was not given arrives as an empty path and yields no bytes. A path that cannot be
// opened ends the process with exit code 2, so callers have no error to check.
QByteArray ReadFileOrEmpty(const QString& path) {
  if (path.isEmpty()) return QByteArray();
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
    std::exit(2);
  }
  return f.readAll();
}

// Takes the option and its value out of args, so that what remains can be counted as positional
// arguments. A name at the very end has no value: it stays in args, and the caller's size check
// then shows the usage, as in "check a.json --dpi".
QString Option(QStringList& args, const QString& name, const QString& def = QString()) {
  const int i = args.indexOf(name);
  if (i < 0 || i + 1 >= args.size()) return def;
  const QString v = args[i + 1];
  args.remove(i, 2);
  return v;
}

// Takes out every occurrence, so a repeated flag does not upset the later argument count.
bool Flag(QStringList& args, const QString& name) { return args.removeAll(name) > 0; }

int Usage() {
  std::fprintf(stderr,
               "usage: quorbin-tool check TEMPLATE.json [--dpi N] [--print]\n"
               "       quorbin-tool design-png TEMPLATE.json OUT.png [--dpi N] [--scale S]\n"
               "       quorbin-tool setinit [--lib PATH] [--template F] [--master F] [--detail F]\n"
               "                    [--mode M|--no-mode] [--help-url U] [--save OUT] [--close-after MS]\n"
               "       quorbin-tool barcode ...\n");
  std::fprintf(stderr, "%s", RenderCommandUsage());
  return 2;
}

// NewScene runs before ReadTemplate, which expects an emptied scene. The same dpi must be used for
// writing the scene back, or the positions in mm would come out different.
std::unique_ptr<TprintScene> ReadScene(const QString& path, int dpi) {
  const QString text = QString::fromUtf8(ReadFileOrEmpty(path));
  auto scene = std::make_unique<TprintScene>(QStringLiteral("F"), 210, 297);
  scene->NewScene();
  TemplateReadOptions opt;
  opt.geometry = {GetPixelPerMm(dpi), GetPixelPerMm(dpi)};
  ReadTemplate(*scene, ParseTemplateText(text), QStringLiteral("F"), QString(), opt);
  return scene;
}

int Check(QStringList args) {
  const int dpi = Option(args, QStringLiteral("--dpi"), QStringLiteral("96")).toInt();
  const bool print = Flag(args, QStringLiteral("--print"));
  if (args.size() != 1) return Usage();
  auto scene = ReadScene(args[0], dpi);
  // The file is parsed a second time because the comparison needs the JSON as it was read, while
  // the scene holds only what ReadTemplate made of it.
  Json in = ParseTemplateText(QString::fromUtf8(ReadFileOrEmpty(args[0])));
  // Compared in compact form, so a pretty-printed file counts as the same.
  const QString original = in.is_object() ? dumpJsonQ(in) : QString();
  // A member of another type is bad input, reported like any other.
  auto text = [&in](const char* key, const char* def) {
    // The default serves for a blank file as well as for an object without this member.
    if (!in.is_object() || !in.contains(key)) return QString::fromUtf8(def);
    if (!in[key].is_string()) throw QuorbinError(QStringLiteral("模板的%1不是文本").arg(QLatin1String(key)));
    return toQ(in[key].get<std::string>());
  };
  // TemplateText takes the module and name as arguments, so they come from the input here; fixed
  // values would show up as a difference in nearly every template.
  const QString module = text("v_module", "F");
  const QString name = text("v_name", "模板");
  const QString written = TemplateText(*scene, module, name, {GetPixelPerMm(dpi), GetPixelPerMm(dpi)});
  if (print) std::printf("%s\n", written.toUtf8().constData());
  std::printf("items: %d\n", scene->ToolList.Count());
  if (written == original) {
    std::printf("round trip: same\n");
    return 0;
  }
  // Finds the first differing character. If one text is the start of the other, i ends at the
  // shorter length. The report shows up to 80 characters from 30 before that point: i = 100 shows
  // 70 to 149, and i = 10 starts at 0.
  int i = 0;
  while (i < written.size() && i < original.size() && written[i] == original[i]) ++i;
  std::printf("round trip: differs at character %d\n  read:    %s\n  written: %s\n", i,
              original.mid(std::max(0, i - 30), 80).toUtf8().constData(),
              written.mid(std::max(0, i - 30), 80).toUtf8().constData());
  return 1;
}

int DesignPng(QStringList args) {
  const int dpi = Option(args, QStringLiteral("--dpi"), QStringLiteral("96")).toInt();
  const double scale = Option(args, QStringLiteral("--scale"), QStringLiteral("1")).toDouble();
  if (args.size() != 2) return Usage();
  auto scene = ReadScene(args[0], dpi);
  if (scale > 0 && scale != 1) scene->SetViewScale(scale);
  const QImage img = RenderSceneDesignImage(*scene, dpi);
  if (!img.save(args[1], "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(args[1]));
    return 1;
  }
  std::printf("%dx%d\n", img.width(), img.height());
  return 0;
}

// Closes what is open: message boxes first (printing their text), then dialogs.
void CloseWindows() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible()) continue;
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
      std::printf("message: %s\n", box->text().toUtf8().constData());
      box->accept();
      // Only one window is closed per timer tick. Closing one can end a nested event loop and
      // destroy or open others, so the list fetched above may no longer hold.
      return;
    }
  }
  // QMessageBox is a QDialog too, so this pass must come second; otherwise a box would be rejected
  // and only its title printed.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) {
      std::printf("window: %s\n", d->windowTitle().toUtf8().constData());
      d->reject();
      return;
    }
  }
}

int SetInitCmd(QStringList args) {
  QString lib = Option(args, QStringLiteral("--lib"), QCoreApplication::applicationDirPath() + "/libquorbin.so");
  // The byte arrays are named locals because the library gets bare pointers into them, which must
  // stay valid for the whole call.
  const QByteArray templ = ReadFileOrEmpty(Option(args, QStringLiteral("--template")));
  const QByteArray master = ReadFileOrEmpty(Option(args, QStringLiteral("--master")));
  const QByteArray detail = ReadFileOrEmpty(Option(args, QStringLiteral("--detail")));
  const QByteArray mode = Option(args, QStringLiteral("--mode"), QStringLiteral("ShowPreview")).toLatin1();
  const bool noMode = Flag(args, QStringLiteral("--no-mode"));
  const QByteArray help = Option(args, QStringLiteral("--help-url")).toUtf8();
  g_saveFile = Option(args, QStringLiteral("--save"));
  const int closeAfter = Option(args, QStringLiteral("--close-after"), QStringLiteral("0")).toInt();
  // Each known option has been cut out by now, so whatever is left is unknown or lacks its value.
  if (!args.isEmpty()) return Usage();

  QLibrary library(lib);
  auto fn = reinterpret_cast<SetInitFn>(library.resolve("SetInit"));
  if (!fn) {
    std::fprintf(stderr, "cannot load SetInit from %s: %s\n", qPrintable(lib), qPrintable(library.errorString()));
    return 2;
  }
  // Nothing here runs an event loop, so the timer fires only while the library runs one, as a
  // modal dialog does. It repeats, so windows that open one after another are closed on successive
  // ticks.
  QTimer closer;
  if (closeAfter > 0) {
    QObject::connect(&closer, &QTimer::timeout, &CloseWindows);
    closer.start(closeAfter);
  }
  // With --no-mode the library gets a null pointer, which is distinct from an empty mode text.
  const bool ok = fn(nullptr, templ.constData(), master.constData(), detail.constData(), &SaveToFile,
                     noMode ? nullptr : mode.constData(), help.constData());
  std::printf("SetInit: %s\n", ok ? "true" : "false");
  library.unload();
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // The platform must be chosen before QApplication is constructed, since the constructor loads
  // the platform plugin. An existing choice or display is left alone.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QStringList args = app.arguments();
  args.removeFirst();
  if (args.isEmpty()) return Usage();
  const QString cmd = args.takeFirst();
  try {
    if (cmd == QLatin1String("check")) return Check(args);
    if (cmd == QLatin1String("design-png")) return DesignPng(args);
    if (cmd == QLatin1String("setinit")) return SetInitCmd(args);
    if (cmd == QLatin1String("barcode")) return RunBarcodeCommand(args);
    if (cmd == QLatin1String("render")) return RunRenderCommand(args);
  } catch (const QuorbinError& e) {
    std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
    return 1;
  } catch (const std::exception& e) {
    // Takes the remaining library errors, such as those of nlohmann::json, which derive from
    // std::exception.
    std::fprintf(stderr, "bad input: %s\n", e.what());
    return 1;
  }
  return Usage();
}
