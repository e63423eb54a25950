#pragma once
#include <QDialog>

// The login dialog.
class Tf_login : public QDialog {
  Q_OBJECT
 public:
  explicit Tf_login(QWidget* parent = nullptr);
};
