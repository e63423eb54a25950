/*
 * Imports products or companies from the first sheet of an Excel file into the service. The run
 * goes from the right check through file choice and confirmation to reading the sheet, matching
 * its title row to fields, turning rows into JSON objects and posting them in one request. Each
 * stage that finds nothing usable shows a message and stops before anything is sent. The
 * differences between the two imports sit in StockImportKind, which the mapping, the row check and
 * the reply text all consult.
 */
#include "excel_import.h"

#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "api_reply.h"
#include "dialogs.h"
#include "u_data.h"
#include "excel_book.h"
#include "xlsx_book.h"

StockImportKind StockImportKind::products() {
  StockImportKind k;
  k.caption = QStringLiteral("导入商品资料");
  k.fieldsLine = QStringLiteral("支持的字段包括：商品名称、规格、单位、进货价、成本价、出库价等");
  k.refusal = QStringLiteral("你没有【导入权限】，请联系您的管理员分配权限。");
  k.requiredField = QStringLiteral("txt1");
  k.skippedText = QStringLiteral(" 行数据（商品名称为空或缺失）");
  // Makes the two sale and purchase price titles recognised and fills missing prices with "0";
  // companies leave it off.
  k.priceTitles = true;
  k.method = QStringLiteral("s=Xspbase.impexcel");
  return k;
}

StockImportKind StockImportKind::companies() {
  StockImportKind k;
  k.caption = QStringLiteral("导入公司资料");
  k.fieldsLine = QStringLiteral("支持的字段包括：公司名称、联系人、电话、地址等");
  // The right asked for is the import right, whatever the old text said.
  k.refusal = QStringLiteral("你没有【导入权限】，请联系您的管理员分配权限。");
  k.requiredField = QStringLiteral("f2");
  k.skippedText = QStringLiteral(" 行数据（公司名称为空或缺失）");
  // Lets a count that arrives as a JSON number be shown as well as one sent as a string.
  k.idsAnyJson = true;
  k.method = QStringLiteral("s=Xcompany.impexcel");
  return k;
}

// Returns one entry per title, empty for an unknown one, so that index c here and cell c of a data
// row mean the same column. Dropping unknown titles would shift the values after them into wrong
// fields.
QStringList MapImportTitles(const QStringList& titles, const std::vector<ImportGridColumn>& columns,
                            const StockImportKind& kind) {
  QStringList fields;
  for (const QString& cell : titles) {
    const QString t = cell.trimmed();
    QString f;
    if (t.isEmpty()) {
    } else if (kind.priceTitles && t == QStringLiteral("出库单价")) {
      f = QStringLiteral("ckprice");
    } else if (kind.priceTitles && t == QStringLiteral("入库单价")) {
      f = QStringLiteral("rkprice");
    } else {
      // A title may be the caption or the field name itself, compared exactly after trimming; the
      // first matching grid column wins.
      for (const ImportGridColumn& c : columns)
        if (c.caption == t || c.field == t) {
          f = c.field;
          break;
        }
    }
    fields << f;
  }
  return fields;
}

// With fields txt1, empty, ckprice, the product row "A", "n", "5" becomes txt1 "A", ckprice "5"
// and rkprice "0". The unknown second column is left out.
ImportRows ClassifyImportRows(const std::vector<QStringList>& sheet, const QStringList& fields,
                              const StockImportKind& kind) {
  ImportRows out;
  // Row 0 holds the titles, so data starts at 1.
  for (size_t r = 1; r < sheet.size(); ++r) {
    const QStringList& cells = sheet[r];
    // A row whose first cell is blank is passed over silently and not counted as skipped,
    // whichever field that column holds.
    if (cells.isEmpty() || cells.first().trimmed().isEmpty()) continue;
    Json obj = Json::object();
    for (int c = 0; c < fields.size(); ++c) {
      const QString& f = fields.at(c);
      if (f.isEmpty()) continue;
      // Two titles of one field: the first column's value counts.
      if (obj.contains(toStd(f))) continue;
      // A row shorter than the title row gives empty text for the remaining fields, so the keys
      // are the same in each object.
      obj[toStd(f)] = toStd(c < cells.size() ? cells.at(c).trimmed() : QString());
    }
    auto req = obj.find(toStd(kind.requiredField));
    // Also true when the sheet has no column for the required field; then each row that gets here
    // is counted as skipped.
    if (req == obj.end() || toQ(req->get<std::string>()).trimmed().isEmpty()) {
      ++out.skipped;
      continue;
    }
    if (kind.priceTitles)
      for (const char* p : {"ckprice", "rkprice"}) {
        auto it = obj.find(p);
        // Covers both a sheet without the price column and a blank cell in it.
        if (it == obj.end() || toQ(it->get<std::string>()).trimmed().isEmpty()) obj[p] = "0";
      }
    out.rows.push_back(std::move(obj));
  }
  return out;
}

