/*
 * Runs the home page: it asks the service for the module list, builds one tile per module the user
 * may use, and turns clicks on a tile into opened pages, dialogs or service calls. Each show posts
 * a list request, and listReply adds tiles, category links and the lists classes_ and users_. A
 * module's kind, members and category are kept on its tile widget. The popups act on menuId_ and
 * menuKind_, so menuClick has to succeed before one is used. Copy, delete and publish replies end
 * in changeReply, which patches the page without listing again.
 */
#include "u_indexx.h"
#include "module_page_parts.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "dialogs.h"
#include "module_record.h"
#include "u_data.h"
#include "u_main.h"
#include "u_pages.h"
#include "xflowlayout.h"

using namespace modrec;

namespace {
const QString kAll = QStringLiteral("全部分类");
const QString kNotAdmin = QStringLiteral("你不是管理员，不能操作此功能。");
// Keys of the dynamic properties makeTile puts on a tile. Later clicks read them back from the
// widget, so a key changed on one side only yields an invalid property, which reads as an empty
// string.
const char* kId = "moduleId";
const char* kKind = "moduleKind";
const char* kMembers = "moduleMembers";
const char* kCategory = "moduleCategory";
}  // namespace

std::function<void(int, const QString&)> Tf_indexx::pageOpener;
std::function<int(const QString&, QWidget*)> Tf_indexx::editorRunner;

Tf_indexx::Tf_indexx(QWidget* owner) : QWidget(owner) {
  setObjectName(QStringLiteral("f_indexx"));
  setWindowTitle(QStringLiteral("主页"));
  auto* root = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  strip_ = new QWidget(this);
  strip_->setObjectName(QStringLiteral("pnl_class"));
  auto* stripLay = new QHBoxLayout(strip_);
  stripLay->setContentsMargins(0, 0, 0, 0);
  // The stretch must be in the strip before the first link, because addCategoryLink inserts each
  // link just ahead of the last layout item.
  stripLay->addStretch(1);
  addCategoryLink(kAll);
  top->addWidget(ScrolledStrip(this, strip_), 1);
  auto* add = PageLink(this, QStringLiteral("lab_newmob"), QStringLiteral("新建模块"));
  connect(add, &QPushButton::clicked, this, &Tf_indexx::newModuleClick);
  top->addWidget(add);
  root->addLayout(top);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  tiles_ = new QWidget;
  tiles_->setObjectName(QStringLiteral("pnl_tiles"));
  flow_ = new TFlowLayout(tiles_);
  scroll->setWidget(tiles_);
  root->addWidget(scroll, 1);
  hint_ = new QLabel(QStringLiteral("你还没有创建自己的模块，请点击【新建模块】创建"), this);
  hint_->setObjectName(QStringLiteral("pnl_nomob"));
  hint_->setAlignment(Qt::AlignCenter);
  hint_->hide();
  root->addWidget(hint_);

  // The three popups are children of the page but belong to no layout, so they float over the
  // tiles at the position centre gives them. They stay hidden until a menu action needs them.
  copyPanel_ = makePopup(QStringLiteral("pnl_copy"), QStringLiteral("复制模块"));
  auto* cl = static_cast<QVBoxLayout*>(copyPanel_->layout());
  copyTitle_ = new QLineEdit(copyPanel_);
  copyTitle_->setObjectName(QStringLiteral("edt_copytitle"));
  copyTitle_->setPlaceholderText(QStringLiteral("模块名称"));
  copyClass_ = new QComboBox(copyPanel_);
  copyClass_->setEditable(true);
  copyClass_->setObjectName(QStringLiteral("edt_copyclass"));
  copyAdmin_ = new QComboBox(copyPanel_);
  copyAdmin_->setEditable(true);
  copyAdmin_->setObjectName(QStringLiteral("edt_copyadmin"));
  copyUsers_ = new QListWidget(copyPanel_);
  copyUsers_->setObjectName(QStringLiteral("edt_copyusers"));
  auto* cs = new QPushButton(QStringLiteral("保存"), copyPanel_);
  cs->setObjectName(QStringLiteral("btn_copysave"));
  connect(cs, &QPushButton::clicked, this, &Tf_indexx::copySave);
  for (QWidget* w : {static_cast<QWidget*>(new QLabel(QStringLiteral("模块名称："))), static_cast<QWidget*>(copyTitle_),
                     static_cast<QWidget*>(new QLabel(QStringLiteral("模块分类："))), static_cast<QWidget*>(copyClass_),
                     static_cast<QWidget*>(new QLabel(QStringLiteral("模块负责人："))),
                     static_cast<QWidget*>(copyAdmin_), static_cast<QWidget*>(new QLabel(QStringLiteral("模块成员："))),
                     static_cast<QWidget*>(copyUsers_), static_cast<QWidget*>(cs)})
    cl->addWidget(w);

  delPanel_ = makePopup(QStringLiteral("pnl_del"), QStringLiteral("删除提醒："));
  auto* dl = static_cast<QVBoxLayout*>(delPanel_->layout());
  dl->addWidget(new QLabel(QStringLiteral("删除后会清空该模块下面所有开单数据，请谨慎操作！"), delPanel_));
  delPwd_ = new QLineEdit(delPanel_);
  delPwd_->setObjectName(QStringLiteral("edt_delpwd"));
  delPwd_->setEchoMode(QLineEdit::Password);
  delPwd_->setPlaceholderText(QStringLiteral("管理员密码"));
  auto* db = new QPushButton(QStringLiteral("删除"), delPanel_);
  db->setObjectName(QStringLiteral("btn_del"));
  connect(db, &QPushButton::clicked, this, &Tf_indexx::deleteConfirm);
  dl->addWidget(delPwd_);
  dl->addWidget(db);

  pubPanel_ = makePopup(QStringLiteral("pnl_pub"), QStringLiteral("设置公共"));
  auto* ul = static_cast<QVBoxLayout*>(pubPanel_->layout());
  pubIntro_ = new QPlainTextEdit(pubPanel_);
  pubIntro_->setObjectName(QStringLiteral("edt_mother"));
  pubUrl_ = new QLineEdit(pubPanel_);
  pubUrl_->setObjectName(QStringLiteral("edt_murl"));
  pubUrl_->setPlaceholderText(QStringLiteral("模块介绍网址"));
  pubPwd_ = new QLineEdit(pubPanel_);
  pubPwd_->setObjectName(QStringLiteral("edt_pubpwd"));
  pubPwd_->setEchoMode(QLineEdit::Password);
  auto* pf = new QPushButton(QStringLiteral("获取信息"), pubPanel_);
  pf->setObjectName(QStringLiteral("btn_getinfo"));
  connect(pf, &QPushButton::clicked, this, &Tf_indexx::publishFetch);
  auto* ps = new QPushButton(QStringLiteral("设置"), pubPanel_);
  ps->setObjectName(QStringLiteral("btn_setpub"));
  connect(ps, &QPushButton::clicked, this, &Tf_indexx::publishSave);
  for (QWidget* w : {static_cast<QWidget*>(pubIntro_), static_cast<QWidget*>(pubUrl_), static_cast<QWidget*>(pubPwd_),
                     static_cast<QWidget*>(pf), static_cast<QWidget*>(ps)})
    ul->addWidget(w);
}

