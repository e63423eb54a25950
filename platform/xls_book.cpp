/*
 * Reads the first sheet of an .xls file through FreeXL, and writes one-sheet .xls files byte by
 * byte. The writer collects cells in memory. On commit it builds the workbook stream (globals,
 * shared strings, then the sheet), wraps that in a compound file and saves it through StagedFile.
 * Positions stored inside the stream and sector numbers in the container depend on the exact order
 * in which parts are appended.
 */
#include "xls_book.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <freexl.h>

#include "format_float.h"
#include "staged_file.h"
#include "xlsx_book.h"

// ---------------------------------------------------------------------------
// reading

namespace {

// Serial day number (1900 system) of a FreeXL date/time text.
double SerialOf(const QString& text, int type) {
  // With this base 1 March 1900 is day 61, as in the 1900 system, which counts a 29 February 1900
  // that never existed. Earlier dates come out one higher than there.
  static const QDate base(1899, 12, 30);
  if (type == FREEXL_CELL_TIME) {
    const QTime t = QTime::fromString(text, QStringLiteral("hh:mm:ss"));
    // Time is a fraction of a day: 06:00:00 is 21600000 / 86400000 = 0.25.
    return t.isValid() ? t.msecsSinceStartOfDay() / 86400000.0 : 0;
  }
  const QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
  if (!d.isValid()) return 0;
  double serial = double(base.daysTo(d));
  if (type == FREEXL_CELL_DATETIME) {
    const QTime t = QTime::fromString(text.mid(11, 8), QStringLiteral("hh:mm:ss"));
    // "2024-01-01 12:00:00" gives 45292 + 0.5. A text without a time part leaves the whole day
    // number.
    if (t.isValid()) serial += t.msecsSinceStartOfDay() / 86400000.0;
  }
  return serial;
}

// FreeXL wants its handle closed even after a failed open.
struct FreeXlHandle {
  const void* h = nullptr;
  ~FreeXlHandle() {
    if (h) freexl_close(h);
  }
};

}  // namespace

