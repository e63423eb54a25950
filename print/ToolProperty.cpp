/*
 * Edits the print items selected in a scene through a dialog of eight pages. SetInit comes first:
 * it stores the scene and pixel scale, shows the pages that fit the first selected item, fills the
 * table lists and loads that item into the widgets. Apply and OK validate, then write the shown
 * pages to every selected item. Fonts and the picture wait in members until then, as the widgets
 * only preview them, and loading_ silences reactions to values set by code. Small helpers
 * translate between list positions, names and stored codes.
 */
#include "ToolProperty.h"

#include "design_main.h"
#include "engine.h"
#include "ttext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The index is the alignment code: three times the horizontal position plus the vertical one, so
// 中上 is 3 × 1 + 0 = 3. The alignment list on the look page uses the same order, so reordering here
// would change the meaning of stored codes.
const char* const kAlignNames[] = {"左上", "左中", "左下", "中上", "中中", "中下", "右上", "右中", "右下"};

QStringList Utf8List(std::initializer_list<const char*> items) {
  QStringList l;
  for (const char* s : items) l << QString::fromUtf8(s);
  return l;
}

// Items are added before a caller can connect signals, so the first selection made by addItems
// goes unnoticed. The caller still has to place the box in a layout.
QComboBox* Combo(QWidget* parent, const char* name, const QStringList& items = {}, bool editable = false) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setEditable(editable);
  c->addItems(items);
  c->setMinimumWidth(180);
  return c;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* text) {
  auto* c = new QCheckBox(QString::fromUtf8(text), parent);
  c->setObjectName(QString::fromLatin1(name));
  return c;
}

QLineEdit* Edit(QWidget* parent, const char* name, const QString& text = QString()) {
  auto* e = new QLineEdit(text, parent);
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

// The spin box clamps what is set into lo..hi: a value of 1500 in a box of 1 to 1000 shows as
// 1000.
QSpinBox* Spin(QWidget* parent, const char* name, int lo, int hi) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setRange(lo, hi);
  return s;
}

QLabel* Label(QWidget* parent, const char* text) { return new QLabel(QString::fromUtf8(text), parent); }

// A colour box: the named colours, plus the item's own when it has another.
QComboBox* ColorBox(QWidget* parent, const char* name) {
  auto* c = Combo(parent, name);
  for (TColor col : {clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clGray, clSilver, clRed, clLime,
                     clYellow, clBlue, clFuchsia, clAqua, clWhite, clWindowText, clWindow, clBtnFace}) {
    QPixmap px(16, 12);
    px.fill(ColorToQColor(col));
    // The colour travels as item data and the name is only for display. Storing it as int here and
    // searching for an int in SetColorBox keeps the two comparable.
    c->addItem(QIcon(px), ColorToString(col), static_cast<int>(col));
  }
  return c;
}
// Searches by value, not by name. An unknown colour is appended with its own swatch and stays in
// the box, so loading it a second time finds it instead of adding it twice.
void SetColorBox(QComboBox* box, TColor col) {
  int i = box->findData(static_cast<int>(col));
  if (i < 0) {
    QPixmap px(16, 12);
    px.fill(ColorToQColor(col));
    box->addItem(QIcon(px), ColorToString(col), static_cast<int>(col));
    i = box->count() - 1;
  }
  box->setCurrentIndex(i);
}
TColor ColorOf(const QComboBox* box) { return static_cast<TColor>(box->currentData().toInt()); }

QString FormatMm(double v) { return FormatFixed(v, 2); }

// Pen styles in the order of the border list.
const TPenStyle kBorderStyles[] = {psSolid, psDash, psDashDot, psDashDotDot, psDot};

// Starts from the previous font so that whatever QFont does not deliver here is carried over.
TFont FromQFont(const QFont& q, const TFont& keep) {
  TFont f = keep;
  f.Name = q.family();
  // QFont reports -1 as the point size of a font that was sized in pixels; the earlier size is
  // then kept.
  if (q.pointSize() > 0) f.Size = q.pointSize();
  f.Bold = q.bold();
  f.Italic = q.italic();
  f.Underline = q.underline();
  f.StrikeOut = q.strikeOut();
  return f;
}

// The sample is sized for 96 dots per inch, whatever the scene's scale; abs accepts a height of
// either sign.
QFont SampleQFont(const TFont& f) { return ToQFont(f, std::abs(f.Height(96))); }

// The editors of the column grid by column.
class ColumnDelegate : public QStyledItemDelegate {
 public:
  // The field names come through a callback rather than a fixed list, so each opened editor offers
  // the fields of the table selected at that moment.
  ColumnDelegate(QObject* parent, std::function<QStringList()> fieldKeys)
      : QStyledItemDelegate(parent), fieldKeys_(std::move(fieldKeys)) {}
  // Picks the editor by column: lists for the field, both alignments and the decimals, a checked
  // number edit for the width, and the default editor elsewhere. Columns 0 and 7 do not get this
  // far, because InitColumnRow makes their cells read-only.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& opt, const QModelIndex& idx) const override {
    QStringList entries;
    switch (idx.column()) {
      // The empty first entry lets a column be left without a field.
      case 1: entries << QString() << fieldKeys_(); break;
      case 4:
      // These are the names of kAlignNames in another order. That is harmless because the cell
      // stores the name, and NameToAlignment looks up the code on apply.
      case 5: entries = Utf8List({"中中", "左中", "右中", "中上", "左上", "右上", "中下", "左下", "右下"}); break;
      case 6: entries = Utf8List({"-1", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}); break;
      case 3: {
        auto* e = new QLineEdit(parent);
        // Two decimals match the 0.01 mm to which ApplyTo rounds the width. The edit owns the
        // validator and takes it along when the editor closes.
        e->setValidator(new QDoubleValidator(0, 10000, 2, e));
        return e;
      }
      default: return QStyledItemDelegate::createEditor(parent, opt, idx);
    }
    auto* c = new QComboBox(parent);
    c->addItems(entries);
    return c;
  }
  void setEditorData(QWidget* editor, const QModelIndex& idx) const override {
    if (auto* c = qobject_cast<QComboBox*>(editor)) {
      const int i = c->findText(idx.data().toString());
      // A text missing from the list gives -1, which would leave the editor blank, so the first
      // entry is selected instead.
      c->setCurrentIndex(std::max(0, i));
      return;
    }
    QStyledItemDelegate::setEditorData(editor, idx);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* m, const QModelIndex& idx) const override {
    if (auto* c = qobject_cast<QComboBox*>(editor)) {
      // Cells hold the visible text, not the list index, because ApplyTo reads them back as text.
      m->setData(idx, c->currentText());
      return;
    }
    QStyledItemDelegate::setModelData(editor, m, idx);
  }

 private:
  std::function<QStringList()> fieldKeys_;
};

// Gives null when the item is of another kind. ApplyTo relies on this: a selection may mix kinds,
// and each block of special fields skips the items it does not fit.
template <class T>
T* As(TCustomTool* t) {
  return dynamic_cast<T*>(t);
}

}  // namespace

// ---- pure helpers ----------------------------------------------------------

QString AlignmentToName(int a) { return QString::fromUtf8(kAlignNames[a >= 0 && a <= 7 ? a : 8]); }

// Reverses AlignmentToName. Text that is no known name, including an empty cell, becomes 4, 中中. In
// the other direction, codes outside 0 to 7 all read 右下, so a stored 12 comes back as 8.
int NameToAlignment(const QString& name) {
  for (int i = 0; i < 9; ++i)
    if (name == QString::fromUtf8(kAlignNames[i])) return i;
  return 4;
}

// Type 1 is the position of the capital-letter amount in the sum type list; every other value
// takes the lower-case wording.
QString SumSourceCaption(const QString& field, int sumType) {
  return field + (sumType == 1 ? QStringLiteral("合计（货币大写）") : QStringLiteral("合计（货币小写）"));
}

QString DateSourceCaption(const QString& format) { return QStringLiteral("日期") + format; }

// Limits the width to 500 pixels and keeps the proportions: 2000 × 1500 becomes 500 × 375.
// Narrower pictures come back unchanged however tall they are, and so does a null image.
QImage ScalePictureForBox(const QImage& img) {
  if (img.isNull() || img.width() <= 500) return img;
  const int h = RoundEven(img.height() * 500.0 / img.width());
  // A very flat picture would round to height 0 and give a null image: 3000 × 1 yields 0.17, so at
  // least one row is kept.
  QImage out(500, std::max(1, h), QImage::Format_RGB32);
  QPainter p(&out);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(out.rect(), img);
  return out;
}

// This is the order of the list on screen, which differs from the stored type numbers. An index of
// the barcode box must therefore pass through the two conversions below.
const QStringList& BarcodeListNames() {
  static const QStringList names =
      Utf8List({"Code128A", "Code128B", "Code128C", "Code39",   "Code39Ext", "Code93", "Code93Ext", "Code25IL",
                "Code25IT", "Code25Mx", "CodeMSI",  "PostNet",  "Codabar",   "EAN8",   "EAN13",     "EAN128A",
                "EAN128B",  "EAN128C",  "UPC_A",    "UPC_EODD", "UPC_EVEN",  "UPC_S2", "UPC_S5"});
  return names;
}

