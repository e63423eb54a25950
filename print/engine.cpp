/*
 * Turns JSON rows into a text grid, hands finished template text to the caller's save callback and
 * puts up the modal windows. The window functions first look at one shared hooks pointer, so a
 * headless run can answer them without a screen. Bad data surfaces as a QuorbinError, which the
 * loader leaves for its caller to catch.
 */
#include "engine.h"

#include "template_json.h"
#include "ttext.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <cmath>

EngineGlobals& Engine() {
  // Never destroyed: the unload hook reads it.
  static auto* g = new EngineGlobals;
  return *g;
}

QString JsonCellText(const Json& v) {
  if (v.is_string()) return toQ(v.get<std::string>());
  if (v.is_number_integer()) return QString::number(v.get<long long>());
  if (v.is_number_unsigned()) return QString::number(v.get<unsigned long long>());
  // Fifteen significant digits hide binary rounding noise: 0.30000000000000004 prints as 0.3.
  if (v.is_number_float()) return QString::number(v.get<double>(), 'g', 15);
  if (v.is_boolean()) return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
  // A field without a value (an unset column of the bill) prints empty.
  if (v.is_null()) return QString();
  throw QuorbinError(QStringLiteral("数据值不是文本、数字或逻辑值"));
}

// The first object fixes the columns: row 0 holds their names, and object k goes to row k + 1. For
// [{"a":1,"b":2},{"a":3}] that gives 3 rows and 2 columns, with b blank in the last row. A member
// that first appears in a later object gets no column.
bool LoadDataArray(const QString& text, const QString& gridName) {
  if (text.trimmed().isEmpty()) return false;
  const Json arr = parseJsonLenient(toStd(text));
  if (arr.is_discarded()) throw QuorbinError(QStringLiteral("数据不是有效的JSON文本"));
  if (!arr.is_array()) throw QuorbinError(QStringLiteral("数据不是JSON数组"));
  if (arr.empty()) return false;
  if (!arr[0].is_object()) throw QuorbinError(QStringLiteral("数据行不是JSON对象"));
  QStringList cols;
  for (auto it = arr[0].begin(); it != arr[0].end(); ++it) {
    const QString name = toQ(it.key());
    // Names that differ just in case share one column, under the spelling met first; values are
    // then looked up by exactly that spelling.
    if (!cols.contains(name, Qt::CaseInsensitive)) cols << name;
  }
  TDataGrid* grid = AddGridToRegistry(gridName, static_cast<int>(arr.size()) + 1, cols.size());
  for (int j = 0; j < cols.size(); ++j) grid->SetCell(j, 0, cols[j]);
  for (size_t k = 0; k < arr.size(); ++k) {
    const Json& row = arr[k];
    if (!row.is_object()) throw QuorbinError(QStringLiteral("数据行不是JSON对象"));
    for (int j = 0; j < cols.size(); ++j) {
      auto it = row.find(toStd(cols[j]));
      grid->SetCell(j, static_cast<int>(k) + 1, it == row.end() ? QString() : JsonCellText(*it));
    }
  }
  return true;
}

void WriteTemplate(const TprintScene& scene, const QString& moduleName, const QString& name,
                   const TemplateGeometry& g) {
  // The bytes live in this local while the callback runs, so a callback that needs the text later
  // has to copy it.
  const QByteArray utf8 = TemplateText(scene, moduleName, name, g).toUtf8();
  if (Engine().SaveCallback) Engine().SaveCallback(utf8.constData());
}

// ---- seams -----------------------------------------------------------------

namespace {
const QuorbinTestHooks* g_hooks = nullptr;
}

void SetQuorbinTestHooks(const QuorbinTestHooks* hooks) { g_hooks = hooks; }

void QuorbinMessage(QWidget* parent, const QString& text, const QString& caption, QuorbinMsgIcon icon) {
  if (g_hooks && g_hooks->onMessage) {
    g_hooks->onMessage(text, caption);
    return;
  }
  QMessageBox box(parent);
  box.setObjectName(QStringLiteral("QuorbinMessageBox"));
  box.setWindowTitle(caption.isEmpty() ? QuorbinCaption() : caption);
  box.setText(text);
  switch (icon) {
    case QuorbinMsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case QuorbinMsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case QuorbinMsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    default: break;
  }
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

QString QuorbinCaption() {
  // A host that names itself through its display name gets that title;
  // otherwise the program's own, never the executable's name ("vantrel").
  const QString display = QGuiApplication::applicationDisplayName();
  // Qt gives back the application name when no display name was set, so equal names count as
  // unset.
  if (!display.isEmpty() && display != QCoreApplication::applicationName()) return display;
  return QStringLiteral("Corbelline");
}

QuorbinAnswer QuorbinAskSave(QWidget* parent, const QString& text) {
  // The message and dialog functions fall back to the real window when their own hook is unset;
  // here installed hooks keep the box from showing at all.
  if (g_hooks) return g_hooks->onAsk ? g_hooks->onAsk(text) : QuorbinAnswer::Discard;
  QMessageBox box(parent);
  box.setObjectName(QStringLiteral("QuorbinAskBox"));
  box.setWindowTitle(QuorbinCaption());
  box.setIcon(QMessageBox::Question);
  box.setText(text);
  QPushButton* save = box.addButton(QStringLiteral("保存"), QMessageBox::AcceptRole);
  QPushButton* discard = box.addButton(QStringLiteral("不保存"), QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
  box.setDefaultButton(save);
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == save) return QuorbinAnswer::Save;
  if (box.clickedButton() == discard) return QuorbinAnswer::Discard;
  // Escape and closing the box both land here, so a question left unanswered neither saves nor
  // discards.
  return QuorbinAnswer::Cancel;
}

int QuorbinExec(QDialog* dlg) {
  if (g_hooks && g_hooks->runModal) return g_hooks->runModal(dlg);
  return dlg->exec();
}
