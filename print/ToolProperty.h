#pragma once
// The item property dialog: look, position in millimetres, data source,
// table layout and columns, barcode, shape and picture settings of the
// designer's selected items. It writes straight into the items.
#include "pubunit.h"

#include <QDialog>
#include <QImage>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class TprintScene;
class TCustomTool;

QString AlignmentToName(int alignment);    // 0 "左上" … 8 "右下"; others "右下"
int NameToAlignment(const QString& name);  // unknown: 4
// Caption the data sources give a text item.
QString SumSourceCaption(const QString& field, int sumType);
QString DateSourceCaption(const QString& format);
// A picture wider than 500 pixels is scaled to 500 wide.
QImage ScalePictureForBox(const QImage& img);
// The barcode list's entries and the symbology each one stands for.
const QStringList& BarcodeListNames();
int BarcodeListIndexToType(int index);
int BarcodeTypeToListIndex(int barType);

class TFrmToolProperty : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmToolProperty(QWidget* parent = nullptr);

  void SetInit(TprintScene* scene, double pixelPerMmX, double pixelPerMmY);
  bool SaveCompleted = false;

  // Picture file chooser (a file dialog unless a test sets one).
  static std::function<QString(QWidget*)> AskPictureFile;

 private:
  void BtnApplyClick();
  void BtnOkClick();
  void BtnCancelClick();
  void BtnupClick();
  void BtndownClick();
  QWidget* BuildGuiTab();
  QWidget* BuildPositionTab();
  QWidget* BuildDataTab();
  QWidget* BuildGridTab();
  QWidget* BuildColumnTab();
  QWidget* BuildBarcodeTab();
  QWidget* BuildShapeTab();
  QWidget* BuildPictureTab();

  void LoadFromItem();
  bool Validate();
  void ApplyTo(TCustomTool* item);
  void FillTableNames(QComboBox* box);
  void FillFieldNames(const QString& table, QComboBox* box);
  void SelectEntry(QComboBox* box, const QString& text, bool addMissing);
  void SpinEdit1Change(int cols);
  // Shows LabColumnWidths when the columns add up wider than the table.
  void UpdateColumnWidthHint();
  void InitColumnRow(int row);
  void SwapRows(int a, int b);
  void UpdateRowCountLabel();
  void RebuildDaxieList();
  void ShowTextSourcePanel(int source);
  void ShowPicSourcePanel(int source);
  void SetPictureBox(const QImage& img, const QByteArray& jpeg);
  void BtnPicFileClick();
  bool TabShown(QWidget* tab) const;
  bool eventFilter(QObject* o, QEvent* e) override;

  TprintScene* TempScene = nullptr;
  double PixelPerMmX = 96 / 25.4, PixelPerMmY = 96 / 25.4;
  bool loading_ = false;

  QTabWidget* PageMain;
  QWidget *TabGui, *TabPosition, *TabData, *TabGrid, *TabColumn, *TabBarcode, *TabShape, *TabPicture;
  // look
  QLabel* PnlFont;
  TFont sampleFont_;
  QComboBox *CmbAlignment, *CmbBorderStyle, *ClbBorderColor, *ClbBackColor, *CmbBorderOther;
  QCheckBox *ChkShowBorder, *ChkTransparent, *ChkWordWrap, *chkAutoSpace, *ChkVisible;
  QSpinBox* EdtBorderWidth;
  // position
  QLineEdit *EdtLeft, *EdtTop, *EdtWidth, *EdtHeight;
  QComboBox* CmbAngle;
  // data
  QComboBox *CmbTextDataSource, *CmbTextTable, *CmbTextField, *CmbTextDisplayMode, *CmbSumTable, *CmbSumField,
      *CmbTextSumType, *CmbConditionTable, *CmbTextFormat;
  QStackedWidget* dataPanels_;
  QPlainTextEdit *EdtTextCaption, *MmoTextCondition, *meField;
  QLineEdit* EdtPageRows;
  // table
  QComboBox *CmbGridTable, *CmbDaXie;
  QSpinBox *EdtGridRowCount, *EdtGridColCount, *EdtGridSumCol;
  QLabel* rowCountLabel_;
  QLabel* LabColumnWidths = nullptr;  // columns wider than the table
  QCheckBox* FChkGridAutoRows = nullptr;
  QCheckBox *ChkGridShowHead, *ChkGridFullNull, *ChkGridShowTotal, *CkDaxie, *ChkGridShowSum;
  QLineEdit *EdtGridHeadFont, *EdtGridHeadHeight, *EdtGridTotalText, *EdtGridSumText, *EdtGridHeadRow;
  TFont headFont_;
  // columns
  QTableWidget* AdvGrid;
  // barcode
  QComboBox *CmbBarType, *CmbBarModul, *LineColor;
  QCheckBox *ChkBarShowText, *ChkBarCheck;
  // shape
  QComboBox* CmbShapeType;
  // picture
  QComboBox *CmbPicSource, *CmbPicShowType, *CmbPicDataTable, *CmbPicField;
  QStackedWidget* picPanels_;
  QLabel* Image;
  QImage picImage_;
  QByteArray picJpeg_;
  QLineEdit *EdtPicFile, *EdtPicTable, *EdtPicPicField, *EdtPicKeyField, *EdtPicCondition;
};
