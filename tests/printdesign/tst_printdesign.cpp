// The designer window driven offscreen: toolbar inserts, the property and
// page setup dialogs, selection by click and band, group drags, keys,
// arranging, stacking, zones, zoom, and the template handed to Save.
#include "PageSet.h"
#include "ToolProperty.h"
#include "child.h"
#include "click.h"
#include "design_main.h"
#include "engine.h"
#include "template_json.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Each template handed to the Save callback lands here as one entry, so its size is the number of
// saves in the current test; init() empties it before each one.
std::vector<QByteArray> g_saved;
// The engine stores this as a plain function pointer, hence the global list. Building a QByteArray
// from the pointer copies the text, so the caller's buffer need not outlive the call.
void RecordSave(const char* utf8) { g_saved.emplace_back(utf8); }

// Texts of the message boxes the library would have shown, in order. Tests that compare the whole
// list clear it just before the action they look at, so earlier notices such as the insert message
// do not count.
QStringList g_messages;
// Plays the user for dialogs the library runs modally: it gets the dialog, may fill it in, and
// returns the result code. It often captures a test's locals by reference, so it must not outlive
// that test.
std::function<int(QDialog*)> g_modal;
// Routes message boxes into g_messages and modal dialogs into g_modal, so nothing blocks waiting
// for a user. Without a g_modal the dialog ends at once with 0, the value of QDialog::Rejected.
// onAsk stays unset here and is filled by the tests about closing.
QuorbinTestHooks g_hooks{[](const QString& text, const QString&) { g_messages << text; },
                         [](QDialog* d) { return g_modal ? g_modal(d) : 0; }};

// Parses the newest save only. With no save yet it returns a null Json instead of reading the back
// of an empty vector.
Json LastSaved() {
  if (g_saved.empty()) return Json();
  return Json::parse(g_saved.back().toStdString());
}

// Two data grids as SetInit registers them.
void RegisterGrids() {
  // The sizes are given as 2 rows and 3 columns, while SetCell takes the column first. Row 0 holds
  // the field names, which the property dialog later offers in its combo boxes.
  TDataGrid* m = AddGridToRegistry(QStringLiteral("主表"), 2, 3);
  m->SetCell(0, 0, QStringLiteral("客户"));
  m->SetCell(1, 0, QStringLiteral("日期"));
  m->SetCell(2, 0, QStringLiteral("amount"));
  TDataGrid* d = AddGridToRegistry(QStringLiteral("明细表"), 2, 3);
  d->SetCell(0, 0, QStringLiteral("商品"));
  d->SetCell(1, 0, QStringLiteral("数量"));
  d->SetCell(2, 0, QStringLiteral("金额"));
}

QWidget* Ctl(TCustomTool* t) { return t->Control(); }

// Text items 100 × 40 in a row at y 100, 200 px apart, inserted as the
// toolbar does; the last one stays selected.
std::vector<TCustomTool*> InsertRow(TFrmDesignMain& frm, int n) {
  // Pointers in insertion order, so that index i is the item whose left edge is at 100 + 200 * i:
  // 100, 300, 500 for three items.
  std::vector<TCustomTool*> items;
  for (int i = 0; i < n; ++i) {
    // Armed again on each turn, because InsertItem sets ToolType back to ttNone once it has placed
    // an item.
    frm.ToolType = ttText;
    frm.InsertItem(0, 100 + 200 * i, 100, 100, 40);
    items.push_back(frm.CurView->ToolList.Last());
  }
  return items;
}

}  // namespace

// Stands in for the desktop's URL handlers.
class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  // Addresses in the order they were opened. QDesktopServices calls the slot by its name, so the
  // class needs Q_OBJECT and open() must stay a slot taking one QUrl.
  QList<QUrl> opened;
 public slots:
  void open(const QUrl& u) { opened << u; }
};

// Qt Test runs each private slot as a test, with init() before and cleanup() after every run and
// every data row. A slot ending in _data only supplies the rows for the test of the same name. The
// designer, the engine and the hooks share process-wide state, so whatever a test sets there has
// to be put back by this pair.
class TestPrintDesign : public QObject {
  Q_OBJECT
 private slots:
  // Gives each run the same start: no saves or messages, no scripted dialog, an empty grid
  // registry and no template, so a designer window opens on a blank A4 page. The hooks go in
  // before any window exists.
  void init() {
    g_saved.clear();
    g_messages.clear();
    g_modal = nullptr;
    SetQuorbinTestHooks(&g_hooks);
    ClearGridRegistry();
    Engine().TemplateObject.reset();
    Engine().EngineModuleName = QStringLiteral("F");
    Engine().SaveCallback = &RecordSave;
    Engine().HelpAddress.clear();
  }
  // Drops the callbacks a test may have installed. onAsk and AskPictureFile can hold references to
  // locals of the finished test function, so neither may stay in place until the next one.
  void cleanup() {
    g_hooks.onAsk = nullptr;
    SetQuorbinTestHooks(nullptr);
    SetPrinterListProvider(nullptr);
    TFrmToolProperty::AskPictureFile = nullptr;
  }

  void insertFromToolbar_data();
  void insertFromToolbar();
  void insertFromPopupMenu();
  void textPropertiesReachSavedTemplate();
  void positionMillimetres_data();
  void positionMillimetres();
  void dataSourceValidation();
  void columnEditor();
  void barcodeAndAngle();
  void pictureDownscale();
  void propertiesNeedOneItem();
  void pageSetupRoundTrip();
  void pageSetupPaperCascade();
  void pageSetupKeys();
  void pageSetupLabelSheet();
  void selectionByClickAndBand();
  void groupDragKeepsLayout();
  void keys();
  void arranging();
  void stacking();
  void zoomButtons();
  void zones_data();
  void zones();
  void splitterDrag();
  void smallPageZoneLines();
  void landscapeZoneLines();
  void rulerTicks();
  void lookOfTheDesigner();
  void tabsByKind_data();
  void tabsByKind();
  void lookTabDetails();
  void helpOpensOnlyWebAddresses();
  void closingWithChangesAsks_data();
  void closingWithChangesAsks();
  void escapeNeverCloses();
  void sizeButtons_data();
  void sizeButtons();
  void pagelessTemplateOpensOnA4();
  void propertyDialogKeepsWhatWasTyped();
};

// The bounds are those of the control in pixels at scale 1. The kind travels as int because a
// QTest column needs a type known to the meta-type system, and the test casts the item's ToolType
// to int to match.
void TestPrintDesign::insertFromToolbar_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<int>("kind");
  QTest::addColumn<QRect>("bounds");
  QTest::addColumn<QString>("caption");
  QTest::newRow("text") << "BtnAddText" << int(ttText) << QRect(100, 100, 100, 38) << "文本abc";
  QTest::newRow("table") << "BtnAddGrid" << int(ttGrid) << QRect(100, 100, 300, 238) << "";
  QTest::newRow("picture") << "BtnAddPic" << int(ttImage) << QRect(100, 100, 300, 238) << "";
  QTest::newRow("barcode") << "BtnAddShape" << int(ttBarCode) << QRect(100, 100, 300, 238) << "01234567";
}

// One click must do the whole insert: create the item at its default place and size, give it a
// control on the page panel, select it, disarm the tool and report success once.
void TestPrintDesign::insertFromToolbar() {
  QFETCH(QString, button);
  QFETCH(int, kind);
  QFETCH(QRect, bounds);
  QFETCH(QString, caption);
  TFrmDesignMain frm;
  frm.show();
  QTest::mouseClick(Child<QAbstractButton>(&frm, button.toLatin1().constData()), Qt::LeftButton);
  QCOMPARE(frm.CurView->ToolList.Count(), 1);
  TCustomTool* t = frm.CurView->ToolList[0];
  QCOMPARE(int(t->ToolType()), kind);
  QCOMPARE(t->BoundsRect(), bounds);
  QCOMPARE(t->Caption(), caption);
  QCOMPARE(t->Selected(), ssSelected);
  QCOMPARE(frm.CurView->SelectList.Count(), 1);
  QVERIFY(Ctl(t) && Ctl(t)->parentWidget() == frm.PanPrint());
  QCOMPARE(frm.ToolType, ttNone);
  QCOMPARE(g_messages,
           QStringList{QStringLiteral("新增成功，模板中可继续拖动调整到合适位置\n\r双击控件可打开属性设置。")});
  if (auto* g = dynamic_cast<TptGrid*>(t)) {
    QVERIFY(g->ShowBorder());
    QCOMPARE(g->GridHeadRow, 1);
    QCOMPARE(g->GridHeadHeight, 8);
  }
  // A second insert leaves the new item selected alone.
  QTest::mouseClick(Child<QAbstractButton>(&frm, "BtnAddText"), Qt::LeftButton);
  QCOMPARE(frm.CurView->SelectList.Count(), 1);
  QCOMPARE(t->Selected(), ssNone);
}

// Opens the page's context menu with a real right click, then triggers its entries directly, which
// avoids having to aim at menu rows.
void TestPrintDesign::insertFromPopupMenu() {
  TFrmDesignMain frm;
  frm.show();
  QVERIFY(QTest::qWaitForWindowExposed(&frm));
  QTest::mouseClick(frm.PanPrint(), Qt::RightButton, {}, QPoint(400, 500));
  QMenu* menu = Child<QMenu>(&frm, "PmView");
  QTRY_VERIFY(menu->isVisible());
  QStringList texts;
  // Separators are left out of the compared texts but still count as actions. That is why the
  // table entry is fifth in the text list (index 4) and yet is reached as actions()[6] below.
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) texts << a->text();
  QCOMPARE(texts,
           (QStringList{"打印预览", "保存当前模板", "页面设置...", "插入文字", "插入表格", "插入图片", "插入条码"}));
  menu->actions()[6]->trigger();  // "插入表格"
  menu->hide();
  QCOMPARE(frm.CurView->ToolList.Count(), 1);
  QCOMPARE(frm.CurView->ToolList[0]->ToolType(), ttGrid);
  // "保存当前模板" saves as the button does.
  menu->actions()[1]->trigger();
  QCOMPARE(g_saved.size(), size_t(1));
  QCOMPARE(g_messages.last(), QStringLiteral("模板保存成功"));
}

