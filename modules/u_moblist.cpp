/*
 * Shows the gallery of public modules and lets the user copy one into their own modules. The
 * constructor builds the page with three hidden popups and posts the list request; ListReply turns
 * the answer into cards, category links and the user list. Previewing or downloading a card stores
 * its id in sysmain->curmodule, and the popup buttons send that shared value, so a card click has
 * to come first. A successful copy leads to the home page, while the publishing actions end in
 * PublishReply.
 */
#include "u_moblist.h"

#include <QPainter>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "dialogs.h"
#include "module_page_parts.h"
#include "module_record.h"
#include "myObjectPanel.h"
#include "u_data.h"
#include "u_main.h"
#include "xflowlayout.h"
#include "ximage.h"

using namespace modrec;

std::function<void(int, const QString&)> TF_moblist::pageOpener;
std::function<void(const QString&)> TF_moblist::urlOpener;

namespace {
const QString kAll = QStringLiteral("全部分类");

// Builds one of the page's popups on top of PagePopup and returns it. The body layout comes back
// through the last argument with the caption row already in it, so callers append their widgets
// below.
QFrame* Panel(QWidget* parent, const QString& name, const QString& caption, QVBoxLayout** body) {
  auto* f = PagePopup(parent, name, body);
  f->setStyleSheet(
      QStringLiteral("QFrame#%1{background:#FFFFE1;border:1px solid #0078D7;border-radius:13px;}").arg(name));
  auto* head = new QHBoxLayout;
  head->addWidget(new QLabel(caption, f), 1);
  auto* x = new QPushButton(QStringLiteral("X"), f);
  x->setFixedWidth(28);
  QObject::connect(x, &QPushButton::clicked, f, &QWidget::hide);
  head->addWidget(x);
  (*body)->addLayout(head);
  return f;
}

}  // namespace

