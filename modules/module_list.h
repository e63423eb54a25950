#pragma once
// The part both module bill lists share (TF_editonelistx, TF_xedittwolist):
// the title and tool bars, the paged grid's bottom bar with the totals,
// the date presets and page arithmetic of the list frame, the list
// request and its reply, and the totals column setting. What differs is
// the table ModuleListKind; each page builds its grid and keeps its own
// row actions.
#include <QStringList>
#include <QWidget>

#include "json.h"
#include "module_page_parts.h"

class DataGrid;
class JsonDataSet;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QVBoxLayout;
class TMyspButton;

struct ModuleListKind {
  const char* listMethod;    // "s=Xdanone.getDanfpage"
  int slotCount;             // header slots f1..fN
  const char* deleteMethod;  // "s=Xdanone.dandelete"
};

class ModuleListBase : public QWidget {
  Q_OBJECT
 public:
  ModuleListBase(const ModuleListKind& kind, QWidget* owner);

  QString moduleId() const { return module_; }
  QString sumField() const;
  // The last list request (without "t=").
  const QStringList& lastRequest() const { return lastRequest_; }

 protected:
  // Page buttons compare numbers and stay inside 1..count, so a list
  // without pages never asks for page 0 or beyond the last one.
  void btn_shouyeClick();
  void btn_shangyiyeClick();
  void btn_xiayiyeClick();
  void btn_weiyeClick();
  // Paging and searching send the keyword; the combined query does not.
  void LoadPage(int page, bool withKeyword = true);
  // 查询: the dates and the keyword (refused while the combined query is open).
  void btn_searchClick();
  // The keyword box's button opens or closes the combined query with the
  // visible slot columns and "制单人" as fields.
  void Edt_keyButtonClick();
  void btn_hightClick();     // 高级查询: the two conditions, no keyword
  void SpeedButton1Click();  // closes the combined query
  // 删除: right "2" and the owner rule, asked first; the reply removes
  // the row that was asked for, not whichever is current when it comes.
  void btn_delClick();
  // What the combined query sends for a field box, operator and value:
  // "field!*op!*value", empty without a field or a value.
  QString ConditionText(QComboBox* field, QComboBox* op, QLineEdit* value) const;

  QueryPanel query_;  // Group_search
  // Controls (objectName = member name).
  TMyspButton* btn_add = nullptr;
  TMyspButton* btn_edit = nullptr;
  TMyspButton* btn_del = nullptr;
  QLabel* lab_sx = nullptr;
  QDateEdit* date_s = nullptr;
  QDateEdit* date_e = nullptr;
  QLineEdit* Edt_key = nullptr;
  TMyspButton* btn_search = nullptr;
  TMyspButton* btn_more = nullptr;
  QLabel* lab_zt = nullptr;
  TMyspButton* btn_tongji = nullptr;
  DataGrid* dbg_danf = nullptr;
  JsonDataSet* cds_danf = nullptr;
  QWidget* pnl_issum = nullptr;
  QLabel* labxxx = nullptr;
  QLabel* lab_sum = nullptr;
  QLabel* lab_issum = nullptr;
  QLabel* lab_count = nullptr;
  QLabel* lab_now = nullptr;
  TMyspButton* btn_shouye = nullptr;
  TMyspButton* btn_shangyiye = nullptr;
  TMyspButton* btn_xiayiye = nullptr;
  TMyspButton* btn_weiye = nullptr;
  QFrame* pnl_sumset = nullptr;
  QComboBox* Com_sum = nullptr;
  TMyspButton* btn_saveSum = nullptr;  // "btn_save"

  // The title bar (lab_zt, btn_tongji) and the tool bar.
  void buildTop(QVBoxLayout* root);
  // The totals and the page bar.
  void buildBottom(QVBoxLayout* root);
  // The dates from the "dateset" setting, as the list frame sets them.
  void initDates();
  void ShowSumState();
  // The totals column panel: every visible slot column may be chosen,
  // wherever the user placed it; saving stores it and loads again.
  void buildSumPanel();
  void buildQuery();
  void openSumPanel();
  void saveSumChoice();
  // Header columns f1..fN titled, shown and ordered by the layout: by
  // "taborder", equal ones in slot order.
  void PlaceHeaderColumns(const Json& mjson, int slotCount);
  void PageReply(const QString& reply, int seq);
  QString rowText(const char* field) const;

  const ModuleListKind& kind_;
  QString module_;         // the module the page shows
  QString cond1_, cond2_;  // condition texts of the combined query
  QStringList fieldMap_;   // "caption=field"
  int seq_ = 0;            // only the latest list request's reply is shown

 private:
  QStringList lastRequest_;
};
