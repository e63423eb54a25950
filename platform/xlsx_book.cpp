/*
 * Reads the first worksheet of an .xlsx package into sparse rows of cells, and writes one-sheet
 * workbooks through libxlsxwriter. For reading, a single ZipReader unpacks the parts under a
 * shared size budget: the workbook part gives the sheet and the date system, the relationships
 * part gives the sheet's path. Shared strings and styles are loaded before the sheet itself,
 * because its cells refer to both by index. Writing needs open, then cells, then commit; a staged
 * file and the library's workbook live side by side in Impl, and a writer destroyed before commit
 * discards both.
 */
#include "xlsx_book.h"

#include "staged_file.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>

#include <minizip/unzip.h>
#include <xlsxwriter.h>

#include "format_float.h"

// ---------------------------------------------------------------------------
// sheet

const XlsxCell& XlsxSheet::cell(int row, int col) const {
  // Static, so that the reference returned for a missing cell outlives the call. A reference to a
  // real cell points into the row's vector and may dangle after the next setCell.
  static const XlsxCell empty;
  if (row < 0 || row >= int(rows_.size()) || col < 0) return empty;
  const auto& r = rows_[size_t(row)];
  // Rows hold (column, cell) pairs sorted by column without duplicates; setCell keeps that order,
  // and this binary search depends on it.
  const auto it = std::lower_bound(r.begin(), r.end(), col, [](const auto& e, int c) { return e.first < c; });
  return it != r.end() && it->first == col ? it->second : empty;
}

void XlsxSheet::setCell(int row, int col, XlsxCell c) {
  // Excel's sheet limits. A cell outside them is dropped silently, so a stray reference in a file
  // cannot make rows_ grow past 1048576 entries.
  if (row < 0 || col < 0 || row >= 1048576 || col >= 16384) return;
  if (int(rows_.size()) <= row) rows_.resize(size_t(row) + 1);
  auto& r = rows_[size_t(row)];
  if (r.empty() || r.back().first < col) {
    r.emplace_back(col, std::move(c));  // the usual case: left to right
  } else {
    // Out of order or repeated: a second cell at the same column replaces the first, otherwise the
    // new one is inserted in sorted position.
    auto it = std::lower_bound(r.begin(), r.end(), col, [](const auto& e, int k) { return e.first < k; });
    if (it != r.end() && it->first == col) it->second = std::move(c);
    else r.emplace(it, col, std::move(c));
  }
  lastCol_ = std::max(lastCol_, col);
}

// ---------------------------------------------------------------------------
// reading

