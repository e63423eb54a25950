#pragma once
// The welcome page: a banner and the service's list of links.
#include <QWidget>
#include <functional>
#include <vector>

#include "json.h"

class QLabel;
class QScrollArea;
class TFlowLayout;
class TLinkLabel;

struct WelcomeLink {
  QString title;
  int fontDelta = 0;
  QString url;
  int color = 0;  // $00BBGGRR
  bool bold = false;
  bool newLine = false;
};

// The link list of a "site.getloginhtml" reply; empty unless "ret" is the
// number 200. An element missing a member ends the list there.
std::vector<WelcomeLink> ParseWelcomeLinks(const QString& reply);
// Only web addresses are opened: the list comes from the service.
bool IsOpenableWelcomeUrl(const QString& url);
// Test seam: what opens an address (default: the system's browser).
void SetWelcomeUrlOpener(std::function<void(const QString&)> opener);

class TF_welcom : public QWidget {
  Q_OBJECT
 public:
  explicit TF_welcom(QWidget* parent = nullptr);

  void WelcomeLinksLoaded(const QString& reply);
  void AddWelcomeLink(const WelcomeLink& link);
  const std::vector<WelcomeLink>& links() const { return links_; }
  // The link labels in order (line breakers left out).

 Q_SIGNALS:
  void linksLoaded();

 private:
  void FormCreate();
  void addLineBreaker();
  std::vector<WelcomeLink> links_;
  QWidget* Image3 = nullptr;
  QScrollArea* ScrollBox1 = nullptr;
  QWidget* pnl_html = nullptr;
  TFlowLayout* flow_ = nullptr;
  QLabel* lab_font = nullptr;
};
