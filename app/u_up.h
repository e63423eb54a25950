#pragma once
// The update window: the update notes of the login reply, then the
// download, check and hand-over to the apply step (u_upd.h). The main
// window opens it by the dialog name "TF_up" (u_pages.h).
#include <QDialog>
#include <functional>

class QTextEdit;
class TMyspButton;

class TF_up : public QDialog {
  Q_OBJECT
 public:
  explicit TF_up(QWidget* parent = nullptr);
  // Captions of the update and close buttons.
  void setButtonCaptions(const QString& update, const QString& close);
  bool busy() const { return busy_; }
  // What ends the program once the apply step runs (tests replace it).
  void setTerminator(std::function<void()> terminate) { terminate_ = std::move(terminate); }

  void reject() override;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void btn_saveClick();
  TMyspButton* updateButton() const { return btn_save; }
  TMyspButton* closeButton() const { return btn_save1; }
  void showProgress(int percent, const QString& kbText);
  void setMessage(const QString& text);

  QTextEdit* meo_msg = nullptr;
  TMyspButton* btn_save = nullptr;
  TMyspButton* btn_save1 = nullptr;
  bool busy_ = false;
  std::function<void()> terminate_;
};
