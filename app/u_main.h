#pragma once
// The main window: own caption bar, four collapsible side bars whose items
// open pages and dialogs, the page container (one page shown at a time),
// and a status bar with the clock and the resize grip. It remembers its
// size, the side panel's width and the collapsed bars.
#include <QMap>
#include <QPointer>
#include <QWidget>
#include <functional>

class QDialog;
class QLabel;
class QScrollArea;
class QSplitter;
class QTimer;
class QVBoxLayout;
class TF_welcom;
class TLinkLabel;
class TMyxTitle;
class TSideBar;
class TResizeGrip;

// Smallest window size, also the lower clamp of a restored size.
inline constexpr int kMainMinWidth = 1024;
inline constexpr int kMainMinHeight = 680;

// A saved size clamped to at least 1024 x 680 and at most the work area;
// invalid (keep the designed size) when either saved value is 0 or less.
QSize RestoredMainWindowSize(int winwidth, int winheight, const QSize& workArea);
// The side panel width of a saved [myset] "splitterwidth".
int RestoredSplitterWidth(int saved);
// The clock label's text for a time.
QString ClockText(const QDateTime& t);

class Tf_main : public QWidget {
  Q_OBJECT
 public:
  explicit Tf_main(QWidget* parent = nullptr);
  ~Tf_main() override;

  // Run by the login once the session is filled; RunLogin clears it.
  std::function<void()> EnterSystemHook;

  // Opens the page of a registered class (u_pages.h): created once with
  // this window as owner, shown in the container, the previous page
  // hidden. Title is not displayed. nullptr for an unknown class.
  QWidget* OpenPage(const QString& className, const QString& title = QString());
  // OpenPage with the class of a page kind; other kinds open kind 0.
  QWidget* OpenPageByKind(int kind, const QString& title = QString());
  QWidget* page(const QString& className) const { return pages_.value(className); }
  QWidget* currentPage() const { return current_; }
  QStringList openedPages() const { return pages_.keys(); }
  TF_welcom* welcomePage() const;

  // A side-bar item by its caption (any bar).
  class QAbstractButton* sideItem(const QString& caption) const;

 protected:
  void showEvent(QShowEvent*) override;

 private:
  void UpdateClock();
  // The side-bar actions.
  void ledgerEntryClick(const QString& mode);  // "收入" / "支出"
  void subUsersClick();
  void accountSetsClick();
  void passwordClick();
  void repairClick();
  void phoneClick();
  void serviceClick();
  void FormCreate();
  void FormShow();
  void buildSideBars(QWidget* pnl_left);
  void buildStatusBar(QVBoxLayout* lay);
  void restoreSettings();
  void showUpdateWindow();
  void centreOver(QDialog* dlg);
  friend class TResizeGrip;

  QMap<QString, QWidget*> pages_;
  QPointer<QWidget> current_;
  TMyxTitle* caption_ = nullptr;
  QWidget* pnl_left = nullptr;
  QSplitter* spl_left = nullptr;
  QWidget* pnlmain = nullptr;
  QScrollArea* pageScroll_ = nullptr;
  QVBoxLayout* pnlmainLayout_ = nullptr;
  QWidget* pnl_status = nullptr;
  QLabel* lab_time = nullptr;
  TLinkLabel* lab_sj = nullptr;
  TLinkLabel* lab_kf = nullptr;
  TResizeGrip* grip_status = nullptr;
  QTimer* Timer1 = nullptr;
  QList<TSideBar*> bars_;
};

// The resize grip at the right end of the status bar: ten dots, dragging
// resizes the window (at least 1024 x 680), releasing saves the size.
class TResizeGrip : public QWidget {
  Q_OBJECT
 public:
  explicit TResizeGrip(Tf_main* owner);
  bool isDragging() const { return dragging_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  Tf_main* owner_;
  bool dragging_ = false;
  QPoint start_;
  QSize startSize_;
};

extern Tf_main* f_main;
