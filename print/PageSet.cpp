/*
 * Loads a print scene's paper, margins, label sheet and orientation into edits and, on OK, writes
 * them back into the same scene. SetInit must run before OK, because BtnOkClick writes through the
 * scene pointer stored there. Printers are listed at the first show, from a replaceable provider
 * or from Qt. Paper list and size edits drive each other: a chosen paper fills the edits, and an
 * edited width looks up the list again, so signal blockers cut the loop. Cancel leaves the scene
 * untouched.
 */
#include "PageSet.h"

#include "engine.h"
#include "pubunit.h"
#include "ttext.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The static lives inside the function, so it is built at first use, and the reference lets
// SetPrinterListProvider assign to it.
std::function<TPrinterList()>& Provider() {
  static std::function<TPrinterList()> p;
  return p;
}

TPrinterList InstalledPrinters() {
  // A provider replaces the Qt query as a whole: both the names and the current printer come from
  // it.
  if (Provider()) return Provider()();
  TPrinterList l;
  l.names = QPrinterInfo::availablePrinterNames();
  l.current = QPrinterInfo::defaultPrinterName();
  return l;
}

// The edits hold this text and OK reads the text back, so a scene value returns at the precision
// shown here.
QString Mm(double v) { return FormatFixed(v, 2); }
double Num(const QLineEdit* e) { return SafeStrToFloat(e->text()); }
}  // namespace

// Call it before a dialog is first shown; one that has been shown keeps the list it filled then.
void SetPrinterListProvider(std::function<TPrinterList()> provider) { Provider() = std::move(provider); }

// Entry 0 must stay the free size, since the lookup starts at 1 and CmbPaperChange ignores 0. Each
// further entry needs a name without blanks, one blank, then width×height and a blank before the
// unit, or ParsePaperEntry cuts it in the wrong place.
const QStringList& PaperListEntries() {
  static const QStringList list{
      QStringLiteral("用户自定义纸张"),  QStringLiteral("A5 148×210 mm"),   QStringLiteral("A4 210×297 mm"),
      QStringLiteral("A3 297×420 mm"),   QStringLiteral("B5 182×257 mm"),   QStringLiteral("B4 257×364 mm"),
      QStringLiteral("32开 130×184 mm"), QStringLiteral("16开 184×260 mm"), QStringLiteral("8开 260×368 mm")};
  return list;
}

// "32开 130×184 mm" loses its name at the first blank and its unit at the next, leaving "130×184",
// which splits into 130 and 184. With no blank the whole text is kept, because -1 + 1 starts at 0.
void ParsePaperEntry(const QString& entry, double* width, double* height) {
  QString s = entry.mid(entry.indexOf(QLatin1Char(' ')) + 1);
  const int blank = s.indexOf(QLatin1Char(' '));
  if (blank >= 0) s.truncate(blank);
  // This is the multiplication sign, not the letter x; without it the whole rest counts as the
  // width and the height is 0.
  const int x = s.indexOf(QChar(0x00D7));
  *width = SafeStrToFloat(x < 0 ? s : s.left(x));
  *height = x < 0 ? 0 : SafeStrToFloat(s.mid(x + 1));
}

// Exact comparison works because the listed sizes are whole millimetres. Orientation counts: 210
// by 297 finds A4, while 297 by 210 finds nothing and returns 0.
int FindPaperIndex(double width, double height) {
  const QStringList& list = PaperListEntries();
  for (int i = 1; i < list.size(); ++i) {
    double w = 0, h = 0;
    ParsePaperEntry(list[i], &w, &h);
    if (w == width && h == height) return i;
  }
  return 0;
}

// Three labels of 40 with gaps of 2 and margins of 5 need 120 + 4 + 10 = 134. One label has no
// gap; counts below 1 are refused by BtnOkClick before it gets here.
double LabelSheetLength(double label, double count, double gap, double margin1, double margin2) {
  return label * count + (count - 1) * gap + margin1 + margin2;
}

QLineEdit* TFrmPageSetup::AddEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

