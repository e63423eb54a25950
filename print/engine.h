#pragma once
// The engine of one SetInit call: the library globals that the library's
// windows read (module name, template text and parsed template, save
// callback, help address), the engine object TZeqPrint, LoadDataArray, the
// template writer that hands a saved template to the caller, and the seams
// through which headless tests see messages and modal windows.
#include "json.h"
#include "pubunit.h"

#include <QString>
#include <functional>
#include <optional>

class QDialog;
class QWidget;
class TprintScene;
struct TemplateGeometry;

using TemplateSaveCallback = void (*)(const char* utf8);

class TZeqPrint {
 public:
  TZeqPrint(const QString& moduleName, const QString& templateText);
  ~TZeqPrint();  // frees every registered grid
  void AddGrid(const QString& name, int rowCount, int colCount);
  void SetGridCells(const QString& gridName, int col, int row, const QString& value);
  void SetGridCells(int col, int row, const QString& value);
  void ShowPreview();
  void ShowPrint(bool showDialog);
  void ShowDesign();
};

struct EngineGlobals {
  TZeqPrint* engine = nullptr;
  QString EngineModuleName;
  QString EngineTemplateText;
  std::optional<Json> TemplateObject;  // none when the text was empty or blank
  TemplateSaveCallback SaveCallback = nullptr;
  QString HelpAddress;
  bool inSetInit = false;  // SetInit is not re-entrant
};
EngineGlobals& Engine();

// Loads one JSON array of flat objects into a new named grid. False (no
// grid) for an empty text or "[]"; raises QuorbinError for anything else
// that is not an array of flat objects with scalar members.
bool LoadDataArray(const QString& text, const QString& gridName);
// The text a scalar JSON member gives in a data grid cell.
QString JsonCellText(const Json& v);

// The designer's save: builds the template text of scene and, when a save
// callback is set, hands it over as UTF-8.
void WriteTemplate(const TprintScene& scene, const QString& moduleName, const QString& name, const TemplateGeometry& g);

// SetInit over decoded arguments; mode null = show nothing. Shows
// "文件已被损坏002" and returns false for any error that reaches it.
bool RunSetInit(const QString& templ, const QString& master, const QString& detail, TemplateSaveCallback onSave,
                const char* mode, const QString& help);
// Library unload: frees the engine and its grids.
void ReleaseEngine();

// ---- seams -----------------------------------------------------------------

enum class QuorbinMsgIcon { None, Information, Warning, Error };
// Shows a modal message box with an OK button, or hands it to the test sink.
void QuorbinMessage(QWidget* parent, const QString& text, const QString& caption = QString(),
                    QuorbinMsgIcon icon = QuorbinMsgIcon::None);
// Runs a dialog modally (exec), or through the test runner.
int QuorbinExec(QDialog* dlg);

enum class QuorbinAnswer { Save, Discard, Cancel };
// Asks text with the buttons save / discard / cancel (Esc is cancel).
QuorbinAnswer QuorbinAskSave(QWidget* parent, const QString& text);
// The program's title, for the library's message boxes.
QString QuorbinCaption();

struct QuorbinTestHooks {
  std::function<void(const QString& text, const QString& caption)> onMessage;
  std::function<int(QDialog*)> runModal;
  // Answers QuorbinAskSave; unset: discard, so tests that close windows
  // go on as before.
  std::function<QuorbinAnswer(const QString& text)> onAsk;
};
// nullptr restores the real windows.
void SetQuorbinTestHooks(const QuorbinTestHooks* hooks);
