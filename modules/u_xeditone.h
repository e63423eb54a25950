#pragma once
// Tf_xeditone: the editor of one bill of a one-table module (28 slots, f1
// a date, f21 and f28 memos) and, with "开启自定义模式", the in-place
// designer of the module's layout. Everything but its kind table lives in
// ModuleEditorBase.
//
// The opener sets Tsysmain.curmodule, editid and mobtitle, creates the
// editor (for an existing bill it fills edt_f1..edt_f28) and runs it
// modally. mobsaved is "1" after a successful layout save.
#include "module_editor.h"

// Unit state shared by every one-table editor of the run.
namespace xeditone {
extern QString mobcacheid;
extern Json mobcache;  // "data" of the cached module; null when empty
extern QString mobprint;
extern bool editonealive;
modprint::UnitLibrary& PrintLibrary();
void ClearModuleCache();
void TemplateSaved(const char* utf8);  // the unit's SetInit save callback
// The built-in place of a slot (1..28) in the bill area.
modrec::SlotLayout BuiltInSlot(int n);
}  // namespace xeditone

class Tf_xeditone : public ModuleEditorBase {
  Q_OBJECT
 public:
  explicit Tf_xeditone(QWidget* owner = nullptr);

  static constexpr int kSlots = modrec::kOneTableSlots;
  static bool IsMemoSlot(int n) { return n == 21 || n == 28; }
  static bool IsLineSlot(int n) { return n >= 2 && !IsMemoSlot(n); }
};
