/*
 * Collects the settings of one print job: printer, page range, copies, scale and which of the
 * pages to take. The caller fills the public input fields, calls Prepare to load them into the
 * controls, and runs the dialog. Confirm checks the entries and copies them to the output fields,
 * which count when ReturnState is 1. The chosen printer is also kept in the settings, where
 * Prepare and the preview's direct print look it up.
 */
#include "frm_print.h"

#include "engine.h"
#include "print_backend.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

// Both ends are inclusive and pages count from 1. For 5 pages, "2" to "5" and "3" to "3" pass,
// while "0" to "3", "3" to "6" and "4" to "2" fail.
bool PrintRangeValid(const QString& fromText, const QString& toText, int pageCount) {
  const int from = SafeStrToInt(fromText), to = SafeStrToInt(toText);
  return from > 0 && to <= pageCount && to >= from;
}

QString PrintRangeMessage(int pageCount) {
  return QStringLiteral("页码范围必须在") + QStringLiteral("1") + QStringLiteral("~") + QString::number(pageCount) +
         QStringLiteral("之间，并且终止页码大于等于开始页码。");
}

TFrmPrint::TFrmPrint(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmPrint"));
  setWindowTitle(QStringLiteral("打印"));
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  setModal(true);
  QFont f(QStringLiteral("宋体"));
  f.setPointSize(9);
  setFont(f);
  resize(568, 434);
  auto* root = new QVBoxLayout(this);

  auto* gPrinter = new QGroupBox(QStringLiteral("打印机"), this);
  auto* lp = new QHBoxLayout(gPrinter);
  auto* lbName = new QLabel(QStringLiteral("名称(&N)："), gPrinter);
  printers_ = new QComboBox(gPrinter);
  printers_->setObjectName(QStringLiteral("CmbPrinter"));
  printers_->setMinimumWidth(320);
  lbName->setBuddy(printers_);
  lp->addWidget(lbName);
  lp->addWidget(printers_, 1);
  root->addWidget(gPrinter);

  // The scheme band: an empty panel shown only when choosing a scheme.
  scheme_ = new QWidget(this);
  scheme_->setObjectName(QStringLiteral("PanScheme"));
  scheme_->setFixedHeight(85);
  root->addWidget(scheme_);

  auto* mid = new QHBoxLayout;
  auto* gRange = new QGroupBox(QStringLiteral("打印范围"), this);
  auto* lr = new QVBoxLayout(gRange);
  all_ = new QRadioButton(QStringLiteral("全部(&A)"), gRange);
  all_->setObjectName(QStringLiteral("RbAll"));
  current_ = new QRadioButton(QStringLiteral("当前页(&E)"), gRange);
  current_->setObjectName(QStringLiteral("RbCurrent"));
  range_ = new QRadioButton(QStringLiteral("页码范围(&G)"), gRange);
  range_->setObjectName(QStringLiteral("RbRange"));
  // Set before the toggled signals are connected, so syncRange does not run for it; the two edits
  // are disabled by hand below to match.
  all_->setChecked(true);
  auto* lft = new QHBoxLayout;
  from_ = new QLineEdit(gRange);
  from_->setObjectName(QStringLiteral("EdFrom"));
  to_ = new QLineEdit(gRange);
  to_->setObjectName(QStringLiteral("EdTo"));
  // Only digits can be typed.
  for (QLineEdit* e : {from_, to_}) {
    // The pattern also accepts an empty text and any size of number, so Confirm still has to check
    // the range.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    e->setEnabled(false);
  }
  lft->addWidget(new QLabel(QStringLiteral("从"), gRange));
  lft->addWidget(from_);
  lft->addWidget(new QLabel(QStringLiteral("到"), gRange));
  lft->addWidget(to_);
  lr->addWidget(all_);
  lr->addWidget(current_);
  lr->addWidget(range_);
  lr->addLayout(lft);
  mid->addWidget(gRange, 1);

  auto* right = new QVBoxLayout;
  auto* gCopies = new QGroupBox(QStringLiteral("份数"), this);
  auto* lc = new QHBoxLayout(gCopies);
  copies_ = new QSpinBox(gCopies);
  copies_->setObjectName(QStringLiteral("SpCopies"));
  copies_->setRange(1, 100);
  copies_->setValue(1);
  auto* lbCopies = new QLabel(QStringLiteral("份数(&C)："), gCopies);
  lbCopies->setBuddy(copies_);
  lc->addWidget(lbCopies);
  lc->addWidget(copies_, 1);
  right->addWidget(gCopies);
  auto* gScale = new QGroupBox(QStringLiteral("缩放"), this);
  auto* ls = new QHBoxLayout(gScale);
  scale_ = new QSpinBox(gScale);
  scale_->setObjectName(QStringLiteral("SpScale"));
  // Percent. The step of 10 applies to the arrows; a value such as 105 can be typed.
  scale_->setRange(10, 500);
  scale_->setSingleStep(10);
  scale_->setValue(100);
  auto* lbScale = new QLabel(QStringLiteral("打印比例(&Z)："), gScale);
  lbScale->setBuddy(scale_);
  ls->addWidget(lbScale);
  ls->addWidget(scale_, 1);
  ls->addWidget(new QLabel(QStringLiteral("%"), gScale));
  right->addWidget(gScale);
  mid->addLayout(right, 1);
  root->addLayout(mid);

  auto* gContent = new QGroupBox(QStringLiteral("内容"), this);
  auto* lk = new QHBoxLayout(gContent);
  content_ = new QComboBox(gContent);
  content_->setObjectName(QStringLiteral("CmbContent"));
  // The row number is handed on as Content, and the preview's direct print passes 0 for the first
  // row, so the order of these items matters.
  content_->addItems({QStringLiteral("所选页面"), QStringLiteral("奇数页"), QStringLiteral("偶数页")});
  auto* lbContent = new QLabel(QStringLiteral("打印(&R)："), gContent);
  lbContent->setBuddy(content_);
  lk->addWidget(lbContent);
  lk->addWidget(content_, 1);
  root->addWidget(gContent);
  root->addStretch(1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
  ok->setObjectName(QStringLiteral("BtnOk"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
  cancel->setObjectName(QStringLiteral("BtnCancel"));
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  root->addLayout(buttons);

  // Reads the range button's state instead of the signal's argument, so the same function can
  // serve all three buttons. The page edits are open just while the range button is chosen.
  auto syncRange = [this] {
    from_->setEnabled(range_->isChecked());
    to_->setEnabled(range_->isChecked());
  };
  connect(all_, &QRadioButton::toggled, this, syncRange);
  connect(current_, &QRadioButton::toggled, this, syncRange);
  connect(range_, &QRadioButton::toggled, this, syncRange);
  connect(ok, &QPushButton::clicked, this, [this] {
    // A failed check leaves the dialog open with the entries in place, so the user can correct
    // them.
    if (Confirm()) accept();
  });
  connect(cancel, &QPushButton::clicked, this, [this] {
    ReturnState = 0;
    reject();
  });
}

// Needs SelectWay, DefaultWayName and CountPages to be set beforehand. It puts scale, page limits,
// content and printer back to their starting values, so calling it later discards what the user
// entered there.
void TFrmPrint::Prepare() {
  prepared_ = true;
  scale_->setValue(100);
  if (const QScreen* scr = QGuiApplication::primaryScreen()) {
    const QRect wa = scr->availableGeometry();
    // Centres within the screen area left free by task bars. In an area of 1920 x 1040 at 0, 0, a
    // dialog of 568 x 366 goes to x = 676 and y = 337.
    move(wa.left() + (wa.width() - width()) / 2, wa.top() + (wa.height() - height()) / 2);
  }
  scheme_->setVisible(SelectWay);
  // As the preview: no empty "[]" when the scene has no scheme name. The
  // module name is the library's internal "F", not a word for the user.
  setWindowTitle(QStringLiteral("打印") +
                 (DefaultWayName.isEmpty() ? QString() : QStringLiteral("-[") + DefaultWayName + QStringLiteral("]")));
  from_->setText(QStringLiteral("1"));
  to_->setText(QString::number(CountPages));
  content_->setCurrentIndex(0);
  printers_->clear();
  TPrintBackend& backend = PrintBackend();
  printers_->addItems(backend.Printers());
  if (printers_->count() > 0) {
    // The saved printer wins, then the backend's current one, then the first in the list. findText
    // gives -1 for a name that is not there, so a printer since removed falls through to the next
    // choice.
    const int cur = printers_->findText(backend.CurrentPrinter());
    printers_->setCurrentIndex(cur >= 0 ? cur : 0);
    const int saved =
        printers_->findText(ReadSetIni(QStringLiteral("print"), QStringLiteral("defaultPrint"), QString()));
    if (saved >= 0) printers_->setCurrentIndex(saved);
  }
  ReturnState = 0;
}

// Covers a caller that runs the dialog without calling Prepare. The flag keeps a prepared dialog
// from being reset when it appears.
void TFrmPrint::showEvent(QShowEvent* e) {
  if (!prepared_) Prepare();
  QDialog::showEvent(e);
}

// Both checks come before the first output field is written, so a refusal leaves fields, stored
// printer and ReturnState as they were. The typed range is checked just when its button is chosen.
bool TFrmPrint::Confirm() {
  if (range_->isChecked() && !PrintRangeValid(from_->text(), to_->text(), CountPages)) {
    QuorbinMessage(this, PrintRangeMessage(CountPages), QStringLiteral("提示"), QuorbinMsgIcon::Information);
    return false;
  }
  // No printer to choose: nothing can be printed.
  if (printers_->currentIndex() < 0) {
    QuorbinMessage(this, QStringLiteral("请先安装打印机！"), QStringLiteral("提示"), QuorbinMsgIcon::Information);
    return false;
  }
  // All pages is passed on as 0 to 0, not as 1 to CountPages. The current page gives equal ends:
  // with CurPage 3, the range is 3 to 3.
  if (all_->isChecked()) FromPage = ToPage = 0;
  else if (current_->isChecked()) FromPage = ToPage = CurPage;
  else {
    FromPage = SafeStrToInt(from_->text());
    ToPage = SafeStrToInt(to_->text());
  }
  Copies = copies_->value();
  Content = content_->currentIndex();
  Scale = scale_->value();
  PrintName = printers_->currentText();
  // A settings file that cannot be written only loses the remembered printer.
  WriteSetIni(QStringLiteral("print"), QStringLiteral("defaultPrint"), printers_->currentText());
  ReturnState = 1;
  return true;
}
