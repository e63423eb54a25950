/*
 * A set of separate helpers for grids, controls, menus, bill numbers and layouts. JSON arrays are
 * loaded into data sets or string grids, and a string grid can be turned back into JSON by its
 * column keys. The menu style measures items with the font size that DrawPopupMenuItem paints
 * with, so the two must change together. Bill numbers depend on state kept between calls: a
 * replaceable clock and the numbers already issued for each second.
 */
#include "grid_helpers.h"

#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QRandomGenerator>
#include <QHash>
#include <QSet>
#include <QStyleOptionMenuItem>
#include <algorithm>

#include "app_paths.h"
#include "mycolors.h"
#include "data_grid.h"
#include "format_float.h"
#include "ini_file.h"
#include "json_dataset.h"
#include "string_grid.h"
#include "u_data.h"

// ---- data sets and string grids ----

bool JsonArrayToDataSet(JsonDataSet* ds, const Json& arr) {
  if (!ds) return false;
  ControlsDisabler guard(ds);
  if (!arr.is_array()) {
    // A reply of the wrong type loads an empty array, so the caller does not go on showing earlier
    // records beside the false result.
    ds->loadJsonArray(Json::array());
    return false;
  }
  ds->loadJsonArray(arr);
  return true;
}

namespace {
// Signed and unsigned integers have their own cases so that long ids keep every digit; a double is
// exact only up to 2^53. Nested arrays and objects appear as JSON text.
QString JsonCellText(const Json& v) {
  switch (v.type()) {
    case Json::value_t::string: return toQ(v.get<std::string>());
    case Json::value_t::number_integer: return QString::number(v.get<std::int64_t>());
    case Json::value_t::number_unsigned: return QString::number(v.get<std::uint64_t>());
    case Json::value_t::number_float: return FloatToText(v.get<double>());
    case Json::value_t::boolean: return v.get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
    case Json::value_t::null: return {};
    default: return dumpJsonQ(v);
  }
}
}  // namespace

// The first element alone sets the columns: [{"a":1},{"a":2,"b":3}] gives one column "a" and three
// rows with the title, and "b" is not shown. An empty array leaves the grid unchanged.
void JsonArrayToStringGrid(TStringGrid* grid, const Json& arr) {
  if (!grid || !arr.is_array() || arr.empty()) return;
  const Json& first = arr.front();
  std::vector<std::string> names;
  if (first.is_object())
    for (auto it = first.begin(); it != first.end(); ++it) names.push_back(it.key());
  grid->setColCount(int(names.size()));
  grid->setRowCount(int(arr.size()) + 1);
  for (size_t c = 0; c < names.size(); ++c) grid->setCell(int(c), 0, toQ(names[c]));
  for (size_t i = 0; i < arr.size(); ++i) {
    const Json& el = arr[i];
    for (size_t c = 0; c < names.size(); ++c) {
      // Starts empty for each cell, so a missing member overwrites what an earlier load left
      // there.
      QString t;
      if (el.is_object()) {
        const auto m = el.find(names[c]);
        if (m != el.end()) t = JsonCellText(*m);
      }
      grid->setCell(int(c), int(i) + 1, t);
    }
  }
}

Json StringGridToJsonArray(const TStringGrid* grid) {
  Json out = Json::array();
  if (!grid) return out;
  const int keyCol = grid->findColumnByKey(QStringLiteral("txt1"));
  for (int r = 1; r < grid->rowCount(); ++r) {
    bool blank = true;
    // Hidden columns count here, though they are not exported below.
    for (int c = 0; c < grid->colCount() && blank; ++c)
      if (!grid->cell(c, r).trimmed().isEmpty()) blank = false;
    if (blank) continue;  // a gap between rows must not lose the rows below it
    // In a grid with a "txt1" column, a row needs text in it to be exported. The text is not
    // trimmed, so a single space is enough.
    if (keyCol >= 0 && grid->cell(keyCol, r).isEmpty()) continue;
    Json o = Json::object();
    // Members are named by column key, so of two visible columns with the same key the right one's
    // value stays.
    for (int c = 0; c < grid->colCount(); ++c)
      if (grid->columnVisible(c)) o[toStd(grid->columnKey(c))] = toStd(grid->cell(c, r));
    out.push_back(std::move(o));
  }
  return out;
}

