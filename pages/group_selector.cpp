/*
 * Lets the user tick and order grouping fields, preview them on a statistics page and save them
 * under a name as a new statistics tab. The GroupSelectorParams supply what differs between uses:
 * caption, positions, field source, target configuration and save request. The offered fields are
 * read once at construction, and the list is refilled from them when the dialog is shown by the
 * program. Preview and save both collect the ticked entries into CheckedFields first; a save
 * changes the configuration in memory, posts it, and closes the dialog when the post succeeds.
 */
#include "group_selector.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QShowEvent>
#include <QVBoxLayout>

#include "MySpButton.h"
#include "dialogs.h"
#include "editor_guards.h"
#include "myxtitle.h"
#include "stats_logic.h"
#include "u_data.h"

GroupSelector::GroupSelector(GroupSelectorParams params, QWidget* owner) : QDialog(owner), p_(std::move(params)) {
  setWindowTitle(p_.caption);
  QFont f(QStringLiteral("微软雅黑"));
  f.setPixelSize(20);
  setFont(f);
  // The controls sit on a body of the client size, below the caption bar.
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  QWidget* body = new QWidget(this);
  body->setObjectName(QStringLiteral("pnl_body"));
  body->setFixedSize(634, 625);
  lay->addWidget(body);

  NameLabel = new QLabel(QStringLiteral("设置名称:"), body);
  NameLabel->setObjectName(QStringLiteral("NameLabel"));
  NameLabel->move(p_.labelPos);
  NameLabel->adjustSize();
  SettingNameEdit = new QLineEdit(body);
  SettingNameEdit->setObjectName(QStringLiteral("SettingNameEdit"));
  SettingNameEdit->setMaxLength(20);
  SettingNameEdit->setGeometry(QRect(p_.editPos, QSize(464, 36)));

  GroupBox2 = new QGroupBox(QStringLiteral(" 分组字段选择 "), body);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  GroupBox2->setGeometry(p_.groupBox);
  GroupCheckList = new QListWidget(GroupBox2);
  GroupCheckList->setObjectName(QStringLiteral("GroupCheckList"));
  GroupCheckList->setGeometry(QRect(QPoint(24, 40), p_.checkList));
  // The buttons start right of the list: its left offset of 24, its width, then a gap of 24.
  const int bx = 24 + p_.checkList.width() + 24;
  MoveUpButton =
      NewButton(GroupBox2, ButtonKind::Secondary, QStringLiteral("MoveUpButton"), QStringLiteral("上移"), 100);
  MoveUpButton->setGeometry(bx, 60, 100, 40);
  MoveDownButton =
      NewButton(GroupBox2, ButtonKind::Secondary, QStringLiteral("MoveDownButton"), QStringLiteral("下移"), 100);
  MoveDownButton->setGeometry(bx, 120, 100, 40);

  const int by = 625 - 64;
  CancelButton = NewButton(body, ButtonKind::Secondary, QStringLiteral("CancelButton"), QStringLiteral("取消"), 110);
  CancelButton->setGeometry(24, by, 110, 42);
  PreviewButton = NewButton(body, ButtonKind::Secondary, QStringLiteral("PreviewButton"), QStringLiteral("预览"), 110);
  // Counted from the right edge: 634 - 24 - 110 - 16 - 110 = 374, so this button ends at 484, 16
  // pixels before SaveButton at 500.
  PreviewButton->setGeometry(634 - 24 - 110 - 16 - 110, by, 110, 42);
  SaveButton = NewButton(body, ButtonKind::Primary, QStringLiteral("SaveButton"), QStringLiteral("保存"), 110);
  SaveButton->setGeometry(634 - 24 - 110, by, 110, 42);

  connect(MoveUpButton, &QToolButton::clicked, this, [this] { MoveUpButtonClick(); });
  connect(MoveDownButton, &QToolButton::clicked, this, [this] { MoveDownButtonClick(); });
  connect(PreviewButton, &QToolButton::clicked, this, [this] { PreviewButtonClick(); });
  connect(SaveButton, &QToolButton::clicked, this, [this] { SaveButtonClick(); });
  connect(CancelButton, &QToolButton::clicked, this, [this] { CancelButtonClick(); });
  FormCreate();
}

GroupSelector::~GroupSelector() = default;

void GroupSelector::FormCreate() {
  resize(634, 625);
  AttachMyxTitle(this, false);
  // The size is frozen after the title bar is attached, so a change of size made by attaching it
  // is kept.
  setFixedSize(size());
  AddDropShadow(this);
  LoadOfferedFields();
}

void GroupSelector::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous events come from the window system, for instance on restoring a minimized window;
  // refilling then would wipe the user's ticks and order.
  if (!e->spontaneous()) FormShow();
}

