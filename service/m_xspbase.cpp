// Xspbase.*: the product base of a stock book.
#include "api.h"
#include "stock_books.h"

namespace {

const StockBaseDef& Products() {
  static const StockBaseDef d = [] {
    StockBaseDef p;
    p.table = QStringLiteral("spbase");
    // "txt4".."txt6" belong to note rows and are never product fields.
    p.slots_ << QStringLiteral("txt1") << QStringLiteral("txt2") << QStringLiteral("txt3");
    for (int i = 7; i <= 18; ++i) p.slots_ << QStringLiteral("txt%1").arg(i);
    p.slots_ << QStringLiteral("rkprice") << QStringLiteral("ckprice");
    p.noun = QStringLiteral("商品");
    p.requiredField = QStringLiteral("txt1");
    p.requiredNoun = QStringLiteral("商品名称");
    return p;
  }();
  return d;
}

}  // namespace

void MigrateXspbase(ServiceDb& db) { MigrateStockBase(db, QStringLiteral("xspbase"), Products()); }

void RegisterXspbaseMethods(MethodTable& t) {
  t.add(QStringLiteral("Xspbase.getlist"), [](ApiCall& c) { return StockBaseList(c, Products()); });
  t.add(QStringLiteral("Xspbase.getitem"), [](ApiCall& c) { return StockBaseItem(c, Products()); });
  t.add(QStringLiteral("Xspbase.insert"), [](ApiCall& c) { return StockBaseInsert(c, Products()); });
  // An update merges: "txt18" has no input in the editor and keeps its value.
  t.add(QStringLiteral("Xspbase.update"), [](ApiCall& c) { return StockBaseUpdate(c, Products()); });
  t.add(QStringLiteral("Xspbase.delete"), [](ApiCall& c) { return StockBaseDelete(c, Products()); });
  t.add(QStringLiteral("Xspbase.impexcel"), [](ApiCall& c) { return StockBaseImport(c, Products()); });
}