// The symbology enumeration's order (the template's BarType).
static const QStringList& BarcodeEnumNames() {
  static const QStringList names =
      Utf8List({"Code25IL", "Code25IT",  "Code25Mx", "Code39",   "Code39Ext", "Code128A", "Code128B", "Code128C",
                "Code93",   "Code93Ext", "CodeMSI",  "PostNet",  "Codabar",   "EAN8",     "EAN13",    "EAN128A",
                "EAN128B",  "EAN128C",   "UPC_A",    "UPC_EODD", "UPC_EVEN",  "UPC_S2",   "UPC_S5"});
  return names;
}

// Translates by name: list entry 0 is Code128A, which stands at position 5 in the enumeration. A
// name has to be spelled the same in both lists, otherwise indexOf returns -1. No selection gives
// type 0.
int BarcodeListIndexToType(int index) {
  if (index < 0 || index >= BarcodeListNames().size()) return 0;
  return static_cast<int>(BarcodeEnumNames().indexOf(BarcodeListNames()[index]));
}

// The way back: type 0 is Code25IL, found at list position 7. A type outside the enumeration
// selects the first entry.
int BarcodeTypeToListIndex(int barType) {
  if (barType < 0 || barType >= BarcodeEnumNames().size()) return 0;
  return static_cast<int>(BarcodeListNames().indexOf(BarcodeEnumNames()[barType]));
}

// When set, this is asked for the path in place of the file dialog; an empty answer counts as
// cancelled. It is static, so it applies to all dialogs of this class.
std::function<QString(QWidget*)> TFrmToolProperty::AskPictureFile;

// ---- the dialog ------------------------------------------------------------

TFrmToolProperty::TFrmToolProperty(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmToolProperty"));
  setWindowTitle(QStringLiteral("文字项目"));
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  resize(668, 539);
  QFont f(QStringLiteral("宋体"));
  f.setPixelSize(15);
  setFont(f);

  auto* root = new QVBoxLayout(this);
  PageMain = new QTabWidget(this);
  PageMain->setObjectName(QStringLiteral("PageMain"));
  root->addWidget(PageMain, 1);
  // The pages are built without a parent and addTab takes ownership. All of them must exist before
  // the connections below, which use widgets from several pages. The page pointers are kept
  // because SetInit shows and hides by page, not by position.
  PageMain->addTab(TabGui = BuildGuiTab(), QStringLiteral("外观"));
  PageMain->addTab(TabPosition = BuildPositionTab(), QStringLiteral("位置"));
  PageMain->addTab(TabData = BuildDataTab(), QStringLiteral("数据"));
  PageMain->addTab(TabGrid = BuildGridTab(), QStringLiteral("表格"));
  PageMain->addTab(TabColumn = BuildColumnTab(), QStringLiteral("列属性"));
  PageMain->addTab(TabBarcode = BuildBarcodeTab(), QStringLiteral("条码"));
  PageMain->addTab(TabShape = BuildShapeTab(), QStringLiteral("形状"));
  PageMain->addTab(TabPicture = BuildPictureTab(), QStringLiteral("图片"));
  TabGui->setObjectName(QStringLiteral("TabGui"));
  TabPosition->setObjectName(QStringLiteral("TabPosition"));
  TabData->setObjectName(QStringLiteral("TabData"));
  TabGrid->setObjectName(QStringLiteral("TabGrid"));
  TabColumn->setObjectName(QStringLiteral("TabColumn"));
  TabBarcode->setObjectName(QStringLiteral("TabBarcode"));
  TabShape->setObjectName(QStringLiteral("TabShape"));
  TabPicture->setObjectName(QStringLiteral("TabPicture"));
  connect(PageMain, &QTabWidget::currentChanged, this, [this](int) {
    // The sum ticks are set on the column page, so the list of summed columns is refreshed each
    // time the table page comes to the front.
    if (PageMain->currentWidget() == TabGrid) RebuildDaxieList();  // TabGridShow
  });
  // The table's width is edited on the position page but limits the column widths, so the hint has
  // to follow this edit as well.
  connect(EdtWidth, &QLineEdit::textChanged, this, [this] { UpdateColumnWidthHint(); });

  auto* bar = new QWidget(this);
  bar->setFixedHeight(55);
  auto* bl = new QHBoxLayout(bar);
  bl->addStretch(1);
  struct B {
    const char* name;
    const char* text;
    void (TFrmToolProperty::*slot)();
  };
  for (const B& b : {B{"BtnOk", "确定(&O)", &TFrmToolProperty::BtnOkClick},
                     B{"BtnCancel", "取消(&C)", &TFrmToolProperty::BtnCancelClick},
                     B{"BtnApply", "应用(&A)", &TFrmToolProperty::BtnApplyClick}}) {
    auto* btn = new QPushButton(QString::fromUtf8(b.text), bar);
    btn->setObjectName(QString::fromLatin1(b.name));
    // QDialog turns Enter into a click on its default button; with auto-default off, Enter in an
    // edit does not apply or close anything.
    btn->setAutoDefault(false);
    bl->addWidget(btn);
    // Copied out of b because the array being looped over is gone after the loop, while the lambda
    // lives as long as its button.
    auto slot = b.slot;
    connect(btn, &QPushButton::clicked, this,
            [this, slot] { QuorbinGuarded(this, [this, slot] { (this->*slot)(); }); });
  }
  root->addWidget(bar);
}

QWidget* TFrmToolProperty::BuildGuiTab() {
  auto* tab = new QWidget;
  auto* g = new QGridLayout(tab);
  g->addWidget(Label(tab, "文字字体"), 0, 0);
  PnlFont = new QLabel(QStringLiteral("文字字体"), tab);
  PnlFont->setObjectName(QStringLiteral("PnlFont"));
  PnlFont->setFrameShape(QFrame::StyledPanel);
  PnlFont->setMinimumHeight(30);
  g->addWidget(PnlFont, 0, 1);
  auto* fontEdit = Edit(tab, "EdtFontName", QStringLiteral("(选择字体)"));
  fontEdit->setReadOnly(true);
  g->addWidget(fontEdit, 0, 2);
  auto* btnFont = new QPushButton(QStringLiteral("…"), tab);
  btnFont->setObjectName(QStringLiteral("BtnFont"));
  btnFont->setAutoDefault(false);
  g->addWidget(btnFont, 0, 3);
  // Only an accepted choice replaces sampleFont_. The label merely previews it; the items receive
  // the font in ApplyTo.
  connect(btnFont, &QPushButton::clicked, this, [this] {
    QFontDialog dlg(SampleQFont(sampleFont_), this);
    if (QuorbinExec(&dlg) == QDialog::Accepted) {
      sampleFont_ = FromQFont(dlg.selectedFont(), sampleFont_);
      PnlFont->setFont(SampleQFont(sampleFont_));
    }
  });
  QStringList aligns;
  // Entries follow kAlignNames, so the box index is itself the alignment code and needs no
  // conversion.
  for (const char* n : kAlignNames) aligns << QString::fromUtf8(n) + QStringLiteral("对齐");
  g->addWidget(Label(tab, "对齐方式："), 1, 0);
  g->addWidget(CmbAlignment = Combo(tab, "CmbAlignment", aligns), 1, 1);
  g->addWidget(ChkShowBorder = Check(tab, "ChkShowBorder", "显示边框"), 2, 0);
  g->addWidget(Label(tab, "边框类型："), 3, 0);
  // The order must match kBorderStyles, since loading and applying use the box index as a position
  // in that array.
  g->addWidget(CmbBorderStyle = Combo(tab, "CmbBorderStyle", Utf8List({"实线", "划线", "点划线", "双点划线", "虚线"})),
               3, 1);
  g->addWidget(Label(tab, "边框宽度："), 4, 0);
  g->addWidget(EdtBorderWidth = Spin(tab, "EdtBorderWidth", 1, 10), 4, 1);
  g->addWidget(Label(tab, "边框颜色："), 5, 0);
  g->addWidget(ClbBorderColor = ColorBox(tab, "ClbBorderColor"), 5, 1);
  g->addWidget(Label(tab, "背景颜色："), 6, 0);
  g->addWidget(ClbBackColor = ColorBox(tab, "ClbBackColor"), 6, 1);
  g->addWidget(Label(tab, "边框特殊："), 7, 0);
  g->addWidget(CmbBorderOther =
                   Combo(tab, "CmbBorderOther",
                         Utf8List({"无特殊设置", "仅显示下边框", "仅显示上边框", "仅显示上下边框", "仅显示左右边框"})),
               7, 1);
  g->addWidget(ChkTransparent = Check(tab, "ChkTransparent", "透明"), 8, 0);
  g->addWidget(ChkWordWrap = Check(tab, "ChkWordWrap", "自动换行"), 8, 1);
  g->addWidget(chkAutoSpace = Check(tab, "chkAutoSpace", "自动间距"), 9, 0);
  // Hidden but still loaded and applied, so the setting passes through the dialog with its value
  // intact.
  chkAutoSpace->setVisible(false);
  g->addWidget(ChkVisible = Check(tab, "ChkVisible", "本元素是否可见"), 9, 1);
  g->setRowStretch(10, 1);
  // The clicked signal comes from the user only. With toggled, loading an item that wraps its text
  // would reset that item's alignment to the first entry, 左上.
  connect(ChkWordWrap, &QCheckBox::clicked, this, [this](bool on) {
    if (on) CmbAlignment->setCurrentIndex(0);
  });
  return tab;
}

