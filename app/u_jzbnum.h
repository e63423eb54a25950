#pragma once
// Account-set management: the sets of the account (ledger "jzb" and stock
// "ku"), creating, renaming, re-membering and deleting them, the default
// set of each kind for the next login, and switching the session's current
// stock or ledger book.
#include <QDialog>
#include <QPoint>
#include <QString>
#include <functional>
#include <optional>

class DataGrid;
class JsonDataSet;
class QComboBox;
class QFrame;
class QLineEdit;
class QListWidget;
class QToolButton;
class TLinkLabel;
class TMyspButton;

// The set in the editor (empty: a new set) and its member text.
extern QString EditSetId;
extern QString EditSetMembers;

// One line "hh:mm:ss.zzz Text" CR LF appended to "jzbnum_dbg.log" in the
// config folder; errors are ignored.
void JzbnumDebugLog(const QString& text);

// [myset] "jzbdefault" (kind other than "ku") or "kudefault" := id; an
// empty id writes nothing.
void WriteDefaultSet(const QString& id, const QString& kind);

class Tf_jzbnum : public QDialog {
  Q_OBJECT
 public:
  explicit Tf_jzbnum(QWidget* parent = nullptr);
  ~Tf_jzbnum() override;

  // Test seam: the password prompt of a delete (nullopt: cancelled).
  using PasswordPrompt = std::function<std::optional<QString>(QWidget* parent)>;
  static void SetPasswordPrompt(PasswordPrompt prompt);

  // Replies of the set list and of a switch.
  void SetsLoaded(const QString& reply);
  void retmsg_switch(const QString& reply);

  // Row state, for drawing and tests.
  bool isCurrentRow(int row, bool forSwitch) const;
  bool isDefaultRow(int row) const;
  int hoverKind() const { return hoverKind_; }
  QString fieldText(int row, const char* field) const;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void FormShow();
  void LoadSetList();
  void SetMembersLoaded(const QString& reply);
  void SetSaved(const QString& reply);
  void SetDefaultSet();
  void DoSwitchCurrent();
  bool RequireAdministrator();
  void btn_guanliClick();
  void btn_guanli1Click();
  void btn_guanli2Click();
  void BCButton5Click();
  void BCSVGButton2Click();
  void Label4Click();

  void FormCreate();
  void buildEditor();
  void addGridColumns();
  bool drawCell(class QPainter* p, const QRect& rect, int row, int col, bool selected);
  void DrawSetButton(QPainter* p, const QRect& cell, int row, bool defaultColumn);
  void DBG_listMouseMove(const QPoint& pos);
  void DBG_listMouseLeave();
  void DBG_listMouseUp(Qt::MouseButton button, const QPoint& pos);
  void setHoverKind(int kind);
  void postMembers();
  void post(const QStringList& params, void (Tf_jzbnum::*handler)(const QString&));
  QString buttonColumnField(int col) const;
  bool refocus();

  QString editKind_;
  QString switchId_, switchKind_;
  QString deletedId_, deletedKind_;
  bool membersLoaded_ = false;
  int hoverKind_ = 0;
  QPoint downPoint_{2147483647, 2147483647};
  QPoint headerGrab_;

  JsonDataSet* cds_fenlei = nullptr;
  DataGrid* DBG_list = nullptr;
  TMyspButton* btn_guanli = nullptr;
  TMyspButton* btn_guanli1 = nullptr;
  TMyspButton* btn_guanli2 = nullptr;
  QFrame* group_save = nullptr;
  QWidget* JvGradientHeaderPanel2 = nullptr;
  QToolButton* BCSVGButton2 = nullptr;
  QLineEdit* jzbname = nullptr;
  QComboBox* com_type = nullptr;
  QListWidget* cklist_user = nullptr;
  TMyspButton* BCButton5 = nullptr;
  TLinkLabel* Label4 = nullptr;
};

// Registers "Tf_jzbnum" and "TF_system_son" with the page host's dialog
// registry (called at start, before the main window exists).
void RegisterAccountDialogs();
