// SetInit: data loading, modes, the error trap, the engine's lifetime, the
// save callback, and the library loaded from its path and unloaded.
#include "design_main.h"
#include "engine.h"
#include "template_json.h"

#include <QApplication>
#include <QLibrary>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

using SetInitFn = bool (*)(void*, const char*, const char*, const char*, void (*)(const char*), const char*,
                           const char*);

// Holds one copy of the text per callback call, so a test can inspect the bytes after the
// library's buffer is gone.
std::vector<QByteArray> g_saved;
void RecordSave(const char* utf8) { g_saved.emplace_back(utf8); }

// Both lists keep the order in which things were shown; the tests compare whole lists, so an extra
// message or window fails them too.
QStringList g_messages;
QStringList g_windows;
// Read by the window hook while RunSetInit is running, so a test must set it before the call.
// Reset puts it back to 0, which means the designer opens and closes without a save.
int g_saveClicks = 0;

// Test hooks for the in-process engine: messages are recorded; a modal
// window is recorded and, for the designer, saved as often as asked.
QuorbinTestHooks g_hooks{[](const QString& text, const QString&) { g_messages << text; },
                         [](QDialog* d) {
                           // The name is recorded before any click, so a window is listed even if
                           // a save inside it goes wrong.
                           g_windows << d->objectName();
                           if (d->objectName() == QLatin1String("FrmDesignMain"))
                             for (int i = 0; i < g_saveClicks; ++i) d->findChild<QPushButton*>("BtnSave")->click();
                           // The hook returns without an event loop of its own, so RunSetInit
                           // finishes without a user.
                           return 0;
                         }};

// Clears only the test's own recorders. Grids and template held by the engine are a separate
// matter, dealt with in cleanup.
void Reset() {
  g_saved.clear();
  g_messages.clear();
  g_windows.clear();
  g_saveClicks = 0;
}

// Names come in registry order, which lets the tests check that the master grid is registered
// before the detail grid.
QStringList GridNames() {
  QStringList n;
  for (const auto& r : GridRegistry()) n << r.Name;
  return n;
}

// A hand-written template: one A4 page, one label and one text item at 20 mm. It leaves out many
// members the writer adds, so a written copy differs from it; toolRuns depends on that.
const char* kTemplate =
    R"({"v_module":"F","v_name":"模板","dravo_scene":{"v_PageWidth":210,"v_PageHeight":297,"v_LbWidth":210,)"
    R"("v_LbHeight":297,"v_LbRowCount":1,"v_LbColCount":1},"dravo_item":[{"v_itemtype":1,"v_itemvisable":1,)"
    R"("v_textCaption":"客户","v_Left":20,"v_Top":20,"v_Width":30,"v_Height":8}]})";

}  // namespace

// The cases up to damagedTemplateIsNotSaved work in this process with the hooks installed. The
// last two go through a separate program and the loaded library, where real windows have to be
// closed by other means.
class TestPrintSetInit : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Qt Test runs init and cleanup around every data row, not just every function, so no row sees
  // the recordings of the one before.
  void init() {
    Reset();
    SetQuorbinTestHooks(&g_hooks);
  }
  // A call with a null mode leaves grids and template in the engine (see modes), so the engine is
  // released after each row.
  void cleanup() {
    SetQuorbinTestHooks(nullptr);
    ReleaseEngine();
  }
  void loadDataArray_data();
  void loadDataArray();
  void cellTexts();
  void messageBoxTitle();
  void modes_data();
  void modes();
  void nullValuePrintsEmpty();
  void errorTrap_data();
  void errorTrap();
  void partialState();
  void secondCallFreesFirst();
  void saveCallback();
  void saveWithoutCallback();
  void nestedCallRefused();
  void damagedTemplateIsNotSaved();
  void toolRuns();
  void libraryLoadedByPath();
};

