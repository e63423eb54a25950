// The preview window, the print dialog and printing through the backends:
// status texts, zoom and frame sizes, copy and save, the recorded print
// job (range, odd/even, copies, scale, failures), direct print, the
// dialog's choices, the scheme reload, and a real PDF read back.
#include "engine.h"
#include "frm_preview.h"
#include "frm_print.h"
#include "print_backend.h"
#include "print_job.h"
#include "pdf_text.h"
#include "render_fixture.h"
#include "template_json.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QScrollArea>
#include <QtTest>

#include "child.h"
using namespace fx;

namespace {

// Filled through g_hooks. The tests compare the whole list, so a missing, doubled or stray message
// fails them, and a test with several stages clears it in between.
QStringList g_messages;
QStringList g_windows;
// What a test does inside a modal dialog, such as ticking a button and pressing Ok. While it is
// empty, the dialog is only recorded and comes back cancelled.
std::function<void(QDialog*)> g_onModal;

// Stands in for the user: message texts are collected and dialogs are answered at once, so no test
// waits for input.
QuorbinTestHooks g_hooks{[](const QString& text, const QString&) { g_messages << text; },
                         [](QDialog* d) {
                           g_windows << d->objectName();
                           if (g_onModal) g_onModal(d);
                           // Read after g_onModal has run, so a click on BtnOk counts. An
                           // untouched QDialog still has its initial result, Rejected.
                           return d->result();
                         }};

// A scene of pages pages: one text item per page with its record.
std::unique_ptr<TprintScene> PagedScene(int pages) {
  auto s = Scene(false);
  // The number of records decides the number of pages: PagedScene(3) registers 第1条 to 第3条 and the
  // preview counts three pages. The scene needs this grid to stay in the registry while it is
  // drawn.
  AddGrid("主表", {"n"}, pages, [](int, int row) { return QStringLiteral("第%1条").arg(row); });
  TptText* t = AddText(*s, "", 93, 93, 300, 60);
  t->SetTextSource(tsData);
  t->Grid = "主表";
  t->Field = "n";
  t->DisplayMode = 1;
  auto* big = AddText(*s, "%p", 93, 300, 300, 200);
  // The size is changed on a local copy, so the item takes it over only through SetFont.
  TFont f = big->Font();
  f.Size = 72;
  big->SetFont(f);
  return s;
}

// The expected picture of a page, drawn directly with TPageRenderer and not through the preview or
// a backend. 793 x 1122 is A4 at 96 dpi with the fraction cut: 210 / 25.4 * 96 = 793.7 and 297 /
// 25.4 * 96 = 1122.5. It can equal a recorded page only at 96 dpi and 100 %.
QImage Reference(TprintScene& s, int page, int pageCount) {
  TPageRenderer r;
  r.Bind(s);
  r.PageCount = pageCount;
  QImage img = Page(793, 1122);
  QPainter p(&img);
  // The rows are prepared for this very page before it is drawn.
  r.PrepareRows(s, page);
  r.DrawPage(s, p, 1.0, page, {0, 0, 793, 1122});
  return img;
}

QString Status(TFrmPreview& f, const char* name) { return Child<QLabel>(&f, name)->text(); }

}  // namespace

// The tests share tmp_, backend_ and the globals above. init() puts them back to a known state, so
// the tests do not depend on their order.
class TestPrint : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(tmp_.isValid());
    QDir::setCurrent(tmp_.path());  // qel_set.ini lives in the current folder
  }
  // Qt Test runs this before each test function and before each data row of zoomAndFrame.
  void init() {
    ClearGridRegistry();
    g_messages.clear();
    g_windows.clear();
    g_onModal = nullptr;
    // Several tests save a default printer here. Left behind, it would change which printer the
    // next dialog selects and whether a direct print goes ahead.
    QFile::remove(QDir(tmp_.path()).filePath("qel_set.ini"));
    // Assigning a fresh recorder drops pages, counters, failure settings and the onPage callback
    // in one step, while the object keeps its address.
    backend_ = TRecordingPrintBackend();
    // Gives recorded pages the same pixel size as Reference(), which the image comparisons rely
    // on.
    backend_.dpi = 96;
    SetPrintBackend(&backend_);
    SetQuorbinTestHooks(&g_hooks);
  }
  // Runs after a failed test too. It also unhooks the local backend that pdfThroughQtBackend
  // installs.
  void cleanup() {
    SetPrintBackend(nullptr);
    SetQuorbinTestHooks(nullptr);
    ClearGridRegistry();
  }

  void statusAndNavigation();
  void zoomAndFrame_data();
  void zoomAndFrame();
  void copyAndSaveAtFullSize();
  void printOddPagesOfRange();
  void printClampsRangeCopiesScale();
  void failureMidJobEndsTheJob();
  void unknownPrinterAndPaperWarning();
  void directPrint();
  void dialogChoices();
  void dialogRangeRefused();
  void dialogWithoutPrinters();
  void dialogRemembersPrinter();
  void printThroughDialogCurrentPage();
  void schemeReloadReadsPrintPath();
  void noInputWhilePrinting();
  void nothingBeforeSetInit();
  void pdfThroughQtBackend();
  void previewOpensCentred();
  void lookAtWindows();

 private:
  QTemporaryDir tmp_;
  TRecordingPrintBackend backend_;
};

