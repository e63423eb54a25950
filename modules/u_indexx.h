#pragma once
// Tf_indexx: the module home page (page kind 0). One tile per module the
// user may use, a category strip, and from a tile a new bill, the bill
// list or the statistics; administrators copy and delete modules, the
// publisher account publishes one to the gallery.
#include <QStringList>
#include <QWidget>
#include <functional>

#include "json.h"

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class TFlowLayout;

class Tf_indexx : public QWidget {
  Q_OBJECT
 public:
  explicit Tf_indexx(QWidget* owner = nullptr);

  // Test seams: how pages and bill editors are opened (defaults: the main
  // window's OpenPageByKind, the editor registered by class name run
  // modally).
  static std::function<void(int kind, const QString& title)> pageOpener;
  static std::function<int(const QString& className, QWidget* owner)> editorRunner;

  QStringList tileIds() const;  // in page order
  const QStringList& categories() const { return classes_; }
  const QStringList& users() const { return users_; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void listModules();  // posts "s=Xmoban.getlist"
  void listReply(const QString& reply);
  QFrame* tile(const QString& id) const;  // objectName "pnl" + id
  void changeReply(const QString& reply);
  // Tile actions by module id.
  void newBillClick(const QString& id);
  void listClick(const QString& id);
  void statsClick(const QString& id);
  bool menuClick(const QString& id);  // false when refused
  void menuCopy();
  void menuDelete();
  void menuPublish();
  void copySave();
  void deleteConfirm();
  void publishFetch();
  void publishSave();
  void newModuleClick();
  void categoryClick(const QString& category);  // "全部分类": all

  QFrame* makeTile(const QString& id, const QString& kind, const QString& members, const QString& title,
                   const QString& category, const QString& button);
  void addCategoryLink(const QString& category);
  QFrame* makePopup(const QString& name, const QString& caption);
  void centre(QFrame* popup);
  bool isMemberOfTile(QFrame* t) const;
  bool checkPassword(QLineEdit* box, bool publish);

  QWidget* tiles_ = nullptr;
  TFlowLayout* flow_ = nullptr;
  QWidget* strip_ = nullptr;
  QLabel* hint_ = nullptr;
  QStringList classes_;
  QStringList users_;
  QString menuKind_;
  QString menuId_;
  QFrame* copyPanel_ = nullptr;
  QLineEdit* copyTitle_ = nullptr;
  QComboBox* copyClass_ = nullptr;
  QComboBox* copyAdmin_ = nullptr;
  QListWidget* copyUsers_ = nullptr;
  QFrame* delPanel_ = nullptr;
  QLineEdit* delPwd_ = nullptr;
  QFrame* pubPanel_ = nullptr;
  QPlainTextEdit* pubIntro_ = nullptr;
  QLineEdit* pubUrl_ = nullptr;
  QLineEdit* pubPwd_ = nullptr;
};