TF_moblist::TF_moblist(QWidget* owner) : QWidget(owner) {
  setObjectName(QStringLiteral("F_moblist"));
  setWindowTitle(QStringLiteral("公共模块"));
  auto* root = new QVBoxLayout(this);
  auto* top = new QWidget(this);
  top->setObjectName(QStringLiteral("JppPanel1"));
  auto* tl = new QHBoxLayout(top);
  pnl_dong = new QWidget(top);
  pnl_dong->setObjectName(QStringLiteral("pnl_dong"));
  auto* dl = new QHBoxLayout(pnl_dong);
  dl->setContentsMargins(0, 0, 0, 0);
  dl->addStretch(1);
  tl->addWidget(ScrolledStrip(top, pnl_dong), 1);
  root->addWidget(top);
  // The link for all categories goes in first and so stays at index 0, which categoryLinks relies
  // on to leave it out.
  addCategoryLink(kAll);

  scr_mob = new QScrollArea(this);
  scr_mob->setObjectName(QStringLiteral("scr_mob"));
  scr_mob->setWidgetResizable(true);
  flow_mob = new QWidget;
  flow_mob->setObjectName(QStringLiteral("flow_mob"));
  flow_ = new TFlowLayout(flow_mob);
  scr_mob->setWidget(flow_mob);
  root->addWidget(scr_mob, 1);
  auto* hint = new QLabel(
      QStringLiteral("根据自己需要，选择适合自己的模块下载，下载后可以设置和重新自定义模块，满足自己个性需求。"), this);
  hint->setObjectName(QStringLiteral("Label1"));
  root->addWidget(hint);

  QVBoxLayout* pl = nullptr;
  pnl_pop = Panel(this, QStringLiteral("pnl_pop"), QStringLiteral("预览模块"), &pl);
  pop_img = new QLabel(pnl_pop);
  pop_img->setObjectName(QStringLiteral("pop_img"));
  pop_img->setAlignment(Qt::AlignCenter);
  pop_img->setMinimumSize(480, 320);
  pl->addWidget(pop_img, 1);
  auto* pb = new QHBoxLayout;
  btn_xurl = new QPushButton(QStringLiteral("查看模块更多介绍"), pnl_pop);
  btn_xurl->setObjectName(QStringLiteral("btn_xurl"));
  btn_delset = new QPushButton(QStringLiteral("删"), pnl_pop);
  btn_delset->setObjectName(QStringLiteral("btn_delset"));
  btn_id = new QPushButton(QStringLiteral("id"), pnl_pop);
  btn_id->setObjectName(QStringLiteral("btn_id"));
  btn_set = new QPushButton(QStringLiteral("设"), pnl_pop);
  btn_set->setObjectName(QStringLiteral("btn_set"));
  for (QPushButton* b : {btn_xurl, btn_delset, btn_id, btn_set}) pb->addWidget(b);
  pl->addLayout(pb);
  pnl_pop->resize(560, 460);

  QVBoxLayout* al = nullptr;
  pnl_add = Panel(this, QStringLiteral("pnl_add"), QStringLiteral("模块设置"), &al);
  edt_mobtitle = new QLineEdit(pnl_add);
  edt_mobtitle->setObjectName(QStringLiteral("edt_mobtitle"));
  edt_mobtitle->setMaxLength(80);
  edt_mobtitle->setPlaceholderText(QStringLiteral("请输入模块名称"));
  edt_mobclass = new QComboBox(pnl_add);
  edt_mobclass->setObjectName(QStringLiteral("edt_mobclass"));
  edt_mobclass->setEditable(true);
  edt_mobclass->lineEdit()->setPlaceholderText(QStringLiteral("输入或选择分类"));
  edt_mobuser = new QListWidget(pnl_add);
  edt_mobuser->setObjectName(QStringLiteral("edt_mobuser"));
  edt_mobadmin = new QComboBox(pnl_add);
  edt_mobadmin->setObjectName(QStringLiteral("edt_mobadmin"));
  btn_head = new QPushButton(QStringLiteral("保存模块"), pnl_add);
  btn_head->setObjectName(QStringLiteral("btn_head"));
  al->addWidget(new QLabel(QStringLiteral("模块名称："), pnl_add));
  al->addWidget(edt_mobtitle);
  al->addWidget(new QLabel(QStringLiteral("模块分类："), pnl_add));
  al->addWidget(edt_mobclass);
  al->addWidget(new QLabel(QStringLiteral("模块成员："), pnl_add));
  al->addWidget(edt_mobuser);
  al->addWidget(new QLabel(QStringLiteral("模块负责人："), pnl_add));
  al->addWidget(edt_mobadmin);
  al->addWidget(btn_head);
  pnl_add->resize(380, 440);

  QVBoxLayout* sl = nullptr;
  pnl_pubset = Panel(this, QStringLiteral("pnl_pubset"), QStringLiteral("模块介绍网址"), &sl);
  edt_puburl = new QLineEdit(pnl_pubset);
  edt_puburl->setObjectName(QStringLiteral("edt_puburl"));
  edt_puburl->setMaxLength(80);
  edt_puburl->setPlaceholderText(QStringLiteral("https://"));
  edt_mohter = new QPlainTextEdit(pnl_pubset);
  edt_mohter->setObjectName(QStringLiteral("edt_mohter"));
  edt_mohter->setPlaceholderText(QStringLiteral("模块介绍"));
  edt_pubpwd = new QLineEdit(pnl_pubset);
  edt_pubpwd->setObjectName(QStringLiteral("edt_pubpwd"));
  edt_pubpwd->setEchoMode(QLineEdit::Password);
  edt_pubpwd->setMaxLength(60);
  edt_pubpwd->setPlaceholderText(QStringLiteral("请输入管理员密码"));
  btn_pubset1 = new QPushButton(QStringLiteral("获取信息"), pnl_pubset);
  btn_pubset1->setObjectName(QStringLiteral("btn_pubset1"));
  btn_pubset = new QPushButton(QStringLiteral("设置"), pnl_pubset);
  btn_pubset->setObjectName(QStringLiteral("btn_pubset"));
  sl->addWidget(edt_puburl);
  sl->addWidget(edt_mohter, 1);
  sl->addWidget(new QLabel(QStringLiteral("密码："), pnl_pubset));
  sl->addWidget(edt_pubpwd);
  auto* sb = new QHBoxLayout;
  sb->addWidget(btn_pubset1);
  sb->addWidget(btn_pubset);
  sl->addLayout(sb);
  pnl_pubset->resize(420, 380);

  connect(btn_xurl, &QPushButton::clicked, this, &TF_moblist::btn_xurlClick);
  connect(btn_delset, &QPushButton::clicked, this, &TF_moblist::btn_delsetClick);
  connect(btn_id, &QPushButton::clicked, this, &TF_moblist::btn_idClick);
  connect(btn_set, &QPushButton::clicked, this, &TF_moblist::btn_setClick);
  connect(btn_head, &QPushButton::clicked, this, &TF_moblist::btn_headClick);
  connect(btn_pubset1, &QPushButton::clicked, this, &TF_moblist::btn_pubset1Click);
  connect(btn_pubset, &QPushButton::clicked, this, &TF_moblist::btn_pubsetClick);

  // FormCreate.
  cardMargin_ = 24;
  // The three publishing buttons appear for the publisher account or a user with right 88.
  // btn_xurl isn't among them, because yulanClick decides its visibility for each card.
  const bool publisher = sysmain->suser == PublisherAccount() || sysmain->hasRight(QStringLiteral("88"));
  for (QPushButton* b : {btn_delset, btn_id, btn_set}) b->setVisible(publisher);
  // Posted last, when the widgets that ListReply fills exist. The page asks once per instance;
  // showing it again doesn't reload the list.
  PostApi(
      WithSession({QStringLiteral("s=Xmoban.getmobpublic"), QStringLiteral("mselect=mtitle,mclass,mjzb,mtype,murl")}),
      this, [this](const QString& r) { ListReply(r); });
}

