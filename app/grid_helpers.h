#pragma once
// Small free helpers the pages use on their string grids, data sets, popup
// menus and controls, the bill-number generator and the grid-layout file.
// No state of their own (but NewBillNumber's memory of this run's numbers);
// main thread only.
#include <QDateTime>
#include <QString>
#include <functional>

#include "json.h"

class DataGrid;
class JsonDataSet;
class QMenu;
class QPainter;
class QRect;
class QWidget;
class TStringGrid;

// Empties ds (opening it when closed) and appends one record per element;
// each non-calculated field takes the member of its name, a missing or
// unconvertible member leaves it null. Views are reset once. False when ds
// is null or arr is not an array (ds is then left empty).
bool JsonArrayToDataSet(JsonDataSet* ds, const Json& arr);

// Nothing when grid is null or arr is empty. Otherwise rows := elements + 1,
// columns := members of the first element; row 0 := its member names; row
// i+1 := element i's members under those names (a member an element lacks
// gives an empty cell). Strings as they are, numbers as their text
// (integers in decimal, others with up to 15 significant digits), booleans
// "True"/"False", null "".
void JsonArrayToStringGrid(TStringGrid* grid, const Json& arr);

// One object per data row that has any non-blank cell and (when a column is
// keyed "txt1") a non-empty "txt1" cell; members: one per visible column in
// column order, named by the column key, holding the untrimmed cell text.
// Blank rows are skipped, they do not end the walk.
Json StringGridToJsonArray(const TStringGrid* grid);

// Sum of column col over all data rows, cells read with "." (empty or not
// a number counts 0), in the general form with up to 15 significant
// digits: "1.5","abc","2" -> "3.5"; "0.1","0.2" -> "0.3"; no rows -> "0".
QString StringGridColumnSum(const TStringGrid* grid, int col);

// Width of every column := widest text (grid font) of rows 0..11 + 15.
void AutoSizeStringGridColumns(TStringGrid* grid);
// Fits columns to rows 1..11 and their titles and gives column 0 the rest
// of the grid's width (see the rules in the .cpp).
void FitStringGridColumns(TStringGrid* grid);

// Depth-first, pre-order search of parent's child widgets for an
// objectName equal to name without regard to case; nullptr when none.
QWidget* FindControlByName(QWidget* parent, const QString& name);
template <typename T>
T* FindControlByName(QWidget* parent, const QString& name) {
  return qobject_cast<T*>(FindControlByName(parent, name));
}

// Panels (plain QFrame-based containers) get a raised outer bevel and no
// inner one; other controls are left alone.
void SetPanelRaised(QWidget* control);

// Owner drawing of the grid-settings popup menu items: selected items on
// $ED9564 with the hand cursor on cursorOwner, others on $F4FDFD with the
// default cursor; caption in black at left+5, top+5 with the font height
// Tsysmain.fontsize (28 when there is no session) pixels, clipped to rect.
void DrawPopupMenuItem(QPainter* p, const QRect& rect, const QString& caption, bool selected,
                       QWidget* cursorOwner = nullptr);
// Makes a QMenu draw all its items with DrawPopupMenuItem (item height:
// the font height + 10).
void UsePopupMenuItemDrawing(QMenu* menu);

// prefix + local time "yyMMddHHmmss" + a two-digit number 10..98, e.g.
// "CK24030514070937". Never the same number twice in one run: when all 89
// numbers of a second are used, the next second's time stamp is taken.
QString NewBillNumber(const QString& prefix);
// Test seam: the clock NewBillNumber reads (nullptr: the real clock).
void SetBillNumberClock(std::function<QDateTime()> now);

// Column order and widths of grid in section of "gridset.ini" (the config
// folder): restore true takes them from the section, false writes the
// grid's current layout, replacing the section. False when the section name
// cannot be written safely, the file could not be written, or (restoring)
// the section does not exist.
bool GridLayoutIni(DataGrid* grid, const QString& section, bool restore);
