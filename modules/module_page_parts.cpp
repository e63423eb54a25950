#include "module_page_parts.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

#include "MySpButton.h"
#include "u_data.h"

TMyspButton* PageButton(QWidget* parent, const QString& name, const QString& text) {
  auto* b = new TMyspButton(parent);
  b->setObjectName(name);
  b->setText(text);
  b->setMinimumSize(64, 30);
  return b;
}

QFrame* PagePopup(QWidget* parent, const QString& name, QVBoxLayout** body) {
  auto* f = new QFrame(parent);
  f->setObjectName(name);
  f->setAutoFillBackground(true);
  f->setStyleSheet(QStringLiteral("QFrame#%1{background:#FFFFFF;border:1px solid #C8C8C8;}").arg(name));
  *body = new QVBoxLayout(f);
  f->hide();
  return f;
}

QueryPanel BuildQueryPanel(QWidget* parent) {
  QueryPanel q;
  QVBoxLayout* l = nullptr;
  q.panel = PagePopup(parent, QStringLiteral("Group_search"), &l);
  l->addWidget(new QLabel(QStringLiteral("高级组合查询"), q.panel));
  auto row = [&](QComboBox*& key, QComboBox*& op, QLineEdit*& value, const char* k, const char* o, const char* v) {
    auto* h = new QHBoxLayout;
    key = new QComboBox(q.panel);
    key->setObjectName(QLatin1String(k));
    key->setMinimumWidth(160);
    op = new QComboBox(q.panel);
    op->setObjectName(QLatin1String(o));
    op->addItems({QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"), QStringLiteral("<")});
    value = new QLineEdit(q.panel);
    value->setObjectName(QLatin1String(v));
    h->addWidget(key);
    h->addWidget(op);
    h->addWidget(value, 1);
    l->addLayout(h);
  };
  row(q.akey, q.atype, q.avalue, "Com_akey", "Com_atype", "Edt_avalue");
  row(q.bkey, q.btype, q.bvalue, "Com_bkey", "Com_btype", "edt_bvalue");
  auto* b = new QHBoxLayout;
  q.run = PageButton(q.panel, QStringLiteral("btn_hight"), QStringLiteral("高级查询"));
  q.close = PageButton(q.panel, QStringLiteral("SpeedButton1"), QStringLiteral("关闭"));
  b->addWidget(q.run);
  b->addWidget(q.close);
  l->addLayout(b);
  q.panel->resize(520, 170);
  return q;
}

QLineEdit* KeywordBox(QWidget* parent, std::function<void()> onButton) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QStringLiteral("Edt_key"));
  e->setMaxLength(80);
  e->setPlaceholderText(QStringLiteral("关键字模糊查询"));
  QAction* a = e->addAction(parent->style()->standardIcon(QStyle::SP_FileDialogDetailedView), QLineEdit::TrailingPosition);
  a->setObjectName(QStringLiteral("Edt_keyButton"));
  a->setToolTip(QStringLiteral("高级组合查询"));
  QObject::connect(a, &QAction::triggered, parent, std::move(onButton));
  return e;
}

void SetKeywordReadOnly(QLineEdit* box, bool readOnly) {
  box->setReadOnly(readOnly);
  for (QAction* a : box->actions()) a->setEnabled(!readOnly);
}

QDateEdit* DateBox(QWidget* parent, const QString& name) {
  auto* d = new QDateEdit(parent);
  d->setObjectName(name);
  d->setDisplayFormat(QString::fromLatin1(kDateFormat));
  d->setCalendarPopup(true);
  return d;
}

QWidget* TitleBar(QWidget* parent, QLabel** title, TMyspButton** jump, const QString& jumpCaption) {
  auto* bar = new QWidget(parent);
  bar->setObjectName(QStringLiteral("pnl_title"));
  auto* l = new QHBoxLayout(bar);
  *title = new QLabel(bar);
  (*title)->setObjectName(QStringLiteral("lab_zt"));
  (*title)->setStyleSheet(QStringLiteral("font-weight:bold;font-size:16px;"));
  l->addWidget(*title);
  l->addStretch(1);
  *jump = PageButton(bar, QStringLiteral("btn_tongji"), jumpCaption);
  l->addWidget(*jump);
  return bar;
}

QString MappedField(const QStringList& map, const QString& caption) {
  for (const QString& line : map) {
    const qsizetype eq = line.lastIndexOf(QLatin1Char('='));
    if (line.left(eq) == caption) return line.mid(eq + 1);
  }
  return QString();
}