namespace {

// Zip bombs: what one part and all parts read from a workbook may inflate
// to. A sheet of a million plain rows stays below both; the imports take
// a few thousand rows at most.
constexpr qint64 kMaxEntryBytes = 64LL * 1024 * 1024;
constexpr qint64 kMaxWorkbookBytes = 128LL * 1024 * 1024;

// Owns the unzip handle and reads whole entries into memory, one at a time. Check ok() before
// reading. inflated_ adds up over all reads, so the order of parts decides how much room is left
// for later ones.
class ZipReader {
 public:
  explicit ZipReader(const QString& file) { uf_ = unzOpen64(QFile::encodeName(file).constData()); }
  ~ZipReader() {
    if (uf_) unzClose(uf_);
  }
  bool ok() const { return uf_ != nullptr; }
  // True once a part went past its bound or the workbook's; every later
  // read fails.
  bool tooLarge() const { return tooLarge_; }
  // False when the entry is missing, unreadable or too large.
  bool read(QString name, QByteArray& out) {
    // Callers reuse one buffer for several parts; clearing it first means a failed read never
    // leaves the previous part's bytes behind.
    out.clear();
    if (tooLarge_) return false;
    // Relationship targets may be absolute ("/xl/..."), while zip entry names carry no leading
    // slash.
    if (name.startsWith(QLatin1Char('/'))) name.remove(0, 1);
    if (unzLocateFile(uf_, name.toUtf8().constData(), 2) != UNZ_OK) return false;  // 2: any case
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(uf_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    // With 100 MB already read, the next part may take 28 MB, not 64. The bound cannot go
    // negative: a read that overshoots sets tooLarge_, and later calls return before reaching this
    // line. The unsigned cast below relies on that.
    const qint64 bound = std::min(kMaxEntryBytes, kMaxWorkbookBytes - inflated_);
    if (info.uncompressed_size > quint64(bound)) {
      tooLarge_ = true;
      return false;
    }
    if (unzOpenCurrentFile(uf_) != UNZ_OK) return false;
    // Reserved only after the declared size passed the bound, so a false header cannot ask for
    // more memory than that.
    out.reserve(qsizetype(info.uncompressed_size));
    char buf[65536];
    int n;
    bool good = true;
    // The declared size may lie: the bytes themselves are counted too.
    while ((n = unzReadCurrentFile(uf_, buf, sizeof buf)) > 0) {
      out.append(buf, n);
      if (out.size() > bound) {
        good = false;
        tooLarge_ = true;
        break;
      }
    }
    if (n < 0) good = false;
    // Has to run after a broken-off loop too, before another entry is opened. The checksum is
    // compared only here, so data that inflated without error can still be refused.
    if (unzCloseCurrentFile(uf_) != UNZ_OK) good = false;  // CRC mismatch
    // Failed reads count as well, since their bytes were inflated all the same.
    inflated_ += out.size();
    if (!good) out.clear();
    return good;
  }

 private:
  unzFile uf_ = nullptr;
  qint64 inflated_ = 0;
  bool tooLarge_ = false;
};

// Text of an <si> or <is> element: its <t> texts and rich-text runs,
// leaving out phonetic runs.
QString ReadRichText(QXmlStreamReader& x) {
  // Call with the reader on the start tag; it returns on the matching end tag. Runs are joined
  // without separators: two runs "ab" and "c" give "abc".
  QString out;
  // Copied to a QString because name() is a view into the reader and does not survive readNext().
  const QString end = x.name().toString();
  int phonetic = 0;
  while (!x.atEnd()) {
    x.readNext();
    if (x.isStartElement()) {
      if (x.name() == QLatin1String("rPh")) ++phonetic;
      else if (x.name() == QLatin1String("t") && phonetic == 0) out += x.readElementText();
    } else if (x.isEndElement()) {
      if (x.name() == QLatin1String("rPh")) --phonetic;
      else if (x.name() == end) break;
    }
  }
  return out;
}

// Column and row of a reference like "AB12"; false when malformed.
bool ParseRef(QStringView ref, int& row, int& col) {
  // Letters are base-26 digits from A=1 to Z=26, with no zero. "AB12" gives 1*26+2 = 28, so column
  // 27 and row 11 counted from zero. row and col are written only on success.
  int i = 0, c = 0;
  while (i < ref.size() && ref[i].isLetter()) {
    c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
    ++i;
  }
  if (i == 0 || i == ref.size()) return false;
  bool ok = false;
  const int r = ref.mid(i).toInt(&ok);
  if (!ok || r < 1 || c < 1) return false;
  row = r - 1;
  col = c - 1;
  return true;
}

// None leaves a numeric cell a number; the others make ReadXlsxFirstSheet render it with DateText.
enum class DateStyle { None, Date, Time, DateTime };

DateStyle StyleOfFormatCode(const QString& code) {
  // Gathers the letters that really act as format codes, in lower case. Literal text must go
  // first: 0.0"days" would otherwise count as a date for its d and y.
  QString s;
  for (int i = 0; i < code.size(); ++i) {  // drop quoted text, escapes and [..] parts
    const QChar c = code[i];
    if (c == QLatin1Char('"')) {
      const int e = code.indexOf(QLatin1Char('"'), i + 1);
      // With no closing quote the index moves to the end, which stops the loop.
      i = e < 0 ? code.size() : e;
      continue;
    }
    if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
      // The character after any of these three is a literal, a padding width or a fill character,
      // so it is skipped along with its marker.
      ++i;
      continue;
    }
    if (c == QLatin1Char('[')) {
      // Colours, conditions and locales in brackets are dropped, or the d of [Red] would turn a
      // number into a date. Elapsed-time units are kept as an h: [mm]:ss becomes h:ss.
      const int e = code.indexOf(QLatin1Char(']'), i + 1);
      const QString inner = code.mid(i + 1, (e < 0 ? code.size() : e) - i - 1).toLower();
      if (inner == QLatin1String("h") || inner == QLatin1String("hh") || inner == QLatin1String("m") ||
          inner == QLatin1String("mm") || inner == QLatin1String("s") || inner == QLatin1String("ss"))
        s += QLatin1Char('h');  // elapsed time
      i = e < 0 ? code.size() : e;
      continue;
    }
    if (c == QLatin1Char(';')) break;  // the first section decides
    s += c.toLower();
  }
  const bool d = s.contains(QLatin1Char('d')) || s.contains(QLatin1Char('y'));
  const bool t = s.contains(QLatin1Char('h')) || s.contains(QLatin1Char('s'));
  const bool m = s.contains(QLatin1Char('m'));
  if (d && t) return DateStyle::DateTime;
  if (d || m) return DateStyle::Date;  // "mm" alone is a month
  if (t) return DateStyle::Time;
  return DateStyle::None;
}

// For number formats that the file refers to by id without giving a code. Ids not listed here are
// shown as plain numbers.
DateStyle StyleOfBuiltin(int id) {
  if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
    return DateStyle::Date;
  if ((id >= 18 && id <= 21) || (id >= 32 && id <= 33) || (id >= 45 && id <= 47)) return DateStyle::Time;
  if (id == 22) return DateStyle::DateTime;
  return DateStyle::None;
}

// One entry per xf in cellXfs, in file order, because a cell's s attribute is an index into that
// list.
std::vector<DateStyle> ReadStyles(const QByteArray& xml) {
  std::vector<DateStyle> out;
  QHash<int, QString> custom;
  QXmlStreamReader x(xml);
  // xf elements also occur under cellStyleXfs; counting those would shift every index.
  bool inCellXfs = false;
  while (!x.atEnd()) {
    x.readNext();
    if (x.isStartElement()) {
      if (x.name() == QLatin1String("numFmt"))
        custom.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                      x.attributes().value(QLatin1String("formatCode")).toString());
      else if (x.name() == QLatin1String("cellXfs")) inCellXfs = true;
      else if (x.name() == QLatin1String("xf") && inCellXfs) {
        const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
        // A code given in the file wins over the built-in meaning of the same id. This works in
        // one pass because numFmts precedes cellXfs in a styles part.
        out.push_back(custom.contains(id) ? StyleOfFormatCode(custom.value(id)) : StyleOfBuiltin(id));
      }
    } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
      inCellXfs = false;
    }
  }
  return out;
}

