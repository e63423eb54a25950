#pragma once
// The welcome page: a banner and the service's list of links.
#include <QWidget>
#include <vector>

#include "json.h"

class QLabel;
class QScrollArea;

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

class TF_welcom : public QWidget {
  Q_OBJECT
 public:
  explicit TF_welcom(QWidget* parent = nullptr);

  void WelcomeLinksLoaded(const QString& reply);
  void AddWelcomeLink(const WelcomeLink& link);
  const std::vector<WelcomeLink>& links() const { return links_; }

 Q_SIGNALS:
  void linksLoaded();

 private:
  void FormCreate();
  std::vector<WelcomeLink> links_;
  QWidget* pnl_html = nullptr;
};
