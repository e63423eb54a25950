// Pagination: how many pages the data needs and which records each item
// shows on which page. No drawing here.
#include "page_render.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

int Labels(const TprintScene& s) {
  // Label counts below 1 (a template without a page section) would divide by 0.
  return std::max(1, s.LbRowCount) * std::max(1, s.LbColCount);
}

// Rounds up, so a started page counts as a whole one: 25 records over 10 labels give 34 / 10 = 3.
// A divisor of 0 or less gives 0 instead of a division error.
int CeilDiv(int a, int b) { return b <= 0 ? 0 : (a + b - 1) / b; }

// The tool type is tested before each cast, as the casts themselves check nothing. Other tool
// types yield null, which CountPages and AssignRowsPerPage take as "not data-bound" and skip.
TDataGrid* GridOf(const TCustomTool& t) {
  if (t.ToolType() == ttGrid) return FindGrid(static_cast<const TptGrid&>(t).Grid);
  if (t.ToolType() == ttText || t.ToolType() == ttBarCode) return FindGrid(static_cast<const TptCustomText&>(t).Grid);
  return nullptr;
}

// Data rows a fixed table shows per label: its rows less head and subtotal,
// at least 1 (a table without a data row would divide by 0).
int FixedTableRows(const TptGrid& g) {
  // With 12 rows, one head row and a subtotal, 12 - 1 - 1 leaves 10 data rows.
  const int b = g.RowCount() - (g.ShowHead() ? g.GridHeadRow : 0) - (g.ShowSum ? 1 : 0);
  return std::max(1, b);
}

}  // namespace

int PageRound(double v) { return RoundEven(v); }

bool TPageRenderer::IsAutoRowsTable(const TCustomTool* item) {
  if (!item || item->ToolType() != ttGrid) return false;
  const auto* g = static_cast<const TptGrid*>(item);
  return g->AutoCalcRows() && g->DetailRowHeight() > 0;
}

// Both heights must be above 0; a template with just a header or just a footer is handled as if it
// had no zones.
bool TPageRenderer::ZonesActive(const TprintScene& s) {
  return s.TemplateZonesEnabled && s.TemplateHeaderHeight > 0 && s.TemplateFooterHeight > 0;
}

// The item's vertical centre decides its zone, so one that straddles a border belongs to a single
// zone. Top 93 and height 114 give edges at 100 and 200 px, a centre of 150 px, or about 39.7 mm
// at 96 dpi. A centre exactly on the header's lower edge is body; one exactly on the footer's
// upper edge is footer.
int TPageRenderer::ItemZone(const TprintScene& s, const TCustomTool& item) const {
  if (!ZonesActive(s) || PixelPerMmY <= 0) return 1;
  const double top = (item.Top() + 7) / PixelPerMmY;
  const double bottom = (item.Top() + item.Height() - 7) / PixelPerMmY;
  const double c = (top + bottom) / 2;
  if (c < s.TemplateHeaderHeight) return 0;
  if (c >= s.PageHeightMm() - s.TemplateFooterHeight) return 2;
  return 1;
}

// A one-page document carries both zones; otherwise page 1 alone has the header and the last page
// alone the footer. AutoTablePageCount and RowsBeforePage depend on this to treat the pages in
// between as equal.
double TPageRenderer::HeaderZoneHeight(const TprintScene& s, int page, int pageCount) {
  return ZonesActive(s) && (pageCount <= 1 || page == 1) ? s.TemplateHeaderHeight : 0;
}

double TPageRenderer::FooterZoneHeight(const TprintScene& s, int page, int pageCount) {
  return ZonesActive(s) && (pageCount <= 1 || page == pageCount) ? s.TemplateFooterHeight : 0;
}

TptGrid* TPageRenderer::FirstAutoRowsTable(const TprintScene& s) {
  for (TCustomTool* t : s.ToolList)
    if (IsAutoRowsTable(t)) return static_cast<TptGrid*>(t);
  return nullptr;
}

