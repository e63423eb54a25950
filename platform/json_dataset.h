#pragma once
// JsonDataSet: the in-memory dataset behind every data grid. Its fields are
// declared once (name, kind, size, display format) in a fixed order; rows
// are filled from JSON arrays by member name and keep typed values, so the
// raw value (for sums and number cells) and the display text (what the grid
// shows) are both at hand.
//
// As a Qt model: one row per record, one column per field in field order.
//   Qt::DisplayRole        display text (display format applied; null -> "")
//   Qt::EditRole           the value as text (no display format)
//   JsonDataSet::RawRole   the typed value (QString, qlonglong, double, bool,
//                          QDate, QDateTime) or an invalid QVariant for null
//   Qt::TextAlignmentRole  numbers right, the rest left
//
// Field names compare without regard to ASCII case, as dataset field lookup
// always did. Main thread only.
#include <QAbstractTableModel>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <string>
#include <unordered_map>
#include <vector>

#include "json.h"

enum class FieldKind { Text, Integer, Float, Boolean, Date, DateTime };

struct FieldDef {
  QString name;
  FieldKind kind = FieldKind::Text;
  int size = 0;             // declared text length; informative only, never cuts text
  QString displayFormat;    // FormatFloat format for Integer/Float; empty: plain text
  bool calculated = false;  // not filled from JSON
};

// True for the kinds exported as number cells and summed by footers.
inline bool IsNumericKind(FieldKind k) { return k == FieldKind::Integer || k == FieldKind::Float; }

class JsonDataSet : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int RawRole = Qt::UserRole + 1;

  explicit JsonDataSet(QObject* parent = nullptr);
  ~JsonDataSet() override;

  // ---- field definitions (changing them closes the dataset) ----
  void clearFields();
  int addField(const QString& name, FieldKind kind, int size = 0);
  int addField(const FieldDef& def);
  void setFields(const std::vector<FieldDef>& defs);
  const std::vector<FieldDef>& fields() const { return fields_; }
  int fieldCount() const { return int(fields_.size()); }
  const FieldDef& field(int index) const { return fields_.at(size_t(index)); }
  int fieldIndex(const QString& name) const;  // -1 when absent
  void setDisplayFormat(int field, const QString& format);

  // ---- state ----
  // A closed dataset has no rows. open() makes it active (fields stay);
  // close() empties it.
  bool isActive() const { return active_; }
  void open();
  void close();
  int recordCount() const { return int(rows_.size()); }
  bool isEmpty() const { return rows_.empty(); }

  // The current record (-1 when none); grids follow it and set it.
  int recNo() const { return current_; }
  void setRecNo(int row);

  // Batch changes: while disabled, views get no per-row signals; the last
  // enableControls() resets them once. Always pair them (ControlsDisabler).
  void disableControls();
  void enableControls();
  bool controlsDisabled() const { return disableDepth_ > 0; }

  // ---- rows ----
  void clearRows();
  int appendRecord();         // all fields null; returns its row
  int insertRecord(int row);  // before row
  bool removeRecord(int row);

  // Typed assignment; a value that cannot be converted makes the field null
  // and returns false.
  bool setValue(int row, int field, const QVariant& value);
  void setNull(int row, int field);
  // Assignment "as string", as a typed field converts it: "" gives null;
  // a text that is no number (date) for a number (date) field returns false
  // and leaves the field unchanged, with *error saying why.
  bool setText(int row, int field, const QString& text, QString* error = nullptr);
  // JSON value assignment; null, objects and arrays give null. Returns
  // false when the value could not be converted (field null).
  bool setJson(int row, int field, const Json& value);

  bool isNull(int row, int field) const;
  QVariant value(int row, int field) const;       // invalid when null
  QString text(int row, int field) const;         // value as text, no format
  QString displayText(int row, int field) const;  // with the display format
  double asFloat(int row, int field) const;       // 0 for null or no number
  qlonglong asInteger(int row, int field) const;

  // Name-based conveniences (-1/empty when the field is absent).
  QString text(int row, const QString& fieldName) const;
  QVariant value(int row, const QString& fieldName) const;

  // ---- JSON ----
  // Replaces all rows with one record per element (objects; other elements
  // give a record of nulls). Each non-calculated field takes the member of
  // the same name (JSON names are exact); missing or unconvertible members
  // leave the field null. Opens the dataset.
  void loadJsonArray(const Json& arr);
  void appendJsonObject(const Json& obj);
  // The record as an object: one member per field in field order, typed
  // (text as string, numbers as numbers, dates as "yyyy-MM-dd"), null as null.
  Json recordToJson(int row) const;
  Json toJsonArray() const;

  // Sum of a numeric (or numeric-text) field over all rows, nulls skipped.
  double sumField(int field) const;

  // ---- QAbstractTableModel ----
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  void setReadOnly(bool ro) { readOnly_ = ro; }
  bool isReadOnly() const { return readOnly_; }

  // Converts a value to a field kind; invalid result when it cannot.
  static QVariant Convert(FieldKind kind, const QVariant& value);
  static QVariant ConvertJson(FieldKind kind, const Json& value);
  static QString ValueText(FieldKind kind, const QVariant& value);

 Q_SIGNALS:
  void recNoChanged(int row);
  // Any change of rows or values (also while controls are disabled: once,
  // when they are enabled again). Footers listen to this.
  void contentChanged();

 private:
  using Row = std::vector<QVariant>;
  bool valid(int row, int field) const;
  void changed(int row, int field);
  void fillRow(Row& row, const Json& obj) const;

  void rebuildNames();

  std::vector<FieldDef> fields_;
  std::unordered_map<std::string, int> jsonNames_;  // UTF-8 name -> field
  std::vector<Row> rows_;
  bool active_ = false;
  bool readOnly_ = true;
  int current_ = -1;
  int disableDepth_ = 0;
  bool pendingChange_ = false;
};

// Scope guard: controls are enabled again on every way out.
class ControlsDisabler {
 public:
  explicit ControlsDisabler(JsonDataSet* ds) : ds_(ds) {
    if (ds_) ds_->disableControls();
  }
  ~ControlsDisabler() {
    if (ds_) ds_->enableControls();
  }
  ControlsDisabler(const ControlsDisabler&) = delete;
  ControlsDisabler& operator=(const ControlsDisabler&) = delete;

 private:
  JsonDataSet* ds_;
};
