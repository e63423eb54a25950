/*
 * Turns an Excel sheet into ledger entries and posts them in one request. ImportLedgerExcel drives
 * the steps in order: pick and read the file, match its title row with the grid columns, check the
 * rows and build the entries, post them, then show the reply. A step that fails shows its message
 * and ends the import, so nothing is sent until the whole sheet has passed. The column map ties
 * the steps together: the row checks and the entry building both read their cells through it.
 */
#include "u_jzbimp.h"

#include <QDate>
#include <QFileInfo>
#include <QPointer>

#include "api_reply.h"
#include "data_grid.h"
#include "dialogs.h"
#include "u_data.h"

QString NormalizeImportTitle(const QString& t) {
  // trimmed() takes white space of every kind off the ends, while inside the text just the four
  // characters below go: " 金 额 " becomes "金额".
  QString s = t.trimmed();
  s.remove(QLatin1Char(' ')).remove(QLatin1Char('\t')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
  return s;
}

LedgerColumnMap MapExcelColumns(const QStringList& titles, const std::vector<ImportGridColumn>& columns) {
  LedgerColumnMap map;
  for (int c = 0; c < titles.size(); ++c) {
    const QString t = NormalizeImportTitle(titles.at(c));
    if (t.isEmpty()) continue;
    for (const ImportGridColumn& col : columns) {
      if (col.field.isEmpty() || NormalizeImportTitle(col.caption).compare(t, Qt::CaseInsensitive) != 0) continue;
      // The first grid column that matches wins, so a sheet column feeds one field at most. Two
      // sheet columns can still map to the same field; KeyField and BuildLedgerImport both settle
      // that by taking the first.
      map.emplace_back(col.field, c);
      break;
    }
  }
  return map;
}

namespace {

// The program's short date ("yyyy/m/d") or exactly "yyyy-mm-dd".
bool IsImportDate(const QString& t) {
  if (QDate::fromString(t, QStringLiteral("yyyy/M/d")).isValid()) return true;
  // The length is tested first, so at() stays inside the text. "2024-02-30" has the right shape
  // but fails at isValid().
  if (t.size() != 10 || t.at(4) != QLatin1Char('-') || t.at(7) != QLatin1Char('-')) return false;
  bool a = false, b = false, c = false;
  const QDate d(t.left(4).toInt(&a), t.mid(5, 2).toInt(&b), t.mid(8, 2).toInt(&c));
  return a && b && c && d.isValid();
}

bool IsNumber(const QString& t) {
  bool ok = false;
  t.toDouble(&ok);
  return ok;
}

// A row may be shorter than the title row; a cell past its end counts as empty.
QString Cell(const QStringList& row, int c) { return c < row.size() ? row.at(c).trimmed() : QString(); }

// The cell of the first mapped column of the field.
QString KeyField(const QStringList& row, const LedgerColumnMap& map, const char* field) {
  // A field without a mapped column reads as empty, so a sheet that lacks the title for f2 fails
  // the check at its first non-empty row.
  for (const auto& [f, c] : map)
    if (f == QLatin1String(field)) return Cell(row, c);
  return QString();
}

}  // namespace

QString CheckImportRow(int r, const QString& company, const QString& type, const QString& date, const QString& amount) {
  // The titles are row 0, so the first data row, r = 1, is reported as 第2行.
  const QString at = QStringLiteral("第%1").arg(r + 1);
  QString f;
  if (company.isEmpty()) f += at + QStringLiteral("行：公司/备注不能为空；");
  if (type.isEmpty()) f += at + QStringLiteral("行：收支类型不能为空；");
  else if (type != QStringLiteral("收入") && type != QStringLiteral("支出"))
    f += at + QStringLiteral("行：收支类型只能是\"收入\"或\"支出\"；");
  if (date.isEmpty()) f += at + QStringLiteral("行：日期不能为空；");
  else if (!IsImportDate(date)) f += at + QStringLiteral("行：日期格式错误，请使用yyyy-mm-dd格式；");
  if (amount.isEmpty()) f += at + QStringLiteral("行：金额不能为空；");
  else if (!IsNumber(amount)) f += at + QStringLiteral("行：金额格式错误，请输入有效数字；");
  return f;
}

QString SignedAmount(const QString& text, const QString& type) {
  QString t = text.trimmed();
  if (t.isEmpty() || !IsNumber(t)) return t;
  // The typed sign is dropped and the type alone decides: "-12.5" becomes "12.5" for 收入, and "+8"
  // becomes "-8" for 支出.
  if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) t.remove(0, 1);
  return type == QStringLiteral("支出") ? QStringLiteral("-") + t : t;
}

