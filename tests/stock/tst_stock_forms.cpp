// The field-title dialog, the product and company pickers and editors,
// driven offscreen through their controls against the real local service.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include "stock_pages.h"
#include "MySpButton.h"
#include "grid_typing.h"
#include "myxtitle.h"
#include "child.h"
#include "click.h"
#include "pop_list.h"
#include "save_shot.h"
#include "MybtnPoP.h"
#include "data_grid.h"
#include "json_dataset.h"
#include "modal_helper.h"
#include "stock_env.h"
#include "u_company_edit.h"
#include "u_pages.h"
#include "u_company_select.h"
#include "u_product_select.h"
#include "u_spbase_edit.h"
#include "u_spbase_field_config.h"
#include "xlinklabel.h"
#include "xlsx_book.h"

namespace {

// Types text into a control key by key (any script).
void TypeText(QWidget* w, const QString& text) { TypeKeys(w, text, true); }

// An editor's input and caption of a slot.
QLineEdit* Input(QWidget* form, const QString& slot) { return Child<QLineEdit>(form, slot); }
// A caption label carries the name of its slot with lbl_ in front, so one slot name finds both the
// input and its caption.
QLabel* Caption(QWidget* form, const QString& slot) { return Child<QLabel>(form, "lbl_" + slot); }
QTableWidget* Grid(QWidget* form, const char* name) { return Child<QTableWidget>(form, name); }
TMyspButton* Button(QWidget* form, const char* name) { return Child<TMyspButton>(form, name); }

void Grab(QWidget* w, const QString& name) { GrabInto(QStringLiteral("stock_forms_png"), w, name); }

// Returns a copy of the first element with this name. Without a match the result is a null Json,
// and the typed get that the callers put behind it then throws instead of passing a comparison.
Json Item(const Json& list, const std::string& name) {
  for (const Json& e : list)
    if (e.value("name", "") == name) return e;
  return Json();
}

}  // namespace

// The functions share one service, one stock book and the global session, and Qt Test runs them in
// the order they are declared. Each sets billkind before it builds a form, because the forms
// choose their lists, columns and captions from it in the constructor. Results are then read twice
// where it matters: from the controls, and from the service through env.call. Some functions count
// on what earlier ones left behind, such as an empty company list, so moving one can break
// another.
class TestStockForms : public QObject {
  Q_OBJECT
  StockEnv env;
  // The configuration as the session held it right after login. It is the value init() puts back
  // into the session and the one that tests write back to the service after a save.
  Json defaults;

  // Asks the service for the configuration, so that a save is not judged by the session copy
  // alone. The service delivers fkuset as a string inside the JSON reply, which is why it is
  // parsed a second time. If the current book is not in the list the result is null.
  Json storedConfig() {
    const Json books = env.call({"s=Xzhangtao.getListload"});
    for (const Json& b : books["data"]["list"])
      if (toQ(b.value("fjzb", "")) == env.kufjzb) return Json::parse(b["fkuset"].get<std::string>());
    return Json();
  }
  // The empty xlike asks without a search text. Callers rely on new products standing at the end
  // of this list.
  Json productList() { return env.call({"s=Xspbase.getlist", "xlike=", "fjzb=" + env.kufjzb})["data"]["list"]; }
  // The kind is rk for suppliers and ck for customers; the two are separate lists within the same
  // book.
  Json companyList(const QString& kind) {
    return env.call({"s=Xcompany.getlist", "fjzb=" + env.kufjzb, "xlike=", "ftype=" + kind})["data"]["list"];
  }

 private Q_SLOTS:
  void initTestCase() {
    QString err;
    QVERIFY2(env.start(&err), qPrintable(err));
    defaults = sysmain->fkuset;
  }
  // Runs before each test function and resets the session only. The configuration stored by the
  // service is not touched here, so a test that saves one has to write the defaults back itself if
  // later tests need them.
  void init() {
    xhttp::ResetDuplicateMemory();
    sysmain->fkuset = defaults;
    sysmain->sauth = QStringList{"0", "1", "2", "4", "99"};
  }

