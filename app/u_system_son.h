#pragma once
// The sub-user list of the account: its administrator adds, edits and
// deletes the further logins that work in the same books.
#include <QDialog>
#include <functional>

class DataGrid;
class JsonDataSet;
class TMyspButton;

class TF_system_son : public QDialog {
  Q_OBJECT
 public:
  explicit TF_system_son(QWidget* parent = nullptr);

  void UsersLoaded(const QString& reply);
  void UserDeleted(const QString& reply, const QString& suser);  // suser: the row deleted

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void FormShow();
  void btn_addClick();
  void btn_editClick();
  void btn_delClick();
  JsonDataSet* cds_user = nullptr;
  DataGrid* DBG_user = nullptr;
  TMyspButton* btn_add = nullptr;
  TMyspButton* btn_edit = nullptr;
  TMyspButton* btn_del = nullptr;
  TMyspButton* btn_set = nullptr;
  int runEditor(QDialog* dlg);
  bool titleClicked_ = false;
};
