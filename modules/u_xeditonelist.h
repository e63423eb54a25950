#pragma once
// TF_editonelistx: the paged bill list of the open one-table module (page
// kind 1). Columns are named, ordered and hidden by the module's layout;
// the list filters by dates, a keyword or a combined query of two
// conditions, pages, totals one chosen column ([<module>] "sum"), and adds,
// changes and deletes bills through the one-table editor. What both module
// lists share is ModuleListBase.
//
// The page is kept for the run; when it is shown for another module than
// the one it was built for, it takes that module's layout, totals setting
// and grid layout again before it loads.
#include <QDate>
#include <QStringList>
#include <QWidget>

#include "module_list.h"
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

class TF_editonelistx : public ModuleListBase {
  Q_OBJECT
 public:
  explicit TF_editonelistx(QWidget* owner = nullptr);

  // Test seam: how a page kind opens (default the main window).
  static std::function<void(int kind, const QString& title)> pageOpener;

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void Menu_sumClick();
  void btn_addClick();
  void btn_editClick();
  void MgridsetClick();
  void MenuItem1Click();
  void btn_tongjiClick();
  void gridDoubleClick(int mouseY);
  void ModuleReply(const QString& reply);
  void FormCreate();
  void TakeModule();
  void ApplyLayout(const Json& mjson);

  QMenu* Pop_gridset = nullptr;

  int lastMouseY_ = 0;
};
