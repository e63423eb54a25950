/*
 * Edits three display settings: the values pass from the session object sysmain into the controls
 * when the dialog opens, and back into sysmain and the settings file when the save button is
 * pressed. FormShow does the reading and ColorSpeedButton1Click the writing. The combo boxes
 * exchange plain item positions with the session, so the order of their entries is part of the
 * stored format. Saving leaves the dialog open whether or not the file could be written.
 */
#include "u_sys_set.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include "MySpButton.h"
#include "dialogs.h"
#include "myxtitle.h"
#include "u_data.h"

TF_sys_set::TF_sys_set(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TF_sys_set"));
  setWindowTitle(QStringLiteral("常用设置"));
  setStyleSheet(
      QStringLiteral("QDialog { background: white; }"
                     "QLabel { color: #333333; font-size: 15px; }"
                     "QComboBox, QSpinBox { min-height: 30px; font-size: 15px; }"));
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(30, 24, 30, 20);
  lay->setSpacing(14);
  auto* form = new QFormLayout();
  form->setHorizontalSpacing(12);
  form->setVerticalSpacing(16);
  form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Spin_perpage = new QSpinBox(this);
  Spin_perpage->setObjectName(QStringLiteral("Spin_perpage"));
  // setValue clamps to these bounds, so a stored "5" is shown as 10 and "500" as 200.
  Spin_perpage->setRange(10, 200);
  box_sort = new QComboBox(this);
  box_sort->setObjectName(QStringLiteral("box_sort"));
  // Position 0 is newest first and 1 oldest first; inserting an entry ahead of these would change
  // what saved numbers mean.
  box_sort->addItems({QStringLiteral("按日期倒序显示记账"), QStringLiteral("按日期正序显示记账")});
  box_dateset = new QComboBox(this);
  box_dateset->setObjectName(QStringLiteral("box_dateset"));
  box_dateset->addItems({QStringLiteral("最近10天的记账"), QStringLiteral("最近30天的记账"),
                         QStringLiteral("当前本日的记账"), QStringLiteral("当前本月的记账")});
  form->addRow(QStringLiteral("表格分页显示条数："), Spin_perpage);
  form->addRow(QStringLiteral("表格显示记账排序："), box_sort);
  form->addRow(QStringLiteral("默认查询显示："), box_dateset);
  lay->addLayout(form);
  auto* note =
      new QLabel(QStringLiteral("注意：表格上面的标题栏也可以拖动拉宽，[更多]按钮里面可以保存表格布局。"), this);
  note->setObjectName(QStringLiteral("lab_note"));
  note->setWordWrap(true);
  note->setStyleSheet(QStringLiteral("color: #e8731a; font-size: 14px;"));
  lay->addWidget(note);
  lay->addStretch(1);
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  btn_close = NewButton(this, ButtonKind::Secondary, QStringLiteral("btn_close"), QStringLiteral("关闭"));
  ColorSpeedButton1 =
      NewButton(this, ButtonKind::Primary, QStringLiteral("ColorSpeedButton1"), QStringLiteral("保存设置"), 120);
  row->addWidget(btn_close);
  row->addWidget(ColorSpeedButton1);
  lay->addLayout(row);
  connect(ColorSpeedButton1, &QToolButton::clicked, this, &TF_sys_set::ColorSpeedButton1Click);
  connect(btn_close, &QToolButton::clicked, this, &QDialog::reject);
  resize(520, 330);
  AttachMyxTitle(this, false);
  AddDropShadow(this);
}

void TF_sys_set::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, as on restoring a minimised window;
  // reloading then would discard choices not yet saved.
  if (!e->spontaneous()) FormShow();
}

void TF_sys_set::FormShow() {
  // An index outside the list is pulled to the nearest entry: with four ranges, a stored 7 selects
  // 3 and -1 selects 0.
  box_dateset->setCurrentIndex(std::clamp(sysmain->dateset, 0, box_dateset->count() - 1));
  box_sort->setCurrentIndex(std::clamp(sysmain->sort, 0, box_sort->count() - 1));
  bool ok = false;
  const int n = sysmain->perpage.trimmed().toInt(&ok);
  // Text that is empty or no whole number falls back to 20 rows.
  Spin_perpage->setValue(ok ? n : 20);
}

void TF_sys_set::ColorSpeedButton1Click() {
  sysmain->perpage = QString::number(Spin_perpage->value());
  sysmain->sort = box_sort->currentIndex();
  sysmain->dateset = box_dateset->currentIndex();
  bool written = setini != nullptr;
  if (setini) {
    // Each write stands left of && so that it is tried even after an earlier one failed, while one
    // failure keeps written false.
    written = setini->writeString(QStringLiteral("myset"), QStringLiteral("perpage"), sysmain->perpage) && written;
    written = setini->writeInteger(QStringLiteral("myset"), QStringLiteral("dateset"), sysmain->dateset) && written;
    written = setini->writeInteger(QStringLiteral("myset"), QStringLiteral("sort"), sysmain->sort) && written;
  }
  // A settings file that cannot be written must not be reported as saved.
  if (!written) {
    ShowMessage(this, QStringLiteral("设置保存失败：无法写入设置文件 vantrelset.ini。"));
    return;
  }
  ShowMessage(this, QStringLiteral("设置成功，重新打开软件后生效！"));
}
