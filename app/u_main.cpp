#include "u_main.h"

#include "u_welcom.h"

Tf_main* f_main = nullptr;

Tf_main::Tf_main(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("f_main"));
  setWindowTitle(QStringLiteral("Corbelline"));
  resize(1200, 760);
  FormCreate();
}

Tf_main::~Tf_main() {
  if (f_main == this) f_main = nullptr;
}

void Tf_main::FormCreate() {
  welcom_ = new TF_welcom(this);
  setCentralWidget(welcom_);
}
