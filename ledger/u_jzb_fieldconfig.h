#pragma once
// TF_jzb_fieldconfig ("记账本字段配置"): renames, orders, shows, hides and
// sizes the ledger book's fields ("jzbtitles") and stores the whole ledger
// book configuration on the service.
#include <QDialog>

class QLabel;
class TMyspButton;
class TStringGrid;

class TF_jzb_fieldconfig : public QDialog {
 public:
  explicit TF_jzb_fieldconfig(QWidget* owner = nullptr);

  int rememberedRow() const { return row_; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  TStringGrid* grid_jzb = nullptr;
  TMyspButton* btn_cancel = nullptr;
  TMyspButton* btn_move_up = nullptr;
  TMyspButton* btn_move_down = nullptr;
  TMyspButton* btn_ok = nullptr;
  QLabel* Label1 = nullptr;
  void btn_okClick();
  void btn_move_upClick();
  void btn_move_downClick();
  void FormCreate();
  void SetupFieldGrid();
  void FillFieldGrid();
  void SwapRows(int a, int b);
  void LedgerConfigSaved(const QString& reply);

  int row_ = -1;  // remembered grid row, -1 none
};