// Follows one text item through the full path: a double-click opens the property dialog, the
// scripted user fills it in, OK writes to the item, and Save turns the item into JSON. Each value
// is checked on the item or in the template, so a break shows on which side it happened.
void TestPrintDesign::textPropertiesReachSavedTemplate() {
  RegisterGrids();
  TFrmDesignMain frm;
  frm.show();
  QVERIFY(QTest::qWaitForWindowExposed(&frm));
  ClickChild(&frm, "BtnAddText");
  TCustomTool* t = frm.CurView->ToolList[0];
  QString caption;
  g_modal = [&](QDialog* d) {
    auto* dlg = qobject_cast<TFrmToolProperty*>(d);
    if (!dlg) return 0;
    caption = dlg->windowTitle();
    auto* tabs = Child<QTabWidget>(dlg, "PageMain");
    // QCOMPARE leaves the enclosing function with a bare return, which does not compile in a
    // lambda that returns int. The inner void lambda takes that return; a failure is recorded and
    // the script carries on.
    [&] { QCOMPARE(tabs->currentWidget(), Child(dlg, "TabData")); }();
    Child<QComboBox>(dlg, "CmbTextDataSource")->setCurrentIndex(2);  // "合计数据"
    // The steps depend on each other: the source is chosen first, then the table, and the field is
    // looked up only afterwards, among the columns of the table just chosen.
    auto* table = Child<QComboBox>(dlg, "CmbSumTable");
    table->setCurrentIndex(table->findText(QStringLiteral("主表")));
    auto* field = Child<QComboBox>(dlg, "CmbSumField");
    field->setCurrentIndex(field->findText(QStringLiteral("amount")));
    Child<QComboBox>(dlg, "CmbTextSumType")->setCurrentIndex(1);
    Child<QCheckBox>(dlg, "ChkShowBorder")->setChecked(true);
    Child<QComboBox>(dlg, "CmbBorderStyle")->setCurrentIndex(2);  // 点划线
    auto* color = Child<QComboBox>(dlg, "ClbBorderColor");
    color->setCurrentIndex(color->findData(int(clRed)));
    Child<QComboBox>(dlg, "CmbAlignment")->setCurrentIndex(4);
    auto* left = Child<QLineEdit>(dlg, "EdtLeft");
    left->setText(QStringLiteral("40.00"));
    ClickChild(dlg, "BtnOk");
    return dlg->result();
  };
  // The dialog opens and finishes inside this call, since g_modal presses OK. Everything after it
  // already sees the changed item.
  QTest::mouseDClick(Ctl(t), Qt::LeftButton, {}, QPoint(30, 15));
  QCOMPARE(caption, QStringLiteral("项目属性-[文字]"));
  auto* text = static_cast<TptText*>(t);
  QCOMPARE(text->TextSource(), tsSum);
  QCOMPARE(text->Caption(), QStringLiteral("amount合计（货币大写）"));
  QCOMPARE(text->Grid, QStringLiteral("主表"));
  // The dialog shows where the content starts, and the control begins 7 px before that. 40 mm is
  // 151.18 px at 96 dpi, rounded to 151, so the control's left is 144.
  QCOMPARE(t->Left(), RoundEven(40 * frm.PixelPerMmX) - 7);
  QVERIFY(!t->EnableMouse);  // the next move only ends the double-click's drag

  ClickChild(&frm, "BtnSave");
  // Flags and enumerations are stored as numbers in the template, so the ticked border is compared
  // with 1 and the line style with its list position 2.
  const Json j = LastSaved();
  QCOMPARE(j["v_module"].get<std::string>(), std::string("F"));
  const Json& item = j["dravo_item"][0];
  QCOMPARE(QString::fromStdString(item["v_textCaption"].get<std::string>()), QStringLiteral("amount合计（货币大写）"));
  QCOMPARE(item["v_textDataSource"].get<int>(), 2);
  QCOMPARE(QString::fromStdString(item["v_textTable"].get<std::string>()), QStringLiteral("主表"));
  QCOMPARE(QString::fromStdString(item["v_textField"].get<std::string>()), QStringLiteral("amount"));
  QCOMPARE(item["v_textSumtype"].get<int>(), 1);
  QCOMPARE(item["v_ShowBorder"].get<int>(), 1);
  QCOMPARE(item["v_BorderStyle"].get<int>(), 2);
  QCOMPARE(item["v_BorderColor"].get<int>(), int(clRed));
  QCOMPARE(item["v_Alignment"].get<int>(), 4);
  QVERIFY(qAbs(item["v_Left"].get<double>() - 40.0) < 0.15);  // whole pixels in between
  QCOMPARE(g_messages.last(), QStringLiteral("模板保存成功"));
}

void TestPrintDesign::positionMillimetres_data() {
  QTest::addColumn<double>("scale");
  QTest::addColumn<int>("left");
  QTest::addColumn<QString>("shown");
  QTest::newRow("scale 1") << 1.0 << 100 << "28.31";
  QTest::newRow("scale 2") << 2.0 << 207 << "28.31";
}

// Guards against drift: two decimals of a millimetre must be enough to find the same pixel again.
// For scale 1, 28.31 mm is 106.998 px, rounded to 107, less 7 is 100. Otherwise each Apply could
// push an untouched item along.
void TestPrintDesign::positionMillimetres() {
  QFETCH(double, scale);
  QFETCH(int, left);
  QFETCH(QString, shown);
  TprintScene scene(QStringLiteral("F"), 210, 297);
  scene.SetViewScale(scale);
  auto* t = new TptText;
  t->SetScale(scale);
  t->SetBounds(left, 50, 121, 30);
  scene.ToolList.Add(t);
  scene.SelectList.Add(t);
  TFrmToolProperty dlg;
  dlg.SetInit(&scene, 96 / 25.4, 96 / 25.4);
  QCOMPARE(Child<QLineEdit>(&dlg, "EdtLeft")->text(), shown);
  // Applying what is shown gives the same control position back.
  Child<QTabWidget>(&dlg, "PageMain")->setCurrentWidget(Child(&dlg, "TabPosition"));
  QTest::mouseClick(Child<QPushButton>(&dlg, "BtnApply"), Qt::LeftButton);
  QVERIFY(dlg.SaveCompleted);
  QCOMPARE(t->Left(), left);
  QCOMPARE(t->Width(), 121);
}

// Runs the checks that stand between the data tab and the item. A refused OK or Apply must leave
// SaveCompleted false and the item's source unchanged, so a half-filled choice never becomes part
// of it.
void TestPrintDesign::dataSourceValidation() {
  TprintScene scene(QStringLiteral("F"), 210, 297);
  auto* t = new TptText;
  scene.ToolList.Add(t);
  scene.SelectList.Add(t);
  struct Case {
    int source;
    const char* message;
  };
  // init() emptied the registry, so there is no table to pick and each data-bound source fails on
  // its first check. The three sources share the message.
  for (const Case& c : {Case{1, "请选择数据表!"}, Case{2, "请选择数据表!"}, Case{3, "请选择数据表!"}}) {
    g_messages.clear();
    TFrmToolProperty dlg;
    dlg.SetInit(&scene, 96 / 25.4, 96 / 25.4);
    Child<QComboBox>(&dlg, "CmbTextDataSource")->setCurrentIndex(c.source);
    QTest::mouseClick(Child<QPushButton>(&dlg, "BtnOk"), Qt::LeftButton);
    QCOMPARE(g_messages, QStringList{QString::fromUtf8(c.message)});
    QVERIFY(!dlg.SaveCompleted);
    QCOMPARE(t->TextSource(), tsConst);  // nothing written
    // With the position tab active the check still runs: a data-bound
    // item without its table would print nothing.
    Child<QTabWidget>(&dlg, "PageMain")->setCurrentWidget(Child(&dlg, "TabPosition"));
    g_messages.clear();
    QTest::mouseClick(Child<QPushButton>(&dlg, "BtnApply"), Qt::LeftButton);
    QCOMPARE(g_messages, QStringList{QString::fromUtf8(c.message)});
    QVERIFY(!dlg.SaveCompleted);
    QCOMPARE(t->TextSource(), tsConst);
  }
  // With a table: the field and then the condition are asked for.
  RegisterGrids();
  // One row and no columns: a table that can be chosen but offers no field, which gets past the
  // table check and stops at the field check.
  AddGridToRegistry(QStringLiteral("空表"), 1, 0);
  // Built after the grids were registered. The same dialog then stays open through the following
  // steps, so each Apply starts from what the previous ones left in the edits.
  TFrmToolProperty dlg;
  dlg.SetInit(&scene, 96 / 25.4, 96 / 25.4);
  g_messages.clear();
  Child<QComboBox>(&dlg, "CmbTextDataSource")->setCurrentIndex(1);
  auto* table = Child<QComboBox>(&dlg, "CmbTextTable");
  table->setCurrentIndex(table->findText(QStringLiteral("空表")));
  QTest::mouseClick(Child<QPushButton>(&dlg, "BtnApply"), Qt::LeftButton);
  QCOMPARE(g_messages.last(), QStringLiteral("请选择字段名!"));
  Child<QComboBox>(&dlg, "CmbTextDataSource")->setCurrentIndex(3);
  auto* cond = Child<QComboBox>(&dlg, "CmbConditionTable");
  cond->setCurrentIndex(cond->findText(QStringLiteral("明细表")));
  // Choosing the condition table lists its columns one per line, as a help for writing the
  // condition.
  QCOMPARE(Child<QPlainTextEdit>(&dlg, "meField")->toPlainText(), QStringLiteral("商品\n数量\n金额"));
  QTest::mouseClick(Child<QPushButton>(&dlg, "BtnApply"), Qt::LeftButton);
  QCOMPARE(g_messages.last(), QStringLiteral("请填写条件!"));
  Child<QPlainTextEdit>(&dlg, "MmoTextCondition")->setPlainText(QStringLiteral("数量>0"));
  QTest::mouseClick(Child<QPushButton>(&dlg, "BtnApply"), Qt::LeftButton);
  QVERIFY(dlg.SaveCompleted);
  QCOMPARE(t->Caption(), QStringLiteral("条件判断"));
  QCOMPARE(t->Grid, QStringLiteral("明细表"));
  QCOMPARE(t->Condition, QStringLiteral("数量>0"));
  // Date source caption.
  Child<QComboBox>(&dlg, "CmbTextDataSource")->setCurrentIndex(4);
  Child<QComboBox>(&dlg, "CmbTextFormat")->setCurrentIndex(0);
  QTest::mouseClick(Child<QPushButton>(&dlg, "BtnApply"), Qt::LeftButton);
  QCOMPARE(t->Caption(), QStringLiteral("日期YYYY-MM-DD"));
  QCOMPARE(t->DateFormat, QStringLiteral("YYYY-MM-DD"));
}

