/*
 * Supplies the shared state and the table of settings that turn ModuleEditorBase into the
 * one-table bill editor. The state lives at namespace level, so it outlasts each editor. The table
 * carries its addresses to the base, and buildForm() runs after the base has been given that
 * table.
 */
#include "u_xeditone.h"

#include "u_data.h"

using namespace modrec;

namespace xeditone {
QString mobcacheid;
Json mobcache;
QString mobprint;
bool editonealive = false;

modprint::UnitLibrary& PrintLibrary() {
  static modprint::UnitLibrary lib;
  return lib;
}

// mobprint stays as it is; the module id and the cached data are dropped together, so neither can
// describe a different module from the other.
void ClearModuleCache() {
  mobcacheid.clear();
  mobcache = Json();
}

void TemplateSaved(const char* utf8) { modprint::StoreTemplate(utf8, mobprint, ClearModuleCache); }

SlotLayout BuiltInSlot(int n) {
  struct P {
    int l, t, w, h, tab;
  };
  // The index is the slot number, entry 0 is filler, and n has to stay within 1..kOneTableSlots.
  // Places do not follow slot order: slot 25 stands at 8,488, left of slot 22 at 401,488, and slot
  // 26 has tab order 0 while slot 1 has 26.
  static const P places[kOneTableSlots + 1] = {
      {0, 0, 0, 0, 0},         {12, 8, 380, 40, 26},  {400, 12, 380, 40, 1},   {8, 61, 380, 40, 2},
      {400, 61, 380, 40, 3},   {8, 104, 380, 40, 4},  {400, 104, 380, 40, 5},  {8, 152, 380, 40, 6},
      {400, 152, 380, 40, 7},  {8, 200, 380, 40, 8},  {401, 200, 380, 40, 9},  {8, 248, 380, 40, 10},
      {401, 248, 380, 40, 11}, {8, 296, 380, 40, 12}, {401, 296, 380, 40, 13}, {8, 344, 380, 40, 14},
      {400, 344, 380, 40, 15}, {8, 392, 380, 40, 16}, {401, 392, 380, 40, 17}, {8, 440, 380, 40, 18},
      {401, 440, 380, 40, 19}, {8, 637, 776, 80, 24}, {401, 488, 380, 40, 21}, {8, 536, 380, 40, 22},
      {400, 536, 380, 40, 23}, {8, 488, 380, 40, 20}, {12, 584, 380, 40, 0},   {408, 584, 380, 40, 27},
      {12, 724, 769, 80, 25}};
  const P& p = places[n];
  SlotLayout s;
  s.caption = n == 26 ? QStringLiteral("自定义：") : QStringLiteral("自定义");
  s.visible = true;
  s.place = QRect(p.l, p.t, p.w, p.h);
  s.taborder = p.tab;
  return s;
}
}  // namespace xeditone

using namespace xeditone;

namespace {
// Designated initialisers have to keep the order in which the struct declares its members.
const ModuleEditorKind kOneTable{
    .objectName = "f_xeditone",
    .slotCount = modrec::kOneTableSlots,
    .memoSlots = {21, 28},
    .lastQuickSlot = 21,
    .labelWidth = 120,
    .designPanelWidth = 330,
    .billName = "pnl_bill",
    .billWidth = 800,
    .billHeight = 820,
    .designButton = "btn_mobprint",
    .quickMethod = "s=Xdanone.getquitdanf",
    .insertMethod = "s=Xdanone.daninsert",
    .updateMethod = "s=Xdanone.danupdate",
    .designSaved = "自定义设置保存成功",
    .closeAfterDesignSave = true,
    .cacheEditedBills = true,
    .unit = {.cacheId = &mobcacheid,
             .cache = &mobcache,
             .print = &mobprint,
             .alive = &editonealive,
             .library = &PrintLibrary,
             .clearCache = &ClearModuleCache,
             .templateSaved = &TemplateSaved,
             .builtInSlot = &BuiltInSlot},
};
}  // namespace

Tf_xeditone::Tf_xeditone(QWidget* owner) : ModuleEditorBase(kOneTable, owner) { buildForm(); }