// A scene without records still counts as one page. The buttons stop at both ends: with three
// pages the clicks give 1, 2, 3, 3 and then 2.
void TestPrint::statusAndNavigation() {
  auto empty = Scene(false);
  TFrmPreview f;
  f.SetInit(empty.get());
  QCOMPARE(Status(f, "StatusPages"), QStringLiteral("共1页，当前第1页"));
  QCOMPARE(Status(f, "StatusScale"), QStringLiteral("当前显示比例:100.00%"));
  QCOMPARE(f.windowTitle(), QStringLiteral("打印预览-[新建方案]"));
  empty->SetWayName(QString());
  f.RefreshPreview();
  QCOMPARE(f.windowTitle(), QStringLiteral("打印预览"));  // no "[]" without a scheme name
  auto s = PagedScene(3);
  // The same window takes another scene, and its page position starts at 1 again.
  f.SetInit(s.get());
  f.findChild<QPushButton*>("BtnPrior")->click();
  QCOMPARE(f.PageIndex(), 1);
  f.findChild<QPushButton*>("BtnNext")->click();
  QCOMPARE(Status(f, "StatusPages"), QStringLiteral("共3页，当前第2页"));
  f.findChild<QPushButton*>("BtnNext")->click();
  f.findChild<QPushButton*>("BtnNext")->click();
  QCOMPARE(f.PageIndex(), 3);
  f.findChild<QPushButton*>("BtnPrior")->click();
  QCOMPARE(f.PageIndex(), 2);
  // The hidden data panel lists the grids and shows the first one's cells.
  QVERIFY(!Child(&f, "PanData")->isVisibleTo(&f));
  QCOMPARE(f.findChild<QComboBox*>("CmbGrids")->currentText(), QStringLiteral("主表"));
  auto* cells = f.findChild<QTableWidget*>("GridData");
  // Row 0 holds the field name, so three records make four rows and the third record stands in row
  // 3.
  QCOMPARE(cells->rowCount(), 4);
  QCOMPARE(cells->item(0, 0)->text(), QStringLiteral("n"));
  QCOMPARE(cells->item(3, 0)->text(), QStringLiteral("第3条"));
}

// index is the position in CmbZoom, and frame is the page plus one band above and one below. The
// paper is scaled before the fraction is cut: at 150 % the width is 793.7 * 1.5 = 1190.55, so
// 1190, where 793 * 1.5 would give only 1189.
void TestPrint::zoomAndFrame_data() {
  QTest::addColumn<int>("index");
  QTest::addColumn<bool>("landscape");
  QTest::addColumn<QSize>("frame");
  QTest::addColumn<QString>("status");
  // The height is 561 for the page plus two bands of 9.
  QTest::newRow("50%") << 5 << false << QSize(396, 579) << "当前显示比例:50.00%";
  QTest::newRow("100%") << 3 << false << QSize(793, 1122 + 36) << "当前显示比例:100.00%";
  QTest::newRow("150%") << 2 << false << QSize(1190, 1683 + 56) << "当前显示比例:150.00%";
  // Landscape: the page is as wide as the paper is high; the bands stay above and below.
  QTest::newRow("50% landscape") << 5 << true << QSize(561, 396 + 18) << "当前显示比例:50.00%";
}