// With zones the room comes from the page less margins and zones; without them it comes from the
// table's own designed height. For height 314, one 10 mm head row and 10 mm detail rows at 96 dpi:
// 300 px less 38, divided by 38, gives 6 rows.
int TPageRenderer::RawRowCapacity(const TprintScene& s, const TCustomTool& table, int pageCount, int page) const {
  if (!IsAutoRowsTable(&table)) return 1;
  const auto& g = static_cast<const TptGrid&>(table);
  const double d = PixelPerMmY > 0 ? PixelPerMmY : 3.78;
  int f;
  if (ZonesActive(s)) {
    // The page as printed: in landscape the paper's width runs down.
    const double pageH = s.PageHeightMm();
    double avail = pageH - s.TopMargin - s.BottomMargin;
    // Margins that use up the whole page are ignored, so the capacity is taken from the full
    // height.
    if (avail <= 0) avail = pageH;
    f = PageRound(std::max(0.0, avail - HeaderZoneHeight(s, page, pageCount) - FooterZoneHeight(s, page, pageCount)) *
                  d);
  } else {
    f = g.Height() - 14;
  }
  const int hd = g.ShowHead() ? PageRound(g.GridHeadRow * g.GridHeadHeight * d) : 0;
  // A very low row can round to 0 px; the minimum of 1 keeps the division below valid.
  const int h = std::max(1, PageRound(g.DetailRowHeight() * d));
  const int r = (f - hd) / h;
  return r > 0 ? r : 1;
}

// The subtotal takes a line on every page, the grand total on the last page only. The result is at
// least 1, which lets page counting advance and keeps the middle capacity a valid divisor.
int TPageRenderer::RowCapacity(const TprintScene& s, const TCustomTool& table, int pageCount, int page) const {
  int c = RawRowCapacity(s, table, pageCount, page);
  if (table.ToolType() == ttGrid) {
    const auto& g = static_cast<const TptGrid&>(table);
    if (g.ShowSum) --c;
    if (page == pageCount && g.ShowTotal) --c;
  }
  return std::max(1, c);
}

int TPageRenderer::AutoTablePageCount(const TprintScene& s, const TCustomTool& table, int records) const {
  if (!IsAutoRowsTable(&table) || records <= 0) return 1;
  // Only the first and the last page differ (header zone, footer zone and
  // total line), so from three pages on the sum grows by one middle page.
  for (int n = 1; n <= 2; ++n) {
    // One and two pages are tried directly because they have no middle page, and on a single page
    // header, footer and total all fall together.
    long long sum = 0;
    for (int p = 1; p <= n; ++p) sum += RowCapacity(s, table, n, p);
    if (sum >= records) return n;
  }
  const long long first = RowCapacity(s, table, 3, 1), middle = RowCapacity(s, table, 3, 2),
                  last = RowCapacity(s, table, 3, 3);
  const long long rest = records - first - last;
  // With capacities 8, 10 and 7 for first, middle and last, 40 records leave 25 for the middle
  // pages: 2 + (25 + 9) / 10 = 5 pages.
  return rest <= middle ? 3 : static_cast<int>(2 + (rest + middle - 1) / middle);
}

int TPageRenderer::RowsBeforePage(const TprintScene& s, const TCustomTool& table, int pageCount, int page) const {
  if (!IsAutoRowsTable(&table) || page <= 1) return 0;
  // With capacities 8 and 10, page 4 starts after 8 + 2 * 10 = 28 records. The sum is built in 64
  // bits and capped, so a large page number cannot overflow. Pages beyond the count are added up
  // one by one below.
  if (page <= pageCount) {
    // Pages 2 .. page-1 are all middle pages of the same capacity.
    const long long sum = RowCapacity(s, table, pageCount, 1) +
                          static_cast<long long>(page - 2) * (page > 2 ? RowCapacity(s, table, pageCount, 2) : 0);
    return static_cast<int>(std::min<long long>(sum, INT_MAX));
  }
  int sum = 0;
  for (int p = 1; p < page; ++p) sum += RowCapacity(s, table, pageCount, p);
  return sum;
}

int TPageRenderer::RowsOnPage(const TprintScene& s, const TCustomTool& table, int pageCount, int page,
                              int records) const {
  // If 38 of 40 records come before page 5, 2 are left, and 2 is returned even if 7 would fit. A
  // page past the data gets 0.
  const int left = records - RowsBeforePage(s, table, pageCount, page);
  if (left <= 0) return 0;
  return std::min(left, RowCapacity(s, table, pageCount, page));
}

int TPageRenderer::TableDrawnHeight(const TprintScene& s, const TCustomTool& table, double scale, int pageCount,
                                    int page, double ry) const {
  if (!IsAutoRowsTable(&table)) return 0;
  const auto& g = static_cast<const TptGrid&>(table);
  const TDataGrid* grid = FindGrid(g.Grid);
  if (!grid) return 0;
  if (ry <= 0) ry = 3.78;
  const int D = RowsOnPage(s, table, pageCount, page, std::max(0, grid->RowCount() - 1));
  // RowCapacity has already given up the subtotal and total lines, so they are added back
  // afterwards. Capacity 8 with 2 records and Fullnull gives 6 blank rows, and a subtotal makes
  // the body 9 rows high.
  int extra = g.Fullnull ? RowCapacity(s, table, pageCount, page) - D : 0;
  if (g.ShowSum) ++extra;
  if (page == pageCount && g.ShowTotal) ++extra;
  int h = PageRound(scale * (D + extra) * g.DetailRowHeight() * ry);
  if (g.ShowHead()) h += PageRound(scale * g.GridHeadRow * g.GridHeadHeight * ry);
  return h;
}

