/*
 * Runs the dialog in which one stock note is entered, changed, saved and printed, with the
 * differences between note kinds taken from traits_. Construction builds the header inputs, grid
 * and buttons; the first show fills a new note or requests the stored one. Rows live in
 * cds_detail, where a cell change leads to PostNoteRow and the total in f3. The product and
 * company pickers copy fields into the row or the header. Saving posts the open edit, checks and
 * sends; the reply may print and then closes the dialog. loaded_ and baseline_ tell whether
 * closing must ask first.
 */
#include "note_editor_form.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "MySpButton.h"
#include "data_grid.h"
#include "dialogs.h"
#include "editor_guards.h"
#include "grid_helpers.h"
#include "json_dataset.h"
#include "myxtitle.h"
#include "note_print.h"
#include "u_company_select.h"
#include "u_data.h"
#include "u_product_select.h"
#include "u_spbase_field_config.h"
#include "xlinklabel.h"

namespace {

const QColor kCurrentRowColour(0xFF, 0xFF, 0xE1);  // clInfoBk
// Shared by the drawing, the hit test, the editor geometry and the least width of the txt1 column,
// which must agree.
constexpr int kProductButtonWidth = 29;

// Design captions of the header labels and the place of each slot before
// the header list moves it.
const QList<QPair<QString, QString>>& DesignHeader() {
  // The order is the reading order, three slots to a row: f4 at index 14 lands in column 14 % 3 =
  // 2 of row 14 / 3 = 4. The names also become the keys of inputs_ and labels_, so input() and
  // label() give null for a slot that is missing here.
  static const QList<QPair<QString, QString>> d{
      {"f1", "日期"},   {"f2", "往来单位"}, {"f28", "单号"},  {"f3", "金额"},    {"f5", "字段1"},
      {"f7", "字段2"},  {"f9", "字段3"},    {"f11", "字段4"}, {"f6", "字段5"},   {"f8", "字段6"},
      {"f10", "字段7"}, {"f12", "字段8"},   {"f13", "字段9"}, {"f14", "字段10"}, {"f4", "字段11"}};
  return d;
}

QPixmap ProductButtonPicture() {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x40, 0x60, 0x90), 2));
  p.drawEllipse(QRectF(2, 2, 8, 8));
  p.drawLine(QPointF(9, 9), QPointF(14, 14));
  return pm;
}

}  // namespace

// Every cell of the detail grid: the current row's background, the product
// button of the "txt1" column, and the cell editor's Enter and Ctrl+V.
class NoteCellDelegate : public QStyledItemDelegate {
 public:
  NoteCellDelegate(NoteEditorForm* form, DataGrid* grid) : QStyledItemDelegate(grid), form_(form), grid_(grid) {}

  QPointer<QWidget> openEditor;

  // A column without a dataset field gives an empty name, which matches none of the field tests
  // below.
  QString fieldOf(const QModelIndex& idx) const {
    const int f = grid_->columnField(idx.column());
    return f < 0 ? QString() : form_->cds_detail->field(f).name;
  }
  // QRect::right() is the last pixel inside, hence the + 1: a cell at x 100 with width 200 has
  // right() 299, and the button covers 271 to 299. paint() and updateEditorGeometry() end the text
  // at 270, so the two meet without overlap.
  QRect buttonRect(const QRect& cell) const {
    return QRect(cell.right() - kProductButtonWidth + 1, cell.top(), kProductButtonWidth, cell.height());
  }

  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& idx) const override {
    p->fillRect(opt.rect, idx.row() == form_->currentRow() ? kCurrentRowColour : QColor(Qt::white));
    QStyleOptionViewItem o(opt);
    o.state &= ~QStyle::State_Selected;  // the current row shows by its colour
    const bool product = fieldOf(idx) == QLatin1String("txt1");
    if (product) o.rect.setRight(o.rect.right() - kProductButtonWidth);
    QStyledItemDelegate::paint(p, o, idx);
    if (!product) return;
    const QRect b = buttonRect(opt.rect).adjusted(2, 2, -2, -2);
    p->setPen(QColor(0xB0, 0xB8, 0xC8));
    p->setBrush(QColor(0xF2, 0xF5, 0xFA));
    p->drawRoundedRect(b, 3, 3);
    const QPixmap pm = form_->imgbtn->pixmap();
    p->drawPixmap(b.center() - QPoint(pm.width() / 2, pm.height() / 2), pm);
  }

  bool editorEvent(QEvent* e, QAbstractItemModel* model, const QStyleOptionViewItem& opt,
                   const QModelIndex& idx) override {
    if (e->type() == QEvent::MouseButtonPress && fieldOf(idx) == QLatin1String("txt1") &&
        buttonRect(opt.rect).contains(static_cast<QMouseEvent*>(e)->position().toPoint())) {
      // The row is made current first because btnProductDropDownClick works on currentRow(). The
      // picker then opens from the event loop, after the view has finished with this mouse press.
      form_->setCurrentRow(idx.row());
      QTimer::singleShot(0, form_, [f = QPointer<NoteEditorForm>(form_)] {
        if (f) f->btnProductDropDownClick();
      });
      return true;  // handled: the cell does not start editing
    }
    return QStyledItemDelegate::editorEvent(e, model, opt, idx);
  }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& opt, const QModelIndex& idx) const override {
    QWidget* ed = QStyledItemDelegate::createEditor(parent, opt, idx);
    // Qt declares createEditor const, so the cast is needed to remember the editor. openEditor is
    // a QPointer and turns null by itself when the editor is deleted.
    const_cast<NoteCellDelegate*>(this)->openEditor = ed;
    // The event filter receives the editor without an index, so the field name travels with it as
    // a property.
    ed->setProperty("noteField", fieldOf(idx));
    return ed;
  }
  void updateEditorGeometry(QWidget* ed, const QStyleOptionViewItem& opt, const QModelIndex& idx) const override {
    QRect r = opt.rect;
    if (fieldOf(idx) == QLatin1String("txt1")) r.setRight(r.right() - kProductButtonWidth);
    ed->setGeometry(r);
  }

  // Pushes an open edit into the dataset and closes the editor, so that it
  // cannot write its old text over what the program puts into the row.
  void finishOpenEditor() {
    if (!openEditor) return;
    QWidget* ed = openEditor;
    // Cleared before the signals go out: commitData writes the cell and sets off rowChanged, and a
    // nested call then finds no editor to finish a second time.
    openEditor = nullptr;
    Q_EMIT commitData(ed);
    Q_EMIT closeEditor(ed, QAbstractItemDelegate::NoHint);
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* ed = qobject_cast<QLineEdit*>(o);
    if (ed && e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->matches(QKeySequence::Paste)) {
        ed->setText(QApplication::clipboard()->text());  // the whole text, as the grid always did
        return true;
      }
      if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
          ed->property("noteField").toString() == QLatin1String("txt1")) {
        Q_EMIT commitData(ed);
        Q_EMIT closeEditor(ed, QAbstractItemDelegate::NoHint);
        // The commit has put the typed text into the dataset, so the deferred call reads it back
        // from this row as the search text. It tests the row again because rows may have been
        // removed in the meantime.
        const int row = form_->currentRow();
        QTimer::singleShot(0, form_, [f = QPointer<NoteEditorForm>(form_), row] {
          if (!f || row < 0 || row >= f->cds_detail->recordCount()) return;
          f->PickProduct(f->cds_detail->text(row, QStringLiteral("txt1")));
        });
        return true;
      }
    }
    return QStyledItemDelegate::eventFilter(o, e);
  }

 private:
  NoteEditorForm* form_;
  DataGrid* grid_;
};