bool ReadXlsFirstSheet(const QString& fileName, XlsxSheet& sheet, QString* error) {
  auto fail = [&](const QString& m) {
    if (error) *error = m;
    return false;
  };
  // Cleared before anything can fail, so the caller never keeps cells of an earlier book.
  sheet = XlsxSheet();
  const QFileInfo fi(fileName);
  if (!fi.exists()) return fail(QStringLiteral("文件不存在：%1").arg(fileName));
  // Declared ahead of the open call, so every return below closes the handle.
  FreeXlHandle x;
  const QByteArray path = QFile::encodeName(fi.absoluteFilePath());
  const int rc = freexl_open(path.constData(), &x.h);
  if (rc != FREEXL_OK)
    return fail(QStringLiteral("不是有效的Excel 97-2003 (.xls)文件：%1（错误 %2）").arg(fi.fileName()).arg(rc));
  unsigned int info = 0;
  // Tested before the sheet count so that a protected book gets its own message.
  if (freexl_get_info(x.h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
    return fail(QStringLiteral("Excel文件受密码保护，无法读取：%1").arg(fi.fileName()));
  unsigned int count = 0;
  // FreeXL also finds no sheet when it gives up on a text longer than it
  // reads (some 8000 characters).
  if (freexl_get_info(x.h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0)
    return fail(
        QStringLiteral("无法读取Excel文件中的工作表：%1（没有工作表，或文字过长），请在Excel中另存为.xlsx后再导入")
            .arg(fi.fileName()));
  if (freexl_select_active_worksheet(x.h, 0) != FREEXL_OK)
    return fail(QStringLiteral("无法读取Excel工作表：%1").arg(fi.fileName()));
  const char* name = nullptr;
  if (freexl_get_worksheet_name(x.h, 0, &name) == FREEXL_OK && name) sheet.name = QString::fromUtf8(name);
  unsigned int rows = 0;
  unsigned short cols = 0;
  if (freexl_worksheet_dimensions(x.h, &rows, &cols) != FREEXL_OK)
    return fail(QStringLiteral("无法读取Excel工作表：%1").arg(fi.fileName()));
  for (unsigned int r = 0; r < rows; ++r) {
    for (unsigned short c = 0; c < cols; ++c) {
      FreeXL_CellValue v;
      // Unreadable cells are skipped and do not fail the import. Inside the switch, continue
      // likewise moves on to the next column, so empty texts, non-finite numbers and unknown types
      // store no cell.
      if (freexl_get_cell_value(x.h, r, c, &v) != FREEXL_OK) continue;
      XlsxCell cell;
      switch (v.type) {
        case FREEXL_CELL_INT:
          cell.kind = XlsxCell::Number;
          cell.number = v.value.int_value;
          cell.text = QString::number(v.value.int_value);
          break;
        case FREEXL_CELL_DOUBLE:
          if (!std::isfinite(v.value.double_value)) continue;
          cell.kind = XlsxCell::Number;
          cell.number = v.value.double_value;
          cell.text = FloatToText(v.value.double_value);
          break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
          if (!v.value.text_value || !*v.value.text_value) continue;
          cell.kind = XlsxCell::Text;
          cell.text = QString::fromUtf8(v.value.text_value);
          break;
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
          if (!v.value.text_value) continue;
          cell.kind = XlsxCell::Date;
          cell.text = QString::fromUtf8(v.value.text_value);
          // The .xlsx reader leaves midnight off a date-time.
          if (v.type == FREEXL_CELL_DATETIME && cell.text.endsWith(QLatin1String(" 00:00:00"))) cell.text.chop(9);
          // Uses the text after midnight was cut off; SerialOf then finds no time and adds
          // nothing.
          cell.number = SerialOf(cell.text, v.type);
          break;
        default: continue;
      }
      sheet.setCell(int(r), int(c), std::move(cell));
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// writing

namespace {

// Little-endian, low byte first: 0x0809 becomes 09 08. Put32, PutDouble and Set32 follow the same
// order on any host.
void Put16(QByteArray& b, quint16 v) {
  b.append(char(v & 0xFF));
  b.append(char(v >> 8));
}
void Put32(QByteArray& b, quint32 v) {
  for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF));
}
void PutDouble(QByteArray& b, double d) {
  quint64 bits;
  std::memcpy(&bits, &d, 8);
  for (int i = 0; i < 8; ++i) b.append(char((bits >> (8 * i)) & 0xFF));
}
// Overwrites four bytes already in the array, for a value known only after later parts are
// written.
void Set32(QByteArray& b, qsizetype at, quint32 v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}
void PutUtf16(QByteArray& b, const QChar* s, qsizetype n) {
  for (qsizetype i = 0; i < n; ++i) Put16(b, s[i].unicode());
}

// The length field has 16 bits and nothing is split here, so callers must keep data within
// kMaxRecord.
void Record(QByteArray& out, quint16 type, const QByteArray& data) {
  Put16(out, type);
  Put16(out, quint16(data.size()));
  out.append(data);
}

// Record data is at most 8224 bytes; longer data goes on in CONTINUE.
constexpr int kMaxRecord = 8224;

enum : quint16 {
  rBOF = 0x0809,
  rEOF = 0x000A,
  rCODEPAGE = 0x0042,
  rWINDOW1 = 0x003D,
  rDATEMODE = 0x0022,
  rFONT = 0x0031,
  rXF = 0x00E0,
  rSTYLE = 0x0293,
  rBOUNDSHEET = 0x0085,
  rSST = 0x00FC,
  rCONTINUE = 0x003C,
  rEXTSST = 0x00FF,
  rDIMENSIONS = 0x0200,
  rWINDOW2 = 0x023E,
  rLABELSST = 0x00FD,
  rNUMBER = 0x0203,
  rRK = 0x027E,
};

// The cell format every cell uses: the default cell XF after the 15 style XFs.
constexpr quint16 kCellXf = 15;

QByteArray Bof(quint16 kind) {
  QByteArray d;
  Put16(d, 0x0600);  // BIFF8
  Put16(d, kind);    // 0x0005 globals, 0x0010 worksheet
  Put16(d, 0x0DBB);
  Put16(d, 0x07CC);
  Put32(d, 0);
  Put32(d, 0x00000006);
  return d;
}

QByteArray Font() {
  QByteArray d;
  Put16(d, 200);     // 10 pt
  Put16(d, 0);       // no attributes
  Put16(d, 0x7FFF);  // automatic colour
  Put16(d, 400);     // normal weight
  Put16(d, 0);
  d.append(char(0)).append(char(0)).append(char(0)).append(char(0));
  const QByteArray name("Arial");
  d.append(char(name.size())).append(char(0)).append(name);
  return d;
}

QByteArray Xf(bool style) {
  QByteArray d;
  Put16(d, 0);                        // font 0
  Put16(d, 0);                        // format 0: General
  Put16(d, style ? 0xFFF5 : 0x0001);  // locked; style XFs have no parent
  d.append(char(0x20));               // bottom aligned
  d.append(char(0));
  d.append(char(0));
  d.append(char(style ? 0xF4 : 0x00));  // attributes taken from the style
  Put32(d, 0);
  Put32(d, 0);
  Put16(d, 0x20C0);  // default pattern colours
  return d;
}

// The shared string table cut into records, with the place of every perBucket-th string for the
// EXTSST index.
struct SstLayout {
  std::vector<QByteArray> records;                // SST data, then CONTINUE data
  std::vector<std::pair<int, int>> bucketStarts;  // (record, offset in its data) of each bucket's first string
  int perBucket = 8;
};

SstLayout LayOutSst(const std::vector<QString>& strings, quint32 total) {
  SstLayout L;
  const int n = int(strings.size());
  // At least 8 strings per bucket, more when needed to stay within 128 buckets: 2000 strings give
  // (2000 + 127) / 128 = 16 per bucket, so 125 buckets. That keeps the EXTSST record small.
  L.perBucket = std::max(8, (n + 127) / 128);
  QByteArray cur;
  // Counts text cells, repeats included; the next field counts distinct strings.
  Put32(cur, total);
  Put32(cur, quint32(n));
  for (int i = 0; i < n; ++i) {
    const QString& s = strings[size_t(i)];
    // Two length bytes, one width flag and two bytes per UTF-16 unit. With 8000 bytes used, a
    // 300-character string needs 603: 110 characters fit in this record and 190 go to the next.
    const qsizetype bytes = 3 + 2 * s.size();
    // A string's header and its first characters stay in one record, and a
    // string spans two records at most (readers such as FreeXL read no more):
    // one that would need a third starts in a fresh record.
    if (cur.size() + 3 + 4 > kMaxRecord || cur.size() + bytes > 2 * kMaxRecord - 8) {
      L.records.push_back(cur);
      cur.clear();
    }
    // Taken after a possible record change and before the string's header, so it points at the
    // string's first byte.
    if (i % L.perBucket == 0) L.bucketStarts.push_back({int(L.records.size()), int(cur.size())});
    Put16(cur, quint16(s.size()));
    cur.append(char(0x01));  // 16-bit characters
    qsizetype done = 0;
    while (done < s.size()) {
      qsizetype take = std::min((kMaxRecord - cur.size()) / 2, s.size() - done);
      // Never split a surrogate pair across records.
      if (take > 0 && done + take < s.size() && s[done + take - 1].isHighSurrogate()) --take;
      // Either the record is full or only half of a surrogate pair would fit. The new record has 1
      // byte used and room for 4111 characters, so the loop always moves on.
      if (take == 0) {
        L.records.push_back(cur);
        cur.clear();
        cur.append(char(0x01));  // each continued piece says its width again
        continue;
      }
      PutUtf16(cur, s.constData() + done, take);
      done += take;
    }
  }
  // Runs even without strings, so there is always one record holding the two counts.
  L.records.push_back(cur);
  return L;
}

}  // namespace

// Packs a number into 4 bytes only if reading it back gives the same value; otherwise returns
// false and leaves *rk alone. The low two bits tell the form: 2 marks an integer, 1 a value to be
// divided by 100.
bool XlsRkValue(double v, quint32* rk) {
  if (!std::isfinite(v)) return false;
  // The integer form has 30 signed bits, so it holds -2^29 to 2^29 - 1. Example: 5 becomes 5 * 4 +
  // 2 = 22.
  constexpr double lim = double(1 << 29);
  if (v == std::floor(v) && v >= -lim && v < lim) {
    *rk = (quint32(qint32(v)) << 2) | 2u;
    return true;
  }
  const double h = v * 100;
  // 1.25 gives h = 125 and 125 * 4 + 3 = 503. The division repeats what a reader does, because v *
  // 100 can round to a whole number for a v that is not an exact hundredth.
  if (h == std::floor(h) && h >= -lim && h < lim && double(qint32(h)) / 100.0 == v) {
    *rk = (quint32(qint32(h)) << 2) | 3u;
    return true;
  }
  quint64 bits;
  std::memcpy(&bits, &v, 8);
  // The third form keeps the top 30 bits of the double, so the low 34 must be zero. 2^30 is too
  // big for the integer form but fits here as 0x41D00000, whose low two bits are clear.
  if ((bits & 0x3FFFFFFFFull) == 0) {
    *rk = quint32(bits >> 32);
    return true;
  }
  return false;
}

// Takes cells in any order and returns globals and sheet as one stream. Row, column and text
// limits are the caller's to keep: XlsWriter checks them, and here they are cast to narrower
// fields.
QByteArray BuildXlsWorkbookStream(const QString& sheetName, std::vector<XlsCellValue> cells) {
  // Sorting comes first because cellString below is indexed by the sorted positions.
  std::sort(cells.begin(), cells.end(), [](const XlsCellValue& a, const XlsCellValue& b) {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
  });
  // Shared strings in order of first use.
  std::vector<QString> strings;
  QHash<QString, quint32> index;
  // Parallel to cells. Texts "a", "b", "a" give strings {a, b}, indexes 0, 1, 0 and textCells 3;
  // entries for numbers stay 0 and are not read.
  std::vector<quint32> cellString(cells.size(), 0);
  quint32 textCells = 0;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (!cells[i].isText) continue;
    ++textCells;
    auto it = index.constFind(cells[i].text);
    if (it == index.constEnd()) {
      it = index.insert(cells[i].text, quint32(strings.size()));
      strings.push_back(cells[i].text);
    }
    cellString[i] = it.value();
  }

  QByteArray g;
  Record(g, rBOF, Bof(0x0005));
  {
    QByteArray d;
    Put16(d, 1200);  // UTF-16
    Record(g, rCODEPAGE, d);
  }
  {
    QByteArray d;
    Put16(d, 0), Put16(d, 0), Put16(d, 0x3000), Put16(d, 0x1E00), Put16(d, 0x0038);
    Put16(d, 0), Put16(d, 0), Put16(d, 1), Put16(d, 0x0258);
    Record(g, rWINDOW1, d);
  }
  {
    QByteArray d;
    Put16(d, 0);  // 1900 dates
    Record(g, rDATEMODE, d);
  }
  for (int i = 0; i < 4; ++i) Record(g, rFONT, Font());
  // XFs are numbered by order: these take 0 to 14, so the cell XF after them becomes 15, the value
  // of kCellXf.
  for (int i = 0; i < 15; ++i) Record(g, rXF, Xf(true));
  Record(g, rXF, Xf(false));
  {
    QByteArray d;
    Put16(d, 0x8000);  // built-in style of XF 0: Normal
    d.append(char(0)).append(char(char(0xFF)));
    Record(g, rSTYLE, d);
  }
  // Skips the 4-byte record header to reach the position field, the first data of the BOUNDSHEET
  // record below.
  const qsizetype sheetPosAt = g.size() + 4;
  {
    QByteArray d;
    Put32(d, 0);  // the sheet's position, set below
    d.append(char(0)).append(char(0));
    const QString name = sheetName.left(31);
    d.append(char(name.size())).append(char(1));
    PutUtf16(d, name.constData(), name.size());
    Record(g, rBOUNDSHEET, d);
  }
  const SstLayout sst = LayOutSst(strings, textCells);
  std::vector<qsizetype> recordStart;
  // Each start is the position of the record's header in the stream, which the index below needs.
  for (size_t i = 0; i < sst.records.size(); ++i) {
    recordStart.push_back(g.size());
    Record(g, i == 0 ? rSST : rCONTINUE, sst.records[i]);
  }
  {
    QByteArray d;
    Put16(d, quint16(sst.perBucket));
    for (const auto& [rec, off] : sst.bucketStarts) {
      // The 4 skips the record header. With a record at 1000 and offset 8, the string lies at 1012
      // in the stream and 12 from its record's start.
      Put32(d, quint32(recordStart[size_t(rec)] + 4 + off));
      Put16(d, quint16(4 + off));
      Put16(d, 0);
    }
    Record(g, rEXTSST, d);
  }
  Record(g, rEOF, {});
  // The size at this moment is where the sheet's BOF will go, so this has to stand between the
  // globals' EOF and the first sheet record.
  Set32(g, sheetPosAt, quint32(g.size()));

  QByteArray& s = g;  // the sheet follows the globals in the same stream
  Record(s, rBOF, Bof(0x0010));
  {
    // Starting at -1 makes an empty sheet give 0 rows and 0 columns, as the record stores one past
    // the last index.
    int lastRow = -1, lastCol = -1;
    for (const XlsCellValue& c : cells) lastRow = std::max(lastRow, c.row), lastCol = std::max(lastCol, c.col);
    QByteArray d;
    Put32(d, 0);
    Put32(d, quint32(lastRow + 1));
    Put16(d, 0);
    Put16(d, quint16(lastCol + 1));
    Put16(d, 0);
    Record(s, rDIMENSIONS, d);
  }
  QByteArray d;
  for (size_t i = 0; i < cells.size(); ++i) {
    const XlsCellValue& c = cells[i];
    d.clear();
    Put16(d, quint16(c.row));
    Put16(d, quint16(c.col));
    Put16(d, kCellXf);
    quint32 rk = 0;
    // Text stores its index in the shared table, numbers the 4-byte RK form where that is exact,
    // and the rest a full 8-byte double.
    if (c.isText) {
      Put32(d, cellString[i]);
      Record(s, rLABELSST, d);
    } else if (XlsRkValue(c.number, &rk)) {
      Put32(d, rk);
      Record(s, rRK, d);
    } else {
      PutDouble(d, c.number);
      Record(s, rNUMBER, d);
    }
  }
  {
    QByteArray w;
    Put16(w, 0x06B6);  // grid lines, headings, zeros; the selected, shown sheet
    Put16(w, 0), Put16(w, 0);
    Put32(w, 64);              // header colour, reserved
    Put16(w, 0), Put16(w, 0);  // zoom
    Put32(w, 0);
    Record(s, rWINDOW2, w);
  }
  Record(s, rEOF, {});
  return g;
}

// Lays the sectors out as stream, directory, FAT, then DIFAT, after a 512-byte header. Sector 0
// starts right behind the header, so the stream always begins at sector 0.
QByteArray BuildCompoundFile(const QString& streamName, const QByteArray& streamIn) {
  constexpr quint32 kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSect = 0xFFFFFFFD, kDifSect = 0xFFFFFFFC;
  constexpr int kSector = 512;
  // Streams below 4096 bytes would belong in the mini stream: pad instead,
  // as other writers do (readers stop at the last EOF record).
  QByteArray stream = streamIn;
  if (stream.size() < 4096) stream.append(QByteArray(4096 - stream.size(), '\0'));
  // Rounded up to whole sectors: 5000 bytes take 10, padded to 5120.
  const quint32 nStream = quint32((stream.size() + kSector - 1) / kSector);
  stream.append(QByteArray(qsizetype(nStream) * kSector - stream.size(), '\0'));
  const quint32 dirSector = nStream;
  quint32 nFat = 1, nDif = 0;
  // The FAT also lists its own sectors, so its size is found by repetition. With 127 stream
  // sectors, one FAT sector is too few (127 + 1 + 1 = 129 entries, 128 per sector); with two, 130
  // entries fit. nFat only grows, so the loop ends.
  for (;;) {
    // The header has room for 109 FAT sector numbers, and each DIFAT sector holds 127 more. The
    // 110th needs the first one.
    nDif = nFat > 109 ? (nFat - 109 + 126) / 127 : 0;
    const quint32 need = (nStream + 1 + nFat + nDif + 127) / 128;
    if (need <= nFat) break;
    nFat = need;
  }
  const quint32 fatStart = dirSector + 1, difStart = fatStart + nFat;

  // Entries past the last used sector stay marked free.
  std::vector<quint32> fat(size_t(nFat) * 128, kFree);
  // Each entry names the next sector of the stream and the last ends the chain.
  for (quint32 i = 0; i < nStream; ++i) fat[i] = i + 1 < nStream ? i + 1 : kEnd;
  fat[dirSector] = kEnd;
  for (quint32 i = 0; i < nFat; ++i) fat[fatStart + i] = kFatSect;
  for (quint32 i = 0; i < nDif; ++i) fat[difStart + i] = kDifSect;

  QByteArray out;
  out.reserve(qsizetype(difStart + nDif + 1) * kSector);
  // Header.
  out.append(QByteArray::fromHex("D0CF11E0A1B11AE1"));
  out.append(QByteArray(16, '\0'));
  // The 9 and 6 are powers of two: 512-byte sectors, 64-byte mini sectors.
  Put16(out, 0x003E), Put16(out, 0x0003), Put16(out, 0xFFFE), Put16(out, 9), Put16(out, 6);
  out.append(QByteArray(6, '\0'));
  Put32(out, 0);  // directory sectors: 0 in version 3
  Put32(out, nFat);
  Put32(out, dirSector);
  Put32(out, 0);
  Put32(out, 4096);
  Put32(out, kEnd), Put32(out, 0);  // no mini FAT
  Put32(out, nDif ? difStart : kEnd);
  Put32(out, nDif);
  // All 109 slots are written, used or not: 76 bytes so far plus 436 make exactly 512.
  for (quint32 i = 0; i < 109; ++i) Put32(out, i < nFat ? fatStart + i : kFree);
  // Stream.
  out.append(stream);
  // Directory: root, the stream, two unused entries.
  auto entry = [&](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
    // Every entry comes to 128 bytes, so the four below fill one sector. The name field is 64
    // bytes with its terminator, which limits a name to 31 characters; the length counts the
    // terminator, 18 for "Workbook".
    QByteArray e;
    PutUtf16(e, name.constData(), name.size());
    e.append(QByteArray(64 - e.size(), '\0'));
    Put16(e, quint16(name.isEmpty() ? 0 : (name.size() + 1) * 2));
    e.append(char(type));
    e.append(char(type ? 1 : 0));  // black
    Put32(e, kFree), Put32(e, kFree), Put32(e, child);
    e.append(QByteArray(16 + 4 + 16, '\0'));
    Put32(e, start);
    Put32(e, size), Put32(e, 0);
    out.append(e);
  };
  entry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0);
  // Gives the size before sector padding, but not below 4096, since a smaller size would send
  // readers to the mini stream.
  entry(streamName, 2, kFree, 0, quint32(std::max<qsizetype>(streamIn.size(), 4096)));
  entry(QString(), 0, kFree, 0, 0);
  entry(QString(), 0, kFree, 0, 0);
  // FAT.
  for (quint32 v : fat) Put32(out, v);
  // DIFAT sectors: the FAT sectors past the first 109.
  for (quint32 k = 0; k < nDif; ++k) {
    for (quint32 j = 0; j < 127; ++j) {
      const quint32 i = 109 + k * 127 + j;
      Put32(out, i < nFat ? fatStart + i : kFree);
    }
    // The last 4 bytes of each DIFAT sector link to the next one.
    Put32(out, k + 1 < nDif ? difStart + k + 1 : kEnd);
  }
  return out;
}

// Cells wait here until commit, because the shared string table has to be complete before any
// sheet record. The open flag gates writing and committing.
struct XlsWriter::Impl {
  StagedFile file;
  QString sheetName;
  std::vector<XlsCellValue> cells;
  bool open = false;
};

XlsWriter::XlsWriter() : d_(std::make_unique<Impl>()) {}
XlsWriter::~XlsWriter() = default;

bool XlsWriter::open(const QString& target, const QString& sheetName, QString* error) {
  d_->cells.clear();
  d_->open = false;
  // Checked before create, so a bad name makes no temporary file.
  const QString problem = XlsxSheetNameProblem(sheetName);
  if (!problem.isEmpty()) {
    if (error) *error = problem;
    return false;
  }
  if (!d_->file.create(target, error)) return false;
  d_->sheetName = sheetName;
  d_->open = true;
  return true;
}

bool XlsWriter::writeText(int row, int col, const QString& text) {
  if (!d_->open || row < 0 || col < 0 || row >= kXlsMaxRows || col >= kXlsMaxCols || text.size() > kXlsMaxText)
    return false;
  // Counts as success but stores nothing; the cell stays blank.
  if (text.isEmpty()) return true;
  d_->cells.push_back({row, col, true, text, 0});
  return true;
}

bool XlsWriter::writeNumber(int row, int col, double value) {
  // NaN and infinity are refused along with positions outside the sheet; a refused call adds no
  // cell.
  if (!d_->open || row < 0 || col < 0 || row >= kXlsMaxRows || col >= kXlsMaxCols || !std::isfinite(value))
    return false;
  d_->cells.push_back({row, col, false, QString(), value});
  return true;
}

bool XlsWriter::commit(QString* error) {
  auto fail = [&](const QString& m) {
    d_->file.discard();
    d_->open = false;
    if (error) *error = m;
    return false;
  };
  // Also catches a second commit, since open is false after the first, whatever its outcome.
  if (!d_->open) return fail(QStringLiteral("工作簿未打开"));
  const QByteArray bytes =
      BuildCompoundFile(QStringLiteral("Workbook"), BuildXlsWorkbookStream(d_->sheetName, std::move(d_->cells)));
  // The vector was moved from; clear gives it a definite empty state for the next open.
  d_->cells.clear();
  QFile f(d_->file.tempPath());
  // A short write counts as failure, and flush brings out errors still hidden in Qt's buffer
  // before the file is moved into place.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
    return fail(QStringLiteral("写入文件失败：%1").arg(f.errorString()));
  // Closed before StagedFile renames it to the target.
  f.close();
  d_->open = false;
  return d_->file.commit(error);
}