  void fieldConfigSavesOnlyItsKind() {
    MessageLog log;
    billkind = "rk";
    TF_spbase_field_config dlg;
    QCOMPARE(dlg.windowTitle(), QString("字段标题配置"));
    QCOMPARE(Grid(&dlg, "grid_s")->rowCount(), int(defaults["stitles"].size()));
    QCOMPARE(Grid(&dlg, "grid_f")->rowCount(), int(defaults["rktitles"].size()));
    QCOMPARE(Grid(&dlg, "grid_f")->horizontalHeaderItem(1)->text(), QString("标题名称"));
    // Column 5 holds the slot name and column 6 the iskucun mark. Both are hidden from the user
    // but stay in the grid, because they have to move and be saved together with their row.
    QVERIFY(Grid(&dlg, "grid_f")->isColumnHidden(5));
    QVERIFY(Grid(&dlg, "grid_s")->isColumnHidden(6));
    // Locks: "数量" with its fixed caption; "单价" is locked only in the product grid.
    const int qty = 3, price = 4;
    QCOMPARE(TF_spbase_field_config::CellText(Grid(&dlg, "grid_s"), qty, 1), QString("数量"));
    QVERIFY(!dlg.isCellEditable(Grid(&dlg, "grid_s"), qty, 1));
    QVERIFY(!dlg.isCellEditable(Grid(&dlg, "grid_s"), price, 1));
    // In an ordinary row the title and the width can be edited, while column 0, the original
    // caption, cannot.
    QVERIFY(dlg.isCellEditable(Grid(&dlg, "grid_s"), 1, 1));
    QVERIFY(!dlg.isCellEditable(Grid(&dlg, "grid_s"), 1, 0));
    QVERIFY(dlg.isCellEditable(Grid(&dlg, "grid_s"), 1, 3));
    QVERIFY(!dlg.isCellEditable(Grid(&dlg, "grid_f"), 0, 1));  // 日期
    // The lock follows the text now in the cell and not the row: once 数量 has been replaced by code
    // with 件数, the same cell can be edited.
    TF_spbase_field_config::SetCellText(Grid(&dlg, "grid_s"), qty, 1, "件数");
    QVERIFY(dlg.isCellEditable(Grid(&dlg, "grid_s"), qty, 1));

    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    Grab(&dlg, "field_config");
    // Rows move with every cell, hidden ones included; the ends stay.
    Grid(&dlg, "grid_f")->setCurrentCell(0, 1);
    // The first row has nowhere to go, so the click must leave f1 in row 0.
    ClickButton(Button(&dlg, "fmove_up"));
    QCOMPARE(TF_spbase_field_config::CellText(Grid(&dlg, "grid_f"), 0, 5), QString("f1"));
    ClickButton(Button(&dlg, "fmove_down"));
    QCOMPARE(TF_spbase_field_config::CellText(Grid(&dlg, "grid_f"), 0, 5), QString("f2"));
    QCOMPARE(TF_spbase_field_config::CellText(Grid(&dlg, "grid_f"), 1, 5), QString("f1"));
    QCOMPARE(TF_spbase_field_config::CellText(Grid(&dlg, "grid_f"), 1, 0), QString("日期"));
    // The selection travels with the moved row. A second click would otherwise move f2, the row
    // that took its place.
    QCOMPARE(Grid(&dlg, "grid_f")->currentRow(), 1);
    QCOMPARE(dlg.rememberedRow(Grid(&dlg, "grid_f")), 1);
    Grid(&dlg, "grid_f")->setCurrentCell(Grid(&dlg, "grid_f")->rowCount() - 1, 1);
    const QString last =
        TF_spbase_field_config::CellText(Grid(&dlg, "grid_f"), Grid(&dlg, "grid_f")->rowCount() - 1, 5);
    ClickButton(Button(&dlg, "fmove_down"));
    QCOMPARE(TF_spbase_field_config::CellText(Grid(&dlg, "grid_f"), Grid(&dlg, "grid_f")->rowCount() - 1, 5), last);

    // Three equal titles, one empty one, a bad width and a total.
    TF_spbase_field_config::SetCellText(Grid(&dlg, "grid_f"), 4, 1, "联系");
    TF_spbase_field_config::SetCellText(Grid(&dlg, "grid_f"), 5, 1, "联系");
    TF_spbase_field_config::SetCellText(Grid(&dlg, "grid_f"), 6, 1, "联系");
    TF_spbase_field_config::SetCellText(Grid(&dlg, "grid_f"), 7, 1, "  ");
    // A width that is not a number is not refused. It is saved as 120, as checked on rk[7] below.
    TF_spbase_field_config::SetCellText(Grid(&dlg, "grid_f"), 7, 3, "宽");
    // Column 2 is the visible flag as a text, so this switches on the field in row 8.
    TF_spbase_field_config::SetCellText(Grid(&dlg, "grid_f"), 8, 2, "1");
    TF_spbase_field_config::SetCellText(Grid(&dlg, "grid_s"), 1, 1, "型号");

    // "No" to the empty-title question changes nothing.
    log.answer = false;
    ClickButton(Button(&dlg, "btn_ok"));
    QCOMPARE(log.shown.size(), 1);
    QCOMPARE(log.last(), QString("存在空的字段标题，系统将自动设置为默认名称，是否继续？"));
    // Titles may be made unique only after the question has been answered with yes. The second 联系
    // must therefore still be unchanged here, and so must the stored configuration.
    QCOMPARE(TF_spbase_field_config::CellText(Grid(&dlg, "grid_f"), 5, 1), QString("联系"));
    QCOMPARE(storedConfig(), defaults);

    log.answer = true;
    ClickButton(Button(&dlg, "btn_ok"));
    // The reply of the service arrives through the event loop, so the result has to be awaited.
    // The log is searched instead of reading its last entry, because the question is logged as
    // well.
    QTRY_VERIFY_WITH_TIMEOUT(log.texts().contains("设置成功，重新进入该账套生效"), 10000);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // The grid takes over the corrected titles too, so what the user sees agrees with what was
    // stored.
    QCOMPARE(TF_spbase_field_config::CellText(Grid(&dlg, "grid_f"), 5, 1), QString("联系2"));

    const Json stored = storedConfig();
    // After a save three copies have to agree: the one at the service, the parsed one in
    // sysmain->fkuset and the text in sysmain->kubook. A copy left behind would bring the old
    // titles back wherever it is read.
    QCOMPARE(stored, sysmain->fkuset);
    QCOMPARE(QString::fromStdString(sysmain->kubook["fkuset"].get<std::string>()), dumpJsonQ(stored));
    QCOMPARE(stored["cktitles"].dump(), defaults["cktitles"].dump());
    QCOMPARE(stored["tongjick"].dump(), defaults["tongjick"].dump());
    QCOMPARE(stored["tongjirk"].dump(), defaults["tongjirk"].dump());
    const Json& rk = stored["rktitles"];
    // The saved order is the row order of the grid, so f2, moved up above, now comes first.
    QCOMPARE(rk[0]["name"].get<std::string>(), std::string("f2"));
    QCOMPARE(rk[4]["title"].get<std::string>(), std::string("联系"));
    QCOMPARE(rk[5]["title"].get<std::string>(), std::string("联系2"));
    QCOMPARE(rk[6]["title"].get<std::string>(), std::string("联系3"));
    // The default title counts rows from 1: the blank title in row 7 becomes 字段8.
    QCOMPARE(rk[7]["title"].get<std::string>(), std::string("字段8"));
    QCOMPARE(rk[7]["width"].get<int>(), 120);
    QVERIFY(rk[8]["visible"].get<bool>());
    QVERIFY(!rk[0].contains("iskucun"));
    // The stock-on-hand mark travels through unchanged although not shown.
    QVERIFY(Item(stored["stitles"], "txt1")["iskucun"].get<bool>());
    QCOMPARE(Item(stored["stitles"], "txt2")["title"].get<std::string>(), std::string("型号"));
    QCOMPARE(Item(stored["stitles"], "txt4")["title"].get<std::string>(), std::string("件数"));
  }

  // A width out of range is named with its row and nothing else happens.
  void fieldConfigRefusesWidthOutOfRange() {
    MessageLog log;
    billkind = "ck";
    // Taken from the service and not from defaults, because the test before this one left its
    // changed inbound titles stored there.
    const Json before = storedConfig();
    TF_spbase_field_config dlg;
    dlg.show();
    TF_spbase_field_config::SetCellText(Grid(&dlg, "grid_f"), 2, 1, "  ");    // would ask first
    TF_spbase_field_config::SetCellText(Grid(&dlg, "grid_f"), 1, 1, "日期");  // would be renamed
    TF_spbase_field_config::SetCellText(Grid(&dlg, "grid_s"), 2, 3, "99999");
    ClickButton(Button(&dlg, "btn_ok"));
    // Exactly one message proves the order of the checks: the width is judged before the blank
    // title in row 2 of grid_f can raise its question. The row is counted from 1 for the user, so
    // index 2 is named as row 3.
    QCOMPARE(log.texts(), QStringList{"右侧商品字段第3行（单位）的列宽“99999”无效，请填写10到2000之间的整数。"});
    // The refused cell becomes the current one, so the user can correct it at once.
    QCOMPARE(Grid(&dlg, "grid_s")->currentRow(), 2);
    QCOMPARE(Grid(&dlg, "grid_s")->currentColumn(), 3);
    // The duplicate 日期 is still there, which shows that a refused save does not rename titles on
    // its way out.
    QCOMPARE(TF_spbase_field_config::CellText(Grid(&dlg, "grid_f"), 1, 1), QString("日期"));
    QVERIFY(dlg.isVisible());
    TF_spbase_field_config::SetCellText(Grid(&dlg, "grid_s"), 2, 3, " 300 ");
    TF_spbase_field_config::SetCellText(Grid(&dlg, "grid_f"), 3, 3, "0");
    log.clear();
    ClickButton(Button(&dlg, "btn_ok"));
    QCOMPARE(log.texts(), QStringList{"左侧表头字段第4行（单号）的列宽“0”无效，请填写10到2000之间的整数。"});
    // A request sent by mistake would need time to reach the service, so the comparison with the
    // stored configuration waits for a moment.
    QTest::qWait(200);
    QCOMPARE(storedConfig(), before);
    QCOMPARE(sysmain->fkuset, defaults);

    // Mended, the save goes through with the width given.
    TF_spbase_field_config::SetCellText(Grid(&dlg, "grid_f"), 3, 3, "2000");
    log.clear();
    // The blank title in row 2 of grid_f is still there, so this time the question does come and
    // needs a yes.
    log.answer = true;
    ClickButton(Button(&dlg, "btn_ok"));
    QTRY_VERIFY_WITH_TIMEOUT(log.texts().contains("设置成功，重新进入该账套生效"), 10000);
    const Json stored = storedConfig();
    QCOMPARE(Item(stored["stitles"], "txt3")["width"].get<int>(), 300);
    QCOMPARE(stored["cktitles"][3]["width"].get<int>(), 2000);
    // The defaults go back to the service, because init() restores only the session.
    env.call({"s=Xzhangtao.mobupdate", "fjzb=" + env.kufjzb, "ftype=fkuset", "mdata=" + dumpJsonQ(defaults)});
  }