QString DateText(double serial, DateStyle style, bool date1904) {
  // A serial is days since the base, with the time of day as its fraction: 45292.5 is 2024-01-01
  // 12:00:00. Starting from 1899-12-30, serial 61 comes out right as 1900-03-01; smaller ones need
  // the correction below.
  const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
  double days = std::floor(serial);
  // Rounded, since fractions of a day are seldom exact in binary. That can reach a full day:
  // 0.999999 gives 86400 seconds, which QTime would wrap to midnight of the same date, hence the
  // carry into days.
  qint64 secs = qint64(std::llround((serial - days) * 86400.0));
  if (secs >= 86400) {
    days += 1;
    secs -= 86400;
  }
  // Serials 1..59 lie before the 1900 system's phantom 29 February.
  if (!date1904 && serial < 60 && serial >= 1) days += 1;
  const QDate d = base.addDays(qint64(days));
  const QTime t = QTime(0, 0).addSecs(int(secs));
  if (style == DateStyle::Time) return t.toString(QStringLiteral("hh:mm:ss"));
  if (style == DateStyle::DateTime && secs != 0)
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + t.toString(QStringLiteral("hh:mm:ss"));
  // A time of day is shown even when the format asks for a date alone, so it is not lost on
  // import.
  if (secs != 0 && style == DateStyle::Date)
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + t.toString(QStringLiteral("hh:mm:ss"));
  return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Targets are relative to the folder of the workbook part: "worksheets/sheet2.xml" under "xl"
// gives "xl/worksheets/sheet2.xml". cleanPath folds any "..", which zip lookup would not do.
QString Resolve(const QString& base, const QString& target) {
  if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
  return QDir::cleanPath(base + QLatin1Char('/') + target);
}

}  // namespace