// The first entry of "rows" is the heading row with the column names, the rest are the records. An
// empty list means that no grid may be registered at all.
void TestPrintSetInit::loadDataArray_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("result");
  QTest::addColumn<bool>("raises");
  QTest::addColumn<QStringList>("rows");  // cells row by row, "|" between columns
  // Column names that differ only in case count as one, and the first wins: "A" is dropped
  // together with its value 2, leaving a=1 and b=3.
  QTest::newRow("case duplicates dropped")
      << R"([{"a":"1","A":"2","b":"3"}])" << true << false << QStringList{"a|b", "1|3"};
  // The first object fixes the columns. In the second, "z" adds none and the absent "y" gives an
  // empty cell, hence "3|".
  QTest::newRow("missing key, later key")
      << R"([{"x":"1","y":"2"},{"x":"3","z":"9"}])" << true << false << QStringList{"x|y", "1|2", "3|"};
  // Numbers are formatted from their parsed value, so 12.50 loses its zero, while an integer
  // beyond 32 bits keeps all its digits.
  QTest::newRow("numbers and booleans") << R"([{"n":3,"f":12.50,"t":true,"u":false,"big":12345678901234}])" << true
                                        << false << QStringList{"n|f|t|u|big", "3|12.5|true|false|12345678901234"};
  // Ignoring case applies to making columns, not to looking up values: the second record has both
  // "name" and "Name", and the column "Name" takes "c".
  QTest::newRow("exact member names") << R"([{"Name":"a"},{"name":"b","Name":"c"}])" << true << false
                                      << QStringList{"Name", "a", "c"};
  // No records is a false result without an exception, and no grid. Callers can tell it apart from
  // damaged data, which throws.
  QTest::newRow("empty array") << "[]" << false << false << QStringList{};
  QTest::newRow("empty text") << "" << false << false << QStringList{};
  QTest::newRow("blank text") << "  \n" << false << false << QStringList{};
  // One record without members still makes a grid of two rows, heading and record, both without
  // text. That differs from the empty list above, where no grid exists.
  QTest::newRow("empty object") << "[{}]" << true << false << QStringList{"", ""};
  // Valid JSON, but the outermost value must be an array.
  QTest::newRow("bare object") << "{}" << false << true << QStringList{};
  QTest::newRow("not JSON") << "[{" << false << true << QStringList{};
  // An unset field prints empty instead of failing the whole print.
  QTest::newRow("null member") << R"([{"a":null,"b":"x"},{"a":"1","b":null}])" << true << false
                               << QStringList{"a|b", "|x", "1|"};
  // Objects and arrays have no cell text, so they raise, unlike null, which is accepted as an
  // empty cell.
  QTest::newRow("object member") << R"([{"a":{"b":1}}])" << false << true << QStringList{};
  QTest::newRow("array member") << R"([{"a":[1]}])" << false << true << QStringList{};
  // The type of an element is checked at the first position, where the columns are made, and also
  // further on, as the next row shows.
  QTest::newRow("first element not an object") << R"([1,{"a":"x"}])" << false << true << QStringList{};
  QTest::newRow("null element") << R"([{"a":"x"},null])" << false << true << QStringList{};
}

void TestPrintSetInit::loadDataArray() {
  QFETCH(QString, text);
  QFETCH(bool, raises);
  QFETCH(QStringList, rows);
  // With no grids left over, the FindGrid below can only return what this call registered.
  ClearGridRegistry();
  bool result = false, raised = false;
  // Caught by hand, since the same body serves rows that must throw and rows that must not.
  try {
    result = LoadDataArray(text, "主表");
  } catch (const QuorbinError&) {
    raised = true;
  }
  QCOMPARE(raised, raises);
  if (raises) return;
  QTEST(result, "result");
  TDataGrid* g = FindGrid("主表");
  // The grid must exist exactly when rows are expected; a false result may not leave an empty grid
  // behind.
  QCOMPARE(g != nullptr, !rows.isEmpty());
  if (!g) return;
  // RowCount includes the heading row, so one record gives 2.
  QCOMPARE(g->RowCount(), rows.size());
  for (int r = 0; r < rows.size(); ++r) {
    QStringList cells;
    // Cell takes the column first and the row second.
    for (int c = 0; c < g->ColCount(); ++c) cells << g->Cell(c, r);
    QCOMPARE(cells.join('|'), rows[r]);
  }
}

void TestPrintSetInit::messageBoxTitle() {
  // The library's boxes carry the program's title, never the executable's
  // name; a host that names itself gets its own name.
  const QString saved = QGuiApplication::applicationDisplayName();
  QCoreApplication::setApplicationName(QStringLiteral("vantrel"));
  // With no display name set, Qt returns the application name instead, here the one set just
  // above. The caption must recognise that fallback and use the program's title.
  QGuiApplication::setApplicationDisplayName(QString());
  QCOMPARE(QuorbinCaption(), QStringLiteral("Corbelline"));
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Corbelline 进销存"));
  QCOMPARE(QuorbinCaption(), QStringLiteral("Corbelline 进销存"));
  QGuiApplication::setApplicationDisplayName(saved);
}