void TestPrint::zoomAndFrame() {
  QFETCH(int, index);
  QFETCH(bool, landscape);
  QFETCH(QSize, frame);
  auto s = Scene(false);
  if (landscape) s->Orientation = poLandscape;
  TFrmPreview f;
  // The sizes in the table hold only at 96 dpi, so another screen setting is caught here and not
  // as a puzzling size error.
  QCOMPARE(Child(&f, "PaintBox")->logicalDpiY(), 96);
  f.SetInit(s.get());
  auto* zoom = f.findChild<QComboBox*>("CmbZoom");
  zoom->setCurrentIndex(index);
  // setCurrentIndex does not emit activated, which Qt sends only when the user chooses, so the
  // test sends it itself.
  emit zoom->activated(index);
  QCOMPARE(Child(&f, "PageFrame")->size(), frame);
  QTEST(Status(f, "StatusScale"), "status");
  // The factor is 96 / 25.4, the pixels in a millimetre at 96 dpi, so a band is 5 mm high. Cut to
  // whole pixels it is 18 at 100 %, 9 at 50 % and 28 at 150 %. PaintBox must fill exactly what
  // lies between the two bands.
  const int band = int(3.7795275590551185 * 5 * f.PrintScale());
  QCOMPARE(Child(&f, "PaintBox")->geometry(), QRect(0, band, frame.width(), frame.height() - 2 * band));
}

void TestPrint::copyAndSaveAtFullSize() {
  auto s = PagedScene(2);
  TFrmPreview f;
  f.SetInit(s.get());
  auto* zoom = f.findChild<QComboBox*>("CmbZoom");
  emit zoom->activated(5);
  // Moves off the first page, so a copy that took page 1 instead of the page shown would fail.
  f.findChild<QPushButton*>("BtnNext")->click();
  f.findChild<QPushButton*>("BtnCopy")->click();
  QCOMPARE(g_messages, QStringList{"复制成功，请粘贴到需要的地方，例如 QQ、微信、Word。"});
  // The whole page at 100 %, while the preview keeps its zoom.
  const QImage clip = QApplication::clipboard()->image();
  QCOMPARE(clip.size(), QSize(793, 1122));
  QCOMPARE(f.PrintScale(), 0.5);
  // QImage equality includes the pixel format, and a clipboard or file picture may come back in
  // another one, so both are converted first.
  QCOMPARE(clip.convertToFormat(QImage::Format_RGB32), Reference(*s, 2, 2));

  // Given without an extension: the window has to add .bmp itself.
  const QString file = QDir(tmp_.path()).filePath("page");
  TFrmPreview::AskBitmapFileName() = [&](QWidget*) { return file; };
  f.findChild<QPushButton*>("BtnSave")->click();
  QImage saved(file + ".bmp");
  QCOMPARE(saved.size(), QSize(793, 1122));
  QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), Reference(*s, 2, 2));
  // Cancelled: nothing written.
  QFile::remove(file + ".bmp");
  // An empty name stands for a cancelled file dialog. This replacement also captures nothing, so
  // no reference to the local file name outlives the test.
  TFrmPreview::AskBitmapFileName() = [](QWidget*) { return QString(); };
  f.findChild<QPushButton*>("BtnSave")->click();
  QVERIFY(!QFile::exists(file + ".bmp"));
}

void TestPrint::printOddPagesOfRange() {
  auto s = PagedScene(5);
  TFrmPreview f;
  f.SetInit(s.get());
  // The arguments are first page, last page, printer, scale in percent, page choice (0 all, 1 odd,
  // 2 even) and copies. The choice goes by page number and not by place in the range: 2 to 5 with
  // odd pages gives 3 and 5.
  f.PrintPages(2, 5, "打印机A", 100, 1, 1);
  QVERIFY(g_messages.isEmpty());
  QCOMPARE(backend_.begun, 1);
  QCOMPARE(backend_.ended, 1);
  // Pages 3 and 5 on two sheets; 2 and 4 leave no blank sheet.
  QCOMPARE(int(backend_.pages.size()), 2);
  // The page count given to the renderer is that of the whole document, 5, and not the number of
  // sheets printed.
  QCOMPARE(backend_.pages[0], Reference(*s, 3, 5));
  QCOMPARE(backend_.pages[1], Reference(*s, 5, 5));
  // Shows that the pages really look different; without that, the comparisons above would prove
  // nothing.
  QVERIFY(backend_.pages[0] != Reference(*s, 2, 5));
  // A new job starts with an empty page list in the recorder, so the two sheets counted next are
  // pages 2 and 4 alone.
  f.PrintPages(2, 5, "打印机A", 100, 2, 1);
  QCOMPARE(int(backend_.pages.size()), 2);
  QCOMPARE(backend_.pages[1], Reference(*s, 4, 5));
}