// Builds a hidden frame whose QVBoxLayout already holds a caption row; callers cast the layout
// back and append their own widgets. The X only hides the frame, so typed text stays until some
// code clears it.
QFrame* Tf_indexx::makePopup(const QString& name, const QString& caption) {
  auto* f = new QFrame(this);
  f->setObjectName(name);
  f->setFrameShape(QFrame::Box);
  f->setAutoFillBackground(true);
  // The selector names this one frame. QLabel derives from QFrame, so a plain QFrame rule would
  // also draw the border around each label inside.
  f->setStyleSheet(
      QStringLiteral("QFrame#%1{background:white;border:1px solid #C8C8C8;border-radius:10px;}").arg(name));
  auto* l = new QVBoxLayout(f);
  auto* head = new QHBoxLayout;
  head->addWidget(new QLabel(caption, f), 1);
  auto* x = new QPushButton(QStringLiteral("X"), f);
  x->setObjectName(name + QStringLiteral("_close"));
  x->setFixedWidth(28);
  connect(x, &QPushButton::clicked, f, &QWidget::hide);
  head->addWidget(x);
  l->addLayout(head);
  f->resize(360, 380);
  f->hide();
  return f;
}

// A page smaller than the popup pins it to the left or top edge: page width 300 with popup width
// 360 gives -30, and max turns that into 0.
void Tf_indexx::centre(QFrame* popup) {
  popup->move(std::max(0, (width() - popup->width()) / 2), std::max(0, (height() - popup->height()) / 2));
  popup->show();
  popup->raise();
}

