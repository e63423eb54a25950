// Xcompany.*: the customers ("ck") and suppliers ("rk") of a stock book.
#include "api.h"
#include "stock_books.h"

namespace {

const StockBaseDef& Companies() {
  static const StockBaseDef d = [] {
    StockBaseDef c;
    c.table = QStringLiteral("company");
    // The note-header slots of its kind; "f2" is the company name.
    for (int i = 1; i <= 16; ++i) c.slots_ << QStringLiteral("f%1").arg(i);
    c.slots_ << QStringLiteral("f27") << QStringLiteral("f28");
    c.noun = QStringLiteral("往来单位");
    c.requiredField = QStringLiteral("f2");
    c.requiredNoun = QStringLiteral("公司名称");
    c.kinds = true;
    c.idText = true;
    c.withFuser = true;
    return c;
  }();
  return d;
}

}  // namespace

void MigrateXcompany(ServiceDb& db) { MigrateStockBase(db, QStringLiteral("xcompany"), Companies()); }

void RegisterXcompanyMethods(MethodTable& t) {
  t.add(QStringLiteral("Xcompany.getlist"), [](ApiCall& c) { return StockBaseList(c, Companies()); });
  t.add(QStringLiteral("Xcompany.getitem"), [](ApiCall& c) { return StockBaseItem(c, Companies()); });
  t.add(QStringLiteral("Xcompany.insert"), [](ApiCall& c) { return StockBaseInsert(c, Companies()); });
  // Hidden inputs are not sent: the merge keeps their slots, "f27", "f28" and "fuser".
  t.add(QStringLiteral("Xcompany.updata"), [](ApiCall& c) { return StockBaseUpdate(c, Companies()); });
  t.add(QStringLiteral("Xcompany.delete"), [](ApiCall& c) { return StockBaseDelete(c, Companies()); });
  t.add(QStringLiteral("Xcompany.impexcel"), [](ApiCall& c) { return StockBaseImport(c, Companies()); });
}
