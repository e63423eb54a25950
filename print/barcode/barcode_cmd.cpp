/*
 * Turns the command's words into a BarcodeSpec, encodes it first so that a bad symbol is reported
 * before any file is touched, then renders and saves the bitmap. The width string goes to stdout
 * only after the save succeeded, while every message goes to stderr, so a caller can pipe the
 * output. Options may stand before, between or after the three plain words.
 */
#include "barcode_cmd.h"

#include "FlatbarCode.h"

#include <QTextStream>
#include <cstdio>

namespace {

int Usage(QTextStream& err, const QString& why) {
  if (!why.isEmpty()) err << why << "\n";
  err << "usage: barcode [--modul N] [--ratio R] [--height N] [--rotate 0-3] [--no-text]"
         " [--check] [--transparent] TYPE DATA OUT.png\n  TYPE:";
  for (int i = 0; i < kBarcodeTypeCount; ++i) err << " " << i << "=\"" << BCdata[i].Name << "\"";
  err << "\n";
  return 2;
}

}  // namespace

int RunBarcodeCommand(const QStringList& args) {
  QTextStream out(stdout);
  QTextStream err(stderr);
  BarcodeSpec spec;
  QStringList words;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    // Reads the word after the option and moves i onto it, so the loop does not take the value for
    // a plain word. A missing or non-numeric word gives false.
    auto number = [&](double* v) {
      bool ok = false;
      if (i + 1 < args.size()) *v = args[++i].toDouble(&ok);
      return ok;
    };
    double v = 0;
    if (a == "--no-text") spec.showText = false;
    else if (a == "--check") spec.checksum = true;
    else if (a == "--transparent") spec.transparent = true;
    else if (a == "--modul") {
      if (!number(&v)) return Usage(err, "--modul needs a number");
      spec.modul = int(v);
    } else if (a == "--ratio") {
      if (!number(&v)) return Usage(err, "--ratio needs a number");
      spec.ratio = v;
    } else if (a == "--height") {
      if (!number(&v) || v < 1) return Usage(err, "--height needs a number");
      spec.lineHeight = int(v);
    } else if (a == "--rotate") {
      if (!number(&v) || v < 0 || v > 3) return Usage(err, "--rotate takes 0, 1, 2 or 3");
      spec.rotate = int(v);
    } else if (a.startsWith("--")) return Usage(err, "unknown option " + a);
    else words << a;
  }
  if (words.size() != 3) return Usage(err, QString());
  spec.barType = BarcodeTypeFromName(words[0]);
  if (spec.barType < 0) return Usage(err, "unknown symbology " + words[0]);
  spec.text = words[1];
  BarcodeSymbol sym;
  QString error;
  if (!EncodeBarcode(spec, &sym, &error)) {
    err << error << "\n";
    return 1;
  }
  QImage img = RenderBarcode(spec, &error);
  if (img.isNull() || !img.save(words[2], "PNG")) {
    // A failed save leaves error empty, which is how the two causes are told apart here.
    err << (error.isEmpty() ? "cannot write " + words[2] : error) << "\n";
    return 1;
  }
  out << sym.widths << "\n";
  return 0;
}