bool ReadXlsxFirstSheet(const QString& fileName, XlsxSheet& sheet, QString* error) {
  // Emptied first, and again in fail, so the caller never sees cells of an earlier or half-read
  // file after a false return.
  sheet = XlsxSheet();
  if (!QFileInfo::exists(fileName)) {
    if (error) *error = QStringLiteral("文件不存在：%1").arg(fileName);
    return false;
  }
  ZipReader zip(fileName);
  // A size overrun looks like any other failed read to the code below, so its message replaces m
  // here, whichever step noticed it.
  auto fail = [&](const QString& m) {
    if (error)
      *error = zip.tooLarge()
                   ? QStringLiteral("Excel文件解压后过大（单个部分最多%1 MB，整个文件最多%2 MB），无法读取：%3")
                         .arg(kMaxEntryBytes >> 20)
                         .arg(kMaxWorkbookBytes >> 20)
                         .arg(fileName)
                   : m;
    sheet = XlsxSheet();
    return false;
  };
  if (!zip.ok()) return fail(QStringLiteral("不是有效的Excel(.xlsx)文件：%1").arg(fileName));

  QByteArray wbXml, relsXml;
  if (!zip.read(QStringLiteral("xl/workbook.xml"), wbXml))
    return fail(QStringLiteral("不是有效的Excel(.xlsx)文件：%1").arg(fileName));
  bool date1904 = false;
  QString sheetName, sheetRid;
  {
    QXmlStreamReader x(wbXml);
    while (!x.atEnd()) {
      x.readNext();
      if (!x.isStartElement()) continue;
      if (x.name() == QLatin1String("workbookPr")) {
        const auto v = x.attributes().value(QLatin1String("date1904"));
        // The flag moves the base date by four years and a day, so it must be known before any
        // cell is rendered.
        date1904 = v == QLatin1String("1") || v == QLatin1String("true");
      } else if (x.name() == QLatin1String("sheet") && sheetRid.isEmpty()) {
        sheetName = x.attributes().value(QLatin1String("name")).toString();
        // Matched by local name and a non-empty namespace, because the prefix is free and the
        // namespace URI differs between the strict and transitional formats.
        for (const auto& a : x.attributes())
          if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty()) sheetRid = a.value().toString();
        // Marks the first sheet as found although it has no relationship id, so a later sheet
        // cannot take its place. "?" normally matches no relationship, which leads to the default
        // path below.
        if (sheetRid.isEmpty()) sheetRid = QStringLiteral("?");
      }
    }
    if (x.hasError()) return fail(QStringLiteral("Excel文件已损坏：%1").arg(x.errorString()));
  }
  if (sheetRid.isEmpty()) return fail(QStringLiteral("Excel文件中没有工作表"));
  QString sheetPath;
  if (zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), relsXml)) {
    QXmlStreamReader x(relsXml);
    while (!x.atEnd()) {
      x.readNext();
      if (x.isStartElement() && x.name() == QLatin1String("Relationship") &&
          x.attributes().value(QLatin1String("Id")) == sheetRid)
        sheetPath = Resolve(QStringLiteral("xl"), x.attributes().value(QLatin1String("Target")).toString());
    }
  }
  if (sheetPath.isEmpty()) sheetPath = QStringLiteral("xl/worksheets/sheet1.xml");

  std::vector<QString> shared;
  QByteArray xml;
  if (zip.read(QStringLiteral("xl/sharedStrings.xml"), xml)) {
    QXmlStreamReader x(xml);
    while (!x.atEnd()) {
      x.readNext();
      // Empty strings are stored too; skipping one would shift the indexes of those after it.
      if (x.isStartElement() && x.name() == QLatin1String("si")) shared.push_back(ReadRichText(x));
    }
  }
  std::vector<DateStyle> styles;
  if (zip.read(QStringLiteral("xl/styles.xml"), xml)) styles = ReadStyles(xml);
  // Both parts above are optional, so a failed read is ignored there. One that failed for size
  // must still stop the import, and fail supplies the message.
  if (zip.tooLarge()) return fail(QString());

  if (!zip.read(sheetPath, xml)) return fail(QStringLiteral("Excel文件中没有工作表"));
  sheet.name = sheetName;
  QXmlStreamReader x(xml);
  // Position of the last row and cell seen, from zero. Both start at -1 so that elements without
  // an r attribute count up from the first place.
  int row = -1, col = -1;
  while (!x.atEnd()) {
    x.readNext();
    if (!x.isStartElement()) continue;
    if (x.name() == QLatin1String("row")) {
      bool ok = false;
      const int r = x.attributes().value(QLatin1String("r")).toInt(&ok);
      // r="5" gives 4, and a following row without r gives 5.
      row = ok && r >= 1 ? r - 1 : row + 1;
      col = -1;
      continue;
    }
    if (x.name() != QLatin1String("c")) continue;
    const auto attrs = x.attributes();
    int r = row, c = col + 1;
    // The cell's own reference wins, even over the row element around it. Without a usable one,
    // the cell goes to the right of the previous one; max covers a cell met before any row.
    if (!ParseRef(attrs.value(QLatin1String("r")), r, c)) {
      r = std::max(row, 0);
      c = col + 1;
    }
    row = r;
    col = c;
    const QString type = attrs.value(QLatin1String("t")).toString();
    const int styleIdx = attrs.value(QLatin1String("s")).toInt();
    QString v;
    bool hasV = false;
    QString inlineText;
    bool hasInline = false;
    // Consumes the cell up to its end tag before the type is looked at, so each continue below
    // resumes at the next cell. Formulas are skipped; only their stored result in v counts.
    while (!x.atEnd()) {
      x.readNext();
      if (x.isStartElement()) {
        if (x.name() == QLatin1String("v")) {
          v = x.readElementText();
          hasV = true;
        } else if (x.name() == QLatin1String("is")) {
          inlineText = ReadRichText(x);
          hasInline = true;
        } else x.skipCurrentElement();
      } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
        break;
      }
    }
    XlsxCell cell;
    if (type == QLatin1String("s")) {
      bool ok = false;
      const int i = v.toInt(&ok);
      // An index that is missing, malformed or beyond the table leaves the cell empty instead of
      // failing the import.
      if (!hasV || !ok || i < 0 || i >= int(shared.size())) continue;
      cell.kind = XlsxCell::Text;
      cell.text = shared[size_t(i)];
    } else if (type == QLatin1String("inlineStr")) {
      if (!hasInline && !hasV) continue;
      cell.kind = XlsxCell::Text;
      cell.text = hasInline ? inlineText : v;
    } else if (type == QLatin1String("str") || type == QLatin1String("d")) {
      if (!hasV) continue;
      cell.kind = type == QLatin1String("d") ? XlsxCell::Date : XlsxCell::Text;
      // ISO text: "2024-03-05T08:30:00" becomes "2024-03-05 08:30:00". Position 10 is the T,
      // fractions of a second are cut off, and a midnight time is left out.
      cell.text = type == QLatin1String("d") ? v.left(10) : v;
      if (type == QLatin1String("d") && v.size() > 10 && v.mid(11, 8) != QLatin1String("00:00:00"))
        cell.text = v.left(10) + QLatin1Char(' ') + v.mid(11, 8);
    } else if (type == QLatin1String("b")) {
      if (!hasV) continue;
      cell.kind = XlsxCell::Boolean;
      cell.number = v.trimmed() == QLatin1String("1") ? 1 : 0;
      cell.text = cell.number ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    } else if (type == QLatin1String("e")) {
      if (!hasV) continue;
      cell.kind = XlsxCell::Error;
      cell.text = v;
    } else {
      if (!hasV || v.isEmpty()) continue;
      bool ok = false;
      const double d = TextToFloat(v, &ok);
      // A value that does not parse as a number is kept as text rather than lost.
      if (!ok) {
        cell.kind = XlsxCell::Text;
        cell.text = v;
      } else {
        cell.number = d;
        const DateStyle ds =
            styleIdx >= 0 && styleIdx < int(styles.size()) ? styles[size_t(styleIdx)] : DateStyle::None;
        // In the 1900 system 2958465 is 9999-12-31. Negative or later serials stay numbers,
        // whatever their format says. A date cell keeps the serial in number as well.
        if (ds != DateStyle::None && d >= 0 && d < 2958466) {
          cell.kind = XlsxCell::Date;
          cell.text = DateText(d, ds, date1904);
        } else {
          cell.kind = XlsxCell::Number;
          cell.text = FloatToText(d);
        }
      }
    }
    sheet.setCell(r, c, std::move(cell));
  }
  // Checked only after the loop: a part that breaks off midway discards the cells read so far
  // instead of passing for a shorter sheet.
  if (x.hasError()) return fail(QStringLiteral("Excel文件已损坏：%1").arg(x.errorString()));
  return true;
}

