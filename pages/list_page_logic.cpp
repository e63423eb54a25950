/*
 * Works out what a paged list asks for and what it shows, without touching a widget.
 * PageButtonTarget turns a button and the current labels into a page number, ListRequestParams
 * turns a request into ordered lines, and ReadListReply turns the reply text into rows and the
 * next labels. Labels come in as before and go out in the result, so nothing is kept between
 * calls. The direct reader fails on a missing page member where the guarded one uses a fallback.
 * CheckRowAction stands apart and decides about edit and delete.
 */
#include "list_page_logic.h"

#include "api_reply.h"
#include "xhttp.h"

QDate ListStartDate(int dateset, const QDate& today) {
  switch (dateset) {
    case 0: return today.addDays(-10);
    case 1: return today.addDays(-30);
    case 2: return today;
    default: return QDate(today.year(), today.month(), 1);
  }
}

QDate MonthEnd(const QDate& day) { return QDate(day.year(), day.month(), day.daysInMonth()); }

int PageNumberOf(const QString& label) {
  bool ok = false;
  const int n = label.trimmed().toInt(&ok);
  return ok ? n : 1;
}

std::optional<int> PageButtonTarget(PageButton b, const QString& labNow, const QString& labCount) {
  // The labels are compared as text, not as numbers. On page 3 of 7, Prev gives 2, Next 4 and Last
  // 7; on page 1 of 1 all but Search give nothing.
  const bool first = labNow == QLatin1String("1");
  const bool last = labNow == labCount;
  switch (b) {
    case PageButton::Search: return 1;
    case PageButton::First: return first ? std::nullopt : std::optional<int>(1);
    case PageButton::Prev: return first ? std::nullopt : std::optional<int>(PageNumberOf(labNow) - 1);
    case PageButton::Next: return last ? std::nullopt : std::optional<int>(PageNumberOf(labNow) + 1);
    case PageButton::Last:
      // A count of 0 means there is no last page to load, even though the labels differ.
      if (last || labCount == QLatin1String("0")) return std::nullopt;
      return PageNumberOf(labCount);
  }
  return std::nullopt;
}

QStringList ListRequestParams(const ListRequest& r, KeyOrder order) {
  const QString page = QStringLiteral("page=") + QString::number(r.page);
  const QString perpage = QStringLiteral("perpage=") + r.perpage;
  const QString kind = QStringLiteral("fs2z=") + r.kind;
  const QString sdate = QStringLiteral("sdate=") + r.sdate;
  const QString edate = QStringLiteral("edate=") + r.edate;
  const QString fjzb = QStringLiteral("fjzb=") + r.fjzb;
  const QString xlike = QStringLiteral("xlike=") + r.xlike;
  const QString xsort = QStringLiteral("xsort=") + QString::number(r.sort);
  QStringList p{r.method};
  // Only the note order sends r.extra; the detail order leaves it out. Both begin with the method
  // and end with token and t.
  if (order == KeyOrder::Note) p << page << perpage << kind << sdate << edate << fjzb << xlike << r.extra << xsort;
  else p << page << perpage << xlike << sdate << edate << kind << xsort << fjzb;
  p << QStringLiteral("token=") + r.token << QStringLiteral("t=") + r.t;
  return p;
}