NoteEditorForm::NoteEditorForm(const NoteKindTraits& traits, QWidget* owner) : QDialog(owner), traits_(traits) {
  setObjectName(traits_.formName);
  FormCreate();
}

NoteEditorForm::~NoteEditorForm() = default;

// The order matters: the size is fixed before buildButtons reads width(), imgbtn and cds_detail
// exist before the delegate that uses them, the grid exists before buildButtons hangs a context
// menu on it, and the arrears wiring follows buildButtons, which makes lab_money and lbl_xs.
void NoteEditorForm::FormCreate() {
  setFixedSize(traits_.size);
  QFont font(QStringLiteral("微软雅黑"));
  font.setPixelSize(14);
  setFont(font);
  setWindowTitle(traits_.caption);

  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(2, 0, 2, 2);
  lay->setSpacing(0);
  pnlHeader = new QWidget(this);
  pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
  pnlDetail = new QWidget(this);
  pnlDetail->setObjectName(QStringLiteral("pnlDetail"));
  pnlButtons = new QWidget(this);
  pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
  pnlButtons->setFixedHeight(62);
  lay->addWidget(pnlHeader);
  lay->addWidget(pnlDetail, 1);
  lay->addWidget(pnlButtons);

  OpenMode = 0;
  NoteNo.clear();
  buildHeader();

  imgbtn = new QLabel(this);
  imgbtn->setObjectName(QStringLiteral("imgbtn"));
  imgbtn->setPixmap(ProductButtonPicture());
  imgbtn->hide();

  cds_detail = new JsonDataSet(this);
  cds_detail->setObjectName(QStringLiteral("cds_detail"));
  DefineNoteDetail(cds_detail);
  gridDetail = new DataGrid(pnlDetail);
  gridDetail->setObjectName(QStringLiteral("gridDetail"));
  auto* dl = new QVBoxLayout(pnlDetail);
  dl->setContentsMargins(0, 0, 0, 0);
  dl->addWidget(gridDetail);
  gridDetail->setDataSet(cds_detail);
  gridDetail->setReadOnly(false);
  gridDetail->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                              QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  QFont gf(QStringLiteral("Microsoft YaHei"));
  gf.setPixelSize(14);
  gridDetail->setFont(gf);
  gridDetail->installEventFilter(this);
  gridDetail->setItemDelegate(new NoteCellDelegate(this, gridDetail));

  buildButtons();
  LayoutHeaderFields();
  BuildDetailColumns();

  // Run-time handlers: every change of a row is a post of it.
  connect(cds_detail, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& tl, const QModelIndex&) { rowChanged(tl.row()); });
  connect(cds_detail, &JsonDataSet::contentChanged, this, [this] { updateTotal(); });
  // The delegate colours the current row across all its cells, so both the row left and the row
  // entered need redrawing.
  connect(gridDetail, &DataGrid::currentRecordChanged, gridDetail->viewport(),
          [this](int) { gridDetail->viewport()->update(); });
  connect(btnSave, &QAbstractButton::clicked, this, &NoteEditorForm::btnSaveClick);
  connect(btnSavePrint, &QAbstractButton::clicked, this, &NoteEditorForm::btnSavePrintClick);
  connect(btnSet, &QAbstractButton::clicked, this, &NoteEditorForm::btnSetClick);
  connect(btnMobDes, &QAbstractButton::clicked, this, &NoteEditorForm::btnMobDesClick);
  connect(f2Button, &QToolButton::clicked, this, &NoteEditorForm::f2ButtonClick);

  if (traits_.arrears) {
    arrears_ = new ArrearsLookup(
        this, [this] { return f2->text(); }, [this](const QString& amount) { lab_money->setText(amount); },
        [this](const QStringList& p, std::function<void(const QString&)> onReply) {
          PostApi(p, this, [onReply](const QString& r) { onReply(r); });
        });
    // Passed as functions and read at the time of use: FormCreate leaves OpenMode at 0 and NoteNo
    // empty, and other values can be set only after the constructor has returned.
    arrears_->openMode = [this] { return OpenMode; };
    arrears_->noteNo = [this] { return NoteNo; };
    connect(f2, &QLineEdit::textChanged, arrears_, [this] { arrears_->companyChanged(); });
    connect(lbl_xs, &TLinkLabel::clicked, this, &NoteEditorForm::lbl_xsClick);
  }

  AttachMyxTitle(this, false);
  AddDropShadow(this);
}