// The constructor posts no request, so the first show is what fills the page, and each later show
// picks up modules that were added meanwhile.
void Tf_indexx::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  listModules();
}

void Tf_indexx::listModules() {
  PostApi(WithSession({QStringLiteral("s=Xmoban.getlist")}), this, [this](const QString& r) { listReply(r); });
}

// Merges the service's list into the page. A failed reply returns early and leaves tiles and
// cached lists as they were; a good one adds missing tiles and replaces classes_ and users_ as a
// whole.
void Tf_indexx::listReply(const QString& reply) {
  const ApiReply checked = ApiReply::read(reply);
  const Json* data = checked.dataOrShow(this, ModuleReplyTexts(QStringLiteral("数据解析失败，请重试")));
  if (!data) return;
  const Json items = data->value("items", Json::array());
  hint_->setVisible(!items.is_array() || items.empty());
  QStringList classes;
  if (items.is_array()) {
    for (const Json& it : items) {
      const QString members = JsonValueAsText(it, "musers");
      const QString id = JsonValueAsText(it, "mjzb");
      if (!sysmain->isAdmin() && !IsSetMember(sysmain->suser, members)) continue;
      // The category is collected before the check for an existing tile. On a second listing every
      // tile may exist already, and with the order reversed classes_ would end up empty.
      const QString cls = JsonValueAsText(it, "mclass").trimmed();
      if (!classes.contains(cls) && !cls.isEmpty()) classes << cls;
      if (id.isEmpty() || tile(id)) continue;
      makeTile(id, JsonValueAsText(it, "mtype"), members, JsonValueAsText(it, "mtitle"), cls,
               JsonValueAsText(it, "mbtn"));
    }
  }
  classes.sort();
  for (const QString& c : classes) addCategoryLink(c);
  classes_ = classes;
  QStringList users;
  for (const Json& u : data->value("users", Json::array()))
    if (u.is_object()) users << JsonValueAsText(u, "suser");
  users_ = users;
}

void Tf_indexx::addCategoryLink(const QString& category) {
  const QString name = QStringLiteral("lab_class_") + category;
  for (QObject* c : strip_->children())
    if (c->objectName() == name) return;
  auto* b = PageLink(strip_, name, category);
  auto* lay = static_cast<QHBoxLayout*>(strip_->layout());
  // The last item is the stretch. With the stretch and one link the count is 2, so the next link
  // goes in at index 1, after the first link and before the stretch.
  lay->insertWidget(lay->count() - 1, b);
  connect(b, &QPushButton::clicked, this, [this, category] { categoryClick(category); });
}

// Builds a tile and stores on it what later clicks need. The caller must have checked that no tile
// with this id exists, because tile() finds a tile by the object name and returns just one match.
QFrame* Tf_indexx::makeTile(const QString& id, const QString& kind, const QString& members, const QString& title,
                            const QString& category, const QString& button) {
  auto* t = new QFrame(tiles_);
  t->setObjectName(QStringLiteral("pnl") + id);
  t->setFixedSize(270, 270);
  t->setToolTip(id);
  t->setProperty(kId, id);
  t->setProperty(kKind, kind);
  t->setProperty(kMembers, members);
  t->setProperty(kCategory, category);
  t->setStyleSheet(
      QStringLiteral("QFrame#%1{background:white;border:1px solid #DDDDDD;border-radius:12px;}").arg(t->objectName()));
  auto* l = new QVBoxLayout(t);
  auto* head = new QHBoxLayout;
  auto* lt = new QLabel(title, t);
  lt->setObjectName(QStringLiteral("lab_title"));
  lt->setStyleSheet(QStringLiteral("font-size:18px;font-weight:bold;"));
  head->addWidget(lt, 1);
  auto* menu = PageLink(t, QStringLiteral("img_menu"), QStringLiteral("…"));
  connect(menu, &QPushButton::clicked, this, [this, id] {
    // menuClick runs first because it checks the rights and records the module the menu actions
    // work on. exec blocks until the menu closes, so the menu can live on the stack.
    if (menuClick(id)) {
      QMenu m(this);
      m.addAction(QStringLiteral("复制并创建一个同样模块"), this, &Tf_indexx::menuCopy);
      m.addAction(QStringLiteral("删除此模块"), this, &Tf_indexx::menuDelete);
      if (sysmain->suser == PublisherAccount()) m.addAction(QStringLiteral("设置公共"), this, &Tf_indexx::menuPublish);
      m.exec(QCursor::pos());
    }
  });
  head->addWidget(menu);
  l->addLayout(head);
  auto* cat = new QLabel(category, t);
  cat->setStyleSheet(QStringLiteral("color:#888888;"));
  l->addWidget(cat);
  l->addStretch(1);
  auto* nb = PageLink(t, QStringLiteral("lab_newbill"), button.isEmpty() ? QStringLiteral("开单") : button);
  nb->setStyleSheet(
      QStringLiteral("QPushButton{background:#1E6FD9;color:white;border-radius:8px;padding:10px;font-size:16px;}"));
  connect(nb, &QPushButton::clicked, this, [this, id] { newBillClick(id); });
  l->addWidget(nb);
  auto* links = new QHBoxLayout;
  auto* q = PageLink(t, QStringLiteral("lab_list"), QStringLiteral("查询"));
  auto* s = PageLink(t, QStringLiteral("lab_tj"), QStringLiteral("统计"));
  connect(q, &QPushButton::clicked, this, [this, id] { listClick(id); });
  connect(s, &QPushButton::clicked, this, [this, id] { statsClick(id); });
  links->addWidget(q);
  links->addStretch(1);
  links->addWidget(s);
  l->addLayout(links);
  flow_->addWidgetSpaced(t, QMargins(10, 10, 10, 10));
  return t;
}