QWidget* TFrmToolProperty::BuildPositionTab() {
  auto* tab = new QWidget;
  auto* g = new QGridLayout(tab);
  struct R {
    const char* name;
    const char* label;
    QLineEdit** e;
  };
  int row = 0;
  // Each entry carries the address of the member to fill, so one loop can create the four edits.
  // Afterwards row is 4, where the rotation goes; its index is what ApplyTo casts to TRotation.
  for (const R& r : {R{"EdtLeft", "左 边 距：", &EdtLeft}, R{"EdtTop", "上 边 距：", &EdtTop},
                     R{"EdtWidth", "项目宽度：", &EdtWidth}, R{"EdtHeight", "项目高度：", &EdtHeight}}) {
    g->addWidget(Label(tab, r.label), row, 0);
    g->addWidget(*r.e = Edit(tab, r.name), row, 1);
    g->addWidget(Label(tab, "毫米"), row, 2);
    ++row;
  }
  g->addWidget(Label(tab, "旋转角度："), row, 0);
  g->addWidget(CmbAngle = Combo(tab, "CmbAngle", Utf8List({"旋转0度", "旋转90度", "旋转180度", "旋转270度"})), row, 1);
  g->setRowStretch(row + 1, 1);
  g->setColumnStretch(3, 1);
  return tab;
}

QWidget* TFrmToolProperty::BuildDataTab() {
  auto* tab = new QWidget;
  auto* v = new QVBoxLayout(tab);
  auto* top = new QHBoxLayout;
  top->addWidget(Label(tab, "数据来源："));
  top->addWidget(CmbTextDataSource =
                     Combo(tab, "CmbTextDataSource", Utf8List({"常量", "数据库", "合计数据", "条件判断", "日期时间"})),
                 1);
  v->addLayout(top);
  dataPanels_ = new QStackedWidget(tab);
  v->addWidget(dataPanels_, 1);

  // Panels enter the stack in the order of these calls, which must equal the order of the source
  // list: its index selects the panel directly. The returned layout already belongs to the panel,
  // which callers reach through parentWidget.
  auto panel = [this](const char* name) {
    auto* p = new QWidget;
    p->setObjectName(QString::fromLatin1(name));
    dataPanels_->addWidget(p);
    return new QGridLayout(p);
  };
  QGridLayout* g = panel("PnlConst");
  g->addWidget(Label(g->parentWidget(), "文    字："), 0, 0, Qt::AlignTop);
  g->addWidget(EdtTextCaption = new QPlainTextEdit(g->parentWidget()), 0, 1);
  EdtTextCaption->setObjectName(QStringLiteral("EdtTextCaption"));

  g = panel("PnlData");
  QWidget* p = g->parentWidget();
  g->addWidget(Label(p, "数 据 表："), 0, 0);
  g->addWidget(CmbTextTable = Combo(p, "CmbTextTable"), 0, 1);
  g->addWidget(Label(p, "字 段 名："), 1, 0);
  g->addWidget(CmbTextField = Combo(p, "CmbTextField"), 1, 1);
  g->addWidget(Label(p, "显示方式："), 2, 0);
  g->addWidget(CmbTextDisplayMode =
                   Combo(p, "CmbTextDisplayMode",
                         Utf8List({"0 - 只显示第一行", "1 - 每页显示一行", "2 - 只显示在第一页", "3 - 只显示在末页"})),
               2, 1);
  g->setRowStretch(3, 1);

  g = panel("PnlSum");
  p = g->parentWidget();
  g->addWidget(Label(p, "数 据 表："), 0, 0);
  g->addWidget(CmbSumTable = Combo(p, "CmbSumTable"), 0, 1);
  g->addWidget(Label(p, "字 段 名："), 1, 0);
  g->addWidget(CmbSumField = Combo(p, "CmbSumField"), 1, 1);
  g->addWidget(Label(p, "合计类型："), 2, 0);
  g->addWidget(CmbTextSumType = Combo(p, "CmbTextSumType", Utf8List({"合计（货币小写）", "合计（货币大写）"})), 2, 1);
  g->addWidget(Label(p, "每页行数："), 3, 0);
  g->addWidget(EdtPageRows = Edit(p, "EdtPageRows"), 3, 1);
  g->setRowStretch(4, 1);

  g = panel("PnlCondition");
  p = g->parentWidget();
  g->addWidget(Label(p, "数 据 表："), 0, 0);
  g->addWidget(CmbConditionTable = Combo(p, "CmbConditionTable"), 0, 1);
  g->addWidget(Label(p, "条    件："), 1, 0, Qt::AlignTop);
  g->addWidget(MmoTextCondition = new QPlainTextEdit(p), 1, 1);
  MmoTextCondition->setObjectName(QStringLiteral("MmoTextCondition"));
  g->addWidget(Label(p, "供选字段："), 2, 0, Qt::AlignTop);
  g->addWidget(meField = new QPlainTextEdit(p), 2, 1);
  meField->setObjectName(QStringLiteral("meField"));
  meField->setReadOnly(true);
  // Cuts the condition to its first 8000 characters. setPlainText triggers this handler again, but
  // the text is then exactly 8000 long and the second call ends the recursion.
  connect(MmoTextCondition, &QPlainTextEdit::textChanged, this, [this] {
    const QString t = MmoTextCondition->toPlainText();
    if (t.size() > 8000) MmoTextCondition->setPlainText(t.left(8000));
  });

  g = panel("PnlDate");
  p = g->parentWidget();
  g->addWidget(Label(p, "格    式："), 0, 0);
  // Editable, so formats beyond the offered ones can be typed; loading depends on it too, because
  // setEditText needs an editable box.
  g->addWidget(CmbTextFormat = Combo(p, "CmbTextFormat",
                                     Utf8List({"YYYY-MM-DD", "hh:mm:ss", "YYYY-MM-DD hh:mm:ss", "MM/DD/YYYY",
                                               "DD/MM/YYYY", "YYYY年MM月DD日"}),
                                     true),
               0, 1);
  g->setRowStretch(1, 1);

  // Connected once all panels exist, because these handlers reach across them, down to the field
  // help on the condition panel.
  connect(CmbTextDataSource, &QComboBox::currentIndexChanged, this, &TFrmToolProperty::ShowTextSourcePanel);
  connect(CmbTextTable, &QComboBox::currentTextChanged, this,
          [this](const QString& t) { FillFieldNames(t, CmbTextField); });
  connect(CmbSumTable, &QComboBox::currentTextChanged, this,
          [this](const QString& t) { FillFieldNames(t, CmbSumField); });
  // The condition panel has no field box, so null is passed and only the help list of field names
  // is refreshed.
  connect(CmbConditionTable, &QComboBox::currentTextChanged, this,
          [this](const QString& t) { FillFieldNames(t, nullptr); });
  return tab;
}

