#pragma once
// The main window. Its creation opens the welcome page, whose link request
// leaves before the login.
#include <QMainWindow>
#include <functional>

class TF_welcom;

class Tf_main : public QMainWindow {
  Q_OBJECT
 public:
  explicit Tf_main(QWidget* parent = nullptr);
  ~Tf_main() override;

  // Run by the login once the session is filled; RunLogin clears it.
  std::function<void()> EnterSystemHook;

  TF_welcom* welcomePage() const { return welcom_; }

 private:
  void FormCreate();
  TF_welcom* welcom_ = nullptr;
};

extern Tf_main* f_main;
