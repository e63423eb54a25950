#pragma once
// The sub-user list of the account: its administrator adds, edits and
// deletes the further logins that work in the same books.
#include <QDialog>
#include <functional>

class DataGrid;
class JsonDataSet;
class TMyspButton;

#include "json.h"

// The "data" of a reply whose both levels say "200", with j holding the
// parsed reply; otherwise shows what went wrong (parseFailText when the
// reply is no JSON object, nothing when that is empty; the envelope's
// "msg"; "data"."msg" unless quietCode) and returns nullptr.
const Json* ReplyDataOrShow(QWidget* parent, const QString& reply, Json& j, const QString& parseFailText,
                            bool quietCode = false);

// Centres a dialog over the main form (or leaves it where it is without one).
void CentreOverMainForm(QDialog* dlg);

class TF_system_son : public QDialog {
  Q_OBJECT
 public:
  explicit TF_system_son(QWidget* parent = nullptr);

  // Test seam: runs the editor modally (nullptr: exec()).
  static void SetModalRunner(std::function<int(QDialog*)> runner);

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