QWidget* TFrmToolProperty::BuildGridTab() {
  auto* tab = new QWidget;
  auto* g = new QGridLayout(tab);
  g->addWidget(Label(tab, "数 据 表："), 0, 0);
  g->addWidget(CmbGridTable = Combo(tab, "CmbGridTable"), 0, 1);
  g->addWidget(Label(tab, "(一般选择【子表】)"), 0, 2);
  // Kept as a member because the spin box beside it has two meanings, a row count or a detail row
  // height, and the label has to say which.
  g->addWidget(rowCountLabel_ = Label(tab, "表格行数："), 1, 0);
  g->addWidget(EdtGridRowCount = Spin(tab, "EdtGridRowCount", 1, 1000), 1, 1);
  g->addWidget(Label(tab, "表格列数："), 2, 0);
  g->addWidget(EdtGridColCount = Spin(tab, "EdtGridColCount", 1, 1000), 2, 1);
  auto* head = new QGroupBox(QStringLiteral("表头"), tab);
  auto* hl = new QGridLayout(head);
  hl->addWidget(ChkGridShowHead = Check(head, "ChkGridShowHead", "显示表头"), 0, 0);
  hl->addWidget(Label(head, "字体："), 1, 0);
  hl->addWidget(EdtGridHeadFont = Edit(head, "EdtGridHeadFont", QStringLiteral("(选择字体)")), 1, 1);
  EdtGridHeadFont->setReadOnly(true);
  auto* btnHeadFont = new QPushButton(QStringLiteral("…"), head);
  btnHeadFont->setObjectName(QStringLiteral("BtnBillHeadFont"));
  btnHeadFont->setAutoDefault(false);
  hl->addWidget(btnHeadFont, 1, 2);
  hl->addWidget(Label(head, "表头高度："), 2, 0);
  hl->addWidget(EdtGridHeadHeight = Edit(head, "EdtGridHeadHeight"), 2, 1);
  hl->addWidget(Label(head, "毫米"), 2, 2);
  g->addWidget(head, 3, 0, 1, 4);
  connect(btnHeadFont, &QPushButton::clicked, this, [this] {
    QFontDialog dlg(SampleQFont(headFont_), this);
    if (QuorbinExec(&dlg) == QDialog::Accepted) {
      headFont_ = FromQFont(dlg.selectedFont(), headFont_);
      EdtGridHeadFont->setFont(SampleQFont(headFont_));
    }
  });
  g->addWidget(ChkGridFullNull = Check(tab, "ChkGridFullNull", "不足数据行数补空行"), 4, 0, 1, 2);
  auto* total = new QHBoxLayout;
  total->addWidget(ChkGridShowTotal = Check(tab, "ChkGridShowTotal", "显示合计"));
  total->addWidget(EdtGridTotalText = Edit(tab, "EdtGridTotalText", QStringLiteral("本页小计")));
  total->addWidget(Label(tab, "在"));
  total->addWidget(EdtGridSumCol = Spin(tab, "EdtGridSumCol", 1, 1000));
  total->addWidget(Label(tab, "列"));
  g->addLayout(total, 5, 0, 1, 4);
  // Unlike clicked, toggled also reports changes made by code, so the text box follows the tick
  // while an item is loading.
  connect(ChkGridShowTotal, &QCheckBox::toggled, EdtGridTotalText, &QWidget::setEnabled);
  g->addWidget(CkDaxie = Check(tab, "CkDaxie", "显示金额大写，请选择需要大写的合计列"), 6, 0, 1, 3);
  g->addWidget(CmbDaXie = Combo(tab, "CmbDaXie", {}, true), 7, 1);
  // Focus in an editable combo box can arrive at the box or at its inner line edit, so both are
  // watched, together with the tick box.
  CkDaxie->installEventFilter(this);
  CmbDaXie->installEventFilter(this);
  if (CmbDaXie->lineEdit()) CmbDaXie->lineEdit()->installEventFilter(this);
  // Kept for the template but not offered.
  ChkGridShowSum = Check(tab, "ChkGridShowSum", "页尾小计");
  EdtGridSumText = Edit(tab, "EdtGridSumText", QStringLiteral("本页小计"));
  EdtGridHeadRow = Edit(tab, "EdtGridHeadRow", QStringLiteral("1"));
  // The list needs one common type, which the compiler does not deduce from a check box and two
  // line edits.
  for (QWidget* w : {static_cast<QWidget*>(ChkGridShowSum), static_cast<QWidget*>(EdtGridSumText),
                     static_cast<QWidget*>(EdtGridHeadRow)})
    w->setVisible(false);
  g->setRowStretch(8, 1);
  g->setColumnStretch(3, 1);
  // AdvGrid is created later, with the column page. The range was set before this connection, so
  // the spin box's jump from 0 to 1 does not reach SpinEdit1Change too early.
  connect(EdtGridColCount, &QSpinBox::valueChanged, this, &TFrmToolProperty::SpinEdit1Change);
  return tab;
}

QWidget* TFrmToolProperty::BuildColumnTab() {
  auto* tab = new QWidget;
  auto* v = new QVBoxLayout(tab);
  auto* bar = new QHBoxLayout;
  auto* up = new QPushButton(QStringLiteral("上移"), tab);
  up->setObjectName(QStringLiteral("Btnup"));
  auto* down = new QPushButton(QStringLiteral("下移"), tab);
  down->setObjectName(QStringLiteral("Btndown"));
  up->setAutoDefault(false);
  down->setAutoDefault(false);
  bar->addWidget(up);
  bar->addWidget(down);
  bar->addStretch(1);
  v->addLayout(bar);
  // Other methods address these eight columns by number, so a new or moved column means changes in
  // the delegate, InitColumnRow, SwapRows, LoadFromItem and ApplyTo.
  AdvGrid = new QTableWidget(0, 8, tab);
  AdvGrid->setObjectName(QStringLiteral("AdvGrid"));
  AdvGrid->setHorizontalHeaderLabels(
      Utf8List({"序号", "字段名称", "列标题", "宽度mm", "标题对齐", "列对齐", "小数点", "小计"}));
  AdvGrid->verticalHeader()->setVisible(false);
  AdvGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
  AdvGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  for (int c = 0; c < 8; ++c) AdvGrid->setColumnWidth(c, c == 1 || c == 2 ? 130 : 60);
  // A field's key is the text in row 0 of its grid column. For a table that is not registered the
  // list holds just the empty entry.
  AdvGrid->setItemDelegate(new ColumnDelegate(AdvGrid, [this] {
    QStringList keys;
    if (TDataGrid* grid = FindGrid(CmbGridTable->currentText()))
      for (int c = 0; c < grid->ColCount(); ++c) keys << grid->Cell(c, 0);
    return keys;
  }));
  v->addWidget(AdvGrid, 1);
  LabColumnWidths = new QLabel(tab);
  LabColumnWidths->setObjectName(QStringLiteral("LabColumnWidths"));
  LabColumnWidths->setStyleSheet(QStringLiteral("color: #a04000;"));
  LabColumnWidths->setWordWrap(true);
  LabColumnWidths->hide();
  v->addWidget(LabColumnWidths);
  connect(up, &QPushButton::clicked, this, &TFrmToolProperty::BtnupClick);
  connect(down, &QPushButton::clicked, this, &TFrmToolProperty::BtndownClick);
  // Also fires for changes made by code. While loading_ is set, captions are left alone, otherwise
  // loading a field would replace the caption stored with it. The caption cell is still null while
  // InitColumnRow is creating the row's first cells.
  connect(AdvGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
    if (!loading_ && it->column() == 3) UpdateColumnWidthHint();
    if (loading_ || it->column() != 1) return;
    // A chosen field becomes the column's caption too.
    if (QTableWidgetItem* cap = AdvGrid->item(it->row(), 2)) cap->setText(it->text());
  });
  return tab;
}

// Adds up the widths as typed and compares them with the table width from the position page: 60 +
// 70 + 80.5 = 210.5 against 200 shows the hint. The margin of 0.005 is half the smallest step of
// 0.01 mm, so rounding noise in the sum does not raise it. A table width that reads as 0 turns the
// hint off.
void TFrmToolProperty::UpdateColumnWidthHint() {
  if (!LabColumnWidths || !AdvGrid) return;
  double sum = 0;
  for (int r = 0; r < AdvGrid->rowCount(); ++r)
    if (QTableWidgetItem* w = AdvGrid->item(r, 3)) sum += SafeStrToFloat(w->text());
  const double table = SafeStrToFloat(EdtWidth->text());
  // The last column ends at the table's right edge on paper: what lies
  // beyond it is cut off there, so say so instead of clipping silently.
  const bool over = table > 0 && sum > table + 0.005;
  LabColumnWidths->setText(over ? QStringLiteral("列宽合计 %1 毫米，超出表格宽度 %2 毫米；超出部分打印时会被截掉。")
                                      .arg(FormatMm(sum), FormatMm(table))
                                : QString());
  LabColumnWidths->setVisible(over);
}

QWidget* TFrmToolProperty::BuildBarcodeTab() {
  auto* tab = new QWidget;
  auto* g = new QGridLayout(tab);
  g->addWidget(Label(tab, "条码类型："), 0, 0);
  // The index here is the position on screen, not the stored barcode type.
  g->addWidget(CmbBarType = Combo(tab, "CmbBarType", BarcodeListNames()), 0, 1);
  g->addWidget(Label(tab, "条码密度："), 1, 0);
  // Entries start at 1, so the stored value is the index plus one.
  g->addWidget(CmbBarModul = Combo(tab, "CmbBarModul", Utf8List({"1", "2", "3", "4", "5", "6", "7", "8", "9"})), 1, 1);
  g->addWidget(Label(tab, "线条颜色："), 2, 0);
  g->addWidget(LineColor = ColorBox(tab, "LineColor"), 2, 1);
  g->addWidget(ChkBarShowText = Check(tab, "ChkBarShowText", "显示文字"), 3, 0);
  g->addWidget(ChkBarCheck = Check(tab, "ChkBarCheck", "带校验位"), 3, 1);
  g->setRowStretch(4, 1);
  g->setColumnStretch(2, 1);
  return tab;
}

