#pragma once
// The field-title lists of a book configuration (the stock book's, and
// the ledger's built the same way) and the stock book configuration
// object that holds them ("fkuset"), as plain values that pages and tests
// share.
#include <QString>
#include <QStringList>
#include <vector>

#include "json.h"

// A product list ("stitles") names its slots "txt<n>" and carries
// "iskucun"; a note-header list ("cktitles", "rktitles") does not.
enum class FieldListKind { Product, Header };

struct FieldTitle {
  QString name;
  QString title;
  QString oldname;
  bool visible = true;
  int width = 120;
  bool isheji = false;
  bool iskucun = false;
};

class FieldTitleList {
 public:
  FieldTitleList() = default;
  explicit FieldTitleList(FieldListKind kind) : kind_(kind) {}

  // Reads an array; missing members take their defaults by 1-based
  // position. A value that is not an array gives an empty list; elements
  // that are not objects are read as all defaults.
  static FieldTitleList fromJson(const Json& arr, FieldListKind kind);
  // Members in the stored order: title, name, visible, width, isheji,
  // oldname (+ iskucun for a product list).
  Json toJson() const;

  FieldListKind kind() const { return kind_; }
  std::vector<FieldTitle>& items() { return items_; }
  const std::vector<FieldTitle>& items() const { return items_; }
  int size() const { return int(items_.size()); }
  bool isEmpty() const { return items_.empty(); }
  const FieldTitle* find(const QString& name) const;

  static QString defaultName(FieldListKind kind, int n);  // "txt"+n / "f_txt"+n
  static QString defaultTitle(int n) { return QStringLiteral("字段") + QString::number(n); }

 private:
  FieldListKind kind_ = FieldListKind::Product;
  std::vector<FieldTitle> items_;
};

// Reads the members of one item as a page does: width 120 when missing or
// no number; a missing text gives def. Flags: JsonFlag of data_grid.h.
int JsonWidth(const Json& item, int def = 120);
QString JsonText(const Json& item, const char* key, const QString& def = QString());

// The stock book configuration object. Members the caller does not touch
// (statistics tabs, anything unknown) travel unchanged.
class StockBookConfig {
 public:
  StockBookConfig() = default;
  explicit StockBookConfig(Json obj) : obj_(std::move(obj)) {}

  // False with err set when text is not a JSON object.
  static bool parse(const QString& text, StockBookConfig& out, QString* err = nullptr);
  QString text() const { return dumpJsonQ(obj_); }

  Json& json() { return obj_; }
  const Json& json() const { return obj_; }

  bool hasList(const QString& key) const;
  FieldTitleList list(const QString& key) const;
  // Removes the member and adds it again at the end with the new list.
  void setList(const QString& key, const FieldTitleList& list);

  static FieldListKind kindOf(const QString& key) {
    return key == QLatin1String("stitles") ? FieldListKind::Product : FieldListKind::Header;
  }
  // "cktitles" / "rktitles" for the kind in use.
  static QString headerKey(const QString& billkind) { return billkind + QStringLiteral("titles"); }

 private:
  Json obj_ = Json::object();
};

// The header or product list of the session's configuration; empty when
// the session holds none.
FieldTitleList SessionFieldList(const Json& fkuset, const QString& key);

// Makes the titles unique top-down: a title equal (trimmed, case-blind)
// to an earlier row's gets the smallest suffix 2, 3, ... that no earlier
// row carries. An empty title counts as "字段"+row and is written so.
// Returns the rewritten titles, row 1 first.
QStringList MakeTitlesUnique(const QStringList& titles);

// One row of the configuration grid, columns 0..6 as texts.
struct FieldGridRow {
  QString oldname, title, visible, width, isheji, name, iskucun;
};
// Column widths a save accepts: narrower cannot be read, wider pushes the
// other columns off the screen.
inline constexpr int kMinFieldWidth = 10;
inline constexpr int kMaxFieldWidth = 2000;
// True when the width cell holds a whole number outside that range. A text
// that is no whole number at all is not refused: it is stored as 120.
bool FieldWidthOutOfRange(const QString& cell);
// Builds a list from grid rows the way a save stores it.
FieldTitleList BuildFieldTitleList(const std::vector<FieldGridRow>& rows, FieldListKind kind);
// Fills grid rows from a list (defaults applied).
std::vector<FieldGridRow> FieldGridRows(const FieldTitleList& list);
