#pragma once
// Tf_ckjzbtongji ("收款单统计", page kind 12): totals the receipts of the
// current stock book by one of six fixed groupings (com_group). The
// payments twin Tf_rkjzbtongji (u_rkjzbtongji.h) is the same page with
// the parameters of ReceiptStatParamsOf. The bars and the grid are the
// statistics frame's (StatsPage), without its tab strip.
#include "stats_page.h"

class QComboBox;

class ReceiptStatsPage : public StatsPage {
  Q_OBJECT
 public:
  ReceiptStatsPage(bool payments, QWidget* owner);

  bool payments() const { return payments_; }

  using StatsPage::RunStatistics;
  void RunStatistics(const QStringList& entries, const QString& keyword) override;
  void StatisticsReply(const QString& reply) override;
  void ExportClick() override;

 protected:
  void FormShow() override;

 private:
  void RunStatistics(const QString& keyword);
  void BuildResultGrid(const QString& key, const QString& title);
  QString moneyField() const;
  void ShowError(const QString& msg);
  QComboBox* com_group = nullptr;
  bool payments_;
};

class Tf_ckjzbtongji : public ReceiptStatsPage {
  Q_OBJECT
 public:
  explicit Tf_ckjzbtongji(QWidget* owner = nullptr) : ReceiptStatsPage(false, owner) {}
};
