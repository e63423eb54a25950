#pragma once
// TF_xedittwolist: the paged bill list of the open master/detail module
// (page kind 2). Header columns f1..f21 then "制单人" are named, ordered
// and hidden by the module's layout; the detail panel under the list shows
// the rows of the bill opened last (Xdantwo.getdansitem). Bills are added
// and changed through Tf_xedittwo, deleted with Xdantwo.dandelete. What
// both module lists share is ModuleListBase.
//
// The page is kept for the run; shown for another module than the one it
// was built for, it takes that module's layout and grid layout again.
#include <QStringList>
#include <QWidget>

#include "module_list.h"
#include <functional>

#include "json.h"
#include "module_page_parts.h"

class DataGrid;
class JsonDataSet;
class QComboBox;
class QDateEdit;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class TMyspButton;

class TF_xedittwolist : public ModuleListBase {
  Q_OBJECT
 public:
  explicit TF_xedittwolist(QWidget* owner = nullptr);

  // Test seam: how a page kind opens (default the main window).
  static std::function<void(int kind, const QString& title)> pageOpener;
  // The detail panel's height for a number of detail rows.
  static int DetailPanelHeight(int rows, int rowHeight);

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void btn_addClick();
  void btn_editClick();
  void btn_tongjiClick();
  void MenuItem4Click();  // 设置合计列 (also a click on lab_issum)
  void dbg_danfRowDetailPanelShow();
  void TakeModule();
  void ModuleReply(const QString& reply);
  void ApplyLayout(const Json& mjson);
  void openEditor(bool existing);

  QWidget* pnl_detail = nullptr;
  DataGrid* dbg_dans = nullptr;
  JsonDataSet* cds_dans = nullptr;
  QMenu* Pop_gridset = nullptr;

  QString detailFno_;  // the bill whose rows the detail panel waits for
};
