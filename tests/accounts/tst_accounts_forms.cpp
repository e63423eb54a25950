// The account-set dialog and the sub-user dialogs, driven offscreen through
// their controls against the real local service.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include "fresh_click.h"
#include "dialog_place.h"
#include "save_shot.h"
#include "MySpButton.h"
#include "accounts_env.h"
#include "app_paths.h"
#include "child.h"
#include "data_grid.h"
#include "grid_typing.h"
#include "json_dataset.h"
#include "member_list.h"
#include "u_jzbnum.h"
#include "u_main.h"
#include "u_pages.h"
#include "u_system_add.h"
#include "u_sys_pwd.h"
#include "u_system_son.h"
#include "xlinklabel.h"

namespace {

void Grab(QWidget* w, const QString& name) { GrabInto(QStringLiteral("accounts_forms_png"), w, name); }

// Types text into a control key by key (any script).
void TypeText(QWidget* w, const QString& text) { TypeKeys(w, text, true); }

// The sets as the grid shows them.
JsonDataSet* Sets(const Tf_jzbnum& d) { return Child<DataGrid>(&d, "DBG_list")->dataSet(); }

// The sub-users as the grid shows them.
JsonDataSet* Users(const TF_system_son& d) { return Child<DataGrid>(&d, "DBG_user")->dataSet(); }

// The editor's right boxes in the order the service lists the rights.
QList<QCheckBox*> RightBoxes(const TF_system_add* ed) {
  // The size of the list doubles as the next number to look for. With ck_auth_0 to ck_auth_4
  // present, the lookup of ck_auth_5 finds nothing and ends the loop; a gap in the numbers would
  // end it early.
  QList<QCheckBox*> boxes;
  const auto* group = Child<QGroupBox>(ed, "ck_auth");
  while (auto* b = group->findChild<QCheckBox*>(QStringLiteral("ck_auth_%1").arg(boxes.size()))) boxes << b;
  return boxes;
}

// Finds a set by its id and gives -1 when it is not listed. Rows are reordered when the list
// reloads, so a row number should be looked up again afterwards.
int RowOf(const Tf_jzbnum& d, const QString& id) {
  for (int r = 0; r < Sets(d)->recordCount(); ++r)
    if (d.fieldText(r, "jzbnum") == id) return r;
  return -1;
}

// The centre of a cell of the set grid (scrolled into view), in viewport
// coordinates.
QPoint CellPoint(Tf_jzbnum& d, int row, const QString& field) {
  const QModelIndex idx =
      Child<DataGrid>(&d, "DBG_list")->model()->index(row, Child<DataGrid>(&d, "DBG_list")->findColumn(field));
  // Scrolling has to come before visualRect, which reports the cell's place for the current scroll
  // position.
  Child<DataGrid>(&d, "DBG_list")->scrollTo(idx);
  return Child<DataGrid>(&d, "DBG_list")->visualRect(idx).center();
}

// Clicks through separate press and release events so that releaseOffset can move the release
// sideways. The duplicate memory is cleared first, so an equal request from an earlier step does
// not influence this click.
void ClickCell(Tf_jzbnum& d, int row, const QString& field, int releaseOffset = 0) {
  xhttp::ResetDuplicateMemory();
  const QPoint p = CellPoint(d, row, field);
  QTest::mousePress(Child<DataGrid>(&d, "DBG_list")->viewport(), Qt::LeftButton, {}, p);
  QTest::mouseRelease(Child<DataGrid>(&d, "DBG_list")->viewport(), Qt::LeftButton, {}, p + QPoint(releaseOffset, 0));
}

QString LogText() {
  // Opened without the Text flag, which would turn CR LF into LF on reading; clickRuleAndDebugLog
  // splits the lines at CR LF. A log that cannot be opened reads as empty.
  QFile f(AppConfigFile("jzbnum_dbg.log"));
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A list reply with the given items.
QString ListReply(const Json& items) {
  // A reply has two levels: "ret" reports on the call itself and the "code" inside "data" on the
  // operation.
  Json env{{"ret", 200}, {"msg", ""}, {"data", {{"code", "200"}, {"msg", ""}, {"list", items}}}};
  return toQ(env.dump());
}

// A snapshot of which stock and ledger sets the session uses, with their configurations. Tests
// compare now() with the snapshot from login to show that an action left the session alone.
struct SessionBooks {
  QString kufjzb, kufname, jzbfjzb, jzbfname, curfjzb;
  Json fkuset, fjzbset;
  static SessionBooks now() {
    // The values fill the members by position, so they must follow the order of declaration above.
    return {sysmain->kufjzb,  sysmain->kufname, sysmain->jzbfjzb, sysmain->jzbfname,
            sysmain->curfjzb, sysmain->fkuset,  sysmain->fjzbset};
  }
  // Puts the session back on these books, with no defaults set.
  void restore() const {
    sysmain->kufjzb = kufjzb, sysmain->kufname = kufname, sysmain->fkuset = fkuset;
    sysmain->jzbfjzb = jzbfjzb, sysmain->jzbfname = jzbfname, sysmain->fjzbset = fjzbset;
    sysmain->curfjzb = curfjzb;
    // The stored defaults influence the order of the set list, so a value left by one test would
    // move the rows of the next.
    setini->writeString("myset", "kudefault", "");
    setini->writeString("myset", "jzbdefault", "");
  }
  bool operator==(const SessionBooks& o) const {
    return kufjzb == o.kufjzb && kufname == o.kufname && jzbfjzb == o.jzbfjzb && jzbfname == o.jzbfname &&
           curfjzb == o.curfjzb && fkuset == o.fkuset && fjzbset == o.fjzbset;
  }
};

}  // namespace

// All slots share one running service and one administrator account, and Qt Test runs them in the
// order of declaration. Sets and users made by one test therefore remain for later ones, which is
// why counts are compared with a value taken beforehand and each test uses names of its own.
class TestAccountsForms : public QObject {
  Q_OBJECT
  AccountsEnv env;
  // Kept because some tests put another user name into the session; init() restores it from here.
  QString adminUser;
  SessionBooks loginBooks;

  // Shows the dialog without a modal loop and waits until its list has arrived. The caller owns
  // the dialog, which is destroyed when the pointer leaves scope.
  std::unique_ptr<Tf_jzbnum> openSets() {
    auto d = std::make_unique<Tf_jzbnum>();
    xhttp::ResetDuplicateMemory();
    d->show();
    WaitIdle();
    return d;
  }

 private Q_SLOTS:
  void initTestCase() {
    QString err;
    QVERIFY2(env.start(QStringLiteral("formadm01"), &err), qPrintable(err));
    adminUser = sysmain->suser;
    loginBooks = SessionBooks::now();
    // Later tests compare against this set and look up its row, so a login without a stock set in
    // use would make them meaningless.
    QVERIFY(!loginBooks.kufjzb.isEmpty());
  }
  // Qt Test calls this before each test function and before each row of a data-driven one. It
  // undoes changes to the session and drops hooks that a test left installed, also when that test
  // ended early.
  void init() {
    xhttp::ResetDuplicateMemory();
    // "99" is the right that marks the administrator here: without it, administratorOnlyActions
    // sees the actions refused.
    sysmain->sauth = QStringList{"0", "1", "2", "4", "99"};
    sysmain->suser = adminUser;
    sysmain->password = env.password;
    Tf_jzbnum::SetPasswordPrompt({});
    SetModalRunner({});
    loginBooks.restore();
  }

