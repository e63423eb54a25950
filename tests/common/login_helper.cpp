/*
 * Signs a test in to the service fixture through the client's own request code, making its
 * asynchronous calls blocking. Replies arrive in callbacks that set a flag, while an event loop
 * runs until the flag is set or time is up. The session lives in the global sysmain: signing in
 * fills it from the reply and then loads the account books, and later requests take their token
 * from it.
 */
#include "login_helper.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include "account_books.h"
#include "api_reply.h"
#include "login_api.h"
#include "service_fixture.h"
#include "u_data.h"
#include "u_login.h"
#include "u_sys_reg.h"

namespace {

// Lets a caller store the message and return false in one statement; err may be null.
bool fail(QString* err, const QString& msg) {
  if (err) *err = msg;
  return false;
}

void ensureSession(ServiceFixture& svc) {
  // A folder set from outside is kept. Otherwise the variable is set before Tf_data is built, so
  // its constructor already sees it.
  if (qEnvironmentVariableIsEmpty("VANTREL_CONFIG_DIR")) {
    static QTemporaryDir dir;  // lives for the test run
    qputenv("VANTREL_CONFIG_DIR", QDir::toNativeSeparators(dir.path()).toUtf8());
  }
  if (!f_data) f_data = new Tf_data(nullptr);
  sysmain->apiurl = svc.url();
}

// Runs the event loop until *done or the time is up, sleeping between
// events: a short timer wakes the wait to look at the deadline.
void waitFor(const bool& done, int timeoutMs) {
  QEventLoop loop;
  // WaitForMoreEvents sleeps until something happens, so without this tick a silent service would
  // hold the loop past the deadline.
  QTimer tick;
  tick.start(20);
  QDeadlineTimer deadline(timeoutMs);
  while (!done && !deadline.hasExpired()) loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

bool hasKey(const QStringList& lines, const char* key) {
  for (const QString& line : lines)
    if (line.startsWith(QLatin1String(key))) return true;
  return false;
}

// Sends the lines as they are.
QString postRaw(const QStringList& p, int timeoutMs) {
  xhttp::ResetDuplicateMemory();  // a test may send the same request twice
  QString reply;
  bool done = false;
  PostApiRequest(sysmain ? sysmain->apiurl : QString(), {}, p, {}, nullptr, [&](const QString& r) {
    reply = r;
    done = true;
  });
  // On a timeout reply is still empty, and that is what the caller gets.
  waitFor(done, timeoutMs);
  return reply;
}

}  // namespace

QString PostAndWait(const QStringList& params, int timeoutMs) {
  QStringList p = params;
  // A token line from the caller wins, even an empty one, so a test can post with a wrong token.
  if (!hasKey(p, "token=")) p << QStringLiteral("token=") + (sysmain ? sysmain->token : QString());
  if (!hasKey(p, "t=")) p << QStringLiteral("t=") + ApiTimestamp();
  return postRaw(p, timeoutMs);
}

bool LoginAs(ServiceFixture& svc, const QString& user, const QString& pass, QString* err) {
  ensureSession(svc);
  const QString reply = postRaw(PasswordLoginParams(user, pass.trimmed()), 15000);
  const ApiReply login = ApiReply::read(reply);
  // The order matters: data() is dereferenced only after the reply proved to be an object and ok.
  if (!login.isObject()) return fail(err, QStringLiteral("login reply is not JSON: ") + reply);
  if (!login.ok())
    return fail(err, QStringLiteral("login refused: ") + login.failure(ReplyTexts::serviceWords(QString())));
  try {
    ApplyLoginReply(*login.data(), *sysmain);
  } catch (const std::exception& e) {
    return fail(err, QStringLiteral("login reply: ") + QString::fromUtf8(e.what()));
  }
  sysmain->password = pass.trimmed();

  QString shown;
  bool loaded = false;
  // The book request does not go through postRaw, so the reset is repeated here.
  xhttp::ResetDuplicateMemory();
  LoadAccountBooks([&](const QString& msg) {
    shown = msg;
    loaded = true;
  });
  waitFor(loaded, 15000);
  // No callback means a timeout; a callback with a non-empty message means loading failed.
  if (!loaded) return fail(err, QStringLiteral("the book list did not arrive"));
  if (!shown.isEmpty()) return fail(err, QStringLiteral("book loading: ") + shown);
  return true;
}

bool RegisterAndLogin(ServiceFixture& svc, const QString& user, const QString& pass, QString* err) {
  // Needed before the parameters are built, since they read sysmain->qd. Registering leaves the
  // session as it is; LoginAs fills it.
  ensureSession(svc);
  const QString reply = postRaw(
      RegisterParams(user, pass.trimmed(), user + QStringLiteral("@example.com"), sysmain->qd, QString()), 15000);
  const ApiReply reg = ApiReply::read(reply);
  if (!reg.isObject()) return fail(err, QStringLiteral("registration reply is not JSON: ") + reply);
  if (!reg.ok())
    return fail(err, QStringLiteral("registration refused: ") + reg.failure(ReplyTexts::serviceWords(QString())));
  return LoginAs(svc, user, pass, err);
}
