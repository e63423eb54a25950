#pragma once
// The preview window "打印预览": one page at a time at a chosen zoom, page
// navigation, copying a page to the clipboard, saving it as a bitmap, and
// printing with or without the print dialog.
#include "page_render.h"

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QTableWidget;

class TFrmPreview : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmPreview(QWidget* parent = nullptr);
  ~TFrmPreview() override;

  void SetInit(TprintScene* scene);
  void BeginPrint(bool selectWay, bool showDialog);
  void RefreshPreview();
  void SetPageCount(int count);
  void PrintPages(int fromPage, int toPage, const QString& printerName, double scale, int content, int copies);
  // The current page at 100 % (what "复制" and "保存为图片" take).
  QImage RenderCurrentPage();

  TprintScene* CurScene() const { return curScene_; }
  int PageIndex() const { return pageIndex_; }
  int PageCount() const { return renderer_.PageCount; }
  double PrintScale() const { return printScale_; }
  bool Printing() const { return printing_; }
  TPageRenderer& Renderer() { return renderer_; }

  // Asks for the bitmap's file name; a file dialog unless replaced (tests).
  static std::function<QString(QWidget* parent)>& AskBitmapFileName();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  friend class TPreviewPaintBox;
  void GoToPage(int page);
  void SetPrintScale(double scale);
  void LayoutPageFrame();
  // "复制" and "保存为图片".
  void CopyPage();
  void SavePage();
  void PriorPage();
  void NextPage();
  // The hidden data panel: the registered grids, and the cells of the one chosen.
  void ShowGrid(const QString& name);
  void PaintPage(QPainter& p, const QRect& clip);
  void ZoomChanged(int index);
  void ShowStatus();

  TPageRenderer renderer_;
  TprintScene* curScene_ = nullptr;
  std::unique_ptr<TprintScene> previewScene_;  // made by a scheme reload, owned
  double printScale_ = 1.0;
  int pageIndex_ = 1;
  bool printing_ = false;

  QComboBox* zoom_;
  QScrollArea* scrollBox_;
  QWidget* frame_;
  QWidget* bandTop_;
  QWidget* bandBottom_;
  QWidget* paintBox_;
  QLabel* status_[3];
  QWidget* dataPanel_;
  QComboBox* gridList_;
  QTableWidget* gridView_;
};
