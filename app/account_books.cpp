/*
 * Asks the server for the account books and puts one ledger and one stock book into the session.
 * LoadAccountBooks posts the request with the saved defaults; BooksLoaded takes the reply, has
 * chooseAndApply check it, pick the records and store them, and then shows the main form.
 * ParseBookConfig reports bad settings by throwing, and BooksLoaded turns exceptions into a
 * message. An empty message means success throughout.
 */
#include "account_books.h"

#include "api_reply.h"
#include "dialogs.h"
#include "login_api.h"
#include "u_data.h"
#include "u_main.h"

// Only string fields count, so a record whose fjzb is a number is rejected as if it were missing.
bool AccountBookRecord::isValid(const Json& rec) {
  if (!rec.is_object()) return false;
  const QString ftype = text(rec, "ftype");
  return !text(rec, "fjzb").isEmpty() && !text(rec, "fname").isEmpty() &&
         (ftype == QLatin1String("ku") || ftype == QLatin1String("jzb"));
}

// A missing field, a null and a non-string value all give an empty string, so callers need just
// one test.
QString AccountBookRecord::text(const Json& rec, const char* name) {
  if (!rec.is_object()) return QString();
  auto it = rec.find(name);
  return it != rec.end() && it->is_string() ? toQ(it->get<std::string>()) : QString();
}

// The settings are JSON text held inside a string field. An absent or empty field gives a null
// Json and is no error; broken text, or valid JSON that is not an object such as "[1]", throws.
Json ParseBookConfig(const Json& record, const char* name) {
  const QString t = AccountBookRecord::text(record, name);
  if (t.isEmpty()) return Json();
  try {
    Json j = parseJson(t.toStdString());
    if (!j.is_object()) throw BookConfigError(std::string(name) + " 不是JSON对象");
    return j;
  } catch (const Json::exception& e) {
    throw BookConfigError(e.what());
  }
}

// The first valid record of a kind fills its slot and a later one matching the default replaces
// it. With default "B" and records A, B, C, the slot goes from A to B and C leaves it. The result
// points into list, which must outlive it.
BookChoice ChooseBooks(const Json& list, const QString& jzbdefault, const QString& kudefault) {
  BookChoice c;
  if (!list.is_array()) return c;
  for (const Json& rec : list) {
    if (!AccountBookRecord::isValid(rec)) continue;
    const bool ledger = AccountBookRecord::text(rec, "ftype") == QLatin1String("jzb");
    const QString& def = ledger ? jzbdefault : kudefault;
    // A reference to the pointer, so the assignments below write straight into c.
    const Json*& slot = ledger ? c.ledger : c.stock;
    if (!def.isEmpty() && AccountBookRecord::text(rec, "fjzb") == def) slot = &rec;
    else if (!slot) slot = &rec;
  }
  return c;
}

void ApplyBookChoice(const BookChoice& choice, Tsysmain& s) {
  // Parse everything before touching the session.
  Json fjzbset, fsrmob, fzcmob, fkuset, fckmob, frkmob, kusrmob, kuzcmob;
  if (choice.ledger) {
    fjzbset = ParseBookConfig(*choice.ledger, "fjzbset");
    fsrmob = ParseBookConfig(*choice.ledger, "fsrmob");
    fzcmob = ParseBookConfig(*choice.ledger, "fzcmob");
  }
  if (choice.stock) {
    fkuset = ParseBookConfig(*choice.stock, "fkuset");
    fckmob = ParseBookConfig(*choice.stock, "fckmob");
    frkmob = ParseBookConfig(*choice.stock, "frkmob");
    // Both kinds of record carry fsrmob and fzcmob; the stock book's go into separate variables so
    // they do not overwrite the ledger's.
    kusrmob = ParseBookConfig(*choice.stock, "fsrmob");
    kuzcmob = ParseBookConfig(*choice.stock, "fzcmob");
  }
  // Nothing below parses any more, so a bad setting has thrown before the session changed. A kind
  // without a chosen record gets an empty book and null settings, so none remain from an earlier
  // load.
  s.jzbbook = Json::object();
  s.kubook = Json::object();
  s.fjzbset = std::move(fjzbset);
  s.fsrmob = std::move(fsrmob);
  s.fzcmob = std::move(fzcmob);
  s.fkuset = std::move(fkuset);
  s.fckmob = std::move(fckmob);
  s.frkmob = std::move(frkmob);
  s.kusrmob = std::move(kusrmob);
  s.kuzcmob = std::move(kuzcmob);
  if (choice.ledger) {
    s.jzbfjzb = AccountBookRecord::text(*choice.ledger, "fjzb");
    s.jzbfname = AccountBookRecord::text(*choice.ledger, "fname");
    s.jzbbook = *choice.ledger;
  }
  if (choice.stock) {
    s.kufjzb = AccountBookRecord::text(*choice.stock, "fjzb");
    s.kufname = AccountBookRecord::text(*choice.stock, "fname");
    s.kubook = *choice.stock;
  }
}