// ---------------------------------------------------------------------------
// writing

QString XlsxSheetNameProblem(const QString& name) {
  // An empty result means no problem was found. XlsxWriter::open asks here before it creates the
  // staged file, so a refused name leaves nothing on disk.
  if (name.isEmpty()) return QStringLiteral("工作表名称不能为空");
  if (name.toUcs4().size() > 31) return QStringLiteral("工作表名称“%1”超过31个字符").arg(name);
  for (QChar c : QStringLiteral("[]:*?/\\"))
    if (name.contains(c)) return QStringLiteral("工作表名称“%1”不能包含字符 %2").arg(name, QString(c));
  if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
    return QStringLiteral("工作表名称“%1”不能以单引号开头或结尾").arg(name);
  return {};
}

// wb owns the sheet behind ws, so only wb is ever closed. ws is non-null just while cells may be
// written, and the write methods test it for that.
struct XlsxWriter::Impl {
  StagedFile file;
  lxw_workbook* wb = nullptr;
  lxw_worksheet* ws = nullptr;
  lxw_format* dateFmt = nullptr;
  QByteArray tempName;  // libxlsxwriter keeps the pointer
  void discard() {
    // workbook_close is used even for unwanted output because it also frees the workbook. It
    // writes to the temporary path, so it has to come before file.discard(). Clearing wb makes a
    // second discard harmless.
    if (wb) {
      workbook_close(wb);
      wb = nullptr;
    }
    file.discard();
    ws = nullptr;
  }
};