void TestPrintSetInit::cellTexts() {
  // The shortest text that stands for the number is wanted, not the full binary expansion of 0.1.
  QCOMPARE(JsonCellText(Json::parse("0.1")), QStringLiteral("0.1"));
  QCOMPARE(JsonCellText(Json::parse("-7")), QStringLiteral("-7"));
  // Large floating values come out in exponent form with an explicit plus sign.
  QCOMPARE(JsonCellText(Json::parse("1e20")), QStringLiteral("1e+20"));
  QCOMPARE(JsonCellText(Json::parse("\"中文\"")), QStringLiteral("中文"));
  QCOMPARE(JsonCellText(Json()), QString());  // null: an empty cell
  QVERIFY_THROWS_EXCEPTION(QuorbinError, JsonCellText(Json::array()));
}

void TestPrintSetInit::modes_data() {
  QTest::addColumn<QByteArray>("mode");
  QTest::addColumn<bool>("nullMode");
  QTest::addColumn<QString>("window");
  QTest::newRow("ShowDesign") << QByteArray("ShowDesign") << false << "FrmDesignMain";
  // Mode names are matched without regard to case.
  QTest::newRow("SHOWDESIGN") << QByteArray("SHOWDESIGN") << false << "FrmDesignMain";
  QTest::newRow("showpreview") << QByteArray("showpreview") << false << "FrmPreview";
  // An empty or unknown mode falls back to the preview; only a null pointer means that no window
  // is shown.
  QTest::newRow("empty") << QByteArray("") << false << "FrmPreview";
  QTest::newRow("xyz") << QByteArray("xyz") << false << "FrmPreview";
  // "print" is a marker for the test, not an object name: modes skips the window comparison when
  // it finds it.
  QTest::newRow("ShowDialog") << QByteArray("showdialog") << false << "print";
  // Null needs its own column because constData() of a null QByteArray still returns a valid
  // pointer to an empty string.
  QTest::newRow("null") << QByteArray() << true << "";
}

void TestPrintSetInit::modes() {
  QFETCH(QByteArray, mode);
  QFETCH(bool, nullMode);
  QFETCH(QString, window);
  const bool ok = RunSetInit(kTemplate, R"([{"khmc":"甲"}])", R"([{"sp":"a"},{"sp":"b"}])", &RecordSave,
                             nullMode ? nullptr : mode.constData(), "https://example.invalid/help");
  QVERIFY(ok);
  QVERIFY(g_messages.isEmpty());
  QCOMPARE(Engine().HelpAddress, QStringLiteral("https://example.invalid/help"));
  QCOMPARE(Engine().EngineModuleName, QStringLiteral("F"));
  // The engine keeps the template text as it was passed in, not a rewritten form.
  QCOMPARE(Engine().EngineTemplateText, QString::fromUtf8(kTemplate));
  if (nullMode) {
    // Nothing shown; both grids stay until the next call.
    QVERIFY(g_windows.isEmpty());
    QCOMPARE(GridNames(), QStringList({"主表", "明细表"}));
    // Two detail records and the heading row make 3.
    QCOMPARE(FindGrid("明细表")->RowCount(), 3);
    QVERIFY(Engine().TemplateObject.has_value());
  } else {
    if (window != QLatin1String("print")) QCOMPARE(g_windows, QStringList{window});
    // The designer window that every mode creates released the state.
    QVERIFY(GridRegistry().empty());
    QVERIFY(!Engine().TemplateObject.has_value());
  }
  QVERIFY(g_saved.empty());  // never called on close
}

// Each row damages one of the three texts and leaves the others empty or blank, which is no error,
// so the failure can only come from the damaged one.
void TestPrintSetInit::errorTrap_data() {
  QTest::addColumn<QString>("templ");
  QTest::addColumn<QString>("master");
  QTest::addColumn<QString>("detail");
  QTest::newRow("template []") << "[]"
                               << ""
                               << "";
  QTest::newRow("template not JSON") << "{x"
                                     << ""
                                     << "";
  QTest::newRow("template number") << "12"
                                   << ""
                                   << "";
  // "{}" is accepted as a template but not as data, where an array is required.
  QTest::newRow("master {}") << ""
                             << "{}"
                             << "";
  QTest::newRow("detail object member") << ""
                                        << ""
                                        << R"([{"a":{"b":1}}])";
  QTest::newRow("master array of arrays") << ""
                                          << "[[1]]"
                                          << "";
}

