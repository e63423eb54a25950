/*
 * Keeps a table of typed cells and serves it as a Qt table model, to JSON and to plain method
 * calls. Input passes through Convert or ConvertJson, which reduce it to the type of the field's
 * kind or to an invalid QVariant, the form in which null is stored; ValueText turns cells back
 * into text. Row changes are wrapped in the model's begin/end calls, and changed() then tells
 * listeners. While disableDepth_ is above zero, one long model reset covers those row changes, so
 * they skip their own begin/end calls and changed() only notes that something happened. Fields
 * must be declared before rows are loaded, because changing the field list drops the rows.
 */
#include "json_dataset.h"

#include <algorithm>
#include <cmath>

#include "format_float.h"

namespace {
// The forms in which dates are written as text. The parsers below accept both, so a date turned
// into text converts back, to the second.
const char* kDateFmt = "yyyy-MM-dd";
const char* kDateTimeFmt = "yyyy-MM-dd hh:mm:ss";

// Tries the formats in turn, the strict one first: "2024-3-5" fails "yyyy-MM-dd" and matches
// "yyyy-M-d". An invalid QDate means that nothing matched.
QDate ParseDate(const QString& t) {
  const QString s = t.trimmed();
  for (const char* f : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d", "yyyyMMdd"}) {
    const QDate d = QDate::fromString(s, QLatin1String(f));
    if (d.isValid()) return d;
  }
  // Text that also carries a time still gives a date: "2024-03-05T10:20:30" reads as 2024-03-05
  // and the time is dropped.
  const QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
  if (dt.isValid()) return dt.date();
  const QDateTime dt2 = QDateTime::fromString(s, QLatin1String(kDateTimeFmt));
  return dt2.isValid() ? dt2.date() : QDate();
}

// Accepts a one-digit hour through the second format, so "2024-03-05 7:08:09" works. Text that
// holds only a date falls through to the later steps and becomes midnight of that day.
QDateTime ParseDateTime(const QString& t) {
  const QString s = t.trimmed();
  for (const char* f : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd h:mm:ss", "yyyy-MM-dd hh:mm", "yyyy/M/d h:mm:ss"}) {
    const QDateTime d = QDateTime::fromString(s, QLatin1String(f));
    if (d.isValid()) return d;
  }
  const QDateTime iso = QDateTime::fromString(s, Qt::ISODate);
  if (iso.isValid()) return iso;
  const QDate d = ParseDate(s);
  return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

// Strict on fractions: "12" and "12.0" give 12, while "12.5" is refused rather than rounded. The
// value of out means something only when the result is true.
bool ParseInteger(const QString& t, qlonglong& out) {
  bool ok = false;
  out = t.trimmed().toLongLong(&ok);
  if (ok) return true;
  // "12.0" and the like: whole numbers written as floats.
  double d = TextToFloat(t, &ok);
  // The bound lies just under 2^63 (about 9.223e18), so the cast to qlonglong cannot overflow.
  if (ok && d == std::floor(d) && std::fabs(d) < 9.2e18) {
    out = qlonglong(d);
    return true;
  }
  return false;
}
}  // namespace

JsonDataSet::JsonDataSet(QObject* parent) : QAbstractTableModel(parent) {}
JsonDataSet::~JsonDataSet() = default;

// ---- fields ----

void JsonDataSet::rebuildNames() {
  jsonNames_.clear();
  for (int i = 0; i < fieldCount(); ++i)
    jsonNames_.emplace(fields_[size_t(i)].name.toStdString(), i);  // first of equal names wins
}

// The name map is rebuilt before the reset ends, so views that read the model again find fields,
// rows and map in step.
void JsonDataSet::clearFields() {
  beginResetModel();
  rows_.clear();
  fields_.clear();
  active_ = false;
  current_ = -1;
  rebuildNames();
  endResetModel();
  Q_EMIT contentChanged();
}

int JsonDataSet::addField(const QString& name, FieldKind kind, int size) {
  FieldDef d;
  d.name = name;
  d.kind = kind;
  d.size = size;
  return addField(d);
}

// Existing rows are dropped because a row is a vector as long as the field list was when it was
// made. valid() checks a column against fieldCount() only, so a shorter row left behind would be
// read past its end.
int JsonDataSet::addField(const FieldDef& def) {
  beginResetModel();
  rows_.clear();
  active_ = false;
  current_ = -1;
  fields_.push_back(def);
  rebuildNames();
  endResetModel();
  return fieldCount() - 1;
}

// Replaces the whole list within a single model reset, where repeated addField calls would reset
// the model once per field.
void JsonDataSet::setFields(const std::vector<FieldDef>& defs) {
  beginResetModel();
  rows_.clear();
  active_ = false;
  current_ = -1;
  fields_ = defs;
  rebuildNames();
  endResetModel();
  Q_EMIT contentChanged();
}

// A linear search that ignores case; with names that differ only in case, the first field wins.
// JSON members don't come through here: fillRow uses the exact-name map.
int JsonDataSet::fieldIndex(const QString& name) const {
  for (int i = 0; i < fieldCount(); ++i)
    if (fields_[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// Only the display text changes, so the signal names DisplayRole alone and contentChanged is not
// sent. With controls disabled no signal is needed, as the reset that ends the batch makes views
// read everything again.
void JsonDataSet::setDisplayFormat(int f, const QString& format) {
  if (f < 0 || f >= fieldCount()) return;
  fields_[size_t(f)].displayFormat = format;
  if (!rows_.empty() && disableDepth_ == 0)
    Q_EMIT dataChanged(index(0, f), index(recordCount() - 1, f), {Qt::DisplayRole});
}

// ---- state ----

void JsonDataSet::open() { active_ = true; }

// The fields stay, so rows can be loaded again without declaring them anew.
void JsonDataSet::close() {
  if (disableDepth_ == 0) beginResetModel();
  rows_.clear();
  active_ = false;
  const bool moved = current_ != -1;
  current_ = -1;
  if (disableDepth_ == 0) endResetModel();
  changed(-1, -1);
  if (moved) Q_EMIT recNoChanged(-1);
}

// Clamps instead of refusing: with 3 rows, 7 becomes 2 and -5 becomes -1. In an empty dataset both
// bounds are -1.
void JsonDataSet::setRecNo(int row) {
  row = std::clamp(row, -1, recordCount() - 1);
  // Without this check, a listener that answers recNoChanged by setting the same row would keep
  // the signal going round.
  if (row == current_) return;
  current_ = row;
  Q_EMIT recNoChanged(row);
}

// Calls nest, and only the outermost one starts the reset. The reset stays open until the matching
// enableControls, so row methods must test disableDepth_ before any begin/end call of their own.
void JsonDataSet::disableControls() {
  if (disableDepth_++ == 0) {
    beginResetModel();
    pendingChange_ = false;
  }
}

void JsonDataSet::enableControls() {
  // A surplus call is ignored; a negative depth would break the pairing of later calls.
  if (disableDepth_ <= 0) return;
  if (--disableDepth_ == 0) {
    // The reset ends before contentChanged goes out, so views are usable again when listeners
    // react. However many changes the batch held, they get one signal.
    endResetModel();
    if (pendingChange_) Q_EMIT contentChanged();
    pendingChange_ = false;
  }
}

// Call it after the data has been altered. A real row and field announce that one cell; (-1, -1)
// stands for a change of rows, which the begin/end calls have already reported to views, so only
// contentChanged follows.
void JsonDataSet::changed(int row, int f) {
  if (disableDepth_ > 0) {
    pendingChange_ = true;
    return;
  }
  if (row >= 0 && f >= 0) Q_EMIT dataChanged(index(row, f), index(row, f));
  Q_EMIT contentChanged();
}

// ---- rows ----

bool JsonDataSet::valid(int row, int f) const { return row >= 0 && row < recordCount() && f >= 0 && f < fieldCount(); }

// Unlike close(), this leaves active_ as it is. An empty dataset returns early and sends no
// signals.
void JsonDataSet::clearRows() {
  if (rows_.empty()) return;
  if (disableDepth_ == 0) beginResetModel();
  rows_.clear();
  current_ = -1;
  if (disableDepth_ == 0) endResetModel();
  changed(-1, -1);
  Q_EMIT recNoChanged(-1);
}

int JsonDataSet::appendRecord() { return insertRecord(recordCount()); }

// Opens the dataset if needed and makes the new record current. A row out of range means append:
// with 3 rows, both -1 and 9 insert at 3.
int JsonDataSet::insertRecord(int row) {
  active_ = true;
  if (row < 0 || row > recordCount()) row = recordCount();
  if (disableDepth_ == 0) beginInsertRows(QModelIndex(), row, row);
  // A new row gets one invalid QVariant per field, which is what makes all its fields null and
  // keeps its length equal to the field count.
  rows_.insert(rows_.begin() + row, Row(size_t(fieldCount())));
  if (disableDepth_ == 0) endInsertRows();
  changed(-1, -1);
  current_ = row;
  Q_EMIT recNoChanged(row);
  return row;
}

bool JsonDataSet::removeRecord(int row) {
  if (row < 0 || row >= recordCount()) return false;
  if (disableDepth_ == 0) beginRemoveRows(QModelIndex(), row, row);
  rows_.erase(rows_.begin() + row);
  if (disableDepth_ == 0) endRemoveRows();
  changed(-1, -1);
  // The current record stays the same record when one above it goes.
  if (current_ > row) --current_;
  // When the current record itself goes, the index stays and now means the record that followed
  // it. Only at the end must it step back: with 4 rows and current 3, removing row 3 gives 2;
  // removing the last remaining row gives -1.
  if (current_ >= recordCount()) current_ = recordCount() - 1;
  Q_EMIT recNoChanged(current_);
  return true;
}

// The one place that decides which type a cell holds: Integer is stored as qlonglong, Float as
// double, and so on. The other methods rely on this when they read a cell by its field's kind.
QVariant JsonDataSet::Convert(FieldKind kind, const QVariant& v) {
  if (!v.isValid() || v.isNull()) return {};
  const int t = v.typeId();
  const bool isString = t == QMetaType::QString || t == QMetaType::QByteArray;
  switch (kind) {
    case FieldKind::Text:
      if (t == QMetaType::Double || t == QMetaType::Float) return FloatToText(v.toDouble());
      if (t == QMetaType::Bool) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
      if (t == QMetaType::QDate) return v.toDate().toString(QLatin1String(kDateFmt));
      if (t == QMetaType::QDateTime) return v.toDateTime().toString(QLatin1String(kDateTimeFmt));
      return v.toString();
    case FieldKind::Integer: {
      // Text and numbers are treated differently: the text "12.5" is no integer and gives null,
      // while the double 12.5 is rounded to 12 and 13.5 to 14.
      if (isString) {
        qlonglong n;
        return ParseInteger(v.toString(), n) ? QVariant(n) : QVariant();
      }
      if (t == QMetaType::Double || t == QMetaType::Float) {
        const double d = v.toDouble();
        // Checked before the cast, because converting NaN, infinity or a value beyond the
        // qlonglong range is undefined.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18) return {};
        return QVariant(qlonglong(std::nearbyint(d)));  // ties to even
      }
      bool ok = false;
      const qlonglong n = v.toLongLong(&ok);
      return ok ? QVariant(n) : QVariant();
    }
    case FieldKind::Float: {
      if (isString) {
        bool ok = false;
        const double d = TextToFloat(v.toString(), &ok);
        return ok ? QVariant(d) : QVariant();
      }
      bool ok = false;
      const double d = v.toDouble(&ok);
      return ok && std::isfinite(d) ? QVariant(d) : QVariant();
    }
    case FieldKind::Boolean:
      if (isString) {
        const QString s = v.toString().trimmed();
        // Only these words and digits count as booleans. Other text, such as "yes", gives null
        // instead of a silent false.
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1")) return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s == QLatin1String("0")) return false;
        return {};
      }
      return v.toBool();
    case FieldKind::Date: {
      if (t == QMetaType::QDate) return v;
      if (t == QMetaType::QDateTime) return v.toDateTime().date();
      const QDate d = ParseDate(v.toString());
      return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldKind::DateTime: {
      if (t == QMetaType::QDateTime) return v;
      if (t == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
      const QDateTime d = ParseDateTime(v.toString());
      return d.isValid() ? QVariant(d) : QVariant();
    }
  }
  return {};
}

// Unpacks the JSON scalar into a QVariant and leaves the rules to Convert; the direct returns are
// shortcuts for kinds that already match. So the JSON string "12" fills an Integer field with 12,
// and a JSON true becomes "True" in a Text field.
QVariant JsonDataSet::ConvertJson(FieldKind kind, const Json& j) {
  switch (j.type()) {
    case Json::value_t::string: {
      const std::string& s = j.get_ref<const std::string&>();
      if (kind == FieldKind::Text) return QString::fromUtf8(s.data(), qsizetype(s.size()));
      return Convert(kind, QVariant(QString::fromUtf8(s.data(), qsizetype(s.size()))));
    }
    case Json::value_t::number_integer:
      if (kind == FieldKind::Integer) return qlonglong(j.get<std::int64_t>());
      if (kind == FieldKind::Float) return double(j.get<std::int64_t>());
      return Convert(kind, QVariant(qlonglong(j.get<std::int64_t>())));
    // The parser stores non-negative whole numbers as unsigned, so ordinary counts and ids arrive
    // here and negative ones in the case above.
    case Json::value_t::number_unsigned: return Convert(kind, QVariant(qulonglong(j.get<std::uint64_t>())));
    case Json::value_t::number_float:
      if (kind == FieldKind::Float) return j.get<double>();
      return Convert(kind, QVariant(j.get<double>()));
    case Json::value_t::boolean: return Convert(kind, QVariant(j.get<bool>()));
    default: return {};  // null, object, array, discarded
  }
}

// Expects a value already of the field's kind, as Convert leaves it. It applies no display format.
QString JsonDataSet::ValueText(FieldKind kind, const QVariant& v) {
  if (!v.isValid()) return {};
  switch (kind) {
    case FieldKind::Text: return v.toString();
    case FieldKind::Integer: return QString::number(v.toLongLong());
    case FieldKind::Float: return FloatToText(v.toDouble());
    case FieldKind::Boolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldKind::Date: return v.toDate().toString(QLatin1String(kDateFmt));
    case FieldKind::DateTime: {
      const QDateTime dt = v.toDateTime();
      // Midnight is shown as a bare date: 2024-03-05 00:00:00 gives "2024-03-05", which
      // ParseDateTime reads back as the same moment.
      return dt.time() == QTime(0, 0) ? dt.date().toString(QLatin1String(kDateFmt))
                                      : dt.toString(QLatin1String(kDateTimeFmt));
    }
  }
  return {};
}

bool JsonDataSet::setValue(int row, int f, const QVariant& value) {
  if (!valid(row, f)) return false;
  QVariant c = Convert(fields_[size_t(f)].kind, value);
  // An invalid result is a failure only if there was a value to convert. Assigning null succeeds,
  // while "abc" for an Integer field stores null and returns false.
  const bool ok = c.isValid() || !value.isValid() || value.isNull();
  rows_[size_t(row)][size_t(f)] = std::move(c);
  changed(row, f);
  return ok;
}

void JsonDataSet::setNull(int row, int f) {
  if (!valid(row, f)) return;
  rows_[size_t(row)][size_t(f)] = QVariant();
  changed(row, f);
}

// Meant for typed input: the conversion is finished before the cell is touched, so a refused text
// leaves the old value, where setValue would have nulled it.
bool JsonDataSet::setText(int row, int f, const QString& text, QString* error) {
  if (!valid(row, f)) {
    if (error) *error = QStringLiteral("没有这个字段");
    return false;
  }
  const FieldDef& d = fields_[size_t(f)];
  // Text is kept exactly as given, blanks included. For the other kinds, text of blanks alone
  // means null.
  if (d.kind == FieldKind::Text) {
    rows_[size_t(row)][size_t(f)] = text;
    changed(row, f);
    return true;
  }
  if (text.trimmed().isEmpty()) {
    setNull(row, f);
    return true;
  }
  QVariant c = Convert(d.kind, QVariant(text));
  if (!c.isValid()) {
    // The two-argument arg() fills both places in one pass, so a typed text that itself contains
    // "%2" is shown as it stands.
    if (error) *error = QStringLiteral("“%1”不是字段%2的有效值").arg(text, d.name);
    return false;
  }
  rows_[size_t(row)][size_t(f)] = std::move(c);
  changed(row, f);
  return true;
}

bool JsonDataSet::setJson(int row, int f, const Json& value) {
  if (!valid(row, f)) return false;
  QVariant c = ConvertJson(fields_[size_t(f)].kind, value);
  // Only a JSON null may give a null cell and still count as success; an object or array gives
  // null and false.
  const bool ok = c.isValid() || value.is_null();
  rows_[size_t(row)][size_t(f)] = std::move(c);
  changed(row, f);
  return ok;
}

bool JsonDataSet::isNull(int row, int f) const { return !valid(row, f) || !rows_[size_t(row)][size_t(f)].isValid(); }

QVariant JsonDataSet::value(int row, int f) const { return valid(row, f) ? rows_[size_t(row)][size_t(f)] : QVariant(); }

QString JsonDataSet::text(int row, int f) const {
  return valid(row, f) ? ValueText(fields_[size_t(f)].kind, rows_[size_t(row)][size_t(f)]) : QString();
}

QString JsonDataSet::displayText(int row, int f) const {
  if (!valid(row, f)) return {};
  const FieldDef& d = fields_[size_t(f)];
  const QVariant& v = rows_[size_t(row)][size_t(f)];
  if (!v.isValid()) return {};
  if (IsNumericKind(d.kind) && !d.displayFormat.isEmpty()) return FormatFloat(d.displayFormat, v.toDouble());
  return ValueText(d.kind, v);
}

// Reads the cell by kind, with 0 for nulls and dates, so sumField can add any column without
// checking it first.
double JsonDataSet::asFloat(int row, int f) const {
  if (!valid(row, f)) return 0;
  const QVariant& v = rows_[size_t(row)][size_t(f)];
  if (!v.isValid()) return 0;
  switch (fields_[size_t(f)].kind) {
    case FieldKind::Integer: return double(v.toLongLong());
    case FieldKind::Float: return v.toDouble();
    case FieldKind::Boolean: return v.toBool() ? 1 : 0;
    case FieldKind::Text: return TextToFloat(v.toString());
    default: return 0;
  }
}

qlonglong JsonDataSet::asInteger(int row, int f) const {
  if (!valid(row, f)) return 0;
  const QVariant& v = rows_[size_t(row)][size_t(f)];
  if (!v.isValid()) return 0;
  // Follows the rules of Convert, so a Float cell of 12.5 gives 12 but a Text cell "12.5" gives 0.
  const QVariant c = Convert(FieldKind::Integer, v);
  return c.isValid() ? c.toLongLong() : 0;
}

// An unknown name becomes field -1, which valid() rejects, so the result is empty.
QString JsonDataSet::text(int row, const QString& name) const { return text(row, fieldIndex(name)); }
QVariant JsonDataSet::value(int row, const QString& name) const { return value(row, fieldIndex(name)); }

// ---- JSON ----

void JsonDataSet::fillRow(Row& row, const Json& obj) const {
  // The row stays in place with all its fields null, so the array [{"a":1}, 5] still loads as two
  // records.
  if (!obj.is_object()) return;
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    const auto f = jsonNames_.find(it.key());
    if (f == jsonNames_.end()) continue;
    const FieldDef& d = fields_[size_t(f->second)];
    if (d.calculated) continue;
    QVariant& cell = row[size_t(f->second)];
    // This also means the row must be fresh: filling one that already has values would keep the
    // old ones.
    if (cell.isValid()) continue;  // a repeated member: the first one counts
    cell = ConvertJson(d.kind, it.value());
  }
}

void JsonDataSet::loadJsonArray(const Json& arr) {
  if (disableDepth_ == 0) beginResetModel();
  rows_.clear();
  active_ = true;
  if (arr.is_array()) {
    rows_.reserve(arr.size());
    for (const Json& el : arr) {
      rows_.emplace_back(size_t(fieldCount()));
      fillRow(rows_.back(), el);
    }
  }
  const int oldCur = current_;
  // Set before the reset ends, so a view that asks for the current record while it rebuilds gets
  // one that exists.
  current_ = rows_.empty() ? -1 : 0;
  if (disableDepth_ == 0) endResetModel();
  changed(-1, -1);
  // Sent even if the index stays 0, because row 0 now holds another record. It is left out only
  // when there was no current record before and there are no rows now.
  if (oldCur != current_ || !rows_.empty()) Q_EMIT recNoChanged(current_);
}

void JsonDataSet::appendJsonObject(const Json& obj) {
  const int r = appendRecord();
  // appendRecord has already announced the row while its fields were null, so the filled cells
  // need a dataChanged of their own below. Without fields there is no last column to name in that
  // signal.
  fillRow(rows_[size_t(r)], obj);
  if (disableDepth_ == 0 && fieldCount() > 0) Q_EMIT dataChanged(index(r, 0), index(r, fieldCount() - 1));
  changed(-1, -1);
}

// Calculated fields are included, though loading skips them. A row out of range gives an empty
// object.
Json JsonDataSet::recordToJson(int row) const {
  Json o = Json::object();
  if (row < 0 || row >= recordCount()) return o;
  for (int f = 0; f < fieldCount(); ++f) {
    const FieldDef& d = fields_[size_t(f)];
    const QVariant& v = rows_[size_t(row)][size_t(f)];
    // The reference is good for this pass only: adding the next member can move the storage behind
    // an ordered object.
    Json& m = o[d.name.toStdString()];
    if (!v.isValid()) {
      m = nullptr;
      continue;
    }
    switch (d.kind) {
      case FieldKind::Integer: m = std::int64_t(v.toLongLong()); break;
      case FieldKind::Float: m = v.toDouble(); break;
      case FieldKind::Boolean: m = v.toBool(); break;
      default: m = ValueText(d.kind, v).toStdString(); break;
    }
  }
  return o;
}

Json JsonDataSet::toJsonArray() const {
  Json a = Json::array();
  for (int r = 0; r < recordCount(); ++r) a.push_back(recordToJson(r));
  return a;
}

double JsonDataSet::sumField(int f) const {
  if (f < 0 || f >= fieldCount()) return 0;
  // Compensated (Neumaier) summation: long columns of cents stay exact to
  // the last shown digit.
  double sum = 0, comp = 0;
  for (int r = 0; r < recordCount(); ++r) {
    const double x = asFloat(r, f);
    const double t = sum + x;
    // comp collects the low digits lost in each addition, taken from the smaller operand. For
    // 1e16, 1, -1e16 the running sum loses the 1 and ends at 0, but comp holds 1 and the result is
    // 1. Compiler options that reorder floating-point arithmetic would cancel this term.
    comp += std::fabs(sum) >= std::fabs(x) ? (sum - t) + x : (x - t) + sum;
    sum = t;
  }
  return sum + comp;
}

// ---- model ----

int JsonDataSet::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : recordCount(); }
int JsonDataSet::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : fieldCount(); }

QVariant JsonDataSet::data(const QModelIndex& idx, int role) const {
  if (!idx.isValid() || !valid(idx.row(), idx.column())) return {};
  switch (role) {
    case Qt::DisplayRole: return displayText(idx.row(), idx.column());
    // Editors get the unformatted text, so marks added by the display format don't come back
    // through setText.
    case Qt::EditRole: return text(idx.row(), idx.column());
    case RawRole: return value(idx.row(), idx.column());
    case Qt::TextAlignmentRole:
      return int((IsNumericKind(fields_[size_t(idx.column())].kind) ? Qt::AlignRight : Qt::AlignLeft) |
                 Qt::AlignVCenter);
    default: return {};
  }
}

QVariant JsonDataSet::headerData(int section, Qt::Orientation o, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (o == Qt::Horizontal) return section >= 0 && section < fieldCount() ? fields_[size_t(section)].name : QString();
  // Row headers count from 1, while record numbers count from 0.
  return section + 1;
}

bool JsonDataSet::setData(const QModelIndex& idx, const QVariant& value, int role) {
  // readOnly_ guards only edits made through the model; setValue, setText and the loading methods
  // work regardless.
  if (!idx.isValid() || role != Qt::EditRole || readOnly_) return false;
  return setText(idx.row(), idx.column(), value.toString());
}

Qt::ItemFlags JsonDataSet::flags(const QModelIndex& idx) const {
  if (!idx.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // The dataset starts out read-only, so cells become editable only after setReadOnly(false), and
  // calculated columns not even then.
  if (!readOnly_ && !fields_[size_t(idx.column())].calculated) f |= Qt::ItemIsEditable;
  return f;
}
