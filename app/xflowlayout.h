#pragma once
// Places its widgets left to right, then top to bottom, each with its own
// spacing around it (left, top, right, bottom).
#include <QLayout>
#include <QMargins>
#include <vector>

class TFlowLayout : public QLayout {
 public:
  explicit TFlowLayout(QWidget* parent = nullptr);
  ~TFlowLayout() override;

  void addWidgetSpaced(QWidget* w, const QMargins& spacing);
  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  int doLayout(const QRect& rect, bool apply) const;
  std::vector<QLayoutItem*> items_;
  std::vector<QMargins> spacing_;
};
