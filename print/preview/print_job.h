#pragma once
// One print job over a bound scene: the page range, odd/even selection,
// copies, scale and user paper, sent to a print backend.
#include "page_render.h"
#include "print_backend.h"

#include <functional>
#include <vector>

struct TPrintRequest {
  int fromPage = 0, toPage = 0;  // 0 and 0: every page
  QString printer;
  double scalePercent = 100;
  int content = 0;  // 0 every page, 1 odd pages, 2 even pages
  int copies = 1;
};

// The pages printed, in order: the range cut to 1..pageCount, then odd/even.
std::vector<int> PagesToPrint(int fromPage, int toPage, int pageCount, int content);

// The message of any failure while printing (followed by the printer name).
extern const QString kPrinterPaperError;
extern const QString kCustomPaperWarning;

// Prints; every message goes to message (one per failure). afterPage runs
// after every page of the range, printed or skipped. Returns the number of
// pages drawn; the document is always ended.
int PrintDocument(TPageRenderer& renderer, TprintScene& scene, TPrintBackend& backend, const TPrintRequest& req,
                  const std::function<void(const QString&)>& message, const std::function<void()>& afterPage = {});