void NoteEditorForm::buildHeader() {
  // Width of one label and input pair. A form 1024 wide has a panel of 1020 and w = 990 / 3 = 330:
  // labels start at 20, 350 and 680, inputs are 230 wide, and the last one ends at 765 + 230 =
  // 995.
  const int w = (headerPanelWidth() - 30) / 3;
  int n = 0;
  for (const auto& [slot, caption] : DesignHeader()) {
    auto* lab = new QLabel(caption, pnlHeader);
    lab->setObjectName(QStringLiteral("lbl_") + slot);
    QWidget* in = nullptr;
    if (slot == QLatin1String("f1")) {
      f1 = new QDateEdit(pnlHeader);
      f1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
      f1->setCalendarPopup(true);
      f1->setDate(QDate::currentDate());
      in = f1;
    } else {
      auto* e = new QLineEdit(pnlHeader);
      if (slot == QLatin1String("f2")) {
        f2 = e;
        f2Button = new QToolButton(e);
        f2Button->setObjectName(QStringLiteral("f2Button"));
        f2Button->setText(QStringLiteral("…"));
        f2Button->setCursor(Qt::PointingHandCursor);
        // Keeps the typed text clear of f2Button, which starts 26 from the right edge.
        e->setTextMargins(0, 0, 26, 0);
      }
      in = e;
    }
    in->setObjectName(slot);
    inputs_[slot] = in;
    labels_[slot] = lab;
    lab->move(20 + (n % 3) * w, 20 + (n / 3) * 50);
    lab->resize(80, 24);
    in->setGeometry(lab->x() + 85, lab->y() - 5, w - 100, 32);
    ++n;
  }
  // Rounds up to whole rows of 50: 15 slots give (14 / 3 + 1) * 50 + 20 = 270.
  pnlHeader->setFixedHeight(((n - 1) / 3 + 1) * 50 + 20);
  f2Button->setGeometry(f2->width() - 26, 3, 24, 26);
}

void NoteEditorForm::buildButtons() {
  btnMobDes = NewButton(pnlButtons, ButtonKind::Plain, QStringLiteral("btnMobDes"), QStringLiteral("打印模板"));
  btnSet = NewButton(pnlButtons, ButtonKind::Plain, QStringLiteral("btnSet"), QStringLiteral("字段配置"));
  btnSave = NewButton(pnlButtons, ButtonKind::Plain, QStringLiteral("btnSave"), QStringLiteral("保存"));
  btnSavePrint =
      NewButton(pnlButtons, ButtonKind::Accent, QStringLiteral("btnSavePrint"), QStringLiteral("保存并打印"));
  // Four slots of 130 ending at the right edge.
  const int right = width() - 4;
  TMyspButton* const row[] = {btnMobDes, btnSet, btnSave, btnSavePrint};
  // In a form 1024 wide, right is 1020 and the buttons start at 510, 640, 770 and 900. Each is 110
  // wide, so neighbours are 20 apart and the last ends at 1010.
  for (int i = 0; i < 4; ++i) row[i]->setGeometry(right - (4 - i) * 130 + 10, 13, 110, 36);
  // With arrears the left of the strip shows the amount and a refresh link, and inserting and
  // deleting rows move to the grid's context menu; without it both are links on the strip.
  // lab_money is made in the first case and Label2 in the second, so code common to both tests
  // them before use.
  if (traits_.arrears) {
    Label1 = new QLabel(QStringLiteral("当前客户历史欠款"), pnlButtons);
    Label1->setGeometry(20, 19, 130, 24);
    lab_money = new QLabel(QStringLiteral("0.00"), pnlButtons);
    lab_money->setObjectName(QStringLiteral("lab_money"));
    lab_money->setGeometry(155, 19, 140, 24);
    lab_money->setStyleSheet(QStringLiteral("color:#D03020;font-weight:bold;"));
    lbl_xs = new TLinkLabel(QStringLiteral("刷新"), pnlButtons);
    lbl_xs->setObjectName(QStringLiteral("lbl_xs"));
    lbl_xs->setGeometry(300, 19, 40, 24);
    lbl_xs->setStyleSheet(QStringLiteral("color:#2060C0;"));
    grid_pop = new QMenu(this);
    grid_pop->setObjectName(QStringLiteral("grid_pop"));
    MenuItem1 = grid_pop->addAction(QStringLiteral("插入空白行"));
    MenuItem1->setObjectName(QStringLiteral("MenuItem1"));
    MenuItem2 = grid_pop->addAction(QStringLiteral("删除选中行"));
    MenuItem2->setObjectName(QStringLiteral("MenuItem2"));
    connect(MenuItem1, &QAction::triggered, this, &NoteEditorForm::InsertBlankRow);
    connect(MenuItem2, &QAction::triggered, this, &NoteEditorForm::DeleteCurrentRow);
    gridDetail->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(gridDetail, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { grid_pop->popup(gridDetail->viewport()->mapToGlobal(pos)); });
  } else {
    auto* add = new TLinkLabel(QStringLiteral("插入空白行"), pnlButtons);
    add->setGeometry(20, 19, 90, 24);
    Label1 = add;
    Label2 = new TLinkLabel(QStringLiteral("删除选中行"), pnlButtons);
    Label2->setGeometry(120, 19, 90, 24);
    for (QLabel* l : {Label1, static_cast<QLabel*>(Label2)}) l->setStyleSheet(QStringLiteral("color:#2060C0;"));
    connect(add, &TLinkLabel::clicked, this, &NoteEditorForm::InsertBlankRow);
    connect(Label2, &TLinkLabel::clicked, this, &NoteEditorForm::DeleteCurrentRow);
  }
  Label1->setObjectName(QStringLiteral("Label1"));
  if (Label2) Label2->setObjectName(QStringLiteral("Label2"));
}