void TestPrint::printClampsRangeCopiesScale() {
  auto s = PagedScene(5);
  s->Width = 100.37;
  s->Height = 150.09;
  s->Orientation = poLandscape;
  TFrmPreview f;
  f.SetInit(s.get());
  // The last page is limited to the document's five, so 3 to 9 prints pages 3, 4 and 5.
  f.PrintPages(3, 9, "打印机B", 50, 0, 3);
  QCOMPARE(int(backend_.pages.size()), 3);
  QCOMPARE(backend_.setup.printer, QStringLiteral("打印机B"));
  QCOMPARE(backend_.setup.copies, 3);
  QCOMPARE(backend_.setup.orientation, poLandscape);
  // User paper in whole tenths of a millimetre, not turned.
  QCOMPARE(backend_.setup.paperWidthMm, 100.3);
  QCOMPARE(backend_.setup.paperHeightMm, 150.0);
  // Scale 50 %: the item frame at half its place (its text at 46 instead of 93+7).
  auto s2 = Scene(false);
  auto* framed = AddText(*s2, "", 93, 93, 200, 100);
  framed->SetShowBorder(true);
  f.SetInit(s2.get());
  // A range of 0 to 0 means the whole document, here a single page.
  f.PrintPages(0, 0, "打印机A", 50, 0, 1);
  QCOMPARE(int(backend_.pages.size()), 1);
  QVERIFY(Dark(backend_.pages[0], 50, 70));
  QVERIFY(!Dark(backend_.pages[0], 100, 120));
}

void TestPrint::failureMidJobEndsTheJob() {
  auto s = PagedScene(5);
  TFrmPreview f;
  f.SetInit(s.get());
  // Pages 1 and 2 are recorded and the third fails. The job must still be ended exactly once and
  // the window must be usable again.
  backend_.failAtPage = 3;
  f.PrintPages(0, 0, "打印机A", 100, 0, 1);
  QCOMPARE(int(backend_.pages.size()), 2);  // sent pages stay sent
  QCOMPARE(backend_.ended, 1);
  QCOMPARE(g_messages, QStringList{kPrinterPaperError + "打印机A"});
  QVERIFY(f.isEnabled());
  QVERIFY(Child(&f, "PaintBox")->isVisibleTo(&f));
  // A document that cannot start: the same message, once.
  g_messages.clear();
  // Also takes back failAtPage. The preview reaches the new recorder without another
  // SetPrintBackend, because the address is unchanged.
  backend_ = TRecordingPrintBackend();
  // The backend's own reason does not show up in the message, which names only the printer.
  backend_.failBegin = "no";
  f.PrintPages(0, 0, "打印机A", 100, 0, 1);
  QCOMPARE(g_messages, QStringList{kPrinterPaperError + "打印机A"});
}

void TestPrint::unknownPrinterAndPaperWarning() {
  auto s = PagedScene(2);
  TFrmPreview f;
  f.SetInit(s.get());
  // A name missing from the printer list is refused before a document is begun, unlike failBegin,
  // where the start itself is tried.
  f.PrintPages(0, 0, "没有的打印机", 100, 0, 1);
  QCOMPARE(g_messages, QStringList{kPrinterPaperError + "没有的打印机"});
  QCOMPARE(backend_.begun, 0);
  g_messages.clear();
  // Paper trouble is only a warning: the message appears once and both pages are still printed.
  backend_.paperFails = true;
  f.PrintPages(0, 0, "打印机A", 100, 0, 1);
  QCOMPARE(g_messages, QStringList{"该打印机不支持自定义纸张或纸张超出范围"});
  QCOMPARE(int(backend_.pages.size()), 2);
}

// Three stages on one preview: no printer at all, printers but no saved default, and a saved
// default that prints without asking.
void TestPrint::directPrint() {
  auto s = PagedScene(3);
  TFrmPreview f;
  f.SetInit(s.get());
  backend_.printers.clear();
  f.findChild<QPushButton*>("BtnDirectPrint")->click();
  QCOMPARE(g_messages, QStringList{"请先安装打印机！"});
  QCOMPARE(backend_.begun, 0);
  QVERIFY(g_windows.isEmpty());

  g_messages.clear();
  backend_.printers = {"打印机A", "打印机B"};
  f.findChild<QPushButton*>("BtnDirectPrint")->click();
  QCOMPARE(g_messages, QStringList{"未设置默认打印机\r\n请先点击【打印】按钮并设置默认打印机"});
  QCOMPARE(g_windows, QStringList{"FrmPrint"});  // the print dialog follows (cancelled here)
  QCOMPARE(backend_.begun, 0);

  g_messages.clear();
  // Written after SetInit, so the click has to read the setting afresh. It is the same key the
  // print dialog saves on Ok.
  QVERIFY(WriteSetIni("print", "defaultPrint", "打印机B"));
  f.findChild<QPushButton*>("BtnDirectPrint")->click();
  QVERIFY(g_messages.isEmpty());
  QCOMPARE(backend_.setup.printer, QStringLiteral("打印机B"));
  QCOMPARE(backend_.setup.copies, 1);
  QCOMPARE(int(backend_.pages.size()), 3);
  QCOMPARE(backend_.pages[0], Reference(*s, 1, 3));
}