void GroupSelector::FormShow() {
  // Showing the dialog again drops earlier ticks and moves, since moveEntry changes the list
  // widget and not OfferedFields.
  GroupCheckList->clear();
  for (const QString& entry : OfferedFields) {
    auto* it = new QListWidgetItem(entry, GroupCheckList);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Unchecked);
  }
}

void GroupSelector::LoadOfferedFields() {
  OfferedFields = OfferedGroupFields(sysmain ? sysmain->fkuset : Json(), p_.offeredKey);
}

void GroupSelector::moveEntry(int delta) {
  const int i = GroupCheckList->currentRow();
  const int j = i + delta;
  // Covers an empty selection (row -1) and both ends of the list: moving row 0 up gives j = -1 and
  // does nothing.
  if (i < 0 || j < 0 || j >= GroupCheckList->count()) return;
  QListWidgetItem* a = GroupCheckList->item(i);
  QListWidgetItem* b = GroupCheckList->item(j);
  // Text and tick are exchanged while the items stay in place, so anything else stored on an item
  // would not travel with its entry.
  const QString text = a->text();
  const Qt::CheckState state = a->checkState();
  a->setText(b->text());
  a->setCheckState(b->checkState());
  b->setText(text);
  b->setCheckState(state);
  // The selection follows the moved entry, so repeated clicks carry the same one further.
  GroupCheckList->setCurrentRow(j);
}

// The fields come out in list order, so the up and down buttons decide the order of grouping.
void GroupSelector::CollectCheckedFields() {
  CheckedFields.clear();
  for (int i = 0; i < GroupCheckList->count(); ++i)
    if (GroupCheckList->item(i)->checkState() == Qt::Checked) CheckedFields << GroupCheckList->item(i)->text();
}

void GroupSelector::PreviewButtonClick() {
  if (!ParentPage) {
    ShowMessage(this, QStringLiteral("未设置父窗体"));
    return;
  }
  // Compares the exact class name, so a subclass with its own meta-object is refused as well.
  if (QLatin1String(ParentPage->metaObject()->className()) != p_.pageClass) {
    ShowMessage(this, QStringLiteral("预览功能仅在统计窗体中可用"));
    return;
  }
  try {
    CollectCheckedFields();
    if (CheckedFields.isEmpty()) {
      ShowMessage(this, QStringLiteral("请至少选择一个分组字段进行预览！"));
      return;
    }
    // The event carries a pointer to CheckedFields. sendEvent returns after the page has handled
    // it, so the pointer is good during handling, but the page must copy what it keeps because the
    // next collection clears the list.
    StatPreviewEvent ev(&CheckedFields);
    QCoreApplication::sendEvent(ParentPage, &ev);
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("预览功能错误：") + QString::fromUtf8(e.what()));
  }
}

void GroupSelector::SaveButtonClick() {
  CollectCheckedFields();
  if (CheckedFields.isEmpty()) {
    ShowMessage(this, QStringLiteral("请至少选择一个分组字段！"));
    return;
  }
  const QString title = SettingNameEdit->text();
  // Trimming serves this test alone; the title is passed on with its outer spaces.
  if (title.trimmed().isEmpty()) {
    ShowMessage(this, QStringLiteral("请输入统计名称！"));
    SettingNameEdit->setFocus();
    return;
  }
  if (!sysmain) return;
  // This must stay a reference: the new tab goes into the live configuration, and PostConfigChange
  // gets its address, so the object has to outlive the request.
  Json& config = p_.config ? p_.config() : sysmain->fkuset;
  // Copied before AddStatTab edits the configuration, as the state to return to when the save is
  // refused.
  const Json before = config;
  try {
    if (AddStatTab(config, p_.tabList, title, CheckedFields) == AddTabResult::Duplicate) {
      ShowMessage(this, QStringLiteral("统计名称\"") + title + QStringLiteral("\"已存在，请使用其他名称！"));
      SettingNameEdit->setFocus();
      return;
    }
  } catch (const std::exception& e) {
    ShowMessage(this, QString::fromUtf8(e.what()), QString(), MsgKind::Error);
    return;
  }
  try {
    // The chooser closes only once the service has the new tab; a refusal
    // is shown and the session goes back to what the service holds.
    std::function<QString()> book = p_.bookId ? p_.bookId : [] { return sysmain->kufjzb; };
    // book is called again when the reply arrives. If the user has switched books meanwhile, the
    // old configuration is not put back over the new book's.
    PostConfigChange(p_.saveParams ? p_.saveParams(config)
                                   : ConfigSaveParams(config, sysmain->kufjzb, sysmain->token, ApiTimestamp()),
                     &config, before, book, this, [this](bool saved) {
                       // After a refusal the dialog stays open with its name and ticks, ready for
                       // another try.
                       if (saved) accept();
                     });
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("保存失败：") + QString::fromUtf8(e.what()));
  }
}
