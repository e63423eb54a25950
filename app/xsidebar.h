#pragma once
// A collapsible side bar: a caption header that folds its list of items.
#include <QWidget>
#include <functional>

class QAbstractButton;
class QPushButton;
class QVBoxLayout;

class TSideBar : public QWidget {
  Q_OBJECT
 public:
  // accent: $00BBGGRR colour of the bar's icons.
  TSideBar(const QString& name, const QString& caption, int accent, QWidget* parent = nullptr);

  QString caption() const { return caption_; }
  bool isCollapsed() const { return collapsed_; }
  void setCollapsed(bool c);  // emits collapsedChanged when it changes

  QAbstractButton* addItem(const QString& caption, std::function<void()> onClick);
  QAbstractButton* item(const QString& caption) const;
  QAbstractButton* header() const;
  QWidget* itemPanel() const { return items_; }

 Q_SIGNALS:
  void collapsedChanged(bool collapsed);

 private:
  void updateHeader();
  QString caption_;
  int accent_;
  bool collapsed_ = false;
  QPushButton* header_ = nullptr;
  QWidget* items_ = nullptr;
  QVBoxLayout* itemsLayout_ = nullptr;
};
