#pragma once
// A combo box whose entries can be given as key=value lines.
#include <QComboBox>
#include <QStringList>
#include <vector>

struct TKeyValuePair {
  QString Key;
  QString Value;
};

class TMyComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TMyComboBox(QWidget* parent = nullptr);

  const QStringList& ItemsKeyValue() const { return lines_; }
  // Copies the lines, then rebuilds the entries: a line of exactly two
  // parts at "=" whose key is not listed yet adds the key; others skip.
  void setItemsKeyValue(const QStringList& lines);
  const std::vector<TKeyValuePair>& pairs() const { return pairs_; }
  // Value of an entry; the value travels with the entry, so entries added
  // directly (which have none) do not shift the others.
  QString valueAt(int index) const;
  QString currentValue() const { return valueAt(currentIndex()); }

 private:
  QStringList lines_;
  std::vector<TKeyValuePair> pairs_;
};
