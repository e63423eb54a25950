/*
 * Describes the outbound and inbound detail lists as two constant records and builds one page
 * class from either of them. DetailParams turns the record into the request, fields, columns and
 * layout settings with which the PagedListPage base is constructed; the page then adds its jump
 * buttons and statistics entries from the same record. Later the record steers behaviour through
 * gridOpensList: double click and Enter lead to the note list for inbound and are left alone for
 * outbound.
 */
#include "note_detail_page.h"

#include "MySpButton.h"
#include "u_data.h"
#include "u_main.h"

// The record is a function static, so it lives until the program ends. NoteDetailPage holds just a
// reference in k_, so a record passed to it must outlive the page.
const NoteDetailKind& NoteDetailKind::outbound() {
  static const NoteDetailKind k{
      .kind = QStringLiteral("ck"),
      .title = QStringLiteral("出库明细"),
      .companyTitle = QStringLiteral("往来单位"),
      .endDateEmpty = true,
      .reading = ReadingStyle::Direct,
      .sectionSuffix = QStringLiteral("cklists"),
      .gridName = QStringLiteral("grid_cklists"),
      .listfName = QStringLiteral("btn_cklistf"),
      .listfCaption = QStringLiteral("出库开单"),
      .listfKind = 9,
      .moneyCaption = QStringLiteral("收款管理"),
      .moneyKind = 7,
      .arrearsCaption = QStringLiteral("客户对账"),
      .arrearsKind = 10,
      .statsCaption = QStringLiteral("出库单统计"),
      .statsKind = 11,
      .entryStatsCaption = QStringLiteral("收款单统计"),
      .entryStatsKind = 12,
      .gridOpensList = false,
  };
  return k;
}

const NoteDetailKind& NoteDetailKind::inbound() {
  static const NoteDetailKind k{
      .kind = QStringLiteral("rk"),
      .title = QStringLiteral("入库明细"),
      .companyTitle = QStringLiteral("供应商"),
      .endDateEmpty = false,
      .reading = ReadingStyle::Guarded,
      .sectionSuffix = QStringLiteral("rklists"),
      .gridName = QStringLiteral("grid_rklists"),
      .listfName = QStringLiteral("btn_rklistf"),
      .listfCaption = QStringLiteral("入库开单"),
      .listfKind = 17,
      .moneyCaption = QStringLiteral("付款管理"),
      .moneyKind = 13,
      .arrearsCaption = QStringLiteral("供应商对账"),
      .arrearsKind = 14,
      .statsCaption = QStringLiteral("入库单统计"),
      .statsKind = 15,
      .entryStatsCaption = QStringLiteral("付款单统计"),
      .entryStatsKind = 16,
      .gridOpensList = true,
  };
  return k;
}

namespace {

// Works on the parameter and not on the page, because it runs while the base class is being
// constructed, before k_ is bound.
PagedListParams DetailParams(const NoteDetailKind& k) {
  PagedListParams p;
  p.pageKind = k.kind;
  p.title = k.title;
  p.method = QStringLiteral("s=Xkuf.getDanspage");
  p.keyOrder = KeyOrder::Detail;
  p.rowListKey = "list";
  p.reading = k.reading;
  p.fields.push_back({QStringLiteral("id"), FieldKind::Integer});
  p.fields.push_back({QStringLiteral("scom"), FieldKind::Text, 200});
  p.fields.push_back({QStringLiteral("mfno"), FieldKind::Text, 100});
  p.fields.push_back({QStringLiteral("sdate"), FieldKind::Text, 100});
  // Adds txt1 to txt18; txt22 follows on its own, and txt19 to txt21 are left out.
  for (int i = 1; i <= 18; ++i) p.fields.push_back({QStringLiteral("txt%1").arg(i), FieldKind::Text, 200});
  p.fields.push_back({QStringLiteral("txt22"), FieldKind::Text, 200});
  p.fields.push_back({QStringLiteral("fuser"), FieldKind::Text, 80});
  p.columns.leading = {ListColumn(QStringLiteral("sdate"), QStringLiteral("日期"), 100),
                       ListColumn(QStringLiteral("scom"), k.companyTitle, 160),
                       ListColumn(QStringLiteral("txt22"), QStringLiteral("单号"), 160)};
  p.columns.trailing = {ListColumn(QStringLiteral("fuser"), QStringLiteral("操作员"), 80)};
  p.columns.fieldListKey = QStringLiteral("stitles");
  p.columns.alwaysVisible = {QStringLiteral("txt1")};
  p.columns.totals = PagedListColumns::Totals::VisibleWide;
  p.columns.footerCaptionField = QStringLiteral("sdate");
  p.keywordOnShow = true;
  // One layout per stock book.
  const QString suffix = k.sectionSuffix;
  // The section name is worked out at each call, so it follows the current sysmain->kufjzb. With a
  // kufjzb of "3" the outbound list gets "3cklists"; without sysmain it is plain "cklists".
  p.layoutSection = [suffix] { return (sysmain ? sysmain->kufjzb : QString()) + suffix; };
  p.sheetName = k.title;
  p.settingsItem = false;
  p.moreListName = QStringLiteral("mmore");
  p.endDateEmpty = k.endDateEmpty;
  p.gridName = k.gridName;
  return p;
}

}  // namespace

NoteDetailPage::NoteDetailPage(const NoteDetailKind& k, QWidget* owner) : PagedListPage(DetailParams(k), owner), k_(k) {
  btn_listf = addJumpButton(k.listfName, k.listfCaption, k.listfKind);
  btn_money = addJumpButton(QStringLiteral("btn_money"), k.moneyCaption, k.moneyKind);
  btn_qiankuan = addJumpButton(QStringLiteral("btn_qiankuan"), k.arrearsCaption, k.arrearsKind);
  addStatisticsItem(k.statsCaption, k.statsKind);
  addStatisticsItem(k.entryStatsCaption, k.entryStatsKind);
}

// Uses the same kind number and caption as btn_listf.
void NoteDetailPage::openNoteList() {
  if (f_main) f_main->OpenPageByKind(k_.listfKind, k_.listfCaption);
}

void NoteDetailPage::gridDoubleClick() {
  if (k_.gridOpensList) openNoteList();
}

// Outbound leaves every key unhandled, F5 included. Return and the keypad's Enter are separate Qt
// key codes, so both are listed.
bool NoteDetailPage::gridKey(int key) {
  if (!k_.gridOpensList) return false;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: openNoteList(); return true;
    case Qt::Key_F5: PlainReload(); return true;
    default: return false;
  }
}
