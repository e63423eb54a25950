#pragma once
// The frame the product and company editors share: the editing panel with
// one caption label and one text input per slot, the pair placement rule,
// and the bottom bar. The twins decide which slots, captions, requests and
// messages.
#include <QDialog>
#include <QStringList>
#include <map>

#include "json.h"

class QLabel;
class QLineEdit;
class TMyspButton;

class StockBaseEditor : public QDialog {
  Q_OBJECT
 public:
  int OpenMode = 0;  // 0 add, 1 edit
  QString RecordId;

  // The slots placed by the layout, in placing order.
  const QStringList& placedFields() const { return placed_; }
  // True while an edit-mode editor still waits for its record: saving then
  // would overwrite the record with empty fields.
  bool waitingForLoad() const { return OpenMode == 1 && !loaded_; }

  // Where the n-th pair goes (n from 0): 9 rows a column.
  static QPoint InputPos(int n);
  static QPoint LabelPos(int n);

 protected:
  // The input and the caption of a slot (objectName: the slot, "lbl_" + slot).
  QLineEdit* input(const QString& field) const;
  QLabel* label(const QString& field) const;
  StockBaseEditor(QWidget* owner, const QString& formName, const QSize& size, const QStringList& fields);
  void hideAllPairs();
  // Places the pair of field as the next one.
  void placePair(const QString& field);
  // Every input takes the item's member of its name (missing/null: empty).
  void fillInputs(const Json& item);
  void showEvent(QShowEvent* e) override;
  virtual void loadRecord() = 0;
  virtual void btn_okClick() = 0;
  QString fname() const;

  QStringList fields_;
  std::map<QString, QLineEdit*> inputs_;
  std::map<QString, QLabel*> labels_;
  QStringList placed_;
  bool loaded_ = false;
  bool shownOnce_ = false;

 private:
  // Controls (objectName = member name).
  QWidget* pnl_edit = nullptr;
  TMyspButton* btn_cancel = nullptr;
  TMyspButton* btn_ok = nullptr;
};
