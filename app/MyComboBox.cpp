/*
 * Fills a combo box from key=value lines, keeping each value as the data of its entry.
 */
#include "MyComboBox.h"

TMyComboBox::TMyComboBox(QWidget* parent) : QComboBox(parent) {}

void TMyComboBox::setItemsKeyValue(const QStringList& lines) {
  lines_ = lines;
  pairs_.clear();
  clear();
  for (const QString& line : lines_) {
    // "a=b=c" splits into three parts and is skipped; "a=" gives two and adds "a" with an empty
    // value.
    const QStringList parts = line.split(QLatin1Char('='));
    if (parts.size() != 2) continue;
    if (findText(parts[0], Qt::MatchExactly) >= 0) continue;
    addItem(parts[0], parts[1]);
    pairs_.push_back({parts[0], parts[1]});
  }
}

QString TMyComboBox::valueAt(int index) const {
  if (index < 0 || index >= count()) return QString();
  return itemData(index).toString();
}