QString NoValidRowsMessage(const ImportRows& r, const StockImportKind& kind) {
  if (r.skipped == 0) return QStringLiteral("没有找到有效的数据行！");
  return QStringLiteral("没有找到有效的数据行！\r\n跳过了 ") + QString::number(r.skipped) + kind.skippedText;
}

// Checks from the outside in: the reply's form, then ret, then the data part with its code. ok
// turns true only after all of them pass, and the caller refreshes its list on that alone.
QString ImportReplyMessage(const QString& replyText, const StockImportKind& kind, bool* ok) {
  *ok = false;
  const ApiReply r = ApiReply::read(replyText);
  if (!r.isObject()) return QStringLiteral("服务器响应格式错误！");
  // A refused or failed transport names its reason instead of "未知错误".
  if (!r.ret().isEmpty() && !r.retOk())
    return QStringLiteral("导入失败：") + (r.msg().isEmpty() ? QStringLiteral("未知错误") : r.msg());
  // An empty ret is not treated as a refusal above, so the reply still has to show a data part
  // here.
  if (!r.hasData()) return QStringLiteral("服务器响应格式错误！");
  if (!r.codeOk()) return QStringLiteral("导入失败：") + (r.hasDataMsg() ? r.dataMsg() : QStringLiteral("未知错误"));
  // Stays "0" when ids is missing or has a type this kind does not accept; the import still counts
  // as successful.
  QString ids = QStringLiteral("0");
  auto it = r.data()->find("ids");
  if (it != r.data()->end()) {
    if (it->is_string()) ids = toQ(it->get<std::string>());
    else if (kind.idsAnyJson) ids = toQ(dumpJson(*it));
  }
  *ok = true;
  return QStringLiteral("Excel导入完成！\r\n成功导入：%1 条记录").arg(ids);
}

bool ReadSheetTexts(const QString& path, std::vector<QStringList>& rows, QString* error) {
  XlsxSheet sheet;
  if (!ReadExcelFirstSheet(path, sheet, error)) return false;
  // Cleared only after the file was read, so a failed read leaves the caller's rows as they were.
  rows.clear();
  // lastRow and lastCol are inclusive. Each row gets the full sheet width, so blank cells keep
  // their position.
  for (int r = 0; r <= sheet.lastRow(); ++r) {
    QStringList cells;
    for (int c = 0; c <= sheet.lastCol(); ++c) cells << sheet.text(r, c);
    rows.push_back(cells);
  }
  return true;
}