QStringList BookListParams(const QString& jzbdefault, const QString& kudefault, const QString& token) {
  QStringList p{QStringLiteral("s=Xzhangtao.getListload")};
  // The comma stays even when one side is empty, so the position tells the two apart: "A" and
  // nothing give "fjzb=A,", nothing and "B" give "fjzb=,B".
  if (!jzbdefault.isEmpty() || !kudefault.isEmpty())
    p << QStringLiteral("fjzb=") + jzbdefault + QLatin1Char(',') + kudefault;
  p << QStringLiteral("token=") + token << QStringLiteral("t=") + ApiTimestamp();
  return p;
}

namespace {
// Without a settings file object the default is empty, which makes ChooseBooks take the first
// valid record.
QString readDefault(const char* key) {
  return setini ? setini->readString(QStringLiteral("myset"), QString::fromLatin1(key)) : QString();
}

// Returns an empty string on success and the text to show on an expected failure; a reply that is
// not an object, or bad book settings, throws instead.
QString chooseAndApply(const QString& reply) {
  if (!sysmain) return QStringLiteral("加载账套失败");
  const ApiReply checked = ApiReply::read(reply);
  if (!checked.isObject()) throw BookConfigError("返回的数据不是JSON对象");
  if (!checked.ok())
    return checked.failure({std::nullopt, QStringLiteral("加载账套失败"),
                            QStringLiteral("加载账套失败：返回数据缺少 data 节点"), QStringLiteral("加载账套失败")});
  const Json* data = checked.data();
  auto list = data->find("list");
  if (list == data->end() || !list->is_array()) return QStringLiteral("加载账套失败：返回数据缺少 list");
  const BookChoice choice = ChooseBooks(*list, readDefault("jzbdefault"), readDefault("kudefault"));
  ApplyBookChoice(choice, *sysmain);
  return QString();
}
}  // namespace

QString BooksLoaded(const QString& reply) {
  QString msg;
  try {
    msg = chooseAndApply(reply);
  } catch (const std::exception& e) {
    msg = QStringLiteral("加载账套列表失败：") + QString::fromUtf8(e.what());
  }
  if (!msg.isEmpty()) ShowMessage(f_main, msg);
  // The program starts even when the books could not be loaded.
  if (f_main) {
    // A form already on screen is not raised again, so a reload does not take the focus. The hook
    // below runs in both cases.
    if (!f_main->isVisible()) {
      f_main->show();
      f_main->raise();
      f_main->activateWindow();
    }
    if (f_main->EnterSystemHook) {
      auto hook = f_main->EnterSystemHook;  // the hook may clear itself
      hook();
    }
  }
  return msg;
}

// Returns once the request is posted. done is called after BooksLoaded, when the books are stored
// or the message has been shown, and receives that message.
void LoadAccountBooks(std::function<void(const QString&)> done) {
  const QStringList params =
      BookListParams(readDefault("jzbdefault"), readDefault("kudefault"), sysmain ? sysmain->token : QString());
  PostLoginApi(params, f_data, [done](const QString& reply) {
    const QString msg = BooksLoaded(reply);
    if (done) done(msg);
  });
}