  // The product editor and the pickers open on their owner, the company
  // editor and the field-title dialog on the screen; none at the top edge.
  void dialogsOpenCentred() {
    billkind = "ck";
    QWidget owner;
    owner.setGeometry(100, 120, 600, 500);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    const QRect work = owner.screen()->availableGeometry();
    struct Case {
      QDialog* dlg;
      bool onScreen;
    };
    // All five dialogs exist before the loop starts, as the list is built first. Each one is then
    // owned by the unique_ptr of its own round and deleted before the owner window, which is also
    // its parent.
    for (const Case& c : {Case{new TF_spbase_edit(&owner), false}, Case{new TfrmProductSelect(&owner), false},
                          Case{new Tf_company_select(&owner), false}, Case{new TF_company_edit(&owner), true},
                          Case{new TF_spbase_field_config(&owner), true}}) {
      std::unique_ptr<QDialog> d(c.dlg);
      QCOMPARE(d->findChild<TMyxTitle*>()->centresOnScreen(), c.onScreen);
      d->show();
      QVERIFY(QTest::qWaitForWindowExposed(d.get()));
      // The expected place is worked out from the size of the frame and not of the client area,
      // since pos() of a window includes the frame.
      const QPoint want = MyxCentredPos(d->frameGeometry().size(), c.onScreen ? work : owner.frameGeometry(), work);
      QVERIFY2(d->pos() == want, qPrintable(d->objectName()));
      d->hide();
    }
  }

  void checkboxTextsAndMissingLists() {
    // 1 is checked, 2 is partly checked, and other texts such as 0 or x count as unchecked.
    QCOMPARE(TF_spbase_field_config::CheckboxState("1"), Qt::Checked);
    QCOMPARE(TF_spbase_field_config::CheckboxState("2"), Qt::PartiallyChecked);
    QCOMPARE(TF_spbase_field_config::CheckboxState("0"), Qt::Unchecked);
    QCOMPARE(TF_spbase_field_config::CheckboxState("x"), Qt::Unchecked);
    QCOMPARE(TF_spbase_field_config::CheckboxText(Qt::PartiallyChecked), QString("2"));
    // A configuration without a header list: nothing is invented for it.
    MessageLog log;
    billkind = "ck";
    Json cfg = defaults;
    cfg.erase("cktitles");
    sysmain->fkuset = cfg;
    // Stored the same way: the service refuses a save that drops a list the
    // stored configuration has.
    env.sql(QStringLiteral("UPDATE books SET fkuset = ? WHERE fjzb = ?"), {dumpJsonQ(cfg), env.kufjzb});
    TF_spbase_field_config dlg;
    // With no cktitles in the session the header grid stays empty instead of being filled with
    // default fields.
    QCOMPARE(Grid(&dlg, "grid_f")->rowCount(), 0);
    dlg.show();
    ClickButton(Button(&dlg, "btn_ok"));
    QTRY_VERIFY_WITH_TIMEOUT(log.texts().contains("设置成功，重新进入该账套生效"), 10000);
    const Json stored = storedConfig();
    // The save has to leave the member out altogether. An empty cktitles array would look like a
    // list that somebody had cleared.
    QVERIFY(!stored.contains("cktitles"));
    QCOMPARE(stored["stitles"], defaults["stitles"]);
    // The stored lists go back for the next tests.
    env.call({"s=Xzhangtao.mobupdate", "fjzb=" + env.kufjzb, "ftype=fkuset", "mdata=" + dumpJsonQ(defaults)});
  }

  void stockDialogsByName() {
    RegisterStockPages();
    billkind = "rk";
    std::unique_ptr<QDialog> d(CreateDialogOfClass("Tf_company_select", nullptr, "预设"));
    auto* picker = qobject_cast<Tf_company_select*>(d.get());
    QVERIFY(picker);
    // The third argument of CreateDialogOfClass ends up in SearchText, which the picker uses when
    // it is shown.
    QCOMPARE(picker->SearchText, QString("预设"));
    for (const char* cls : {"TfrmProductSelect", "TF_spbase_field_config", "TF_spbase_edit", "TF_company_edit"}) {
      std::unique_ptr<QDialog> x(CreateDialogOfClass(cls, nullptr));
      // The pointer is tested first, so a class name that yields no dialog fails the check instead
      // of crashing in objectName().
      QVERIFY2(x && x->objectName() == cls, cls);
    }
  }

  void fieldConfigRefusalKeepsSession() {
    MessageLog log;
    billkind = "ck";
    // Kept because env is shared and init() does not put kufjzb back. Without the restore further
    // down every later test would work on a book that does not exist.
    const QString book = sysmain->kufjzb;
    sysmain->kufjzb = "nosuchbook";
    const Json before = sysmain->fkuset;
    {
      TF_spbase_field_config dlg;
      TF_spbase_field_config::SetCellText(Grid(&dlg, "grid_s"), 0, 1, "新名称");
      dlg.show();
      ClickButton(Button(&dlg, "btn_ok"));
      QTRY_VERIFY_WITH_TIMEOUT(!log.shown.isEmpty(), 10000);
      QVERIFY2(log.last().contains("账套"), qPrintable(log.last()));
      QVERIFY(dlg.isVisible());
      // The session may change only after the service has accepted the save, so a refusal leaves
      // it as it was and the dialog open.
      QCOMPARE(sysmain->fkuset, before);
    }
    sysmain->kufjzb.clear();
    log.clear();
    {
      TF_spbase_field_config dlg;
      dlg.show();
      ClickButton(Button(&dlg, "btn_ok"));
      // An empty book id is refused before anything is sent, so the message is there as soon as
      // the click returns and no waiting is needed.
      QCOMPARE(log.texts(), QStringList{"未找到当前库存账套，保存失败。"});
    }
    sysmain->kufjzb = book;
    sysmain->fkuset = Json();
    log.clear();
    {
      TF_spbase_field_config dlg;
      // A null configuration gives empty grids, and saving is refused on the spot. init() puts the
      // configuration back before the next test.
      QCOMPARE(Grid(&dlg, "grid_s")->rowCount(), 0);
      dlg.show();
      ClickButton(Button(&dlg, "btn_ok"));
      QCOMPARE(log.texts(), QStringList{"库存配置未初始化，保存失败。"});
    }
  }

