#pragma once
// TF_editonelistx: the paged bill list of the open one-table module (page
// kind 1). Columns are named, ordered and hidden by the module's layout;
// the list filters by dates, a keyword or a combined query of two
// conditions, pages, totals one chosen column ([<module>] "sum"), and adds,
// changes and deletes bills through the one-table editor.
//
// The page is kept for the run; when it is shown for another module than
// the one it was built for, it takes that module's layout, totals setting
// and grid layout again before it loads.
#include <QDate>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "json.h"

class DataGrid;
class JsonDataSet;
class QComboBox;
class QDateEdit;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QFrame;
class TMyspButton;

class TF_editonelistx : public QWidget {
  Q_OBJECT
 public:
  explicit TF_editonelistx(QWidget* owner = nullptr);

  // Test seams: how the editor runs (default exec) and how a page kind
  // opens (default the main window).
  static std::function<int(QDialog*)> modalRunner;
  static std::function<void(int kind, const QString& title)> pageOpener;

  // Handlers.
  void btn_searchClick();
  void btn_shouyeClick();
  void btn_shangyiyeClick();
  void btn_xiayiyeClick();
  void btn_weiyeClick();
  void Edt_keyButtonClick();
  void SpeedButton1Click();
  void btn_hightClick();
  void Menu_sumClick();
  void btn_saveClick();
  void btn_addClick();
  void btn_editClick();
  void btn_delClick();
  void MgridsetClick();
  void MenuItem1Click();
  void btn_tongjiClick();
  void gridDoubleClick(int mouseY);

  void LoadPage(int page, bool withKeyword);
  void ModuleReply(const QString& reply);
  void PageReply(const QString& reply, int seq);
  void DeleteReply(const QString& reply, const QString& fno);

  // What the combined query sends for a field box, operator and value.
  QString ConditionText(QComboBox* field, QComboBox* op, QLineEdit* value) const;
  QString moduleId() const { return module_; }
  QString sumField() const;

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
  QFrame* Group_search = nullptr;
  QComboBox* Com_akey = nullptr;
  QComboBox* Com_atype = nullptr;
  QLineEdit* Edt_avalue = nullptr;
  QComboBox* Com_bkey = nullptr;
  QComboBox* Com_btype = nullptr;
  QLineEdit* edt_bvalue = nullptr;
  TMyspButton* btn_hight = nullptr;
  QFrame* pnl_sumset = nullptr;
  QComboBox* Com_sum = nullptr;
  TMyspButton* btn_saveSum = nullptr;  // "btn_save"
  QMenu* Pop_gridset = nullptr;

  // The last list request (without "t="), for tests.
  QStringList lastRequest;

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void FormCreate();
  void TakeModule();
  void ApplyLayout(const Json& mjson);
  void ShowSumState();
  QString rowText(const char* field) const;
  int runModal(QDialog* d);

  QString module_;          // the module the page shows
  QString cond1_, cond2_;   // condition texts of the combined query
  QStringList fieldMap_;    // "caption=field"
  int lastMouseY_ = 0;
  int seq_ = 0;             // only the latest list request's reply is shown
};
