#include "design_main.h"

#include "engine.h"
#include "tool_control.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The white page; presses on it outside every item go to the designer.
class TPagePanel : public QWidget {
 public:
  TPagePanel(QWidget* parent, TFrmDesignMain* owner) : QWidget(parent), owner_(owner) {
    setObjectName(QStringLiteral("PanPrint"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
  }
  void mousePressEvent(QMouseEvent* e) override {
    const QPoint pt = e->position().toPoint();
    const TMouseButton b = e->button() == Qt::RightButton ? mbRight
                           : e->button() == Qt::MiddleButton ? mbMiddle : mbLeft;
    try {
      owner_->PanPrintMouseDown(b, ShiftStateOf(e->modifiers(), e->buttons()), pt.x(), pt.y());
    } catch (const std::exception& ex) {
      qWarning("quorbin: %s", ex.what());
    }
  }

 private:
  TFrmDesignMain* owner_;
};

QPushButton* AddButton(QWidget* bar, QHBoxLayout* lay, const char* name, const QString& caption,
                       const QString& hint = QString()) {
  auto* b = new QPushButton(caption, bar);
  b->setObjectName(QString::fromLatin1(name));
  if (!hint.isEmpty()) b->setToolTip(hint);
  b->setAutoDefault(false);
  lay->addWidget(b);
  return b;
}

// Errors inside the window's own handlers are shown and the window stays.
template <class F>
void Guarded(QWidget* w, F&& f) {
  try {
    f();
  } catch (const QuorbinError& e) {
    QuorbinMessage(w, e.message(), QString(), QuorbinMsgIcon::Error);
  } catch (const std::exception& e) {
    QuorbinMessage(w, QString::fromLocal8Bit(e.what()), QString(), QuorbinMsgIcon::Error);
  }
}

}  // namespace

TFrmDesignMain::TFrmDesignMain(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmDesignMain"));
  setWindowTitle(QStringLiteral("自定义打印模板设计"));
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  resize(1126, 757);
  InstallFontSubstitutions();
  QFont f(QStringLiteral("宋体"));
  f.setPixelSize(15);
  setFont(f);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  auto* top = new QWidget(this);
  top->setObjectName(QStringLiteral("TopBar"));
  top->setFixedHeight(55);
  auto* tl = new QHBoxLayout(top);
  connect(AddButton(top, tl, "BtnSave", QStringLiteral("保存")), &QPushButton::clicked, this,
          [this] { Guarded(this, [this] { Save(); }); });
  connect(AddButton(top, tl, "BtnPrint", QStringLiteral("打印设置"), QStringLiteral("打印")), &QPushButton::clicked,
          this, [this] { Guarded(this, [this] { DoPrint(false, true); }); });
  connect(AddButton(top, tl, "BtnPreview", QStringLiteral("预览")), &QPushButton::clicked, this,
          [this] { Guarded(this, [this] { DoPreview(); }); });
  connect(AddButton(top, tl, "BtnZoomIn", QStringLiteral("放大")), &QPushButton::clicked, this,
          [this] { Guarded(this, [this] { ZoomIn(); }); });
  connect(AddButton(top, tl, "BtnZoomOut", QStringLiteral("缩小")), &QPushButton::clicked, this,
          [this] { Guarded(this, [this] { ZoomOut(); }); });
  connect(AddButton(top, tl, "btn7", QStringLiteral("模板设计帮助")), &QPushButton::clicked, this, [this] {
    // Only web addresses are opened: the help setting must not start programs.
    const QUrl url(Engine().HelpAddress.trimmed());
    if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")))
      QDesktopServices::openUrl(url);
  });
  tl->addStretch(1);
  root->addWidget(top);

  scrollBox_ = new QScrollArea(this);
  scrollBox_->setObjectName(QStringLiteral("ScrollBox"));
  scrollBox_->setBackgroundRole(QPalette::Dark);
  auto* area = new QWidget;
  area->setObjectName(QStringLiteral("PageArea"));
  panPrint_ = new TPagePanel(area, this);
  panPrint_->move(32, 34);
  scrollBox_->setWidget(area);
  root->addWidget(scrollBox_, 1);

  // FormCreate
  LayoutPage();
  IsDefaultWay = true;
  try {
    LoadTemplate();
  } catch (const QuorbinError& e) {
    // The window goes on with what was read; saving it is refused.
    loadFailed_ = true;
    QuorbinMessage(this, e.message(), QString(), QuorbinMsgIcon::Error);
  } catch (const std::exception& e) {
    loadFailed_ = true;
    QuorbinMessage(this, QString::fromLocal8Bit(e.what()), QString(), QuorbinMsgIcon::Error);
  }
}

TFrmDesignMain::~TFrmDesignMain() {
  // FormDestroy: the items, the data grids and the parsed template go.
  if (CurView) {
    UnselectItem(nullptr);
    DeleteItem(nullptr);
    for (TCustomTool* t : CurView->ClipboardList) delete t;
    CurView->ClipboardList.Clear();
  }
  ClearGridRegistry();
  Engine().TemplateObject.reset();
  delete CurView;
  CurView = nullptr;
}

void TFrmDesignMain::LayoutPage() {
  PixelPerMmX = GetPixelPerMm(logicalDpiX());
  PixelPerMmY = GetPixelPerMm(logicalDpiY());
  if (!CurView) {
    CurView = new TprintScene(Engine().EngineModuleName, 210, 297);
    CurView->OnChangeScale = [this](TprintScene*) { LayoutPage(); };
    CurView->NewScene();
  }
  const double vs = CurView->ViewScale();
  int w = panPrint_->width(), h = panPrint_->height();
  if (CurView->Orientation == poPortrait) {
    h = static_cast<int>(std::trunc(CurView->LbHeight * PixelPerMmY * vs));
    w = static_cast<int>(std::trunc(CurView->LbWidth * PixelPerMmX * vs));
  } else if (CurView->Orientation == poLandscape) {
    h = static_cast<int>(std::trunc(CurView->LbWidth * PixelPerMmY * vs));
    w = static_cast<int>(std::trunc(CurView->LbHeight * PixelPerMmX * vs));
  }
  panPrint_->resize(std::max(1, w), std::max(1, h));
  if (QWidget* area = panPrint_->parentWidget()) area->resize(panPrint_->x() + panPrint_->width() + 32,
                                                              panPrint_->y() + panPrint_->height() + 28);
}

void TFrmDesignMain::HookItem(TCustomTool* item) {
  item->OnMouseDown = [this](TCustomTool* t, TMouseButton b, TShiftState s, int x, int y) { ItemMouseDown(t, b, s, x, y); };
  item->OnMouseMove = [this](TCustomTool* t, TShiftState s, int x, int y) { ItemMouseMove(t, s, x, y); };
  item->OnMouseUp = [this](TCustomTool* t, TMouseButton b, TShiftState s, int x, int y) { ItemMouseUp(t, b, s, x, y); };
  item->OnResize = nullptr;
}

void TFrmDesignMain::LoadTemplate() {
  DeleteItem(nullptr);
  UnselectItem(nullptr);
  const EngineGlobals& g = Engine();
  TemplateReadOptions opt;
  opt.reader = TemplateReader::Designer;
  opt.geometry = Geometry();
  opt.onItemCreated = [this](TCustomTool* t) { HookItem(t); };
  if (g.TemplateObject) ReadTemplate(*CurView, *g.TemplateObject, g.EngineModuleName, QString(), opt);
  IsDefaultWay = true;
  for (TCustomTool* t : CurView->ToolList) t->SetParent(panPrint_);
  LayoutPage();
}

void TFrmDesignMain::DoPreview() { QuorbinRunPreviewWindow(*CurView, this); }

void TFrmDesignMain::DoPrint(bool selectWay, bool showDialog) {
  QuorbinRunPrintWindow(*CurView, this, selectWay, showDialog);
}

void TFrmDesignMain::Save() {
  // A template that could not be read completely would overwrite the
  // stored one with what little was read.
  if (loadFailed_) {
    QuorbinMessage(this, QStringLiteral("模板读取不完整，不能保存"), QStringLiteral("提示"), QuorbinMsgIcon::Warning);
    return;
  }
  WriteTemplate(*CurView, CurView->ModuleName, QStringLiteral("模板"), Geometry());
  QuorbinMessage(this, QStringLiteral("模板保存成功"));
}

void TFrmDesignMain::AddItem(TCustomTool* item) { CurView->ToolList.Add(item); }

void TFrmDesignMain::ReMark() {
  TptToolList& sel = CurView->SelectList;
  if (sel.Count() == 1) sel.Items(0)->SetSelected(ssSelected);
  else for (TCustomTool* t : sel) t->SetSelected(ssMultiSelected);
}

void TFrmDesignMain::SelectItem(TCustomTool* item) {
  if (CurView->SelectList.IndexOf(item) < 0) CurView->SelectList.Add(item);
  ReMark();
}

void TFrmDesignMain::UnselectItem(TCustomTool* item) {
  if (!CurView) return;
  if (item) {
    item->SetSelected(ssNone);
    CurView->SelectList.Remove(item);
    ReMark();
    return;
  }
  for (TCustomTool* t : CurView->SelectList) t->SetSelected(ssNone);
  CurView->SelectList.Clear();
}

void TFrmDesignMain::DeleteItem(TCustomTool* item) {
  if (!CurView) return;
  if (item) {
    CurView->FreeItem(item);
    ReMark();
    return;
  }
  std::vector<TCustomTool*> items(CurView->ToolList.begin(), CurView->ToolList.end());
  CurView->ToolList.Clear();
  CurView->SelectList.Clear();
  for (TCustomTool* t : items) delete t;
}

void TFrmDesignMain::ZoomIn() {
  if (CurView->ViewScale() > 5) return;
  CurView->SetViewScale(CurView->ViewScale() * 2);
}

void TFrmDesignMain::ZoomOut() {
  if (CurView->ViewScale() < 1.1) return;
  CurView->SetViewScale(CurView->ViewScale() / 2);
}

void TFrmDesignMain::ItemMouseDown(TCustomTool* item, TMouseButton button, TShiftState shift, int, int) {
  const bool shiftLeft = shift == (ssShift | ssLeft);
  switch (item->Selected()) {
    case ssNone:
      if (shiftLeft) {
        SelectItem(item);
      } else {
        UnselectItem(nullptr);
        SelectItem(item);
      }
      break;
    case ssSelected:
      break;
    case ssMultiSelected:
      if (shiftLeft) {
        UnselectItem(item);
      } else if (shift == ssLeft) {
        MultiSelected = true;
        item->SetSelected(ssSelected);
        MultiSelectP = QPoint(item->Left(), item->Top());
      }
      break;
  }
  isNew = true;
}

void TFrmDesignMain::ItemMouseMove(TCustomTool* item, TShiftState, int, int) {
  isNew = true;
  if (MultiSelected && item->Selected() == ssSelected) {
    const int dx = item->Left() - MultiSelectP.x(), dy = item->Top() - MultiSelectP.y();
    for (TCustomTool* t : CurView->SelectList)
      if (t != item && t->Selected() == ssMultiSelected) t->SetBounds(t->Left() + dx, t->Top() + dy, t->Width(), t->Height());
    MultiSelectP = QPoint(item->Left(), item->Top());
  }
}

void TFrmDesignMain::ItemMouseUp(TCustomTool* item, TMouseButton button, TShiftState, int, int) {
  isNew = true;
  if (button == mbRight) return;
  if (MultiSelected) {
    MultiSelected = false;
    item->SetSelected(ssMultiSelected);
  }
}

void TFrmDesignMain::PanPrintMouseDown(TMouseButton, TShiftState shift, int, int) {
  isNew = true;
  if (shift != (ssShift | ssLeft)) UnselectItem(nullptr);
}
