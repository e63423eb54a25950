#pragma once
// The common settings dialog: rows per list page, list order and the
// default date range, written into the session and [myset] at once.
#include <QDialog>

class QComboBox;
class QSpinBox;
class TMyspButton;

class TF_sys_set : public QDialog {
  Q_OBJECT
 public:
  explicit TF_sys_set(QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent*) override;

 private:
  void FormShow();
  void ColorSpeedButton1Click();
  QSpinBox* Spin_perpage = nullptr;
  QComboBox* box_sort = nullptr;
  QComboBox* box_dateset = nullptr;
  TMyspButton* ColorSpeedButton1 = nullptr;
  TMyspButton* btn_close = nullptr;
};
