// The shipped program's registry: with the registration the program's
// main runs, every page kind, every page and dialog opened by name and
// every side-bar item maps to its real form. A missing or wrong
// registration fails with its name.
#include <QAbstractButton>
#include <QDialog>
#include <QtTest>
#include <typeinfo>

#include "MySpButton.h"
#include "child.h"
#include "dialog_place.h"
#include "login_helper.h"
#include "message_log.h"
#include "program_pages.h"
#include "save_shot.h"
#include "service_fixture.h"
#include "startup.h"
#include "u_data.h"
#include "u_main.h"
#include "u_pages.h"
#include "wait_idle.h"
// app
#include "u_infowin.h"
#include "u_jzbnum.h"
#include "u_sys_pwd.h"
#include "u_sys_set.h"
#include "u_system_son.h"
#include "u_up.h"
#include "u_welcom.h"
// stock
#include "u_cklistf.h"
#include "u_cklists.h"
#include "u_ckqiankuan.h"
#include "u_cktongji.h"
#include "u_company_edit.h"
#include "u_company_select.h"
#include "u_kucun.h"
#include "u_product_select.h"
#include "u_rklistf.h"
#include "u_rklists.h"
#include "u_rkqiankuan.h"
#include "u_rktongji.h"
#include "u_spbase_edit.h"
#include "u_spbase_field_config.h"
// ledger
#include "u_ckjzbedit.h"
#include "u_ckjzblist.h"
#include "u_ckjzbtongji.h"
#include "u_jzb_fieldconfig.h"
#include "u_jzbdanx.h"
#include "u_jzbtongjix.h"
#include "u_jzbx.h"
#include "u_rkjzbedit.h"
#include "u_rkjzblist.h"
#include "u_rkjzbtongji.h"
// modules
#include "u_editoneimp.h"
#include "u_indexx.h"
#include "u_moblist.h"
#include "u_xeditone.h"
#include "u_xeditonelist.h"
#include "u_xeditonetj.h"
#include "u_xedittwo.h"
#include "u_xedittwolist.h"
#include "u_xedittwotj.h"

namespace {

// Exactly the form class: several forms have no Q_OBJECT of their own, so
// the meta-object would name their base, and a form's objectName is its
// instance name ("f_indexx") as often as its class name.
struct Form {
  const char* name;
  const std::type_info& type;
};

// Every page the program can open, with its page kind (-1: opened by name
// only).
struct PageForm : Form {
  int kind;
};
const PageForm kPages[] = {
    {{"Tf_indexx", typeid(Tf_indexx)}, 0},
    {{"TF_editonelistx", typeid(TF_editonelistx)}, 1},
    {{"TF_xedittwolist", typeid(TF_xedittwolist)}, 2},
    {{"TF_xeditonetj", typeid(TF_xeditonetj)}, 3},
    {{"TF_xedittwotj", typeid(TF_xedittwotj)}, 4},
    {{"Tf_rklists", typeid(Tf_rklists)}, 5},
    {{"Tf_cklists", typeid(Tf_cklists)}, 6},
    {{"Tf_ckjzblist", typeid(Tf_ckjzblist)}, 7},
    {{"TF_moblist", typeid(TF_moblist)}, 8},
    {{"Tf_cklistf", typeid(Tf_cklistf)}, 9},
    {{"Tf_ckqiankuan", typeid(Tf_ckqiankuan)}, 10},
    {{"Tf_cktongji", typeid(Tf_cktongji)}, 11},
    {{"Tf_ckjzbtongji", typeid(Tf_ckjzbtongji)}, 12},
    {{"Tf_rkjzblist", typeid(Tf_rkjzblist)}, 13},
    {{"Tf_rkqiankuan", typeid(Tf_rkqiankuan)}, 14},
    {{"Tf_rktongji", typeid(Tf_rktongji)}, 15},
    {{"Tf_rkjzbtongji", typeid(Tf_rkjzbtongji)}, 16},
    {{"Tf_rklistf", typeid(Tf_rklistf)}, 17},
    {{"Tf_jzbtongjix", typeid(Tf_jzbtongjix)}, 18},
    {{"Tf_jzbx", typeid(Tf_jzbx)}, 19},
    {{"Tf_kucun", typeid(Tf_kucun)}, -1},
    {{"TF_welcom", typeid(TF_welcom)}, -1},
};

// Every dialog another unit opens by name.
const Form kDialogs[] = {
    {"TF_up", typeid(TF_up)},
    {"TF_okefu", typeid(TF_okefu)},
    {"TF_oshouji", typeid(TF_oshouji)},
    {"TF_sys_set", typeid(TF_sys_set)},
    {"TF_sys_pwd", typeid(TF_sys_pwd)},
    {"Tf_jzbnum", typeid(Tf_jzbnum)},
    {"TF_system_son", typeid(TF_system_son)},
    {"TfrmProductSelect", typeid(TfrmProductSelect)},
    {"Tf_company_select", typeid(Tf_company_select)},
    {"TF_spbase_field_config", typeid(TF_spbase_field_config)},
    {"TF_spbase_edit", typeid(TF_spbase_edit)},
    {"TF_company_edit", typeid(TF_company_edit)},
    {"Tf_jzbdanx", typeid(Tf_jzbdanx)},
    {"TF_jzb_fieldconfig", typeid(TF_jzb_fieldconfig)},
    {"Tf_ckjzbedit", typeid(Tf_ckjzbedit)},
    {"Tf_rkjzbedit", typeid(Tf_rkjzbedit)},
    {"Tf_xeditone", typeid(Tf_xeditone)},
    {"Tf_xedittwo", typeid(Tf_xedittwo)},
    {"TF_editoneimp", typeid(TF_editoneimp)},
};

// What each side-bar item and status-bar link opens, page or dialog.
const char* const kSideBar[][2] = {
    {"bar_lefttop_收入记账", "Tf_jzbdanx"},
    {"bar_lefttop_支出记账", "Tf_jzbdanx"},
    {"bar_lefttop_记账管理", "Tf_jzbx"},
    {"bar_lefttop_记账统计", "Tf_jzbtongjix"},
    {"bar_left_子用户管理", "TF_system_son"},
    {"bar_left_账套设置", "Tf_jzbnum"},
    {"bar_left_密码修改", "TF_sys_pwd"},
    {"bar_left_软件修复", "TF_up"},
    {"bar_left_手机版下载", "TF_oshouji"},
    {"bar_left_客服中心", "TF_okefu"},
    {"bar_lefttop1_入库开单", "Tf_rklistf"},
    {"bar_lefttop1_出库开单", "Tf_cklistf"},
    {"bar_lefttop1_库存统计", "Tf_kucun"},
    {"bar_lefttop2_Quilvane", "Tf_indexx"},
    {"lab_sj", "TF_oshouji"},
    {"lab_kf", "TF_okefu"},
};

template <class Table>
const Form* FormNamed(const Table& table, const QString& name) {
  for (const auto& f : table)
    if (name == QLatin1String(f.name)) return &f;
  return nullptr;
}

template <class Table>
QStringList Names(const Table& table) {
  QStringList out;
  for (const auto& f : table) out << QString::fromLatin1(f.name);
  out.sort();
  return out;
}

// Empty when both lists hold the same names; else what one of them lacks.
QString Difference(const QStringList& found, const QStringList& expected) {
  QStringList missing, unknown;
  for (const QString& n : expected)
    if (!found.contains(n)) missing << n;
  for (const QString& n : found)
    if (!expected.contains(n)) unknown << n;
  if (missing.isEmpty() && unknown.isEmpty() && found.size() == expected.size()) return QString();
  return QStringLiteral("missing: %1; not in the test: %2").arg(missing.join(','), unknown.join(','));
}

// The class name a check reports for an object.
QString TypeName(const QObject* o) { return o ? QString::fromLatin1(typeid(*o).name()) : QStringLiteral("nullptr"); }

}  // namespace

