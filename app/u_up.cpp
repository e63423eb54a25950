#include "u_up.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>

#include "MySpButton.h"
#include "dialogs.h"
#include "myxtitle.h"
#include "u_data.h"

TF_up::TF_up(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TF_up"));
  setWindowTitle(QStringLiteral("软件升级"));
  setStyleSheet(QStringLiteral("QDialog { background: white; }"));
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(24, 18, 24, 18);
  lay->setSpacing(12);
  auto* head = new QLabel(QStringLiteral("升级说明"), this);
  head->setFont(UiFont(18, true));
  head->setStyleSheet(QStringLiteral("color: #184884;"));
  lay->addWidget(head);
  mem_notes = new QTextEdit(this);
  mem_notes->setObjectName(QStringLiteral("mem_notes"));
  mem_notes->setReadOnly(true);
  mem_notes->setPlainText(sysmain ? sysmain->svermsg : QString());
  mem_notes->setStyleSheet(QStringLiteral("QTextEdit { border: 1px solid #d7dce3; border-radius: 4px; padding: 6px;"
                                          " font-size: 15px; color: #333; background: #fafbfc; }"));
  lay->addWidget(mem_notes, 1);
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  btn_up = NewDialogButton(this, QStringLiteral("btn_up"), QStringLiteral("立即升级"), true, 150);
  btn_close = NewDialogButton(this, QStringLiteral("btn_close"), QStringLiteral("关闭"), false);
  row->addWidget(btn_up);
  row->addWidget(btn_close);
  lay->addLayout(row);
  connect(btn_up, &QToolButton::clicked, this, [this] {
    ShowMessage(this, QStringLiteral("本版本暂不支持在线升级，请从官网下载最新安装包。"));
  });
  connect(btn_close, &QToolButton::clicked, this, &QDialog::reject);
  resize(560, 380);
  AttachMyxTitle(this, false);
  AddDropShadow(this);
}

void TF_up::setButtonCaptions(const QString& update, const QString& close) {
  btn_up->setText(update);
  btn_close->setText(close);
}