QFrame* Tf_indexx::tile(const QString& id) const {
  return tiles_->findChild<QFrame*>(QStringLiteral("pnl") + id, Qt::FindDirectChildrenOnly);
}

QStringList Tf_indexx::tileIds() const {
  QStringList out;
  for (int i = 0; i < flow_->count(); ++i)
    if (QWidget* w = flow_->itemAt(i)->widget()) out << w->property(kId).toString();
  return out;
}

// Administrators pass whatever the stored member list says. That matters for a tile made by
// changeReply, whose member list is empty.
bool Tf_indexx::isMemberOfTile(QFrame* t) const {
  return sysmain->isAdmin() || IsSetMember(sysmain->suser, t->property(kMembers).toString());
}

void Tf_indexx::newBillClick(const QString& id) {
  QFrame* t = tile(id);
  if (!t) return;
  if (!isMemberOfTile(t)) {
    ShowMessage(this, QStringLiteral("你不是该模块成员，请联系您的账本管理员分配。"));
    return;
  }
  if (!sysmain->isAdmin() && !sysmain->hasRight(QStringLiteral("0"))) {
    ShowMessage(this, QStringLiteral("你没有【增加权限】，请联系您的账本管理员分配权限。"));
    return;
  }
  sysmain->curmodule = id;
  // The editor is given only a class name and an owner, so these shared variables have to be
  // filled before it starts.
  editid.clear();
  mobusers = users_;
  mobclasses = classes_;
  mobtitle = t->findChild<QLabel*>(QStringLiteral("lab_title"))->text();
  const QString cls = t->property(kKind).toString() == QLatin1String("one") ? QStringLiteral("Tf_xeditone")
                                                                            : QStringLiteral("Tf_xedittwo");
  if (editorRunner) {
    editorRunner(cls, this);
  } else if (QDialog* d = CreateDialogOfClass(cls, this)) {
    d->exec();
    delete d;
  }
  if (mobsaved == QLatin1String("1")) {
    if (pageOpener) pageOpener(0, QStringLiteral("主页"));
    else if (f_main) f_main->OpenPageByKind(0, QStringLiteral("主页"));
    // A hidden page needs no request here, because showEvent lists the modules when it is next
    // shown.
    if (isVisible()) listModules();
  }
}

void Tf_indexx::listClick(const QString& id) {
  QFrame* t = tile(id);
  if (!t || !isMemberOfTile(t)) {
    ShowMessage(this, QStringLiteral("你不是该模块成员，请联系您的账本管理员分配。"));
    return;
  }
  sysmain->curmodule = id;
  sysmain->curfname = t->findChild<QLabel*>(QStringLiteral("lab_title"))->text();
  const int kind = t->property(kKind).toString() == QLatin1String("two") ? 2 : 1;
  if (pageOpener) pageOpener(kind, sysmain->curfname);
  else if (f_main) f_main->OpenPageByKind(kind, sysmain->curfname);
}