  void productEditorLayout() {
    // All fourteen product inputs visible: nine in the first column.
    Json cfg = defaults;
    for (Json& it : cfg["stitles"]) it["visible"] = true;
    sysmain->fkuset = cfg;
    TF_spbase_edit ed;
    // Fourteen product slots plus the two prices, which come last.
    QCOMPARE(ed.placedFields().size(), 16);
    QCOMPARE(ed.placedFields().mid(14), QStringList({"rkprice", "ckprice"}));
    QCOMPARE(Input(&ed, "txt1")->pos(), QPoint(128, 21));
    QCOMPARE(Caption(&ed, "txt1")->pos(), QPoint(24, 24));
    // Rows are 50 pixels apart: index 8 is the ninth input and stands at y 21 + 400 = 421. Index 9
    // starts the second column at x 568, back at y 21.
    QCOMPARE(Input(&ed, ed.placedFields().at(8))->pos(), QPoint(128, 21 + 50 * 8));
    QCOMPARE(Input(&ed, ed.placedFields().at(9))->pos(), QPoint(568, 21));
    // ckprice has index 15, which is the seventh place in the second column (15 - 9 = 6), so y is
    // 21 + 300 = 321.
    QCOMPARE(Input(&ed, "ckprice")->pos(), QPoint(568, 21 + 50 * 6));
    QCOMPARE(Caption(&ed, "rkprice")->text(), QString("入库单价"));
    QCOMPARE(Caption(&ed, "txt1")->text(), QString("商品名称"));
    // txt4, the quantity, has no input here even though every slot was made visible above.
    QVERIFY(!ed.findChild<QLineEdit*>("txt4"));
    // Prices blank or spaces go as "0"; other inputs as typed.
    Input(&ed, "txt1")->setText(" 名 ");
    Input(&ed, "rkprice")->setText("  ");
    QCOMPARE(ed.BuildJdata()["txt1"].get<std::string>(), std::string(" 名 "));
    QCOMPARE(ed.BuildJdata()["rkprice"].get<std::string>(), std::string("0"));
    QCOMPARE(ed.BuildJdata()["ckprice"].get<std::string>(), std::string("0"));
    // One member for each placed field, so inputs left empty are sent as well.
    QCOMPARE(ed.BuildJdata().size(), size_t(16));
  }

