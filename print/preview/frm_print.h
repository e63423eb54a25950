#pragma once
// The print dialog "打印": printer, page range, copies, scale and odd/even
// pages. It remembers the chosen printer in "qel_set.ini" [print]
// "defaultPrint".
#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QWidget;

// Range check of "页码范围": from > 0, to <= count, to >= from; texts that
// are no numbers count 0.
bool PrintRangeValid(const QString& fromText, const QString& toText, int pageCount);
QString PrintRangeMessage(int pageCount);

class TFrmPrint : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmPrint(QWidget* parent = nullptr);

  // Inputs, set before showing.
  bool SelectWay = false;
  QString DefaultWayName, ModuleName;
  int CountPages = 1;
  int CurPage = 1;

  // Outputs, valid when ReturnState is 1.
  int FromPage = 0, ToPage = 0, Copies = 1, Content = 0;
  double Scale = 100;
  QString PrintName, WayName;
  int ReturnState = 0;

  // Fills the controls from the inputs (done when shown).
  void Prepare();
  // "确定(&O)": false (dialog stays open) when refused.

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  bool Confirm();
  QComboBox* printers_;
  QRadioButton *all_, *current_, *range_;
  QLineEdit *from_, *to_;
  QSpinBox *copies_, *scale_;
  QComboBox* content_;
  QWidget* scheme_;
  bool prepared_ = false;
};