bool BuildLedgerImport(const std::vector<QStringList>& sheet, const LedgerColumnMap& map, Json& entries,
                       QString* message) {
  entries = Json::array();
  std::vector<int> rows;
  for (int r = 1; r < static_cast<int>(sheet.size()); ++r) {
    bool empty = true;
    // Only mapped columns count here: a row with text solely in other columns is skipped as empty.
    for (const auto& fc : map) empty = empty && Cell(sheet[r], fc.second).isEmpty();
    if (!empty) rows.push_back(r);
  }
  if (rows.size() > static_cast<size_t>(kMaxLedgerImportRows)) {
    *message =
        QStringLiteral("Excel数据行数超过限制！\n\r当前数据：%1 条，一次最大允许：%2 条\n\r请修改Excel文件后重新导入。")
            .arg(rows.size())
            .arg(kMaxLedgerImportRows);
    return false;
  }
  for (int r : rows) {
    const QStringList& row = sheet[r];
    const QString type = KeyField(row, map, "f27");
    const QString faults =
        CheckImportRow(r, KeyField(row, map, "f2"), type, KeyField(row, map, "f1"), KeyField(row, map, "f3"));
    // The first faulty row ends the build, with all of that row's faults in the message. entries
    // may already hold earlier rows then, so it must not be used after false.
    if (!faults.isEmpty()) {
      *message = QStringLiteral("导入校验失败：\n\r") + faults;
      return false;
    }
    Json e = Json::object();
    for (const auto& [f, c] : map) {
      // The operator is not taken from the sheet, even when its column is mapped.
      if (f == QLatin1String("fuser")) continue;
      // A field under two titles: the first column counts.
      if (e.contains(toStd(f))) continue;
      e[toStd(f)] = toStd(f == QLatin1String("f3") ? SignedAmount(Cell(row, c), type) : Cell(row, c));
    }
    entries.push_back(std::move(e));
  }
  if (entries.empty()) {
    *message = QStringLiteral("没有可导入的有效数据，请检查Excel内容和标题映射。");
    return false;
  }
  return true;
}

QString LedgerImportReplyMessage(const QString& reply, bool* ok) {
  *ok = false;
  const ApiReply r = ApiReply::read(reply);
  if (!r.isObject()) return QStringLiteral("服务器响应格式错误！");
  if (r.retOk() && r.hasData() && r.codeOk()) {
    *ok = true;
    auto it = r.data()->find("xx");
    // A missing or non-array "xx" counts as 0 and still reports success, just without a number.
    const int n = it != r.data()->end() && it->is_array() ? static_cast<int>(it->size()) : 0;
    return n < 1 ? QStringLiteral("批量导入成功！") : QStringLiteral("批量导入成功！共导入 %1 条记录。").arg(n);
  }
  QString m = r.dataMsg();
  if (m.isEmpty()) m = r.msg();
  if (m.isEmpty()) m = QStringLiteral("未知错误");
  return QStringLiteral("导入失败：") + m;
}

std::vector<ImportGridColumn> LedgerImportColumns(DataGrid* grid) {
  std::vector<ImportGridColumn> cols;
  for (int c = 0; c < grid->columnCount(); ++c) {
    const DataGridColumn& g = grid->gridColumn(c);
    if (!g.fieldName.isEmpty()) cols.push_back({g.fieldName, g.title});
  }
  return cols;
}

void ImportLedgerExcel(QWidget* parent, const std::vector<ImportGridColumn>& columns,
                       std::function<void()> onImported) {
  const QString path = AskOpenFileName(parent, QStringLiteral("请选择要导入的Excel文件"),
                                       QStringLiteral("Excel文件 (*.xlsx *.xls);;所有文件 (*.*)"));
  if (path.isEmpty()) return;
  if (!QFileInfo::exists(path)) {
    ShowMessage(parent, QStringLiteral("文件不存在：") + path);
    return;
  }
  std::vector<QStringList> sheet;
  QString err;
  if (!ReadSheetTexts(path, sheet, &err) || sheet.empty()) {
    ShowMessage(parent, QStringLiteral("无法读取Excel工作表！"));
    return;
  }
  const LedgerColumnMap map = MapExcelColumns(sheet.front(), columns);
  if (map.empty()) {
    ShowMessage(parent, QStringLiteral("无法建立字段映射，请检查Excel标题行是否与系统字段匹配！"));
    return;
  }
  Json entries;
  QString message;
  if (!BuildLedgerImport(sheet, map, entries, &message)) {
    ShowMessage(parent, message);
    return;
  }
  const QStringList params{QStringLiteral("s=Xdanf.danexcel"),        QStringLiteral("fjzb=") + sysmain->ledgerBook(),
                           QStringLiteral("fname=") + sysmain->sname, QStringLiteral("token=") + sysmain->token,
                           QStringLiteral("t=") + ApiTimestamp(),     QStringLiteral("jdata=") + dumpJsonQ(entries)};
  // The parent may be destroyed before the reply comes, which turns guard null. onImported runs
  // regardless of that, so the callback has to guard whatever it touches.
  QPointer<QWidget> guard(parent);
  PostApi(params, parent, [guard, onImported](const QString& reply) {
    bool ok = false;
    ShowMessage(guard, LedgerImportReplyMessage(reply, &ok));
    if (ok && onImported) onImported();
  });
}