void TestPrint::dialogChoices() {
  TFrmPrint d;
  // The inputs are set before Prepare(), which fills the controls from them. The choices are read
  // back from the public fields after Ok.
  d.CountPages = 5;
  d.CurPage = 4;
  d.ModuleName = "F";
  d.Prepare();
  QCOMPARE(d.windowTitle(), QStringLiteral("打印"));  // no stray module code "F"
  TFrmPrint named;
  named.ModuleName = "F";
  named.DefaultWayName = "新建方案";
  named.Prepare();
  QCOMPARE(named.windowTitle(), QStringLiteral("打印-[新建方案]"));
  QCOMPARE(d.findChild<QLineEdit*>("EdTo")->text(), QStringLiteral("5"));
  QVERIFY(!d.findChild<QLineEdit*>("EdFrom")->isEnabled());
  QCOMPARE(d.findChild<QComboBox*>("CmbPrinter")->currentText(), QStringLiteral("打印机A"));  // the current one
  QCOMPARE(d.findChild<QSpinBox*>("SpScale")->value(), 100);
  d.findChild<QPushButton*>("BtnOk")->click();
  QCOMPARE(d.ReturnState, 1);
  // With all pages chosen, EdTo shows 5 but the result is 0 to 0, the form PrintPages takes for
  // the whole document.
  QCOMPARE(d.FromPage, 0);
  QCOMPARE(d.ToPage, 0);
  QCOMPARE(d.PrintName, QStringLiteral("打印机A"));

  TFrmPrint c;
  c.CountPages = 5;
  c.CurPage = 4;
  c.Prepare();
  c.findChild<QRadioButton*>("RbCurrent")->click();
  c.findChild<QSpinBox*>("SpCopies")->setValue(3);
  c.findChild<QSpinBox*>("SpScale")->setValue(80);
  c.findChild<QComboBox*>("CmbContent")->setCurrentIndex(2);
  c.findChild<QPushButton*>("BtnOk")->click();
  QCOMPARE(c.ReturnState, 1);
  // The current page comes back as a range of one page, taken from CurPage.
  QCOMPARE(c.FromPage, 4);
  QCOMPARE(c.ToPage, 4);
  QCOMPARE(c.Copies, 3);
  QCOMPARE(c.Scale, 80.0);
  QCOMPARE(c.Content, 2);
  QVERIFY(c.WayName.isEmpty());
}

void TestPrint::dialogRangeRefused() {
  TFrmPrint d;
  d.CountPages = 5;
  d.Prepare();
  // Shown for real, so that isVisible() can tell a refused Ok, which leaves the dialog open, from
  // an accepted one.
  d.show();
  d.findChild<QRadioButton*>("RbRange")->click();
  auto* from = d.findChild<QLineEdit*>("EdFrom");
  auto* to = d.findChild<QLineEdit*>("EdTo");
  QVERIFY(from->isEnabled() && to->isEnabled());
  from->clear();
  to->clear();
  // Typed key by key because setText goes past a line edit's validator.
  QTest::keyClicks(from, "x2");  // only digits get in
  // One more than the five pages, so the range 2 to 6 must be refused.
  QTest::keyClicks(to, "6");
  QCOMPARE(from->text(), QStringLiteral("2"));
  d.findChild<QPushButton*>("BtnOk")->click();
  QCOMPARE(g_messages, QStringList{"页码范围必须在1~5之间，并且终止页码大于等于开始页码。"});
  QCOMPARE(d.ReturnState, 0);
  QVERIFY(d.isVisible());
  QVERIFY(!QFile::exists("qel_set.ini"));  // nothing saved
  // The same dialog is corrected and accepted, so a refusal must leave it able to go on.
  to->setText("3");
  d.findChild<QPushButton*>("BtnOk")->click();
  QCOMPARE(d.ReturnState, 1);
  QCOMPARE(d.FromPage, 2);
  QCOMPARE(d.ToPage, 3);
  QVERIFY(!d.isVisible());
  d.findChild<QRadioButton*>("RbAll")->click();
  QVERIFY(!from->isEnabled());
}

