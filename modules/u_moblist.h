#pragma once
// TF_moblist: the gallery of published modules (page kind 8). One card per
// published module with its title and picture, category links, a preview
// with the large picture and the introduction address, and the copy of a
// module into the user's account ("下载模块"). The publisher account also
// gets unpublishing, the id and the introduction settings.
#include <QStringList>
#include <QWidget>
#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class TFlowLayout;
class TmyObjectPanel;

class TF_moblist : public QWidget {
  Q_OBJECT
 public:
  explicit TF_moblist(QWidget* owner = nullptr);

  static std::function<void(int kind, const QString& title)> pageOpener;
  // Opens an address in the web browser (tests replace it).
  static std::function<void(const QString& url)> urlOpener;

  // Cards per row for a page width, and a card's side.
  static int CardsPerRow(int pageWidth);
  int CardWidth() const;

  QStringList cardIds() const;
  QStringList categoryLinks() const;  // texts after "全部分类"
  const QStringList& users() const { return users_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  TmyObjectPanel* card(const QString& id) const;  // objectName "pnl" + id
  void ListReply(const QString& reply);
  void CategoryClick(const QString& category);  // "全部分类": all
  void yulanClick(const QString& id);
  void downClick(const QString& id);
  void btn_headClick();
  void btn_xurlClick();
  void btn_delsetClick();
  void btn_idClick();
  void btn_setClick();
  void btn_pubset1Click();
  void btn_pubsetClick();
  void CopyReply(const QString& reply);
  void PublishReply(const QString& reply, bool unpublish);
  void makeCard(const QString& id, const QString& title, const QString& category, const QString& url);
  void addCategoryLink(const QString& category);
  void centre(QFrame* panel);
  void layoutCards();

  // Controls.
  QWidget* pnl_dong = nullptr;
  QScrollArea* scr_mob = nullptr;
  QWidget* flow_mob = nullptr;
  QFrame* pnl_pop = nullptr;
  QLabel* pop_img = nullptr;
  QPushButton* btn_xurl = nullptr;
  QPushButton* btn_delset = nullptr;
  QPushButton* btn_id = nullptr;
  QPushButton* btn_set = nullptr;
  QFrame* pnl_add = nullptr;
  QLineEdit* edt_mobtitle = nullptr;
  QComboBox* edt_mobclass = nullptr;
  QListWidget* edt_mobuser = nullptr;
  QComboBox* edt_mobadmin = nullptr;
  QPushButton* btn_head = nullptr;
  QFrame* pnl_pubset = nullptr;
  QLineEdit* edt_puburl = nullptr;
  QPlainTextEdit* edt_mohter = nullptr;
  QLineEdit* edt_pubpwd = nullptr;
  QPushButton* btn_pubset1 = nullptr;
  QPushButton* btn_pubset = nullptr;

  TFlowLayout* flow_ = nullptr;
  QStringList categories_;
  QStringList users_;
  int cardMargin_ = 0;
};
