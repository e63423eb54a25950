#pragma once
// The barcode command: renders one symbol to a PNG file and prints its
// width string on stdout, so anyone can look at a symbol.
//   barcode [--modul N] [--ratio R] [--height N] [--rotate 0-3] [--no-text]
//           [--check] [--transparent] TYPE DATA OUT.png
// TYPE is an ordinal 0..22, an enumeration name (EAN13) or a display name
// ("EAN-13"). args holds the words after the sub-command; a QGuiApplication
// must exist. Returns 0 on success, 1 when the symbol or file failed, 2 on
// bad usage.
#include <QStringList>

int RunBarcodeCommand(const QStringList& args);