namespace {

// The confirmation window of the import, built at run time. It takes at
// least 400 x 200 and grows with its text, so a long path never pushes the
// last line under the buttons.
bool ConfirmImport(QWidget* parent, const StockImportKind& kind, const QString& path) {
  QDialog dlg(parent);
  dlg.setObjectName(QStringLiteral("ImportConfirmForm"));
  dlg.setWindowTitle(kind.caption);
  auto* text = new QLabel(&dlg);
  text->setObjectName(QStringLiteral("lab_info"));
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  text->setText(QStringLiteral("准备导入文件：\r\n") + path + QStringLiteral("\r\n\r\n") +
                QStringLiteral("注意：Excel文件第一行应为字段标题，") + QStringLiteral("\r\n") + kind.fieldsLine);
  auto* ok = new QPushButton(QStringLiteral("开始导入"), &dlg);
  ok->setObjectName(QStringLiteral("btn_start"));
  ok->setFixedSize(80, 28);
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("取消"), &dlg);
  cancel->setObjectName(QStringLiteral("btn_cancel"));
  cancel->setFixedSize(80, 28);
  auto* lay = new QVBoxLayout(&dlg);
  lay->setContentsMargins(20, 20, 20, 20);
  lay->setSpacing(10);
  lay->addWidget(text, 1);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  lay->addLayout(buttons);
  // Measured with the font the window shows: the widest unbreakable part
  // (a path without separators) widens the window, the wrapped lines make it taller.
  dlg.ensurePolished();
  text->ensurePolished();
  // 360 is the 400 minimum width less the two margins of 20.
  const int textWidth = std::max(360, text->minimumSizeHint().width());
  const int textHeight = std::max(100, text->heightForWidth(textWidth));
  text->setMinimumSize(textWidth, textHeight);
  const QMargins m = lay->contentsMargins();
  // The height adds up margins, text, the gap and the 28 high buttons. The smallest text gives 20
  // + 100 + 10 + 28 + 20 = 178, which expandedTo then raises to 200.
  const QSize needed(m.left() + textWidth + m.right(), m.top() + textHeight + lay->spacing() + 28 + m.bottom());
  dlg.setFixedSize(needed.expandedTo(QSize(400, 200)));
  QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
  return dlg.exec() == QDialog::Accepted;
}

}  // namespace

// Runs on the calling thread up to the post; the result message and onImported follow when the
// reply arrives. onImported is called only after a successful import.
void RunStockExcelImport(QWidget* parent, const StockImportKind& kind, const std::vector<ImportGridColumn>& columns,
                         const QStringList& extraParams, std::function<void()> onImported) {
  if (!sysmain->hasRight(QStringLiteral("4"))) {
    ShowMessage(parent, kind.refusal);
    return;
  }
  const QString path = AskOpenFileName(parent, QStringLiteral("请选择要导入的Excel文件"),
                                       QStringLiteral("Excel文件 (*.xlsx *.xls);;所有文件 (*.*)"));
  if (path.isEmpty()) return;
  if (!ConfirmImport(parent, kind, path)) return;
  // The file can disappear while the confirmation window is open, and this gives a clearer message
  // than a failed read.
  if (!QFileInfo::exists(path)) {
    ShowMessage(parent, QStringLiteral("文件不存在：") + path);
    return;
  }
  std::vector<QStringList> sheet;
  QString err;
  if (!ReadSheetTexts(path, sheet, &err)) {
    ShowMessage(parent, QStringLiteral("无法读取Excel工作表！"));
    return;
  }
  const QStringList fields = MapImportTitles(sheet.empty() ? QStringList() : sheet.front(), columns, kind);
  bool any = false;
  // One recognised title is enough to go on; whether the required field is among them shows in the
  // row check.
  for (const QString& f : fields) any = any || !f.isEmpty();
  if (!any) {
    ShowMessage(parent, QStringLiteral("未找到匹配的字段，请检查Excel文件的标题行！\r\n") + kind.fieldsLine);
    return;
  }
  const ImportRows rows = ClassifyImportRows(sheet, fields, kind);
  if (rows.rows.empty()) {
    ShowMessage(parent, NoValidRowsMessage(rows, kind));
    return;
  }
  QStringList params{kind.method, QStringLiteral("binfo=") + dumpJsonQ(rows.rows),
                     QStringLiteral("fjzb=") + sysmain->kufjzb};
  params << extraParams << QStringLiteral("token=") + sysmain->token << QStringLiteral("t=") + ApiTimestamp();
  // The parent can be closed before the reply comes; the guarded pointer then turns null instead
  // of dangling.
  QPointer<QWidget> guard(parent);
  PostApi(params, parent, [guard, kind, onImported](const QString& reply) {
    bool ok = false;
    const QString msg = ImportReplyMessage(reply, kind, &ok);
    ShowMessage(guard, msg);
    if (ok && onImported) onImported();
  });
}