// The null member case of loadDataArray, taken through the whole call with both a master and a
// detail grid.
void TestPrintSetInit::nullValuePrintsEmpty() {
  // One unset field of a bill no longer fails the whole print: the preview
  // opens and the field is an empty cell.
  QVERIFY(RunSetInit("", R"([{"khmc":null,"dz":"上海"}])", R"([{"sp":"a","gg":null},{"sp":null,"gg":"M5"}])",
                     &RecordSave, "ShowPreview", ""));
  QVERIFY(g_messages.isEmpty());
  QCOMPARE(g_windows, QStringList{"FrmPreview"});
}

void TestPrintSetInit::errorTrap() {
  QFETCH(QString, templ);
  QFETCH(QString, master);
  QFETCH(QString, detail);
  // The exception must end inside RunSetInit as a false result. The mode asks for a preview, so
  // the empty window list below shows that loading fails before any window opens.
  QVERIFY(!RunSetInit(templ, master, detail, &RecordSave, "ShowPreview", ""));
  QCOMPARE(g_messages, QStringList{"文件已被损坏002"});
  QVERIFY(g_windows.isEmpty());
}

void TestPrintSetInit::partialState() {
  // The master grid was loaded before the detail data failed: it stays.
  QVERIFY(!RunSetInit("", R"([{"a":"1"}])", "{}", nullptr, nullptr, ""));
  QCOMPARE(GridNames(), QStringList{"主表"});
  // The engine object already exists when the detail data fails. secondCallFreesFirst shows the
  // opposite: a failure at the template leaves none.
  QVERIFY(Engine().engine != nullptr);
  // An empty detail text is no error: no grid "明细表", the window still shows.
  QVERIFY(RunSetInit("   ", R"([{"a":"1"}])", "", nullptr, nullptr, ""));
  QCOMPARE(GridNames(), QStringList{"主表"});
  // A blank template passes as no template, so no parsed object is kept.
  QVERIFY(!Engine().TemplateObject.has_value());
  // LoadDataArray returns false for "[]", yet the call as a whole succeeds and opens its window.
  QVERIFY(RunSetInit("", R"([{"a":"1"}])", "[]", nullptr, "ShowPreview", ""));
  // Only the last of the calls in this test had a mode, so one window is recorded.
  QCOMPARE(g_windows, QStringList{"FrmPreview"});
}

void TestPrintSetInit::secondCallFreesFirst() {
  QVERIFY(RunSetInit(kTemplate, R"([{"a":"1"}])", R"([{"b":"2"}])", nullptr, nullptr, ""));
  // The null mode keeps both grids alive, which gives the second call something to free.
  QCOMPARE(GridRegistry().size(), size_t(2));
  // The second call fails at its template, after freeing the first engine.
  QVERIFY(!RunSetInit("[]", R"([{"a":"1"}])", "", nullptr, nullptr, ""));
  // The valid master data of the second call is not loaded either: the template is parsed before
  // the data, and its failure ends the call.
  QVERIFY(GridRegistry().empty());
  QVERIFY(Engine().engine == nullptr);
  QVERIFY(!Engine().TemplateObject.has_value());
}

void TestPrintSetInit::saveCallback() {
  g_saveClicks = 2;
  QVERIFY(RunSetInit(kTemplate, "", "", &RecordSave, "ShowDesign", ""));
  QCOMPARE(g_windows, QStringList{"FrmDesignMain"});
  QCOMPARE(g_saved.size(), size_t(2));  // once per save, never on close
  QCOMPARE(g_messages, QStringList({"模板保存成功", "模板保存成功"}));
  const QByteArray bytes = g_saved[0];
  // Invalid bytes would turn into the replacement character on decoding and encode differently, so
  // an equal result proves the encoding.
  QCOMPARE(QString::fromUtf8(bytes).toUtf8(), bytes);  // valid UTF-8
  const Json j = Json::parse(bytes.toStdString());
  QCOMPARE(j["v_module"].get<std::string>(), std::string("F"));
  QCOMPARE(j["v_name"].get<std::string>(), std::string("模板"));
  QCOMPARE(j["dravo_item"][0]["v_textCaption"].get<std::string>(), std::string("客户"));
  // 20 mm lands on the 96-dpi pixel grid: control left 69 px → 20.11 mm.
  QCOMPARE(j["dravo_item"][0]["v_Left"].get<double>(), 20.11);
  // Tested on the raw bytes, because parsing would hide extra white space.
  QVERIFY(bytes.startsWith("{\"v_module\":\"F\",\"v_name\":\"模板\",\"dravo_scene\":{"));
}