class TestRegistry : public QObject {
  Q_OBJECT
  ServiceFixture svc;
  MessageLog log;
  Tf_main* w = nullptr;
  // The dialog the last click ran modally.
  const std::type_info* modalType = nullptr;

  void verifyForm(const QObject* o, const Form& f) {
    QVERIFY2(o, f.name);
    QVERIFY2(typeid(*o) == f.type, qPrintable(QStringLiteral("%1 builds %2").arg(f.name, TypeName(o))));
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(svc.start(), qPrintable(svc.error()));
    QString err;
    QVERIFY2(RegisterAndLogin(svc, QStringLiteral("registry01"), QStringLiteral("secret01"), &err), qPrintable(err));
    log.answer = false;
    SetModalRunner([this](QDialog* d) {
      modalType = &typeid(*d);
      return int(QDialog::Rejected);
    });
    // What the program does before its main window exists.
    RegisterProgramForms(&RegisterSubsystemPages);
    w = new Tf_main(nullptr);
    f_main = w;
    w->resize(1280, 800);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    WaitIdle();
  }
  void cleanupTestCase() {
    SetModalRunner(nullptr);
    f_main = nullptr;
    delete w;
  }

  // Nothing registered that the test does not know, nothing known missing.
  void registryHoldsExactlyTheProgramsForms() {
    const QString pages = Difference(RegisteredPageClasses(), Names(kPages));
    QVERIFY2(pages.isEmpty(), qPrintable(QStringLiteral("pages: ") + pages));
    const QString dialogs = Difference(RegisteredDialogClasses(), Names(kDialogs));
    QVERIFY2(dialogs.isEmpty(), qPrintable(QStringLiteral("dialogs: ") + dialogs));
  }

  void everyPageIsItsForm_data() {
    QTest::addColumn<QString>("cls");
    QTest::addColumn<int>("kind");
    for (const PageForm& p : kPages) QTest::newRow(p.name) << QString::fromLatin1(p.name) << p.kind;
  }
  void everyPageIsItsForm() {
    QFETCH(QString, cls);
    QFETCH(int, kind);
    if (kind >= 0) QCOMPARE(PageClassOfKind(kind), cls);
    QCOMPARE(PageKindOfClass(cls), kind);
    QWidget* p = CreatePageOfClass(cls, w);
    verifyForm(p, *FormNamed(kPages, cls));
    WaitIdle();  // whatever its creation asked of the service is answered first
    delete p;
  }