TFrmPageSetup::TFrmPageSetup(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmPageSetup"));
  setWindowTitle(QStringLiteral("页面设置"));
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  resize(543, 397);
  QFont f(QStringLiteral("宋体"));
  f.setPixelSize(15);
  setFont(f);

  auto* root = new QVBoxLayout(this);
  PageCtrl = new QTabWidget(this);
  PageCtrl->setObjectName(QStringLiteral("PageCtrl"));
  root->addWidget(PageCtrl, 1);

  // Tab "页面"
  auto* tabPage = new QWidget;
  tabPage->setObjectName(QStringLiteral("TabPage"));
  auto* pl = new QGridLayout(tabPage);
  pl->addWidget(new QLabel(QStringLiteral("默认打印机"), tabPage), 0, 0);
  CmbPrintName = new QComboBox(tabPage);
  CmbPrintName->setObjectName(QStringLiteral("CmbPrintName"));
  pl->addWidget(CmbPrintName, 0, 1, 1, 3);
  pl->addWidget(new QLabel(QStringLiteral("选择纸张"), tabPage), 1, 0);
  CmbPaper = new QComboBox(tabPage);
  CmbPaper->setObjectName(QStringLiteral("CmbPaper"));
  CmbPaper->addItems(PaperListEntries());
  pl->addWidget(CmbPaper, 1, 1, 1, 3);
  auto* size = new QGroupBox(QStringLiteral("页面尺寸"), tabPage);
  auto* sl = new QGridLayout(size);
  struct Row {
    const char* name;
    const char* label;
    QLineEdit** edit;
  };
  const Row rows[] = {{"EdtPaperWidth", "纸张宽度", &EdtPaperWidth}, {"EdtPaperHeight", "纸张高度", &EdtPaperHeight},
                      {"EdtLeftMargin", "左 边 距", &EdtLeftMargin}, {"EdtRightMargin", "右 边 距", &EdtRightMargin},
                      {"EdtTopMargin", "上 边 距", &EdtTopMargin},   {"EdtBottomMargin", "下 边 距", &EdtBottomMargin}};
  int i = 0;
  for (const Row& r : rows) {
    // Two fields share a row and each takes three grid columns for label, edit and unit: the
    // fourth field, i = 3, lands in row 1 from column 3.
    const int row = i / 2, col = (i % 2) * 3;
    sl->addWidget(new QLabel(QString::fromUtf8(r.label), size), row, col);
    *r.edit = AddEdit(size, r.name);
    sl->addWidget(*r.edit, row, col + 1);
    sl->addWidget(new QLabel(QStringLiteral("毫米"), size), row, col + 2);
    ++i;
  }
  pl->addWidget(size, 2, 0, 1, 4);
  auto* orient = new QGroupBox(QStringLiteral("打印方向"), tabPage);
  orient->setObjectName(QStringLiteral("RadOrientation"));
  auto* ol = new QHBoxLayout(orient);
  RadPortrait = new QRadioButton(QStringLiteral("竖向"), orient);
  RadPortrait->setObjectName(QStringLiteral("RadPortrait"));
  RadLandscape = new QRadioButton(QStringLiteral("横向"), orient);
  RadLandscape->setObjectName(QStringLiteral("RadLandscape"));
  ol->addWidget(RadPortrait);
  ol->addWidget(RadLandscape);
  RadPortrait->setChecked(true);
  pl->addWidget(orient, 3, 0, 1, 2);
  CheckBox1 = new QCheckBox(QStringLiteral("零打印"), tabPage);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  pl->addWidget(CheckBox1, 3, 2);
  ChkDefaultWay = new QCheckBox(QStringLiteral("默认方案"), tabPage);
  ChkDefaultWay->setObjectName(QStringLiteral("ChkDefaultWay"));
  pl->addWidget(ChkDefaultWay, 3, 3);
  PageCtrl->addTab(tabPage, QStringLiteral("页面"));

  // Tab "标签"
  auto* tabLabel = new QWidget;
  tabLabel->setObjectName(QStringLiteral("TabLabel"));
  auto* ll = new QGridLayout(tabLabel);
  auto group = [&](const QString& title, const Row(&rs)[2], bool mm, int row) {
    auto* g = new QGroupBox(title, tabLabel);
    auto* gl = new QGridLayout(g);
    int k = 0;
    for (const Row& r : rs) {
      gl->addWidget(new QLabel(QString::fromUtf8(r.label), g), k, 0);
      *r.edit = AddEdit(g, r.name);
      gl->addWidget(*r.edit, k, 1);
      if (mm) gl->addWidget(new QLabel(QStringLiteral("毫米"), g), k, 2);
      ++k;
    }
    ll->addWidget(g, row, 0);
  };
  const Row sizeRows[2] = {{"EdtWidth", "标签宽度：", &EdtWidth}, {"EdtHeight", "标签高度：", &EdtHeight}};
  const Row gapRows[2] = {{"Edth", "横向间距：", &Edth}, {"Edtz", "纵向间距：", &Edtz}};
  const Row countRows[2] = {{"EdtColCount", "横向数量：", &EdtColCount}, {"EdtRowCount", "纵向数量：", &EdtRowCount}};
  group(QStringLiteral("标签尺寸"), sizeRows, true, 0);
  group(QStringLiteral("间距"), gapRows, true, 1);
  group(QStringLiteral("数量"), countRows, false, 2);
  chkAuto = new QCheckBox(QStringLiteral("自动计算页面尺寸"), tabLabel);
  chkAuto->setObjectName(QStringLiteral("chkAuto"));
  ll->addWidget(chkAuto, 3, 0);
  PageCtrl->addTab(tabLabel, QStringLiteral("标签"));

  auto* bar = new QHBoxLayout;
  bar->addStretch(1);
  auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
  ok->setObjectName(QStringLiteral("BtnOk"));
  auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
  cancel->setObjectName(QStringLiteral("BtnCancel"));
  // A focused auto-default button would take Enter as a click before keyPressEvent could move the
  // focus.
  ok->setAutoDefault(false);
  cancel->setAutoDefault(false);
  bar->addWidget(ok);
  bar->addWidget(cancel);
  root->addLayout(bar);

  connect(ok, &QPushButton::clicked, this, &TFrmPageSetup::BtnOkClick);
  connect(cancel, &QPushButton::clicked, this, &TFrmPageSetup::BtnCancelClick);
  // Connected after the boxes are filled, so that adding the paper entries does not already run
  // the handlers.
  connect(CmbPaper, &QComboBox::currentIndexChanged, this, &TFrmPageSetup::CmbPaperChange);
  // Another printer puts the size of the selected list paper back into the edits; with the free
  // size selected nothing changes.
  connect(CmbPrintName, &QComboBox::currentIndexChanged, this, &TFrmPageSetup::CmbPaperChange);
  connect(EdtPaperWidth, &QLineEdit::textChanged, this, &TFrmPageSetup::EdtPaperWidthChange);
  connect(EdtPaperHeight, &QLineEdit::textChanged, this, &TFrmPageSetup::EdtPaperHeightChange);
}

