#pragma once
// GroupSelector: the grouping chooser of the statistics pages. The
// user checks and orders grouping fields, previews the grouping on the
// page behind and saves it as a new tab of the book configuration. The
// stock choosers (u_ckgroup_selector.h, u_rkgroup_selector.h) and the
// ledger's pass their GroupSelectorParams.
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <functional>

#include "json.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class TMyspButton;

// The chooser's preview, delivered synchronously (sendEvent) to the page:
// the checked entries stay the dialog's.
inline constexpr QEvent::Type StatPreviewMessage = QEvent::Type(QEvent::User + 124);
class StatPreviewEvent : public QEvent {
 public:
  explicit StatPreviewEvent(const QStringList* fields) : QEvent(StatPreviewMessage), fields_(fields) {}
  const QStringList* fields() const { return fields_; }

 private:
  const QStringList* fields_;
};

struct GroupSelectorParams {
  QString caption;     // window caption
  QString offeredKey;  // "stitles" / "rktitles"
  QString pageClass;   // "Tf_cktongji" / "Tf_rktongji"
  QString tabList;     // "tongjick" / "tongjirk"
  // Layout: title row and group box.
  QPoint labelPos, editPos;
  QRect groupBox;
  QSize checkList;
  // Another book's chooser: the configuration the tabs are kept in and the
  // lines that post it (none: the stock book's, "ftype=fkuset").
  std::function<Json&()> config;
  std::function<QStringList(const Json& config)> saveParams;
  std::function<QString()> bookId;  // the book posted for (none: the stock book)
};

class GroupSelector : public QDialog {
  Q_OBJECT
 public:
  GroupSelector(GroupSelectorParams params, QWidget* owner);
  ~GroupSelector() override;

  QStringList OfferedFields;
  QStringList CheckedFields;
  QPointer<QWidget> ParentPage;

  void LoadOfferedFields();
  void CollectCheckedFields();
  void MoveUpButtonClick() { moveEntry(-1); }
  void MoveDownButtonClick() { moveEntry(+1); }
  void PreviewButtonClick();
  void SaveButtonClick();
  void CancelButtonClick() { reject(); }

  const GroupSelectorParams& params() const { return p_; }

 protected:
  // Controls (objectName = member name).
  QLabel* NameLabel = nullptr;
  QLineEdit* SettingNameEdit = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QListWidget* GroupCheckList = nullptr;
  TMyspButton* MoveUpButton = nullptr;
  TMyspButton* MoveDownButton = nullptr;
  TMyspButton* CancelButton = nullptr;
  TMyspButton* PreviewButton = nullptr;
  TMyspButton* SaveButton = nullptr;

  void showEvent(QShowEvent* e) override;

 private:
  void FormCreate();
  void FormShow();
  void moveEntry(int delta);
  GroupSelectorParams p_;
};