// Works through the column table of a grid item: adding, moving, editing and dropping rows, each
// followed into the item by Apply. Cells are addressed by position: 0 is the number, 1 the field,
// 3 the width, 4 the head alignment, 6 the decimals and 7 the sum tick.
void TestPrintDesign::columnEditor() {
  RegisterGrids();
  TprintScene scene(QStringLiteral("F"), 210, 297);
  auto* g = new TptGrid;
  g->SetColCount(3);
  g->Grid = QStringLiteral("外部表");  // not registered by this call
  for (int i = 0; i < 3; ++i) {
    g->Columns(i).Field = QStringLiteral("f%1").arg(i);
    g->Columns(i).Caption = QStringLiteral("c%1").arg(i);
  }
  // A single ticked column makes it possible to see below that the tick travels with its row when
  // the row is moved, and that the capitals list picks it up.
  g->Columns(2).Sum = true;
  scene.ToolList.Add(g);
  scene.SelectList.Add(g);
  TFrmToolProperty dlg;
  dlg.SetInit(&scene, 96 / 25.4, 96 / 25.4);
  QCOMPARE(dlg.windowTitle(), QStringLiteral("项目属性-[表格]"));
  auto* grid = Child<QTableWidget>(&dlg, "AdvGrid");
  QCOMPARE(grid->rowCount(), 3);
  auto* autoRows = Child<QCheckBox>(&dlg, "FChkGridAutoRows");
  QVERIFY(autoRows->isChecked());

  // 3 → 5 adds default rows; widths, alignments, decimals, no sum.
  auto* cols = Child<QSpinBox>(&dlg, "EdtGridColCount");
  cols->setValue(5);
  QCOMPARE(grid->rowCount(), 5);
  for (int r : {3, 4}) {
    QCOMPARE(grid->item(r, 0)->text(), QString::number(r + 1));
    QCOMPARE(grid->item(r, 3)->text(), QStringLiteral("10"));
    QCOMPARE(grid->item(r, 4)->text(), QStringLiteral("中中"));
    QCOMPARE(grid->item(r, 5)->text(), QStringLiteral("中中"));
    QCOMPARE(grid->item(r, 6)->text(), QStringLiteral("-1"));
    QCOMPARE(grid->item(r, 7)->checkState(), Qt::Unchecked);
  }
  // Moving: the first row cannot go up; row 3 up swaps with row 2.
  grid->setCurrentCell(0, 1);
  g_messages.clear();
  QTest::mouseClick(Child<QPushButton>(&dlg, "Btnup"), Qt::LeftButton);
  QCOMPARE(g_messages, QStringList{QStringLiteral("已经到达第一行!")});
  grid->setCurrentCell(4, 1);
  QTest::mouseClick(Child<QPushButton>(&dlg, "Btndown"), Qt::LeftButton);
  QCOMPARE(g_messages.last(), QStringLiteral("已经到达最后一行!"));
  // Row index 2 holds f2 with its sum tick. Moving it up must carry field and tick to index 1,
  // push f1 down to index 2 and let the current row follow, so that a repeated press moves the
  // same column again.
  grid->setCurrentCell(2, 1);
  QTest::mouseClick(Child<QPushButton>(&dlg, "Btnup"), Qt::LeftButton);
  QCOMPARE(grid->currentRow(), 1);
  QCOMPARE(grid->item(1, 1)->text(), QStringLiteral("f2"));
  QCOMPARE(grid->item(1, 7)->checkState(), Qt::Checked);
  QCOMPARE(grid->item(2, 1)->text(), QStringLiteral("f1"));
  QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("2"));  // the number stays
  // Width and precision parsing.
  grid->item(0, 3)->setText(QStringLiteral("12.6"));
  // Text that is no number: Apply has to turn it into 0 decimals and not refuse the whole dialog.
  grid->item(0, 6)->setText(QStringLiteral("x"));
  grid->item(0, 4)->setText(QStringLiteral("右下"));
  // The sum-column list of the capitals line follows the ticked rows.
  Child<QTabWidget>(&dlg, "PageMain")->setCurrentWidget(Child(&dlg, "TabColumn"));
  Child<QTabWidget>(&dlg, "PageMain")->setCurrentWidget(Child(&dlg, "TabGrid"));
  auto* daxie = Child<QComboBox>(&dlg, "CmbDaXie");
  QCOMPARE(daxie->count(), 1);
  QCOMPARE(daxie->itemText(0), QStringLiteral("f2"));
  Child<QLineEdit>(&dlg, "EdtGridHeadHeight")->setText(QStringLiteral("8.5"));
  autoRows->setChecked(false);
  Child<QSpinBox>(&dlg, "EdtGridRowCount")->setValue(12);
  QTest::mouseClick(Child<QPushButton>(&dlg, "BtnApply"), Qt::LeftButton);
  QVERIFY(dlg.SaveCompleted);
  QCOMPARE(g->ColCount(), 5);
  QCOMPARE(g->Columns(0).Width, 12.6);  // as typed, not rounded to whole mm
  QCOMPARE(g->Columns(0).Precision, 0);
  // The name typed into the head alignment cell is stored as a number: 右下 becomes 8.
  QCOMPARE(g->Columns(0).HeadAlign, 8);
  QCOMPARE(g->Columns(1).Field, QStringLiteral("f2"));
  QVERIFY(g->Columns(1).Sum);
  QCOMPARE(g->Columns(4).Width, 10.0);
  QCOMPARE(g->GridHeadHeight, 8.5);  // kept, not stored as 0
  QVERIFY(!g->AutoCalcRows());
  QCOMPARE(g->RowCount(), 12);
  QCOMPARE(g->Grid, QStringLiteral("外部表"));  // kept, not unbound
  // Lowering to 2 drops the rows; Apply leaves two columns.
  cols->setValue(2);
  QCOMPARE(grid->rowCount(), 2);
  QTest::mouseClick(Child<QPushButton>(&dlg, "BtnApply"), Qt::LeftButton);
  QCOMPARE(g->ColCount(), 2);
}

// Keeps the position in the type list apart from the symbology number stored in the item. The two
// differ: position 0 stands for type 5, and type 14 is the one the combo box shows as EAN13.
void TestPrintDesign::barcodeAndAngle() {
  TprintScene scene(QStringLiteral("F"), 210, 297);
  auto* b = new TptBarCode;
  b->SetBarType(14);  // EAN13
  b->SetModul(3);
  scene.ToolList.Add(b);
  scene.SelectList.Add(b);
  TFrmToolProperty dlg;
  dlg.SetInit(&scene, 96 / 25.4, 96 / 25.4);
  auto* type = Child<QComboBox>(&dlg, "CmbBarType");
  QCOMPARE(type->currentText(), QStringLiteral("EAN13"));
  QCOMPARE(Child<QComboBox>(&dlg, "CmbBarModul")->currentText(), QStringLiteral("3"));
  type->setCurrentIndex(0);  // "Code128A"
  Child<QComboBox>(&dlg, "CmbAngle")->setCurrentIndex(1);
  QTest::mouseClick(Child<QPushButton>(&dlg, "BtnApply"), Qt::LeftButton);
  QCOMPARE(b->BarType(), 5);  // the Code128A symbology, not list position 0
  QCOMPARE(b->Angle(), r090);
  QCOMPARE(b->ShowTextPosition(), 1);
  QCOMPARE(b->Zoom(), 100.0);
  QCOMPARE(BarcodeListIndexToType(BarcodeTypeToListIndex(7)), 7);
  // Walks positions 0 to 22 to a type and back. Getting the same position each time also proves
  // that no two entries share a type, as one type can lead back to only one position.
  for (int i = 0; i < 23; ++i) QCOMPARE(BarcodeTypeToListIndex(BarcodeListIndexToType(i)), i);
}

// Pictures chosen through the dialog are reduced to fit, while those taken from a local path keep
// their size. 1000 × 400 is halved to 500 × 200, which keeps the proportions; 500 × 300 already
// fits and is left alone.
void TestPrintDesign::pictureDownscale() {
  QImage wide(1000, 400, QImage::Format_RGB32);
  wide.fill(Qt::red);
  QCOMPARE(ScalePictureForBox(wide).size(), QSize(500, 200));
  QImage ok(500, 300, QImage::Format_RGB32);
  QCOMPARE(ScalePictureForBox(ok).size(), QSize(500, 300));

  // Through the dialog: the chosen file goes into the item scaled.
  QTemporaryDir dir;
  const QString path = dir.filePath("p.jpg");
  QVERIFY(wide.save(path, "JPEG"));
  TprintScene scene(QStringLiteral("F"), 210, 297);
  auto* img = new TptImage;
  scene.ToolList.Add(img);
  scene.SelectList.Add(img);
  TFrmToolProperty dlg;
  dlg.SetInit(&scene, 96 / 25.4, 96 / 25.4);
  QCOMPARE(dlg.windowTitle(), QStringLiteral("项目属性-[图片]"));
  g_messages.clear();
  // The picture tab is showing at this point. An item without a picture is refused here and
  // SaveCompleted is not reached until a file has been chosen.
  QTest::mouseClick(Child<QPushButton>(&dlg, "BtnApply"), Qt::LeftButton);  // no picture yet
  QCOMPARE(g_messages, QStringList{QStringLiteral("请选择图片!")});
  // Replaces the file chooser, which would wait for a user. It returns the local path by
  // reference, so cleanup() has to remove it before another test opens a dialog.
  TFrmToolProperty::AskPictureFile = [&](QWidget*) { return path; };
  ClickChild(&dlg, "BtnPicFile");
  QTest::mouseClick(Child<QPushButton>(&dlg, "BtnApply"), Qt::LeftButton);
  QVERIFY(dlg.SaveCompleted);
  QCOMPARE(img->Picture().Image.size(), QSize(500, 200));

  // Source 3: the picture comes from the local path in the file edit.
  auto* local = new TptImage;
  local->PicFile = path;
  local->SetPicDataSource(3);
  scene.ToolList.Add(local);
  // The property dialog works on the one selected item, so the first picture has to leave the
  // selection before the second is added.
  scene.SelectList.Clear();
  scene.SelectList.Add(local);
  TFrmToolProperty dlg3;
  dlg3.SetInit(&scene, 96 / 25.4, 96 / 25.4);
  // isHidden() tells whether the edit was hidden explicitly. isVisible() would be false in any
  // case, because this dialog is never shown.
  QVERIFY(!Child<QLineEdit>(&dlg3, "EdtPicFile")->isHidden());
  // The preview holds the picture at its full 1000 × 400, and Apply below passes that size on to
  // the item. The source cannot be switched for such an item, hence the disabled combo box.
  QCOMPARE(Child<QLabel>(&dlg3, "Image")->pixmap().size(), QSize(1000, 400));
  QVERIFY(!Child<QComboBox>(&dlg3, "CmbPicSource")->isEnabled());
  QTest::mouseClick(Child<QPushButton>(&dlg3, "BtnApply"), Qt::LeftButton);
  QVERIFY(dlg3.SaveCompleted);
  QCOMPARE(local->PicDataSource(), 3);
  QCOMPARE(local->Picture().Image.size(), QSize(1000, 400));
}

// Properties belong to a single item. With none or with several selected the designer shows a
// message in place of the dialog, whether the request comes from the button or from a
// double-click.
void TestPrintDesign::propertiesNeedOneItem() {
  TFrmDesignMain frm;
  frm.show();
  QVERIFY(QTest::qWaitForWindowExposed(&frm));
  frm.BtnSxClick();
  QCOMPARE(g_messages, QStringList{QStringLiteral("请先选择 1 个项目!")});
  QStringList opened;
  // Records the title and returns 0, as if the user had cancelled. The inserted item stays in the
  // list even so.
  g_modal = [&](QDialog* d) {
    opened << d->windowTitle();
    return 0;
  };
  // An insert on a rectangle without size opens the new item's properties.
  frm.ToolType = ttBarCode;
  frm.InsertItem(0, 40, 40, 0, 0);
  QCOMPARE(opened, QStringList{QStringLiteral("项目属性-[条码]")});
  QCOMPARE(frm.CurView->ToolList[0]->Caption(), QStringLiteral("01234567"));
  QCOMPARE(frm.ToolType, ttNone);
  // A double-click with two items selected asks for one.
  frm.ToolType = ttText;
  frm.InsertItem(0, 400, 40, 100, 38);
  // SelectItem adds to the selection. The insert just before left the second item selected alone,
  // so now both are.
  frm.SelectItem(frm.CurView->ToolList[0]);
  g_messages.clear();
  // The press that starts the double-click falls on an item of a group and must not reduce the
  // group to that item, or the dialog would open for it.
  QTest::mouseDClick(Ctl(frm.CurView->ToolList[1]), Qt::LeftButton, {}, QPoint(30, 15));
  QCOMPARE(g_messages, QStringList{QStringLiteral("请先选择 1 个项目!")});
  QCOMPARE(opened.size(), 1);
}

