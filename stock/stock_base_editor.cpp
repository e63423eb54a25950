/*
 * Lays out a dialog body with a label and a line edit for each given field name and keeps both in
 * maps under that name. The derived editor calls hideAllPairs and then placePair for the fields it
 * wants; the order of those calls decides the slots. The first show in edit mode starts
 * loadRecord, and the OK button does nothing until the derived class has set loaded_.
 */
#include "stock_base_editor.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "MySpButton.h"
#include "myxtitle.h"
#include "u_data.h"

StockBaseEditor::StockBaseEditor(QWidget* owner, const QString& formName, const QSize& size, const QStringList& fields)
    : QDialog(owner), fields_(fields) {
  setObjectName(formName);
  // Absolute placement inside a body the layout keeps below the caption bar.
  resize(size);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  auto* body = new QWidget(this);
  body->setObjectName(QStringLiteral("pnl_body"));
  body->setFixedSize(size);
  lay->addWidget(body);
  pnl_edit = new QWidget(body);
  pnl_edit->setObjectName(QStringLiteral("pnl_edit"));
  // Leaves 70 pixels for the buttons: at a height of 654 the panel ends at 584 and the buttons
  // start at 598.
  pnl_edit->setGeometry(0, 0, size.width(), size.height() - 70);
  for (const QString& f : fields_) {
    auto* l = new QLabel(pnl_edit);
    l->setObjectName(QStringLiteral("lbl_") + f);
    l->setFixedSize(100, 24);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* e = new QLineEdit(pnl_edit);
    e->setObjectName(f);
    e->setFixedSize(300, 30);
    labels_[f] = l;
    inputs_[f] = e;
  }
  btn_cancel = NewButton(body, ButtonKind::Plain, QStringLiteral("btn_cancel"), QStringLiteral("取消"));
  btn_cancel->setGeometry(size.width() - 260, size.height() - 56, 110, 38);
  btn_ok = NewButton(body, ButtonKind::Plain, QStringLiteral("btn_ok"), QStringLiteral("确定"));
  btn_ok->setGeometry(size.width() - 136, size.height() - 56, 110, 38);
  connect(btn_cancel, &QToolButton::clicked, this, &QDialog::reject);
  connect(btn_ok, &QToolButton::clicked, this, [this] {
    if (waitingForLoad()) return;  // the record has not arrived yet
    btn_okClick();
  });
}

QLineEdit* StockBaseEditor::input(const QString& field) const {
  auto it = inputs_.find(field);
  return it == inputs_.end() ? nullptr : it->second;
}

QLabel* StockBaseEditor::label(const QString& field) const {
  auto it = labels_.find(field);
  return it == labels_.end() ? nullptr : it->second;
}

// Slots run down the left column, then the right: n = 10 is row 1 of column 1, so x = 568 and y =
// 21 + 50 = 71.
QPoint StockBaseEditor::InputPos(int n) {
  const int row = n % 9, col = n / 9;
  return {col == 0 ? 128 : 568, 21 + 50 * row};
}

QPoint StockBaseEditor::LabelPos(int n) {
  const int col = n / 9;
  return {col == 0 ? 24 : 464, InputPos(n).y() + 3};
}

void StockBaseEditor::hideAllPairs() {
  for (auto& [f, e] : inputs_) e->hide();
  for (auto& [f, l] : labels_) l->hide();
  placed_.clear();
}

void StockBaseEditor::placePair(const QString& field) {
  QLineEdit* e = input(field);
  QLabel* l = label(field);
  // An unknown field takes no slot, so the next pair closes up without a gap.
  if (!e || !l) return;
  // The count before the append below is the index of the free slot.
  const int n = int(placed_.size());
  e->move(InputPos(n));
  l->move(LabelPos(n));
  e->show();
  l->show();
  placed_ << field;
}

void StockBaseEditor::fillInputs(const Json& item) {
  for (auto& [f, e] : inputs_) {
    auto it = item.find(toStd(f));
    // Clearing matters for a reused input: skipping it would leave the text of an earlier record.
    if (it == item.end() || it->is_null()) {
      e->clear();
      continue;
    }
    e->setText(JsonValueAsText(item, toStd(f)));
  }
}

void StockBaseEditor::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A dialog can be shown again after being hidden; a second load would replace what the user has
  // typed. OpenMode and RecordId must be set before the first show.
  if (shownOnce_) return;
  shownOnce_ = true;
  if (OpenMode == 1) loadRecord();
}

QString StockBaseEditor::fname() const { return sysmain->sname; }
