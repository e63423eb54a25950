#pragma once
// A label that acts as a link: hand cursor, underline while the pointer is
// over it, a clicked() signal. With clickable off it is plain text.
#include <QLabel>

class TLinkLabel : public QLabel {
  Q_OBJECT
 public:
  explicit TLinkLabel(const QString& text = QString(), QWidget* parent = nullptr);
  void setClickable(bool on);
  bool isClickable() const { return clickable_; }
  bool isUnderlined() const { return font().underline(); }

 Q_SIGNALS:
  void clicked();

 protected:
  void mouseMoveEvent(QMouseEvent*) override;
  void leaveEvent(QEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  void setUnderline(bool on);
  bool clickable_ = true;
};