// Drives page setup from the designer window through OK, Save and a second opening that is
// cancelled. The settings file is written to the current directory, so the test works inside a
// temporary one and goes back at the end, before that directory is removed.
void TestPrintDesign::pageSetupRoundTrip() {
  QTemporaryDir dir;
  const QString old = QDir::currentPath();
  QDir::setCurrent(dir.path());
  // One printer name contains a comma, a character a list format could split at. It has to come
  // back whole from the settings file, the combo box and the scene.
  SetPrinterListProvider([] {
    return TPrinterList{{QStringLiteral("打印机A"), QStringLiteral("标签机,2号")}, QStringLiteral("打印机A")};
  });
  // Stored before the window is built, and it differs from the system default, so finding it in
  // the dialog shows that the saved choice comes first.
  WriteSetIni(QStringLiteral("print"), QStringLiteral("defaultPrint"), QStringLiteral("标签机,2号"));
  TFrmDesignMain frm;
  frm.show();
  int opened = 0;
  g_modal = [&](QDialog* d) {
    auto* dlg = qobject_cast<TFrmPageSetup*>(d);
    if (!dlg) return 0;
    ++opened;
    dlg->show();
    // These checks run on both openings, so the scene has to hold the A4 size each time. The void
    // lambda is there for the bare return inside QCOMPARE.
    [&] {
      QCOMPARE(dlg->windowTitle(), QStringLiteral("页面设置"));
      QCOMPARE(Child<QComboBox>(dlg, "CmbPaper")->currentText(), QStringLiteral("A4 210×297 mm"));
      QCOMPARE(Child<QComboBox>(dlg, "CmbPrintName")->currentText(), QStringLiteral("标签机,2号"));
      QCOMPARE(Child<QLineEdit>(dlg, "EdtPaperWidth")->text(), QStringLiteral("210.00"));
    }();
    if (opened == 1) {
      dlg->grab().save(QDir::temp().filePath("quorbin_pagesetup.png"));
      Child<QComboBox>(dlg, "CmbPaper")->setCurrentIndex(1);  // A5
      Child<QLineEdit>(dlg, "EdtLeftMargin")->setText(QStringLiteral("5"));
      Child<QRadioButton>(dlg, "RadLandscape")->setChecked(true);
      Child<QCheckBox>(dlg, "ChkDefaultWay")->setChecked(false);
      ClickChild(dlg, "BtnOk");
    } else {
      ClickChild(dlg, "BtnCancel");
    }
    return dlg->result();
  };
  ClickChild(&frm, "BtnPageSetup");
  QCOMPARE(opened, 1);
  // Width and height keep the paper's own 148 × 210 even in landscape. The turn is held in
  // Orientation alone and applied when the page is laid out.
  QCOMPARE(frm.CurView->Width, 148.0);
  QCOMPARE(frm.CurView->Height, 210.0);
  QCOMPARE(frm.CurView->LbWidth, 148.0);
  QCOMPARE(frm.CurView->LbHeight, 210.0);
  QCOMPARE(frm.CurView->LeftMargin, 5.0);
  QCOMPARE(frm.CurView->Orientation, poLandscape);
  QCOMPARE(frm.CurView->DefaultPrint(), QStringLiteral("标签机,2号"));
  QVERIFY(!frm.IsDefaultWay);
  // Landscape: the page panel is the label turned.
  QCOMPARE(frm.PanPrint()->size(), QSize(int(210 * frm.PixelPerMmX), int(148 * frm.PixelPerMmY)));
  // Saved template carries the page.
  ClickChild(&frm, "BtnSave");
  const Json scene = LastSaved()["dravo_scene"];
  QCOMPARE(scene["v_PageWidth"].get<double>(), 148.0);
  // Reopening: Cancel changes nothing; the paper shows A5 then.
  frm.CurView->Width = 210;
  frm.CurView->Height = 297;
  ClickChild(&frm, "BtnPageSetup");
  QCOMPARE(frm.CurView->Orientation, poLandscape);
  QCOMPARE(ReadSetIni(QStringLiteral("print"), QStringLiteral("defaultPrint"), QString()),
           QStringLiteral("标签机,2号"));
  QDir::setCurrent(old);
}

// Follows one change through the dialog: the paper entry fills the paper size, the paper size
// fills the label size, and a typed size moves the paper entry back to position 0, which stands
// for any size not in the list.
void TestPrintDesign::pageSetupPaperCascade() {
  QTemporaryDir dir;
  const QString old = QDir::currentPath();
  QDir::setCurrent(dir.path());
  double w = 0, h = 0;
  ParsePaperEntry(QStringLiteral("A5 148×210 mm"), &w, &h);
  QCOMPARE(w, 148.0);
  QCOMPARE(h, 210.0);
  ParsePaperEntry(QStringLiteral("32开 130×184 mm"), &w, &h);
  QCOMPARE(w, 130.0);
  // The match needs both sides: 210 × 297 is entry 2, but 200 × 297 is found nowhere and gives 0.
  QCOMPARE(FindPaperIndex(210, 297), 2);
  QCOMPARE(FindPaperIndex(200, 297), 0);

  TprintScene scene(QStringLiteral("F"), 200, 297);
  TFrmPageSetup dlg;
  dlg.SetInit(&scene, true, true);
  auto* paper = Child<QComboBox>(&dlg, "CmbPaper");
  QCOMPARE(paper->currentIndex(), 0);
  paper->setCurrentIndex(1);
  QCOMPARE(Child<QLineEdit>(&dlg, "EdtPaperWidth")->text(), QStringLiteral("148.00"));
  QCOMPARE(Child<QLineEdit>(&dlg, "EdtPaperHeight")->text(), QStringLiteral("210.00"));
  // The entry must survive its own effect. Filling two edits one after the other passes through a
  // size that is not A5, such as 148 × 297 when the width goes first, and a typed size resets the
  // entry, as shown below.
  QCOMPARE(paper->currentText(), QStringLiteral("A5 148×210 mm"));
  QCOMPARE(Child<QLineEdit>(&dlg, "EdtWidth")->text(), QStringLiteral("148.00"));
  QCOMPARE(Child<QLineEdit>(&dlg, "EdtHeight")->text(), QStringLiteral("210.00"));
  // Typing a width copies it to the label at once.
  Child<QLineEdit>(&dlg, "EdtPaperWidth")->setText(QStringLiteral("100"));
  QCOMPARE(Child<QLineEdit>(&dlg, "EdtWidth")->text(), QStringLiteral("100"));
  QCOMPARE(paper->currentIndex(), 0);
  // No printers: OK stores an empty printer and still writes the key.
  SetPrinterListProvider([] { return TPrinterList{}; });
  dlg.show();
  QTest::mouseClick(Child<QPushButton>(&dlg, "BtnOk"), Qt::LeftButton);
  QCOMPARE(dlg.ReturnState(), 1);
  QVERIFY(dlg.DefaultWay());
  QCOMPARE(scene.Width, 100.0);
  QVERIFY(QFile::exists(dir.filePath("qel_set.ini")));
  // The fallback "x" tells a missing key from an empty value. Getting an empty string back means
  // the key was written with nothing in it.
  QCOMPARE(ReadSetIni(QStringLiteral("print"), QStringLiteral("defaultPrint"), QStringLiteral("x")), QString());
  QDir::setCurrent(old);
}

// Checks moving between the fields by keyboard and leaving with Esc. Keys go to the form itself,
// so it is the form's own handling that is tested and not that of the focused edit.
void TestPrintDesign::pageSetupKeys() {
  TprintScene scene(QStringLiteral("F"), 210, 297);
  TFrmPageSetup dlg;
  dlg.SetInit(&scene, true, false);
  dlg.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dlg));
  // A widget has the keyboard focus only in the active window. The focus checks need both this
  // call and the waiting QTRY_VERIFY that follows.
  QApplication::setActiveWindow(&dlg);
  auto* left = Child<QLineEdit>(&dlg, "EdtLeftMargin");
  left->setFocus();
  QTRY_VERIFY(left->hasFocus());
  QTest::keyClick(&dlg, Qt::Key_Return);  // Enter moves on, sent to the form itself
  QVERIFY(!left->hasFocus());
  QTest::keyClick(&dlg, Qt::Key_Up);
  QVERIFY(left->hasFocus());
  left->setText(QStringLiteral("9"));
  QTest::keyClick(&dlg, Qt::Key_Escape);  // Cancel: nothing reaches the scene
  QCOMPARE(dlg.ReturnState(), 0);
  QVERIFY(!dlg.isVisible());
  QCOMPARE(scene.LeftMargin, 0.0);
}

// Lets the dialog work out the sheet from the label: count × size, plus the gaps between, plus
// both margins. There is one gap fewer than labels.
void TestPrintDesign::pageSetupLabelSheet() {
  QTemporaryDir dir;
  const QString old = QDir::currentPath();
  QDir::setCurrent(dir.path());
  // 3 labels of 50 make 150, 2 gaps of 2 make 4, and two margins of 5 make 10: 164 in all.
  QCOMPARE(LabelSheetLength(50, 3, 2, 5, 5), 164.0);
  TprintScene scene(QStringLiteral("F"), 210, 297);
  TFrmPageSetup dlg;
  dlg.SetInit(&scene, true, false);
  Child<QCheckBox>(&dlg, "chkAuto")->setChecked(true);
  const std::pair<const char*, const char*> edits[] = {
      {"EdtWidth", "50"},    {"EdtHeight", "30"},     {"EdtColCount", "3"},   {"EdtRowCount", "4"},
      {"Edth", "2"},         {"Edtz", "3"},           {"EdtLeftMargin", "5"}, {"EdtRightMargin", "5"},
      {"EdtTopMargin", "5"}, {"EdtBottomMargin", "5"}};
  for (const auto& [name, value] : edits) Child<QLineEdit>(&dlg, name)->setText(QString::fromLatin1(value));
  QTest::mouseClick(Child<QPushButton>(&dlg, "BtnOk"), Qt::LeftButton);
  // Width as above. The height is 4 × 30 + 3 × 3 + 5 + 5 = 139, so Edth is the gap used across and
  // Edtz the gap used down; they end up in LbLandscape and Lbportrait.
  QCOMPARE(Child<QLineEdit>(&dlg, "EdtPaperWidth")->text(), QStringLiteral("164"));
  QCOMPARE(Child<QLineEdit>(&dlg, "EdtPaperHeight")->text(), QStringLiteral("139"));
  QCOMPARE(scene.Width, 164.0);
  QCOMPARE(scene.Height, 139.0);
  QCOMPARE(scene.LbWidth, 50.0);
  QCOMPARE(scene.LbColCount, 3);
  QCOMPARE(scene.LbRowCount, 4);
  QCOMPARE(scene.LbLandscape, 2.0);
  QCOMPARE(scene.Lbportrait, 3.0);
  // A count of 0 is refused with a message; nothing reaches the scene (the
  // renderer needs at least one label each way).
  for (const char* count : {"EdtRowCount", "EdtColCount"}) {
    g_messages.clear();
    TFrmPageSetup dlg2;
    dlg2.SetInit(&scene, true, false);
    Child<QLineEdit>(&dlg2, count)->setText(QStringLiteral("0"));
    // A second, valid edit beside the refused count. If the dialog wrote its fields before
    // checking them all, the scene's width would turn from 164 to 100.
    Child<QLineEdit>(&dlg2, "EdtPaperWidth")->setText(QStringLiteral("100"));
    QTest::mouseClick(Child<QPushButton>(&dlg2, "BtnOk"), Qt::LeftButton);
    QCOMPARE(g_messages, QStringList{QStringLiteral("标签的行数和列数至少为 1")});
    QCOMPARE(dlg2.ReturnState(), 0);
    QCOMPARE(scene.LbRowCount, 4);
    QCOMPARE(scene.LbColCount, 3);
    QCOMPARE(scene.Width, 164.0);
  }
  QDir::setCurrent(old);
}