// The bounds are exclusive: a width of 1000 gives 3 cards, 1001 gives 4.
int TF_moblist::CardsPerRow(int w) {
  if (w > 2000) return 6;
  if (w > 1600) return 5;
  if (w > 1000) return 4;
  return 3;
}

// Side length of the square cards. The number per row follows the page width, while the room to
// share is that of the scroll area less cardMargin_. With a page 1200 wide and a scroll area of
// 1180, (1180 - 24) / 4 = 289, less 24 gives 265. Those last 24 leave space for the 10-pixel
// margins on both sides of a card, and 60 is the lower limit.
int TF_moblist::CardWidth() const {
  return std::max(60, qRound(double(scr_mob->width() - cardMargin_) / CardsPerRow(width())) - 24);
}

// Fills the page in stages: cards and links first, then the users, then the category box. A
// missing users or fenlei array ends the method, and what the earlier stages did stays.
void TF_moblist::ListReply(const QString& reply) {
  const ApiReply checked = ApiReply::read(reply);
  // A reply that is no object is dropped without a message; a refused one is shown.
  if (!checked.isObject()) return;
  if (!checked.ok()) {
    ShowMessage(this, checked.failure(ReplyTexts::serviceWords(std::nullopt)));
    return;
  }
  const Json& data = *checked.data();
  QStringList cats;
  for (const Json& it : data.value("items", Json::array())) {
    if (!it.is_object()) continue;
    const QString cls = JsonValueAsText(it, "mclass");
    if (!cats.contains(cls)) cats << cls;
    const QString id = JsonValueAsText(it, "mjzb");
    if (!id.isEmpty() && !card(id)) makeCard(id, JsonValueAsText(it, "mtitle"), cls, JsonValueAsText(it, "murl"));
  }
  cats.sort();
  for (const QString& c : cats) addCategoryLink(c);
  if (!data.contains("users") || !data["users"].is_array()) return;
  // users_ is cleared only once the new list is known to be an array, so a reply without one keeps
  // the old names.
  users_.clear();
  for (const Json& u : data["users"]) users_ << JsonValueAsText(u, "suser");
  if (!data.contains("fenlei") || !data["fenlei"].is_array()) return;
  edt_mobclass->clear();
  for (const Json& f : data["fenlei"]) edt_mobclass->addItem(JsonValueAsText(f, "mclass"));
  edt_mobclass->setCurrentText(QString());
}

