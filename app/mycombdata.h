#pragma once
// TMyCombData: the value carried by an item of a combo box or list (the
// item shows its text and carries sdata, in practice a field slot key such
// as "f3" or a grouping expression). Items keep it as their user data, so
// the list owns it:
//   combo->addItem(caption, TMyCombData::variant("f3"));
//   QString key = TMyCombData::of(combo->itemData(i));
#include <QMetaType>
#include <QString>
#include <QVariant>

class TMyCombData {
 public:
  TMyCombData() = default;
  explicit TMyCombData(const QString& text) : sdata(text) {}
  QString sdata;

  static QVariant variant(const QString& text);
  // sdata of an item's data; a plain string is taken as it is.
  static QString of(const QVariant& v);
};
Q_DECLARE_METATYPE(TMyCombData)

inline QVariant TMyCombData::variant(const QString& text) { return QVariant::fromValue(TMyCombData(text)); }
inline QString TMyCombData::of(const QVariant& v) {
  if (v.metaType() == QMetaType::fromType<TMyCombData>()) return v.value<TMyCombData>().sdata;
  return v.toString();
}
