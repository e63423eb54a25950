#pragma once
// The busy window: a small borderless panel with a turning spinner and a
// message, shown while a module and its template load. One at most.
#include <QString>
#include <QWidget>
#include <vector>

#include "spinner.h"

class QLabel;
class QTimer;

class Tf_xloading : public QWidget {
  Q_OBJECT
 public:
  explicit Tf_xloading(const QString& msg);
  ~Tf_xloading() override;

  int spinnerAngle() const { return angle_; }
  QString message() const;
  QWidget* spinnerPanel() const { return spinner_; }
  QTimer* spinTimer() const { return timer_; }
  void advance();  // one timer tick: +30 degrees

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  int angle_ = 0;
  QWidget* spinner_ = nullptr;
  QLabel* msg_ = nullptr;
  QTimer* timer_ = nullptr;
};

// Creates and shows the busy window with msg; when it exists already it is
// only brought to the front (msg is not applied).
void ShowLoadingForm(const QString& msg);
// Stops and frees the busy window; nothing when there is none.
void HideLoadingForm();
// The busy window, nullptr when none.
Tf_xloading* LoadingForm();

// The spinner of a panel w x h at angle degrees: twelve spokes, spoke i grey
// 185 - 15 i (at least 100) at 30 i + angle degrees, on whole pixels; none
// when the panel is too small (min(w div 2, h div 2) - 10 below 8).
std::vector<SpinnerSpoke> SpinnerSpokes(int width, int height, int angle);