void TestPrintSetInit::saveWithoutCallback() {
  g_saveClicks = 1;
  QVERIFY(RunSetInit(kTemplate, "", "", nullptr, "ShowDesign", ""));
  // A null callback is allowed: the designer reports success as usual and simply has nobody to
  // hand the text to.
  QCOMPARE(g_messages, QStringList{"模板保存成功"});
  QVERIFY(g_saved.empty());
}

namespace {
// Starts as true, so the test also fails if the callback is never reached.
bool g_nestedResult = true;
// Runs from inside the designer's save, while the outer RunSetInit is still active.
void NestedSave(const char*) { g_nestedResult = RunSetInit("", "", "", nullptr, nullptr, ""); }
}  // namespace

void TestPrintSetInit::nestedCallRefused() {
  g_saveClicks = 1;
  QVERIFY(RunSetInit(kTemplate, R"([{"a":"1"}])", "", &NestedSave, "ShowDesign", ""));
  QCOMPARE(g_nestedResult, false);
  QCOMPARE(g_messages, QStringList{"模板保存成功"});  // the nested call showed nothing
  // The outer call is unaffected, and the next call is accepted.
  QVERIFY(RunSetInit("", "", "", nullptr, nullptr, ""));
}

void TestPrintSetInit::damagedTemplateIsNotSaved() {
  Json j = Json::parse(kTemplate);
  // A picture item whose data cannot be read as JPEG, which makes reading the template stop here.
  j["dravo_item"].push_back({{"v_itemtype", 5}, {"v_image", "bm90IGEgcGljdHVyZQ=="}});
  // This item comes after the bad one and would be lost if the partly read template were written
  // back.
  j["dravo_item"].push_back({{"v_itemtype", 1}, {"v_textCaption", "后"}});
  g_saveClicks = 1;
  // The call still succeeds and the designer opens; only saving is blocked.
  QVERIFY(RunSetInit(dumpJsonQ(j), "", "", &RecordSave, "ShowDesign", ""));
  QCOMPARE(g_windows, QStringList{"FrmDesignMain"});
  QCOMPARE(g_messages.size(), 2);  // the reading error, then the refused save
  QVERIFY(g_messages[0].contains("JPEG"));
  QCOMPARE(g_messages[1], QStringLiteral("模板读取不完整，不能保存"));
  QVERIFY(g_saved.empty());
}