void Tf_indexx::statsClick(const QString& id) {
  QFrame* t = tile(id);
  if (!t || !isMemberOfTile(t)) {
    ShowMessage(this, QStringLiteral("你不是该模块成员，请联系您的账本管理员分配。"));
    return;
  }
  sysmain->curmodule = id;
  sysmain->curfname = t->findChild<QLabel*>(QStringLiteral("lab_title"))->text();
  // A module of kind "one" has list page 1 and statistics page 3, one of kind "two" has pages 2
  // and 4. Any other kind falls to list page 1 but statistics page 4, as the two tests name
  // different kinds.
  const int kind = t->property(kKind).toString() == QLatin1String("one") ? 3 : 4;
  // Opening the page may throw, and an exception must not escape from a slot into Qt's event loop,
  // which doesn't support that.
  try {
    if (pageOpener) pageOpener(kind, sysmain->curfname);
    else if (f_main) f_main->OpenPageByKind(kind, sysmain->curfname);
  } catch (const std::exception& e) {
    ShowMessage(this, QString::fromUtf8(e.what()));  // not dropped silently
  }
}

// Gate for the tile menu: true only for an administrator and an existing tile. It fixes menuId_
// and menuKind_, which the popups use when they are confirmed; curmodule can change in between,
// because the popups don't block clicks on other tiles.
bool Tf_indexx::menuClick(const QString& id) {
  if (!sysmain->isAdmin()) {
    ShowMessage(this, kNotAdmin);
    return false;
  }
  QFrame* t = tile(id);
  if (!t) return false;
  sysmain->curmodule = id;
  menuId_ = id;
  menuKind_ = t->property(kKind).toString();
  return true;
}

void Tf_indexx::menuCopy() {
  if (!sysmain->isAdmin()) {
    ShowMessage(this, kNotAdmin);
    return;
  }
  copyTitle_->clear();
  copyClass_->clear();
  copyClass_->addItems(classes_);
  // Adding items to an empty combo box selects the first entry. Clearing the text means a category
  // is sent only if the user enters or picks one.
  copyClass_->setCurrentText(QString());
  copyUsers_->clear();
  copyAdmin_->clear();
  for (const QString& u : users_) {
    auto* it = new QListWidgetItem(u, copyUsers_);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Unchecked);
    copyAdmin_->addItem(u);
  }
  // The box is editable, so this sets the name even when users_ doesn't contain it.
  copyAdmin_->setCurrentText(sysmain->suser);
  centre(copyPanel_);
}

void Tf_indexx::menuDelete() {
  if (!sysmain->isAdmin()) {
    ShowMessage(this, kNotAdmin);
    return;
  }
  centre(delPanel_);
}

void Tf_indexx::menuPublish() {
  if (!sysmain->hasRight(QStringLiteral("88")) && sysmain->suser != PublisherAccount()) return;
  centre(pubPanel_);
}

void Tf_indexx::copySave() {
  if (copyTitle_->text().trimmed().isEmpty()) {
    ShowMessage(this, QStringLiteral("请填写模块名称！"));
    copyTitle_->setFocus();
    return;
  }
  // Each ticked name is followed by a comma: u1 and u2 give "u1,u2,", and no tick gives an empty
  // text.
  QString users;
  for (int i = 0; i < copyUsers_->count(); ++i)
    if (copyUsers_->item(i)->checkState() == Qt::Checked) users += copyUsers_->item(i)->text() + QLatin1Char(',');
  PostApi(WithSession({QStringLiteral("s=Xmoban.insertmob"), QStringLiteral("rtitle=") + copyTitle_->text(),
                       QStringLiteral("rclass=") + copyClass_->currentText(),
                       QStringLiteral("radmin=") + copyAdmin_->currentText(), QStringLiteral("rtype=") + menuKind_,
                       QStringLiteral("rold=") + menuId_, QStringLiteral("rusers=") + users}),
          this, [this](const QString& r) { changeReply(r); });
}

bool Tf_indexx::checkPassword(QLineEdit* box, bool publish) {
  const QString p = box->text().trimmed();
  if (p.isEmpty()) {
    ShowMessage(this, QStringLiteral("请输入管理员密码！"));
    delPwd_->setFocus();
    return false;
  }
  (void)publish;  // the service checks the password itself
  // The length is taken after trimming: five characters with a blank on each side count as 5 and
  // are refused, and 6 is the shortest length sent.
  if (p.size() <= 5) {
    ShowMessage(this, QStringLiteral("管理员密码不正确！"));
    delPwd_->setFocus();
    return false;
  }
  return true;
}

