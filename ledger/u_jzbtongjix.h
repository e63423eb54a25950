#pragma once
// Tf_jzbtongjix ("记账本统计分析", page kind 18): totals the general
// ledger's incomes and expenses of a date range by the user's groupings.
// Each grouping is a tab kept in the ledger book configuration
// ("tongjijzb"); the tab strip, bars and grid are the statistics
// frame's (StatsPage), the steps and messages are the ledger's own.
#include "stats_page.h"

class Tf_jzbtongjix : public StatsPage {
  Q_OBJECT
 public:
  explicit Tf_jzbtongjix(QWidget* owner = nullptr);

  const Json* GetStatTabs() const override;
  void SearchCurrentTab(const QString& keyword) override;
  void RunStatistics(const QStringList& entries, const QString& keyword) override;
  void BuildResultGrid(const std::vector<StatGroup>& groups) override;
  void StatisticsReply(const QString& reply) override;
  void OpenGroupSelector() override;
  void TabButtonClick(int tag) override;
  void CloseButtonClick(int tag) override;
  void ExportClick() override;

 protected:
  void FormShow() override;
  void PreviewMessage(const QStringList* fields) override;

 private:
  void CreateCustomTabControl();
  void RemoveTabButton(int index);
  void LoadDefaultStatistics();
  void ApplyTab(const TTabButtonInfo& tab);
  // Posts the configuration after a tab was deleted (before: as it was).
  bool SaveLedgerStatConfig(const Json& before);
  void RebuildTabsAfterDelete();
};
