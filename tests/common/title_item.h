#pragma once
// One entry of a field-title list ("jzbtitles", "kutitles", …) as the
// service stores it.
#include "json.h"

inline Json TitleItem(const char* name, const char* title, bool visible = true, int width = 100) {
  return Json{{"title", title}, {"name", name},    {"visible", visible},
              {"width", width}, {"isheji", false}, {"oldname", title}};
}
