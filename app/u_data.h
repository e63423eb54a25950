#pragma once
// The data module: the one session object, the open settings file, the
// shared hand-over globals and the loading overlay.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

#include "ini_file.h"
#include "json.h"
#include "xhttp.h"

class QTimer;
class QWidget;

// The session and settings of one run.
class Tsysmain {
 public:
  QString kid;
  QString perpage = QStringLiteral("20");
  QString password;  // trimmed password of the last password login
  int fontsize = 28;
  int charset = 134;
  QString qd = QStringLiteral("pc32");
  QString moburl;
  QString apiurl;
  QString token;
  QString email;
  QString sname;
  QString suser;
  QStringList sauth;
  QString svermsg;
  QString xdate;
  int dateset = 0;
  int sort = 0;
  QString xsort;
  // Book configuration objects; a null Json means "none".
  Json fckmob;
  Json frkmob;
  Json fsrmob;
  Json fzcmob;
  Json fjzbset;
  Json fkuset;
  // The stock book's receipt and payment templates (its "fsrmob" and
  // "fzcmob"), apart from the ledger book's income and expense templates.
  Json kusrmob;
  Json kuzcmob;
  QString kufjzb;
  QString kufname;
  QString jzbfjzb;
  QString jzbfname;
  QString curfjzb = QStringLiteral("sys");
  QString curfname = QStringLiteral("系统主账套");
  // The bill module a module page hands to its editors and lists; apart from
  // the ledger book so opening a module never changes the ledger's book.
  QString curmodule;
  Json jzbbook = Json::object();
  Json kubook = Json::object();

  // The book of the general ledger pages: the ledger book loaded at login
  // or switched to in the account sets, the main set when there is none.
  QString ledgerBook() const { return jzbfjzb.isEmpty() ? curfjzb : jzbfjzb; }

  bool hasRight(const QString& code) const { return sauth.contains(code); }
  bool isAdmin() const { return hasRight(QStringLiteral("99")); }
};

// Default service addresses (settings override them).
inline constexpr const char* kDefaultApiUrl = "https://api.corbelline.net/";
inline constexpr const char* kDefaultMobUrl = "https://down.corbelline.net/mobimg";
inline constexpr const char* kDefaultPublisher = "kelvo274";

// Settings keys of our own choosing.
inline constexpr const char* kPrintHelpSection = "myset";
inline constexpr const char* kPrintHelpKey = "printhelp";
inline constexpr const char* kPublisherKey = "publisher";

class Tf_data : public QObject {
  Q_OBJECT
 public:
  explicit Tf_data(QObject* parent = nullptr);
  ~Tf_data() override;

  // Progress callback of requests: "star" / "end".
  void LoadingOverlay(const QString& action);
  // The callback form most callers pass to PostApiRequest.
  ApiProgress overlayProgress();

  int loadingCount() const { return loadingCount_; }

 private:
  QTimer* LoadingTimer = nullptr;
  void DataModuleCreate();
  void LoadingTimerTimer();
  void closeOverlay();
  int loadingCount_ = 0;
};

// Globals of the data module (main thread only).
extern Tsysmain* sysmain;
extern IniFile* setini;
extern Tf_data* f_data;
extern QString editid;
extern QString billkind;
extern Json fenleijson;
extern QString mobtitle;
extern QString mobsaved;
extern QStringList mobusers;
extern QStringList mobclasses;
extern QPointer<QWidget> LoadingOverlayForm;

// The program's own date and number formats (never the machine's).
void SetDateFormats();
inline constexpr const char* kDateFormat = "yyyy-MM-dd";
inline constexpr const char* kTimeFormat = "hh:mm:ss";

// Print help address and publisher account settings.
QString PrintHelpUrl();
QString PublisherAccount();

void FreeAndNilObject(QObject*& obj);
template <typename T>
void FreeAndNilObject(T*& obj) {
  delete obj;
  obj = nullptr;
}
// Drop shadows come from the window manager here; kept for the callers.
void AddDropShadow(QWidget* form);

// Posts with the session's base address and the overlay as progress; false
// when dropped as a repeat of the same receiver's request still out.
bool PostApi(const QStringList& params, QObject* receiver, ApiHandler onDone, bool overlay = true);