namespace {

// A member as the direct reading takes it: its text, or an error.
QString RequiredText(const Json& obj, const char* name, QString* error) {
  // Numbers and booleans pass as text; null, objects and arrays count as missing. error is written
  // only on failure, so a caller can reuse one string and test it after each call.
  if (!obj.is_object() || !obj.contains(name) || obj[name].is_null() || obj[name].is_structured()) {
    *error = QStringLiteral("缺少字段 \"%1\"").arg(QLatin1String(name));
    return QString();
  }
  return JsonValueAsText(obj, name);
}

// The envelope as the direct reading checks it: "ret" as text, then data
// "code". False with what to show; data is the "data" member otherwise.
bool DirectEnvelope(const QString& text, Json& data, QString* message) {
  const QString prefix = QStringLiteral("捕获到异常: ");
  Json reply = parseJsonLenient(text.toStdString());
  if (reply.is_discarded() || !reply.is_object()) {
    *message = prefix + QStringLiteral("响应不是有效的JSON对象");
    return false;
  }
  QString err;
  const QString ret = RequiredText(reply, "ret", &err);
  if (!err.isEmpty()) {
    *message = prefix + err;
    return false;
  }
  if (ret != QLatin1String("200")) {
    *message = JsonValueAsText(reply, "msg");
    return false;
  }
  data = reply.value("data", Json());
  const QString code = RequiredText(data, "code", &err);
  if (!err.isEmpty()) {
    *message = prefix + err;
    return false;
  }
  if (code != QLatin1String("200")) {
    *message = JsonValueAsText(data, "msg");
    return false;
  }
  return true;
}

ListReplyResult ReadDirect(const QString& text, const std::string& rowKey, const ListLabels& before) {
  ListReplyResult r;
  r.labels = before;
  const QString prefix = QStringLiteral("捕获到异常: ");
  Json data;
  if (!DirectEnvelope(text, data, &r.message)) return r;
  QString err;
  // Changes gather in next and reach r.labels only after every check has passed, so a failed reply
  // still returns the labels in before.
  ListLabels next = before;
  next.now = RequiredText(data, "page", &err);
  // Total and count are read with page 1 only. With before at count 7 and sum 130, a reply for
  // page 2 gives now 2 and keeps 7 and 130.
  if (err.isEmpty() && next.now == QLatin1String("1")) {
    r.page1 = true;
    next.sum = RequiredText(data, "xsum", &err);
    if (err.isEmpty()) next.count = RequiredText(data, "xnum", &err);
  }
  if (err.isEmpty() && !(data.contains(rowKey) && data[rowKey].is_array()))
    err = QStringLiteral("缺少行列表 \"%1\"").arg(QString::fromStdString(rowKey));
  if (!err.isEmpty()) {
    // page1 was set before the later members were checked, so it is taken back on failure.
    r.page1 = false;
    r.message = prefix + err;
    return r;
  }
  r.ok = true;
  r.labels = next;
  r.rows = data[rowKey];
  return r;
}

ListReplyResult ReadGuarded(const QString& text, const std::string& rowKey, const ListLabels& before) {
  ListReplyResult r;
  r.labels = before;
  const ApiReply reply = ApiReply::read(text);
  const Json* data = reply.data();
  if (!reply.ok()) {
    r.message = reply.failure(ReplyTexts::standard(QStringLiteral("响应解析失败，请重试")));
    return r;
  }
  // data is dereferenced only after reply.ok() has passed, and contains comes first because the
  // const [] of the JSON library needs an existing key.
  if (!data->contains(rowKey) || !(*data)[rowKey].is_array()) {
    r.message =
        QStringLiteral("处理响应失败: ") + QStringLiteral("缺少行列表 \"%1\"").arg(QString::fromStdString(rowKey));
    return r;
  }
  ListLabels next = before;
  // A missing page falls back to the page shown before, and on page 1 a missing total or count
  // falls back to 0.
  next.now = JsonValueAsText(data, "page", before.now);
  if (next.now == QLatin1String("1")) {
    r.page1 = true;
    next.sum = JsonValueAsText(data, "xsum", QStringLiteral("0"));
    next.count = JsonValueAsText(data, "xnum", QStringLiteral("0"));
  }
  r.ok = true;
  r.labels = next;
  r.rows = (*data)[rowKey];
  return r;
}

}  // namespace

ListReplyResult ReadListReply(const QString& text, ReadingStyle style, const std::string& rowKey,
                              const ListLabels& before) {
  return style == ReadingStyle::Direct ? ReadDirect(text, rowKey, before) : ReadGuarded(text, rowKey, before);
}

QString ReadActionReply(const QString& text, ReadingStyle style, bool* ok) {
  *ok = false;
  if (style == ReadingStyle::Guarded) {
    const ApiReply reply = ApiReply::read(text);
    *ok = reply.ok();
    return reply.failure(ReplyTexts::standard(QStringLiteral("响应解析失败，请重试")));
  }
  Json data;
  QString msg;
  *ok = DirectEnvelope(text, data, &msg);
  return msg;
}

RowCheck CheckRowAction(RowAction a, const QStringList& sauth, const QString& suser, bool dataOpen, bool hasRow,
                        const QString& rowUser) {
  // 99 lifts only the owner check; an admin still needs right 1 to edit and right 2 to delete.
  const bool admin = sauth.contains(QStringLiteral("99"));
  const auto refuse = [](const char* m) { return RowCheck{RowCheck::Refused, QString::fromUtf8(m)}; };
  if (a == RowAction::Edit && !sauth.contains(QStringLiteral("1"))) return refuse(kNoEditRight);
  if (!dataOpen) return RowCheck{RowCheck::Nothing, {}};
  if (!hasRow) return refuse(a == RowAction::Edit ? kPickRowToEdit : kPickRowToDelete);
  if (!admin && rowUser != suser) return refuse(kOwnerOnly);
  // Because this follows the owner check, a non-admin without right 2 who picks another user's row
  // is told about ownership, not about the missing right.
  if (a == RowAction::Delete && !sauth.contains(QStringLiteral("2"))) return refuse(kNoDeleteRight);
  return RowCheck{};
}