  void registeredByName() {
    RegisterAccountDialogs();
    std::unique_ptr<QDialog> a(CreateDialogOfClass("Tf_jzbnum", nullptr));
    std::unique_ptr<QDialog> b(CreateDialogOfClass("TF_system_son", nullptr));
    // The casts prove that each name leads to the right class and fail on a null result, before
    // the titles are read.
    QVERIFY(qobject_cast<Tf_jzbnum*>(a.get()));
    QVERIFY(qobject_cast<TF_system_son*>(b.get()));
    QCOMPARE(a->windowTitle(), QString("账套管理"));
    QCOMPARE(b->windowTitle(), QString("子用户管理"));
  }

  void mainWindowOpensTheDialogs() {
    MessageLog log;
    RegisterAccountDialogs();
    // Made before the dialog opens, so that it is part of the list the dialog loads.
    const QString id = env.newSet("主窗口切换", "ku");
    auto* main = new Tf_main(nullptr);
    f_main = main;
    QStringList opened;
    // The runner takes the place of the modal loop. It drives the set dialog up to an accepted
    // switch and returns that result to the main window; the sub-user dialog is only recorded and
    // rejected.
    SetModalRunner([&](QDialog* dlg) {
      opened << dlg->objectName();
      auto* sets = qobject_cast<Tf_jzbnum*>(dlg);
      if (!sets) return int(QDialog::Rejected);
      xhttp::ResetDuplicateMemory();
      sets->show();
      WaitIdle();
      ClickCell(*sets, RowOf(*sets, id), "btn_switch");
      WaitFor([&] { return sets->result() == QDialog::Accepted; });
      return sets->result();
    });
    main->sideItem("账套设置")->click();
    QCOMPARE(opened, QStringList{"Tf_jzbnum"});
    QCOMPARE(sysmain->kufjzb, id);
    QVERIFY(main->currentPage());
    // After the accepted switch the main window shows its welcome page.
    QCOMPARE(main->currentPage(), main->page("TF_welcom"));
    main->sideItem("子用户管理")->click();
    QCOMPARE(opened, (QStringList{"Tf_jzbnum", "TF_system_son"}));
    // The runner refers to local variables of this test, so it must be removed before they go out
    // of scope.
    SetModalRunner({});
    WaitIdle();
    // The global pointer is cleared before the window is deleted, so nothing can reach the window
    // through it during or after destruction.
    f_main = nullptr;
    delete main;
  }

  // Members are stored as a comma-separated text. The rows fix how one name is compared: whole,
  // with case, and after blanks and control characters at its ends are dropped.
  void isSetMember_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("members");
    QTest::addColumn<bool>("member");
    QTest::newRow("blank trimmed") << "ann"
                                   << "tom, ann," << true;
    QTest::newRow("case counts") << "Ann"
                                 << "tom, ann," << false;
    QTest::newRow("part of a name") << "an"
                                    << "ann," << false;
    QTest::newRow("control chars") << "ann"
                                   << "\tann\r\n," << true;
    // The text "," splits into empty pieces only, and an empty user must not match one of them.
    QTest::newRow("empty user") << ""
                                << "," << false;
    QTest::newRow("empty members") << "ann"
                                   << "" << false;
    QTest::newRow("no trailing comma") << "tom"
                                       << "ann,tom" << true;
    QTest::newRow("wide blank trimmed") << "ann" << QStringLiteral("tom,\u3000ann,") << true;
    // The literal is split after \x01 because a hexadecimal escape takes in as many hex digits as
    // follow, and the "a" of "ann" is one.
    QTest::newRow("control before a name") << "ann"
                                           << "tom,\x01"
                                              "ann,"
                                           << true;
    // Only the ends of a name are cleaned. A control character in the middle stays and makes it a
    // different name.
    QTest::newRow("control inside a name") << "ann"
                                           << "a\x01nn," << false;
  }
  void isSetMember() {
    QFETCH(QString, user);
    QFETCH(QString, members);
    QFETCH(bool, member);
    QCOMPARE(IsSetMember(user, members), member);
  }

  void listPutsDefaultsFirstAndDropsOtherKinds() {
    MessageLog log;
    // b1 is the ledger default while a1 is made the ledger in use below, so the two rules, default
    // first and current row selected, give different rows.
    setini->writeString("myset", "jzbdefault", "b1");
    Tf_jzbnum d;
    const QString saveCur = sysmain->curfjzb;
    sysmain->curfjzb = "a1";
    d.SetsLoaded(ListReply(Json::array({
        {{"fjzb", "a1"}, {"fname", "A"}, {"ftype", "jzb"}, {"fpeople", ""}},
        {{"fjzb", "b1"}, {"fname", "B"}, {"ftype", "jzb"}, {"fpeople", "tom,"}},
        {{"fjzb", "m1"}, {"fname", "M"}, {"ftype", "mob"}, {"fpeople", ""}},
        {{"fjzb", "c1"}, {"fname", "C"}, {"ftype", "ku"}, {"fpeople", ""}},
    })));
    // Four sets go in and three come out, because the kind "mob" is not shown. The default B moves
    // to the front, and A and C keep their order.
    QCOMPARE(Sets(d)->recordCount(), 3);
    QCOMPARE(d.fieldText(0, "jzbname"), QString("B"));
    QCOMPARE(d.fieldText(1, "jzbname"), QString("A"));
    QCOMPARE(d.fieldText(2, "jzbname"), QString("C"));
    QCOMPARE(d.fieldText(0, "fdefault"), QString("1"));
    QCOMPARE(d.fieldText(1, "fdefault"), QString("0"));
    QCOMPARE(d.fieldText(0, "jzbuser"), QString("tom,"));
    // Record numbers count from 0: a1 was sent first but stands second, behind the default.
    QCOMPARE(d.fieldText(0, "id"), QString("b1"));
    // The current ledger row (by curfjzb) is the starting row...
    QCOMPARE(Sets(d)->recNo(), 1);
    // ...and without one the last row stays current.
    sysmain->curfjzb = "none";
    // This list does not contain the default b1, so nothing moves, and no row matches the set in
    // use. These items also lack "fpeople", which the list has to accept.
    d.SetsLoaded(ListReply(Json::array(
        {{{"fjzb", "a1"}, {"fname", "A"}, {"ftype", "jzb"}}, {{"fjzb", "c9"}, {"fname", "C"}, {"ftype", "ku"}}})));
    QCOMPARE(Sets(d)->recNo(), 1);
    sysmain->curfjzb = saveCur;
    // Column titles in their order; "排序" hidden.
    QStringList titles;
    for (int c = 0; c < Child<DataGrid>(&d, "DBG_list")->columnCount(); ++c)
      if (Child<DataGrid>(&d, "DBG_list")->isColumnVisible(c))
        titles << Child<DataGrid>(&d, "DBG_list")->gridColumn(c).title;
    QCOMPARE(titles, (QStringList{"账套名称", "账套成员", "类型", "默认", "设置默认账套", "切换账套", "备注"}));
    // A refusal shows its message and keeps the list.
    d.SetsLoaded(R"({"ret":200,"msg":"","data":{"code":"500","msg":"不行"}})");
    QCOMPARE(log.last(), QString("不行"));
    QCOMPARE(Sets(d)->recordCount(), 2);
    d.SetsLoaded("not json");
    // The count is still the one from the refusal, so an unreadable reply adds no message.
    QCOMPARE(log.shown.size(), 1);
  }