QWidget* TFrmToolProperty::BuildShapeTab() {
  auto* tab = new QWidget;
  auto* g = new QGridLayout(tab);
  g->addWidget(Label(tab, "形    状："), 0, 0);
  g->addWidget(CmbShapeType = Combo(tab, "CmbShapeType", Utf8List({"0 - 线条", "1 - 椭圆形", "2 - 矩形"})), 0, 1);
  g->setRowStretch(1, 1);
  g->setColumnStretch(2, 1);
  return tab;
}

QWidget* TFrmToolProperty::BuildPictureTab() {
  auto* tab = new QWidget;
  auto* v = new QGridLayout(tab);
  v->addWidget(Label(tab, "数据来源："), 0, 0);
  v->addWidget(CmbPicSource = Combo(tab, "CmbPicSource",
                                    Utf8List({"0 - 图片文件", "1 - 数据库图片", "2 - 数据库路径(数据为图片的绝对路径)",
                                              "3 - 本地图片路径"})),
               0, 1);
  // The source belongs to the item and is only displayed here; it cannot be switched in the
  // dialog.
  CmbPicSource->setEnabled(false);
  v->addWidget(Label(tab, "显示方式："), 1, 0);
  v->addWidget(CmbPicShowType =
                   Combo(tab, "CmbPicShowType",
                         Utf8List({"0 - 按原始尺寸,大于边框时缩小以适合边框", "1 - 按边框大小缩放", "2 - 按原始尺寸"})),
               1, 1);
  picPanels_ = new QStackedWidget(tab);
  v->addWidget(picPanels_, 2, 0, 1, 2);
  v->setRowStretch(2, 1);
  v->setColumnStretch(1, 1);

  auto* file = new QWidget;
  file->setObjectName(QStringLiteral("PnlPicFile"));
  auto* fl = new QGridLayout(file);
  fl->addWidget(Label(file, "图片文件："), 0, 0);
  auto* btn = new QPushButton(QStringLiteral("选择图片"), file);
  btn->setObjectName(QStringLiteral("BtnPicFile"));
  btn->setAutoDefault(false);
  fl->addWidget(btn, 0, 1);
  fl->addWidget(EdtPicFile = Edit(file, "EdtPicFile"), 0, 2);
  auto* scroll = new QScrollArea(file);
  Image = new QLabel;
  Image->setObjectName(QStringLiteral("Image"));
  // The scroll area does not resize its content, so the label keeps the size that SetPictureBox
  // gives it and large pictures can be scrolled.
  scroll->setWidget(Image);
  fl->addWidget(scroll, 1, 0, 1, 3);
  fl->setRowStretch(1, 1);
  picPanels_->addWidget(file);
  connect(btn, &QPushButton::clicked, this, &TFrmToolProperty::BtnPicFileClick);

  auto* data = new QWidget;
  data->setObjectName(QStringLiteral("PnlPicData"));
  auto* dl = new QGridLayout(data);
  dl->addWidget(Label(data, "数 据 表："), 0, 0);
  dl->addWidget(CmbPicDataTable = Combo(data, "CmbPicDataTable"), 0, 1);
  dl->addWidget(Label(data, "字    段："), 1, 0);
  dl->addWidget(CmbPicField = Combo(data, "CmbPicField"), 1, 1);
  dl->addWidget(Label(data, "图 片 表："), 2, 0);
  dl->addWidget(EdtPicTable = Edit(data, "EdtPicTable"), 2, 1);
  dl->addWidget(Label(data, "图片字段："), 3, 0);
  dl->addWidget(EdtPicPicField = Edit(data, "EdtPicPicField"), 3, 1);
  dl->addWidget(Label(data, "主键字段："), 4, 0);
  dl->addWidget(EdtPicKeyField = Edit(data, "EdtPicKeyField"), 4, 1);
  dl->addWidget(Label(data, "条    件："), 5, 0);
  dl->addWidget(EdtPicCondition = Edit(data, "EdtPicCondition"), 5, 1);
  dl->setRowStretch(6, 1);
  picPanels_->addWidget(data);
  connect(CmbPicDataTable, &QComboBox::currentTextChanged, this,
          [this](const QString& t) { FillFieldNames(t, CmbPicField); });
  return tab;
}

// ---- lists -----------------------------------------------------------------

void TFrmToolProperty::FillTableNames(QComboBox* box) {
  // Refilling a table box also fires its text signal, which rebuilds the field list that depends
  // on it. LoadFromItem selects the item's own table and field afterwards.
  box->clear();
  for (const TGridRec& r : GridRegistry()) box->addItem(r.Name);
  if (box->count() > 0) box->setCurrentIndex(0);
}

// Takes the keys from row 0 of the table's columns. An unknown table leaves the field box empty; a
// null box means that only the help text is wanted.
void TFrmToolProperty::FillFieldNames(const QString& table, QComboBox* box) {
  if (box) box->clear();
  TDataGrid* grid = FindGrid(table);
  QStringList keys;
  if (grid)
    for (int c = 0; c < grid->ColCount(); ++c) keys << grid->Cell(c, 0);
  if (box) {
    box->addItems(keys);
    if (box->count() > 0) box->setCurrentIndex(0);
  }
  // Every table box ends up here, but the help list belongs to the condition panel, so it is
  // written only while that source is selected.
  if (CmbTextDataSource->currentIndex() == tsCondition) meField->setPlainText(keys.join(QLatin1Char('\n')));
}

// Without addMissing an unknown name ends in index -1, so nothing is selected. Callers pass true
// just for the source the item really uses, which keeps its name out of the lists of the other
// sources.
void TFrmToolProperty::SelectEntry(QComboBox* box, const QString& text, bool addMissing) {
  int i = box->findText(text);
  // A name this call did not register stays the item's: OK must not unbind it.
  if (i < 0 && addMissing && !text.isEmpty()) {
    box->addItem(text);
    i = box->count() - 1;
  }
  box->setCurrentIndex(i);
}

// ---- SetInit and loading ---------------------------------------------------

bool TFrmToolProperty::TabShown(QWidget* tab) const { return PageMain->isTabVisible(PageMain->indexOf(tab)); }

// The order matters: page visibility is decided first because the filling and loading steps ask
// TabShown, and the lists are filled before LoadFromItem selects entries in them.
void TFrmToolProperty::SetInit(TprintScene* scene, double pixelPerMmX, double pixelPerMmY) {
  TempScene = scene;
  PixelPerMmX = pixelPerMmX;
  PixelPerMmY = pixelPerMmY;
  // The first selected item alone decides which pages appear and what they show. With nothing
  // selected all pages are hidden and the method returns before loading.
  TCustomTool* item = scene->SelectList.Count() > 0 ? scene->SelectList[0] : nullptr;
  const TItemKind* kind = item ? ItemKindOf(item->ToolType()) : nullptr;
  const std::pair<TPropertyTab, QWidget*> tabOf[] = {
      {ptLook, TabGui},       {ptPosition, TabPosition}, {ptData, TabData},   {ptTable, TabGrid},
      {ptColumns, TabColumn}, {ptBarcode, TabBarcode},   {ptShape, TabShape}, {ptPicture, TabPicture}};
  std::vector<QWidget*> tabs;
  QWidget* active = nullptr;
  for (const auto& [flag, tab] : tabOf) {
    // tabs is a set of bits, one for each page, while firstTab is a single one of these flags and
    // is therefore compared as a whole.
    if (kind && (kind->tabs & flag)) tabs.push_back(tab);
    if (kind && kind->firstTab == flag) active = tab;
  }
  const QString caption = kind ? QString::fromUtf8(kind->caption) : QStringLiteral("未知");
  for (int i = 0; i < PageMain->count(); ++i)
    PageMain->setTabVisible(i, std::find(tabs.begin(), tabs.end(), PageMain->widget(i)) != tabs.end());
  if (active) PageMain->setCurrentWidget(active);
  setWindowTitle(QStringLiteral("项目属性-[%1]").arg(caption));
  if (!item) return;
  if (TabShown(TabData)) {
    FillTableNames(CmbTextTable);
    FillTableNames(CmbSumTable);
    FillTableNames(CmbConditionTable);
  }
  if (TabShown(TabGrid)) {
    // Created when the table page is first needed and reused on later calls. Code that uses it
    // must first check that this page is shown, or test the pointer as UpdateRowCountLabel does.
    if (!FChkGridAutoRows) {
      FChkGridAutoRows = new QCheckBox(QStringLiteral("自动行数"), TabGrid);
      FChkGridAutoRows->setObjectName(QStringLiteral("FChkGridAutoRows"));
      FChkGridAutoRows->setGeometry(350, 48, 110, 24);
      FChkGridAutoRows->show();
      connect(FChkGridAutoRows, &QCheckBox::clicked, this, &TFrmToolProperty::UpdateRowCountLabel);
    }
    FillTableNames(CmbGridTable);
  }
  if (TabShown(TabPicture)) FillTableNames(CmbPicDataTable);
  LoadFromItem();
}

