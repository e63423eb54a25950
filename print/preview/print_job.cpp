/*
 * Runs a print job by cutting the requested range to the document, filtering odd or even pages and
 * drawing the rest through a print backend. The renderer must already be bound to the scene, as
 * its PageCount limits the range. Failures are reported through the message callback and not
 * thrown on to the caller.
 */
#include "print_job.h"

#include <QPainter>
#include <cmath>

const QString kPrinterPaperError = QStringLiteral("无法获取打印机的纸张设置，请重新选择有效的打印机\r\n");
const QString kCustomPaperWarning = QStringLiteral("该打印机不支持自定义纸张或纸张超出范围");

namespace {
// The range cut to the document: 0 and 0 mean every page.
std::pair<int, int> ClampRange(int fromPage, int toPage, int pageCount) {
  if (fromPage == 0 && toPage == 0) return {1, pageCount};
  // Pages 3 to 99 of a 10-page document become 3 to 10. A range whose start lies after its end
  // selects nothing, since the loops never run.
  return {fromPage < 1 ? 1 : fromPage, std::min(toPage, pageCount)};
}
bool Takes(int content, int page) {
  return content == 0 || (content == 1 && page % 2 == 1) || (content == 2 && page % 2 == 0);
}
}  // namespace

std::vector<int> PagesToPrint(int fromPage, int toPage, int pageCount, int content) {
  const auto [first, last] = ClampRange(fromPage, toPage, pageCount);
  std::vector<int> pages;
  for (int p = first; p <= last; ++p)
    if (Takes(content, p)) pages.push_back(p);
  return pages;
}

int PrintDocument(TPageRenderer& renderer, TprintScene& scene, TPrintBackend& backend, const TPrintRequest& req,
                  const std::function<void(const QString&)>& message, const std::function<void()>& afterPage) {
  const auto [first, last] = ClampRange(req.fromPage, req.toPage, renderer.PageCount);
  const QString failure = kPrinterPaperError + req.printer;
  int drawn = 0;
  try {
    if (!backend.Printers().contains(req.printer)) {
      message(failure);
      return 0;
    }
    TPrintJobSetup setup;
    setup.printer = req.printer;
    setup.copies = req.copies;
    setup.orientation = scene.Orientation;
    // Tenths of a millimetre, truncated, as the printer takes them.
    setup.paperWidthMm = std::trunc(scene.Width * 10) / 10;
    setup.paperHeightMm = std::trunc(scene.Height * 10) / 10;
    setup.title = QStringLiteral("打印") + scene.ModuleName;
    QString error;
    bool paperWarning = false;
    QPainter* p = backend.BeginDoc(setup, &error, &paperWarning);
    if (paperWarning) message(kCustomPaperWarning);
    if (!p) {
      if (!error.isEmpty()) message(failure);
      backend.EndDoc();
      return 0;
    }
    const double scale = req.scalePercent / 100.0;
    for (int page = first; page <= last; ++page) {
      if (Takes(req.content, page)) {
        // BeginDoc has already opened the first page, so a new one is needed only before the
        // second drawn page. Even pages of 1 to 5 call NewPage once, between 2 and 4, and skipped
        // pages leave no blank sheet.
        if (drawn > 0 && !backend.NewPage()) throw QuorbinError(QStringLiteral("new page"));
        const QRect r = backend.PageRect();
        renderer.PrepareRows(scene, page);
        renderer.DrawPage(scene, *p, scale, page, TPageRect{0, 0, r.width(), r.height()});
        ++drawn;
      }
      if (afterPage) afterPage();
    }
  } catch (...) {
    // Pages finished before the failure still count in the result, and the document is closed
    // below as usual.
    message(failure);
  }
  backend.EndDoc();
  return drawn;
}
