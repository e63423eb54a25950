#pragma once
// A label that acts as a link: hand cursor, underline while the pointer is
// over it, a clicked() signal. With clickable off it is plain text; with the
// hover underline off it keeps its look and only reports clicks.
#include <QLabel>
#include <functional>

class TLinkLabel : public QLabel {
  Q_OBJECT
 public:
  explicit TLinkLabel(const QString& text = QString(), QWidget* parent = nullptr);
  void setClickable(bool on);
  bool isClickable() const { return clickable_; }
  bool isUnderlined() const { return font().underline(); }
  void setHoverUnderline(bool on);

 Q_SIGNALS:
  void clicked();

 protected:
  void mouseMoveEvent(QMouseEvent*) override;
  void leaveEvent(QEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  void setUnderline(bool on);
  bool clickable_ = true;
  bool hoverUnderline_ = true;
};

// A named label that only reports clicks: no underline, as the dialogs'
// text buttons look.
TLinkLabel* NewClickLabel(const QString& text, const char* name, QWidget* parent, std::function<void()> onClick);