void TestPrint::dialogWithoutPrinters() {
  // Prepare() has to cope with an empty printer list; the complaint comes only on Ok.
  backend_.printers.clear();
  TFrmPrint d;
  d.Prepare();
  d.findChild<QPushButton*>("BtnOk")->click();
  QCOMPARE(g_messages, QStringList{"请先安装打印机！"});
  QCOMPARE(d.ReturnState, 0);
}

void TestPrint::dialogRemembersPrinter() {
  {
    TFrmPrint d;
    d.Prepare();
    auto* list = d.findChild<QComboBox*>("CmbPrinter");
    list->setCurrentIndex(list->findText("打印机B"));
    // Ok is what saves the choice; the next dialog then starts from the saved name.
    d.findChild<QPushButton*>("BtnOk")->click();
  }
  QCOMPARE(ReadSetIni("print", "defaultPrint", ""), QStringLiteral("打印机B"));
  {
    TFrmPrint d;
    d.Prepare();
    QCOMPARE(d.findChild<QComboBox*>("CmbPrinter")->currentText(), QStringLiteral("打印机B"));
  }
  // No longer installed: the current printer is chosen again.
  backend_.printers = {"打印机A", "打印机C"};
  // The saved 打印机B is not in the list any more, so it must not be selected or offered.
  TFrmPrint d;
  d.Prepare();
  QCOMPARE(d.findChild<QComboBox*>("CmbPrinter")->currentText(), QStringLiteral("打印机A"));
}

void TestPrint::printThroughDialogCurrentPage() {
  auto s = PagedScene(4);
  TFrmPreview f;
  f.SetInit(s.get());
  f.findChild<QPushButton*>("BtnNext")->click();
  f.findChild<QPushButton*>("BtnNext")->click();
  int dialogHeight = 0;
  // Runs inside the click on BtnPrint below, so the captured locals are still alive. init()
  // empties it before the next test.
  g_onModal = [&](QDialog* d) {
    dialogHeight = d->height();
    d->findChild<QRadioButton*>("RbCurrent")->click();
    d->findChild<QPushButton*>("BtnOk")->click();
  };
  f.findChild<QPushButton*>("BtnPrint")->click();
  QCOMPARE(g_windows, QStringList{"FrmPrint"});
  QCOMPARE(dialogHeight, 434 - 68);  // without the scheme band
  QCOMPARE(int(backend_.pages.size()), 1);
  // Two clicks on Next lead to page 3 of 4, which becomes the only sheet.
  QCOMPARE(backend_.pages[0], Reference(*s, 3, 4));
  QCOMPARE(f.CurScene(), s.get());
}