// An index outside the stack, such as -1 for no selection, leaves the current panel up. Entering
// the condition source refreshes the field help, because FillFieldNames skips it while another
// source is selected.
void TFrmToolProperty::ShowTextSourcePanel(int source) {
  if (source >= 0 && source < dataPanels_->count()) dataPanels_->setCurrentIndex(source);
  if (source == tsCondition) FillFieldNames(CmbConditionTable->currentText(), nullptr);
}

void TFrmToolProperty::ShowPicSourcePanel(int source) {
  if (source == 0) picPanels_->setCurrentIndex(0);
  else if (source == 1) picPanels_->setCurrentIndex(1);
}

void TFrmToolProperty::UpdateRowCountLabel() {
  rowCountLabel_->setText(FChkGridAutoRows && FChkGridAutoRows->isChecked() ? QStringLiteral("明细行高：")
                                                                            : QStringLiteral("表格行数："));
}

// The picture and its JPEG bytes are replaced together so that they always describe the same
// image; empty bytes mean there is no encoded form at hand. The item itself changes only in
// ApplyTo.
void TFrmToolProperty::SetPictureBox(const QImage& img, const QByteArray& jpeg) {
  picImage_ = img;
  picJpeg_ = jpeg;
  Image->setPixmap(img.isNull() ? QPixmap() : QPixmap::fromImage(img));
  Image->adjustSize();
}

void TFrmToolProperty::LoadFromItem() {
  TCustomTool* item = TempScene->SelectList[0];
  // Keeps the column grid's change handler and the missing-sum-column message of eventFilter quiet
  // until all values are in place.
  loading_ = true;
  // look
  sampleFont_ = item->Font();
  PnlFont->setFont(SampleQFont(sampleFont_));
  CmbAlignment->setCurrentIndex(item->Alignment());
  ChkShowBorder->setChecked(item->ShowBorder());
  for (int i = 0; i < 5; ++i)
    if (kBorderStyles[i] == item->Pen().Style) CmbBorderStyle->setCurrentIndex(i);
  EdtBorderWidth->setValue(item->Pen().Width);
  SetColorBox(ClbBorderColor, item->Pen().Color);
  SetColorBox(ClbBackColor, item->Brush().Color);
  CmbBorderOther->setCurrentIndex(item->CMbBorderOther());
  ChkTransparent->setChecked(item->Transparent());
  ChkWordWrap->setChecked(item->WordWrap());
  chkAutoSpace->setChecked(item->AutoSpace());
  ChkVisible->setChecked(item->ItemVisible());
  // position
  const double vs = TempScene->ViewScale();
  // Item bounds lie 7 pixels outside the content on each side, so Left gains 7 and the width loses
  // 14 before scaling. At 4 pixels per mm and view scale 1, Left 33 reads (33 + 7) / 4 = 10 mm and
  // width 94 reads 80 / 4 = 20 mm. ApplyTo does the reverse.
  EdtLeft->setText(FormatMm((item->Left() + 7) / vs / PixelPerMmX));
  EdtTop->setText(FormatMm((item->Top() + 7) / vs / PixelPerMmY));
  EdtWidth->setText(FormatMm((item->Width() - 14) / vs / PixelPerMmX));
  EdtHeight->setText(FormatMm((item->Height() - 14) / vs / PixelPerMmY));
  CmbAngle->setCurrentIndex(item->Angle());
  // data
  if (TabShown(TabData))
    if (auto* t = As<TptCustomText>(item)) {
      CmbTextDataSource->setCurrentIndex(t->TextSource());
      // Called directly as well, since setCurrentIndex sends no signal when the index is already
      // the right one.
      ShowTextSourcePanel(t->TextSource());
      EdtTextCaption->setPlainText(t->Caption());
      // Tables come before fields: selecting another table clears and refills its field box
      // through the signal, which would wipe a field selected earlier.
      SelectEntry(CmbTextTable, t->Grid, t->TextSource() == tsData);
      SelectEntry(CmbSumTable, t->Grid, t->TextSource() == tsSum);
      SelectEntry(CmbConditionTable, t->Grid, t->TextSource() == tsCondition);
      SelectEntry(CmbTextField, t->Field, t->TextSource() == tsData);
      SelectEntry(CmbSumField, t->Field, t->TextSource() == tsSum);
      CmbTextDisplayMode->setCurrentIndex(t->DisplayMode);
      CmbTextSumType->setCurrentIndex(t->SumType);
      EdtPageRows->setText(QString::number(t->PageRows));
      MmoTextCondition->setPlainText(t->Condition);
      CmbTextFormat->setEditText(t->DateFormat);
    }
  // table
  if (TabShown(TabGrid))
    if (auto* g = As<TptGrid>(item)) {
      SelectEntry(CmbGridTable, g->Grid, true);
      FChkGridAutoRows->setChecked(g->AutoCalcRows());
      UpdateRowCountLabel();
      // One spin box serves two values: the detail row height when rows are automatic, else the
      // number of rows. ApplyTo reads it by the same rule.
      EdtGridRowCount->setValue(g->AutoCalcRows() ? g->DetailRowHeight() : g->RowCount());
      ChkGridShowHead->setChecked(g->ShowHead());
      headFont_ = g->HeadFont();
      EdtGridHeadFont->setFont(SampleQFont(headFont_));
      ChkGridFullNull->setChecked(g->Fullnull);
      ChkGridShowSum->setChecked(g->ShowSum);
      EdtGridSumText->setText(g->SumText);
      ChkGridShowTotal->setChecked(g->ShowTotal);
      EdtGridTotalText->setText(g->TotalText);
      EdtGridTotalText->setEnabled(g->ShowTotal);
      EdtGridSumCol->setValue(g->SumCol);
      CkDaxie->setChecked(g->ShowDaxie);
      CmbDaXie->setEditText(g->DaxieText);
      EdtGridHeadRow->setText(QString::number(g->GridHeadRow));
      EdtGridHeadHeight->setText(QString::number(g->GridHeadHeight));
      {
        // The rows are rebuilt just below, so SpinEdit1Change must not resize the grid in between.
        const QSignalBlocker b(EdtGridColCount);
        EdtGridColCount->setValue(std::max(1, g->ColCount()));
      }
      // Dropping to zero rows first deletes the cells left from an earlier load; InitColumnRow
      // would otherwise reuse them.
      AdvGrid->setRowCount(0);
      AdvGrid->setRowCount(g->ColCount());
      for (int r = 0; r < g->ColCount(); ++r) {
        const TptGridColumn& c = g->Columns(r);
        // setRowCount creates no cells, so this has to run before the item calls below, which
        // would otherwise go through null pointers.
        InitColumnRow(r);
        AdvGrid->item(r, 1)->setText(c.Field);
        AdvGrid->item(r, 2)->setText(c.Caption);
        AdvGrid->item(r, 3)->setText(QString::number(Round2AwayFromZero(c.Width)));
        AdvGrid->item(r, 4)->setText(AlignmentToName(c.HeadAlign));
        AdvGrid->item(r, 5)->setText(AlignmentToName(c.DataAlign));
        AdvGrid->item(r, 6)->setText(QString::number(c.Precision));
        AdvGrid->item(r, 7)->setCheckState(c.Sum ? Qt::Checked : Qt::Unchecked);
      }
      if (g->ColCount() > 0) AdvGrid->setCurrentCell(0, 1);
      // Needed here because the grid's handler ignored the width changes while loading_ was set.
      UpdateColumnWidthHint();
      RebuildDaxieList();
      CmbDaXie->setEditText(g->DaxieText);
    }
  // barcode
  if (TabShown(TabBarcode))
    if (auto* b = As<TptBarCode>(item)) {
      CmbBarType->setCurrentIndex(BarcodeTypeToListIndex(b->BarType()));
      // Modules 1 to 9 map to indexes 0 to 8; a stored 12 is shown as 9.
      CmbBarModul->setCurrentIndex(std::clamp(b->Modul() - 1, 0, 8));
      SetColorBox(LineColor, b->LineColor());
      ChkBarShowText->setChecked(b->ShowText());
      ChkBarCheck->setChecked(b->BarCheck());
    }
  // picture
  if (TabShown(TabPicture))
    if (auto* p = As<TptImage>(item)) {
      CmbPicSource->setCurrentIndex(p->PicDataSource());
      ShowPicSourcePanel(p->PicDataSource());
      CmbPicShowType->setCurrentIndex(p->PicShowType());
      SelectEntry(CmbPicDataTable, p->Grid, p->PicDataSource() == 1);
      SelectEntry(CmbPicField, p->Field, p->PicDataSource() == 1);
      EdtPicTable->setText(p->PicTable);
      EdtPicKeyField->setText(p->KeyField);
      EdtPicFile->setText(p->PicFile);
      EdtPicPicField->setText(p->PicField);
      EdtPicCondition->setText(p->PicCondition);
      SetPictureBox(p->Picture().Image, p->Picture().Jpeg);
      EdtPicFile->setVisible(p->PicDataSource() == 3);
      // The preview follows the file as it is on disk now. If it is gone or cannot be read, the
      // picture stored in the item stays on display.
      if (p->PicDataSource() == 3 && QFileInfo::exists(p->PicFile)) {
        TPicture pic;
        if (pic.LoadFromFile(p->PicFile)) SetPictureBox(pic.Image, pic.Jpeg);
      }
    }
  loading_ = false;
}

