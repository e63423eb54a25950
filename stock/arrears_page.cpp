/*
 * Builds the customer and supplier arrears pages from one class, with everything that differs
 * between them held in two constant descriptions. A description is first turned into the
 * parameters of the general paged list, then read again by the constructor for the buttons, the
 * status filter and the jumps to related pages. The filter's choice travels with the list
 * requests, and the selected row supplies the name and amount handed to the receipt or payment
 * editor. An accepted editor reloads the current page.
 */
#include "arrears_page.h"

#include <QComboBox>
#include <QDialog>

#include "MySpButton.h"
#include "dialogs.h"
#include "note_list_page.h"

// Built on the first call and kept until the program ends, which matters because the page stores
// only a reference to it. The initialisers must follow the order in which the struct declares its
// members.
const ArrearsKind& ArrearsKind::customers() {
  static const ArrearsKind k{
      .kind = QStringLiteral("ck"),
      .title = QStringLiteral("客户对账"),
      .statusItems = {QStringLiteral("全部客户"), QStringLiteral("欠款客户")},
      .noteCountField = QStringLiteral("ck_count"),
      .noteCountTitle = QStringLiteral("出库单数"),
      .entryCountField = QStringLiteral("xssr_count"),
      .entryCountTitle = QStringLiteral("收款单数"),
      .amountTitles = {QStringLiteral("开单累计金额"), QStringLiteral("收款累计金额"), QStringLiteral("欠款金额")},
      .companyTitle = QStringLiteral("客户名称"),
      .reading = ReadingStyle::Direct,
      .layoutSection = QStringLiteral("gridset"),
      .sheetName = QStringLiteral("客户对账"),
      .gridName = QStringLiteral("grid_ckqiankuan"),
      .entryButton = QStringLiteral("收款"),
      .entryEditor = QStringLiteral("Tf_ckjzbedit"),
      .listfCaption = QStringLiteral("出库开单"),
      .listfKind = 9,
      .listsCaption = QStringLiteral("出库明细"),
      .listsKind = 6,
      .moneyCaption = QStringLiteral("收款管理"),
      .moneyKind = 7,
      .statsCaption = QStringLiteral("出库单统计"),
      .statsKind = 11,
      .entryStatsCaption = QStringLiteral("收款单统计"),
      .entryStatsKind = 12,
  };
  return k;
}

// Same shape as customers(), but with its own count fields, layout section and grid name, so the
// two pages do not share a saved layout key. The reading style differs too: Guarded here, Direct
// there.
const ArrearsKind& ArrearsKind::suppliers() {
  static const ArrearsKind k{
      .kind = QStringLiteral("rk"),
      .title = QStringLiteral("供应商对账"),
      .statusItems = {QStringLiteral("全部供应商"), QStringLiteral("应付供应商")},
      .noteCountField = QStringLiteral("rk_count"),
      .noteCountTitle = QStringLiteral("入库单数"),
      .entryCountField = QStringLiteral("cgfk_count"),
      .entryCountTitle = QStringLiteral("付款单数"),
      .amountTitles = {QStringLiteral("入库累计金额"), QStringLiteral("付款累计金额"), QStringLiteral("应付金额")},
      .companyTitle = QStringLiteral("供应商名称"),
      .reading = ReadingStyle::Guarded,
      .layoutSection = QStringLiteral("gridsetrk"),
      .sheetName = QStringLiteral("供应商对账"),
      .gridName = QStringLiteral("grid_rkqiankuan"),
      .entryButton = QStringLiteral("付款"),
      .entryEditor = QStringLiteral("Tf_rkjzbedit"),
      .listfCaption = QStringLiteral("入库开单"),
      .listfKind = 17,
      .listsCaption = QStringLiteral("入库明细"),
      .listsKind = 5,
      .moneyCaption = QStringLiteral("付款管理"),
      .moneyKind = 13,
      .statsCaption = QStringLiteral("入库单统计"),
      .statsKind = 15,
      .entryStatsCaption = QStringLiteral("付款单统计"),
      .entryStatsKind = 16,
  };
  return k;
}

