#pragma once
// The table of ledger entries, receipts ("xssr") and payments ("cgfk"):
// id, account_id, fjzb, fno, f27 (type), f1..f18, f21, f28, fuser, fname.
// Both the ledger family and the stock notes (arrears) need it, whichever
// migrates first creates it.
#include <QStringList>

// "CREATE TABLE IF NOT EXISTS ledger_entries ..." and its book index.
QStringList LedgerEntriesTableStatements();
