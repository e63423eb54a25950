#pragma once
// The window both note editors share (Tf_ckdan, Tf_rkdan): header inputs
// laid out from the book's header list, the detail grid with its product
// button and row commands, the save buttons, and on the outbound editor
// the customer's arrears. The rules live in note_logic.h; this class wires
// controls to them.
#include <QDialog>
#include <QMap>
#include <vector>

#include "note_logic.h"

class DataGrid;
class JsonDataSet;
class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QWidget;
class TLinkLabel;
class TMyspButton;

class NoteEditorForm : public QDialog {
  Q_OBJECT
 public:
  NoteEditorForm(const NoteKindTraits& traits, QWidget* owner);
  ~NoteEditorForm() override;

  const NoteKindTraits& traits() const { return traits_; }

  // Hand-over from the note lists.
  int OpenMode = 0;
  QString NoteNo;

  // What a header slot shows, and whether the layout shows it.
  QString inputText(const QString& slot) const;
  bool inputShown(const QString& slot) const;

  // Lays the header and the detail columns out again from the session's
  // configuration (after "字段配置"); the rows keep their data.
  void LayoutHeaderFields();
  void BuildDetailColumns();
  // Opens the product picker for the current row, searching text.
  void PickProduct(const QString& text);
  // The note as the editor shows it, to the preview.
  void PrintSavedNote();

  // The customer's arrears lookup (outbound; nullptr inbound).
  QString ArrearsCompany() const;
  ArrearsLookup* arrears() const { return arrears_; }
  // A note opened for change has arrived and fills the editor.
  bool loaded() const { return loaded_; }
  int headerPanelWidth() const;

  // The row the grid stands on (-1 when the dataset is empty).
  int currentRow() const;
  // The header or the rows differ from what the editor showed when it
  // opened (or finished loading the note).
  bool hasUnsavedChanges() const;
  void reject() override;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  friend class NoteCellDelegate;  // paints and edits the detail cells
  // Controls (objectName = member name; the header inputs are named by slot).
  QWidget* pnlHeader = nullptr;
  QWidget* pnlDetail = nullptr;
  QWidget* pnlButtons = nullptr;
  QDateEdit* f1 = nullptr;
  QLineEdit* f2 = nullptr;
  QToolButton* f2Button = nullptr;
  QLabel* imgbtn = nullptr;
  DataGrid* gridDetail = nullptr;
  JsonDataSet* cds_detail = nullptr;
  QMenu* grid_pop = nullptr;     // outbound
  QAction* MenuItem1 = nullptr;  // outbound "插入空白行"
  QAction* MenuItem2 = nullptr;  // outbound "删除选中行"
  TMyspButton* btnSave = nullptr;
  TMyspButton* btnSavePrint = nullptr;
  TMyspButton* btnSet = nullptr;
  TMyspButton* btnMobDes = nullptr;
  QLabel* Label1 = nullptr;      // outbound: "当前客户历史欠款"; inbound: link "插入空白行"
  QLabel* lab_money = nullptr;   // outbound
  TLinkLabel* lbl_xs = nullptr;  // outbound "刷新"
  TLinkLabel* Label2 = nullptr;  // inbound "删除选中行"

  // The input and the label of a header slot ("f1" is the date edit).
  QWidget* input(const QString& slot) const;
  QLabel* label(const QString& slot) const;
  void setInputText(const QString& slot, const QString& text);

  // Event handlers of the controls.
  void f2ButtonClick();
  void lbl_xsClick();
  void btnSaveClick() { SaveNote(QStringLiteral("no")); }
  void btnSavePrintClick() { SaveNote(QStringLiteral("yes")); }
  void btnSetClick();
  void btnMobDesClick();
  void btnProductDropDownClick();
  void InsertBlankRow();    // MenuItem1Click / btnAddItemClick
  void DeleteCurrentRow();  // MenuItem2Click / btnDeleteItemClick

  void setCurrentRow(int row);
  void SaveNote(const QString& isPrint);
  void LoadNote();
  void HandleLoadReply(const QString& reply);
  void HandleSaveReply(const QString& reply);
  // State the print data reads.
  HeaderTexts headerTexts() const;
  HeaderFields headerFields() const;
  Json masterData() const;
  // Makes an open cell edit take effect and posts the current row.
  void postCurrentRow();
  // Puts the keyboard on a cell of the grid.
  void focusRowCell(int row, const QString& field);

  void FormCreate();
  void FormShow();
  void buildHeader();
  void buildButtons();
  void updateTotal();
  void rowChanged(int row);
  void sendSave(const QStringList& params);
  // One SetInit call: the designer (with the save-back) or the preview.
  void runQuorbin(const QString& master, const QString& detail, bool design);
  void focusGridProductColumn();
  bool gridKeyPress(QKeyEvent* e);
  QString snapshot() const;

  const NoteKindTraits& traits_;
  QMap<QString, QWidget*> inputs_;
  QMap<QString, QLabel*> labels_;
  std::vector<NoteColumn> columns_;
  ArrearsLookup* arrears_ = nullptr;
  bool sumsOn_ = true;
  bool posting_ = false;
  bool shownOnce_ = false;
  bool loaded_ = false;
  bool SkipAmount = false;
  bool Saving = false;  // a save request is on its way
  QString baseline_;
};