// ---- column editor ---------------------------------------------------------

void TFrmToolProperty::InitColumnRow(int row) {
  // Creates a cell only when it is missing and writes the default only into an empty one, so
  // running it on a filled row keeps what was typed.
  auto cell = [&](int col, const QString& def) {
    QTableWidgetItem* it = AdvGrid->item(row, col);
    if (!it) {
      it = new QTableWidgetItem;
      it->setTextAlignment(Qt::AlignCenter);
      AdvGrid->setItem(row, col, it);
    }
    if (it->text().isEmpty()) it->setText(def);
    return it;
  };
  // The number is derived from the row position and rewritten on each call; clearing the edit flag
  // stops the user from changing it.
  QTableWidgetItem* num = cell(0, QString());
  num->setText(QString::number(row + 1));
  num->setFlags(num->flags() & ~Qt::ItemIsEditable);
  cell(1, QString());
  cell(2, QString());
  cell(3, QStringLiteral("10"));
  cell(4, QStringLiteral("中中"));
  cell(5, QStringLiteral("中中"));
  cell(6, QStringLiteral("-1"));
  QTableWidgetItem* sum = AdvGrid->item(row, 7);
  // The tick is set to off only when the cell is new, so an existing choice survives a second
  // call.
  if (!sum) {
    sum = new QTableWidgetItem;
    sum->setFlags((sum->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
    sum->setCheckState(Qt::Unchecked);
    AdvGrid->setItem(row, 7, sum);
  }
}

// Going from 3 to 5 columns prepares rows 3 and 4. Shrinking cuts rows off the end together with
// their contents, and the loop then has nothing to do.
void TFrmToolProperty::SpinEdit1Change(int cols) {
  const int old = AdvGrid->rowCount();
  AdvGrid->setRowCount(std::max(0, cols));
  for (int r = old; r < cols; ++r) InitColumnRow(r);
}

// Exchanges the contents of two rows that must both have all their cells. Column 0 is left out
// because the number belongs to the position, not to the column definition.
void TFrmToolProperty::SwapRows(int a, int b) {
  const bool was = loading_;
  loading_ = true;  // a moved field keeps its row's caption
  for (int c = 1; c <= 6; ++c) {
    const QString t = AdvGrid->item(a, c)->text();
    AdvGrid->item(a, c)->setText(AdvGrid->item(b, c)->text());
    AdvGrid->item(b, c)->setText(t);
  }
  // The sum column holds a tick rather than text, so it is exchanged separately.
  const Qt::CheckState s = AdvGrid->item(a, 7)->checkState();
  AdvGrid->item(a, 7)->setCheckState(AdvGrid->item(b, 7)->checkState());
  AdvGrid->item(b, 7)->setCheckState(s);
  // Restores the earlier value instead of plain false, so a call made during loading does not end
  // that state.
  loading_ = was;
}

void TFrmToolProperty::BtnupClick() {
  const int r = AdvGrid->currentRow();
  // Without a current cell the row is -1, which is refused here together with the first row.
  if (r <= 0) {
    QuorbinMessage(this, QStringLiteral("已经到达第一行!"), QStringLiteral("提示"), QuorbinMsgIcon::Information);
    return;
  }
  SwapRows(r, r - 1);
  // The selection moves along with the row, so repeated clicks carry it further up; column 0 is
  // avoided because it cannot be edited.
  AdvGrid->setCurrentCell(r - 1, std::max(1, AdvGrid->currentColumn()));
}

void TFrmToolProperty::BtndownClick() {
  const int r = AdvGrid->currentRow();
  // In a grid of four rows, row 3 is the last and is refused; so is -1, which also covers an empty
  // grid.
  if (r < 0 || r >= AdvGrid->rowCount() - 1) {
    QuorbinMessage(this, QStringLiteral("已经到达最后一行!"), QStringLiteral("提示"), QuorbinMsgIcon::Information);
    return;
  }
  SwapRows(r, r + 1);
  AdvGrid->setCurrentCell(r + 1, std::max(1, AdvGrid->currentColumn()));
}

void TFrmToolProperty::RebuildDaxieList() {
  // Clearing and refilling an editable box changes its text, so the user's entry is saved and put
  // back even when it is not among the ticked columns.
  const QString text = CmbDaXie->currentText();
  CmbDaXie->clear();
  for (int r = 0; r < AdvGrid->rowCount(); ++r)
    if (AdvGrid->item(r, 7) && AdvGrid->item(r, 7)->checkState() == Qt::Checked && AdvGrid->item(r, 1))
      CmbDaXie->addItem(AdvGrid->item(r, 1)->text());
  CmbDaXie->setEditText(text);
}

// Tells the user that no column is ticked for summing, going by the list that RebuildDaxieList
// filled when the table page was entered. It only watches: the event goes on to the widget, so a
// click on the tick box still works.
bool TFrmToolProperty::eventFilter(QObject* o, QEvent* e) {
  static const QString kNoSumColumn = QStringLiteral("请先在【列属性】里勾选需要参与合计的列。");
  if (o == CkDaxie && e->type() == QEvent::MouseButtonPress && CmbDaXie->count() == 0)
    QuorbinMessage(this, kNoSumColumn);
  if ((o == CmbDaXie || o == CmbDaXie->lineEdit()) && e->type() == QEvent::FocusIn && CmbDaXie->count() == 0 &&
      !loading_) {
    QuorbinMessage(this, kNoSumColumn);
    // With no column to choose from, entering the list also takes the tick away again.
    CkDaxie->setChecked(false);
  }
  return QDialog::eventFilter(o, e);
}

// ---- picture ---------------------------------------------------------------

void TFrmToolProperty::BtnPicFileClick() {
  const QString path = AskPictureFile ? AskPictureFile(this)
                                      : QFileDialog::getOpenFileName(this, QStringLiteral("选择图片"), QString(),
                                                                     QStringLiteral("图片 (*.jpg *.jpeg *.bmp *.png)"));
  if (path.isEmpty()) return;
  TPicture pic;
  // Thrown before SetPictureBox runs, so the picture shown so far stays.
  if (!pic.LoadFromFile(path)) throw QuorbinError(QStringLiteral("无法读取图片文件：%1").arg(path));
  const QImage scaled = ScalePictureForBox(pic.Image);
  // The original JPEG bytes are kept only if the size is unchanged; after scaling they would
  // describe a different picture from the one on display.
  SetPictureBox(scaled, scaled.size() == pic.Image.size() ? pic.Jpeg : QByteArray());
}

// ---- Apply -----------------------------------------------------------------

bool TFrmToolProperty::Validate() {
  // Returns false so that a check can report and leave in one statement. Without a widget to focus
  // it brings up the data page, where the missing choice is made.
  auto refuse = [this](const QString& msg, QWidget* focus) {
    QuorbinMessage(this, msg, QStringLiteral("提示"), QuorbinMsgIcon::Information);
    if (focus) focus->setFocus();
    else PageMain->setCurrentWidget(TabData);
    return false;
  };
  // Whichever tab is showing: a data-bound item without its table or field
  // would print nothing.
  if (TabShown(TabData)) {
    switch (CmbTextDataSource->currentIndex()) {
      case tsData:
        if (CmbTextTable->currentText().isEmpty()) return refuse(QStringLiteral("请选择数据表!"), nullptr);
        if (CmbTextField->currentText().isEmpty()) return refuse(QStringLiteral("请选择字段名!"), nullptr);
        break;
      case tsSum:
        if (CmbSumTable->currentText().isEmpty()) return refuse(QStringLiteral("请选择数据表!"), nullptr);
        if (CmbSumField->currentText().isEmpty()) return refuse(QStringLiteral("请选择字段名!"), nullptr);
        break;
      case tsCondition:
        if (CmbConditionTable->currentText().isEmpty()) return refuse(QStringLiteral("请选择数据表!"), nullptr);
        if (MmoTextCondition->toPlainText().trimmed().isEmpty())
          return refuse(QStringLiteral("请填写条件!"), MmoTextCondition);
        break;
      // Constant text and dates need no table or field and pass unchecked.
      default: break;
    }
  }
  if (PageMain->currentWidget() == TabPicture && CmbPicSource->currentIndex() == 0 && picImage_.isNull()) {
    QuorbinMessage(this, QStringLiteral("请选择图片!"), QStringLiteral("提示"), QuorbinMsgIcon::Information);
    return false;
  }
  return true;
}

// Writes each shown page as a whole, not just what was edited, so several selected items all take
// on the displayed values. Hidden pages are skipped, which keeps widgets that were never loaded
// from reaching an item.
void TFrmToolProperty::ApplyTo(TCustomTool* item) {
  if (TabShown(TabGui)) {
    item->SetItemVisible(ChkVisible->isChecked());
    item->SetAutoSpace(chkAutoSpace->isChecked());
    item->SetFont(sampleFont_);
    item->SetAlignment(CmbAlignment->currentIndex());
    item->SetShowBorder(ChkShowBorder->isChecked());
    item->SetCMbBorderOther(CmbBorderOther->currentIndex());
    // Pen and brush are copied, changed and set back, so parts without a field in the dialog keep
    // their values.
    TPen pen = item->Pen();
    pen.Style = kBorderStyles[std::clamp(CmbBorderStyle->currentIndex(), 0, 4)];
    pen.Width = SafeStrToInt(EdtBorderWidth->text());
    pen.Color = ColorOf(ClbBorderColor);
    item->SetPen(pen);
    TBrush brush = item->Brush();
    brush.Color = ColorOf(ClbBackColor);
    item->SetBrush(brush);
    item->SetTransparent(ChkTransparent->isChecked());
    item->SetWordWrap(ChkWordWrap->isChecked());
  }
  if (TabShown(TabPosition)) {
    const double vs = TempScene->ViewScale();
    // Reverses the conversion in LoadFromItem and rounds to whole pixels. At 4 pixels per mm and
    // view scale 1, 10.1 mm gives 40.4, rounded to 40, less 7 is 33; the next load shows 10 mm.
    const int left = RoundEven(SafeStrToFloat(EdtLeft->text()) * vs * PixelPerMmX) - 7;
    const int top = RoundEven(SafeStrToFloat(EdtTop->text()) * vs * PixelPerMmY) - 7;
    const int width = RoundEven(SafeStrToFloat(EdtWidth->text()) * vs * PixelPerMmX) + 14;
    const int height = RoundEven(SafeStrToFloat(EdtHeight->text()) * vs * PixelPerMmY) + 14;
    item->SetBounds(left, top, width, height);
    item->SetAngle(static_cast<TRotation>(std::clamp(CmbAngle->currentIndex(), 0, 3)));
  }
  if (TabShown(TabData))
    if (auto* t = As<TptCustomText>(item)) {
      const int source = CmbTextDataSource->currentIndex();
      t->SetTextSource(static_cast<TTextSource>(std::clamp(source, 0, 4)));
      // Only constant text takes its caption from the user. For the other sources it is generated:
      // field 金额 with sum type 1 is captioned 金额合计（货币大写）. Grid and Field are written just by the
      // sources that use them, so a condition leaves Field as it was.
      switch (source) {
        case tsConst: t->SetCaption(EdtTextCaption->toPlainText()); break;
        case tsData:
          t->SetCaption(CmbTextField->currentText());
          t->Grid = CmbTextTable->currentText();
          t->Field = CmbTextField->currentText();
          break;
        case tsSum:
          t->SetCaption(SumSourceCaption(CmbSumField->currentText(), CmbTextSumType->currentIndex()));
          t->Grid = CmbSumTable->currentText();
          t->Field = CmbSumField->currentText();
          break;
        case tsCondition:
          t->SetCaption(QStringLiteral("条件判断"));
          t->Grid = CmbConditionTable->currentText();
          break;
        case tsDateTime: t->SetCaption(DateSourceCaption(CmbTextFormat->currentText())); break;
        default: break;
      }
      // Stored whatever the source is, so these settings are still there when the source is
      // switched later.
      t->SumType = CmbTextSumType->currentIndex();
      t->PageRows = SafeStrToInt(EdtPageRows->text());
      t->Condition = MmoTextCondition->toPlainText();
      t->DateFormat = CmbTextFormat->currentText();
      t->DisplayMode = CmbTextDisplayMode->currentIndex();
    }
  if (TabShown(TabGrid))
    if (auto* g = As<TptGrid>(item)) {
      g->Grid = CmbGridTable->currentText();
      // Set before the spin box is read, because this switch decides whether its value is a row
      // height or a row count.
      g->SetAutoCalcRows(FChkGridAutoRows->isChecked());
      if (g->AutoCalcRows()) g->SetDetailRowHeight(EdtGridRowCount->value());
      else g->SetRowCount(EdtGridRowCount->value());
      // The item needs its new number of columns before the loop below asks for them by index.
      g->SetColCount(EdtGridColCount->value());
      g->SetShowHead(ChkGridShowHead->isChecked());
      g->SetHeadFont(headFont_);
      g->Fullnull = ChkGridFullNull->isChecked();
      g->ShowSum = ChkGridShowSum->isChecked();  // not offered, but kept
      g->SumText = EdtGridSumText->text();
      g->ShowTotal = ChkGridShowTotal->isChecked();
      g->TotalText = EdtGridTotalText->text();
      g->ShowDaxie = CkDaxie->isChecked();
      g->DaxieText = CmbDaXie->currentText();
      g->SumCol = EdtGridSumCol->value();
      g->GridHeadRow = SafeStrToInt(EdtGridHeadRow->text());
      // Rounded to 0.01 mm, and a negative entry becomes 0.
      g->GridHeadHeight = std::max(0.0, Round2AwayFromZero(SafeStrToFloat(EdtGridHeadHeight->text())));
      // Both limits are needed, so that neither a missing grid row nor a missing item column is
      // touched.
      for (int r = 0; r < AdvGrid->rowCount() && r < g->ColCount(); ++r) {
        TptGridColumn& c = g->Columns(r);
        // A missing cell reads as empty text, which NameToAlignment turns into 中中.
        auto text = [&](int col) { return AdvGrid->item(r, col) ? AdvGrid->item(r, col)->text() : QString(); };
        c.Field = text(1);
        c.Caption = text(2);
        // As typed (to the 0.01 mm the template keeps), not to whole mm.
        c.Width = Round2AwayFromZero(SafeStrToFloat(text(3)));
        c.HeadAlign = NameToAlignment(text(4));
        c.DataAlign = NameToAlignment(text(5));
        c.Precision = SafeStrToInt(text(6));
        if (QTableWidgetItem* s = AdvGrid->item(r, 7)) c.Sum = s->checkState() == Qt::Checked;
      }
      // The columns and several fields were written directly rather than through setters, so the
      // item is told about the change once at the end.
      g->Invalidate();
    }
  if (TabShown(TabBarcode))
    if (auto* b = As<TptBarCode>(item)) {
      b->SetBarType(BarcodeListIndexToType(CmbBarType->currentIndex()));
      b->SetShowText(ChkBarShowText->isChecked());
      b->SetBarCheck(ChkBarCheck->isChecked());
      b->SetModul(CmbBarModul->currentIndex() + 1);
      b->SetLineColor(ColorOf(LineColor));
      // The dialog has no zoom field; each apply sets the barcode back to 100.
      b->SetZoom(100);
      b->SetShowTextPosition(CmbAngle->currentIndex());
    }
  if (TabShown(TabPicture))
    if (auto* p = As<TptImage>(item)) {
      p->SetPicDataSource(std::max(0, CmbPicSource->currentIndex()));
      p->SetPicShowType(CmbPicShowType->currentIndex());
      p->Grid = CmbPicDataTable->currentText();
      p->Field = CmbPicField->currentText();
      p->PicTable = EdtPicTable->text();
      p->KeyField = EdtPicKeyField->text();
      p->PicField = EdtPicPicField->text();
      p->PicCondition = EdtPicCondition->text();
      p->PicFile = EdtPicFile->text();
      // The item first gets the picture held by the dialog. For source 3 the file at the path then
      // replaces it, provided it loads, so this order leaves the held picture as the fallback.
      TPicture pic;
      pic.Image = picImage_;
      pic.Jpeg = picJpeg_;
      p->SetPicture(pic);
      if (p->PicDataSource() == 3) {
        TPicture file;
        if (file.LoadFromFile(p->PicFile)) p->SetPicture(file);
      }
    }
}

void TFrmToolProperty::BtnApplyClick() {
  // Cleared first so that a refused check, or an exception on the way, leaves it false for
  // BtnOkClick.
  SaveCompleted = false;
  if (!Validate()) return;
  // Validation has run once for all items by now, so a refusal cannot leave only some of them
  // changed.
  for (TCustomTool* item : TempScene->SelectList) ApplyTo(item);
  SaveCompleted = true;
  // The cast gives null when the dialog was opened from another window, and the refresh is then
  // skipped.
  if (auto* designer = qobject_cast<TFrmDesignMain*>(parentWidget())) designer->RefreshTemplateZones();
}

void TFrmToolProperty::BtnOkClick() {
  BtnApplyClick();
  // A refused apply keeps the dialog open so the entry can be corrected.
  if (SaveCompleted) accept();
}

// Closes without undoing anything: what an earlier press of 应用 wrote into the items stays.
void TFrmToolProperty::BtnCancelClick() { reject(); }