int NoteEditorForm::headerPanelWidth() const { return traits_.size.width() - 4; }

QWidget* NoteEditorForm::input(const QString& slot) const { return inputs_.value(slot); }
QLabel* NoteEditorForm::label(const QString& slot) const { return labels_.value(slot); }

QString NoteEditorForm::inputText(const QString& slot) const {
  if (slot == QLatin1String("f1")) return f1->text();
  auto* e = qobject_cast<QLineEdit*>(input(slot));
  return e ? e->text() : QString();
}

// An f1 text that is not a real date leaves the date as it was; a loaded note with an empty date
// gets the same treatment. An unknown slot is ignored, because the cast of a null widget gives
// null.
void NoteEditorForm::setInputText(const QString& slot, const QString& text) {
  if (slot == QLatin1String("f1")) {
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (d.isValid()) f1->setDate(d);
    return;
  }
  if (auto* e = qobject_cast<QLineEdit*>(input(slot))) e->setText(text);
}

bool NoteEditorForm::inputShown(const QString& slot) const {
  QWidget* w = input(slot);
  // isVisibleTo asks whether the input would show if the panel did, so the answer holds before the
  // dialog is on screen, when isVisible would still be false.
  return w && w->isVisibleTo(pnlHeader);
}

// Without a configured list for headerKey the design layout of buildHeader stays. Slots returned
// by ComputeHeaderLayout must be among those of DesignHeader, as label() and input() give null for
// others. The titles set here are later quoted in messages and passed on for printing.
void NoteEditorForm::LayoutHeaderFields() {
  if (!sysmain || !sysmain->fkuset.is_object() || !sysmain->fkuset.contains(toStd(traits_.headerKey))) return;
  const HeaderLayout hl = ComputeHeaderLayout(SessionFieldList(sysmain->fkuset, traits_.headerKey), headerPanelWidth());
  for (const QString& slot : hl.hidden) {
    label(slot)->hide();
    input(slot)->hide();
  }
  for (const HeaderCell& c : hl.shown) {
    QLabel* lab = label(c.slot);
    QWidget* in = input(c.slot);
    lab->setText(c.title);
    lab->move(c.label);
    in->setGeometry(c.input.x(), c.input.y(), c.inputWidth, in->height());
    lab->show();
    in->show();
  }
  if (hl.panelHeight > 0) pnlHeader->setFixedHeight(hl.panelHeight);
  // f2 may have a new width, so its button is put at the right edge again.
  f2Button->move(f2->width() - 26, 3);
}

// Without the session's "stitles" list the grid has no columns and columns_ stays empty. columns_
// is kept because saving and the template designer build their rows from it. Existing rows are not
// touched, so this can run again after a settings change.
void NoteEditorForm::BuildDetailColumns() {
  if (!cds_detail->isActive()) cds_detail->open();
  gridDetail->clearColumns();
  columns_.clear();
  if (sysmain && sysmain->fkuset.is_object() && sysmain->fkuset.contains("stitles")) {
    columns_ = BuildNoteColumns(SessionFieldList(sysmain->fkuset, QStringLiteral("stitles")), &sumsOn_);
    for (const NoteColumn& c : columns_) {
      DataGridColumn col;
      col.fieldName = c.field;
      col.title = c.title;
      col.width = c.width;
      col.visible = c.visible;
      const int i = gridDetail->addColumn(col);
      // The product is picked in txt1, so it is shown even when configured hidden, and it gets
      // room for the button plus 40: a configured width of 50 becomes 69, while 120 stays 120.
      if (c.field == QLatin1String("txt1")) {
        gridDetail->setColumnVisible(i, true);
        gridDetail->setGridColumnWidth(i, qMax(c.width, kProductButtonWidth + 40));
      }
    }
  }
  gridDetail->setToolTip(QStringLiteral("选择商品"));
}

void NoteEditorForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Show events can come more than once; the flag keeps FormShow from numbering or loading the
  // note again over typed work. OpenMode and NoteNo must be set before the first show.
  if (shownOnce_) return;
  shownOnce_ = true;
  FormShow();
}

void NoteEditorForm::FormShow() {
  const QString name = sysmain ? sysmain->kufname : QString();
  setWindowTitle(name.isEmpty() ? traits_.caption : name + QLatin1Char('-') + traits_.caption);
  if (TMyxTitle* bar = AttachMyxTitle(this, false)) bar->setTitleText(windowTitle());
  if (OpenMode == 0) {
    setInputText(QStringLiteral("f28"), NewBillNumber(traits_.numberPrefix));
    f1->setDate(QDate::currentDate());
    setInputText(QStringLiteral("f3"), QStringLiteral("0.00"));
    AppendBlankNoteRows(cds_detail, kNoteBlankRows, 0);
    setCurrentRow(0);
    loaded_ = true;
    // Taken after the defaults are in, so the generated number does not count as a change.
    baseline_ = snapshot();
  } else {
    LoadNote();
  }
  f2->setFocus();
}

// Puts the header and the non-empty cells into one text, a cell as "0:txt1=A". Rows with no text
// add nothing, but an empty row inserted above moves that entry to "1:txt1=A", which counts as a
// change. The 0x1e separator is a control character that does not occur in ordinary typed text.
QString NoteEditorForm::snapshot() const {
  QStringList parts;
  for (const QString& s : NoteHeaderSlots())
    if (s != QLatin1String("f3")) parts << s + QLatin1Char('=') + inputText(s);  // f3 follows the rows
  for (int r = 0; r < cds_detail->recordCount(); ++r)
    for (int f = 0; f < cds_detail->fieldCount(); ++f) {
      const QString t = cds_detail->text(r, f);
      if (!t.isEmpty())
        parts << QString::number(r) + QLatin1Char(':') + cds_detail->field(f).name + QLatin1Char('=') + t;
    }
  return parts.join(QChar(0x1e));
}

// Ends an open cell edit first, so text still in the editor counts. Until a note is loaded there
// is no baseline and the answer is false, so closing after a failed load does not ask. The
// delegate class has no Q_OBJECT, hence the dynamic_cast.
bool NoteEditorForm::hasUnsavedChanges() const {
  if (!shownOnce_ || !loaded_) return false;
  if (auto* d = dynamic_cast<NoteCellDelegate*>(gridDetail->itemDelegate())) d->finishOpenEditor();
  return snapshot() != baseline_;
}

// The callback just starts the save; the dialog closes through accept() once HandleSaveReply finds
// the note saved.
void NoteEditorForm::reject() {
  // Esc and the close button both come here: typed work is not dropped unasked.
  if (MayCloseEditor(this, hasUnsavedChanges(), [this] { btnSaveClick(); })) QDialog::reject();
}

// -1 means there are no rows. Otherwise a usable index comes back: when the grid has no current
// record, or one past the end, it is 0, so callers that write to the current row then write to the
// first.
int NoteEditorForm::currentRow() const {
  if (cds_detail->isEmpty()) return -1;
  const int r = gridDetail->currentRecord();
  return r >= 0 && r < cds_detail->recordCount() ? r : 0;
}

void NoteEditorForm::setCurrentRow(int row) {
  if (row >= 0 && row < cds_detail->recordCount()) gridDetail->setCurrentRecord(row);
  gridDetail->viewport()->update();
}

// The open edit is committed first; otherwise PostNoteRow would work from the old cell text.
void NoteEditorForm::postCurrentRow() {
  if (auto* d = dynamic_cast<NoteCellDelegate*>(gridDetail->itemDelegate())) d->finishOpenEditor();
  if (currentRow() >= 0) PostNoteRow(cds_detail, currentRow(), traits_.zeroBadPrice);
  gridDetail->recalcFooters();
}

// Cells written while a row is being posted raise dataChanged again, and posting_ stops that from
// recursing. SkipAmount is used up by one change, which passes without posting.
void NoteEditorForm::rowChanged(int row) {
  if (posting_) return;
  posting_ = true;
  if (SkipAmount) SkipAmount = false;
  else PostNoteRow(cds_detail, row, traits_.zeroBadPrice);
  posting_ = false;
}

// While sumsOn_ is off, f3 keeps its typed or loaded amount. Focus entering the grid switches
// summing on.
void NoteEditorForm::updateTotal() {
  if (!sumsOn_) return;
  setInputText(QStringLiteral("f3"), NoteTotalText(cds_detail));
}

