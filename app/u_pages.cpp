#include "u_pages.h"

#include <QDialog>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWidget>
#include <map>

#include "u_data.h"
#include "u_welcom.h"

namespace {

struct PageClass {
  QString name;
  int kind = -1;
  PageFactory factory;
  bool placeholder = false;
};

std::vector<PageClass>& pageClasses() {
  static std::vector<PageClass> v;
  return v;
}

PageClass* findPage(const QString& name) {
  for (PageClass& p : pageClasses())
    if (p.name == name) return &p;
  return nullptr;
}

std::map<QString, DialogFactory>& dialogClasses() {
  static std::map<QString, DialogFactory> m;
  return m;
}

// What a page that is not built yet shows: its caption and nothing else.
// It sets billkind on showing as the real page will.
class TPlaceholderPage : public QWidget {
 public:
  TPlaceholderPage(const QString& cls, const QString& caption, const QString& kindOnShow, QWidget* owner)
      : QWidget(owner), kindOnShow_(kindOnShow) {
    setObjectName(cls);
    setWindowTitle(caption);
    setProperty("placeholderPage", true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 20, 24, 20);
    auto* title = new QLabel(caption, this);
    title->setObjectName(QStringLiteral("lab_caption"));
    QFont f = title->font();
    f.setPixelSize(22);
    f.setBold(true);
    title->setFont(f);
    title->setStyleSheet(QStringLiteral("color: #2c3e50;"));
    lay->addWidget(title);
    lay->addStretch(1);
  }

 protected:
  void showEvent(QShowEvent* e) override {
    QWidget::showEvent(e);
    if (!kindOnShow_.isEmpty()) billkind = kindOnShow_;
  }

 private:
  QString kindOnShow_;
};

const std::vector<PageKindEntry> kKindTable = {
    {0, "Tf_indexx", "Quilvane"},
    {1, "TF_editonelistx", "模块单据列表"},
    {2, "TF_xedittwolist", "模块单据列表"},
    {3, "TF_xeditonetj", "模块统计"},
    {4, "TF_xedittwotj", "模块统计"},
    {5, "Tf_rklists", "入库明细"},
    {6, "Tf_cklists", "出库明细"},
    {7, "Tf_ckjzblist", "收款记录"},
    {8, "TF_moblist", "模块市场"},
    {9, "Tf_cklistf", "出库管理"},
    {10, "Tf_ckqiankuan", "客户对账"},
    {11, "Tf_cktongji", "出库统计分析"},
    {12, "Tf_ckjzbtongji", "收款统计"},
    {13, "Tf_rkjzblist", "付款记录"},
    {14, "Tf_rkqiankuan", "供应商对账"},
    {15, "Tf_rktongji", "入库统计分析"},
    {16, "Tf_rkjzbtongji", "付款统计"},
    {17, "Tf_rklistf", "入库管理"},
    {18, "Tf_jzbtongjix", "记账统计"},
    {19, "Tf_jzbx", "记账管理"},
};

// billkind a page sets when shown ("jzb" of Tf_jzbx is set at creation).
QString kindOnShowOf(const QString& cls) {
  if (cls == QLatin1String("Tf_cklistf") || cls == QLatin1String("Tf_ckqiankuan")) return QStringLiteral("ck");
  if (cls == QLatin1String("Tf_rklistf") || cls == QLatin1String("Tf_rkqiankuan")) return QStringLiteral("rk");
  if (cls == QLatin1String("Tf_ckjzblist") || cls == QLatin1String("Tf_rkjzblist")) return QStringLiteral("jzb");
  return QString();
}

void registerPlaceholder(const QString& cls, int kind, const QString& caption) {
  if (findPage(cls)) return;  // a real class came first
  const QString onShow = kindOnShowOf(cls);
  const bool jzbAtCreate = cls == QLatin1String("Tf_jzbx");
  pageClasses().push_back({cls, kind,
                           [cls, caption, onShow, jzbAtCreate](QWidget* owner) -> QWidget* {
                             if (jzbAtCreate) billkind = QStringLiteral("jzb");
                             return new TPlaceholderPage(cls, caption, onShow, owner);
                           },
                           true});
}

}  // namespace

void RegisterPageClass(const QString& className, int kind, PageFactory factory) {
  const int tableKind = PageKindOfClass(className);
  if (kind >= 0 && tableKind >= 0 && kind != tableKind)
    qWarning("RegisterPageClass: %s is kind %d, not %d", qPrintable(className), tableKind, kind);
  if (PageClass* p = findPage(className)) {
    p->factory = std::move(factory);
    p->placeholder = false;
    if (kind >= 0) p->kind = kind;
    return;
  }
  pageClasses().push_back({className, kind >= 0 ? kind : tableKind, std::move(factory), false});
}

bool IsPageClassRegistered(const QString& className) { return findPage(className) != nullptr; }

bool IsPlaceholderPage(const QString& className) {
  const PageClass* p = findPage(className);
  return p && p->placeholder;
}

QWidget* CreatePageOfClass(const QString& className, QWidget* owner) {
  const PageClass* p = findPage(className);
  if (!p || !p->factory) return nullptr;
  return p->factory(owner);
}

QStringList RegisteredPageClasses() {
  QStringList out;
  for (const PageClass& p : pageClasses()) out << p.name;
  return out;
}

const std::vector<PageKindEntry>& PageKindTable() { return kKindTable; }

QString PageClassOfKind(int kind) {
  for (const PageKindEntry& e : kKindTable)
    if (e.kind == kind) return QString::fromLatin1(e.className);
  return QString::fromLatin1(kKindTable.front().className);
}

int PageKindOfClass(const QString& className) {
  for (const PageKindEntry& e : kKindTable)
    if (className == QLatin1String(e.className)) return e.kind;
  return -1;
}

void RegisterShellPages() {
  if (!findPage(QStringLiteral("TF_welcom")))
    RegisterPageClass(QStringLiteral("TF_welcom"), -1, [](QWidget* owner) { return new TF_welcom(owner); });
  for (const PageKindEntry& e : kKindTable)
    registerPlaceholder(QString::fromLatin1(e.className), e.kind, QString::fromUtf8(e.caption));
  registerPlaceholder(QStringLiteral("Tf_kucun"), -1, QStringLiteral("库存统计"));
}

void RegisterDialogClass(const QString& className, DialogFactory factory) {
  dialogClasses()[className] = std::move(factory);
}

bool IsDialogClassRegistered(const QString& className) { return dialogClasses().count(className) > 0; }

QDialog* CreateDialogOfClass(const QString& className, QWidget* owner, const QString& arg) {
  auto it = dialogClasses().find(className);
  if (it == dialogClasses().end() || !it->second) return nullptr;
  return it->second(owner, arg);
}