// The paper edits must be filled before the label edits: their change handlers copy the paper size
// into the label size, and the scene's own label size then overwrites that copy.
void TFrmPageSetup::SetInit(TprintScene* scene, bool isMain, bool isDefaultWay) {
  TempScene = scene;
  FMain = isMain;
  EdtPaperWidth->setText(Mm(scene->Width));
  EdtPaperHeight->setText(Mm(scene->Height));
  {
    // The width's handler looked the size up while the height edit still held its old text, so the
    // index is set again from the scene's own pair.
    const QSignalBlocker b(CmbPaper);
    CmbPaper->setCurrentIndex(FindPaperIndex(scene->Width, scene->Height));
  }
  EdtLeftMargin->setText(Mm(scene->LeftMargin));
  EdtRightMargin->setText(Mm(scene->RightMargin));
  EdtTopMargin->setText(Mm(scene->TopMargin));
  EdtBottomMargin->setText(Mm(scene->BottomMargin));
  EdtWidth->setText(Mm(scene->LbWidth));
  EdtHeight->setText(Mm(scene->LbHeight));
  // Lbportrait is the gap between rows and LbLandscape the gap between columns, which is how
  // BtnOkClick adds them up.
  Edtz->setText(Mm(scene->Lbportrait));
  Edth->setText(Mm(scene->LbLandscape));
  EdtColCount->setText(QString::number(scene->LbColCount));
  EdtRowCount->setText(QString::number(scene->LbRowCount));
  (scene->Orientation == poLandscape ? RadLandscape : RadPortrait)->setChecked(true);
  ChkDefaultWay->setChecked(isDefaultWay);
  PageCtrl->setCurrentIndex(0);
}

void TFrmPageSetup::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
}

// Prefers the saved printer, then the current one, then the first. If the saved name is no longer
// installed and the current one is not listed, indexOf gives -1, which becomes 0.
void TFrmPageSetup::FormShow() {
  const QString saved = ReadSetIni(QStringLiteral("print"), QStringLiteral("defaultPrint"), QString());
  const TPrinterList printers = InstalledPrinters();
  // Filling the list must not reset the paper edits from the paper list.
  const QSignalBlocker b(CmbPrintName);
  CmbPrintName->clear();
  CmbPrintName->addItems(printers.names);
  if (printers.names.isEmpty()) return;
  CmbPrintName->setCurrentIndex(std::max(0, static_cast<int>(printers.names.indexOf(printers.current))));
  const int s = printers.names.indexOf(saved);
  if (s >= 0) CmbPrintName->setCurrentIndex(s);
}

