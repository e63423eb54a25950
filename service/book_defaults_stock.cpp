#include "book_defaults.h"

Json DefaultStockBookConfig() { return Json::object(); }
