/*
 * Chooses where printed pages go and implements the two targets, the Qt print system and a
 * recorder that paints pages into images. A caller gets the target from PrintBackend, starts with
 * BeginDoc, draws through the painter it returns, calls NewPage between pages and closes with
 * EndDoc. The Qt target holds printer and painter together in one job, stored only once painting
 * has begun, so a failed start leaves no open job. The recorder keeps its setup, pages and
 * counters after the document ends, so they can be inspected.
 */
#include "print_backend.h"

#include <QFileDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

const QString kPdfPrinterName = QStringLiteral("PDF文件");

namespace {
TPrintBackend* g_backend = nullptr;
}

TPrintBackend& PrintBackend() {
  // The Qt backend is built on first use and then lives until the program ends; a replacement is
  // consulted on each call.
  if (g_backend) return *g_backend;
  static TQtPrintBackend qt;
  return qt;
}

// Only the pointer is stored: the caller keeps the object alive and passes nullptr before
// destroying it.
void SetPrintBackend(TPrintBackend* backend) { g_backend = backend; }

// ---- Qt --------------------------------------------------------------------

struct TQtPrintBackend::Job {
  // The order of the two members matters: members are destroyed in reverse, so the painter goes
  // before the printer it paints on.
  std::unique_ptr<QPrinter> printer;
  std::unique_ptr<QPainter> painter;
};

TQtPrintBackend::TQtPrintBackend() {
  AskPdfFileName = [] {
    return QFileDialog::getSaveFileName(nullptr, QStringLiteral("保存为PDF文件"), QStringLiteral("打印.pdf"),
                                        QStringLiteral("PDF文件(*.pdf)"));
  };
}

TQtPrintBackend::~TQtPrintBackend() { EndDoc(); }

QStringList TQtPrintBackend::Printers() {
  QStringList names = QPrinterInfo::availablePrinterNames();
  names << kPdfPrinterName;
  return names;
}

QString TQtPrintBackend::CurrentPrinter() { return QPrinterInfo::defaultPrinterName(); }

QPainter* TQtPrintBackend::BeginDoc(const TPrintJobSetup& s, QString* error, bool* paperWarning) {
  // Starting a new document closes one that is still open, which also invalidates the painter
  // returned for it.
  EndDoc();
  if (error) error->clear();
  if (paperWarning) *paperWarning = false;
  auto job = std::make_unique<Job>();
  const bool pdf = s.printer == kPdfPrinterName;
  if (pdf) {
    QString file = PdfFile;
    if (file.isEmpty() && AskPdfFileName) file = AskPdfFileName();
    // Returning null with the error still empty marks a cancel, which PrintDocument passes over
    // without a message.
    if (file.isEmpty()) return nullptr;  // cancelled
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) file += QStringLiteral(".pdf");
    job->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    job->printer->setOutputFormat(QPrinter::PdfFormat);
    job->printer->setResolution(PdfResolution);
    job->printer->setOutputFileName(file);
  } else {
    const QPrinterInfo info = QPrinterInfo::printerInfo(s.printer);
    if (info.isNull()) {
      if (error) *error = QStringLiteral("printer not found");
      return nullptr;
    }
    job->printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  }
  QPrinter& pr = *job->printer;
  pr.setDocName(s.title);
  pr.setCopyCount(std::max(1, s.copies));
  // The paper as designed; the orientation turns it on the printer.
  const QPageSize paper(QSizeF(s.paperWidthMm, s.paperHeightMm), QPageSize::Millimeter, QString(),
                        QPageSize::ExactMatch);
  // The size is handed to the printer only if both sides are positive and the paper is valid. A
  // refusal just raises the warning, and the job goes on with the paper the printer has.
  bool paperOk = s.paperWidthMm > 0 && s.paperHeightMm > 0 && paper.isValid() && pr.setPageSize(paper);
  if (pdf) pr.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  pr.setPageOrientation(s.orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  if (!paperOk && paperWarning) *paperWarning = true;
  job->painter = std::make_unique<QPainter>();
  if (!job->painter->begin(&pr)) {
    if (error) *error = QStringLiteral("cannot start the document");
    return nullptr;
  }
  // Moving the job does not move the painter itself, so the pointer returned stays good until
  // EndDoc.
  job_ = std::move(job);
  return job_->painter.get();
}

QRect TQtPrintBackend::PageRect() {
  if (!job_) return QRect();
  const QRect r = job_->printer->pageLayout().paintRectPixels(job_->printer->resolution());
  // The printable area is shifted to (0, 0) because the painter's origin already lies at its
  // top-left corner, not at the paper's edge.
  return QRect(0, 0, r.width(), r.height());
}

bool TQtPrintBackend::NewPage() { return job_ && job_->printer->newPage(); }

void TQtPrintBackend::EndDoc() {
  if (!job_) return;
  // Painting has to end while the printer still exists, as this is what completes the output.
  if (job_->painter->isActive()) job_->painter->end();
  job_.reset();
}

// ---- recording ------------------------------------------------------------

QPainter* TRecordingPrintBackend::BeginDoc(const TPrintJobSetup& s, QString* error, bool* paperWarning) {
  ++begun;
  setup = s;
  pages.clear();
  if (paperWarning) *paperWarning = paperFails;
  if (!failBegin.isEmpty()) {
    if (error) *error = failBegin;
    return nullptr;
  }
  open = true;
  StartPage();
  return painter_.get();
}

void TRecordingPrintBackend::StartPage() {
  // The painter must let go of the last image before another is added, since growing the vector
  // can move the images.
  if (painter_ && painter_->isActive()) painter_->end();
  double w = setup.paperWidthMm, h = setup.paperHeightMm;
  if (setup.orientation == poLandscape) std::swap(w, h);
  // A4 portrait at 96 dpi becomes 793 x 1122 pixels, fractions cut off; the minimum of 1 avoids a
  // null image for tiny paper.
  QImage img(std::max(1, int(w * dpi / 25.4)), std::max(1, int(h * dpi / 25.4)), QImage::Format_RGB32);
  const int dpm = qRound(dpi / 0.0254);
  img.setDotsPerMeterX(dpm);
  img.setDotsPerMeterY(dpm);
  img.fill(Qt::white);
  pages.push_back(img);
  if (!painter_) painter_ = std::make_unique<QPainter>();
  // The same painter object is reused for each page, so the pointer from BeginDoc stays valid
  // across NewPage.
  painter_->begin(&pages.back());
  if (onPage) onPage(static_cast<int>(pages.size()));
}

QRect TRecordingPrintBackend::PageRect() { return pages.empty() ? QRect() : pages.back().rect(); }

bool TRecordingPrintBackend::NewPage() {
  if (!open) return false;
  // With failAtPage 3, the call made after two started pages throws before a third image is added.
  if (failAtPage > 0 && static_cast<int>(pages.size()) + 1 >= failAtPage)
    throw QuorbinError(QStringLiteral("打印机出错"));
  StartPage();
  return true;
}

void TRecordingPrintBackend::EndDoc() {
  if (painter_ && painter_->isActive()) painter_->end();
  // Counts only documents that were really opened, so a repeated EndDoc or one after a failed
  // start adds nothing.
  if (open) ++ended;
  open = false;
}
