#pragma once
// TF_xeditonetj: grouped totals of the open one-table module's bills (page
// kind 3). The user keeps named selections with the module (groups, sums
// and the chart's two columns, "mselect"); running one shows the service's
// result rows in a grid and as a bar chart.
//
// The selection box keeps its prompt at index 0 and lists the saved
// selections from index 1, so every saved one can be chosen; "tjsel" is
// the box index. Shown for another module than the one it loaded, the page
// loads that module's selections and fields again, so one module's list is
// never posted under another's id.
#include <QStringList>
#include <QWidget>
#include <functional>

#include "json.h"

class ApiReply;
class QBarCategoryAxis;
class QBarSeries;
class QBarSet;
class QChart;
class QChartView;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QScrollBar;
class QSpinBox;
class QTabWidget;
class TMyspButton;
class TStringGrid;

class TF_xeditonetj : public QWidget {
  Q_OBJECT
 public:
  explicit TF_xeditonetj(QWidget* owner = nullptr);

  static std::function<void(int kind, const QString& title)> pageOpener;

  const Json& selections() const { return list_; }
  QString moduleId() const { return module_; }
  // Chart points: labels and values in order; visible window.
  QStringList chartLabels() const;
  QList<double> chartValues() const;
  int visiblePoints() const { return visible_; }
  // The last run (without "t=").
  const QStringList& lastRequest() const { return lastRequest_; }

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

  virtual void SelectionsReply(const QString& reply);
  void btn_searchClick();
  virtual void btn_mselectClick();
  void SpeedButton2Click();  // preview
  void SpeedButton3Click();  // save
  virtual void Edt_keyButtonClick();
  virtual void SpeedButton1Click();
  void btn_hightClick();
  void DeleteSelection(QComboBox* box, int boxIndex);  // the delete mark of an item
  void ItemClicked(QListWidget* list, QListWidgetItem* item);
  void btn_more1Click();
  void btn_more2Click();
  void btn_more3Click();
  void MenuItem1Click();

  // The selection of the checked lists, or null after telling the user.
  Json BuildSelection() const;
  QString ConditionText(QComboBox* field, QComboBox* op, QLineEdit* value) const;

  // Controls (objectName = member name).
  QComboBox* Com_mselect = nullptr;
  TMyspButton* btn_mselect = nullptr;
  QLabel* lab_sx = nullptr;
  QDateEdit* date_s = nullptr;
  QDateEdit* date_e = nullptr;
  QLineEdit* Edt_key = nullptr;
  TMyspButton* btn_search = nullptr;
  TMyspButton* btn_more = nullptr;
  QLabel* lab_zt = nullptr;
  TMyspButton* btn_tongji = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QChartView* Chart1 = nullptr;
  QScrollBar* ChartScroll = nullptr;
  QSpinBox* SpinEdit1 = nullptr;
  TMyspButton* btn_more1 = nullptr;
  TMyspButton* btn_more2 = nullptr;
  TMyspButton* btn_more3 = nullptr;
  TStringGrid* grid_chart = nullptr;
  QFrame* pnl_ext = nullptr;
  QListWidget* ck_group = nullptr;
  QListWidget* ck_sum = nullptr;
  QLineEdit* edt_mseltitle = nullptr;
  QComboBox* com_chartx = nullptr;
  QComboBox* com_charty = nullptr;
  TMyspButton* SpeedButton2 = nullptr;
  TMyspButton* SpeedButton3 = nullptr;
  QFrame* Group_search = nullptr;
  QComboBox* Com_akey = nullptr;
  QComboBox* Com_atype = nullptr;
  QLineEdit* Edt_avalue = nullptr;
  QComboBox* Com_bkey = nullptr;
  QComboBox* Com_btype = nullptr;
  QLineEdit* edt_bvalue = nullptr;
  TMyspButton* btn_hight = nullptr;
  QMenu* Pop_gridset = nullptr;

  // What the master/detail page changes: the active tab's box, dates,
  // keyword and method, the stored list of a box, the whole stored value,
  // the settings key of a box.
  virtual QComboBox* Box() const { return Com_mselect; }
  virtual QDateEdit* FromBox() const { return date_s; }
  virtual QDateEdit* ToBox() const { return date_e; }
  virtual QLineEdit* KeyBox() const { return Edt_key; }
  virtual QString Method() const { return QStringLiteral("Xdanone.getchart"); }
  virtual Json* ListOf(QComboBox* box);
  virtual Json AllSelections() const { return list_; }
  virtual QString SelKey(QComboBox* box) const;
  virtual bool CanSave() { return true; }
  virtual void SaveReplied(bool ok) { Q_UNUSED(ok); }
  virtual QString ExportName() const { return QStringLiteral("_统计"); }
  // A selection box with its prompt, delete marks and remembered index.
  void SetUpBox(QComboBox* box);
  // The data of a selections reply (held keeps it); null when it failed
  // (the user is told).
  const Json* SelectionsData(const QString& reply, ApiReply& held);
  static void AddCheckItem(QListWidget* list, const QString& caption, const QString& key);
  void LoadSelections();
  void FillAxisBoxes();
  void ClearChart();
  void ResetQueryFields();

  QString module_;
  QStringList fieldMap_;  // "caption=field"

 private:
  void ResultReply(const QString& reply, int seq);
  void Run(const Json& sel, bool combined);
  void PostSelections(const QString& fmsg);
  void ShowWindow();

  QStringList lastRequest_;
  Json list_ = Json::array();
  QList<QComboBox*> boxes_;
  QString cond1_, cond2_;
  QString runX_, runY_;
  QStringList labels_;
  QList<double> values_;
  int visible_ = 12;
  int seq_ = 0;
  QChart* chart_ = nullptr;
};