  void productPickerRoundTrip() {
    MessageLog log;
    billkind = "rk";
    TfrmProductSelect picker;
    // Inbound: the inbound price column; never the note slots.
    QVERIFY(Child<DataGrid>(&picker, "gridProducts")->findColumn("rkprice") >= 0);
    QCOMPARE(Child<DataGrid>(&picker, "gridProducts")->findColumn("ckprice"), -1);
    QCOMPARE(Child<DataGrid>(&picker, "gridProducts")
                 ->gridColumn(Child<DataGrid>(&picker, "gridProducts")->columnCount() - 1)
                 .title,
             QString("入库单价"));
    // Quantity and amount, txt4 and txt6, have no column in the picker either.
    QCOMPARE(Child<DataGrid>(&picker, "gridProducts")->findColumn("txt4"), -1);
    QCOMPARE(Child<DataGrid>(&picker, "gridProducts")->findColumn("txt6"), -1);
    // A search text that matches nothing gives an empty list, which the next checks on selecting
    // and editing need.
    Child<QLineEdit>(&picker, "edtSearch")->setText("无此商品");
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QTest::qWait(300);
    QCOMPARE(picker.products()->recordCount(), 0);
    ClickButton(Child<TMyspButton>(&picker, "btnSelect"));
    QCOMPARE(log.last(), QString("请先选择一个商品"));
    // Entries of the 更多 list are counted from 0: 1 is edit, 2 delete, 3 export and 4 import.
    ChooseFromList(Child<TMyspButton>(&picker, "btn_more"), 1);
    QCOMPARE(log.last(), QString("请先选择要编辑的商品记录！"));

    // Add through the clickable label and the editor.
    xhttp::ResetDuplicateMemory();
    // The handler has to be in place before the click, because the click opens the editor modally
    // and returns only when the editor has closed.
    OnModal<TF_spbase_edit>([](TF_spbase_edit* ed) {
      QCOMPARE(ed->windowTitle(), QString("添加商品"));
      TypeText(Input(ed, "txt1"), "表单螺丝");
      TypeText(Input(ed, "txt2"), "M5");
      TypeText(Input(ed, "rkprice"), "1.25");
      Grab(ed, "product_edit");
      ClickButton(Button(ed, "btn_ok"));
    });
    QTest::mouseClick(Child<TLinkLabel>(&picker, "lab_spadd"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(log.texts().contains("商品添加成功！"), 10000);
    QVERIFY(log.texts().contains("添加成功!"));
    Json list = productList();
    // The new product is the last one in the list. Its ckprice was never typed and so arrives as
    // 0.
    const Json added = list.back();
    QCOMPARE(added["txt1"].get<std::string>(), std::string("表单螺丝"));
    QCOMPARE(added["rkprice"].get<std::string>(), std::string("1.25"));
    QCOMPARE(added["ckprice"].get<std::string>(), std::string("0"));
    // The reload after adding runs without the search text.
    QTRY_VERIFY_WITH_TIMEOUT(picker.products()->recordCount() >= 1, 10000);
    QCOMPARE(Child<QLineEdit>(&picker, "edtSearch")->text(), QString("无此商品"));
    Grab(&picker, "product_select");

    // A hidden field goes back with the value loaded.
    const QString id = QString::number(added["id"].get<qint64>());
    // txt9 has an input that is not shown and txt18 has none at all, so the two values must
    // survive the edit by different routes. They are written straight to the database because the
    // editor offers no way to type them.
    env.sql("UPDATE spbase SET txt9 = '隐藏值', txt18 = '无输入' WHERE id = ?", {id.toLongLong()});
    picker.products()->setRecNo(picker.products()->recordCount() - 1);
    xhttp::ResetDuplicateMemory();
    OnModal<TF_spbase_edit>([](TF_spbase_edit* ed) {
      QCOMPARE(ed->windowTitle(), QString("编辑商品"));
      // The record loads after the editor has opened. Typing before it has arrived would be
      // overwritten by the loaded values.
      QTRY_COMPARE_WITH_TIMEOUT(Input(ed, "txt1")->text(), QString("表单螺丝"), 10000);
      // isVisibleTo asks about the input relative to its panel, so the answer does not depend on
      // whether the whole window is shown.
      QVERIFY(!Input(ed, "txt9")->isVisibleTo(Child<QWidget>(ed, "pnl_edit")));
      QCOMPARE(Input(ed, "txt9")->text(), QString("隐藏值"));
      Input(ed, "txt1")->setText("表单螺丝改");
      ClickButton(Button(ed, "btn_ok"));
    });
    ChooseFromList(Child<TMyspButton>(&picker, "btn_more"), 1);
    QTRY_VERIFY_WITH_TIMEOUT(log.texts().contains("商品修改成功！"), 10000);
    Json item = env.call({"s=Xspbase.getitem", "id=" + id, "fjzb=" + env.kufjzb})["data"]["item"];
    QCOMPARE(item["txt1"].get<std::string>(), std::string("表单螺丝改"));
    QCOMPARE(item["txt9"].get<std::string>(), std::string("隐藏值"));
    QCOMPARE(item["txt18"].get<std::string>(), std::string("无输入"));

    // Choosing hands over the current record.
    QTRY_COMPARE_WITH_TIMEOUT(picker.products()->text(picker.products()->recordCount() - 1, "txt1"),
                              QString("表单螺丝改"), 10000);
    // The list was loaded again after the edit, so the row is chosen anew before it is handed
    // over.
    picker.products()->setRecNo(picker.products()->recordCount() - 1);
    ClickButton(Child<TMyspButton>(&picker, "btnSelect"));
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    // The picker passes on its choice through the current row of its dataset, which therefore has
    // to remain readable after the dialog has closed.
    QCOMPARE(picker.products()->text(picker.products()->recNo(), "txt1"), QString("表单螺丝改"));

    // Rights, then the delete with its question (on the list showing the
    // product again).
    Child<QLineEdit>(&picker, "edtSearch")->setText("表单螺丝改");
    xhttp::ResetDuplicateMemory();
    picker.show();
    // Waits for the pending requests as well as for the single row. A reply still on its way could
    // otherwise replace the list after the row has been chosen.
    QTRY_VERIFY_WITH_TIMEOUT(xhttp::PendingRequests() == 0 && picker.products()->recordCount() == 1, 10000);
    picker.products()->setRecNo(0);
    sysmain->sauth = QStringList{"0"};
    log.clear();
    ChooseFromList(Child<TMyspButton>(&picker, "btn_more"), 1);
    ChooseFromList(Child<TMyspButton>(&picker, "btn_more"), 2);
    // Two messages and nothing else: without the rights neither the editor nor the delete question
    // appears.
    QCOMPARE(log.texts(), QStringList({"你没有【修改权限】，请联系您的管理员分配权限。",
                                       "你没有【删除权限】，请联系您的管理员分配权限。"}));
    ChooseFromList(Child<TMyspButton>(&picker, "btn_more"), 4);
    QCOMPARE(log.last(), QString("你没有【导入权限】，请联系您的管理员分配权限。"));
    sysmain->sauth = QStringList{"0", "1", "2", "4", "99"};
    log.clear();
    log.answer = false;
    ChooseFromList(Child<TMyspButton>(&picker, "btn_more"), 2);
    // Answering no ends the delete after the question. The yes further down then runs the same
    // entry to its end.
    QCOMPARE(log.texts(), QStringList{"确定要删除选中的商品记录吗？"});
    QCOMPARE(log.shown.last().title, QString("确认删除"));
    log.answer = true;
    xhttp::ResetDuplicateMemory();
    ChooseFromList(Child<TMyspButton>(&picker, "btn_more"), 2);
    QTRY_VERIFY_WITH_TIMEOUT(log.texts().contains("商品删除成功！"), 10000);
    // Any code but 200 passes: the product must be gone, however the service words its answer.
    QCOMPARE(CodeOf(env.call({"s=Xspbase.getitem", "id=" + id, "fjzb=" + env.kufjzb})).toStdString() == "200", false);
  }

  // Editors whose load fails close with Cancel and never save.
  void editorLoadFailures() {
    MessageLog log;
    billkind = "ck";
    {
      TF_spbase_edit ed;
      // Mode 1 edits an existing record. Mode and id are set before show(), and no record has this
      // id, so loading must fail.
      ed.OpenMode = 1;
      ed.RecordId = "999999";
      ed.show();
      // The editor closes itself once the failed reply arrives; nothing here clicks a button.
      QTRY_VERIFY_WITH_TIMEOUT(!ed.isVisible(), 10000);
      QCOMPARE(ed.result(), int(QDialog::Rejected));
      QVERIFY(log.last().contains("不存在"));
    }
    log.clear();
    {
      TF_company_edit ed;
      ed.OpenMode = 1;
      ed.RecordId = "999999";
      ed.show();
      // Saving before the record arrived sends nothing.
      ClickButton(Button(&ed, "btn_ok"));
      QTRY_VERIFY_WITH_TIMEOUT(!ed.isVisible(), 10000);
      QCOMPARE(ed.result(), int(QDialog::Rejected));
      QVERIFY2(log.last().startsWith("加载记录失败："), qPrintable(log.last()));
      // Only the loading failure was reported. The early click on btn_ok has therefore produced
      // neither a message of its own nor a save.
      QCOMPARE(log.shown.size(), 1);
    }
  }

  void companyEditorLayout() {
    billkind = "ck";
    Json cfg = defaults;
    for (Json& it : cfg["cktitles"]) {
      // The flags are set against the rule on purpose: date f1 and amount f3 are switched on and
      // name f2 is switched off. The editor must still place f2 first and leave out the other two.
      if (it["name"] == "f2" || it["name"] == "f1" || it["name"] == "f3") it["visible"] = it["name"] != "f2";
    }
    sysmain->fkuset = cfg;
    TF_company_edit ed;
    QCOMPARE(ed.placedFields().first(), QString("f2"));
    QVERIFY(!ed.placedFields().contains("f1"));
    QVERIFY(!ed.placedFields().contains("f3"));
    QVERIFY(!ed.placedFields().contains("f6"));  // hidden by default
    QCOMPARE(Caption(&ed, "f2")->text(), QString("客户名称"));
    Input(&ed, "f6")->setText("不发送");
    Input(&ed, "f2")->setText(" 甲 ");
    const Json j = ed.BuildJdata();
    // The input for f6 exists and holds a text, but a field that is not placed stays out of the
    // data to be sent. The text of f2 goes out with its blanks untouched.
    QVERIFY(!j.contains("f6"));
    QCOMPARE(j["f2"].get<std::string>(), std::string(" 甲 "));
    QCOMPARE(QString::fromStdString(j.begin().key()), QString("f2"));
  }

  void companyPickerAndEditor() {
    MessageLog log;
    billkind = "rk";
    {
      Tf_company_select picker;
      // The same class serves both kinds: rk makes it a picker of suppliers, ck one of customers.
      QCOMPARE(picker.windowTitle(), QString("选择供应商"));
      QCOMPARE(Child<DataGrid>(&picker, "gridCompanies")
                   ->gridColumn(Child<DataGrid>(&picker, "gridCompanies")->findColumn("f2"))
                   .title,
               QString("供应商名称"));
      // f1 and f28 get no column in the picker, not even a hidden one.
      QCOMPARE(Child<DataGrid>(&picker, "gridCompanies")->findColumn("f1"), -1);
      QCOMPARE(Child<DataGrid>(&picker, "gridCompanies")->findColumn("f28"), -1);
      picker.show();
      QTest::qWait(300);
      // An empty list: edit and delete do nothing, export says so.
      ChooseFromList(Child<TMyspButton>(&picker, "btn_more"), 1);
      ChooseFromList(Child<TMyspButton>(&picker, "btn_more"), 2);
      // With no current row, edit and delete end without a message, whereas export explains
      // itself. That is why the log is checked between the two.
      QVERIFY(log.shown.isEmpty());
      ChooseFromList(Child<TMyspButton>(&picker, "btn_more"), 3);
      QCOMPARE(log.texts(), QStringList{"没有数据可以导出！"});

      xhttp::ResetDuplicateMemory();
      OnModal<TF_company_edit>([](TF_company_edit* ed) {
        QCOMPARE(ed->windowTitle(), QString("添加公司"));
        TypeText(Input(ed, "f2"), "表单供应商");
        TypeText(Input(ed, "f5"), "王五");
        Grab(ed, "company_edit");
        ClickButton(Button(ed, "btn_ok"));
      });
      QTest::mouseClick(Child<TLinkLabel>(&picker, "Label1"), Qt::LeftButton);
      QTRY_VERIFY_WITH_TIMEOUT(log.texts().contains("添加成功！"), 10000);
      QTRY_VERIFY_WITH_TIMEOUT(picker.companies()->recordCount() == 1, 10000);
      Grab(&picker, "company_select");
    }
    const Json rk = companyList("rk");
    QCOMPARE(rk.size(), size_t(1));
    QCOMPARE(rk[0]["f2"].get<std::string>(), std::string("表单供应商"));
    // A company added while billkind is rk must not turn up among the customers.
    QCOMPARE(companyList("ck").size(), size_t(0));
    // The id of a company is text in the reply, while the id of a product is a number. Reading it
    // with the wrong type would throw.
    const QString id = toQ(rk[0]["id"].get<std::string>());
    // f27 and f6 are set in the database so the edit below can show that fields the user does not
    // see keep their values.
    env.sql("UPDATE company SET f27 = '保留', f6 = '隐藏' WHERE id = ?", {id.toLongLong()});

    // A preset search text is in the box and in the first request.
    log.clear();
    xhttp::ResetDuplicateMemory();
    Tf_company_select picker;
    // Has to be set before show(), which copies it into the search box and sends the first request
    // with it.
    picker.SearchText = "表单";
    picker.show();
    QCOMPARE(Child<QLineEdit>(&picker, "edtSearch")->text(), QString("表单"));
    QTRY_VERIFY_WITH_TIMEOUT(picker.companies()->recordCount() == 1, 10000);
    xhttp::ResetDuplicateMemory();
    OnModal<TF_company_edit>([](TF_company_edit* ed) {
      QCOMPARE(ed->windowTitle(), QString("编辑公司"));
      QTRY_COMPARE_WITH_TIMEOUT(Input(ed, "f2")->text(), QString("表单供应商"), 10000);
      QCOMPARE(Input(ed, "f6")->text(), QString("隐藏"));
      Input(ed, "f5")->setText("赵六");
      ClickButton(Button(ed, "btn_ok"));
    });
    ChooseFromList(Child<TMyspButton>(&picker, "btn_more"), 1);
    QTRY_VERIFY_WITH_TIMEOUT(log.texts().contains("修改成功！"), 10000);
    const Json item = env.call({"s=Xcompany.getitem", "id=" + id, "fjzb=" + env.kufjzb})["data"]["item"];
    QCOMPARE(item["f5"].get<std::string>(), std::string("赵六"));
    // The editor has shown no f6 input, yet the stored value must still be there after the save.
    QCOMPARE(item["f6"].get<std::string>(), std::string("隐藏"));
    QCOMPARE(item["f27"].get<std::string>(), std::string("保留"));

    // Choosing gives id and name; a company without a name cannot be chosen.
    QTRY_VERIFY_WITH_TIMEOUT(picker.companies()->recordCount() == 1, 10000);
    ClickButton(Child<TMyspButton>(&picker, "btnSelect"));
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    // On acceptance the picker leaves the id and the name in these two members, so the caller need
    // not read the dataset.
    QCOMPARE(picker.SelectedId, id);
    QCOMPARE(picker.SelectedName, QString("表单供应商"));
    picker.show();
    // Blanks the name in the picker's own dataset only; the company at the service keeps it.
    // Choosing the row must now fail and leave the picker open.
    picker.companies()->setText(0, picker.companies()->fieldIndex("f2"), "");
    log.clear();
    ClickButton(Child<TMyspButton>(&picker, "btnSelect"));
    QCOMPARE(log.texts(), QStringList{"无法获取供应商名称名称"});
    QVERIFY(picker.isVisible());

    // Delete with the question.
    log.clear();
    xhttp::ResetDuplicateMemory();
    ChooseFromList(Child<TMyspButton>(&picker, "btn_more"), 2);
    QCOMPARE(log.shown.first().text, QString("确定要删除 \"该信息\" 吗？"));
    QTRY_VERIFY_WITH_TIMEOUT(log.texts().contains("删除成功！"), 10000);
    QCOMPARE(companyList("rk").size(), size_t(0));
  }

  void productPickerColumnsAndChoice() {
    MessageLog log;
    // Only inbound bills use the inbound price. Both ck and jzb get ckprice as the last column,
    // 150 wide.
    for (const QString kind : {QStringLiteral("ck"), QStringLiteral("jzb")}) {
      billkind = kind;
      TfrmProductSelect picker;
      QCOMPARE(Child<DataGrid>(&picker, "gridProducts")
                   ->gridColumn(Child<DataGrid>(&picker, "gridProducts")->columnCount() - 1)
                   .fieldName,
               QString("ckprice"));
      QCOMPARE(Child<DataGrid>(&picker, "gridProducts")
                   ->gridColumn(Child<DataGrid>(&picker, "gridProducts")->columnCount() - 1)
                   .title,
               QString("出库单价"));
      QCOMPARE(Child<DataGrid>(&picker, "gridProducts")
                   ->gridColumn(Child<DataGrid>(&picker, "gridProducts")->columnCount() - 1)
                   .width,
               150);
    }
    // A hidden name column still shows; without a "txt1" item nothing can be chosen.
    Json cfg = defaults;
    // Item 0 is txt1, the product name. Its column must stay visible even when the configuration
    // hides it, while the hidden txt8 stays hidden.
    cfg["stitles"][0]["visible"] = false;
    sysmain->fkuset = cfg;
    {
      TfrmProductSelect picker;
      QVERIFY(Child<DataGrid>(&picker, "gridProducts")
                  ->isColumnVisible(Child<DataGrid>(&picker, "gridProducts")->findColumn("txt1")));
      QVERIFY(!Child<DataGrid>(&picker, "gridProducts")
                   ->isColumnVisible(Child<DataGrid>(&picker, "gridProducts")->findColumn("txt8")));
    }
    // Now the item is removed altogether, and only in the session. The picker can still list
    // products but has no name field to choose by.
    cfg["stitles"].erase(0);
    sysmain->fkuset = cfg;
    // Makes sure that the list is not empty. Otherwise the click would stop at the message about
    // selecting a product first, and the missing name would not be reached.
    env.call({"s=Xspbase.insert", "fjzb=" + env.kufjzb, "jdata={\"txt1\":\"有名字\"}"});
    xhttp::ResetDuplicateMemory();
    TfrmProductSelect picker;
    picker.show();
    QTRY_VERIFY_WITH_TIMEOUT(picker.products()->recordCount() > 0, 10000);
    ClickButton(Child<TMyspButton>(&picker, "btnSelect"));
    QCOMPARE(log.last(), QString("无法获取商品名称"));
    QVERIFY(picker.isVisible());

    // The "更多" list opens and runs the chosen entry (the fourth: export).
    log.clear();
    // An empty file name stands for a cancelled file dialog, so the export gets as far as asking
    // for a file and writes nothing.
    log.file.clear();
    ChooseFromList(Child<TMyspButton>(&picker, "btn_more"), 3);
    QTRY_COMPARE_WITH_TIMEOUT(log.fileCaptions.size(), 1, 5000);
    QCOMPARE(log.fileCaptions.first(), QString("表格另存为"));
  }

  // Enter in the search box runs the search and leaves the picker open.
  void enterInSearchBoxSearches() {
    MessageLog log;
    billkind = "ck";
    env.call({"s=Xspbase.insert", "fjzb=" + env.kufjzb, "jdata={\"txt1\":\"回车检索件\"}"});
    env.call({"s=Xcompany.insert", "fjzb=" + env.kufjzb, "ftype=ck", "jdata={\"f2\":\"回车检索客户\"}"});
    // Enter in a QDialog can also press its default button, which here would choose a row. Each
    // search therefore checks that the picker is still visible and that no result has been set. A
    // dataset that is not active counts as 0 rows.
    auto search = [](StockBasePicker* picker, JsonDataSet* ds, const QString& text, int want) {
      Child<QLineEdit>(picker, "edtSearch")->setText(text);
      xhttp::ResetDuplicateMemory();
      QTest::keyClick(Child<QLineEdit>(picker, "edtSearch"), Qt::Key_Return);
      QTRY_COMPARE_WITH_TIMEOUT(ds->isActive() ? ds->recordCount() : 0, want, 10000);
      QVERIFY(picker->isVisible());
      QCOMPARE(picker->result(), 0);
    };
    {
      TfrmProductSelect picker;
      picker.show();
      // The first load has to be over before a search starts, or its late reply could replace the
      // search result.
      QTRY_VERIFY_WITH_TIMEOUT(picker.products()->recordCount() > 0, 10000);
      // First 0 rows, then 1: the count has to change twice, which shows that each Enter sent a
      // request of its own.
      search(&picker, picker.products(), "无此商品", 0);
      search(&picker, picker.products(), "回车检索件", 1);
      QCOMPARE(picker.products()->text(0, "txt1"), QString("回车检索件"));
    }
    {
      Tf_company_select picker;
      picker.show();
      QTRY_VERIFY_WITH_TIMEOUT(picker.companies()->recordCount() > 0, 10000);
      search(&picker, picker.companies(), "无此客户", 0);
      search(&picker, picker.companies(), "回车检索客户", 1);
    }
    QVERIFY(log.shown.isEmpty());
    // The customer list stays as the later tests expect it.
    for (const Json& c : companyList("ck"))
      env.call({"s=Xcompany.delete", "id=" + toQ(c["id"].get<std::string>()), "fjzb=" + env.kufjzb});
    // excelImportOfCompanies expects exactly its own two customers, so none may be left over from
    // here.
    QCOMPARE(companyList("ck").size(), size_t(0));
  }

  void productImportThroughThePicker() {
    MessageLog log;
    billkind = "ck";
    QTemporaryDir dir;
    // Writes the given rows as text cells into a new workbook and returns its path. Row 0 is the
    // title row the import matches against.
    auto book = [&](const QString& name, const std::vector<QStringList>& rows) {
      XlsxWriter w;
      QString err;
      const QString path = dir.filePath(name);
      w.open(path, "Sheet1", &err);
      for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[size_t(r)].size(); ++c) w.writeText(r, c, rows[size_t(r)].at(c));
      w.commit(&err);
      return path;
    };
    TfrmProductSelect picker;
    picker.show();
    // Runs one import through the label: the log answers the file question with this path, and the
    // handler starts the import from the confirmation.
    auto run = [&](const QString& path) {
      log.clear();
      log.file = path;
      xhttp::ResetDuplicateMemory();
      OnModal<QDialog>([](QDialog* confirm) {
        QCOMPARE(confirm->windowTitle(), QString("导入商品资料"));
        ClickButton(confirm->findChild<QPushButton*>("btn_start"));
      });
      QTest::mouseClick(Child<TLinkLabel>(&picker, "Lab_spimp"), Qt::LeftButton);
    };
    // Neither title belongs to a product field, so the import stops at the title row and never
    // looks at the data.
    run(book("none.xlsx", {{"颜色", "重量"}, {"红", "1"}}));
    QCOMPARE(log.last(), QString("未找到匹配的字段，请检查Excel文件的标题行！\r\n支持的字段包括：商品名称、规格、单位、"
                                 "进货价、成本价、出库价等"));
    // Row 1 has a price but no name and is counted as skipped. Row 2 has a name, but its first
    // cell is blank, so it is passed over without being counted. The message therefore speaks of 1
    // row and not of 2.
    run(book("skipped.xlsx", {{"出库单价", "商品名称"}, {"5", ""}, {"", "不计"}}));
    QCOMPARE(log.last(), QString("没有找到有效的数据行！\r\n跳过了 1 行数据（商品名称为空或缺失）"));
    run(dir.filePath("gone.xlsx"));
    QCOMPARE(log.last(), QString("文件不存在：") + dir.filePath("gone.xlsx"));
    // Earlier tests leave products behind, so the import is measured against the count before it,
    // and that count is also the index of the first new product.
    const size_t before = productList().size();
    run(book("good.xlsx", {{"商品名称", "规格", "入库单价"}, {"导入件", "A1", "3"}, {"", "x"}, {"导入件2", "", ""}}));
    QTRY_VERIFY_WITH_TIMEOUT(!log.shown.isEmpty(), 10000);
    QCOMPARE(log.last(), QString("Excel导入完成！\r\n成功导入：2 条记录"));
    const Json list = productList();
    QCOMPARE(list.size(), before + 2);
    QCOMPARE(list[before]["rkprice"].get<std::string>(), std::string("3"));
    // The workbook has no column for the outbound price, and the second product has an empty
    // inbound one. Both are stored as 0.
    QCOMPARE(list[before]["ckprice"].get<std::string>(), std::string("0"));
    QCOMPARE(list[before + 1]["rkprice"].get<std::string>(), std::string("0"));
    // Cancelling the confirmation sends nothing.
    log.clear();
    log.file = dir.filePath("good.xlsx");
    OnModal<QDialog>([](QDialog* confirm) { ClickButton(confirm->findChild<QPushButton*>("btn_cancel")); });
    ChooseFromList(Child<TMyspButton>(&picker, "btn_more"), 4);
    // Gives a request sent by mistake time to arrive before the list is counted again.
    QTest::qWait(200);
    QVERIFY(log.shown.isEmpty());
    QCOMPARE(productList().size(), before + 2);
  }

  // The confirmation keeps its size for a short path and grows with a long
  // one; every line stays above the buttons and inside the window.
  void importConfirmFitsItsText_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("grows");
    QTest::newRow("short") << "/tmp/商品.xlsx" << false;
    QTest::newRow("long")
        << QString(
               "/home/用户/文档/年度资料/仓库/商品资料/2026年十二月盘点后需要重新导入的全部商品明细表/"
               "第二批补充的商品资料与价格调整记录.xlsx")
        << true;
    // A name of 97 characters without a space or slash offers no ordinary place to break the line,
    // so wrapping alone cannot make it fit.
    QTest::newRow("unbroken") << QString("C:") + QString(90, QChar('x')) + ".xlsx" << true;
  }
  void importConfirmFitsItsText() {
    QFETCH(QString, path);
    QFETCH(bool, grows);
    MessageLog log;
    billkind = "ck";
    log.file = path;
    TfrmProductSelect picker;
    // The measurements are carried out of the handler and judged afterwards. A failing check
    // inside it would return before the click on cancel and leave the dialog open.
    QSize shown;
    bool fits = false;
    QString text;
    OnModal<QDialog>([&](QDialog* confirm) {
      auto* label = confirm->findChild<QLabel*>("lab_info");
      auto* ok = confirm->findChild<QPushButton*>("btn_start");
      auto* cancel = confirm->findChild<QPushButton*>("btn_cancel");
      shown = confirm->size();
      text = label->text();
      const QRect r = label->geometry();
      // heightForWidth gives the height the wrapped text needs at the label's present width, so a
      // smaller label would cut lines off. The other terms keep the label above the buttons, and
      // label and buttons inside the window.
      fits = r.height() >= label->heightForWidth(r.width()) && r.bottom() < ok->geometry().top() &&
             r.right() < confirm->width() && ok->geometry().bottom() < confirm->height() &&
             cancel->geometry().right() < confirm->width();
      Grab(confirm, QString("import_confirm_") + QTest::currentDataTag());
      ClickButton(cancel);
    });
    ChooseFromList(Child<TMyspButton>(&picker, "btn_more"), 4);
    QTRY_VERIFY_WITH_TIMEOUT(shown.isValid(), 5000);
    QVERIFY(text.endsWith("支持的字段包括：商品名称、规格、单位、进货价、成本价、出库价等"));
    QVERIFY(text.contains(path));
    QVERIFY(fits);
    QCOMPARE(shown == QSize(400, 200), !grows);
    // The dialog may grow from 400 x 200 but must not shrink in either direction.
    QVERIFY(shown.width() >= 400 && shown.height() >= 200);
    QVERIFY(log.shown.isEmpty());
  }

