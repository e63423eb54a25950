#pragma once
// The page setup dialog "页面设置": printer, paper from a list or typed in
// millimetres, margins, orientation and a label sheet. OK writes straight
// into the scene and remembers the printer in "qel_set.ini".
#include <QDialog>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class TprintScene;

// The entries of the paper list; entry 0 is a size typed in.
const QStringList& PaperListEntries();
// "A5 148×210 mm" → 148 and 210; 0 for what is not a number.
void ParsePaperEntry(const QString& entry, double* width, double* height);
// The first entry from 1 on with exactly this size, else 0.
int FindPaperIndex(double width, double height);
// Label sheet paper size: label × count + gaps between + both margins.
double LabelSheetLength(double label, double count, double gap, double margin1, double margin2);

// The installed printers and the current one; tests put in a fixed list.
struct TPrinterList {
  QStringList names;
  QString current;
};
void SetPrinterListProvider(std::function<TPrinterList()> provider);  // empty: the print system's

class TFrmPageSetup : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmPageSetup(QWidget* parent = nullptr);

  void SetInit(TprintScene* scene, bool isMain, bool isDefaultWay);
  int ReturnState() const { return FReturnState; }
  bool DefaultWay() const { return FDefaultWay; }

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void BtnOkClick();
  void BtnCancelClick();
  void FormShow();
  void CmbPaperChange();
  void EdtPaperWidthChange();
  void EdtPaperHeightChange();
  QLineEdit* AddEdit(QWidget* parent, const char* name);

  TprintScene* TempScene = nullptr;
  int FReturnState = 0;
  bool FDefaultWay = false;
  bool FMain = false;
  bool shown_ = false;

  QTabWidget* PageCtrl;
  QComboBox *CmbPrintName, *CmbPaper;
  QLineEdit *EdtPaperWidth, *EdtPaperHeight, *EdtLeftMargin, *EdtRightMargin, *EdtTopMargin, *EdtBottomMargin;
  QRadioButton *RadPortrait, *RadLandscape;
  QCheckBox *CheckBox1, *ChkDefaultWay, *chkAuto;
  QLineEdit *EdtWidth, *EdtHeight, *Edth, *Edtz, *EdtColCount, *EdtRowCount;
};