namespace {
// A card with an anti-aliased rounded outline on the page's background.
class GalleryCard : public TmyObjectPanel {
 public:
  using TmyObjectPanel::TmyObjectPanel;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(96, 170, 200), 1));
    p.setBrush(QColor(149, 215, 234));
    const qreal r = Round();
    // The 1-pixel pen is centred on the path, so the rectangle is pulled in by half a pixel on
    // each side; otherwise half of the outline would fall outside the widget and be cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
  }
};
}  // namespace

// Builds a card and stores its data on the widgets themselves: the id in the object name for
// card() and in the tooltip for cardIds(), the category in ExtStr for CategoryClick, and the web
// address in the tooltip of the preview link for yulanClick. Changing one of those tooltips
// therefore changes behaviour, not just a hint.
void TF_moblist::makeCard(const QString& id, const QString& title, const QString& category, const QString& url) {
  auto* c = new GalleryCard(flow_mob);
  c->setObjectName(QStringLiteral("pnl") + id);
  c->setToolTip(id);
  c->ExtStr = category;
  c->ExtStr2 = title;
  c->setRound(12);  // drawn, not masked: a mask cuts jagged corners
  auto* l = new QVBoxLayout(c);
  l->setContentsMargins(10, 6, 10, 6);
  auto* t = new QLabel(title, c);
  t->setObjectName(QStringLiteral("lab_title"));
  t->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  l->addWidget(t);
  auto* img = new QLabel(c);
  img->setObjectName(QStringLiteral("img_card"));
  img->setScaledContents(true);
  img->setMinimumSize(10, 10);
  l->addWidget(img, 1);
  LoadImageAsync(sysmain->moburl + QLatin1Char('/') + id + QStringLiteral("xiao.jpg"), img);
  auto* links = new QHBoxLayout;
  auto* down = PageLink(c, QStringLiteral("lab_down"), QStringLiteral("下载模块"));
  auto* view = PageLink(c, QStringLiteral("lab_view"), QStringLiteral("预览模块"));
  view->setToolTip(url);
  connect(down, &QPushButton::clicked, this, [this, id] { downClick(id); });
  connect(view, &QPushButton::clicked, this, [this, id] { yulanClick(id); });
  links->addWidget(down);
  links->addStretch(1);
  links->addWidget(view);
  l->addLayout(links);
  // Cards are square and fixed in size, so each new one takes the present width here and
  // layoutCards redoes all of them on a resize.
  const int w = CardWidth();
  c->setFixedSize(w, w);
  flow_->addWidgetSpaced(c, QMargins(10, 10, 10, 10));
}

// Hidden cards are resized too, so they have the right size when a category filter shows them
// again.
void TF_moblist::layoutCards() {
  const int w = CardWidth();
  for (int i = 0; i < flow_->count(); ++i)
    if (QWidget* c = flow_->itemAt(i)->widget()) c->setFixedSize(w, w);
}

void TF_moblist::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  layoutCards();
}

void TF_moblist::addCategoryLink(const QString& category) {
  const QString name = category == kAll ? QStringLiteral("link_one") : QStringLiteral("link_") + category;
  if (pnl_dong->findChild<QPushButton*>(name)) return;
  auto* b = PageLink(pnl_dong, name, category);
  auto* lay = static_cast<QHBoxLayout*>(pnl_dong->layout());
  lay->insertWidget(lay->count() - 1, b);
  connect(b, &QPushButton::clicked, this, [this, category] { CategoryClick(category); });
}

QStringList TF_moblist::categoryLinks() const {
  QStringList out;
  auto* lay = pnl_dong->layout();
  // Index 0 is the link for all categories, so the loop starts at 1. The cast drops the stretch,
  // whose widget is null.
  for (int i = 1; i < lay->count(); ++i)
    if (auto* b = qobject_cast<QPushButton*>(lay->itemAt(i)->widget())) out << b->text();
  return out;
}

void TF_moblist::CategoryClick(const QString& category) {
  for (int i = 0; i < flow_->count(); ++i)
    if (auto* c = qobject_cast<TmyObjectPanel*>(flow_->itemAt(i)->widget()))
      c->setVisible(category == kAll || c->ExtStr == category);
}

