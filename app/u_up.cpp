/*
 * Shows the notes of a new version and, when the user agrees, downloads, checks and launches the
 * update. btn_saveClick runs the steps in that order, each only if the one before succeeded, and
 * they share one folder and the error text err. While they run, busy_ blocks a second start as
 * well as reject() and the close event. After a launch the program is ended through terminate_;
 * after a failure the error is shown and the buttons work again.
 */
#include "u_up.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>

#include "MySpButton.h"
#include "myxtitle.h"
#include "u_data.h"
#include "u_upd.h"

TF_up::TF_up(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TF_up"));
  setWindowTitle(QStringLiteral("软件升级"));
  setStyleSheet(QStringLiteral("QDialog { background: white; }"));
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(24, 18, 24, 18);
  lay->setSpacing(12);
  auto* head = new QLabel(QStringLiteral("更新说明"), this);
  head->setFont(UiFont(18, true));
  head->setStyleSheet(QStringLiteral("color: #184884;"));
  lay->addWidget(head);
  meo_msg = new QTextEdit(this);
  meo_msg->setObjectName(QStringLiteral("meo_msg"));
  meo_msg->setReadOnly(true);
  // With no session object the notes start out empty.
  meo_msg->setPlainText(sysmain ? sysmain->svermsg : QString());
  meo_msg->setStyleSheet(
      QStringLiteral("QTextEdit { border: 1px solid #d7dce3; border-radius: 4px; padding: 6px;"
                     " font-size: 15px; color: #333; background: #fafbfc; }"));
  lay->addWidget(meo_msg, 1);
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  btn_save = NewButton(this, ButtonKind::Primary, QStringLiteral("btn_save"), QStringLiteral("马上升级新版本"), 150);
  btn_save1 = NewButton(this, ButtonKind::Secondary, QStringLiteral("btn_save1"), QStringLiteral("暂时不升级"), 110);
  row->addWidget(btn_save);
  row->addWidget(btn_save1);
  lay->addLayout(row);
  connect(btn_save, &QToolButton::clicked, this, &TF_up::btn_saveClick);
  connect(btn_save1, &QToolButton::clicked, this, &TF_up::reject);
  // Ends the main event loop with code 0; btn_saveClick calls it only after the updater has
  // started.
  terminate_ = [] { QCoreApplication::exit(0); };
  resize(560, 380);
  AttachMyxTitle(this, false);
  AddDropShadow(this);
}

void TF_up::setButtonCaptions(const QString& update, const QString& close) {
  btn_save->setText(update);
  btn_save1->setText(close);
}

void TF_up::setMessage(const QString& text) { meo_msg->setPlainText(text); }

void TF_up::showProgress(int percent, const QString& kbText) {
  QString t = QStringLiteral("正在下载升级包… ");
  // A negative percent leaves the figure out: 42 with "900 KB" adds "42%  900 KB", while -1 adds
  // just "900 KB".
  if (percent >= 0) t += QString::number(percent) + QStringLiteral("%  ");
  setMessage(t + kbText);
}

void TF_up::btn_saveClick() {
  if (busy_) return;
  // Set before the download begins, as events are still handled during it and a call could come in
  // again.
  busy_ = true;
  btn_save->setEnabled(false);
  btn_save1->setEnabled(false);
  setMessage(QStringLiteral("正在下载升级包，请稍候…"));
  QString err;
  // A fresh private folder each time: nothing of an earlier try is reused.
  const QString folder = CreateUpdateFolder();
  // Turns true only when LaunchUpdater succeeds; a path that stops earlier leaves it false and
  // ends with err on display.
  bool launched = false;
  if (folder.isEmpty()) {
    err = QStringLiteral("无法创建升级临时目录");
  } else {
    const QString package = folder + QStringLiteral("/vantrel.fmy");
    QString program;
    if (DownloadUpdatePackage(
            UpdateUrl(), package, [this](int p, const QString& kb) { showProgress(p, kb); }, err)) {
      setMessage(QStringLiteral("正在校验升级包…"));
      if (PrepareUpdateProgram(package, folder + QStringLiteral("/pkg"), program, err)) {
        setMessage(QStringLiteral("正在安装新版本，程序即将自动重启…"));
        launched = LaunchUpdater(program, folder, err);
      }
    }
    // The apply step cleans the folder up; on failure nothing of it stays.
    if (!launched) QDir(folder).removeRecursively();
  }
  // Cleared before terminate_ runs, so that closing is no longer refused while the program ends.
  busy_ = false;
  if (launched) {
    if (terminate_) terminate_();
    return;
  }
  setMessage(err);
  btn_save->setEnabled(true);
  btn_save1->setEnabled(true);
}

void TF_up::reject() {
  if (busy_) return;  // the download runs inside this window's event loop
  QDialog::reject();
}

void TF_up::closeEvent(QCloseEvent* e) {
  // Ignoring the event keeps the window open until btn_saveClick has finished its steps.
  if (busy_) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}
