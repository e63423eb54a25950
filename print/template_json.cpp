/*
 * Converts a scene to template JSON and back. Writing goes from TemplateText through
 * BuildTemplateJson to ItemJson for each tool; reading goes from ParseTemplateText to
 * ReadTemplate, where CreateItem makes each tool and fills the members of its kind before the
 * common ones are set. Positions are millimetres in the JSON and pixels in the tools, and
 * TemplateGeometry supplies the factor for both directions. Reading goes through accessors that
 * tolerate missing or oddly typed members, so only unusable JSON or picture data raises an error.
 * A member changed in the writer needs the same change in the reader.
 */
#include "template_json.h"

#include <unicode/ucnv.h>

#include <cmath>
#include <memory>
#include <limits>

namespace {

// ---- tolerant member access: a missing member reads 0 / empty -------------

const Json* Member(const Json& o, const char* key) {
  // The result points into o and is valid only while o lives unchanged. A member holding JSON null
  // is found, but the accessors below still read it as 0 or empty.
  if (!o.is_object()) return nullptr;
  auto it = o.find(key);
  return it == o.end() ? nullptr : &*it;
}

double Num(const Json& o, const char* key) {
  const Json* v = Member(o, key);
  if (!v) return 0;
  if (v->is_number()) {
    const double d = v->get<double>();
    return std::isfinite(d) ? d : 0;
  }
  if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
  // Numbers stored as text are accepted: "12.5" reads as 12.5, and text that is no number as 0.
  if (v->is_string()) return SafeStrToFloat(toQ(v->get<std::string>()));
  return 0;
}

// Fractions are cut towards zero, so 2.9 gives 2 and -2.9 gives -2. The string "2.9" takes the
// other path and gives 0, because SafeStrToInt wants a whole number.
int Int(const Json& o, const char* key) {
  const Json* v = Member(o, key);
  if (!v) return 0;
  if (v->is_number_integer() || v->is_number_unsigned() || v->is_number_float()) {
    const double d = std::trunc(v->get<double>());
    if (!std::isfinite(d)) return 0;
    // Large values stop at the int limits instead of reaching an undefined cast.
    if (d > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (d < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(d);
  }
  if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
  if (v->is_string()) return SafeStrToInt(toQ(v->get<std::string>()));
  return 0;
}

// Flags are strict: 1, true and "1" count as set, but 2 does not.
bool IsOne(const Json& o, const char* key) { return Int(o, key) == 1; }

// Colour values may arrive as unsigned 32-bit numbers ($FF000008 system colours).
TColor ColorNum(const Json& o, const char* key) {
  const Json* v = Member(o, key);
  if (v && v->is_number_unsigned()) {
    const auto u = v->get<unsigned long long>();
    // Int would clamp 4278190088 to 2147483647 and lose the system colour; going through quint32
    // keeps the bits and gives 0xFF000008. Negative codes are not unsigned and pass through Int
    // unchanged.
    if (u <= 0xFFFFFFFFull) return static_cast<TColor>(static_cast<quint32>(u));
  }
  return Int(o, key);
}

// Numbers become text, so a caption stored as 12 reads as "12". Booleans, null, arrays and objects
// give empty text.
QString Str(const Json& o, const char* key) {
  const Json* v = Member(o, key);
  if (!v) return QString();
  if (v->is_string()) return toQ(v->get<std::string>());
  if (v->is_number_integer()) return QString::number(v->get<long long>());
  if (v->is_number_unsigned()) return QString::number(v->get<unsigned long long>());
  if (v->is_number_float()) return QString::number(v->get<double>(), 'g', 15);
  return QString();
}

QString Repaired(const Json& o, const char* key) { return RepairMisencodedText(Str(o, key)); }

int B(bool v) { return v ? 1 : 0; }

}  // namespace

// ---- mis-encoding repair ---------------------------------------------------

int CountCjkIdeographs(const QString& s) {
  // Counts UTF-16 units in one block only, so ideographs stored as surrogate pairs are not
  // included.
  int n = 0;
  for (QChar c : s)
    if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) ++n;
  return n;
}

// Turns the text back into GBK bytes and reads those as UTF-8, for text whose UTF-8 bytes were
// once decoded as GBK. The new reading wins only if it holds strictly more ideographs. Plain ASCII
// comes out the same with 0 against 0, so the input is returned; a failure in the converter also
// returns the input.
QString RepairMisencodedText(const QString& s) {
  if (s.isEmpty()) return s;
  UErrorCode err = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open("GBK", &err);
  if (U_FAILURE(err) || !cnv) return s;
  // A character that GBK lacks becomes "?" and the conversion goes on.
  ucnv_setSubstChars(cnv, "?", 1, &err);
  // The reset is needed because ICU functions do nothing when they are entered with a failure
  // code.
  err = U_ZERO_ERROR;
  QByteArray bytes(s.size() * 4 + 8, Qt::Uninitialized);
  const int32_t len =
      ucnv_fromUChars(cnv, bytes.data(), bytes.size(), reinterpret_cast<const UChar*>(s.utf16()), s.size(), &err);
  // Closed before the error test, so both ways out release the converter.
  ucnv_close(cnv);
  if (U_FAILURE(err)) return s;
  // The buffer was sized for the worst case and left uninitialised; only the first len bytes hold
  // text.
  bytes.truncate(len);
  const QString fixed = QString::fromUtf8(bytes);
  if (!fixed.isEmpty() && CountCjkIdeographs(fixed) > CountCjkIdeographs(s)) return fixed;
  return s;
}

// ---- pictures --------------------------------------------------------------

QString EncodePictureBase64(const QByteArray& bytes) {
  const QByteArray b64 = bytes.toBase64();
  QByteArray out;
  // Two extra bytes for every 76 characters is one for every 38.
  out.reserve(b64.size() + b64.size() / 38 + 2);
  // Breaks go between lines and not after the last: 100 bytes make 136 characters, written as 76,
  // a break and 60.
  for (int i = 0; i < b64.size(); i += 76) {
    if (i > 0) out += "\r\n";
    out += b64.mid(i, 76);
  }
  return QString::fromLatin1(out);
}

// Accepts the line breaks that EncodePictureBase64 adds. They are removed first because the strict
// decoding below stops at any character outside the alphabet; a character outside Latin-1 becomes
// 0 and is refused as well.
QByteArray DecodePictureBase64(const QString& text) {
  QByteArray clean;
  clean.reserve(text.size());
  for (QChar c : text)
    if (c != u'\r' && c != u'\n' && c != u' ' && c != u'\t') clean += static_cast<char>(c.toLatin1());
  auto r = QByteArray::fromBase64Encoding(clean, QByteArray::AbortOnBase64DecodingErrors);
  if (!r) throw QuorbinError(QStringLiteral("图片数据不是有效的Base64编码"));
  return *r;
}

// ---- writer ----------------------------------------------------------------

namespace {

// The codes must match the switch in ReadTemplate. A style without a code gives -1, and the member
// is then left out.
int PenStyleCode(TPenStyle s) {
  switch (s) {
    case psSolid: return 0;
    case psDash: return 1;
    case psDashDot: return 2;
    case psDashDotDot: return 3;
    case psDot: return 4;
    default: return -1;
  }
}

// Nearly every member is written for every kind; a cast that gives null selects a neutral value.
// Only a few, such as the columns and the picture, depend on the kind or content.
Json ItemJson(const TCustomTool& t, int index, const TemplateGeometry& g, double viewScale) {
  // Bar codes pass this cast too, since they share the text fields, so their caption, source and
  // condition are written by the text members below.
  const auto* text = dynamic_cast<const TptCustomText*>(&t);
  const auto* grid = dynamic_cast<const TptGrid*>(&t);
  const auto* bar = dynamic_cast<const TptBarCode*>(&t);
  const auto* img = dynamic_cast<const TptImage*>(&t);
  // A scale of 0 counts as 1, because the positions below are divided by it.
  const double vs = viewScale == 0 ? 1 : viewScale;

  Json o;
  o["v_no"] = 0;
  o["v_index"] = index;
  o["v_order"] = t.Order();
  o["v_itemtype"] = static_cast<int>(t.ToolType());
  o["v_itemvisable"] = B(t.ItemVisible());
  o["v_TextFont"] = toStd(FontToText(t.Font()));
  o["v_Alignment"] = t.Alignment();
  o["v_ShowBorder"] = B(t.ShowBorder());
  o["v_CMBBorderOther"] = t.CMbBorderOther();
  if (const int ps = PenStyleCode(t.Pen().Style); ps >= 0) o["v_BorderStyle"] = ps;
  // Pens are not zoomed with the view, so their width is not divided by
  // ViewScale: saving while zoomed keeps the borders as they are.
  o["v_BorderWidth"] = Round2AwayFromZero(t.Pen().Width / g.pxPerMmX);
  o["v_BorderColor"] = t.Pen().Color;
  o["v_BackColor"] = t.Brush().Color;
  o["v_Transparent"] = B(t.Transparent());
  o["v_WordWrap"] = B(t.WordWrap());
  // A tool's box is 7 pixels larger than its content on each side, so the corner moves in by 7 and
  // the sizes lose 14. With 4 pixels per mm and scale 1, Left 33 gives 40 / 4 = 10 mm and Width 94
  // gives 80 / 4 = 20 mm. At scale 2, Left 73 gives the same 10 mm.
  o["v_Left"] = Round2AwayFromZero((t.Left() + 7) / vs / g.pxPerMmX);
  o["v_Top"] = Round2AwayFromZero((t.Top() + 7) / vs / g.pxPerMmY);
  o["v_Width"] = Round2AwayFromZero((t.Width() - 14) / vs / g.pxPerMmX);
  o["v_Height"] = Round2AwayFromZero((t.Height() - 14) / vs / g.pxPerMmY);
  o["v_Angle"] = static_cast<int>(t.Angle());
  o["v_space"] = B(t.AutoSpace());
  o["v_textDataSource"] = text ? static_cast<int>(text->TextSource()) : 0;
  o["v_textCaption"] = text ? toStd(text->Caption()) : "";
  o["v_textTable"] = text ? toStd(text->Grid) : "";
  o["v_textField"] = text ? toStd(text->Field) : "";
  o["v_textdisplaymode"] = text ? text->DisplayMode : 0;
  o["v_textSumtype"] = text ? text->SumType : 0;
  o["v_textPageRows"] = text ? text->PageRows : 0;
  o["v_textCondition"] = text ? toStd(text->Condition) : "";
  o["v_textFormat"] = text ? toStd(text->DateFormat) : "";
  o["v_gridTable"] = grid ? toStd(grid->Grid) : "";
  o["v_gridRowCount"] = grid ? grid->RowCount() : 1;
  o["v_gridColCount"] = grid ? grid->ColCount() : 1;
  o["v_gridAutoCalcRows"] = grid ? B(grid->AutoCalcRows()) : 1;
  o["v_gridDetailRowHeight"] = grid ? grid->DetailRowHeight() : 8;
  o["v_gridShowHead"] = grid ? B(grid->ShowHead()) : 0;
  o["v_gridHeadFont"] = grid ? toStd(FontToText(grid->HeadFont())) : "";
  o["v_gridFullnull"] = grid ? B(grid->Fullnull) : 0;
  o["v_gridShowSum"] = grid ? B(grid->ShowSum) : 0;
  o["v_gridSumText"] = grid ? toStd(grid->SumText) : "";
  o["v_gridShowTotal"] = grid ? B(grid->ShowTotal) : 0;
  o["v_gridTotalText"] = grid ? toStd(grid->TotalText) : "";
  if (grid) {
    o["v_Showdaxie"] = B(grid->ShowDaxie);
    o["v_daxieText"] = toStd(grid->DaxieText);
  } else {
    o["v_daxieText"] = "";
    o["v_Showdaxie"] = 0;
  }
  o["v_gridSumCol"] = grid ? grid->SumCol : 0;
  o["v_gridHeadRow"] = grid ? grid->GridHeadRow : 0;
  // Whole millimetres stay integers in the text, as they always were.
  if (grid && grid->GridHeadHeight != std::floor(grid->GridHeadHeight)) o["v_gridHeadheight"] = grid->GridHeadHeight;
  else o["v_gridHeadheight"] = grid ? static_cast<int>(grid->GridHeadHeight) : 0;
  // A grid without columns gets no array, and the reader accepts that.
  if (grid && grid->ColCount() > 0) {
    Json cols = Json::array();
    for (int k = 0; k < grid->ColCount(); ++k) {
      const TptGridColumn& c = grid->Columns(k);
      Json co;
      co["v_no"] = 0;
      co["v_index"] = index;
      // Informational for the reader here: ReadKindMembers assigns columns by their place in the
      // array, not by this number.
      co["v_xh"] = k;
      co["v_field"] = toStd(c.Field);
      co["v_caption"] = toStd(c.Caption);
      co["v_width"] = c.Width;
      co["v_headAlign"] = c.HeadAlign;
      co["v_dataAlign"] = c.DataAlign;
      co["v_precision"] = c.Precision;
      co["v_sum"] = B(c.Sum);
      cols.push_back(std::move(co));
    }
    o["dravo_gridcol"] = std::move(cols);
  }
  o["v_barType"] = bar ? bar->BarType() : 0;
  o["v_barShowText"] = bar ? B(bar->ShowText()) : 0;
  o["v_barCheck"] = bar ? B(bar->BarCheck()) : 0;
  if (bar) o["v_textdisplaymode"] = bar->DisplayMode;  // set again; keeps its place
  o["v_barModul"] = bar ? bar->Modul() : 3;
  o["v_zoom"] = bar ? bar->Zoom() : 100.0;
  o["v_ShowTextPosition"] = bar ? bar->ShowTextPosition() : 0;
  // Unlike the other colours this one is text, a name or "$" with hex digits, and is read back
  // with StringToColor.
  o["v_barLineColor"] = bar ? toStd(ColorToString(bar->LineColor())) : "";
  // Left out when there is no picture, which the reader takes as nothing to load.
  if (img && !img->Picture().Empty()) o["v_image"] = toStd(EncodePictureBase64(img->Picture().ToJpeg()));
  o["v_imageShowtype"] = img ? img->PicShowType() : 0;
  o["v_imageCondition"] = img ? toStd(img->PicCondition) : "";
  // Fixed values from here to the end; ReadTemplate does not read them back.
  o["v_shapeType"] = 0;
  o["v_sceneHNum"] = 1;
  o["v_sceneVNum"] = 1;
  o["v_sceneArrange"] = 0;
  o["v_sceneNo"] = 0;
  return o;
}

}  // namespace

Json BuildTemplateJson(const TprintScene& s, const QString& moduleName, const QString& name,
                       const TemplateGeometry& g) {
  Json root;
  root["v_module"] = toStd(moduleName);
  root["v_name"] = toStd(name);
  Json sc;
  sc["v_Orientation"] = s.Orientation == poLandscape ? 1 : 0;
  sc["v_no"] = 0;
  sc["v_mainscene"] = 0;
  sc["v_PageWidth"] = s.Width;
  sc["v_PageHeight"] = s.Height;
  sc["v_LeftMargin"] = s.LeftMargin;
  sc["v_RightMargin"] = s.RightMargin;
  sc["v_TopMargin"] = s.TopMargin;
  sc["v_BottomMargin"] = s.BottomMargin;
  sc["v_zeroprint"] = 0;
  sc["v_LbWidth"] = s.LbWidth;
  sc["v_LbHeight"] = s.LbHeight;
  sc["v_LbLandscape"] = s.LbLandscape;
  sc["v_Lbportrait"] = s.Lbportrait;
  sc["v_LbRowCount"] = s.LbRowCount;
  sc["v_LbColCount"] = s.LbColCount;
  sc["v_zoneEnabled"] = B(s.TemplateZonesEnabled);
  sc["v_zoneHeaderHeight"] = s.TemplateHeaderHeight;
  sc["v_zoneFooterHeight"] = s.TemplateFooterHeight;
  root["dravo_scene"] = std::move(sc);
  // An empty scene gets no "dravo_item" at all, and ReadTemplate then adds no tools.
  if (s.ToolList.Count() > 0) {
    Json items = Json::array();
    // The list position becomes v_index, and the view scale goes along so that zoomed pixels can
    // be turned back into millimetres.
    for (int i = 0; i < s.ToolList.Count(); ++i) items.push_back(ItemJson(*s.ToolList.Items(i), i, g, s.ViewScale()));
    root["dravo_item"] = std::move(items);
  }
  return root;
}

QString TemplateText(const TprintScene& scene, const QString& moduleName, const QString& name,
                     const TemplateGeometry& g) {
  return dumpJsonQ(BuildTemplateJson(scene, moduleName, name, g));
}

// ---- readers ---------------------------------------------------------------

Json ParseTemplateText(const QString& text) {
  // Blank text is not an error: it gives a null value, which ReadTemplate treats as no template
  // and leaves the scene as it is.
  if (text.trimmed().isEmpty()) return Json();
  Json j = parseJsonLenient(toStd(text));
  if (j.is_discarded()) throw QuorbinError(QStringLiteral("模板不是有效的JSON文本"));
  if (!j.is_object()) throw QuorbinError(QStringLiteral("模板不是JSON对象"));
  return j;
}

namespace {

// Shared by texts and bar codes. With barcode set, PageRows is not touched and DisplayMode is left
// for ReadKindMembers, which reads it after the bar type and its options.
void ReadTextFields(TptCustomText& t, const Json& e, bool barcode) {
  const int src = Int(e, "v_textDataSource");
  // The range test comes before the cast, so an unknown source becomes constant text instead of an
  // invalid enum value.
  t.SetTextSource(src >= tsConst && src <= tsDateTime ? static_cast<TTextSource>(src) : tsConst);
  t.SetCaption(Repaired(e, "v_textCaption"));
  t.Grid = Repaired(e, "v_textTable");
  t.Field = Repaired(e, "v_textField");
  if (!barcode) {
    t.DisplayMode = Int(e, "v_textdisplaymode");
    t.PageRows = Int(e, "v_textPageRows");
  }
  t.SumType = Int(e, "v_textSumtype");
  t.Condition = Repaired(e, "v_textCondition");
  t.DateFormat = Repaired(e, "v_textFormat");
}

// The members of one kind.
void ReadKindMembers(TCustomTool& item, const Json& e) {
  // The casts choose the branch, so a kind that matches none of them keeps its defaults.
  if (auto* t = dynamic_cast<TptText*>(&item)) {
    ReadTextFields(*t, e, false);
    t->SetAutoSpace(IsOne(e, "v_space"));
  }
  if (auto* t = dynamic_cast<TptGrid*>(&item)) {
    t->Grid = Repaired(e, "v_gridTable");
    t->SetRowCount(Int(e, "v_gridRowCount"));
    // A negative or absurd count would index outside the columns.
    t->SetColCount(std::clamp(Int(e, "v_gridColCount"), 0, 500));
    t->SetAutoCalcRows(IsOne(e, "v_gridAutoCalcRows"));
    t->SetDetailRowHeight(Int(e, "v_gridDetailRowHeight"));
    t->SetShowHead(IsOne(e, "v_gridShowHead"));
    t->SetHeadFont(TextToFont(Repaired(e, "v_gridHeadFont")));
    t->Fullnull = IsOne(e, "v_gridFullnull");
    t->ShowSum = IsOne(e, "v_gridShowSum");
    t->SumText = Repaired(e, "v_gridSumText");
    t->ShowTotal = IsOne(e, "v_gridShowTotal");
    t->TotalText = Repaired(e, "v_gridTotalText");
    t->ShowDaxie = IsOne(e, "v_Showdaxie");
    t->DaxieText = Repaired(e, "v_daxieText");
    t->SumCol = Int(e, "v_gridSumCol");
    t->SetAutoSpace(false);
    t->GridHeadRow = Int(e, "v_gridHeadRow");
    t->GridHeadHeight = std::max(0.0, Num(e, "v_gridHeadheight"));
    // A fixed-rows table needs one data row beside its heading and
    // subtotal rows; the renderer divides by that count.
    if (!t->AutoCalcRows()) {
      // Must run after ShowSum, GridHeadRow and the row count are set. Two heading rows with a
      // subtotal need 2 + 1 + 1 = 4 rows, so a stored count of 3 is raised to 4. A negative
      // heading count is taken as 0.
      const int minRows = std::max(0, t->GridHeadRow) + (t->ShowSum ? 1 : 0) + 1;
      if (t->RowCount() < minRows) t->SetRowCount(minRows);
    }
    if (const Json* cols = Member(e, "dravo_gridcol"); cols && cols->is_array()) {
      // Bounded by both sizes: entries beyond the column count are ignored, and columns without an
      // entry keep their defaults. SetColCount must therefore come first.
      for (int k = 0; k < static_cast<int>(cols->size()) && k < t->ColCount(); ++k) {
        const Json& c = (*cols)[k];
        TptGridColumn& col = t->Columns(k);
        col.Field = Repaired(c, "v_field");
        col.Caption = Repaired(c, "v_caption");
        col.Width = Num(c, "v_width");
        col.HeadAlign = Int(c, "v_headAlign");
        col.DataAlign = Int(c, "v_dataAlign");
        col.Precision = Int(c, "v_precision");
        col.Sum = IsOne(c, "v_sum");
      }
    }
  }
  if (auto* t = dynamic_cast<TptBarCode*>(&item)) {
    ReadTextFields(*t, e, true);
    t->SetModul(Int(e, "v_barModul"));
    t->SetBarType(Int(e, "v_barType"));
    t->SetShowText(IsOne(e, "v_barShowText"));
    t->SetBarCheck(IsOne(e, "v_barCheck"));
    t->DisplayMode = Int(e, "v_textdisplaymode");
    t->SetZoom(Num(e, "v_zoom"));
    t->SetShowTextPosition(Int(e, "v_ShowTextPosition"));
    // An absent or unreadable colour keeps the one that the new bar code already has.
    t->SetLineColor(StringToColor(Str(e, "v_barLineColor"), t->LineColor()));
  }
  if (auto* t = dynamic_cast<TptImage*>(&item)) {
    t->SetPicShowType(Int(e, "v_imageShowtype"));
    t->PicCondition = Str(e, "v_imageCondition");
    const QString data = Str(e, "v_image");
    // Bad Base64 throws here; absent data leaves the picture empty.
    if (!data.isEmpty()) t->PictureRef().LoadJpeg(DecodePictureBase64(data));
  }
}

// Gives a tool with only the members of its kind set, which the caller takes over, or null when
// the entry is to be skipped. The unique_ptr holds the tool until reading has succeeded.
TCustomTool* CreateItem(const Json& e) {
  const TItemKind* kind = ItemKindOf(Int(e, "v_itemtype"));
  if (!kind || !kind->inTemplates) return nullptr;  // shapes and unknown kinds are skipped
  std::unique_ptr<TCustomTool> item(kind->create());
  ReadKindMembers(*item, e);  // a picture that is not JPEG raises; the item goes
  return item.release();
}

}  // namespace

// Returns false when the template has no usable page size and A4 was put in its place; having no
// template at all returns true. Tools are appended, so those already in the scene stay. If an item
// raises an error, the page values and the items before it are already in the scene.
bool ReadTemplate(TprintScene& scene, const Json& obj, const QString& moduleName, const QString& wayName,
                  const TemplateReadOptions& opt) {
  if (!obj.is_object()) return true;  // no template: the scene keeps what it has
  const TemplateGeometry& g = opt.geometry;
  scene.ModuleName = moduleName;
  scene.SetWayName(wayName);
  // Done before any item is read, since each one takes its scale from the scene.
  if (opt.reader == TemplateReader::Designer) scene.SetViewScale(1);
  static const Json kEmpty = Json::object();
  const Json* sp = Member(obj, "dravo_scene");
  // A missing or malformed scene block reads as an empty object, so its sizes are 0 and the A4
  // fallback below applies.
  const Json& s = sp && sp->is_object() ? *sp : kEmpty;
  scene.Width = Num(s, "v_PageWidth");
  scene.Height = Num(s, "v_PageHeight");
  scene.LeftMargin = Num(s, "v_LeftMargin");
  scene.RightMargin = Num(s, "v_RightMargin");
  scene.TopMargin = Num(s, "v_TopMargin");
  scene.BottomMargin = Num(s, "v_BottomMargin");
  scene.LbWidth = Num(s, "v_LbWidth");
  scene.LbHeight = Num(s, "v_LbHeight");
  scene.LbLandscape = Num(s, "v_LbLandscape");
  scene.Lbportrait = Num(s, "v_Lbportrait");
  // The renderer divides by the label counts: a sheet holds at least one.
  scene.LbRowCount = std::max(1, Int(s, "v_LbRowCount"));
  scene.LbColCount = std::max(1, Int(s, "v_LbColCount"));
  scene.TemplateZonesEnabled = IsOne(s, "v_zoneEnabled");
  scene.TemplateHeaderHeight = Num(s, "v_zoneHeaderHeight");
  scene.TemplateFooterHeight = Num(s, "v_zoneFooterHeight");
  scene.Orientation = Int(s, "v_Orientation") == 1 ? poLandscape : poPortrait;
  // No page ("{}" of a new book) would be a 0 × 0 page: A4 portrait instead.
  const bool hasPage = scene.Width > 0 && scene.Height > 0;
  if (!hasPage) {
    scene.Width = 210;
    scene.Height = 297;
    scene.Orientation = poPortrait;
  }
  // A label without a size fills the page. When the page itself was replaced, the stored label
  // size is dropped as well: a 50 × 30 label on a 0 × 0 page becomes 210 × 297.
  if (scene.LbWidth <= 0 || scene.LbHeight <= 0 || !hasPage) {
    scene.LbWidth = scene.Width;
    scene.LbHeight = scene.Height;
  }

  const Json* items = Member(obj, "dravo_item");
  if (!items || !items->is_array()) return hasPage;
  for (const Json& e : *items) {
    TCustomTool* t = CreateItem(e);
    if (!t) continue;
    // The callback sees the tool with its kind's members set, but before it joins the list and
    // before font, pen and position are read.
    if (opt.onItemCreated) opt.onItemCreated(t);
    scene.ToolList.Add(t);
    t->SetScale(scene.ViewScale());
    t->SetOrder(Int(e, "v_order"));
    t->SetItemVisible(IsOne(e, "v_itemvisable"));
    t->SetFont(TextToFont(Str(e, "v_TextFont")));
    t->SetAlignment(Int(e, "v_Alignment"));
    t->SetShowBorder(IsOne(e, "v_ShowBorder"));
    t->SetCMbBorderOther(Int(e, "v_CMBBorderOther"));
    TPen pen = t->Pen();
    // An absent or unknown style keeps the tool's own, which matches the writer leaving out styles
    // without a code.
    if (Member(e, "v_BorderStyle")) {
      switch (Int(e, "v_BorderStyle")) {
        case 0: pen.Style = psSolid; break;
        case 1: pen.Style = psDash; break;
        case 2: pen.Style = psDashDot; break;
        case 3: pen.Style = psDashDotDot; break;
        case 4: pen.Style = psDot; break;
        default: break;
      }
    }
    // The width is stored in millimetres and rounded to whole pixels: 0.25 mm at 4 pixels per mm
    // gives 1. The view scale plays no part, as in ItemJson.
    pen.Width = RoundEven(Num(e, "v_BorderWidth") * g.pxPerMmX);
    pen.Color = ColorNum(e, "v_BorderColor");
    t->SetPen(pen);
    TBrush brush = t->Brush();
    brush.Color = ColorNum(e, "v_BackColor");
    t->SetBrush(brush);
    t->SetTransparent(IsOne(e, "v_Transparent"));
    t->SetWordWrap(IsOne(e, "v_WordWrap"));
    const int a = Int(e, "v_Angle");
    // Only 0 to 3 may be cast to TRotation; other values mean no rotation.
    t->SetAngle(a >= 0 && a <= 3 ? static_cast<TRotation>(a) : rNone);
    // The inverse of ItemJson at scale 1: with 4 pixels per mm, a left edge of 10 mm gives 40 - 7
    // = 33 and a width of 20 mm gives 80 + 14 = 94. The margins must stay equal in both places, or
    // items would shift at each save and load. A missing size reads as 0 and leaves a box of 14
    // pixels.
    t->SetBounds(RoundEven(Num(e, "v_Left") * g.pxPerMmX - 7), RoundEven(Num(e, "v_Top") * g.pxPerMmY - 7),
                 RoundEven(Num(e, "v_Width") * g.pxPerMmX + 14), RoundEven(Num(e, "v_Height") * g.pxPerMmY + 14));
  }
  return hasPage;
}