// Going from A4 to A3 first sets the width to 297 while the height is still 297; that matches no
// paper and moves the list to entry 0. The index is therefore remembered before the edits change.
void TFrmPageSetup::CmbPaperChange() {
  const int index = CmbPaper->currentIndex();
  if (index <= 0) return;
  double w = 0, h = 0;
  ParsePaperEntry(CmbPaper->currentText(), &w, &h);
  EdtPaperWidth->setText(Mm(w));
  EdtPaperHeight->setText(Mm(h));
  // The width's lookup saw the old height; the list shows the chosen paper.
  const QSignalBlocker b(CmbPaper);
  CmbPaper->setCurrentIndex(index);
}

void TFrmPageSetup::EdtPaperWidthChange() {
  {
    // Without the blocker, typing a width that completes a listed size would run CmbPaperChange,
    // which rewrites the edit under the cursor.
    const QSignalBlocker b(CmbPaper);
    CmbPaper->setCurrentIndex(FindPaperIndex(Num(EdtPaperWidth), Num(EdtPaperHeight)));
  }
  // While the automatic size is off, one label fills the sheet. When it is on, the label size is
  // the input and the paper the result, so copying back would destroy the input.
  if (!chkAuto->isChecked()) EdtWidth->setText(EdtPaperWidth->text());
}

void TFrmPageSetup::EdtPaperHeightChange() {
  if (!chkAuto->isChecked()) EdtHeight->setText(EdtPaperHeight->text());
}

// The counts are checked before the scene is touched, so a refused OK changes nothing.
void TFrmPageSetup::BtnOkClick() {
  // A sheet holds at least one label each way; 0 would be stored and
  // print nothing.
  for (QLineEdit* count : {EdtRowCount, EdtColCount}) {
    if (SafeStrToInt(count->text()) < 1) {
      QuorbinMessage(this, QStringLiteral("标签的行数和列数至少为 1"), QStringLiteral("提示"),
                     QuorbinMsgIcon::Information);
      // The label tab comes to the front first, so that the focused edit is visible.
      PageCtrl->setCurrentIndex(1);
      count->setFocus();
      count->selectAll();
      return;
    }
  }
  const double lm = Num(EdtLeftMargin), rm = Num(EdtRightMargin), tm = Num(EdtTopMargin), bm = Num(EdtBottomMargin);
  const double W = LabelSheetLength(Num(EdtWidth), Num(EdtColCount), Num(Edth), lm, rm);
  const double H = LabelSheetLength(Num(EdtHeight), Num(EdtRowCount), Num(Edtz), tm, bm);
  if (chkAuto->isChecked()) {
    // Fifteen significant digits drop the binary tail of a sum: 0.1 × 3 gives "0.3". From here on,
    // calculated and typed sizes are both read from the edits.
    EdtPaperWidth->setText(QString::number(W, 'g', 15));
    EdtPaperHeight->setText(QString::number(H, 'g', 15));
  }
  TprintScene& s = *TempScene;
  s.Width = Num(EdtPaperWidth);
  s.Height = Num(EdtPaperHeight);
  s.LeftMargin = lm;
  s.RightMargin = rm;
  s.TopMargin = tm;
  s.BottomMargin = bm;
  s.LbWidth = Num(EdtWidth);
  s.LbHeight = Num(EdtHeight);
  s.LbRowCount = SafeStrToInt(EdtRowCount->text());
  s.LbColCount = SafeStrToInt(EdtColCount->text());
  s.LbLandscape = Num(Edth);
  s.Lbportrait = Num(Edtz);
  s.Orientation = RadLandscape->isChecked() ? poLandscape : poPortrait;
  s.SetDefaultPrint(CmbPrintName->currentText());
  FDefaultWay = ChkDefaultWay->isChecked();
  // A refused write must not leave the dialog half done: the scene is set,
  // the user is told, and the dialog still closes as accepted.
  if (!WriteSetIni(QStringLiteral("print"), QStringLiteral("defaultPrint"), CmbPrintName->currentText()))
    QuorbinMessage(this, QStringLiteral("打印机设置无法保存到 qel_set.ini"), QStringLiteral("提示"),
                   QuorbinMsgIcon::Warning);
  // Set on this path only, and before accept, so the caller can tell OK from cancel once the
  // dialog returns.
  FReturnState = 1;
  accept();
}

void TFrmPageSetup::BtnCancelClick() { reject(); }

// Enter and Down step forward through the fields, so Enter never presses OK. The keys arrive here
// only when the focused widget has not used them itself, as an open list does with the arrows.
void TFrmPageSetup::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down: focusNextChild(); return;
    case Qt::Key_Up: focusPreviousChild(); return;
    case Qt::Key_Escape: BtnCancelClick(); return;
    default: QDialog::keyPressEvent(e);
  }
}