  void excelImportOfCompanies() {
    MessageLog log;
    billkind = "ck";
    QTemporaryDir dir;
    const QString path = dir.filePath("客户.xlsx");
    XlsxWriter w;
    QString err;
    QVERIFY(w.open(path, "客户", &err));
    w.writeText(0, 0, "客户名称");
    w.writeText(0, 1, "电话");
    // Titles are matched by caption or by slot name: 电话 ends up in f7, and f9 names its slot
    // directly.
    w.writeText(0, 2, "f9");
    w.writeText(1, 0, "导入客户甲");
    w.writeText(1, 1, "010-1");
    w.writeText(1, 2, "北京");
    w.writeText(2, 1, "无名");  // blank first cell: passed over
    w.writeText(3, 0, "导入客户乙");
    QVERIFY(w.commit(&err));
    log.file = path;
    Tf_company_select picker;
    picker.show();
    QTest::qWait(200);
    xhttp::ResetDuplicateMemory();
    OnModal<QDialog>([](QDialog* confirm) {
      QCOMPARE(confirm->windowTitle(), QString("导入公司资料"));
      QVERIFY(
          confirm->findChild<QLabel*>("lab_info")->text().contains("支持的字段包括：公司名称、联系人、电话、地址等"));
      Grab(confirm, "import_confirm");
      ClickButton(confirm->findChild<QPushButton*>("btn_start"));
    });
    ChooseFromList(Child<TMyspButton>(&picker, "btn_more"), 4);
    QCOMPARE(log.fileCaptions, QStringList{"请选择要导入的Excel文件"});
    QTRY_VERIFY_WITH_TIMEOUT(!log.shown.isEmpty(), 10000);
    // Three data rows, of which the one with the blank first cell does not count, leave 2.
    QCOMPARE(log.last(), QString("Excel导入完成！\r\n成功导入：2 条记录"));
    const Json ck = companyList("ck");
    QCOMPARE(ck.size(), size_t(2));
    QCOMPARE(ck[0]["f7"].get<std::string>(), std::string("010-1"));
    QCOMPARE(ck[0]["f9"].get<std::string>(), std::string("北京"));
    // The open picker has to reload after the import, so the new customers can be chosen without
    // searching again.
    QTRY_VERIFY_WITH_TIMEOUT(picker.companies()->recordCount() == 2, 10000);

    // Export of the list writes a workbook and then says so.
    log.clear();
    log.file = dir.filePath("out.xlsx");
    ChooseFromList(Child<TMyspButton>(&picker, "btn_more"), 3);
    QCOMPARE(log.last(), QString("公司资料导出成功！"));
    XlsxSheet sheet;
    // The workbook is read back from disk, so the success message alone does not count. Row 0
    // carries the column titles and row 1 the first customer.
    QVERIFY(ReadXlsxFirstSheet(log.file, sheet, &err));
    QCOMPARE(sheet.text(0, 0), QString("客户名称"));
    QCOMPARE(sheet.text(1, 0), QString("导入客户甲"));
    // A cancelled export tells no success.
    log.clear();
    log.file.clear();
    ChooseFromList(Child<TMyspButton>(&picker, "btn_more"), 3);
    QVERIFY(!log.texts().contains("公司资料导出成功！"));
  }
};

QTEST_MAIN(TestStockForms)
#include "tst_stock_forms.moc"