namespace {

// Fields say what is read from a reply row, columns say what the grid shows; a key has to appear
// in both to be read and displayed. The two count keys come from the description, while f2 and
// mon1 to mon3 are the same for both kinds.
PagedListParams ArrearsParams(const ArrearsKind& k) {
  PagedListParams p;
  p.pageKind = k.kind;
  p.title = k.title;
  p.method = QStringLiteral("s=Xkuqiankuan.getqiankPage");
  p.keyOrder = KeyOrder::Note;
  p.rowListKey = "items";
  p.reading = k.reading;
  p.fields.push_back({QStringLiteral("f2"), FieldKind::Text, 200});
  p.fields.push_back({k.noteCountField, FieldKind::Integer});
  p.fields.push_back({k.entryCountField, FieldKind::Integer});
  for (const char* m : {"mon1", "mon2", "mon3"}) p.fields.push_back({QString::fromLatin1(m), FieldKind::Float});
  // The amount titles are taken by position, so amountTitles must hold at least three entries in
  // the order mon1, mon2, mon3.
  p.columns.leading = {ListColumn(QStringLiteral("f2"), k.companyTitle, 200),
                       ListColumn(k.noteCountField, k.noteCountTitle, 100),
                       ListColumn(k.entryCountField, k.entryCountTitle, 100),
                       AmountListColumn(QStringLiteral("mon1"), k.amountTitles[0], 150),
                       AmountListColumn(QStringLiteral("mon2"), k.amountTitles[1], 150),
                       AmountListColumn(QStringLiteral("mon3"), k.amountTitles[2], 150)};
  // The lambda outlives this function, so it captures its own copy of the text and not the
  // parameter k.
  const QString section = k.layoutSection;
  p.layoutSection = [section] { return section; };
  p.sheetName = k.sheetName;
  p.gridName = k.gridName;
  return p;
}

}  // namespace

// The base class is constructed before k_, which is why the parameters are made from the argument
// k.
ArrearsPage::ArrearsPage(const ArrearsKind& k, QWidget* owner) : PagedListPage(ArrearsParams(k), owner), k_(k) {
  btn_shoukuan = addActionButton(QStringLiteral("btn_shoukuan"), k.entryButton, [this] { btn_shoukuanClick(); });
  com_zt = new QComboBox;
  com_zt->setObjectName(QStringLiteral("com_zt"));
  com_zt->setEditable(false);
  com_zt->addItems(k.statusItems);
  com_zt->setCurrentIndex(0);
  com_zt->setFixedSize(120, 32);
  addFilterWidget(com_zt);
  // The choice goes with the next request.
  extraKeys = [this] {
    // The index itself is the request value: 0 asks for all counterparts, 1 for those with a debt,
    // so the order of statusItems is part of the protocol. A combo box without a selection reports
    // -1, which is sent as 0.
    return QStringList{QStringLiteral("xzt=") + QString::number(std::max(com_zt->currentIndex(), 0))};
  };
  btn_cklistf = addJumpButton(QStringLiteral("btn_cklistf"), k.listfCaption, k.listfKind);
  btn_lists = addJumpButton(QStringLiteral("btn_lists"), k.listsCaption, k.listsKind);
  btn_money = addJumpButton(QStringLiteral("btn_money"), k.moneyCaption, k.moneyKind);
  addStatisticsItem(k.statsCaption, k.statsKind);
  addStatisticsItem(k.entryStatsCaption, k.entryStatsKind);
}

// Reached from the button and from a double click on the grid. The editor receives the
// counterpart's name (f2) and the amount still owed (mon3) as the row shows them.
void ArrearsPage::btn_shoukuanClick() {
  if (currentRow() < 0) {
    ShowMessage(this, QStringLiteral("请先选择一条记录"));
    return;
  }
  // A saved receipt or payment changes the debt: the rows must show it
  // before anyone collects the same debt again.
  if (OpenEntryEditor(this, k_.entryEditor, rowText(QStringLiteral("f2")), rowText(QStringLiteral("mon3"))) ==
      QDialog::Accepted)
    ReloadCurrentPage();
}