XlsxWriter::XlsxWriter() : d_(std::make_unique<Impl>()) {}
XlsxWriter::~XlsxWriter() { d_->discard(); }

bool XlsxWriter::open(const QString& target, const QString& sheetName, QString* error) {
  auto fail = [&](const QString& m) {
    d_->discard();
    if (error) *error = m;
    return false;
  };
  // Drops a workbook still open from an earlier call. This must precede the change of tempName,
  // whose bytes that workbook still points to.
  d_->discard();
  const QString problem = XlsxSheetNameProblem(sheetName);
  if (!problem.isEmpty()) return fail(problem);
  QString err;
  if (!d_->file.create(target, &err)) return fail(err);
  d_->tempName = QFile::encodeName(d_->file.tempPath());
  d_->wb = workbook_new(d_->tempName.constData());
  if (!d_->wb) return fail(QStringLiteral("无法创建工作簿：%1").arg(d_->file.target()));
  const QByteArray name = sheetName.toUtf8();
  // The library has its own rules for names; this catches what the check above let through.
  if (lxw_error e = workbook_validate_sheet_name(d_->wb, name.constData()); e != LXW_NO_ERROR)
    return fail(QStringLiteral("工作表名称无效：%1").arg(QString::fromUtf8(lxw_strerror(e))));
  d_->ws = workbook_add_worksheet(d_->wb, name.constData());
  if (!d_->ws) return fail(QStringLiteral("无法添加工作表“%1”").arg(sheetName));
  return true;
}

bool XlsxWriter::writeText(int row, int col, const QString& text) {
  if (!d_->ws) return false;
  // Reported as success although no cell is made, so callers need not filter out blanks.
  if (text.isEmpty()) return true;
  const QByteArray u = text.toUtf8();
  return worksheet_write_string(d_->ws, lxw_row_t(row), lxw_col_t(col), u.constData(), nullptr) == LXW_NO_ERROR;
}

bool XlsxWriter::writeNumber(int row, int col, double value) {
  // NaN and infinities have no numeric cell form in the format.
  if (!d_->ws || !std::isfinite(value)) return false;
  return worksheet_write_number(d_->ws, lxw_row_t(row), lxw_col_t(col), value, nullptr) == LXW_NO_ERROR;
}

bool XlsxWriter::writeDate(int row, int col, int year, int month, int day) {
  if (!d_->ws) return false;
  if (!d_->dateFmt) {
    d_->dateFmt = workbook_add_format(d_->wb);
    format_set_num_format(d_->dateFmt, "yyyy-mm-dd");
  }
  lxw_datetime dt{year, uint8_t(month), uint8_t(day), 0, 0, 0};
  return worksheet_write_datetime(d_->ws, lxw_row_t(row), lxw_col_t(col), &dt, d_->dateFmt) == LXW_NO_ERROR;
}

bool XlsxWriter::commit(QString* error) {
  auto fail = [&](const QString& m) {
    d_->discard();
    if (error) *error = m;
    return false;
  };
  if (!d_->wb) return fail(QStringLiteral("工作簿未打开"));
  const lxw_error e = workbook_close(d_->wb);
  // Closing freed the workbook even if it reported an error, so both pointers are cleared before
  // fail can reach discard, which would close it a second time.
  d_->wb = nullptr;
  d_->ws = nullptr;
  if (e != LXW_NO_ERROR) return fail(QStringLiteral("写入文件失败：%1").arg(QString::fromUtf8(lxw_strerror(e))));
  QString err;
  // Runs only once the library has written the complete package. After either outcome the writer
  // accepts no more cells until open is called again.
  if (!d_->file.commit(&err)) return fail(err);
  return true;
}