TmyObjectPanel* TF_moblist::card(const QString& id) const {
  return flow_mob->findChild<TmyObjectPanel*>(QStringLiteral("pnl") + id, Qt::FindDirectChildrenOnly);
}

QStringList TF_moblist::cardIds() const {
  QStringList out;
  for (int i = 0; i < flow_->count(); ++i)
    if (QWidget* w = flow_->itemAt(i)->widget()) out << w->toolTip();
  return out;
}

void TF_moblist::centre(QFrame* panel) {
  panel->move(std::max(0, (width() - panel->width()) / 2), std::max(0, (height() - panel->height()) / 2));
  panel->show();
  panel->raise();
}

// Opens the preview and makes this module current, which the id, unpublish and settings buttons in
// that popup depend on. If the card is gone, the call ends before curmodule is touched.
void TF_moblist::yulanClick(const QString& id) {
  TmyObjectPanel* c = card(id);
  if (!c) return;
  sysmain->curmodule = id;
  const QString url = c->findChild<QPushButton*>(QStringLiteral("lab_view"))->toolTip();
  // The button carries the address in its tooltip, from which btn_xurlClick reads it. Without an
  // address there is nothing to open and the button is hidden.
  btn_xurl->setToolTip(url);
  btn_xurl->setVisible(!url.trimmed().isEmpty());
  LoadImageAsync(sysmain->moburl + QLatin1Char('/') + id + QStringLiteral("da.jpg"), pop_img);
  centre(pnl_pop);
}

// Only web addresses are handed to the browser: the address is the
// service's data, not a local file or program to start.
void TF_moblist::btn_xurlClick() {
  // QUrl stores the scheme in lower case, so "HTTPS" passes as well. An address without a scheme
  // has an empty one and is ignored silently.
  const QUrl u(btn_xurl->toolTip().trimmed());
  if (!u.isValid() || (u.scheme() != QLatin1String("http") && u.scheme() != QLatin1String("https"))) return;
  if (urlOpener) urlOpener(u.toString());
  else QDesktopServices::openUrl(u);
}

// Prepares the settings panel for a copy of this module. The members are rebuilt from users_ with
// no ticks, and curmodule becomes the source id that btn_headClick sends as rold.
void TF_moblist::downClick(const QString& id) {
  sysmain->curmodule = id;
  edt_mobuser->clear();
  edt_mobadmin->clear();
  for (const QString& u : users_) {
    auto* it = new QListWidgetItem(u, edt_mobuser);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Unchecked);
    edt_mobadmin->addItem(u);
  }
  // This box isn't editable: if suser isn't among the entries, the call has no effect and the
  // first entry stays selected.
  edt_mobadmin->setCurrentText(sysmain->suser);
  centre(pnl_add);
}

void TF_moblist::btn_headClick() {
  if (edt_mobtitle->text().trimmed().isEmpty()) {
    ShowMessage(this, QStringLiteral("请填写模块名称！"));
    edt_mobtitle->setFocus();
    return;
  }
  QString users;
  for (int i = 0; i < edt_mobuser->count(); ++i)
    if (edt_mobuser->item(i)->checkState() == Qt::Checked) users += edt_mobuser->item(i)->text() + QLatin1Char(',');
  PostApi(WithSession({QStringLiteral("s=Xmoban.insertmob"), QStringLiteral("rtitle=") + edt_mobtitle->text(),
                       QStringLiteral("rclass=") + edt_mobclass->currentText(),
                       QStringLiteral("radmin=") + edt_mobadmin->currentText(), QStringLiteral("rusers=") + users,
                       QStringLiteral("rold=") + sysmain->curmodule}),
          this, [this](const QString& r) { CopyReply(r); });
}

// Two levels of failure differ in what the user keeps: when retOk fails the panel stays open with
// the input for another try, while a failed codeOk is reported after the panel has closed. Only
// when both pass does the method go on to open the home page, kind 0.
void TF_moblist::CopyReply(const QString& reply) {
  const ApiReply checked = ApiReply::read(reply);
  if (!checked.isObject()) return;
  if (!checked.retOk()) {
    ShowMessage(this, checked.msg(QStringLiteral("网络异常，请稍后再试")));
    return;
  }
  pnl_add->hide();
  if (!checked.codeOk()) {
    ShowMessage(this, checked.dataMsg(QStringLiteral("创建失败")));
    return;
  }
  ShowMessage(this, QStringLiteral("模块创建成功！你可以从开单里面找到它"));
  if (pageOpener) pageOpener(0, QStringLiteral("Quilvane"));
  else if (f_main) f_main->OpenPageByKind(0, QStringLiteral("Quilvane"));
}

