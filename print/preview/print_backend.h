#pragma once
// Where printed pages go: the installed printers of the print system, a PDF
// file (the entry "PDF文件" in every printer list, for users without a
// printer and for headless runs), or a recording backend that keeps every
// page as an image so tests see what was printed.
#include "ttext.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include <QPainter>

// The printer-list entry that writes a PDF file.
extern const QString kPdfPrinterName;

struct TPrintJobSetup {
  QString printer;
  int copies = 1;
  TPrinterOrientation orientation = poPortrait;
  double paperWidthMm = 210, paperHeightMm = 297;  // user paper, as designed (before turning)
  QString title;
};

class TPrintBackend {
 public:
  virtual ~TPrintBackend() = default;
  // Installed printers (the PDF entry included where the backend offers it).
  virtual QStringList Printers() = 0;
  // The printer the print system marks current; empty when none.
  virtual QString CurrentPrinter() = 0;
  // Starts a document; nullptr when nothing is to be printed. *error is set
  // when it failed (empty: the user cancelled, e.g. the PDF file name);
  // *paperWarning when the user paper could not be set (printing goes on).
  virtual QPainter* BeginDoc(const TPrintJobSetup& setup, QString* error, bool* paperWarning) = 0;
  // Drawing area of a page in device pixels, (0, 0) at its top-left.
  virtual QRect PageRect() = 0;
  virtual bool NewPage() = 0;
  // Always safe to call, also after a failed BeginDoc.
  virtual void EndDoc() = 0;
};

// The backend in use; the Qt backend unless a test set another.
TPrintBackend& PrintBackend();
// nullptr restores the Qt backend. Not owned.
void SetPrintBackend(TPrintBackend* backend);

// Printers through QPrinter and the print system; PDF through QPrinter's
// PDF output.
class TQtPrintBackend : public TPrintBackend {
 public:
  TQtPrintBackend();
  ~TQtPrintBackend() override;
  QStringList Printers() override;
  QString CurrentPrinter() override;
  QPainter* BeginDoc(const TPrintJobSetup& setup, QString* error, bool* paperWarning) override;
  QRect PageRect() override;
  bool NewPage() override;
  void EndDoc() override;
  // File of the next PDF job; empty: asked through AskPdfFileName.
  QString PdfFile;
  // Asks the user for a PDF file name (empty = cancelled); a file dialog
  // unless replaced.
  std::function<QString()> AskPdfFileName;
  int PdfResolution = 1200;

 private:
  struct Job;
  std::unique_ptr<Job> job_;
};

// Keeps every page as an image at its resolution, and the setup.
class TRecordingPrintBackend : public TPrintBackend {
 public:
  QStringList printers{QStringLiteral("打印机A"), QStringLiteral("打印机B")};
  QString current = QStringLiteral("打印机A");
  int dpi = 96;
  // The document fails with this message at BeginDoc, or when page number
  // failAtPage (1-based, counting started pages) is started.
  QString failBegin;
  int failAtPage = 0;
  bool paperFails = false;
  // Called when a page starts (1-based), e.g. to act while a job runs.
  std::function<void(int page)> onPage;

  TPrintJobSetup setup;
  std::vector<QImage> pages;
  int begun = 0, ended = 0;
  bool open = false;

  QStringList Printers() override { return printers; }
  QString CurrentPrinter() override { return current; }
  QPainter* BeginDoc(const TPrintJobSetup& s, QString* error, bool* paperWarning) override;
  QRect PageRect() override;
  bool NewPage() override;
  void EndDoc() override;

 private:
  void StartPage();
  std::unique_ptr<QPainter> painter_;
};
