#pragma once
// Pieces the module list and statistics pages build alike: white pop-up
// panels, the combined-query panel, the keyword box with its
// query button, the date pickers and the caption -> field map lookup.
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class QWidget;
class QPushButton;
class TMyspButton;

// A flat blue link in the look of the module pages' category strips and tiles.
QPushButton* PageLink(QWidget* parent, const QString& name, const QString& text);
// A hidden white panel with a vertical layout (returned in body).
QFrame* PagePopup(QWidget* parent, const QString& name, QVBoxLayout** body);

// "高级组合查询": two rows of field box, operator box ("=", "<>", ">", "<")
// and value box, then "高级查询" and a close button.
struct QueryPanel {
  QFrame* panel = nullptr;
  QComboBox *akey = nullptr, *atype = nullptr, *bkey = nullptr, *btype = nullptr;
  QLineEdit *avalue = nullptr, *bvalue = nullptr;
  TMyspButton *run = nullptr, *close = nullptr;
};
QueryPanel BuildQueryPanel(QWidget* parent);

// Edt_key: at most 80 characters, the hint, and the button inside it.
QLineEdit* KeywordBox(QWidget* parent, std::function<void()> onButton);
// Makes the keyword box read-only (its button disabled) or editable.
void SetKeywordReadOnly(QLineEdit* box, bool readOnly);
QDateEdit* DateBox(QWidget* parent, const QString& name);
// The title row of a module page: lab_zt and one jump button.
QWidget* TitleBar(QWidget* parent, QLabel** title, TMyspButton** jump, const QString& jumpCaption);

// The category strip of the home page and the gallery inside a clipping
// box between two arrow images (Image2 left, Image3 right): the left one
// moves the strip 49 pixels to the left and widens it by 49, the right one
// moves it back (never beyond its start). Returns the box to lay out.
inline constexpr int kStripStep = 49;
QWidget* ScrolledStrip(QWidget* parent, QWidget* strip, QToolButton** left = nullptr, QToolButton** right = nullptr);
void MoveStrip(QWidget* strip, int dx);

// The field of the first "caption=field" line for caption; empty when none.
QString MappedField(const QStringList& map, const QString& caption);