// The three items cover x 100 to 200, 300 to 400 and 500 to 600, at y 100 to 140. An item selected
// alone is ssSelected, while members of a larger selection are ssMultiSelected, so the state has
// to be updated on the others too when the count passes between one and two.
void TestPrintDesign::selectionByClickAndBand() {
  TFrmDesignMain frm;
  frm.show();
  QVERIFY(QTest::qWaitForWindowExposed(&frm));
  const auto items = InsertRow(frm, 3);
  TCustomTool *a = items[0], *b = items[1], *c = items[2];
  QWidget* page = frm.PanPrint();
  // Ctrl+click selects alone; Shift+click adds and removes.
  QTest::mouseClick(Ctl(a), Qt::LeftButton, {}, QPoint(50, 20));
  QTest::mouseClick(Ctl(b), Qt::LeftButton, Qt::ControlModifier, QPoint(50, 20));
  QCOMPARE(frm.CurView->SelectList.Count(), 1);
  QCOMPARE(b->Selected(), ssSelected);
  QTest::mouseClick(Ctl(a), Qt::LeftButton, Qt::ShiftModifier, QPoint(50, 20));
  QTest::mouseClick(Ctl(c), Qt::LeftButton, Qt::ShiftModifier, QPoint(50, 20));
  QCOMPARE(frm.CurView->SelectList.Count(), 3);
  QTest::mouseClick(Ctl(a), Qt::LeftButton, Qt::ShiftModifier, QPoint(50, 20));
  QCOMPARE(a->Selected(), ssNone);
  QCOMPARE(b->Selected(), ssMultiSelected);
  // Takes the selection from two items to one. The remaining c must change from ssMultiSelected to
  // ssSelected without being clicked itself.
  QTest::mouseClick(Ctl(b), Qt::LeftButton, Qt::ShiftModifier, QPoint(50, 20));
  QCOMPARE(c->Selected(), ssSelected);
  // A right click on a table neither selects it nor changes the selection.
  frm.ToolType = ttGrid;
  frm.InsertItem(0, 100, 400, 300, 100);
  TCustomTool* table = frm.CurView->ToolList.Last();
  // A null item means all: the selection is emptied. The insert had left the table selected, which
  // would hide whether the right click selects it.
  frm.UnselectItem(nullptr);
  frm.SelectItem(c);
  QTest::mouseClick(Ctl(table), Qt::RightButton, {}, QPoint(150, 50));
  QCOMPARE(table->Selected(), ssNone);
  QCOMPARE(c->Selected(), ssSelected);
  // A Shift+click on the empty page keeps the selection; a plain one empties it.
  QTest::mouseClick(page, Qt::LeftButton, Qt::ShiftModifier, QPoint(50, 600));
  QCOMPARE(frm.CurView->SelectList.Count(), 1);
  QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(50, 600));
  QCOMPARE(frm.CurView->SelectList.Count(), 0);

  // A band touching a and b (intersection, not containment), either way round.
  for (const auto& [from, to] :
       {std::pair{QPoint(150, 50), QPoint(350, 120)}, std::pair{QPoint(350, 120), QPoint(150, 50)}}) {
    // Clears what the previous pass selected, so each direction of the band starts from nothing.
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(50, 600));
    QTest::mousePress(page, Qt::LeftButton, {}, from);
    // A first move to the midpoint is what turns the press into a band; ClientSelected is true
    // from then until the release.
    QTest::mouseMove(page, (from + to) / 2);
    QVERIFY(frm.ClientSelected);
    QTest::mouseMove(page, to);
    QTest::mouseRelease(page, Qt::LeftButton, {}, to);
    QVERIFY(!frm.ClientSelected);
    QCOMPARE(frm.CurView->SelectList.Count(), 2);
    // The order is a, then b for both directions, so it does not depend on where the band began.
    QCOMPARE(frm.CurView->SelectList[0], a);
    QCOMPARE(frm.CurView->SelectList[1], b);
  }
  // A Shift band over a selected item keeps it once and adds c.
  QTest::mousePress(page, Qt::LeftButton, Qt::ShiftModifier, QPoint(250, 50));
  QTest::mouseMove(page, QPoint(600, 120));
  QTest::mouseRelease(page, Qt::LeftButton, Qt::ShiftModifier, QPoint(600, 120));
  QCOMPARE(frm.CurView->SelectList.Count(), 3);
  QCOMPARE(frm.CurView->SelectList[2], c);
}

// Dragging one member of a selection moves all of it by the same amount, during the drag and not
// only on release. The members must keep their distances to the pixel: 200 across and 0 down here.
void TestPrintDesign::groupDragKeepsLayout() {
  TFrmDesignMain frm;
  frm.show();
  QVERIFY(QTest::qWaitForWindowExposed(&frm));
  const auto items = InsertRow(frm, 2);
  TCustomTool *a = items[0], *b = items[1];
  // InsertRow leaves the last item selected, so adding a makes a group of two.
  frm.SelectItem(a);
  QCOMPARE(a->Selected(), ssMultiSelected);
  QTest::mousePress(Ctl(a), Qt::LeftButton, {}, QPoint(50, 20));
  QVERIFY(frm.MultiSelected);
  // The pressed item becomes the lead for the time of the drag, marked by ssSelected among members
  // that are ssMultiSelected. The release takes it back to ssMultiSelected.
  QCOMPARE(a->Selected(), ssSelected);
  QTest::mouseMove(Ctl(a), QPoint(60, 20));  // the lead moves 10 px ...
  QCOMPARE(a->Left(), 110);
  QCOMPARE(b->Left(), 310);  // ... and the other at once
  // Points are relative to a, which has moved by now. The checks after it therefore use the
  // distance between the two items and a's top, 100 + 5, and not its left edge.
  QTest::mouseMove(Ctl(a), QPoint(50 + 10, 20 + 5));
  QTest::mouseRelease(Ctl(a), Qt::LeftButton, {}, QPoint(60, 25));
  QCOMPARE(b->Left() - a->Left(), 200);
  QCOMPARE(b->Top() - a->Top(), 0);
  QCOMPARE(a->Top(), 105);
  QVERIFY(!frm.MultiSelected);
  QCOMPARE(a->Selected(), ssMultiSelected);
}

// Ctrl with an arrow moves by one pixel, Shift with an arrow resizes by one, and only Ctrl and
// Shift together with Delete remove items. Other combinations must still reach the focused
// control, which the recorder watches.
void TestPrintDesign::keys() {
  TFrmDesignMain frm;
  frm.show();
  QVERIFY(QTest::qWaitForWindowExposed(&frm));
  QAbstractButton* focus = Child<QAbstractButton>(&frm, "BtnSave");
  // A recorder on the focused control sees what the designer lets through.
  struct Recorder : QObject {
    int keys = 0;
    // Qt numbers the four arrow keys in a row from Left to Down, so a range test covers them.
    // Returning false lets the event go on to the button.
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() >= Qt::Key_Left &&
          static_cast<QKeyEvent*>(e)->key() <= Qt::Key_Down)
        ++keys;
      return false;
    }
  } rec;
  focus->installEventFilter(&rec);
  QTest::keyClick(focus, Qt::Key_Right, Qt::ControlModifier);  // nothing selected: consumed
  QCOMPARE(rec.keys, 0);
  QTest::keyClick(focus, Qt::Key_Right);  // plain: passes on
  QCOMPARE(rec.keys, 1);

  for (int i = 0; i < 3; ++i) {
    frm.ToolType = ttText;
    frm.InsertItem(0, 100, 100 + 60 * i, 100, 40);
  }
  TCustomTool* a = frm.CurView->ToolList[0];
  frm.UnselectItem(nullptr);
  frm.SelectItem(a);
  QTest::keyClick(focus, Qt::Key_Right, Qt::ControlModifier);
  QTest::keyClick(focus, Qt::Key_Down, Qt::ControlModifier);
  QCOMPARE(a->BoundsRect().topLeft(), QPoint(101, 101));
  QTest::keyClick(focus, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(focus, Qt::Key_Up, Qt::ShiftModifier);
  // Right widens 100 to 101 and Up shortens 40 to 39: the arrows move the lower right corner while
  // the upper left stays put.
  QCOMPARE(a->BoundsRect().size(), QSize(101, 39));
  a->SetWidth(14);
  QTest::keyClick(focus, Qt::Key_Left, Qt::ShiftModifier);
  QCOMPARE(a->Width(), 14);                                                     // the minimum
  QTest::keyClick(focus, Qt::Key_Left, Qt::ControlModifier | Qt::AltModifier);  // other sets pass on
  QCOMPARE(a->Left(), 101);
  // Two arrows were let through in the whole test: the plain one and the one with Ctrl and Alt.
  // The resize that stopped at the minimum width was still consumed.
  QCOMPARE(rec.keys, 2);

  for (TCustomTool* t : frm.CurView->ToolList) frm.SelectItem(t);
  QTest::keyClick(focus, Qt::Key_Delete, Qt::ShiftModifier);
  QTest::keyClick(focus, Qt::Key_Delete, Qt::ControlModifier);
  QCOMPARE(frm.CurView->ToolList.Count(), 3);
  QTest::keyClick(focus, Qt::Key_Delete, Qt::ShiftModifier | Qt::ControlModifier);
  QCOMPARE(frm.CurView->ToolList.Count(), 0);
  QCOMPARE(frm.CurView->SelectList.Count(), 0);
  // Deleting items must take their controls off the page as well, otherwise frames without an item
  // would stay on the panel.
  QVERIFY(frm.PanPrint()->findChildren<QWidget*>().isEmpty());
}

// Runs the alignment, spacing and size buttons one after another on the same three items, so every
// expected value builds on the step before. Selection order matters: the first selected item is
// the model for most buttons, and spacing places the items in that order, not by position.
void TestPrintDesign::arranging() {
  TFrmDesignMain frm;
  auto add = [&](int l, int t, int w, int h) {
    frm.ToolType = ttText;
    frm.InsertItem(0, l, t, w, h);
    return frm.CurView->ToolList.Last();
  };
  TCustomTool* a = add(100, 10, 20, 20);
  TCustomTool* b = add(0, 50, 20, 40);
  TCustomTool* c = add(15, 80, 20, 30);
  frm.UnselectItem(nullptr);
  for (TCustomTool* t : {a, b, c}) frm.SelectItem(t);
  // Equal spacing: L 0, R 120, S 60 → gap 30, in selection order.
  ClickChild(&frm, "Btn5");
  QCOMPARE(a->Left(), 0);
  QCOMPARE(b->Left(), 50);
  QCOMPARE(c->Left(), 100);
  // The gap is (110 - 10 - 90) / 2 = 5, so the tops are 10, 10 + 20 + 5 = 35 and 35 + 40 + 5 = 80.
  ClickChild(&frm, "Btn6");  // T 10, B 110, S 90 → gap 5
  QCOMPARE(a->Top(), 10);
  QCOMPARE(b->Top(), 35);
  QCOMPARE(c->Top(), 80);
  ClickChild(&frm, "BtnBotton");  // bottoms on the first's bottom (30)
  QCOMPARE(b->Top() + b->Height(), 30);
  QCOMPARE(c->Top() + c->Height(), 30);
  ClickChild(&frm, "BtnTop");
  QCOMPARE(c->Top(), 10);
  ClickChild(&frm, "BtnLeft");
  QCOMPARE(c->Left(), 0);
  a->SetLeft(10);
  a->SetWidth(50);
  b->SetLeft(30);
  b->SetWidth(50);
  c->SetLeft(0);
  // The reference is the item reaching farthest right, not the first selected: a ends at 60, b at
  // 80 and c at 20. Both a, 50 px wide, and c, 20 px wide, take b's left edge of 30.
  ClickChild(&frm, "BtnRight");  // R = 80, reference b
  QCOMPARE(a->Left(), 30);
  QCOMPARE(c->Left(), 30);
  ClickChild(&frm, "Btn2");
  QCOMPARE(c->Width(), 50);
  ClickChild(&frm, "Btn3");
  QCOMPARE(b->Height(), 20);
  // "增加宽度" and "减小高度" do what they say, by 1 mm (4 px at 96 dpi).
  const int cw = c->Width(), bh = b->Height();
  ClickChild(&frm, "Btn1");
  QCOMPARE(c->Width(), cw + 4);
  ClickChild(&frm, "Btn4");
  QCOMPARE(b->Height(), bh - 4);
  // Equal spacing with overlap lays out overlapping.
  frm.UnselectItem(nullptr);
  // All widths were raised to 54 by Btn1. With two items the last one always ends on the outer
  // right edge: b starts at 74 - 54 = 20, where it already is, so a negative gap must leave the
  // pair as it stands.
  a->SetLeft(0);
  b->SetLeft(20);
  frm.SelectItem(a);
  frm.SelectItem(b);
  ClickChild(&frm, "Btn5");  // L 0, R 70, S 100 → gap -30
  QCOMPARE(b->Left(), 20);
}

