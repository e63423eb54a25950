#pragma once
// The configuration texts a new account book gets.
#include "json.h"

// StockBookConfig ("fkuset") of a new stock book.
Json DefaultStockBookConfig();
// LedgerBookConfig ("fjzbset") of a new ledger book.
Json DefaultLedgerBookConfig();

// Print template of a new stock book's outbound ("fckmob") or inbound
// ("frkmob") notes, built from its StockBookConfig's titles.
Json DefaultNoteTemplate(const Json& stockConfig, bool outbound);
// Print template of a new ledger book's income ("fsrmob") or expense
// ("fzcmob") entries, or of a stock book's receipts and payments (its own
// "fsrmob"/"fzcmob", receipt true), built from a LedgerBookConfig's titles.
Json DefaultEntryTemplate(const Json& ledgerConfig, bool income, bool receipt = false);
