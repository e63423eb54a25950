// The engine object and SetInit over decoded arguments.
#include "design_main.h"
#include "engine.h"
#include "template_json.h"

#include <QApplication>
#include <memory>

// The arguments go into the shared Engine() globals, not into members, so only one engine's module
// name and template exist at a time.
TZeqPrint::TZeqPrint(const QString& moduleName, const QString& templateText) {
  Engine().EngineModuleName = moduleName;
  Engine().EngineTemplateText = templateText;
}

// Deleting an engine empties the shared grid registry, so the old one must be gone before a new
// one's data is loaded.
TZeqPrint::~TZeqPrint() { ClearGridRegistry(); }

void TZeqPrint::AddGrid(const QString& name, int rowCount, int colCount) {
  AddGridToRegistry(name, rowCount, colCount);
}

void TZeqPrint::SetGridCells(const QString& gridName, int col, int row, const QString& value) {
  if (TDataGrid* g = FindGrid(gridName)) g->SetCell(col, row, value);
}

// Without a name the cell goes to the first grid in the registry; with no grid registered the call
// does nothing.
void TZeqPrint::SetGridCells(int col, int row, const QString& value) {
  auto& reg = GridRegistry();
  if (!reg.empty()) reg.front().Grid->SetCell(col, row, value);
}

void TZeqPrint::ShowPreview() {
  auto frm = std::make_unique<TFrmDesignMain>();
  frm->DoPreview();
}

void TZeqPrint::ShowPrint(bool showDialog) {
  auto frm = std::make_unique<TFrmDesignMain>();
  frm->DoPrint(true, showDialog);
}

void TZeqPrint::ShowDesign() {
  auto frm = std::make_unique<TFrmDesignMain>();
  frm->setModal(true);
  QuorbinExec(frm.get());
}

void ReleaseEngine() {
  EngineGlobals& g = Engine();
  if (TZeqPrint* e = g.engine) {
    // Cleared before the delete so that nothing running during destruction can reach a dying
    // engine through the globals.
    g.engine = nullptr;
    delete e;
  }
  // Repeats what the destructor does, for grids that were registered while no engine existed.
  ClearGridRegistry();
}

bool RunSetInit(const QString& templ, const QString& master, const QString& detail, TemplateSaveCallback onSave,
                const char* mode, const QString& help) {
  EngineGlobals& g = Engine();
  // A save callback that calls SetInit again would free the engine under
  // the open designer: the nested call is refused.
  if (g.inSetInit) return false;
  g.inSetInit = true;
  // Declared only after the flag is set: a refused nested call has already returned, so it cannot
  // clear the outer call's flag. The destructor runs on every later exit.
  struct Reset {
    ~Reset() { Engine().inSetInit = false; }
  } reset;
  try {
    if (TZeqPrint* e = g.engine) {
      g.engine = nullptr;
      delete e;
    }
    g.HelpAddress = help;
    g.SaveCallback = onSave;
    // Emptied first, so text that doesn't parse to an object leaves no template object instead of
    // the previous call's.
    g.TemplateObject.reset();
    Json obj = ParseTemplateText(templ);
    if (obj.is_object()) g.TemplateObject = std::move(obj);
    g.engine = new TZeqPrint(QStringLiteral("F"), templ);
    LoadDataArray(master, QStringLiteral("主表"));
    LoadDataArray(detail, QStringLiteral("明细表"));
    // A null mode only loads the data. Otherwise case is ignored and an unknown mode falls through
    // to the preview: "showdialog" prints with the dialog, "abc" previews.
    if (mode) {
      // The windows are the caller's QApplication's; the library never makes one.
      if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw QuorbinError(QStringLiteral("没有QApplication，不能显示窗口"));
      const QString m = QString::fromLatin1(mode);
      if (m.compare(QLatin1String("ShowDesign"), Qt::CaseInsensitive) == 0) g.engine->ShowDesign();
      else if (m.compare(QLatin1String("ShowDialog"), Qt::CaseInsensitive) == 0) g.engine->ShowPrint(true);
      else g.engine->ShowPreview();
    }
    return true;
  } catch (...) {
    // Without the caller's QApplication no window can be shown at all.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
      QuorbinMessage(nullptr, QStringLiteral("文件已被损坏002"));
    else qWarning("quorbin: 文件已被损坏002");
    return false;
  }
}