QString StringGridColumnSum(const TStringGrid* grid, int col) {
  if (!grid || col < 0 || col >= grid->colCount()) return QStringLiteral("0");
  double sum = 0;
  for (int r = 1; r < grid->rowCount(); ++r) sum += TextToFloat(grid->cell(col, r));
  return FloatToText(sum);
}

void AutoSizeStringGridColumns(TStringGrid* grid) {
  if (!grid) return;
  const QFontMetrics fm(grid->font());
  // The title and at most 11 data rows are measured, which bounds the work on long grids; wider
  // text further down does not widen the column.
  const int last = std::min(grid->rowCount(), 12);
  for (int c = 0; c < grid->colCount(); ++c) {
    int w = 0;
    for (int r = 0; r < last; ++r) w = std::max(w, fm.horizontalAdvance(grid->cell(c, r)));
    grid->setColumnWidth(c, w + 15);
  }
}

void FitStringGridColumns(TStringGrid* grid) {
  if (!grid) return;
  const int gw = grid->width();
  if (grid->colCount() <= 1) {
    if (grid->colCount() == 1) grid->setColumnWidth(0, gw - 35);
    return;
  }
  const QFontMetrics fm(grid->font());
  const int last = std::min(grid->rowCount(), 12);
  for (int c = 0; c < grid->colCount(); ++c) {
    const int titleW = fm.horizontalAdvance(grid->cell(c, 0));
    // best is the width last set, padding included. With a title of 40 pixels and a cell of 30, w
    // becomes 45 and the column 50; a later cell must exceed 50 to widen it. Without data rows the
    // column keeps its width.
    int best = 0;
    for (int r = 1; r < last; ++r) {
      int w = fm.horizontalAdvance(grid->cell(c, r).trimmed());
      if (w < titleW) w = titleW + 5;
      if (w > best) {
        grid->setColumnWidth(c, w + 5);
        best = w + 5;
      }
    }
  }
  int total = 0;
  for (int c = 0; c < grid->colCount(); ++c)
    if (grid->columnVisible(c)) total += grid->columnWidth(c);
  // Column 0 takes the spare room: with a grid of 400 and columns totalling 300, it gains 65 and
  // the total becomes 365.
  if (total < gw - 32) grid->setColumnWidth(0, grid->columnWidth(0) + gw - total - 35);
}

// ---- controls ----

QWidget* FindControlByName(QWidget* parent, const QString& name) {
  if (!parent) return nullptr;
  // Depth first: a child's whole subtree is searched before its next sibling, so the first match
  // need not be the shallowest. parent itself is not compared.
  for (QObject* o : parent->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) continue;
    if (w->objectName().compare(name, Qt::CaseInsensitive) == 0) return w;
    if (QWidget* found = FindControlByName(w, name)) return found;
  }
  return nullptr;
}

void SetPanelRaised(QWidget* control) {
  auto* f = qobject_cast<QFrame*>(control);
  // QLabel and the scroll areas derive from QFrame, so the cast alone would give them a panel
  // border too.
  if (!f || qobject_cast<QLabel*>(f) || qobject_cast<QAbstractScrollArea*>(f)) return;
  f->setFrameShape(QFrame::Panel);
  f->setFrameShadow(QFrame::Raised);
  f->setLineWidth(1);
  f->setMidLineWidth(0);
}

