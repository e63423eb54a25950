#pragma once
// The account books (账套) of the session: the list the service returns,
// the choice of the current ledger and stock books, and their
// configuration texts.
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

#include "json.h"

class Tsysmain;

// One book as "s=Xzhangtao.getListload" (and getDetail) return it:
// "fjzb", "fname", "ftype" ("ku" stock, "jzb" ledger), and the kind's three
// configuration texts, each a JSON object written as a JSON string.
struct AccountBookRecord {
  // A record counts only with a non-empty "fjzb" and "fname" and a known kind.
  static bool isValid(const Json& rec);
  static QString text(const Json& rec, const char* name);  // "" unless a string
};

// A configuration text that is not a JSON object.
class BookConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Member name of record parsed as a JSON object; a null Json when the
// member is missing, not a string or empty. BookConfigError when the text
// is not a JSON object.
Json ParseBookConfig(const Json& record, const char* name);

// The chosen books of a list: per kind the default book wherever it stands
// (the last record with that id), else the first valid book of the kind.
struct BookChoice {
  const Json* ledger = nullptr;
  const Json* stock = nullptr;
};
BookChoice ChooseBooks(const Json& list, const QString& jzbdefault, const QString& kudefault);

// Puts the choice into the session. The configurations are parsed first:
// when one fails nothing changes and BookConfigError is thrown.
void ApplyBookChoice(const BookChoice& choice, Tsysmain& s);

// The request lines of the book list ("fjzb=" only when a default is set).
QStringList BookListParams(const QString& jzbdefault, const QString& kudefault, const QString& token);

// Fetches the book list for the session (defaults from [myset]); the reply
// goes to BooksLoaded, then done (when given) runs with the message that was
// shown, empty on success.
void LoadAccountBooks(std::function<void(const QString& shownMessage)> done = {});
// Handles the book list reply: choose, parse, fill the session; shows what
// went wrong; then always shows the main window and runs its enter-system
// hook. Returns the message shown, empty on success.
QString BooksLoaded(const QString& reply);
