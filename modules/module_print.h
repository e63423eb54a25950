#pragma once
// The module bill editors' binding to the print library: one library
// handle per editor unit, loaded at its first print or design action and
// kept for the run; the print data of a module bill; the template
// save-back that stores a designed template with the module.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class PluginLibrary;
class QWidget;

namespace modprint {

using SaveCallback = void (*)(const char* utf8);

// One per editor unit (the one-table and the master/detail editor each
// keep their own). The handle stays loaded until the process ends.
class UnitLibrary {
 public:
  UnitLibrary();
  ~UnitLibrary();
  bool isLoaded() const;
  int loadCount() const { return loads_; }  // how often the file was loaded
  // Test seam: drops the handle so the next action loads again.
  void reset();
  PluginLibrary* ensure();

 private:
  std::unique_ptr<PluginLibrary> lib_;
  int loads_ = 0;
};

// The master data: one object in slot order, key = caption with every
// space removed, value = the field text; wrapped in an array. Throws
// std::runtime_error naming the key when two slots give the same key.
QString PrintMasterData(const QStringList& captions, const QStringList& texts);
// The one-table detail data.
inline QString NoDetailRows() { return QStringLiteral("[]"); }

enum class Result { Ran, NoLibrary, NoSetInit };
// Loads (once per unit) and calls SetInit with UTF-8 texts (an empty text
// as "", never null). Shows "打印组件已损坏1"/"打印组件已损坏2" on failure.
Result RunSetInit(UnitLibrary& unit, QWidget* parent, const QString& templ, const QString& master,
                  const QString& detail, SaveCallback onSave, const QString& mode);

// The module save-back: the text (any, "" included) becomes the unit's
// template, the unit's cache is cleared and "s=Xmoban.updateprint" is
// posted for Tsysmain.curmodule. The post has no reply handler of its own;
// a refusal is shown so a failed store is not silent.
void StoreTemplate(const char* utf8, QString& unitTemplate, const std::function<void()>& clearCache);
QStringList UpdatePrintParams(const QString& moduleId, const QString& text);

}  // namespace modprint