void Tf_indexx::deleteConfirm() {
  if (!checkPassword(delPwd_, false)) return;
  PostApi(WithSession({QStringLiteral("s=Xmoban.deletemob"), QStringLiteral("id=") + menuId_,
                       QStringLiteral("pwd=") + delPwd_->text().trimmed()}),
          this, [this](const QString& r) { changeReply(r); });
}

void Tf_indexx::publishFetch() {
  PostApi(WithSession({QStringLiteral("s=Xmoban.getsetinfo"), QStringLiteral("id=") + menuId_}), this,
          [this](const QString& r) {
            const ApiReply checked = ApiReply::read(r);
            const Json* data = checked.dataOrShow(this, ModuleReplyTexts(QStringLiteral("数据解析失败，请重试")));
            if (!data) return;
            pubIntro_->setPlainText(JsonValueAsText(data, "mother"));
            pubUrl_->setText(JsonValueAsText(data, "murl"));
          });
}

void Tf_indexx::publishSave() {
  if (!checkPassword(pubPwd_, true)) return;
  PostApi(
      WithSession({QStringLiteral("s=Xmoban.setpublic"), QStringLiteral("id=") + menuId_, QStringLiteral("xtype=set"),
                   QStringLiteral("u=") + sysmain->suser, QStringLiteral("pwd=") + pubPwd_->text().trimmed(),
                   QStringLiteral("mother=") + pubIntro_->toPlainText(),
                   QStringLiteral("url=") + pubUrl_->text().trimmed()}),
      this, [this](const QString& r) { changeReply(r); });
}

// Shared end of copy, delete and publish. The msg field of the reply, not the caller, decides
// which case applies, and an unknown msg changes nothing but the password boxes.
void Tf_indexx::changeReply(const QString& reply) {
  // Both boxes are emptied before the reply is examined, so the password has to be typed again
  // after a failed attempt too.
  delPwd_->clear();
  pubPwd_->clear();
  const ApiReply checked = ApiReply::read(reply);
  const Json* data = checked.dataOrShow(this, ModuleReplyTexts(QStringLiteral("数据解析失败，请重试")));
  if (!data) return;
  const QString m = JsonValueAsText(data, "msg");
  if (m == QLatin1String("add")) {
    ShowMessage(this, QStringLiteral("创建成功！"));
    copyPanel_->hide();
    const Json item = data->value("item", Json::object());
    const QString cls = JsonValueAsText(item, "xclass").trimmed();
    if (!cls.isEmpty() && !classes_.contains(cls)) {
      classes_ << cls;
      classes_.sort();
      addCategoryLink(cls);
    }
    // The item uses keys with an x where the list uses an m, such as xjzb for mjzb. The member
    // list stays empty; an administrator passes isMemberOfTile without it.
    const QString id = JsonValueAsText(item, "xjzb");
    if (!id.isEmpty() && !tile(id))
      makeTile(id, JsonValueAsText(item, "xtype"), QString(), JsonValueAsText(item, "xtitle"), cls,
               JsonValueAsText(item, "xbtn"));
    hint_->hide();
  } else if (m == QLatin1String("pub")) {
    ShowMessage(this, QStringLiteral("设置成功"));
  } else if (m == QLatin1String("del")) {
    if (QFrame* t = tile(JsonValueAsText(data, "id"))) {
      // The tile leaves the layout before it is destroyed, so flow_ holds no item for a deleted
      // widget.
      flow_->removeWidget(t);
      delete t;
    }
    ShowMessage(this, QStringLiteral("删除成功！"));
    delPanel_->hide();
  }
}

// A new module starts from the gallery of public ones, page kind 8. The hint is hidden for now;
// the next good listReply decides afresh whether it shows.
void Tf_indexx::newModuleClick() {
  hint_->hide();
  if (pageOpener) pageOpener(8, QStringLiteral("公共模块"));
  else if (f_main) f_main->OpenPageByKind(8, QStringLiteral("公共模块"));
}

// Filters by showing and hiding tiles, without a request. The match is exact against the trimmed
// category stored on the tile, so a tile without a category appears only under the link for all.
void Tf_indexx::categoryClick(const QString& category) {
  for (int i = 0; i < flow_->count(); ++i) {
    QWidget* w = flow_->itemAt(i)->widget();
    if (!w) continue;
    w->setVisible(category == kAll || w->property(kCategory).toString() == category);
  }
}