  void setDefaultWritesOnlyTheSettings() {
    MessageLog log;
    const QString id = env.newSet("默认候选", "ku");
    auto d = openSets();
    const int r = RowOf(*d, id);
    QVERIFY(r >= 0);
    ClickCell(*d, r, "btn_def");
    QCOMPARE(log.last(), QString("已设为默认库存账套：默认候选"));
    QCOMPARE(setini->readString("myset", "kudefault"), id);
    // Only the setting changes; the session stays on the books it had at login.
    QVERIFY(SessionBooks::now() == loginBooks);
    // The list is loaded again after the change, so the new order can be checked only once that
    // reply is in.
    WaitIdle();
    QCOMPARE(d->fieldText(0, "jzbnum"), id);  // defaults come first
    QCOMPARE(d->fieldText(0, "fdefault"), QString("1"));
  }

  void switchToAStockSet() {
    MessageLog log;
    const QString id = env.newSet("切换目标", "ku");
    auto d = openSets();
    Grab(d.get(), "jzbnum_list");
    const int r = RowOf(*d, id);
    QVERIFY(r >= 0);
    // Hovering the switch column draws its buttons hot.
    QTest::mouseMove(Child<DataGrid>(&*d, "DBG_list")->viewport(), CellPoint(*d, r, "btn_switch"));
    // Hover kind 2 belongs to the switch column.
    QCOMPARE(d->hoverKind(), 2);
    Grab(d.get(), "jzbnum_hover");
    ClickCell(*d, r, "btn_switch");
    // Compares all messages rather than the last one, so a second question or an early notice
    // would fail here.
    QCOMPARE(log.texts(), QStringList{"是否切换到账套「切换目标」？"});
    // The session is updated from the service's reply, not by the click, so the test waits for the
    // dialog to accept.
    QVERIFY(WaitFor([&] { return d->result() == QDialog::Accepted; }));
    QCOMPARE(sysmain->kufjzb, id);
    QCOMPARE(sysmain->kufname, QString("切换目标"));
    QVERIFY(sysmain->fkuset.is_object());
    QCOMPARE(toQ(sysmain->kubook["fjzb"].get<std::string>()), id);
    // A stock switch replaces the stock fields only; the ledger set and its configuration must
    // stay as they were at login.
    QCOMPARE(sysmain->jzbfjzb, loginBooks.jzbfjzb);  // the other kind stays
    QCOMPARE(sysmain->fjzbset, loginBooks.fjzbset);
    QCOMPARE(setini->readString("myset", "kudefault"), id);
    // The log counts records from 1, the grid from 0, hence r + 1.
    QVERIFY(LogText().contains("DoSwitchCurrent enter, RecNo=" + QString::number(r + 1) + " jzbnum=" + id));
    QVERIFY(LogText().contains("retmsg_switch xret=200"));

    // The row now reads "当前使用": a click closes at once, with no request.
    auto again = openSets();
    log.shown.clear();
    // The row is looked up again because the switched set has become the default and now sorts to
    // the front.
    QVERIFY(again->isCurrentRow(RowOf(*again, id), true));
    ClickCell(*again, RowOf(*again, id), "btn_switch");
    // Checked straight after the click, without waiting: closing must not depend on a reply.
    QCOMPARE(again->result(), int(QDialog::Accepted));
    QCOMPARE(xhttp::PendingRequests(), 0);
    QVERIFY(log.shown.isEmpty());
  }

  void switchToALedgerSet() {
    MessageLog log;
    const QString id = env.newSet("第二记账本", "jzb");
    auto d = openSets();
    ClickCell(*d, RowOf(*d, id), "btn_switch");
    QVERIFY(WaitFor([&] { return d->result() == QDialog::Accepted; }));
    QCOMPARE(sysmain->jzbfjzb, id);
    QCOMPARE(sysmain->jzbfname, QString("第二记账本"));
    QVERIFY(sysmain->fjzbset.is_object());
    // The ledger switch sets jzbfjzb but leaves curfjzb alone, and the stock set is not touched
    // either.
    QCOMPARE(sysmain->curfjzb, loginBooks.curfjzb);
    QCOMPARE(sysmain->kufjzb, loginBooks.kufjzb);
    QCOMPARE(setini->readString("myset", "jzbdefault"), id);
  }

  void subUserMembershipDecidesTheSwitch() {
    MessageLog log;
    // The question is answered with no, so reaching it proves that membership was accepted while
    // nothing is switched.
    log.answer = false;
    const QString id = env.newSet("成员才行", "ku", "tom, ann,");
    auto d = openSets();
    const int r = RowOf(*d, id);
    // The rights are lowered after the dialog has loaded as administrator, so only the check made
    // at the click is tested.
    sysmain->sauth = QStringList{"0", "1"};
    // Membership is sensitive to case: "Ann" is refused although "ann" is listed. The same row is
    // then clicked as "ann" and leads to the question.
    sysmain->suser = "Ann";
    ClickCell(*d, r, "btn_switch");
    QCOMPARE(log.last(), QString("你没有该账套的操作权限，请联系你的管理员分配套餐"));
    sysmain->suser = "ann";
    ClickCell(*d, r, "btn_switch");
    QCOMPARE(log.last(), QString("是否切换到账套「成员才行」？"));
    QCOMPARE(xhttp::PendingRequests(), 0);  // cancelled: nothing posted
    QVERIFY(d->result() != QDialog::Accepted);
    QVERIFY(SessionBooks::now() == loginBooks);
  }