int TPageRenderer::CountPages(TprintScene& s) const {
  // Item bounds are read at scale 1 and unturned.
  s.SetViewRotate(rNone);
  s.SetViewScale(1);
  const int labels = Labels(s);
  int pages = 0;
  for (TCustomTool* t : s.ToolList) {
    TDataGrid* grid = GridOf(*t);
    if (!grid) continue;
    int n = 0;
    if (t->ToolType() == ttText || t->ToolType() == ttBarCode) {
      const auto* c = static_cast<const TptCustomText*>(t);
      const TTextSource src = c->TextSource();
      // Such an item uses one record per label, so 25 records on 2 x 5 labels need 3 pages. Other
      // sources or display modes leave n at 0 and do not add pages.
      if ((src == tsData || src == tsSum || src == tsCondition) && c->DisplayMode == 1)
        n = CeilDiv(grid->RowCount() - 1, labels);
    } else if (t->ToolType() == ttGrid) {
      const auto* g = static_cast<const TptGrid*>(t);
      if (IsAutoRowsTable(g)) {
        // Label counts play no part for a growing table; its pages follow from the row capacities
        // alone.
        n = AutoTablePageCount(s, *g, std::max(0, grid->RowCount() - 1));
      } else {
        // The total line takes the place of one record.
        const int records = g->ShowTotal ? grid->RowCount() : grid->RowCount() - 1;
        n = CeilDiv(records, FixedTableRows(*g) * labels);
      }
    }
    // The item needing the most pages sets the length of the document.
    pages = std::max(pages, n);
  }
  return pages;
}

void TPageRenderer::AssignRowsPerPage(TprintScene& s) const {
  for (TCustomTool* t : s.ToolList) {
    if (!GridOf(*t)) continue;
    if (t->ToolType() == ttText || t->ToolType() == ttBarCode) {
      const auto* c = static_cast<const TptCustomText*>(t);
      const TTextSource src = c->TextSource();
      // A tsCondition item advances by one record whatever its DisplayMode, although CountPages
      // lets it add pages only in mode 1.
      if (((src == tsData || src == tsSum) && c->DisplayMode == 1) || src == tsCondition) t->RowsPerPage = 1;
    } else if (t->ToolType() == ttGrid && !IsAutoRowsTable(t)) {
      const auto* g = static_cast<const TptGrid*>(t);
      t->RowsPerPage = g->RowCount() - (g->ShowHead() ? g->GridHeadRow : 0) - (g->ShowSum ? 1 : 0);
    }
  }
}

// The counters are computed from the page number, not carried on from the page before, so pages
// can be prepared in any order and drawn again. PageCount must already be set by Bind, as the
// growing table's offset depends on it.
void TPageRenderer::PrepareRows(TprintScene& s, int page) const {
  const int labels = Labels(s);
  TptGrid* growing = FirstAutoRowsTable(s);
  for (TCustomTool* t : s.ToolList) {
    // Only the first growing table in the list is placed by row capacity; any further one takes
    // the RowsPerPage branch below.
    if (t == growing) {
      t->CurRow = RowsBeforePage(s, *t, PageCount, page) + growing->GridHeadRow - 1;
    } else if (t->ToolType() == ttGrid) {
      // With 10 rows per page, 2 labels and one head row, page 3 starts at 10 * 2 * 2 + 1 - 1 =
      // 40.
      t->CurRow = t->RowsPerPage * (page - 1) * labels + static_cast<TptGrid*>(t)->GridHeadRow - 1;
    } else {
      // An item whose RowsPerPage is 0 stays at counter 0 on every page, which repeats its
      // content.
      t->CurRow = (page - 1) * t->RowsPerPage * labels;
    }
  }
}

// The scene is kept by pointer and not owned, so it must outlive the drawing. Bind again when the
// grids' row counts change, since PageCount is stored here and not recomputed per page.
void TPageRenderer::Bind(TprintScene& s) {
  scene_ = &s;  // the scene every page drawn next belongs to
  PageCount = std::max(1, CountPages(s));
  s.ClearToolTimes();
  AssignRowsPerPage(s);
}
