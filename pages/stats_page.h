#pragma once
// StatsPage: the frame of the statistics pages. It totals the notes
// of a date range by the user's groupings: each grouping is a tab of a
// book configuration ("tongjick"...); clicking a tab runs it on the
// service and shows one row per group. "+自定义统计" adds a tab through
// the grouping chooser, "×" deletes one. The stock pages (u_cktongji.h,
// u_rktongji.h) and the ledger's pass their StatPageParams.
#include <QDate>
#include <QWidget>
#include <functional>
#include <vector>

#include "data_grid.h"
#include "json_dataset.h"
#include "stats_logic.h"

class QDateEdit;
class QDialog;
class QLabel;
class QLineEdit;
class TMybtnPoP;
class TMyspButton;
class GroupSelector;

struct TTabButtonInfo {
  TMyspButton* TabButton = nullptr;
  TMyspButton* CloseButton = nullptr;
  QString Title;
  int ConfigIndex = 0;
  bool Closable = true;
};
using TTabButtonArray = std::vector<TTabButtonInfo>;

struct StatJump {
  QString name, caption;
  int kind;
};

struct StatPageParams {
  QString caption, title;            // window caption, lab_title
  QString tabList;                   // "tongjick" / "tongjirk"
  QString kind;                      // "fs2z=": "ck" / "rk"
  bool endMonthEnd = false;          // end date starts at the month's last day (else empty = today)
  bool guardedReply = false;         // failures in the standard words
  std::vector<StatJump> jumps;       // title bar, left to right
  std::vector<StatJump> statistics;  // the "统计分析" list
  QString exportName;
  bool settingsItem = false;  // "系统设置" in "更多" (after "导出Excel")
  std::function<GroupSelector*(QWidget* owner)> newSelector;
};

class StatsPage : public QWidget {
  Q_OBJECT
 public:
  StatsPage(StatPageParams params, QWidget* owner);
  ~StatsPage() override;

  const StatPageParams& params() const { return p_; }

  // ---- state ----
  const TTabButtonArray& Tabs() const { return tabs_; }
  int CurrentTab() const { return currentTab_; }

  // ---- operations ----
  virtual const Json* GetStatTabs() const;
  void RefreshTabs();
  void SetActiveTab(int i);
  void ScrollTabs(int delta);
  virtual void SearchCurrentTab(const QString& keyword);
  virtual void RunStatistics(const QStringList& entries, const QString& keyword);
  virtual void BuildResultGrid(const std::vector<StatGroup>& groups);
  void FillResultGrid(const Json& list);
  virtual void StatisticsReply(const QString& reply);

  void btn_searchClick();
  void btn_custom_statsClick() { OpenGroupSelector(); }
  virtual void OpenGroupSelector();
  virtual void TabButtonClick(int tag);
  virtual void CloseButtonClick(int tag);
  virtual void ExportClick();

  // The date range as sent: an empty box counts as today.
  QDate startDate() const;
  QDate endDate() const;
  // The last request posted (without "t=") and how many were posted.
  const QStringList& lastRequest() const { return lastRequest_; }
  int requestsPosted() const { return requestsPosted_; }

 protected:
  // ---- controls (objectName = member name) ----
  QWidget* pnl_title = nullptr;
  QLabel* lab_zt = nullptr;
  QLabel* lab_fg = nullptr;
  QLabel* lab_title = nullptr;
  TMyspButton* btn_tongji = nullptr;
  TMybtnPoP* mtongji = nullptr;
  QWidget* Panel_TabContainer = nullptr;
  TMyspButton* btn_scroll_left = nullptr;
  QWidget* Scr_tab = nullptr;
  TMyspButton* btn_custom_stats = nullptr;
  TMyspButton* btn_scroll_right = nullptr;
  QWidget* Panel1 = nullptr;
  QDateEdit* dates = nullptr;
  QDateEdit* datee = nullptr;
  QLineEdit* edt_search = nullptr;
  TMyspButton* btn_search = nullptr;
  TMyspButton* btn_more = nullptr;
  TMybtnPoP* mmore = nullptr;
  DataGrid* grid = nullptr;        // grid_cktongji / grid_rktongji
  JsonDataSet* dataset = nullptr;  // js_cktongji / js_rktongji

  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;

 protected:
  // The ledger statistics page shares the strip and bars and runs its own steps.
  virtual void FormShow();
  virtual void PreviewMessage(const QStringList* fields);
  // Posts a statistics request (params without "t="); only the newest
  // request's reply reaches StatisticsReply.
  void PostStatistics(const QStringList& params);

 private:
  void FormCreate();
  void ClearTabs();
  void LoadTabs();
  void CreateTabButtons(int i);
  void LayoutTabs();

  StatPageParams p_;
  TTabButtonArray tabs_;
  int currentTab_ = -1;
  bool rebuildingTabs_ = false;
  QStringList lastRequest_;
  int requestsPosted_ = 0;
  QString latestRequest_;  // a reply to an older grouping would land under the wrong columns
};