// The designer's scene and the engine's template come from the same text. Printing with a scheme
// must build a scene of its own from that text and leave the designer's alone.
void TestPrint::schemeReloadReadsPrintPath() {
  const QString templ = QString::fromUtf8(
      R"({"v_module":"F","v_name":"单","dravo_scene":{"v_PageWidth":210,"v_PageHeight":297,"v_LbWidth":210,)"
      R"("v_LbHeight":297,"v_LbRowCount":1,"v_LbColCount":1},"dravo_item":[{"v_itemtype":2,"v_itemvisable":1,)"
      R"("v_gridTable":"明细表","v_gridRowCount":10,"v_gridColCount":1,"v_gridAutoCalcRows":1,"v_gridDetailRowHeight":8,)"
      R"("v_gridShowHead":1,"v_gridShowSum":1,"v_gridSumText":"本页小计","v_gridHeadRow":1,"v_gridHeadheight":8,)"
      R"("v_Left":10,"v_Top":10,"v_Width":100,"v_Height":100,"dravo_gridcol":[{"v_field":"a","v_caption":"甲","v_width":20}]}]})");
  Engine().EngineTemplateText = templ;
  // Three records fit the grid's ten rows, hence the single printed page further down.
  AddGrid("明细表", {"a"}, 3);
  TprintScene designer(QStringLiteral("F"), 210, 297);
  TemplateReadOptions opt;
  ReadTemplate(designer, ParseTemplateText(templ), "F", QString(), opt);
  auto* grid = static_cast<TptGrid*>(designer.ToolList.Items(0));
  QVERIFY(grid->ShowSum);  // the designer reads the subtotals as the print path does
  TFrmPreview f;
  f.SetInit(&designer);
  // A failed QVERIFY here leaves only the lambda. Ok is then not clicked, and the dialog comes
  // back cancelled.
  g_onModal = [&](QDialog* d) {
    QVERIFY(d->findChild<QWidget*>("PanScheme")->isVisibleTo(d));
    d->findChild<QPushButton*>("BtnOk")->click();
  };
  f.BeginPrint(true, true);
  QVERIFY(f.CurScene() != &designer);
  auto* printed = static_cast<TptGrid*>(f.CurScene()->ToolList.Items(0));
  QVERIFY(printed->ShowSum);
  QCOMPARE(f.windowTitle(), QStringLiteral("打印预览"));
  QCOMPARE(int(backend_.pages.size()), 1);
  QCOMPARE(designer.ToolList.Count(), 1);  // the designer's scene is left as it was
  // A template whose picture cannot be read: the error reaches the caller
  // (shown there), the scene shown stays, nothing is printed.
  TprintScene* shown = f.CurScene();
  Engine().EngineTemplateText =
      QString::fromUtf8(R"({"v_module":"F","dravo_scene":{"v_PageWidth":210,"v_PageHeight":297},)"
                        R"("dravo_item":[{"v_itemtype":5,"v_image":"AAAA"}]})");
  // Emptied by hand, because the reload fails before a new job could clear the recorder.
  backend_.pages.clear();
  QVERIFY_THROWS_EXCEPTION(QuorbinError, f.BeginPrint(true, true));
  QCOMPARE(f.CurScene(), shown);
  QVERIFY(backend_.pages.empty());
  // The engine is global and init() does not reset this text.
  Engine().EngineTemplateText.clear();
}

void TestPrint::noInputWhilePrinting() {
  auto s = PagedScene(3);
  TFrmPreview f;
  f.SetInit(s.get());
  f.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f));
  // Both start with the value that fails the checks below, so the test also fails if onPage is not
  // reached.
  bool enabledDuring = true, visibleAfterClose = false;
  // Called in the middle of the job. On page 2 it tries what a user could do: close the window and
  // start another print. Both must have no effect, so one job with all three pages remains.
  backend_.onPage = [&](int page) {
    if (page != 2) return;
    enabledDuring = f.isEnabled();
    f.close();
    visibleAfterClose = f.isVisible();
    f.BeginPrint(true, false);  // a second job is refused while one runs
  };
  // With a default printer saved, the job starts without the dialog, which would come back
  // cancelled here and print nothing.
  QVERIFY(WriteSetIni("print", "defaultPrint", "打印机A"));
  f.BeginPrint(true, false);
  QVERIFY(!enabledDuring);
  QVERIFY(visibleAfterClose);
  QCOMPARE(backend_.begun, 1);
  QCOMPARE(int(backend_.pages.size()), 3);
  QVERIFY(f.isEnabled());
  f.close();
  QVERIFY(!f.isVisible());
}

// Without a scene, painting and both ways of printing must do nothing and show no message.
void TestPrint::nothingBeforeSetInit() {
  TFrmPreview f;
  f.resize(400, 300);
  f.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f));
  const QImage shot = f.grab().toImage();  // paints without a scene
  QVERIFY(!shot.isNull());
  f.BeginPrint(true, false);
  f.PrintPages(0, 0, "打印机A", 100, 0, 1);
  QCOMPARE(backend_.begun, 0);
  QVERIFY(g_messages.isEmpty());
}