bool NoteEditorForm::eventFilter(QObject* o, QEvent* e) {
  if (o == gridDetail) {
    if (e->type() == QEvent::FocusIn && !sumsOn_) {
      sumsOn_ = true;
      updateTotal();
    } else if (e->type() == QEvent::FocusOut) {
      // Posts the row when the focus leaves the grid. Exceptions stop here because Qt does not
      // support throwing through its event delivery.
      try {
        if (currentRow() >= 0) PostNoteRow(cds_detail, currentRow(), traits_.zeroBadPrice);
      } catch (...) {
      }
    } else if (e->type() == QEvent::KeyPress && gridKeyPress(static_cast<QKeyEvent*>(e))) {
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

// Handles Enter on a cell without an open editor; inside an editor NoteCellDelegate::eventFilter
// sees the key first. In txt1 the key opens the picker and is consumed. In txt4 and txt5 the row
// is posted but false is returned, so the grid still gets the key.
bool NoteEditorForm::gridKeyPress(QKeyEvent* k) {
  if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
  const int row = currentRow();
  const int col = gridDetail->currentIndex().column();
  if (row < 0 || col < 0) return false;
  const int f = gridDetail->columnField(col);
  const QString field = f < 0 ? QString() : cds_detail->field(f).name;
  if (field == QLatin1String("txt1")) {
    PostNoteRow(cds_detail, row, traits_.zeroBadPrice);
    PickProduct(cds_detail->text(row, QStringLiteral("txt1")));
    return true;
  }
  if (field == QLatin1String("txt4") || field == QLatin1String("txt5")) {
    try {
      PostNoteRow(cds_detail, row, traits_.zeroBadPrice);
    } catch (const std::exception& ex) {
      ShowMessage(this, QStringLiteral("保存数据时出错: ") + QString::fromUtf8(ex.what()));
    }
  }
  return false;
}

void NoteEditorForm::btnProductDropDownClick() {
  if (cds_detail->isEmpty()) return;
  PickProduct(cds_detail->text(currentRow(), QStringLiteral("txt1")));
}

// The row is fixed before the picker opens and used to the end. The picker has no parent, so it is
// deleted by hand on cancel and after the copy. If a choice is confirmed without a current record,
// nothing is copied, yet the row is posted and the focus still moves to txt4.
void NoteEditorForm::PickProduct(const QString& text) {
  if (cds_detail->isEmpty()) {
    ShowMessage(this, QStringLiteral("请先添加明细行"));
    return;
  }
  postCurrentRow();
  const int row = currentRow();
  auto* picker = new TfrmProductSelect(nullptr);
  picker->setSearchText(text);
  if (!SelectProduct(picker)) {
    delete picker;
    return;
  }
  JsonDataSet* products = picker->products();
  const int rec = picker->currentRecord();
  try {
    if (sysmain->fkuset.is_object() && rec >= 0) {
      ControlsDisabler quiet(cds_detail);
      const FieldTitleList stitles = SessionFieldList(sysmain->fkuset, QStringLiteral("stitles"));
      for (const FieldTitle& item : stitles.items()) {
        const int to = cds_detail->fieldIndex(item.name), from = products->fieldIndex(item.name);
        // Copies by name, and only fields that are visible in the settings and present in both
        // datasets. The row keeps its own id.
        if (!item.visible || to < 0 || from < 0 || item.name == QLatin1String("id")) continue;
        cds_detail->setText(row, to, products->text(rec, from));
      }
      // These writes follow the general copy and so win over it: quantity 1, then the price from
      // rkprice for billkind "rk" and from ckprice for any other kind. If the product list lacks
      // that price field, txt5 stays as the copy left it.
      cds_detail->setText(row, cds_detail->fieldIndex(QStringLiteral("txt4")), QStringLiteral("1"));
      const QString priceField =
          billkind == QLatin1String("rk") ? QStringLiteral("rkprice") : QStringLiteral("ckprice");
      if (products->fieldIndex(priceField) >= 0)
        cds_detail->setText(row, cds_detail->fieldIndex(QStringLiteral("txt5")), products->text(rec, priceField));
      // The previous product's amount must not stay when this one has no price.
      cds_detail->setText(row, cds_detail->fieldIndex(QStringLiteral("txt6")), QString());
    }
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("填充商品字段时出错: ") + QString::fromUtf8(e.what()));
  }
  // Posts the filled row once ControlsDisabler has gone out of scope. The total comes after it
  // because it is taken from the rows.
  PostNoteRow(cds_detail, row, traits_.zeroBadPrice);
  updateTotal();
  delete picker;
  // The next keystroke is the quantity of the product just picked, never
  // a change of the date: focus that cell now and again once the picker's
  // window has handed the focus back.
  focusRowCell(row, QStringLiteral("txt4"));
  const QPointer<NoteEditorForm> self(this);
  QTimer::singleShot(0, this, [self, row] {
    if (self) self->focusRowCell(row, QStringLiteral("txt4"));
  });
}

// The deferred call from PickProduct can arrive after the row has gone, hence the range test.
// setCurrentRow selects the record, and setCurrentIndex then moves to the wanted column.
void NoteEditorForm::focusRowCell(int row, const QString& field) {
  const int col = gridDetail->findColumn(field);
  if (col < 0 || row < 0 || row >= cds_detail->recordCount()) return;
  activateWindow();
  gridDetail->setFocus();
  setCurrentRow(row);
  gridDetail->setCurrentIndex(gridDetail->model()->index(row, col));
}

void NoteEditorForm::f2ButtonClick() {
  auto* picker = new Tf_company_select(nullptr);
  if (!SelectCompany(picker)) {
    delete picker;
    return;
  }
  // Set before the copying, so the name stands even when the copy fails and its exception is
  // dropped. With arrears, a changed name also reaches companyChanged().
  f2->setText(picker->SelectedName);
  try {
    const int rec = picker->currentRecord();
    JsonDataSet* companies = picker->companies();
    if (rec >= 0 && sysmain->fkuset.is_object()) {
      const FieldTitleList header = SessionFieldList(sysmain->fkuset, traits_.headerKey);
      for (const FieldTitle& item : header.items()) {
        const int from = companies->fieldIndex(item.name);
        if (from < 0) continue;
        // Lets through f2 and the slots at positions 3 to 13 of NoteHeaderSlots, so it depends on
        // the order of that list. Position 14 and up is refused, and so is an unknown name, for
        // which indexOf gives -1. Hidden inputs are not filled, so the user sees all that was
        // copied.
        const bool free = item.name == QLatin1String("f2") ||
                          (NoteHeaderSlots().indexOf(item.name) >= 3 && NoteHeaderSlots().indexOf(item.name) < 14);
        if (free && inputShown(item.name)) setInputText(item.name, companies->text(rec, from));
      }
    }
  } catch (...) {
  }
  delete picker;
}

void NoteEditorForm::InsertBlankRow() {
  // -1 stands for no current row; the index that comes back is the row to select.
  const int at = InsertBlankNoteRow(cds_detail, cds_detail->isEmpty() ? -1 : currentRow());
  setCurrentRow(at);
  gridDetail->setFocus();
}

void NoteEditorForm::DeleteCurrentRow() {
  if (cds_detail->isEmpty()) {
    ShowMessage(this, QStringLiteral("请先选择要删除的行"));
    return;
  }
  try {
    SkipAmount = true;
    // Summing is off during the removal, so contentChanged does not write a total in the middle of
    // it; updateTotal does so once afterwards.
    const bool was = sumsOn_;
    sumsOn_ = false;
    const int row = currentRow();
    cds_detail->removeRecord(row);
    sumsOn_ = was;
    SkipAmount = false;
    updateTotal();
    // The following row moves up into the same index and gets selected. After deleting the last of
    // five rows, index 4, min(4, 3) selects index 3.
    if (!cds_detail->isEmpty()) setCurrentRow(qMin(row, cds_detail->recordCount() - 1));
  } catch (...) {
    SkipAmount = false;
  }
}

void NoteEditorForm::btnSetClick() {
  TF_spbase_field_config dlg(this);
  if (dlg.exec() != QDialog::Accepted) return;
  // Both calls read the session's lists again. Header inputs are only moved, shown or hidden, so
  // their texts survive.
  BuildDetailColumns();
  LayoutHeaderFields();
  setCurrentRow(0);
}

HeaderTexts NoteEditorForm::headerTexts() const {
  HeaderTexts h;
  // Hidden slots are included with whatever text they hold, so a value loaded into one is not lost
  // on the way to the save.
  for (const QString& s : NoteHeaderSlots()) h[s] = inputText(s);
  return h;
}

// Adds to the text each slot's current title and whether it is shown, which printing needs and
// saving does not.
HeaderFields NoteEditorForm::headerFields() const {
  HeaderFields h;
  for (const QString& s : NoteHeaderSlots()) h[s] = HeaderField{label(s)->text(), inputText(s), inputShown(s)};
  return h;
}

// Without arrears a null pointer is passed in place of an amount, and lab_money does not exist.
// The pointer refers to a local and is good for this call only.
Json NoteEditorForm::masterData() const {
  const QString money = lab_money ? lab_money->text() : QString();
  return PrintMasterData(headerFields(), traits_.arrears ? &money : nullptr);
}

// ---- loading and saving ------------------------------------------------------

void NoteEditorForm::LoadNote() {
  if (NoteNo.isEmpty()) return;
  try {
    PostApi(LoadNoteParams(NoteNo, CurrentNoteSession(), ApiTimestamp()), this,
            [this](const QString& r) { HandleLoadReply(r); });
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("加载订单数据失败: ") + QString::fromUtf8(e.what()));
  }
}

// loaded_ is set once header and rows are in, so an unreadable or refused reply, or an exception
// on the way, leaves it false. An unreadable reply gives no message, and an exception gives one
// only for kinds that have a loadErrorPrefix.
void NoteEditorForm::HandleLoadReply(const QString& reply) {
  try {
    const LoadReply r = ReadLoadReply(reply);
    if (r.kind == LoadReply::Unreadable) return;
    if (r.kind == LoadReply::Refused) {
      ShowMessage(this, r.message);
      return;
    }
    if (r.hasHeader)
      for (const QString& s : NoteHeaderSlots()) setInputText(s, r.header.value(s));
    const FieldTitleList stitles = SessionFieldList(sysmain->fkuset, QStringLiteral("stitles"));
    LoadNoteRows(cds_detail, r.hasRows ? r.rows : Json(), stitles, traits_);
    setCurrentRow(0);
    loaded_ = true;
    baseline_ = snapshot();
    // An f3 that came back empty is worked out from the rows. It is not part of the snapshot, so
    // filling it after the baseline does not count as a change.
    if (r.hasHeader && r.header.value(QStringLiteral("f3")).isEmpty()) updateTotal();
  } catch (const std::exception& e) {
    if (!traits_.loadErrorPrefix.isEmpty()) ShowMessage(this, traits_.loadErrorPrefix + QString::fromUtf8(e.what()));
  }
}

void NoteEditorForm::focusGridProductColumn() {
  gridDetail->setFocus();
  const int col = gridDetail->findColumn(QStringLiteral("txt1"));
  if (col >= 0 && currentRow() >= 0) gridDetail->setCurrentIndex(gridDetail->model()->index(currentRow(), col));
}

void NoteEditorForm::SaveNote(const QString& isPrint) {
  // One save at a time: a second click while the first is on its way
  // would write the note twice.
  if (Saving) return;
  try {
    // Until its reply is in, an existing note has none of its stored rows here, and a save would
    // send that state under its number.
    if (OpenMode == 1 && !loaded_) {
      ShowMessage(this, QStringLiteral("单据尚未加载完成，请稍后再保存"));
      return;
    }
    // Commits a cell still being edited, so the check and the rows sent below include its text.
    if (!cds_detail->isEmpty()) postCurrentRow();
    updateTotal();
    const HeaderTexts header = headerTexts();
    // The check uses the labels' current captions in its message, and its focus is either "grid"
    // or the name of a header slot.
    const SaveCheck check = CheckNoteForSave(header, label(QStringLiteral("f28"))->text(),
                                             label(QStringLiteral("f2"))->text(), CountedNoteRows(cds_detail));
    if (!check.ok()) {
      ShowMessage(this, check.message);
      if (check.focus == QLatin1String("grid")) focusGridProductColumn();
      else if (QWidget* w = input(check.focus)) w->setFocus();
      return;
    }
    const Json rows = BillDetailRows(cds_detail, columns_);
    setCurrentRow(0);
    sendSave(
        SaveNoteParams(OpenMode, NoteNo, BillHeaderData(header), rows, isPrint, CurrentNoteSession(), ApiTimestamp()));
  } catch (const std::exception& e) {
    ShowMessage(this, traits_.saveErrorPrefix + QString::fromUtf8(e.what()));
  }
}

// Saving is set here and not in SaveNote, so a failed check or an exception while the data is
// built leaves the next click free. The QPointer covers a dialog that is gone when the callback
// runs.
void NoteEditorForm::sendSave(const QStringList& params) {
  Saving = true;
  const QPointer<NoteEditorForm> self(this);
  PostSaveOnce(
      params, this,
      [self] {
        if (self) self->Saving = false;
      },
      [this](const QString& r) { HandleSaveReply(r); });
}

// Saving is cleared first, so a refusal leaves the form open and ready for another try. The reply
// says whether to print. Printing comes before accept() and reads this form's inputs and rows;
// PrintSavedNote reports its own exceptions, so the dialog closes even when printing fails with
// one.
void NoteEditorForm::HandleSaveReply(const QString& reply) {
  Saving = false;
  try {
    const SaveReply r = ReadSaveReply(reply);
    if (r.kind != SaveReply::Saved) {
      ShowMessage(this, r.message);
      return;
    }
    if (r.print) PrintSavedNote();
    else ShowMessage(this, QStringLiteral("保存成功"));
    accept();
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("处理响应失败: ") + QString::fromUtf8(e.what()));
  }
}

