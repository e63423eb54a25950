#include "book_defaults.h"

Json DefaultLedgerBookConfig() { return Json::object(); }