// Asks before taking the current module out of the gallery. PublishReply gets true here, so on
// success it removes the card instead of confirming new settings.
void TF_moblist::btn_delsetClick() {
  if (!AskYesNo(this, QStringLiteral("确定要从公共模块中删除此模块吗？"))) return;
  PostApi(WithSession({QStringLiteral("s=Xmoban.setpublic"), QStringLiteral("xtype=del"),
                       QStringLiteral("id=") + sysmain->curmodule, QStringLiteral("u=") + sysmain->suser}),
          this, [this](const QString& r) { PublishReply(r, true); });
}

void TF_moblist::btn_idClick() { QApplication::clipboard()->setText(sysmain->curmodule); }

void TF_moblist::btn_setClick() { centre(pnl_pubset); }

void TF_moblist::btn_pubset1Click() {
  PostApi(WithSession({QStringLiteral("s=Xmoban.getsetinfo"), QStringLiteral("id=") + sysmain->curmodule}), this,
          [this](const QString& r) {
            const ApiReply checked = ApiReply::read(r);
            if (!checked.isObject()) return;
            if (!checked.ok()) {
              ShowMessage(this, checked.failure(ReplyTexts::serviceWords(std::nullopt)));
            } else {
              edt_mohter->setPlainText(JsonValueAsText(checked.data(), "mother"));
              edt_puburl->setText(JsonValueAsText(checked.data(), "murl"));
            }
          });
}

void TF_moblist::btn_pubsetClick() {
  const QString p = edt_pubpwd->text().trimmed();
  if (p.isEmpty()) {
    ShowMessage(this, QStringLiteral("请输入管理员密码！"));
    edt_pubpwd->setFocus();
    return;
  }
  // The length is taken after trimming: 5 characters are refused here, 6 go to the service.
  if (p.size() <= 5) {  // the service checks the password itself
    ShowMessage(this, QStringLiteral("管理员密码不正确！"));
    edt_pubpwd->setFocus();
    return;
  }
  PostApi(WithSession({QStringLiteral("s=Xmoban.setpublic"), QStringLiteral("xtype=set"),
                       QStringLiteral("id=") + sysmain->curmodule, QStringLiteral("u=") + sysmain->suser,
                       QStringLiteral("pwd=") + p, QStringLiteral("mother=") + edt_mohter->toPlainText(),
                       QStringLiteral("url=") + edt_puburl->text().trimmed()}),
          this, [this](const QString& r) { PublishReply(r, false); });
}

// The publishing replies say what happened to the publication, not that a
// module was created.
void TF_moblist::PublishReply(const QString& reply, bool unpublish) {
  // Emptied before the reply is looked at, so the password has to be typed again after a failure
  // too.
  edt_pubpwd->clear();
  const ApiReply checked = ApiReply::read(reply);
  if (!checked.isObject()) return;
  if (!checked.ok()) {
    ShowMessage(this, checked.failure({std::nullopt, QStringLiteral("网络异常，请稍后再试"), QStringLiteral("设置失败"),
                                       QStringLiteral("设置失败")}));
    return;
  }
  if (unpublish) {
    if (TmyObjectPanel* c = card(sysmain->curmodule)) {
      // The card leaves the layout at once and is destroyed later from the event loop. The preview
      // is hidden as well, since it shows a module no longer in the gallery.
      flow_->removeWidget(c);
      c->deleteLater();
    }
    pnl_pop->hide();
    ShowMessage(this, QStringLiteral("已从公共模块中删除"));
  } else {
    // Only success closes the settings panel; after a failure the introduction and address are
    // still there to correct.
    pnl_pubset->hide();
    ShowMessage(this, QStringLiteral("设置成功"));
  }
}
