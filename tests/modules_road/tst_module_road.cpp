// A newly registered account against the demo service: it finds the
// published one-table and master/detail modules in the gallery, copies
// each, designs, fills, saves, prints, lists and totals their bills, all
// in one program run.
#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "click.h"
#include "save_shot.h"
#include "data_grid.h"
#include "editor_guards.h"
#include "shown_titles.h"
#include "dialogs.h"
#include "fake_quorbin_log.h"
#include "grid_typing.h"
#include "json_dataset.h"
#include "login_helper.h"
#include "module_print.h"
#include "myObjectPanel.h"
#include "lib_loader.h"
#include "message_log.h"
#include "raw_http_server.h"
#include "reply_json.h"
#include "service_fixture.h"
#include "u_data.h"
#include "u_moblist.h"
#include "u_xeditone.h"
#include "u_xeditonelist.h"
#include "u_xedittwo.h"
#include "u_xedittwolist.h"
#include "wait_idle.h"
#include "xhttp.h"

namespace {
// A published module's card in the gallery (objectName "pnl" + id); null when none.
QWidget* Card(const QWidget& page, const QString& id) { return page.findChild<QWidget*>(QStringLiteral("pnl") + id); }

// Sends with no token of its own. The reset is needed because the same request, such as the module
// list, is sent several times in one run.
Json Post(const QStringList& p) {
  xhttp::ResetDuplicateMemory();
  return PostJson(p);
}

void Shot(QWidget* w, const QString& name) { GrabInto(QStringLiteral("vantrel-road-shots"), w, name); }

// No two shown header panels overlap.
bool PanelsApart(QWidget* editor, int slotCount) {
  QList<QRect> shown;
  for (int n = 1; n <= slotCount; ++n) {
    // isHidden() asks whether the panel itself was hidden, whatever the state of its window, so
    // the result does not depend on the editor being on screen. geometry() is relative to the
    // parent, so the comparison holds for panels that share one.
    auto* p = editor->findChild<QWidget*>(QStringLiteral("pnl_f%1").arg(n));
    if (p && !p->isHidden()) shown << p->geometry();
  }
  for (int i = 0; i < shown.size(); ++i)
    for (int j = i + 1; j < shown.size(); ++j)
      if (shown[i].intersects(shown[j])) return false;
  // No panel shown counts as a failure; otherwise an editor whose layout never arrived would pass.
  return !shown.isEmpty();
}

QLineEdit* Field(QWidget* e, int n) { return Child<QLineEdit>(e, QStringLiteral("edt_f%1").arg(n)); }

}  // namespace

// The slots depend on each other and run in the order declared: the first copies the modules, the
// next two work on the copies, and the last checks refused saves. The later ones begin by checking
// one_ and two_, so a failed copy shows there at once.
class TstModuleRoad : public QObject {
  Q_OBJECT
  QTemporaryDir config_;
  ServiceFixture svc_;
  QTemporaryDir printDir_;
  QString one_, two_;  // the new account's copies

  // Returns the first module of the given kind, which is unambiguous only while the account holds
  // one of each. An empty text means there is none.
  QString copyOf(const QString& mtype) {
    const Json r = Post({QStringLiteral("s=Xmoban.getlist")});
    for (const Json& it : r["data"]["items"])
      if (JsonValueAsText(it, "mtype") == mtype) return JsonValueAsText(it, "mjzb");
    return QString();
  }

 private slots:
  void initTestCase() {
    // Has to come before the service and the login, so that settings land in the temporary folder,
    // which is removed with the test object.
    qputenv("VANTREL_CONFIG_DIR", config_.path().toUtf8());
    QVERIFY2(svc_.start({QStringLiteral("--demo"), QStringLiteral("--demo-user"), QStringLiteral("roaddemo01"),
                         QStringLiteral("--demo-password"), QStringLiteral("roadpass01")}),
             qPrintable(svc_.error()));
    QString err;
    QVERIFY2(RegisterAndLogin(svc_, QStringLiteral("roadnew001"), QStringLiteral("secret123"), &err), qPrintable(err));
    // The recording print library writes its calls to this file, and the tests count the entries
    // to learn whether something was printed. Path and folder are set before the first print.
    qputenv("FAKE_QUORBIN_LOG", printDir_.filePath(QStringLiteral("calls.log")).toUtf8());
    PluginLibrary::setLibraryFolder(QStringLiteral(FAKE_QUORBIN_DIR));
  }
  void cleanupTestCase() { PluginLibrary::setLibraryFolder(QString()); }

