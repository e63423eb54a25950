/*
 * Renders a template with its data from the command line, without a window. Options are pulled out
 * of the argument list first, and what remains must be one to three file names. The texts fill the
 * grid registry and the scene, the renderer is bound to that scene, and its pages then go to PNG
 * files, a PDF or both. Registry and message hooks are shared state, reset on every return after
 * they are set. Bad arguments and unreadable input give 2, a failed write 1.
 */
#include "render_cmd.h"

#include "engine.h"
#include "page_render.h"
#include "print_backend.h"
#include "print_job.h"
#include "template_json.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <memory>

const char* RenderCommandUsage() {
  return "       quorbin-tool render TEMPLATE.json [MASTER.json [DETAIL.json]] [--pdf OUT.pdf]\n"
         "                    [--png OUTDIR] [--dpi N] [--pdf-dpi N] [--designer] [--date YYYY-MM-DD]\n"
         "           paginates the template over the data (JSON arrays for the grids\n"
         "           \"主表\" and \"明细表\") and writes the pages: a PDF through the print\n"
         "           path, and/or OUTDIR/page-N.png at --dpi (96). --designer reads the\n"
         "           template as the designer and preview do (no page subtotals);\n"
         "           by default it is read as the print dialog's path reads it.\n";
}

namespace {

// The flag tells an unreadable file from an empty one, as both return no bytes.
QByteArray ReadAll(const QString& path, bool* ok) {
  QFile f(path);
  *ok = f.open(QIODevice::ReadOnly);
  return *ok ? f.readAll() : QByteArray();
}

// Removes the name together with its value. A name in last place has no value, so it stays in the
// list and later counts as a file name.
QString TakeOption(QStringList& args, const QString& name) {
  const int i = args.indexOf(name);
  if (i < 0 || i + 1 >= args.size()) return QString();
  const QString v = args[i + 1];
  args.remove(i, 2);
  return v;
}

}  // namespace

int RunRenderCommand(const QStringList& argsIn) {
  QStringList args = argsIn;
  const QString pdf = TakeOption(args, QStringLiteral("--pdf"));
  const QString pngDir = TakeOption(args, QStringLiteral("--png"));
  const QString dpiText = TakeOption(args, QStringLiteral("--dpi"));
  const QString pdfDpiText = TakeOption(args, QStringLiteral("--pdf-dpi"));
  const QString date = TakeOption(args, QStringLiteral("--date"));
  const bool designer = args.removeAll(QStringLiteral("--designer")) > 0;
  if (args.isEmpty() || args.size() > 3 || (pdf.isEmpty() && pngDir.isEmpty())) {
    std::fprintf(stderr, "usage:\n%s", RenderCommandUsage());
    return 2;
  }
  // Text that is no number becomes 0 and fails the range test.
  const int dpi = dpiText.isEmpty() ? 96 : dpiText.toInt();
  if (dpi < 10 || dpi > 2400) {
    std::fprintf(stderr, "bad --dpi\n");
    return 2;
  }
  // Files not given leave their slot empty, and the grids are loaded from that empty text.
  QByteArray texts[3];
  for (int i = 0; i < args.size(); ++i) {
    bool ok = false;
    texts[i] = ReadAll(args[i], &ok);
    if (!ok) {
      std::fprintf(stderr, "cannot read %s\n", qPrintable(args[i]));
      return 2;
    }
  }
  // Messages of the print path go to stderr instead of message boxes.
  QuorbinTestHooks hooks;
  hooks.onMessage = [](const QString& text, const QString&) {
    std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
  };
  SetQuorbinTestHooks(&hooks);
  // Declared after hooks and so destroyed before it: the pointer is dropped while its target still
  // exists.
  struct Unhook {
    ~Unhook() {
      SetQuorbinTestHooks(nullptr);
      ClearGridRegistry();
    }
  } unhook;

  ClearGridRegistry();
  LoadDataArray(QString::fromUtf8(texts[1]), QStringLiteral("主表"));
  LoadDataArray(QString::fromUtf8(texts[2]), QStringLiteral("明细表"));
  const Json obj = ParseTemplateText(QString::fromUtf8(texts[0]));
  TprintScene scene(QStringLiteral("F"), 210, 297);
  scene.NewScene();
  TemplateReadOptions opt;
  opt.reader = designer ? TemplateReader::Designer : TemplateReader::PrintPath;
  // Positions are taken at screen resolution, as the designer does.
  opt.geometry = {GetPixelPerMm(96), GetPixelPerMm(96)};
  ReadTemplate(scene, obj, QStringLiteral("F"), QString(), opt);

  TPageRenderer r;
  // The density the template was read at; --dpi changes the size of the PNG and not this.
  r.PixelPerMmX = r.PixelPerMmY = GetPixelPerMm(96);
  if (!date.isEmpty()) {
    const QDateTime fixed = QDateTime::fromString(date, Qt::ISODate);
    // A date that does not parse leaves Now unset, and the current time is used.
    if (fixed.isValid()) r.Now = [fixed] { return fixed; };
  }
  r.Bind(scene);
  std::printf("pages: %d\n", r.PageCount);

  if (!pngDir.isEmpty()) {
    QDir().mkpath(pngDir);
    for (int page = 1; page <= r.PageCount; ++page) {
      const QImage img = RenderPageImage(r, scene, page, GetPixelPerMm(dpi));
      const QString file = QDir(pngDir).filePath(QStringLiteral("page-%1.png").arg(page));
      // A failed page ends the run before the PDF; pages already written remain.
      if (!img.save(file, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return 1;
      }
      std::printf("png: %s\n", qPrintable(file));
    }
  }
  if (!pdf.isEmpty()) {
    TQtPrintBackend backend;
    backend.PdfFile = pdf;
    // Pulled into range where --dpi is refused: 50 or plain text becomes 72.
    if (!pdfDpiText.isEmpty()) backend.PdfResolution = std::clamp(pdfDpiText.toInt(), 72, 2400);
    TPrintRequest req;
    req.printer = kPdfPrinterName;
    int failures = 0;
    const int n = PrintDocument(r, scene, backend, req, [&](const QString& m) {
      ++failures;
      std::fprintf(stderr, "message: %s\n", m.toUtf8().constData());
    });
    // The file test alone would accept a PDF left by an earlier run, so the page count and the
    // messages are checked too.
    if (n == 0 || failures > 0 || !QFile::exists(pdf)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(pdf));
      return 1;
    }
    std::printf("pdf: %s (%d pages)\n", qPrintable(pdf), n);
  }
  return 0;
}
