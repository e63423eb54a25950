#pragma once
// The print template JSON: one writer (the designer's save) and two readers
// (the designer's, run in every mode, and the print path's, run again after
// the print dialog). Member order is fixed; JSON is nlohmann::ordered_json.
#include "json.h"
#include "ttext.h"

#include <QString>
#include <functional>

// Pixel densities and view scale of the window that writes or reads.
struct TemplateGeometry {
  double pxPerMmX = 96 / 25.4;
  double pxPerMmY = 96 / 25.4;
};

// The whole template object of scene (positions in mm, the 7-px margin and
// ViewScale taken out), members in the written order.
Json BuildTemplateJson(const TprintScene& scene, const QString& moduleName, const QString& name,
                       const TemplateGeometry& g);
// Compact text of BuildTemplateJson (UTF-8 when converted with toUtf8()).
QString TemplateText(const TprintScene& scene, const QString& moduleName, const QString& name,
                     const TemplateGeometry& g);

// Both read every member the same way, so a printed page matches its
// preview; the designer's reading also sets the view back to 100 %.
enum class TemplateReader {
  Designer,
  PrintPath,
};

struct TemplateReadOptions {
  TemplateReader reader = TemplateReader::Designer;
  TemplateGeometry geometry;
  // Called for each item right after it is created (the designer hooks up
  // its mouse handlers here).
  std::function<void(TCustomTool*)> onItemCreated;
};

// Reads obj into scene, which the caller has emptied. Raises QuorbinError
// for a picture that is not JPEG data; items read before stay in ToolList.
// A template without a page size ("{}") gets A4 portrait; the result is
// false then.
bool ReadTemplate(TprintScene& scene, const Json& obj, const QString& moduleName, const QString& wayName,
                  const TemplateReadOptions& opt);

// Parses a template text: an empty or blank text gives a null Json; an
// object is returned; anything else raises QuorbinError.
Json ParseTemplateText(const QString& text);

// Repairs a text whose UTF-8 bytes were once decoded in the GBK code page.
QString RepairMisencodedText(const QString& s);
int CountCjkIdeographs(const QString& s);

// Picture bytes as Base64 with CRLF after every 76 characters, and back.
QString EncodePictureBase64(const QByteArray& bytes);
QByteArray DecodePictureBase64(const QString& text);