  void failedSwitchLeavesTheSession_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("message");
    // The rows move inwards through the reply: the outer result, the missing data node, the
    // refusal inside it, the set itself and finally its configuration. Rows without a message of
    // their own expect the general failure text.
    QTest::newRow("envelope") << R"({"ret":1001,"msg":"网络错误"})"
                              << "网络错误";
    QTest::newRow("envelope no msg") << R"({"ret":500})"
                                     << "切换账套失败";
    QTest::newRow("not json") << "garbage"
                              << "切换账套失败";
    QTest::newRow("no data") << R"({"ret":200,"msg":""})"
                             << "切换账套失败：返回数据缺少 data 节点";
    QTest::newRow("refused") << R"({"ret":200,"msg":"","data":{"code":"403","msg":"不是成员"}})"
                             << "不是成员";
    QTest::newRow("refused no msg") << R"({"ret":200,"msg":"","data":{"code":"403"}})"
                                    << "切换账套失败";
    QTest::newRow("no item") << R"({"ret":200,"msg":"","data":{"code":"200","msg":""}})"
                             << "切换账套失败：返回数据缺少账套明细";
    QTest::newRow("item not object") << R"({"ret":200,"msg":"","data":{"code":"200","item":"x"}})"
                                     << "切换账套失败：返回数据缺少账套明细";
    // A bad configuration text: nothing of the session changes.
    const Json bad{
        {"ret", 200},
        {"msg", ""},
        {"data",
         {{"code", "200"},
          {"item", {{"fjzb", "z"}, {"fname", "坏"}, {"ftype", "jzb"}, {"fjzbset", "{}"}, {"fsrmob", "[1,2]"}}}}}};
    // The item looks complete, but "fsrmob" holds an array. Only the start of the message is
    // given, because details follow the colon.
    QTest::newRow("bad config") << toQ(bad.dump()) << "切换账套失败：";
  }
  void failedSwitchLeavesTheSession() {
    QFETCH(QString, reply);
    QFETCH(QString, message);
    MessageLog log;
    Tf_jzbnum d;
    // The reply is handed straight to the handler; the dialog is not shown and no service is
    // involved.
    d.retmsg_switch(reply);
    QCOMPARE(log.shown.size(), 1);
    // Compares the beginning only, so that the row with a bad configuration need not repeat the
    // details.
    QVERIFY2(log.last().startsWith(message), qPrintable(log.last()));
    QVERIFY(SessionBooks::now() == loginBooks);
    QVERIFY(d.result() != QDialog::Accepted);
  }

  void clickRuleAndDebugLog() {
    MessageLog log;
    auto d = openSets();
    // Picks a row other than the stock set in use. On that row a counted click would close the
    // dialog without a message, and the empty message log below would prove nothing.
    const int r = RowOf(*d, loginBooks.kufjzb) == 0 ? 1 : 0;
    // Released 6 pixels away: nothing happens, the line is still logged.
    const QPoint p = CellPoint(*d, r, "btn_switch");
    ClickCell(*d, r, "btn_switch", 6);
    QVERIFY(log.shown.isEmpty());
    // With a press at x = 100 the expected line reads X=106 and Down=(100, so it shows both points
    // of the rejected click.
    const QString line =
        QStringLiteral("MouseUp btn=0 X=%1 Y=%2 Down=(%3,%4)").arg(p.x() + 6).arg(p.y()).arg(p.x()).arg(p.y());
    QVERIFY2(LogText().contains(line), qPrintable(LogText().right(300)));
    // A right-button click does nothing either.
    QTest::mousePress(Child<DataGrid>(&*d, "DBG_list")->viewport(), Qt::RightButton, {}, p);
    QTest::mouseRelease(Child<DataGrid>(&*d, "DBG_list")->viewport(), Qt::RightButton, {}, p);
    QVERIFY(log.shown.isEmpty());
    // The log numbers the buttons: 0 was the left one above, 1 is the right one.
    QVERIFY(LogText().contains(QStringLiteral("MouseUp btn=1 X=%1 Y=%2").arg(p.x()).arg(p.y())));
    // Every line: time stamp, blank, text, CR LF.
    static const QRegularExpression stamped("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\S");
    // The final CR LF leaves an empty piece after it, which must be skipped because it would not
    // match the pattern.
    const QStringList lines = LogText().split("\r\n", Qt::SkipEmptyParts);
    QVERIFY(lines.size() >= 2);
    for (const QString& l : lines) QVERIFY2(stamped.match(l).hasMatch(), qPrintable(l));
    // The log must not contain the user's password.
    QVERIFY(!LogText().contains(env.password));
  }

  void newSetThroughTheEditor() {
    MessageLog log;
    // The user is created first, so that the member list fetched by the editor already includes
    // it.
    QVERIFY(env.newUser("member02", "pass1234") > 0);
    auto d = openSets();
    FreshClick(Child<TMyspButton>(&*d, "btn_guanli"));
    QVERIFY(Child<QFrame>(&*d, "group_save")->isVisible());
    QVERIFY(Child<QComboBox>(&*d, "com_type")->isEnabled());
    QCOMPARE(Child<QComboBox>(&*d, "com_type")->currentText(), QString("记账本账套"));
    // The members arrive with a separate reply after the panel has opened; before that the list
    // cannot be searched.
    WaitIdle();
    QListWidgetItem* m = nullptr;
    for (int i = 0; i < Child<QListWidget>(&*d, "cklist_user")->count(); ++i)
      if (Child<QListWidget>(&*d, "cklist_user")->item(i)->text() == "member02")
        m = Child<QListWidget>(&*d, "cklist_user")->item(i);
    QVERIFY(m);
    QCOMPARE(m->checkState(), Qt::Unchecked);
    // Only blanks: refused.
    QTest::keyClicks(Child<QLineEdit>(&*d, "jzbname"), "   ");
    FreshClick(Child<TMyspButton>(&*d, "BCButton5"));
    QCOMPARE(log.last(), QString("请填写完整再保存"));
    QCOMPARE(xhttp::PendingRequests(), 0);
    // keyClicks adds to what is there, so the blanks have to go before the real name is typed.
    Child<QLineEdit>(&*d, "jzbname")->clear();
    TypeText(Child<QLineEdit>(&*d, "jzbname"), " 新库存 ");
    Child<QComboBox>(&*d, "com_type")->setCurrentIndex(Child<QComboBox>(&*d, "com_type")->findText("库存账套"));
    m->setCheckState(Qt::Checked);
    QCOMPARE(Child<QComboBox>(&*d, "com_type")->currentText(), QString("库存账套"));
    // Dragging the header moves the panel.
    const QPoint at = Child<QFrame>(&*d, "group_save")->pos();
    // The pointer goes from (50,10) to (30,5), so the panel must move by (-20,-5). The release at
    // the same local point must not shift it any further.
    QTest::mousePress(Child<QWidget>(&*d, "JvGradientHeaderPanel2"), Qt::LeftButton, {}, QPoint(50, 10));
    QTest::mouseMove(Child<QWidget>(&*d, "JvGradientHeaderPanel2"), QPoint(30, 5));
    QTest::mouseRelease(Child<QWidget>(&*d, "JvGradientHeaderPanel2"), Qt::LeftButton, {}, QPoint(30, 5));
    QCOMPARE(Child<QFrame>(&*d, "group_save")->pos(), at + QPoint(-20, -5));
    Grab(d.get(), "jzbnum_editor");
    FreshClick(Child<TMyspButton>(&*d, "BCButton5"));
    WaitIdle();
    QCOMPARE(log.last(), QString("操作成功"));
    QVERIFY(!Child<QFrame>(&*d, "group_save")->isVisible());
    Json made;
    // The id of the new set is not known here, so the set is found by its name, with the blanks
    // that were typed.
    for (const Json& s : env.sets())
      if (s.value("fname", "") == " 新库存 ") made = s;
    QVERIFY(made.is_object());  // sent with its blanks
    QCOMPARE(toQ(made["ftype"].get<std::string>()), QString("ku"));
    // Names are stored with a comma after each one, the last included.
    QCOMPARE(toQ(made["fpeople"].get<std::string>()), QString("member02,"));
    QVERIFY(RowOf(*d, toQ(made["fjzb"].get<std::string>())) >= 0);  // the list was reloaded
  }

  void editingAStockSet() {
    MessageLog log;
    // "gone0001" is listed as a member but no such user is created, so the editor has no entry for
    // it.
    const QString id = env.newSet("改我", "ku", "member03,gone0001,");
    QVERIFY(env.newUser("member03", "pass1234") > 0);
    QVERIFY(env.newUser("member04", "pass1234") > 0);
    auto d = openSets();
    Child<DataGrid>(&*d, "DBG_list")->setCurrentRecord(RowOf(*d, id));
    FreshClick(Child<TMyspButton>(&*d, "btn_guanli1"));
    QCOMPARE(Child<QComboBox>(&*d, "com_type")->currentText(), QString("库存账套"));
    // The kind is chosen when a set is created and cannot be changed afterwards.
    QVERIFY(!Child<QComboBox>(&*d, "com_type")->isEnabled());
    QCOMPARE(Child<QLineEdit>(&*d, "jzbname")->text(), QString("改我"));
    QCOMPARE(EditSetId, id);
    WaitIdle();
    for (int i = 0; i < Child<QListWidget>(&*d, "cklist_user")->count(); ++i) {
      QListWidgetItem* it = Child<QListWidget>(&*d, "cklist_user")->item(i);
      // Ticked must mean exactly "member03". The comparison runs before member04 is ticked in the
      // next step, so the loop does not trip over its own change.
      QCOMPARE(it->checkState() == Qt::Checked, it->text() == "member03");
      if (it->text() == "member04") it->setCheckState(Qt::Checked);
    }
    Child<QLineEdit>(&*d, "jzbname")->setText("改好了");
    FreshClick(Child<TMyspButton>(&*d, "BCButton5"));
    WaitIdle();
    QCOMPARE(log.last(), QString("操作成功"));
    const Json set = env.setById(id);
    QCOMPARE(toQ(set["fname"].get<std::string>()), QString("改好了"));
    QCOMPARE(toQ(set["ftype"].get<std::string>()), QString("ku"));
    // Saving writes the ticked users, so the name without a user disappears from the stored text.
    QCOMPARE(toQ(set["fpeople"].get<std::string>()), QString("member03,member04,"));
  }

  void saveBeforeTheMembersLoadedKeepsThem() {
    MessageLog log;
    const QString id = env.newSet("成员不丢", "ku", "member03,");
    auto d = openSets();
    Child<DataGrid>(&*d, "DBG_list")->setCurrentRecord(RowOf(*d, id));
    xhttp::ResetDuplicateMemory();
    QTest::mouseClick(Child<TMyspButton>(&*d, "btn_guanli1"), Qt::LeftButton);  // the member list is on its way
    Child<QLineEdit>(&*d, "jzbname")->setText("成员不丢2");
    xhttp::ResetDuplicateMemory();
    // There is no wait between the two clicks, so the save is sent while the member list is still
    // outstanding. The empty check list must not be taken for "no members".
    QTest::mouseClick(Child<TMyspButton>(&*d, "BCButton5"), Qt::LeftButton);
    WaitIdle();
    QCOMPARE(toQ(env.setById(id)["fname"].get<std::string>()), QString("成员不丢2"));
    // The new name is stored and the members are the original ones, which shows that the save did
    // not depend on the list.
    QCOMPARE(toQ(env.setById(id)["fpeople"].get<std::string>()), QString("member03,"));
  }

  void administratorOnlyActions() {
    MessageLog log;
    auto d = openSets();
    // Taken away after loading, so the dialog is already open and the refusal must come from the
    // buttons themselves.
    sysmain->sauth = QStringList{"0", "1", "2", "4"};
    const QString adminOnly = "【该功能仅限管理员操作】，请联系您的账本管理员。";
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(Child<TMyspButton>(&*d, "btn_guanli")),
                               static_cast<QAbstractButton*>(Child<TMyspButton>(&*d, "btn_guanli2"))}) {
      // Cleared for each button, so that exactly one message per click can be required.
      log.shown.clear();
      FreshClick(b);
      QCOMPARE(log.texts(), QStringList{adminOnly});
    }
    QVERIFY(!Child<QFrame>(&*d, "group_save")->isVisible());
    // Editing opens for anyone; saving does not.
    FreshClick(Child<TMyspButton>(&*d, "btn_guanli1"));
    QVERIFY(Child<QFrame>(&*d, "group_save")->isVisible());
    WaitIdle();
    log.shown.clear();
    FreshClick(Child<TMyspButton>(&*d, "BCButton5"));
    QCOMPARE(log.texts(), QStringList{adminOnly});
    // The refusal happens in the program; no request leaves for the service.
    QCOMPARE(xhttp::PendingRequests(), 0);
  }

  void deletingASet() {
    MessageLog log;
    const QString id = env.newSet("删除我", "ku");
    // Makes the doomed set the stored default, so that the end of the test can show the setting
    // being emptied.
    setini->writeString("myset", "kudefault", id);
    auto d = openSets();
    // Looks the row up by id at each use instead of keeping a row number, since the list can
    // change between the steps.
    auto select = [&](const QString& setId) { Child<DataGrid>(&*d, "DBG_list")->setCurrentRecord(RowOf(*d, setId)); };
    const QString wrong = "密码验证错误！！不能删除！";
    // Cancelled, empty and wrong passwords.
    for (const std::optional<QString>& typed :
         {std::optional<QString>(), std::optional<QString>(""), std::optional<QString>("secret12")}) {
      // The prompt's three answers are no value for cancel, an empty text, and the real password
      // without its last character. All give the same message. The value is captured by copy
      // because the prompt outlives the loop step.
      Tf_jzbnum::SetPasswordPrompt([typed](QWidget*) { return typed; });
      log.shown.clear();
      select(id);
      FreshClick(Child<TMyspButton>(&*d, "btn_guanli2"));
      QCOMPARE(log.texts(), QStringList{wrong});
    }
    // The set in use cannot go.
    Tf_jzbnum::SetPasswordPrompt([this](QWidget*) { return std::optional<QString>(env.password); });
    log.shown.clear();
    // The password is right this time, so the refusal can only be about the set being in use.
    select(sysmain->kufjzb);
    FreshClick(Child<TMyspButton>(&*d, "btn_guanli2"));
    QCOMPARE(log.shown.size(), 1);
    QVERIFY(log.last().contains("当前正在使用"));
    QVERIFY(!env.setById(sysmain->kufjzb).is_null());
    // Declined at the question: nothing posted.
    log.shown.clear();
    log.answer = false;
    select(id);
    FreshClick(Child<TMyspButton>(&*d, "btn_guanli2"));
    QCOMPARE(log.texts(), QStringList{"是否确认删除「删除我」\n删除账套，该账套下的数据也会删除"});
    // Declining comes after a correct password and still sends nothing.
    QCOMPARE(xhttp::PendingRequests(), 0);
    // Confirmed.
    log.shown.clear();
    log.answer = true;
    select(id);
    FreshClick(Child<TMyspButton>(&*d, "btn_guanli2"));
    WaitIdle();
    QCOMPARE(log.last(), QString("操作成功"));
    QVERIFY(env.setById(id).is_null());
    QCOMPARE(RowOf(*d, id), -1);
    // The default pointed at the deleted set and is now empty, so the next start cannot look for a
    // set that is gone.
    QCOMPARE(setini->readString("myset", "kudefault"), QString());
    // Removing a set that was not in use must not change the session's books.
    QVERIFY(SessionBooks::now() == loginBooks);
  }

  void deleteAfterAQrLoginLeavesTheCheckToTheService() {
    MessageLog log;
    const QString id = env.newSet("扫码删除", "jzb");
    // With no password in the session there is nothing to compare the input with, so a wrong one
    // goes to the service, which refuses it. init() sets the password again for the next test.
    sysmain->password.clear();  // a QR login has no password here
    auto d = openSets();
    Child<DataGrid>(&*d, "DBG_list")->setCurrentRecord(RowOf(*d, id));
    Tf_jzbnum::SetPasswordPrompt([](QWidget*) { return std::optional<QString>("guessed1"); });
    FreshClick(Child<TMyspButton>(&*d, "btn_guanli2"));
    WaitIdle();
    QCOMPARE(log.last(), QString("密码验证错误！！不能删除！"));
    QVERIFY(!env.setById(id).is_null());
    Tf_jzbnum::SetPasswordPrompt([](QWidget*) { return std::optional<QString>(""); });
    log.shown.clear();
    FreshClick(Child<TMyspButton>(&*d, "btn_guanli2"));
    // An empty input is refused before anything is sent: the message is there without waiting and
    // no request is pending.
    QCOMPARE(log.texts(), QStringList{"密码验证错误！！不能删除！"});
    QCOMPARE(xhttp::PendingRequests(), 0);
  }

  void subUsersLinkOpensTheListAndReloadsMembers() {
    MessageLog log;
    auto d = openSets();
    FreshClick(Child<TMyspButton>(&*d, "btn_guanli"));
    WaitIdle();
    const int before = Child<QListWidget>(&*d, "cklist_user")->count();
    QString opened;
    bool ownedByTheSetDialog = false;
    SetModalRunner([&](QDialog* dlg) {
      opened = dlg->objectName();
      ownedByTheSetDialog = dlg->parent() == d.get();
      // The user is added while the sub-user dialog counts as open, so only a reload after it
      // closes can bring the name into the member list.
      env.newUser("linkuser1", "pass1234");
      return int(QDialog::Rejected);
    });
    QTest::mouseClick(Child<TLinkLabel>(&*d, "Label4"), Qt::LeftButton);
    QCOMPARE(opened, QString("TF_system_son"));
    QVERIFY(ownedByTheSetDialog);
    WaitIdle();
    // Exactly one more than before: the new user appears and the earlier entries are not listed
    // twice.
    QCOMPARE(Child<QListWidget>(&*d, "cklist_user")->count(), before + 1);
  }

  // ---- sub-users ----

  void rightCodes() {
    // No ticks at all are written as "x" rather than as an empty text.
    QCOMPARE(RightCodesOf({false, false, false}), QString("x"));
    QCOMPARE(RightCodesOf({}), QString("x"));
    // A code is the position of a ticked box counted from 0: ticks at the first, second and fifth
    // place give 0, 1 and 4.
    QCOMPARE(RightCodesOf({true, true, false, false, true}), QString("0,1,4"));
    QCOMPARE(RightNamesOf({true, true, false, false, true}, {"增加", "修改", "删除", "查看", "导入导出"}),
             QString("[增加][修改][导入导出]"));
    QCOMPARE(RightNamesOf({false, false}, {"增加", "修改"}), QString());
    // Only the 1 counts: the empty piece between the commas is skipped, and 7 lies outside the
    // five boxes.
    QCOMPARE(TicksOfCodes("1,,7", 5), (QList<bool>{false, true, false, false, false}));
    QCOMPARE(TicksOfCodes("x", 3), (QList<bool>{false, false, false}));
  }

  // Each row passes the checks of the rows before it and fails the next one, so the table fixes
  // the order of the checks as well as the messages and the field that gets the focus.
  void editorChecksInOrder_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pwd");
    QTest::addColumn<QString>("pwd2");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no login") << "  "
                              << ""
                              << ""
                              << "用户登陆名不能为空，请重新输入"
                              << "edt_suser";
    QTest::newRow("blank inside") << "ab cdef"
                                  << ""
                                  << ""
                                  << "用户名仅限英文和字母,不能用汉字和特殊符号！！"
                                  << "edt_suser";
    QTest::newRow("chinese") << "abc张三"
                             << ""
                             << ""
                             << "用户名仅限英文和字母,不能用汉字和特殊符号！！"
                             << "edt_suser";
    // The login has only five characters, yet the missing password is reported first. Passwords
    // made of blanks count as empty.
    QTest::newRow("no password") << "abcde"
                                 << "  "
                                 << "  "
                                 << "用户密码不能为空，请重新输入"
                                 << "edt_spwd";
    // Both passwords are long enough and differ in the last character, so only the comparison can
    // fail. The login is still too short, which must come later.
    QTest::newRow("mismatch") << "abcde"
                              << "pass1234"
                              << "pass1235"
                              << "两次密码输入不一致，请重新输入"
                              << "edt_spwd";
    QTest::newRow("short login") << "abcde"
                                 << "pass1234"
                                 << "pass1234"
                                 << "用户名太短啦，至少要有6位！"
                                 << "edt_suser";
    // Six characters are enough for the login, five are too few for the password.
    QTest::newRow("short password") << "abcdef"
                                    << "12345"
                                    << "12345"
                                    << "密码，太短啦，至少要有6位！"
                                    << "edt_spwd";
  }
  void editorChecksInOrder() {
    QFETCH(QString, user);
    QFETCH(QString, pwd);
    QFETCH(QString, pwd2);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    MessageLog log;
    // "0" opens the editor for a new user rather than an existing one.
    editid = "0";
    TF_system_add dlg;
    Child<QLineEdit>(&dlg, "edt_suser")->setText(user);
    Child<QLineEdit>(&dlg, "edt_spwd")->setText(pwd);
    Child<QLineEdit>(&dlg, "edt_pwd2")->setText(pwd2);
    FreshClick(Child<TMyspButton>(&dlg, "ColorSpeedButton1"));
    QCOMPARE(log.texts(), QStringList{message});
    QVERIFY(dlg.focusWidget());
    // focusWidget() of the dialog gives the child that was last given the focus, and works
    // although the dialog is not shown.
    QCOMPARE(dlg.focusWidget()->objectName(), focus);
    QCOMPARE(xhttp::PendingRequests(), 0);
  }

  void addEditAndDeleteSubUsers() {
    MessageLog log;
    TF_system_son list;
    xhttp::ResetDuplicateMemory();
    list.show();
    WaitIdle();
    // Earlier tests have left users behind, so the later counts are compared with this number.
    const int before = Users(list)->recordCount();
    QVERIFY(before > 0);  // the members made above

    // Add: tick the first, second and fifth boxes.
    QStringList seenTicks;
    SetModalRunner([&](QDialog* dlg) {
      auto* ed = qobject_cast<TF_system_add*>(dlg);
      xhttp::ResetDuplicateMemory();
      ed->show();
      WaitIdle();
      // The ticks are noted before the test sets its own, to show what a new user starts with.
      for (QCheckBox* b : RightBoxes(ed)) seenTicks << (b->isChecked() ? "1" : "0");
      Grab(ed, "system_add");
      QTest::keyClicks(Child<QLineEdit>(&*ed, "edt_suser"), "helper01");
      TypeText(Child<QLineEdit>(&*ed, "edt_sname"), "帮手");
      QTest::keyClicks(Child<QLineEdit>(&*ed, "edt_spwd"), "pass4321");
      QTest::keyClicks(Child<QLineEdit>(&*ed, "edt_pwd2"), "pass4321");
      // The first, second and fifth box stand for the codes 0, 1 and 4, which are expected below
      // together with their names.
      RightBoxes(ed)[0]->setChecked(true);
      RightBoxes(ed)[1]->setChecked(true);
      RightBoxes(ed)[4]->setChecked(true);
      FreshClick(Child<TMyspButton>(&*ed, "ColorSpeedButton1"));
      WaitIdle();
      return ed->result();
    });
    FreshClick(Child<TMyspButton>(&list, "btn_add"));
    // Five boxes, all of them empty.
    QCOMPARE(seenTicks, QStringList(5, "0"));
    QCOMPARE(SavedRightCodes, QString("0,1,4"));
    QCOMPARE(SavedRightNames, QString("[增加][修改][导入导出]"));
    WaitIdle();
    QCOMPARE(Users(list)->recordCount(), before + 1);
    int row = -1;
    for (int r = 0; r < Users(list)->recordCount(); ++r)
      if (Users(list)->text(r, "suser") == "helper01") row = r;
    QVERIFY(row >= 0);
    QVERIFY(!Users(list)->text(row, "id").isEmpty());  // reloaded: the id is known
    QCOMPARE(Users(list)->text(row, "xauths"), QString("[增加][修改][导入导出]"));
    // Logs in as the new user, which proves that the service stored the account and its password.
    QVERIFY(!env.loginToken("helper01", "pass4321").isEmpty());
    Grab(&list, "system_son");

    // Edit by double-clicking its row: the placeholder keeps the password.
    QStringList editTicks;
    bool suserLocked = false;
    QString shownPwd;
    int editorRuns = 0;
    SetModalRunner([&](QDialog* dlg) {
      ++editorRuns;
      auto* ed = qobject_cast<TF_system_add*>(dlg);
      // Lock and password text are read before show(), so the editor must have them ready when it
      // is handed to the runner.
      suserLocked = !Child<QLineEdit>(&*ed, "edt_suser")->isEnabled();
      shownPwd = Child<QLineEdit>(&*ed, "edt_spwd")->text();
      xhttp::ResetDuplicateMemory();
      ed->show();
      WaitIdle();
      for (QCheckBox* b : RightBoxes(ed)) editTicks << (b->isChecked() ? "1" : "0");
      Child<QLineEdit>(&*ed, "edt_sname")->setText("老帮手");
      // Starting from 0, 1 and 4, removing the fifth tick and adding the third gives 0, 1 and 2.
      RightBoxes(ed)[4]->setChecked(false);
      RightBoxes(ed)[2]->setChecked(true);
      FreshClick(Child<TMyspButton>(&*ed, "ColorSpeedButton1"));
      WaitIdle();
      return ed->result();
    });
    // A double click on a title opens nothing.
    QTest::mouseClick(Child<DataGrid>(&list, "DBG_user")->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(Child<DataGrid>(&list, "DBG_user")->columnViewportPosition(1) + 5, 5));
    // The point lies outside the cells, so no row is hit and the editor must stay closed.
    QTest::mouseDClick(Child<DataGrid>(&list, "DBG_user")->viewport(), Qt::LeftButton, {}, QPoint(-100, -100));
    QCOMPARE(editorRuns, 0);
    const QModelIndex idx = Child<DataGrid>(&list, "DBG_user")->model()->index(row, 1);
    const QPoint cell = Child<DataGrid>(&list, "DBG_user")->visualRect(idx).center();
    QTest::mouseClick(Child<DataGrid>(&list, "DBG_user")->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(Child<DataGrid>(&list, "DBG_user")->viewport(), Qt::LeftButton, {}, cell);
    QCOMPARE(editorRuns, 1);
    QVERIFY(suserLocked);
    QCOMPARE(shownPwd, QString("4.7-2.6"));
    // The editor opens with the rights saved before, codes 0, 1 and 4; the changes of this run
    // come after these were noted.
    QCOMPARE(editTicks, (QStringList{"1", "1", "0", "0", "1"}));
    QCOMPARE(Users(list)->text(row, "sname"), QString("老帮手"));
    QCOMPARE(Users(list)->text(row, "sauth"), QString("0,1,2"));
    // The old password still works, so the text shown in the password field was not stored as a
    // new one.
    QVERIFY(!env.loginToken("helper01", "pass4321").isEmpty());
    // Asks the service directly, because the grid alone would not show whether the change was
    // stored.
    Json users = env.call({"s=Xkuser.getusers"})["data"]["items"];
    for (const Json& u : users)
      if (u.value("suser", "") == "helper01")
        QCOMPARE(toQ(u["xauths"].get<std::string>()), QString("[增加][修改][删除]"));

    // Adding right after an edit starts with nothing ticked.
    seenTicks.clear();
    SetModalRunner([&](QDialog* dlg) {
      auto* ed = qobject_cast<TF_system_add*>(dlg);
      xhttp::ResetDuplicateMemory();
      ed->show();
      WaitIdle();
      for (QCheckBox* b : RightBoxes(ed)) seenTicks << (b->isChecked() ? "1" : "0");
      return int(QDialog::Rejected);
    });
    FreshClick(Child<TMyspButton>(&list, "btn_add"));
    QCOMPARE(seenTicks, QStringList(5, "0"));
    // The editor was rejected, so the number of users stays the same.
    QCOMPARE(Users(list)->recordCount(), before + 1);

    // A delete reply other than "del" changes nothing and says nothing.
    Child<DataGrid>(&list, "DBG_user")->setCurrentRecord(row);
    log.shown.clear();
    // The reply reports success in both codes but carries another message word, so the message
    // itself decides whether a row is removed.
    list.UserDeleted(R"({"ret":200,"msg":"","data":{"code":"200","msg":"nope"}})", "helper01");
    QVERIFY(log.shown.isEmpty());
    QCOMPARE(Users(list)->recordCount(), before + 1);
    // Declined, then confirmed.
    log.answer = false;
    FreshClick(Child<TMyspButton>(&list, "btn_del"));
    QCOMPARE(log.texts(), QStringList{"是否确认删除所选用户？"});
    QCOMPARE(xhttp::PendingRequests(), 0);
    log.answer = true;
    log.shown.clear();
    FreshClick(Child<TMyspButton>(&list, "btn_del"));
    WaitIdle();
    QCOMPARE(log.last(), QString("删除成功"));
    QCOMPARE(Users(list)->recordCount(), before);
    // A deleted user can no longer log in.
    QVERIFY(env.loginToken("helper01", "pass4321").isEmpty());
  }

  // A dialog closed and opened again at once sends the identical request
  // (same second): the second one still fills, whether the first reply is
  // still on its way or already in, and the busy overlay is not left over.
  void dialogReopenedAtOnceFills_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("firstAnswered");
    // Two dialogs, each closed once before and once after its reply came in, make four rows.
    for (const char* d : {"sets", "subusers"}) {
      QTest::newRow(QByteArray(d) + " while loading") << QString(d) << false;
      QTest::newRow(QByteArray(d) + " after loading") << QString(d) << true;
    }
  }
  void dialogReopenedAtOnceFills() {
    QFETCH(QString, dialog);
    QFETCH(bool, firstAnswered);
    MessageLog log;
    env.newUser("reopen01", "pass1234");
    // A fixed clock gives both requests the same "t=" value and so makes them identical even if
    // the second changes in between.
    xhttp::SetWallClock([] { return qint64(1767225600000); });  // one "t=" for both
    // Returns the dialog with a function that counts its rows. The return type is written out
    // because the two branches return different lambda types.
    auto open = [&]() -> std::pair<std::unique_ptr<QDialog>, std::function<int()>> {
      if (dialog == "sets") {
        auto* d = new Tf_jzbnum;
        return {std::unique_ptr<QDialog>(d), [d] { return Sets(*d)->recordCount(); }};
      }
      auto* d = new TF_system_son;
      return {std::unique_ptr<QDialog>(d), [d] { return Users(*d)->recordCount(); }};
    };
    auto [first, firstRows] = open();
    first->show();
    if (firstAnswered) {
      WaitIdle();
      QVERIFY(firstRows() > 0);
    }
    first->reject();  // Esc
    // Destroys the first dialog, possibly with its request still out. firstRows holds a plain
    // pointer to it and must not be called from here on.
    first.reset();
    auto [second, secondRows] = open();
    second->show();
    WaitIdle();
    // The normal clock comes back before the final checks, because a failing check leaves the
    // function at once.
    xhttp::SetWallClock(nullptr);
    QVERIFY(secondRows() > 0);
    // Each loading display that was started has also been ended, including the one of the
    // destroyed dialog.
    QCOMPARE(f_data->loadingCount(), 0);
    QVERIFY(log.shown.isEmpty());
  }

  // The session takes the password and e-mail the service stored, so the
  // dialogs that check or show them agree with the service afterwards.
  void passwordChangeUpdatesTheSession() {
    MessageLog log;
    const QString oldPwd = env.password, newPwd = QStringLiteral("newpass77");
    // Performs one complete change through the dialog. A failed check in here returns from the
    // lambda only, so the checks after each call are needed as well.
    auto change = [&](const QString& from, const QString& to, const QString& email) {
      TF_sys_pwd dlg;
      dlg.show();
      auto edit = [&](const char* n) { return Child<QLineEdit>(&dlg, n); };
      QCOMPARE(edit("edt_email")->text(), sysmain->email);  // shows what the session holds
      edit("edt_sys_pwdold")->setText(from);
      edit("edt_sys_pwd1")->setText(" " + to + " ");  // the service trims
      edit("edt_sys_pwd2")->setText(" " + to + " ");
      edit("edt_email")->setText(email);
      FreshClick(dlg.findChild<QPushButton*>("btn_ok1"));
      WaitFor([&] { return dlg.result() == QDialog::Accepted; });
      QCOMPARE(dlg.result(), int(QDialog::Accepted));
    };
    change(oldPwd, newPwd, QStringLiteral("boss@example.org"));
    QCOMPARE(log.last(), QString("操作成功"));
    // The dialog was given the password with blanks around it, while the session holds it without
    // them, in the form the service stored.
    QCOMPARE(sysmain->password, newPwd);
    QCOMPARE(sysmain->email, QString("boss@example.org"));
    {
      // A new dialog takes the e-mail from the session, so it must show the changed one.
      TF_sys_pwd again;
      QCOMPARE(again.findChild<QLineEdit*>("edt_email")->text(), QString("boss@example.org"));
    }
    // Deleting a set checks the new password, and the service agrees.
    const QString id = env.newSet("改密后删除", "ku");
    auto d = openSets();
    Child<DataGrid>(&*d, "DBG_list")->setCurrentRecord(RowOf(*d, id));
    // The new password has to pass both the comparison in the program and the check made by the
    // service.
    Tf_jzbnum::SetPasswordPrompt([newPwd](QWidget*) { return std::optional<QString>(newPwd); });
    FreshClick(Child<TMyspButton>(&*d, "btn_guanli2"));
    WaitIdle();
    QCOMPARE(log.last(), QString("操作成功"));
    QVERIFY(env.setById(id).is_null());
    // A refused change leaves the session as it was.
    {
      TF_sys_pwd dlg;
      // The old password is wrong, so the service refuses and neither the new password nor the new
      // e-mail may reach the session.
      dlg.findChild<QLineEdit*>("edt_sys_pwdold")->setText("wrongpass");
      dlg.findChild<QLineEdit*>("edt_sys_pwd1")->setText("other123");
      dlg.findChild<QLineEdit*>("edt_sys_pwd2")->setText("other123");
      dlg.findChild<QLineEdit*>("edt_email")->setText("x@example.org");
      FreshClick(dlg.findChild<QPushButton*>("btn_ok1"));
      WaitIdle();
      QVERIFY(dlg.result() != QDialog::Accepted);
      QCOMPARE(sysmain->password, newPwd);
      QCOMPARE(sysmain->email, QString("boss@example.org"));
    }
    // Changes the password back, because init() puts env.password into the session before each
    // later test and the service has to agree with it.
    change(newPwd, oldPwd, QStringLiteral("formadm01@example.com"));
    QCOMPARE(sysmain->password, oldPwd);
  }

  // The row deleted is the one asked for, wherever the selection went
  // while the request was out.
  void subUserDeleteFollowsTheRequest() {
    MessageLog log;
    env.newUser("delfirst1", "pass1234");
    env.newUser("delsecond", "pass1234");
    TF_system_son list;
    list.show();
    WaitIdle();
    // Rows are found by login name, since their numbers shift once a user has been removed.
    auto rowOf = [&](const QString& u) {
      for (int r = 0; r < Users(list)->recordCount(); ++r)
        if (Users(list)->text(r, "suser") == u) return r;
      return -1;
    };
    QVERIFY(rowOf("delfirst1") >= 0 && rowOf("delsecond") >= 0);
    const int before = Users(list)->recordCount();
    Child<DataGrid>(&list, "DBG_user")->setCurrentRecord(rowOf("delfirst1"));
    FreshClick(Child<TMyspButton>(&list, "btn_del"));
    // The reply to the delete is still out at this moment. Removing the current row on its arrival
    // would take the wrong user from the grid.
    Child<DataGrid>(&list, "DBG_user")->setCurrentRecord(rowOf("delsecond"));  // moved before the reply
    WaitIdle();
    QCOMPARE(log.last(), QString("删除成功"));
    QCOMPARE(Users(list)->recordCount(), before - 1);
    QCOMPARE(rowOf("delfirst1"), -1);
    QVERIFY(rowOf("delsecond") >= 0);
    // The service is asked too: the first user is gone there and the second can still log in.
    QVERIFY(env.loginToken("delfirst1", "pass1234").isEmpty());
    QVERIFY(!env.loginToken("delsecond", "pass1234").isEmpty());
  }

  void subUserListReplies() {
    MessageLog log;
    TF_system_son list;
    // An unreadable reply gives the general network message, while an outer error shows the text
    // sent with it.
    list.UsersLoaded("garbage");
    QCOMPARE(log.last(), QString("网络开小差啦，请检测网络！"));
    list.UsersLoaded(R"({"ret":401,"msg":"登录已过期"})");
    QCOMPARE(log.last(), QString("登录已过期"));
    log.shown.clear();
    list.UsersLoaded(R"({"ret":200,"msg":"","data":{"code":"403","msg":"不行"}})");
    // A refusal inside the data is not reported by this list, unlike in the editor's rights reply
    // below.
    QVERIFY(log.shown.isEmpty());
    TF_system_add ed;
    ed.RightsLoaded(R"({"ret":200,"msg":"","data":{"code":"403","msg":"管理员才行"}})");
    QCOMPARE(log.last(), QString("管理员才行"));
    // The editor reads the rights to tick from this global, so it must be set before the reply
    // builds the boxes.
    EditUserRights = "1,,7";
    ed.RightsLoaded(R"({"ret":200,"msg":"","data":{"code":"200","items":["a","b","c","d","e"]}})");
    QCOMPARE(RightBoxes(&ed).size(), 5);
    // Five items make five boxes. Of "1,,7" only the 1 matches a box, so the second one alone is
    // ticked.
    for (int i = 0; i < 5; ++i) QCOMPARE(RightBoxes(&ed)[i]->isChecked(), i == 1);
    // The global outlives this editor and would otherwise pre-tick boxes in the next one.
    EditUserRights.clear();
    // A refused save keeps the editor open.
    ed.UserSaved(R"({"ret":200,"msg":"","data":{"code":"500","msg":"该用户名已被注册，请换一个用户名"}})");
    QCOMPARE(log.last(), QString("该用户名已被注册，请换一个用户名"));
    QVERIFY(ed.result() != QDialog::Accepted);
  }
};

// Creates the QApplication the widgets need and runs the slots. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestAccountsForms)
#include "tst_accounts_forms.moc"
