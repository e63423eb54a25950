#pragma once
// TF_xedittwotj: statistics of the open master/detail module (page kind 4).
// The one-table statistics page with two tabs of selections: "主单统计"
// over the bills' header fields ("farr", Xdantwo.getchart) and "子单统计"
// over their detail rows ("sarr", Xdantwo.getchartsub), each with its own
// box, dates and keyword. Saving changes the active tab's array and posts
// the whole object.
#include "u_xeditonetj.h"

class TF_xedittwotj : public TF_xeditonetj {
  Q_OBJECT
 public:
  explicit TF_xedittwotj(QWidget* owner = nullptr);

  bool detailTab() const;
  const Json& allSelections() const { return sel_; }

 protected:
  void SelectionsReply(const QString& reply) override;
  void btn_mselectClick() override;  // the master tab's "设置"
  void SpeedButton1Click() override;
  void Edt_keyButtonClick() override;
  QComboBox* Box() const override;
  QDateEdit* FromBox() const override;
  QDateEdit* ToBox() const override;
  QLineEdit* KeyBox() const override;
  QString Method() const override;
  Json* ListOf(QComboBox* box) override;
  Json AllSelections() const override { return sel_; }
  QString SelKey(QComboBox* box) const override;
  bool CanSave() override;
  void SaveReplied(bool ok) override;
  QString ExportName() const override { return QStringLiteral("_查询统计"); }

 private:
  void btn_mselect1Click();  // the detail tab's "设置"
  void BuildLists(bool detail);
  void QueryFields(bool detail);

  QTabWidget* Page_top = nullptr;
  QComboBox* Com_mselect1 = nullptr;
  TMyspButton* btn_mselect1 = nullptr;
  QDateEdit* date_s1 = nullptr;
  QDateEdit* date_e1 = nullptr;
  QLineEdit* Edt_key1 = nullptr;
  TMyspButton* btn_search1 = nullptr;
  TMyspButton* btn_more4 = nullptr;

  Json sel_ = Json{{"farr", Json::array()}, {"sarr", Json::array()}};
  Json layout_ = Json::object();
  Json none_;  // the list of a box before anything loaded
};