// ---- arrears -----------------------------------------------------------------

QString NoteEditorForm::ArrearsCompany() const { return arrears_ ? arrears_->company() : QString(); }
void NoteEditorForm::lbl_xsClick() {
  if (!arrears_) return;
  const QString name = f2->text().trimmed();
  if (name.isEmpty()) {
    ShowMessage(this, QStringLiteral("请先选择或填写[") + label(QStringLiteral("f2"))->text() + QStringLiteral("]"));
    f2->setFocus();
    return;
  }
  // Stops a lookup still waiting on the timer, so that it does not follow the immediate one.
  arrears_->timer()->stop();
  arrears_->lookup(name);
}

// ---- printing ------------------------------------------------------------------

void NoteEditorForm::runQuorbin(const QString& master, const QString& detail, bool design) {
  QString err;
  // The designer gets a callback for the saved template, chosen by note kind; the preview gets
  // none. err is shown for CallFailed alone, as a missing library and a missing SetInit have
  // messages of their own.
  const QuorbinCallResult r =
      CallQuorbinOnce(SessionTemplateText(traits_.templateSlot), master, detail,
                      design ? (traits_.arrears ? &OutboundTemplateSaved : &InboundTemplateSaved) : nullptr,
                      design ? QStringLiteral("ShowDesign") : QStringLiteral("ShowPreview"), PrintHelpUrl(), &err);
  if (r == QuorbinCallResult::NoLibrary)
    ShowMessage(this,
                design ? QStringLiteral("无法加载打印DLL: quorbin.dll") : QStringLiteral("文件损坏，无法加载打印模块"));
  else if (r == QuorbinCallResult::NoSetInit)
    ShowMessage(this,
                design ? QStringLiteral("无法获取SetInit函数地址") : QStringLiteral("文件损坏，无法加载打印模块"));
  else if (r == QuorbinCallResult::CallFailed) ShowMessage(this, QStringLiteral("打印异常: ") + err);
}

void NoteEditorForm::PrintSavedNote() {
  try {
    // Builds the rows from the session's current field list, while the designer uses columns_.
    const QString detail =
        dumpJsonQ(PrintDetailRows(cds_detail, SessionFieldList(sysmain->fkuset, QStringLiteral("stitles"))));
    runQuorbin(dumpJsonQ(masterData()), detail, false);
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("打印失败: ") + QString::fromUtf8(e.what()));
  }
}

// Opens the template designer with the note as it stands on screen, whether saved or not.
void NoteEditorForm::btnMobDesClick() {
  try {
    if (!cds_detail->isEmpty()) postCurrentRow();
    const QString master = dumpJsonQ(masterData());
    const QString detail = dumpJsonQ(DesignDetailRows(cds_detail, columns_));
    setCurrentRow(0);
    // An empty JSON array dumps as "[]", which means that no row qualified, and the designer is
    // not opened.
    if (detail == QLatin1String("[]")) {
      ShowMessage(this, QStringLiteral("至少填写一行明细数据，商品名称和数量不能为空的。"));
      return;
    }
    runQuorbin(master, detail, true);
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("打印功能异常: ") + QString::fromUtf8(e.what()));
  }
}
