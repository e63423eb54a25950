#pragma once
// The configuration texts a new account book gets.
#include "json.h"

// StockBookConfig ("fkuset") of a new stock book.
Json DefaultStockBookConfig();
// LedgerBookConfig ("fjzbset") of a new ledger book.
Json DefaultLedgerBookConfig();