  // The fresh account has no module yet; the gallery offers the demo's two
  // kinds, and copying each puts it into the account.
  void galleryCopiesBothKinds() {
    MessageLog log;
    QVERIFY(Post({QStringLiteral("s=Xmoban.getlist")})["data"]["items"].empty());
    TF_moblist page;
    page.resize(1400, 800);
    page.show();
    QVERIFY(RepliesIn());
    const Json pub =
        Post({QStringLiteral("s=Xmoban.getmobpublic"), QStringLiteral("mselect=mtitle,mclass,mjzb,mtype,murl")});
    // Maps each kind to its published id. If a kind were published more than once, the last entry
    // would win.
    QMap<QString, QString> byType;
    for (const Json& it : pub["data"]["items"]) byType[JsonValueAsText(it, "mtype")] = JsonValueAsText(it, "mjzb");
    QVERIFY(byType.contains(QStringLiteral("one")) && byType.contains(QStringLiteral("two")));
    QVERIFY(page.cardIds().contains(byType["one"]) && page.cardIds().contains(byType["two"]));
    Shot(&page, QStringLiteral("road_gallery"));
    int opened = -1;
    // The hook is static and captures the local "opened" by reference, so it must be cleared
    // before this function returns.
    TF_moblist::pageOpener = [&](int kind, const QString&) { opened = kind; };
    for (const QString& kind : {QStringLiteral("one"), QStringLiteral("two")}) {
      ClickChild(Card(page, byType[kind]), "lab_down");
      QVERIFY(Child<QFrame>(&page, "pnl_add")->isVisible());
      Child<QLineEdit>(&page, "edt_mobtitle")
          ->setText(kind == QLatin1String("one") ? QStringLiteral("我的报销单") : QStringLiteral("我的订单"));
      // Ticks every user offered, so the new account becomes a member of its copy and can open it
      // in the tests that follow.
      for (int i = 0; i < Child<QListWidget>(&page, "edt_mobuser")->count(); ++i)
        Child<QListWidget>(&page, "edt_mobuser")->item(i)->setCheckState(Qt::Checked);
      ClickChild(&page, "btn_head");
      QVERIFY(RepliesIn());
      QCOMPARE(log.texts().last(), QStringLiteral("模块创建成功！你可以从开单里面找到它"));
      QCOMPARE(opened, 0);
    }
    TF_moblist::pageOpener = nullptr;
    one_ = copyOf(QStringLiteral("one"));
    two_ = copyOf(QStringLiteral("two"));
    QVERIFY(!one_.isEmpty() && !two_.isEmpty());
  }

