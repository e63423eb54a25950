#pragma once
// Tf_kucun ("库存统计"): per product, how much came in, how much went out
// and the difference, for a period picked with one click. The products are
// grouped by the product fields marked as stock columns ("iskucun" of
// "stitles"; "txt1" always); the service totals ("s=xkus.gettongji") and
// the page computes the difference. "统计字段配置" chooses the stock
// columns and stores them in the stock book configuration.
#include <QWidget>

#include "data_grid.h"
#include "json_dataset.h"

class QLabel;
class TMybtnPoP;
class TMyspButton;

class Tf_kucun : public QWidget {
  Q_OBJECT
 public:
  explicit Tf_kucun(QWidget* owner = nullptr);

  // The last stock request posted (without "t=").
  const QStringList& lastRequest() const { return lastRequest_; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  // Controls (objectName = member name).
  QWidget* pnl_title = nullptr;
  QLabel* lab_zt = nullptr;
  QLabel* lab_fg = nullptr;
  QLabel* lab_title = nullptr;
  TMyspButton* btn_tongji = nullptr;    // "出库开单"
  TMyspButton* btn_qiankuan = nullptr;  // "出库明细"
  TMyspButton* btn_money = nullptr;     // "入库开单"
  TMyspButton* btn_lists = nullptr;     // "入库明细"
  QWidget* Panel1 = nullptr;
  TMyspButton* btn_field_config = nullptr;
  TMyspButton* day_btn = nullptr;
  TMyspButton* month_btn = nullptr;
  TMyspButton* year_btn = nullptr;
  TMyspButton* btn_all = nullptr;
  TMyspButton* btn_more = nullptr;
  TMybtnPoP* mmore = nullptr;
  DataGrid* grid_kucun = nullptr;
  JsonDataSet* js_kucun = nullptr;

  void btn_field_configClick();
  void mmoreItems0Click();  // save the grid layout
  void mmoreItems1Click();  // export
  void FormShow();
  // The columns from the configuration and the saved layout.
  void BuildStockColumns();
  // Totals a period: "jinri", "benyue", "bennian", "quanbu", "zuori"...
  void RunStock(const QString& key);
  void RequestStock(const QString& key);
  void StockReply(const QString& reply);
  void LoadStockRows(const Json& list);

  QStringList lastRequest_;
};