  // The title bar's jumps lead to pages the program has: none is shown
  // disabled, whatever the page did with its bar.
  void titleBarJumpsAreLive_data() { everyPageIsItsForm_data(); }
  void titleBarJumpsAreLive() {
    QFETCH(QString, cls);
    w->OpenPage(cls);
    WaitIdle();
    QWidget* page = w->currentPage();
    verifyForm(page, *FormNamed(kPages, cls));
    auto* bar = page->findChild<QWidget*>(QStringLiteral("pnl_title"));
    if (!bar) return;
    for (auto* b : bar->findChildren<TMyspButton*>())
      if (b->isVisibleTo(page)) QVERIFY2(b->isEnabled(), qPrintable(cls + QStringLiteral(": ") + b->text()));
  }

  void everyDialogIsItsForm_data() {
    QTest::addColumn<QString>("name");
    for (const Form& d : kDialogs) QTest::newRow(d.name) << QString::fromLatin1(d.name);
  }
  void everyDialogIsItsForm() {
    QFETCH(QString, name);
    QDialog* d = CreateDialogOfClass(name, w);
    verifyForm(d, *FormNamed(kDialogs, name));
    WaitIdle();
    delete d;
  }

  void sideBarOpensRealForms_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("form");
    for (const auto& r : kSideBar) QTest::newRow(r[0]) << QString::fromUtf8(r[0]) << QString::fromLatin1(r[1]);
  }
  void sideBarOpensRealForms() {
    QFETCH(QString, control);
    QFETCH(QString, form);
    modalType = nullptr;
    w->OpenPage(QStringLiteral("TF_welcom"));
    QWidget* c = Child<QWidget>(w, control);
    if (auto* b = qobject_cast<QAbstractButton*>(c))
      b->click();  // items of a collapsed bar are hidden, yet theirs to run
    else QTest::mouseClick(c, Qt::LeftButton);
    WaitIdle();
    if (const Form* page = FormNamed(kPages, form)) {
      QVERIFY2(!modalType, qPrintable(control + QStringLiteral(" ran a dialog")));
      verifyForm(w->currentPage(), *page);
      SaveShot(w, QStringLiteral("registry_") + form);
    } else {
      const Form* dlg = FormNamed(kDialogs, form);
      QVERIFY2(dlg, qPrintable(form));
      QVERIFY2(modalType, qPrintable(control + QStringLiteral(" ran no dialog")));
      QVERIFY2(*modalType == dlg->type,
               qPrintable(control + QStringLiteral(" ran ") + QString::fromLatin1(modalType->name())));
    }
  }

  // Every item of the side bars is a row above.
  void everySideBarItemIsChecked() {
    QStringList items, rows;
    for (const char* bar : {"bar_lefttop", "bar_left", "bar_lefttop1", "bar_lefttop2"})
      for (auto* b :
           Child<QWidget>(w, QString::fromLatin1(bar) + QStringLiteral("_items"))->findChildren<QAbstractButton*>())
        items << b->objectName();
    for (const auto& r : kSideBar)
      if (QString::fromUtf8(r[0]).startsWith(QLatin1String("bar_"))) rows << QString::fromUtf8(r[0]);
    const QString diff = Difference(items, rows);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
  }

  // The stock pages set billkind when shown, on every opening.
  void stockPagesSetBillKind_data() {
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("kind");
    QTest::newRow("outbound list") << "Tf_cklistf"
                                   << "ck";
    QTest::newRow("inbound list") << "Tf_rklistf"
                                  << "rk";
    QTest::newRow("customer arrears") << "Tf_ckqiankuan"
                                      << "ck";
    QTest::newRow("supplier arrears") << "Tf_rkqiankuan"
                                      << "rk";
  }
  void stockPagesSetBillKind() {
    QFETCH(QString, cls);
    QFETCH(QString, kind);
    for (int opening = 0; opening < 2; ++opening) {
      w->OpenPage(QStringLiteral("Tf_kucun"));
      billkind = QStringLiteral("other");
      w->OpenPage(cls);
      QCOMPARE(billkind, kind);
      WaitIdle();
    }
  }
  // The ledger's lists set it when created only.
  void ledgerListsSetJzbWhenCreated_data() {
    QTest::addColumn<QString>("cls");
    QTest::newRow("ledger") << "Tf_jzbx";
    QTest::newRow("receipts") << "Tf_ckjzblist";
    QTest::newRow("payments") << "Tf_rkjzblist";
  }
  void ledgerListsSetJzbWhenCreated() {
    QFETCH(QString, cls);
    billkind = QStringLiteral("other");
    QWidget* p = CreatePageOfClass(cls, w);
    QCOMPARE(billkind, QString("jzb"));
    WaitIdle();
    delete p;
  }
};

QTEST_MAIN(TestRegistry)
#include "tst_registry.moc"