  void oneTableRoad() {
    QVERIFY(!one_.isEmpty());
    MessageLog log;
    // The editor takes its module from these globals and not from constructor arguments, so they
    // must be set before it is created. An empty editid means a new bill.
    sysmain->curmodule = one_;
    sysmain->curfname = QStringLiteral("我的报销单");
    editid.clear();
    mobtitle = sysmain->curfname;
    mobusers = QStringList{sysmain->suser};
    // Design: the layout is sensible as copied; a caption is changed.
    auto* e = new Tf_xeditone;
    e->show();
    // The layout arrives with a reply from the service. Reading captions or typing before that
    // would meet an editor that is not set up yet.
    QVERIFY(WaitFor([e] { return e->layoutApplied(); }));
    QCOMPARE(Child<QLabel>(e, "lab_f3")->text(), QStringLiteral("报销人"));
    QVERIFY(PanelsApart(e, 28));
    QVERIFY(!Field(e, 2)->text().isEmpty());  // the bill number is filled in
    Shot(e, QStringLiteral("road_one_editor"));
    Child<QCheckBox>(e, "ck_design")->setChecked(true);
    auto* x4 = Child<QLineEdit>(e, "x_f4");
    // Selects the old caption first so that typing replaces it instead of adding to it.
    x4->selectAll();
    TypeKeys(x4, QStringLiteral("所在部门"));
    ClickChild(e, "btn_setsave");
    QVERIFY(RepliesIn());
    QCOMPARE(log.texts().last(), QStringLiteral("自定义设置保存成功"));
    // The next editors are built from scratch, so the new caption they show must have come back
    // from the service and not from this window.
    delete e;

    // Fill, save and print; a second bill saved only.
    const int printedBefore = int(FakeQuorbinCalls(printDir_.filePath(QStringLiteral("calls.log"))).size());
    // The first bill is printed and the second is just saved, so exactly one print call may be
    // added. Together they give the total 120.5 + 30 = 150.5 checked in the list.
    for (const QString& amount : {QStringLiteral("120.5"), QStringLiteral("30")}) {
      auto* b = new Tf_xeditone;
      b->show();
      QVERIFY(WaitFor([b] { return b->layoutApplied(); }));
      QCOMPARE(Child<QLabel>(b, "lab_f4")->text(), QStringLiteral("所在部门"));
      TypeKeys(Field(b, 3), QStringLiteral("张三"));
      TypeKeys(Field(b, 4), QStringLiteral("销售部"));
      TypeKeys(Field(b, 5), QStringLiteral("差旅"));
      TypeKeys(Field(b, 6), amount);
      TypeKeys(Child<QPlainTextEdit>(b, "edt_f21"), QStringLiteral("拜访客户"));
      if (amount == QLatin1String("30")) {
        ClickChild(b, "btn_save");
      } else {
        ClickChild(b, "btn_print");
      }
      // Saving runs in the background; the dialog accepts once the reply has come. Deleting it
      // earlier would cut off the save.
      QVERIFY(WaitFor([b] { return b->result() == QDialog::Accepted; }));
      QVERIFY(RepliesIn());
      delete b;
    }
    const QList<Json> calls = FakeQuorbinCalls(printDir_.filePath(QStringLiteral("calls.log")));
    QCOMPARE(int(calls.size()), printedBefore + 1);
    // The log holds the data set as JSON text inside a JSON entry, so it needs a second parse. Its
    // fields are named by caption and not by slot.
    const Json master = Json::parse(calls.last()["master"].get<std::string>());
    QCOMPARE(JsonValueAsText(master[0], "报销人"), QStringLiteral("张三"));
    QCOMPARE(JsonValueAsText(master[0], "金额"), QStringLiteral("120.5"));

    // List and total: the columns in the layout's order, the total of 金额.
    setini->writeString(one_, QStringLiteral("sum"), QStringLiteral("f6"));
    // The choice of the sum field above must be stored before the list is created and loads, since
    // the total shown depends on it.
    TF_editonelistx list;
    list.resize(1100, 600);
    list.show();
    QVERIFY(RepliesIn());
    QCOMPARE(Child<DataGrid>(&list, "dbg_danf")->dataSet()->recordCount(), 2);
    // The fourth title is the caption changed in the design step, so the list follows the saved
    // layout as well.
    QCOMPARE(ShownTitles(Child<DataGrid>(&list, "dbg_danf")).mid(0, 7),
             (QStringList{"日期", "单号", "报销人", "所在部门", "费用类别", "金额", "事由"}));
    QCOMPARE(Child<QLabel>(&list, "lab_sum")->text(), QStringLiteral("150.5"));
    Shot(&list, QStringLiteral("road_one_list"));
  }

  void masterDetailRoad() {
    QVERIFY(!two_.isEmpty());
    MessageLog log;
    sysmain->curmodule = two_;
    sysmain->curfname = QStringLiteral("我的订单");
    editid.clear();
    mobtitle = sysmain->curfname;
    auto* e = new Tf_xedittwo;
    e->show();
    QVERIFY(WaitFor([e] { return e->layoutApplied(); }));
    QVERIFY(PanelsApart(e, 21));
    TStringGrid* g = Child<TStringGrid>(e, "GM");
    QCOMPARE(g->columnTitle(0), QStringLiteral("商品名称"));
    QCOMPARE(g->columnTitle(2), QStringLiteral("数量"));
    QCOMPARE(g->columnTitle(4), QStringLiteral("金额"));
    // Design on and off keeps the memo; the formula follows either operand.
    TypeKeys(Child<QPlainTextEdit>(e, "edt_f21"), QStringLiteral("下午送货"));
    Child<QCheckBox>(e, "ck_design")->setChecked(true);
    Child<QCheckBox>(e, "ck_design")->setChecked(false);
    QCOMPARE(Child<QPlainTextEdit>(e, "edt_f21")->toPlainText(), QStringLiteral("下午送货"));
    TypeKeys(Field(e, 3), QStringLiteral("华东公司"));
    // Cells are addressed by column, then row, with row 1 as the first data row. Column 2 is the
    // quantity, 3 the price and 4 the computed amount.
    TypeGridCell(g, 0, 1, QStringLiteral("螺丝"));
    TypeGridCell(g, 2, 1, QStringLiteral("3"));
    TypeGridCell(g, 3, 1, QStringLiteral("2.5"));
    // The amount is computed and never typed: 3 × 2.5 = 7.5. The second line enters the price
    // before the quantity and must still reach 10 × 0.5 = 5.
    QCOMPARE(g->cell(4, 1), QStringLiteral("7.5"));
    QCOMPARE(g->cell(0, 1), QStringLiteral("螺丝"));
    TypeGridCell(g, 0, 2, QStringLiteral("垫片"));
    TypeGridCell(g, 3, 2, QStringLiteral("0.5"));
    TypeGridCell(g, 2, 2, QStringLiteral("10"));
    QCOMPARE(g->cell(4, 2), QStringLiteral("5"));
    // The header field follows the sum of the amounts, 7.5 + 5 = 12.5, without any typing in it.
    QCOMPARE(Field(e, 6)->text(), QStringLiteral("12.5"));
    Shot(e, QStringLiteral("road_two_editor"));
    const int printedBefore = int(FakeQuorbinCalls(printDir_.filePath(QStringLiteral("calls.log"))).size());
    ClickChild(e, "btn_print");
    QVERIFY(WaitFor([e] { return e->result() == QDialog::Accepted; }));
    QVERIFY(RepliesIn());
    QVERIFY2(log.texts().contains(QStringLiteral("保存成功")), qPrintable(log.texts().join('/')));
    delete e;
    const QList<Json> calls = FakeQuorbinCalls(printDir_.filePath(QStringLiteral("calls.log")));
    QCOMPARE(int(calls.size()), printedBefore + 1);
    const Json detail = Json::parse(calls.last()["detail"].get<std::string>());
    QCOMPARE(int(detail.size()), 2);
    // get<int>() throws when the value is a text, so this also requires the line number to be sent
    // as a number, counted from 1.
    QCOMPARE(detail[1]["序号"].get<int>(), 2);
    QCOMPARE(JsonValueAsText(detail[1], "金额"), QStringLiteral("5"));

    TF_xedittwolist list;
    list.resize(1100, 600);
    list.show();
    QVERIFY(RepliesIn());
    QCOMPARE(Child<DataGrid>(&list, "dbg_danf")->dataSet()->recordCount(), 1);
    QCOMPARE(ShownTitles(Child<DataGrid>(&list, "dbg_danf")).mid(0, 3),
             (QStringList{"订单日期", "订单号", "客户名称"}));
    Shot(&list, QStringLiteral("road_two_list"));
  }

