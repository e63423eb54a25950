#pragma once
// The update window: the notice of the service and the update and close
// buttons. The download and apply steps are not in this build yet; the
// update button says so. The main window opens it by the dialog name
// "TF_up" (u_pages.h), so the self-updater can register its own.
#include <QDialog>

class QLabel;
class QTextEdit;
class TMyspButton;

class TF_up : public QDialog {
  Q_OBJECT
 public:
  explicit TF_up(QWidget* parent = nullptr);
  // Captions of the update and close buttons.
  void setButtonCaptions(const QString& update, const QString& close);
  TMyspButton* updateButton() const { return btn_up; }
  TMyspButton* closeButton() const { return btn_close; }

 private:
  QTextEdit* mem_notes = nullptr;
  TMyspButton* btn_up = nullptr;
  TMyspButton* btn_close = nullptr;
};