void TestPrint::pdfThroughQtBackend() {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) QSKIP("pdftotext is not installed");
  auto s = PagedScene(2);
  // An item without a data source is repeated on each page, so its text is expected twice in two
  // pages.
  AddText(*s, "打印测试合计", 93, 800, 400, 60);
  // The program maps "宋体" onto its own UI face (a CJK face) for its
  // windows: printed Latin text still keeps its text layer.
  QFont::removeSubstitutions(QStringLiteral("宋体"));
  QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC"));
  AddText(*s, "单号CK20261221001 规格M5×11", 93, 900, 600, 60);
  TQtPrintBackend qt;
  const QString file = QDir(tmp_.path()).filePath("out.pdf");
  // With a file name given, the backend does not have to ask for one; the last part of the test
  // clears it to reach the question.
  qt.PdfFile = file;
  SetPrintBackend(&qt);
  TFrmPreview f;
  f.SetInit(s.get());
  QVERIFY(qt.Printers().contains(kPdfPrinterName));
  f.PrintPages(0, 0, kPdfPrinterName, 100, 0, 1);
  QVERIFY(g_messages.isEmpty());
  QVERIFY(QFile::exists(file));
  const QString text = PdfText(file);
  QVERIFY2(text.contains("第1条") && text.contains("第2条"), qPrintable(text));
  QCOMPARE(text.count("打印测试合计"), 2);
  // pdftotext ends each page with a form feed, so counting them counts the pages.
  QCOMPARE(text.count(QChar(0x0C)), 2);  // two pages
  QCOMPARE(text.count(QStringLiteral("CK20261221001")), 2);
  QCOMPARE(text.count(QStringLiteral("M5×11")), 2);
  // Font substitutions hold for the whole process and would change how later tests draw.
  QFont::removeSubstitutions(QStringLiteral("宋体"));
  // The PDF file name asked for and cancelled: nothing printed, no message.
  qt.PdfFile.clear();
  qt.AskPdfFileName = [] { return QString(); };
  // Removes the first job's file, so a file found afterwards could only come from the cancelled
  // one.
  QFile::remove(file);
  f.PrintPages(0, 0, kPdfPrinterName, 100, 0, 1);
  QVERIFY(!QFile::exists(file));
  QVERIFY(g_messages.isEmpty());
}

void TestPrint::previewOpensCentred() {
  TprintScene s(QStringLiteral("F"), 210, 297);
  s.NewScene();
  TFrmPreview f;
  f.resize(1400, 1000);
  f.SetInit(&s);
  f.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f));
  // Lets pending layout work finish before positions are measured.
  QCoreApplication::processEvents();
  // The page sits in the middle of the view (it used to open at the left).
  QWidget* frame = f.findChild<QWidget*>("PageFrame");
  QWidget* view = f.findChild<QScrollArea*>("ScrollBox")->viewport();
  // Centring means something only while the page is narrower than the view, which the window width
  // of 1400 provides.
  QVERIFY(frame->width() < view->width());
  // Compares the gaps left and right of the page: their difference is 2 * x + frame - view. An odd
  // remainder cannot be split evenly, so one pixel is allowed: view 1380 and frame 793 leave 587,
  // and x = 293 gives -1.
  QVERIFY2(qAbs(frame->x() * 2 + frame->width() - view->width()) <= 1,
           qPrintable(QStringLiteral("%1 %2 %3").arg(frame->x()).arg(frame->width()).arg(view->width())));
}

// Shows the preview of the sample bill and the print dialog; with
// PRINTRENDER_GRAB_DIR set, their pictures are saved there to look at.
void TestPrint::lookAtWindows() {
  auto read = [](const char* name) {
    QFile f(QStringLiteral(PRINTRENDER_DATA_DIR "/") + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  };
  // The data is loaded before the preview gets the scene, because the page count follows from the
  // records.
  QVERIFY(LoadDataArray(read("master.json"), "主表"));
  QVERIFY(LoadDataArray(read("detail40.json"), "明细表"));
  TprintScene s(QStringLiteral("F"), 210, 297);
  TemplateReadOptions opt;
  opt.reader = TemplateReader::PrintPath;
  ReadTemplate(s, ParseTemplateText(read("outbound_note.json")), "F", "出库单", opt);
  TFrmPreview f;
  f.resize(900, 700);
  f.SetInit(&s);
  f.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f));
  f.findChild<QComboBox*>("CmbZoom")->setCurrentIndex(5);
  emit f.findChild<QComboBox*>("CmbZoom")->activated(5);
  f.findChild<QPushButton*>("BtnNext")->click();
  QCOMPARE(Status(f, "StatusPages"), QStringLiteral("共2页，当前第2页"));
  const QImage shot = f.grab().toImage();
  TFrmPrint d(&f);
  d.SelectWay = true;
  d.CountPages = 2;
  d.Prepare();
  d.show();
  const QImage dlg = d.grab().toImage();
  const QString dir = qEnvironmentVariable("PRINTRENDER_GRAB_DIR");
  if (!dir.isEmpty()) {
    // QImage::save does not create folders, so the one named must already exist.
    shot.save(QDir(dir).filePath("preview.png"));
    dlg.save(QDir(dir).filePath("print_dialog.png"));
  }
}

// Supplies main() with an application object and runs the private slots. The class is declared in
// a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestPrint)
#include "tst_printrender_print.moc"
