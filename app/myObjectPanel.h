#pragma once
// A panel that carries caller data and can cut itself to a rounded shape
// (the cards of the module gallery).
#include <QFrame>
#include <memory>

class TmyObjectPanel : public QFrame {
  Q_OBJECT
 public:
  explicit TmyObjectPanel(QWidget* parent = nullptr);
  ~TmyObjectPanel() override;

  // The panel owns ExtObj; setting a new one frees the old one.
  QObject* ExtObj() const { return extObj_.get(); }
  void setExtObj(QObject* obj);
  QString ExtStr;
  QString ExtStr2;
  int ExtInt = 0;
  double ExtDou = 0;

  bool IsRound() const { return isRound_; }
  void setIsRound(bool r);
  int Round() const { return round_; }
  void setRound(int r);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void applyShape();
  std::unique_ptr<QObject> extObj_;
  bool isRound_ = false;
  int round_ = 10;
};
