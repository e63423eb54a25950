#pragma once
// TF_editoneimp: imports bills of the open one-table module
// (Tsysmain.curmodule) from an .xlsx workbook, in batches of 50 rows.
#include <QDialog>

#include "json.h"

class DataGrid;
class JsonDataSet;
class QLabel;

class TF_editoneimp : public QDialog {
  Q_OBJECT
 public:
  explicit TF_editoneimp(QWidget* owner = nullptr);
  ~TF_editoneimp() override;

  static constexpr int kMaxRows = 500;
  static constexpr int kBatch = 50;

  // The module's columns are in the grid.
  bool columnsReady() const { return columnsReady_; }

 private:
  // Row objects of the visible columns + "fjzb" and "fname"; empty with
  // *error set at the first row whose f1 is no exact "yyyy-mm-dd" date.
  Json RowObjects(QString* error) const;

  void btn_templateClick();  // "*下载Excel标准格式模板"
  void btn_openClick();      // "①打开要导入的Excel文件"
  void btn_deleteClick();    // "删除选中记录"
  void btn_importClick();    // "②确认导入以上数据"
  void moduleReply(const QString& reply);
  void sendBatch(int start);
  void batchReply(int start, int sent, const QString& reply);
  void updateCount();

  DataGrid* grid_ = nullptr;
  JsonDataSet* ds_ = nullptr;
  QLabel* count_ = nullptr;
  Json rows_ = Json::array();
  bool columnsReady_ = false;
  bool sending_ = false;
};
