/*
 * Holds the program-wide globals and the object that fills them at start. Constructing Tf_data
 * creates the session if there is none, opens the settings file anew and copies addresses and
 * preferences from it into the session. The same object runs a counted busy overlay: requests
 * report "star" and "end" through the callback from overlayProgress, and a timer takes the overlay
 * down if the ends stay out. PostApi joins these parts and still works, with the default address
 * and without an overlay, when the session or f_data is null.
 */
#include "u_data.h"

#include <QApplication>
#include <QLocale>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "app_paths.h"
#include "spinner.h"

Tsysmain* sysmain = nullptr;
IniFile* setini = nullptr;
Tf_data* f_data = nullptr;
QString editid;
QString billkind;
Json fenleijson = Json::object();
QString mobtitle;
QString mobsaved;
QStringList mobusers;
QStringList mobclasses;
QPointer<QWidget> LoadingOverlayForm;

namespace {

// The busy spinner of the overlay: twelve spokes turning.
class OverlaySpinner : public QWidget {
 public:
  OverlaySpinner() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
    setObjectName(QStringLiteral("LoadingOverlayForm"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(100, 100);
    setWindowOpacity(190.0 / 255.0);
    auto* t = new QTimer(this);
    connect(t, &QTimer::timeout, this, [this] {
      // Twelve steps of 30 degrees make one turn, so at 80 ms a step the spinner goes round in 960
      // ms.
      step_ = (step_ + 1) % 12;
      update();
    });
    t->start(80);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xFF, 0xFB, 0xF0));  // $F0FBFF in BGR
    // The darkest spoke starts upwards.
    static const SpinnerLook look{.inner = 18, .outer = 32, .firstAngle = -90, .penWidth = 5};
    PaintSpinner(p, QPointF(width() / 2.0, height() / 2.0), look, 30.0 * step_);
  }

 private:
  int step_ = 0;
};

}  // namespace

Tf_data::Tf_data(QObject* parent) : QObject(parent) {
  setObjectName(QStringLiteral("f_data"));
  DataModuleCreate();
}

// The overlay has no parent widget to delete it, so it is closed here. The global is reset only
// when it points at this object, so destroying another instance leaves it alone.
Tf_data::~Tf_data() {
  closeOverlay();
  if (f_data == this) f_data = nullptr;
}

void Tf_data::DataModuleCreate() {
  if (!sysmain) sysmain = new Tsysmain();
  fenleijson = Json::object();
  mobusers.clear();
  mobclasses.clear();
  SetDateFormats();
  sysmain->curfjzb = QStringLiteral("sys");
  sysmain->curfname = QStringLiteral("系统主账套");
  sysmain->sauth.clear();
  sysmain->charset = 134;
  sysmain->fontsize = 26;
  delete setini;
  setini = new IniFile(AppConfigFile(QStringLiteral("vantrelset.ini")));
  sysmain->moburl = setini->readString("api", "moburl", kDefaultMobUrl);
  sysmain->apiurl = setini->readString("api", "apiurl", kDefaultApiUrl);
  sysmain->qd = QStringLiteral("pc32");
  sysmain->perpage = setini->readString("myset", "perpage", "20");
  sysmain->fontsize = setini->readInteger("myset", "fontsize", 28);
  sysmain->dateset = setini->readInteger("myset", "dateset", 0);
  sysmain->sort = setini->readInteger("myset", "sort", 0);

  LoadingTimer = new QTimer(this);
  LoadingTimer->setObjectName(QStringLiteral("LoadingTimer"));
  LoadingTimer->setInterval(3000);
  LoadingTimer->setSingleShot(false);
  connect(LoadingTimer, &QTimer::timeout, this, &Tf_data::LoadingTimerTimer);
}

// Counts overlapping requests: "star", "star", "end" leaves the count at 1 and the overlay up, and
// the next "end" closes it.
void Tf_data::LoadingOverlay(const QString& action) {
  if (action == QLatin1String("star")) {
    ++loadingCount_;
    if (loadingCount_ == 1) {
      if (!LoadingOverlayForm) LoadingOverlayForm = new OverlaySpinner();
      if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect g = s->availableGeometry();
        LoadingOverlayForm->move(g.center() - QPoint(50, 50));
      }
      LoadingOverlayForm->show();
      // Lets the overlay paint before the caller goes on; user input is held back so that a click
      // can't start something else from in here.
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Each start restarts the 3 seconds, so the timeout counts from the latest request.
    LoadingTimer->stop();
    LoadingTimer->start();
  } else if (action == QLatin1String("end")) {
    // An "end" arriving after the timeout has reset the count must not take it to -1, or the next
    // "star" would reach 0 and show nothing.
    if (loadingCount_ > 0) --loadingCount_;
    if (loadingCount_ == 0) {
      LoadingTimer->stop();
      closeOverlay();
    }
  }
}

ApiProgress Tf_data::overlayProgress() {
  QPointer<Tf_data> self(this);
  // The callback may outlive this object, so it holds a QPointer and does nothing once the object
  // is gone.
  return [self](const QString& a) {
    if (self) self->LoadingOverlay(a);
  };
}

void Tf_data::LoadingTimerTimer() {
  LoadingTimer->stop();
  loadingCount_ = 0;
  closeOverlay();
}

void Tf_data::closeOverlay() {
  if (LoadingOverlayForm) {
    LoadingOverlayForm->close();
    delete LoadingOverlayForm.data();
    LoadingOverlayForm = nullptr;
  }
}

void SetDateFormats() {
  // Only the program's own formats: dates are always written with
  // kDateFormat/kTimeFormat and numbers read with "." as separator.
  QLocale::setDefault(QLocale::c());
}

QString PrintHelpUrl() { return setini ? setini->readString(kPrintHelpSection, kPrintHelpKey, QString()) : QString(); }
QString PublisherAccount() {
  return setini ? setini->readString(kPrintHelpSection, kPublisherKey, kDefaultPublisher) : QString(kDefaultPublisher);
}

void FreeAndNilObject(QObject*& obj) {
  delete obj;
  obj = nullptr;
}

void AddDropShadow(QWidget*) {}

bool PostApi(const QStringList& params, QObject* receiver, ApiHandler onDone, bool overlay) {
  return PostApiRequest(sysmain ? sysmain->apiurl : QString(kDefaultApiUrl), {}, params,
                        overlay && f_data ? f_data->overlayProgress() : ApiProgress(), receiver, std::move(onDone));
}