// An item's Order and the place of its control on the page have to agree. Qt keeps the child list
// in stacking order, with the topmost widget last, so the list's ends show what was raised or
// lowered.
void TestPrintDesign::stacking() {
  TFrmDesignMain frm;
  for (int i = 0; i < 3; ++i) {
    frm.ToolType = ttText;
    frm.InsertItem(0, 50 * i, 0, 100, 40);
  }
  TCustomTool* a = frm.CurView->ToolList[0];
  TCustomTool* b = frm.CurView->ToolList[1];
  frm.UnselectItem(nullptr);
  frm.SelectItem(a);
  frm.SelectItem(b);
  ClickChild(&frm, "BtnToFront");
  // Several items brought to the front keep their order among themselves: a gets 1 and b gets 2,
  // so b stays above a.
  QCOMPARE(a->Order(), 1);
  QCOMPARE(b->Order(), 2);
  QCOMPARE(frm.PanPrint()->children().last(), Ctl(b));
  frm.UnselectItem(nullptr);
  frm.SelectItem(b);
  ClickChild(&frm, "BtnToBack");
  QCOMPARE(b->Order(), -1);
  QCOMPARE(frm.PanPrint()->children().first(), Ctl(b));
  frm.UnselectItem(nullptr);
  ClickChild(&frm, "BtnToFront");  // nothing selected: nothing happens
  QCOMPARE(a->Order(), 1);
}

// Each press doubles or halves the scale, and the range ends at 8 and 1, where another press
// changes nothing. Going up and back down has to restore the exact pixels, so no rounding may pile
// up.
void TestPrintDesign::zoomButtons() {
  TFrmDesignMain frm;
  frm.ToolType = ttText;
  frm.InsertItem(0, 93, 0, 121, 30);
  TCustomTool* t = frm.CurView->ToolList[0];
  const QSize page = frm.PanPrint()->size();
  QList<double> scales;
  for (int i = 0; i < 4; ++i) {
    ClickChild(&frm, "BtnZoomIn");
    scales << frm.CurView->ViewScale();
  }
  QCOMPARE(scales, (QList<double>{2, 4, 8, 8}));
  QCOMPARE(frm.PanPrint()->width(), int(210 * frm.PixelPerMmX * 8));
  QCOMPARE(Child(&frm, "PbxHorizontal")->width(), frm.PanPrint()->width());
  // Only the distance to the content is scaled: (93 + 7) × 8 - 7 = 793. The 7 px frame keeps its
  // width at each zoom.
  QCOMPARE(t->Left(), (93 + 7) * 8 - 7);
  scales.clear();
  for (int i = 0; i < 4; ++i) {
    ClickChild(&frm, "BtnZoomOut");
    scales << frm.CurView->ViewScale();
  }
  QCOMPARE(scales, (QList<double>{4, 2, 1, 1}));
  QCOMPARE(frm.PanPrint()->size(), page);
  QCOMPARE(t->BoundsRect(), QRect(93, 0, 121, 30));
}

// The first three rows have the zones enabled and check the stored heights; the other three have
// them disabled, so the heights are taken from the items on the page.
void TestPrintDesign::zones_data() {
  QTest::addColumn<bool>("enabled");
  QTest::addColumn<double>("pageHeight");
  QTest::addColumn<double>("header");
  QTest::addColumn<double>("footer");
  QTest::addColumn<double>("tableTop");  // content top in mm, < 0: no table
  QTest::addColumn<double>("textTop");   // content top in mm of a text below, < 0: none
  QTest::addColumn<double>("wantHeader");
  QTest::addColumn<double>("wantFooter");
  // The detail zone keeps 20 mm. On a 100 mm page with a header of 60, that leaves 100 - 60 - 20 =
  // 20 for the footer. In the next row only 5 would be left, and the footer's minimum of 10
  // applies.
  QTest::newRow("clamped footer") << true << 100.0 << 60.0 << 50.0 << -1.0 << -1.0 << 60.0 << 20.0;
  QTest::newRow("footer at least 10") << true << 100.0 << 75.0 << 50.0 << -1.0 << -1.0 << 75.0 << 10.0;
  QTest::newRow("zero heights") << true << 297.0 << 0.0 << 0.0 << -1.0 << -1.0 << 40.0 << 30.0;
  // The header reaches down to the table's top, 25, and the footer begins at the text: 297 - 260 =
  // 37. In the next row the text would give 12, so the footer is 30 instead.
  QTest::newRow("from table") << false << 297.0 << 0.0 << 0.0 << 25.0 << 260.0 << 25.0 << 37.0;
  QTest::newRow("text low") << false << 297.0 << 0.0 << 0.0 << 25.0 << 285.0 << 25.0 << 30.0;
  QTest::newRow("header at least 20") << false << 297.0 << 0.0 << 0.0 << 5.0 << -1.0 << 20.0 << 30.0;
}

// Builds a page from the row, normalises it once and compares the zones in millimetres. Zones end
// up enabled whether or not they were before.
void TestPrintDesign::zones() {
  QFETCH(bool, enabled);
  QFETCH(double, pageHeight);
  QFETCH(double, header);
  QFETCH(double, footer);
  QFETCH(double, tableTop);
  QFETCH(double, textTop);
  QFETCH(double, wantHeader);
  QFETCH(double, wantFooter);
  TFrmDesignMain frm;
  const double k = frm.PixelPerMmY;
  if (tableTop >= 0) {
    auto* g = new TptGrid;
    // Turns a content position into the control's top by taking off the 7 px frame: 25 mm is 94.49
    // px, rounded to 94, less 7 is 87. Rounding costs up to half a pixel, about 0.13 mm, which the
    // 0.2 tolerance allows for.
    g->SetBounds(50, RoundEven(tableTop * k) - 7, 300, 100);
    frm.AddItem(g);
  }
  if (textTop >= 0) {
    auto* t = new TptText;
    t->SetBounds(50, RoundEven(textTop * k) - 7, 100, 30);
    frm.AddItem(t);
  }
  frm.CurView->Height = pageHeight;
  frm.CurView->TemplateZonesEnabled = enabled;
  frm.CurView->TemplateHeaderHeight = header;
  frm.CurView->TemplateFooterHeight = footer;
  frm.NormalizeTemplateZones();
  QVERIFY(frm.CurView->TemplateZonesEnabled);
  QVERIFY(qAbs(frm.CurView->TemplateHeaderHeight - wantHeader) < 0.2);
  QVERIFY(qAbs(frm.CurView->TemplateFooterHeight - wantFooter) < 0.2);
}