  // A reply that is no "addok"/"editok" prints nothing, even with "isprint"
  // "yes", and leaves the editor open.
  void printOnlyAfterSave() {
    QVERIFY(!one_.isEmpty() && !two_.isEmpty());
    MessageLog log;
    RawHttpServer raw;
    QVERIFY(raw.start());
    // The reply looks successful at both levels and even asks for a print; only the message shows
    // that the bill was not saved. The editor must go by that message.
    raw.setReply(R"({"ret":200,"msg":"","data":{"code":"200","msg":"单据已被锁定","isprint":"yes"}})");
    const QString calls = printDir_.filePath(QStringLiteral("calls.log"));
    const QString keepUrl = sysmain->apiurl;
    for (const QString& mod : {one_, two_}) {
      sysmain->curmodule = mod;
      editid.clear();
      std::unique_ptr<ModuleEditorBase> e;
      if (mod == one_) e.reset(new Tf_xeditone);
      else e.reset(new Tf_xedittwo);
      e->show();
      QVERIFY(WaitFor([&] { return e->layoutApplied(); }));
      // The cast gives null for the one-table editor, which has no grid, so the typing is skipped
      // there.
      if (auto* two = dynamic_cast<Tf_xedittwo*>(e.get()))
        TypeGridCell(Child<TStringGrid>(two, "GM"), 0, 1, QStringLiteral("螺丝"));
      const int printed = int(FakeQuorbinCalls(calls).size());
      // Switched only now because the layout had to come from the real service; from here on the
      // save reaches the server with the fixed reply.
      sysmain->apiurl = raw.url();
      xhttp::ResetDuplicateMemory();
      ClickChild(e.get(), "btn_print");
      QVERIFY(WaitFor([&] { return log.texts().contains(QStringLiteral("单据已被锁定")); }));
      QVERIFY(RepliesIn());
      // Goes back before the checks, since a failing check leaves the function at once and the
      // next editor needs the real service for its layout.
      sysmain->apiurl = keepUrl;
      QCOMPARE(int(FakeQuorbinCalls(calls).size()), printed);
      QVERIFY(e->isVisible());
      QVERIFY(!e->isSaving());
      // Without this, the message of the first module would end the wait for the second one
      // immediately.
      log.clear();
      // Closing an editor with unsaved input asks the user, which would block the test. The hook
      // answers "discard" and is taken out again right after.
      SetUnsavedCloseAnswer([](const QString&) { return CloseChoice::Discard; });
      e->reject();
      SetUnsavedCloseAnswer(nullptr);
    }
  }
};

// With the widgets module in use, this macro creates a QApplication, which the windows in these
// tests require.
QTEST_MAIN(TstModuleRoad)
#include "tst_module_road.moc"