namespace {
int MenuFontPixels() { return sysmain ? sysmain->fontsize : 28; }

class PopupMenuItemStyle : public QProxyStyle {
 public:
  void drawControl(ControlElement el, const QStyleOption* opt, QPainter* p, const QWidget* w) const override {
    if (el == CE_MenuItem) {
      if (const auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(opt)) {
        if (mi->menuItemType == QStyleOptionMenuItem::Separator) {
          p->fillRect(mi->rect, QColorOf(16055805));
          p->setPen(Qt::gray);
          p->drawLine(mi->rect.left() + 4, mi->rect.center().y(), mi->rect.right() - 4, mi->rect.center().y());
          return;
        }
        QString caption = mi->text;
        // Qt puts the shortcut after a tab in the item text: "&Save\tCtrl+S" is drawn as "Save",
        // once the ampersand is removed below.
        caption =
            caption.left(caption.indexOf(QLatin1Char('\t')) < 0 ? caption.size() : caption.indexOf(QLatin1Char('\t')));
        caption.remove(QLatin1Char('&'));
        DrawPopupMenuItem(p, mi->rect, caption, mi->state & State_Selected, const_cast<QWidget*>(w));
        return;
      }
    }
    QProxyStyle::drawControl(el, opt, p, w);
  }
  QSize sizeFromContents(ContentsType t, const QStyleOption* opt, const QSize& s, const QWidget* w) const override {
    QSize r = QProxyStyle::sizeFromContents(t, opt, s, w);
    if (t == CT_MenuItem) {
      const auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(opt);
      if (mi && mi->menuItemType != QStyleOptionMenuItem::Separator) {
        QFont f = mi->font;
        f.setPixelSize(MenuFontPixels());
        const QFontMetrics fm(f);
        // The 10 pixels leave 5 above the text, where DrawPopupMenuItem starts it, and 5 below.
        r.setHeight(fm.height() + 10);
        r.setWidth(std::max(r.width(), fm.horizontalAdvance(mi->text) + 20));
      }
    }
    return r;
  }
};
}  // namespace

void DrawPopupMenuItem(QPainter* p, const QRect& rect, const QString& caption, bool selected, QWidget* cursorOwner) {
  // The painter belongs to the caller; restore gives back its font, pen and clipping.
  p->save();
  p->fillRect(rect, selected ? QColorOf(15570276) : QColorOf(16055805));
  if (cursorOwner) {
    if (selected) cursorOwner->setCursor(Qt::PointingHandCursor);
    else cursorOwner->unsetCursor();
  }
  QFont f = p->font();
  // QFont accepts no pixel size below 1.
  f.setPixelSize(std::max(1, MenuFontPixels()));
  p->setFont(f);
  p->setPen(Qt::black);
  p->setClipRect(rect);
  const QFontMetrics fm(f);
  // drawText with a point takes the baseline, so the ascent is added to put the top of the text 5
  // pixels below the edge.
  p->drawText(QPoint(rect.left() + 5, rect.top() + 5 + fm.ascent()), caption);
  p->restore();
}

void UsePopupMenuItemDrawing(QMenu* menu) {
  if (!menu) return;
  auto* style = new PopupMenuItemStyle;
  // setStyle does not take ownership; as a child of the menu the style is deleted with it.
  style->setParent(menu);
  menu->setStyle(style);
}

// ---- bill numbers ----

namespace {
std::function<QDateTime()> g_billClock;
QHash<QString, QSet<int>> g_billUsed;  // stamp -> two-digit numbers issued this run
}  // namespace

void SetBillNumberClock(std::function<QDateTime()> now) {
  g_billClock = std::move(now);
  // Numbers issued under the former clock no longer count, so a clock set to the same second again
  // starts with all of them free.
  g_billUsed.clear();
}

// Prefix CK at 14:07:09 on 5 March 2024 with number 42 gives CK24030514070942. Used numbers are
// kept per stamp, not per prefix, so two prefixes in one second share the same 89.
QString NewBillNumber(const QString& prefix) {
  const QString fmt = QStringLiteral("yyMMddHHmmss");
  QDateTime now = g_billClock ? g_billClock() : QDateTime::currentDateTime();
  QString stamp = now.toString(fmt);
  // All 89 numbers of a second used: take the next second's stamp.
  while (g_billUsed.value(stamp).size() >= 89) {
    now = now.addSecs(1);
    stamp = now.toString(fmt);
  }
  QSet<int>& used = g_billUsed[stamp];
  int n;
  // The upper bound is excluded, so n runs from 10 to 98: 89 values, the limit tested above. If
  // the range shrinks without that limit, this loop can run forever.
  do n = int(QRandomGenerator::global()->bounded(10, 99));
  while (used.contains(n));
  used.insert(n);
  return prefix + stamp + QString::number(n);
}

// ---- grid layout file ----

bool GridLayoutIni(DataGrid* grid, const QString& section, bool restore) {
  // Checked before the file is opened, so a refused section name neither reads nor writes a
  // layout.
  if (!grid || !IniFile::isSafeSectionName(section)) return false;
  IniFile ini(AppConfigFile(QStringLiteral("gridset.ini")));
  return restore ? grid->restoreLayout(ini, section) : grid->saveLayout(ini, section);
}