// Drags the header line once freely and once against each of its limits. After each drag both the
// stored height and, for the upper limit of the page, the line's place have to match.
void TestPrintDesign::splitterDrag() {
  TFrmDesignMain frm;
  frm.show();
  QVERIFY(QTest::qWaitForWindowExposed(&frm));
  QWidget* hs = Child(&frm, "FHeaderZoneSplitter");
  QWidget* fs = Child(&frm, "FFooterZoneSplitter");
  QVERIFY(hs->isVisible() && fs->isVisible());
  const double k = frm.PixelPerMmY;
  // The lines are not placed in page coordinates, so the panel's own y is subtracted wherever they
  // are compared with page positions.
  const int page = frm.PanPrint()->y();
  // 40 mm is 151 px. The handle's top lies 4 px higher, which puts its middle on the boundary.
  QCOMPARE(hs->y() - page, RoundEven(40 * k) - 4);
  QCOMPARE(Child<QLabel>(&frm, "FDetailZoneLabel")->text(), QStringLiteral("明细区"));
  // Drag the header line 38 px down: its top edge, 4 px above the line's
  // middle, becomes the header height.
  QTest::mousePress(hs, Qt::LeftButton, {}, QPoint(100, 4));
  // Built by hand so that the event carries the held left button and a matching global position; a
  // drag needs to see the button as still down.
  QMouseEvent move(QEvent::MouseMove, QPointF(100, 4 + 38), hs->mapToGlobal(QPointF(100, 42)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(hs, &move);
  QTest::mouseRelease(hs, Qt::LeftButton, {}, QPoint(100, 42));
  // The handle's top started at 151 - 4 = 147 px and moved 38, which makes 185 px, or 151 + 34:
  // about 48.95 mm.
  QVERIFY(qAbs(frm.CurView->TemplateHeaderHeight - (RoundEven(40 * k) + 34) / k) < 0.01);
  QVERIFY(frm.isNew);
  // Above the page top: at least 10 mm.
  QTest::mousePress(hs, Qt::LeftButton, {}, QPoint(100, 4));
  QMouseEvent up(QEvent::MouseMove, QPointF(100, -500), hs->mapToGlobal(QPointF(100, -500)), Qt::NoButton,
                 Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(hs, &up);
  QTest::mouseRelease(hs, Qt::LeftButton, {}, QPoint(100, -500));
  QCOMPARE(frm.CurView->TemplateHeaderHeight, 10.0);
  QCOMPARE(hs->y() - page, RoundEven(10 * k) - 4);
  // Into the footer: at most P - footer - 20.
  QTest::mousePress(hs, Qt::LeftButton, {}, QPoint(100, 4));
  QMouseEvent down(QEvent::MouseMove, QPointF(100, 5000), hs->mapToGlobal(QPointF(100, 5000)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(hs, &down);
  QTest::mouseRelease(hs, Qt::LeftButton, {}, QPoint(100, 5000));
  // With the default footer of 30 mm and 20 mm kept for details, a 297 mm page leaves the header
  // at most 247.
  QCOMPARE(frm.CurView->TemplateHeaderHeight, 297.0 - 30 - 20);
}

// On a page too low for the normal limits the lines must still land inside it. With H = 56 the
// header line sits at 56 - 40 = 16 and the footer line at 56 - 20 = 36, so they stay in order.
void TestPrintDesign::smallPageZoneLines() {
  TFrmDesignMain frm;
  frm.show();
  frm.CurView->Height = frm.CurView->LbHeight = 15;  // H = 56 px < 60
  frm.LayoutPage();
  const int page = frm.PanPrint()->y();
  const int H = int(15 * frm.PixelPerMmY);
  QCOMPARE(Child(&frm, "FHeaderZoneSplitter")->y() - page, H - 40 - 4);  // the header bounds cross: H - 40 wins
  QCOMPARE(Child(&frm, "FFooterZoneSplitter")->y() - page, H - 20 - 4);
  // Inserted items of every kind and a zoom, to look at.
  for (const char* b : {"BtnAddText", "BtnAddGrid", "BtnAddPic", "BtnAddShape"}) ClickChild(&frm, b);
  frm.CurView->Height = frm.CurView->LbHeight = 297;
  ClickChild(&frm, "BtnZoomIn");
  QVERIFY(frm.grab().save(QDir::temp().filePath("quorbin_designer_zoom2.png")));
  // Back on a full page at scale 2 the boundary is 40 mm × 7.559 = 302.36 px, rounded to 302, so
  // the handle's top is at 298. The panel's y read at the start still applies.
  QCOMPARE(Child(&frm, "FHeaderZoneSplitter")->y() - page, RoundEven(40 * frm.PixelPerMmY * 2) - 4);
}

void TestPrintDesign::landscapeZoneLines() {
  // A4 turned: the page is 210 mm high, and the footer line sits 30 mm
  // above that edge, where the printed page puts the footer zone.
  TFrmDesignMain frm;
  frm.show();
  frm.CurView->Orientation = poLandscape;
  frm.CurView->TemplateZonesEnabled = true;
  frm.CurView->TemplateHeaderHeight = 40;
  frm.CurView->TemplateFooterHeight = 30;
  frm.LayoutPage();
  const int page = frm.PanPrint()->y();
  QCOMPARE(frm.PanPrint()->height(), int(210 * frm.PixelPerMmY));
  const int H = int(210 * frm.PixelPerMmY);
  // H is 793 px and 30 mm is 113 px, so the handle's top is at 793 - 113 - 4 = 676. Measured from
  // the unturned height of 297 mm it would fall below the page, which the last check rules out.
  QCOMPARE(Child(&frm, "FFooterZoneSplitter")->y() - page, H - RoundEven(30 * frm.PixelPerMmY) - 4);
  QVERIFY(Child(&frm, "FFooterZoneSplitter")->y() + 4 < page + frm.PanPrint()->height());
}

// Tick positions are cut to whole pixels: 37.795 becomes 37 and, at twice the scale, 75.59 becomes
// 75. The start values rank the marks: a ten begins at 0, a five at 8 and a single millimetre at
// 14, so tens are longest.
void TestPrintDesign::rulerTicks() {
  const double s = 96 / 25.4;
  QCOMPARE(RulerTickPos(0, s), 0);
  QCOMPARE(RulerTickPos(10, s), 37);
  QCOMPARE(RulerTickPos(10, 2 * s), 75);
  QCOMPARE(RulerTickStart(10), 0);
  QCOMPARE(RulerTickStart(5), 8);
  QCOMPARE(RulerTickStart(3), 14);
}

// Builds a complete template in memory, loads it through the engine and saves it again. The
// picture goes to the temporary directory for viewing; only the item counts are compared.
void TestPrintDesign::lookOfTheDesigner() {
  RegisterGrids();
  TprintScene s(QStringLiteral("F"), 210, 297);
  auto* title = new TptText;
  title->SetBounds(250, 20, 300, 50);
  title->SetCaption(QStringLiteral("销售出库单"));
  TFont big;
  big.Size = 18;
  big.Bold = true;
  title->SetFont(big);
  title->SetAlignment(4);
  s.ToolList.Add(title);
  auto* cust = new TptText;
  cust->SetBounds(40, 100, 260, 36);
  cust->SetCaption(QStringLiteral("客户：客户名称"));
  s.ToolList.Add(cust);
  auto* g = new TptGrid;
  g->SetBounds(40, 170, 700, 300);
  g->SetShowBorder(true);
  g->GridHeadHeight = 8;
  g->SetColCount(4);
  const char* caps[] = {"商品", "数量", "单价", "金额"};
  for (int i = 0; i < 4; ++i) {
    g->Columns(i).Caption = QString::fromUtf8(caps[i]);
    g->Columns(i).Width = 40;
  }
  s.ToolList.Add(g);
  auto* bar = new TptBarCode;
  bar->SetBounds(520, 90, 220, 70);
  bar->SetCaption(QStringLiteral("01234567"));
  bar->SetBarType(14);
  s.ToolList.Add(bar);
  auto* foot = new TptText;
  foot->SetBounds(40, 1000, 260, 36);
  foot->SetCaption(QStringLiteral("制单人："));
  s.ToolList.Add(foot);
  // Has to be set before the window is created, because the designer reads the template when it
  // starts.
  Engine().TemplateObject = BuildTemplateJson(s, "F", "模板", {});
  TFrmDesignMain frm;
  frm.show();
  QVERIFY(QTest::qWaitForWindowExposed(&frm));
  frm.SelectItem(frm.CurView->ToolList[1]);
  QCoreApplication::processEvents();
  const QString path = QDir::temp().filePath("quorbin_designer_full.png");
  QVERIFY(frm.grab().save(path));
  qInfo("designer picture: %s", qPrintable(path));
  QCOMPARE(frm.CurView->ToolList.Count(), 5);
  // Save writes the same items back.
  ClickChild(&frm, "BtnSave");
  QCOMPARE(LastSaved()["dravo_item"].size(), size_t(5));
}

// Lists for each kind the tabs that stay visible, from left to right, and the one the dialog opens
// on, which is the tab particular to that kind.
void TestPrintDesign::tabsByKind_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QStringList>("tabs");
  QTest::addColumn<QString>("active");
  QTest::addColumn<QString>("caption");
  QTest::newRow("text") << int(ttText) << QStringList{"外观", "位置", "数据"} << "数据"
                        << "项目属性-[文字]";
  QTest::newRow("table") << int(ttGrid) << QStringList{"外观", "位置", "表格", "列属性"} << "表格"
                         << "项目属性-[表格]";
  QTest::newRow("shape") << int(ttShape) << QStringList{"外观", "位置", "形状"} << "形状"
                         << "项目属性-[形状]";
  QTest::newRow("barcode") << int(ttBarCode) << QStringList{"外观", "位置", "数据", "条码"} << "条码"
                           << "项目属性-[条码]";
  QTest::newRow("picture") << int(ttImage) << QStringList{"外观", "位置", "图片"} << "图片"
                           << "项目属性-[图片]";
}

void TestPrintDesign::tabsByKind() {
  QFETCH(int, kind);
  QFETCH(QStringList, tabs);
  QFETCH(QString, active);
  QFETCH(QString, caption);
  RegisterGrids();
  TFrmDesignMain frm;
  frm.ToolType = static_cast<TToolType>(kind);
  frm.InsertItem(0, 100, 100, 300, 200);
  // The dialog is a child of the window, yet both live on the stack. Declared second, it is
  // destroyed first and takes itself off its parent; the other way round the window would delete
  // it and it would be destroyed twice.
  TFrmToolProperty dlg(&frm);
  dlg.SetInit(frm.CurView, frm.PixelPerMmX, frm.PixelPerMmY);
  auto* pages = Child<QTabWidget>(&dlg, "PageMain");
  QStringList shown;
  // Tabs that do not apply are hidden and not removed, so count() includes them and visibility has
  // to be asked for each one.
  for (int i = 0; i < pages->count(); ++i)
    if (pages->isTabVisible(i)) shown << pages->tabText(i);
  QCOMPARE(shown, tabs);
  QCOMPARE(pages->tabText(pages->currentIndex()), active);
  QCOMPARE(dlg.windowTitle(), caption);
  dlg.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dlg));
  const QString path = QDir::temp().filePath(QStringLiteral("quorbin_property_%1.png").arg(QTest::currentDataTag()));
  QVERIFY(dlg.grab().save(path));
  // OK on an unchanged dialog keeps the item where it is.
  TCustomTool* t = frm.CurView->ToolList[0];
  const QRect before = t->BoundsRect();
  if (kind == ttImage) {
    pages->setCurrentIndex(0);  // no picture: only the picture tab refuses
  }
  QTest::mouseClick(Child<QPushButton>(&dlg, "BtnOk"), Qt::LeftButton);
  QVERIFY(dlg.SaveCompleted);
  QCOMPARE(t->BoundsRect(), before);
}

// Checks the smaller rules of the appearance tab: word wrap and alignment, alignment names, the
// font button, pen values, and the capitals line of a table.
void TestPrintDesign::lookTabDetails() {
  TprintScene scene(QStringLiteral("F"), 210, 297);
  auto* t = new TptText;
  t->SetAlignment(7);
  scene.ToolList.Add(t);
  scene.SelectList.Add(t);
  TFrmToolProperty dlg;
  dlg.SetInit(&scene, 96 / 25.4, 96 / 25.4);
  dlg.show();
  Child<QTabWidget>(&dlg, "PageMain")->setCurrentWidget(Child(&dlg, "TabGui"));
  QVERIFY(QTest::qWaitForWindowExposed(&dlg));
  auto* align = Child<QComboBox>(&dlg, "CmbAlignment");
  QCOMPARE(align->currentText(), QStringLiteral("右中对齐"));
  // Clicks near the left edge, on the box itself. The default is the widget's centre, which can
  // lie beyond the label of a wide check box and so miss it.
  QTest::mouseClick(Child<QCheckBox>(&dlg, "ChkWordWrap"), Qt::LeftButton, {}, QPoint(6, 8));
  QCOMPARE(align->currentText(), QStringLiteral("左上对齐"));
  align->setCurrentIndex(5);
  QTest::mouseClick(Child<QCheckBox>(&dlg, "ChkWordWrap"), Qt::LeftButton, {},
                    QPoint(6, 8));  // unchecking changes nothing
  QCOMPARE(align->currentIndex(), 5);
  // Position 9 lies beyond 8, the number of 右下, and still gets that name. An unknown name, in
  // turn, gives 4, the centre.
  QCOMPARE(AlignmentToName(9), QStringLiteral("右下"));
  QCOMPARE(NameToAlignment(QStringLiteral("左下")), 2);
  QCOMPARE(NameToAlignment(QStringLiteral("?")), 4);
  // The font button runs the font dialog through the library's modal runner.
  QStringList modal;
  g_modal = [&](QDialog* d) {
    modal << d->metaObject()->className();
    return int(QDialog::Rejected);
  };
  ClickChild(&dlg, "BtnFont");
  QCOMPARE(modal, QStringList{"QFontDialog"});
  // Border width and an unnamed colour survive Apply.
  TPen pen = t->Pen();
  // A colour the list has no name for. The dialog has to carry it along when another field, here
  // the border width, is applied.
  pen.Color = 0x123456;
  t->SetPen(pen);
  TFrmToolProperty dlg2;
  dlg2.SetInit(&scene, 96 / 25.4, 96 / 25.4);
  Child<QSpinBox>(&dlg2, "EdtBorderWidth")->setValue(3);
  QTest::mouseClick(Child<QPushButton>(&dlg2, "BtnApply"), Qt::LeftButton);
  QCOMPARE(t->Pen().Width, 3);
  QCOMPARE(t->Pen().Color, TColor(0x123456));

  // The capitals line asks for a ticked column first.
  auto* g = new TptGrid;
  scene.ToolList.Add(g);
  scene.SelectList.Clear();
  scene.SelectList.Add(g);
  TFrmToolProperty dlg3;
  dlg3.SetInit(&scene, 96 / 25.4, 96 / 25.4);
  dlg3.show();
  g_messages.clear();
  auto* daxie = Child<QCheckBox>(&dlg3, "CkDaxie");
  // No column is ticked yet, so a message appears but the box stays ticked. Only when the focus
  // reaches the column list is the tick taken back, with a second message.
  QTest::mouseClick(daxie, Qt::LeftButton, {}, QPoint(6, 8));
  QCOMPARE(g_messages, QStringList{QStringLiteral("请先在【列属性】里勾选需要参与合计的列。")});
  QVERIFY(daxie->isChecked());
  QApplication::setActiveWindow(&dlg3);
  Child<QComboBox>(&dlg3, "CmbDaXie")->setFocus();
  QTRY_VERIFY(!daxie->isChecked());
  QCOMPARE(g_messages.size(), 2);
}

// Opens the help button's target only for http and https. A file address and a bare path lead to
// nothing, and spaces around a web address are trimmed before it is opened.
void TestPrintDesign::helpOpensOnlyWebAddresses() {
  UrlRecorder h;
  // The file scheme is caught too, so a local address that got through would show up in the list
  // instead of reaching the desktop.
  for (const char* scheme : {"http", "https", "file"}) QDesktopServices::setUrlHandler(scheme, &h, "open");
  TFrmDesignMain frm;
  Engine().HelpAddress = QStringLiteral("file:///bin/sh");
  ClickChild(&frm, "btn7");
  Engine().HelpAddress = QStringLiteral("/usr/bin/xterm");
  ClickChild(&frm, "btn7");
  Engine().HelpAddress = QStringLiteral(" https://help.example.com/print ");
  ClickChild(&frm, "btn7");
  // Handlers are global and point at the recorder on this stack, so they must be removed before it
  // goes out of scope.
  for (const char* scheme : {"http", "https", "file"}) QDesktopServices::unsetUrlHandler(scheme);
  QCOMPARE(h.opened, QList<QUrl>{QUrl(QStringLiteral("https://help.example.com/print"))});
}

void TestPrintDesign::closingWithChangesAsks_data() {
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("closed");
  QTest::addColumn<int>("saves");
  QTest::newRow("save") << int(QuorbinAnswer::Save) << true << 1;
  QTest::newRow("discard") << int(QuorbinAnswer::Discard) << true << 0;
  QTest::newRow("cancel") << int(QuorbinAnswer::Cancel) << false << 0;
}

// The question appears only when there is something to lose. Save closes after writing once,
// Discard closes without writing, and Cancel keeps the window and its changes.
void TestPrintDesign::closingWithChangesAsks() {
  QFETCH(int, answer);
  QStringList asked;
  g_hooks.onAsk = [&](const QString& text) {
    asked << text;
    return QuorbinAnswer(answer);
  };
  TFrmDesignMain frm;
  frm.show();
  QVERIFY(QTest::qWaitForWindowExposed(&frm));
  // Nothing changed: no question (clicks and zoom are no change).
  QTest::mouseClick(frm.PanPrint(), Qt::LeftButton, {}, QPoint(300, 300));
  ClickChild(&frm, "BtnZoomIn");
  // Closing only hides the window, so the same object can be shown again for the second part.
  QVERIFY(frm.close());
  QVERIFY(asked.isEmpty());
  frm.show();
  QVERIFY(QTest::qWaitForWindowExposed(&frm));
  InsertRow(frm, 1);
  QVERIFY(frm.HasUnsavedChanges());
  // The tag is compared with a QByteArray so that the text is compared and not two pointers.
  QCOMPARE(frm.close(), QTest::currentDataTag() != QByteArray("cancel"));
  QCOMPARE(asked, QStringList{QStringLiteral("保存修改吗？")});
  QTEST(!frm.isVisible(), "closed");
  QTEST(int(g_saved.size()), "saves");
  if (answer == int(QuorbinAnswer::Save)) {
    QCOMPARE(LastSaved()["dravo_item"].size(), size_t(1));
    QVERIFY(!frm.HasUnsavedChanges());
  }
  // The window's own reject (the system's close of a dialog) asks too.
  if (answer == int(QuorbinAnswer::Cancel)) {
    // reject() hides a dialog without going through close(). It has to ask as well, and Cancel
    // must keep the window here too.
    frm.reject();
    QVERIFY(frm.isVisible());
    QCOMPARE(asked.size(), 2);
  }
}

// Esc first cancels whatever is in progress, the selection or an armed tool, and otherwise does
// nothing. The window stays open and no question is asked, even with unsaved items.
void TestPrintDesign::escapeNeverCloses() {
  QStringList asked;
  g_hooks.onAsk = [&](const QString& text) {
    asked << text;
    // Discard lets a close go through. If Esc did start one, the window would vanish and the
    // visibility checks would fail, instead of being held open by the answer.
    return QuorbinAnswer::Discard;
  };
  TFrmDesignMain frm;
  frm.show();
  QVERIFY(QTest::qWaitForWindowExposed(&frm));
  InsertRow(frm, 2);
  frm.SelectItem(frm.CurView->ToolList[0]);
  QVERIFY(frm.CurView->SelectList.Count() > 0);
  QTest::keyClick(Child<QAbstractButton>(&frm, "BtnSave"), Qt::Key_Escape);
  QVERIFY(frm.isVisible());
  QCOMPARE(frm.CurView->SelectList.Count(), 0);  // Esc cancels the selection
  // ... and an armed insert, without closing either.
  frm.ToolType = ttText;
  QTest::keyClick(frm.PanPrint(), Qt::Key_Escape);
  QCOMPARE(frm.ToolType, ttNone);
  QVERIFY(frm.isVisible());
  QVERIFY(asked.isEmpty());
  QCOMPARE(frm.CurView->ToolList.Count(), 2);
  // Even with nothing left to cancel (and unsaved items) Esc stays put.
  QTest::keyClick(frm.PanPrint(), Qt::Key_Escape);
  QVERIFY(frm.isVisible());
  QVERIFY(asked.isEmpty());
}

// Rows give size changes, not sizes. Equal width takes the second item from 60 to 100, thus 40
// more, and equal height from 20 to 40; the first item, being the model, does not change.
void TestPrintDesign::sizeButtons_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QSize>("first");   // size change of the first selected item
  QTest::addColumn<QSize>("second");  // of the second (first item 100 × 40 px, second 60 × 20 px inside)
  // One step is 1 mm: 4 px at 96 dpi.
  QTest::newRow("Btn1 增加宽度") << "Btn1" << QSize(4, 0) << QSize(4, 0);
  QTest::newRow("Btn2 同宽") << "Btn2" << QSize(0, 0) << QSize(40, 0);
  QTest::newRow("Btn3 同高") << "Btn3" << QSize(0, 0) << QSize(0, 20);
  QTest::newRow("Btn4 减小高度") << "Btn4" << QSize(0, -4) << QSize(0, -4);
}

void TestPrintDesign::sizeButtons() {
  QFETCH(QString, button);
  QFETCH(QSize, first);
  QFETCH(QSize, second);
  TFrmDesignMain frm;
  frm.show();
  QVERIFY(QTest::qWaitForWindowExposed(&frm));
  frm.ToolType = ttText;
  frm.InsertItem(0, 100, 100, 100, 40);
  // The insert before has disarmed the tool, so it is set again for the second item.
  frm.ToolType = ttText;
  frm.InsertItem(0, 100, 300, 60, 20);
  TCustomTool* a = frm.CurView->ToolList[0];
  TCustomTool* b = frm.CurView->ToolList[1];
  frm.UnselectItem(nullptr);
  frm.SelectItem(a);
  frm.SelectItem(b);
  // The sizes are measured before the click, so the differences show the effect of the button
  // alone.
  const QSize a0 = a->BoundsRect().size(), b0 = b->BoundsRect().size();
  auto* btn = Child<QAbstractButton>(&frm, button.toLatin1().constData());
  QVERIFY(btn->isEnabled());
  QVERIFY(!btn->toolTip().isEmpty());
  QTest::mouseClick(btn, Qt::LeftButton);
  QCOMPARE(a->BoundsRect().size() - a0, first);
  QCOMPARE(b->BoundsRect().size() - b0, second);
}

// Opens one window on a template without a page and another on a template with one, and compares
// page size and hint.
void TestPrintDesign::pagelessTemplateOpensOnA4() {
  // The "{}" an old book may still hold: an A4 page and a short hint, not
  // a 0 × 0 page.
  Engine().TemplateObject = ParseTemplateText(QStringLiteral("{}"));
  TFrmDesignMain frm;
  frm.show();
  QVERIFY(QTest::qWaitForWindowExposed(&frm));
  QCOMPARE(frm.CurView->Width, 210.0);
  QCOMPARE(frm.CurView->Height, 297.0);
  // 210 mm is 793.7 px and 297 mm is 1122.5 px, both cut to whole pixels.
  QCOMPARE(frm.PanPrint()->size(), QSize(793, 1122));
  auto* hint = Child<QLabel>(&frm, "LabPageHint");
  QVERIFY(hint->isVisible());
  QVERIFY(hint->text().contains(QStringLiteral("A4")));
  QCoreApplication::processEvents();
  const QString path = QDir::temp().filePath("quorbin_designer_pageless.png");
  QVERIFY(frm.grab().save(path));
  qInfo("designer picture: %s", qPrintable(path));
  // A template with a page shows none.
  Engine().TemplateObject =
      ParseTemplateText(QStringLiteral(R"({"dravo_scene":{"v_PageWidth":148,"v_PageHeight":210}})"));
  TFrmDesignMain other;
  other.show();
  QVERIFY(QTest::qWaitForWindowExposed(&other));
  QVERIFY(!Child<QLabel>(&other, "LabPageHint")->isVisible());
  // The template names only the page size. The label has no size of its own there and takes over
  // the page's 148.
  QCOMPARE(other.CurView->LbWidth, 148.0);
}

// Values with decimals, and a setting the dialog does not offer, must come through Apply
// unchanged, also when it is pressed twice.
void TestPrintDesign::propertyDialogKeepsWhatWasTyped() {
  RegisterGrids();
  TFrmDesignMain frm;
  frm.show();
  QVERIFY(QTest::qWaitForWindowExposed(&frm));
  auto* g = new TptGrid;
  g->Grid = QStringLiteral("明细表");
  g->SetColCount(2);
  g->Columns(0).Width = 30.25;
  g->Columns(1).Width = 20;
  g->ShowSum = true;  // from the template: not offered, kept
  g->SetBounds(100, 100, 300, 200);
  // The item is made here and not by InsertItem, so the steps that join it to the designer are
  // done by hand: hook its events, add it to the list, give it the page as parent and select it.
  frm.HookItem(g);
  frm.AddItem(g);
  g->SetParent(frm.PanPrint());
  frm.SelectItem(g);
  TFrmToolProperty dlg(&frm);
  dlg.SetInit(frm.CurView, frm.PixelPerMmX, frm.PixelPerMmY);
  Child<QLineEdit>(&dlg, "EdtGridHeadHeight")->setText(QStringLiteral("8.5"));
  auto* cols = Child<QTableWidget>(&dlg, "AdvGrid");
  auto* hint = Child<QLabel>(&dlg, "LabColumnWidths");
  // Asks for the explicit hidden state, since the dialog is never shown and isVisible() would say
  // nothing.
  QVERIFY(hint->isHidden());
  // Columns wider than the table (300 px = 75.66 mm inside) are said so.
  cols->item(1, 3)->setText(QStringLiteral("60"));
  QVERIFY(!hint->isHidden());
  QVERIFY(hint->text().contains(QStringLiteral("90.25")));
  cols->item(1, 3)->setText(QStringLiteral("20.5"));
  QVERIFY(hint->isHidden());
  // The data source is checked on Apply whichever tab is showing.
  QTest::mouseClick(Child<QPushButton>(&dlg, "BtnApply"), Qt::LeftButton);
  QTest::mouseClick(Child<QPushButton>(&dlg, "BtnApply"),
                    Qt::LeftButton);  // a second Apply does not round the widths either
  QCOMPARE(g->GridHeadHeight, 8.5);
  QCOMPARE(g->Columns(0).Width, 30.25);
  QCOMPARE(g->Columns(1).Width, 20.5);
  QCOMPARE(g->ShowSum, true);
}

// Supplies main() with a QApplication, which the widgets need. The generated file is included
// after it because classes with Q_OBJECT are declared in this source file and not in a header.
QTEST_MAIN(TestPrintDesign)
#include "tst_printdesign.moc"