void TestPrintSetInit::toolRuns() {
  const QString bin = qEnvironmentVariable("VANTREL_BIN_DIR", QCoreApplication::applicationDirPath() + "/../bin");
  QTemporaryDir dir;
  // The file is closed when the lambda ends, so its content is on disk before the tool starts.
  auto write = [&](const QString& name, const QByteArray& text) {
    QFile f(dir.filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
  };
  write("t.json", kTemplate);
  write("bad.json", "[]");
  write("m.json", R"([{"a":"1"}])");
  // The tool is a process of its own, so the hooks do not reach it; its exit code and standard
  // output are all there is to compare.
  auto run = [&](const QStringList& args, QString* out) {
    QProcess p;
    p.setProgram(bin + "/quorbin-tool");
    p.setArguments(args);
    p.start();
    p.waitForFinished(60000);
    *out = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitCode();
  };
  QString out;
  // A template the designer wrote comes back unchanged; a hand-made one not.
  QCOMPARE(run({"check", dir.filePath("t.json"), "--print"}, &out), 1);
  // With --print the first line of the output is the template as the writer produces it. Fed back
  // in as w.json, it must pass the same check.
  const QString written = out.section('\n', 0, 0);
  write("w.json", written.toUtf8());
  QCOMPARE(run({"check", dir.filePath("w.json")}, &out), 0);
  QVERIFY(out.contains("round trip: same"));
  QCOMPARE(
      run({"setinit", "--template", dir.filePath("t.json"), "--master", dir.filePath("m.json"), "--no-mode"}, &out), 0);
  QVERIFY(out.contains("SetInit: true"));
  QCOMPARE(run({"setinit", "--template", dir.filePath("bad.json"), "--close-after", "50"}, &out), 1);
  QVERIFY(out.contains("message: 文件已被损坏002"));
  QCOMPARE(run({"design-png", dir.filePath("w.json"), dir.filePath("p.png")}, &out), 0);
  // 210 × 297 mm at 96 dpi is 793.7 × 1122.5 pixels, and the image has the whole part of each.
  QCOMPARE(QImage(dir.filePath("p.png")).size(), QSize(793, 1122));
}

void TestPrintSetInit::libraryLoadedByPath() {
  // The windows opened below are real ones, handled by the timer instead of the hooks.
  SetQuorbinTestHooks(nullptr);
  const QString dir = qEnvironmentVariable("VANTREL_BIN_DIR", QCoreApplication::applicationDirPath() + "/../bin");
  QLibrary lib(dir + "/libquorbin.so");
  QVERIFY2(lib.load(), qPrintable(lib.errorString()));
  auto setInit = reinterpret_cast<SetInitFn>(lib.resolve("SetInit"));
  QVERIFY(setInit);
  QVERIFY(!lib.resolve("RunSetInit"));  // nothing else leaves the library
  // The same function under its mangled C++ name. The plain name alone would prove little, since a
  // C++ export is not found by it.
  QVERIFY(!lib.resolve("_Z10RunSetInitRK7QStringS1_S1_PFvPKcES3_S1_"));

  // Whatever window the library opens is answered by this closer.
  QStringList seen;
  // Lets the timer save once; the next time it finds the designer it closes it.
  bool saved = false;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    // Message boxes are searched first, since a QMessageBox is also a QDialog and would otherwise
    // be taken for a window by the loop below. Each tick handles one window and returns, because
    // closing it changes the list.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        seen << "message:" + box->text();
        box->accept();
        return;
      }
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* d = qobject_cast<QDialog*>(w);
      if (!d || !d->isVisible()) continue;
      if (d->objectName() == QLatin1String("FrmDesignMain") && !saved) {
        saved = true;
        seen << "save";
        // Queued: the message box it opens needs this timer to fire again.
        QMetaObject::invokeMethod(d->findChild<QPushButton*>("BtnSave"), "click", Qt::QueuedConnection);
        return;
      }
      seen << "window:" + d->windowTitle();
      d->reject();
      return;
    }
  });
  closer.start(20);

  QVERIFY(setInit(nullptr, kTemplate, R"([{"a":"1"}])", "[]", &RecordSave, nullptr, nullptr));
  QVERIFY(seen.isEmpty());
  QVERIFY(setInit(nullptr, kTemplate, "", "", &RecordSave, "xyz", ""));
  QCOMPARE(seen, QStringList{"window:打印预览"});
  seen.clear();
  QVERIFY(setInit(nullptr, kTemplate, "", "", &RecordSave, "ShowDesign", ""));
  // One entry per tick: the save is queued, the box it opened is accepted, and then the designer
  // is closed.
  QCOMPARE(seen, QStringList({"save", "message:模板保存成功", "window:自定义打印模板设计"}));
  QCOMPARE(g_saved.size(), size_t(1));
  QVERIFY(QByteArray(g_saved[0]).contains("\"v_textCaption\":\"客户\""));
  seen.clear();
  // Null is accepted for both data texts, the callback and the help address; the failure comes
  // from the template "[]" alone.
  QVERIFY(!setInit(nullptr, "[]", nullptr, nullptr, nullptr, "ShowPreview", nullptr));
  QCOMPARE(seen, QStringList{"message:文件已被损坏002"});
  // Invalid UTF-8 in the data becomes the replacement character, no error.
  seen.clear();
  QVERIFY(setInit(nullptr, nullptr, "[{\"a\":\"\xff\"}]", nullptr, nullptr, nullptr, nullptr));
  QVERIFY(seen.isEmpty());
  // The library is unloaded only after the last call and with the timer stopped; setInit points
  // into it and is invalid afterwards.
  closer.stop();
  QVERIFY(lib.unload());
}

// The class with Q_OBJECT lives in a .cpp file, so its generated moc code has to be included after
// it.
QTEST_MAIN(TestPrintSetInit)
#include "tst_print_setinit.moc"
