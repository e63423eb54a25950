/*
 * Sets up a GroupSelector for the ledger book: the constructor hands it captions, positions,
 * configuration keys and callbacks, then relabels and moves the widgets the base has built. The
 * callbacks read sysmain when they are called, so book, token and configuration are those of that
 * moment. The base has to be constructed first, because the body works on its widgets.
 */
#include "u_group_selector.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "MySpButton.h"
#include "ledger_stats_logic.h"
#include "u_data.h"
#include "xhttp.h"

namespace {

// Returns a reference, so whoever writes through it changes the shared configuration itself.
Json& LedgerConfig() { return sysmain->fjzbset; }

QStringList SaveLines(const Json& config) {
  return LedgerConfigParams(config, sysmain->ledgerBook(), sysmain->token, ApiTimestamp(), 2);
}

}  // namespace

TF_group_selector::TF_group_selector(QWidget* owner)
    : GroupSelector({.caption = QStringLiteral("记账本自定义分组统计设置"),
                     .offeredKey = QStringLiteral("jzbtitles"),
                     .pageClass = QStringLiteral("Tf_jzbtongjix"),
                     .tabList = QStringLiteral("tongjijzb"),
                     .labelPos = QPoint(24, 24),
                     .editPos = QPoint(128, 18),
                     .groupBox = QRect(24, 100, 568, 420),
                     .checkList = QSize(400, 360),
                     .config = LedgerConfig,
                     .saveParams = SaveLines,
                     .bookId = [] { return sysmain->ledgerBook(); }},
                    owner) {
  setObjectName(QStringLiteral("TF_group_selector"));
  NameLabel->setText(QStringLiteral("统计名称:"));
  NameLabel->adjustSize();
  SettingNameEdit->setPlaceholderText(QStringLiteral("请输入自定义名称"));
  // The list sits under its label, without the stock chooser's frame.
  GroupBox2->setTitle(QString());
  GroupBox2->setFlat(true);
  GroupBox2->setStyleSheet(QStringLiteral("QGroupBox { border: none; }"));
  GroupLabel = new QLabel(QStringLiteral("设置分组列:"), GroupBox2->parentWidget());
  GroupLabel->setObjectName(QStringLiteral("GroupLabel"));
  GroupLabel->move(24, 76);
  GroupLabel->adjustSize();
  InfoLabel = new QLabel(QStringLiteral("说明：统计结果将固定显示\"收入\"、\"支出\"、\"收支差额\"三列"),
                         GroupBox2->parentWidget());
  InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
  InfoLabel->setStyleSheet(QStringLiteral("color: #808080;"));
  // The sum, 508, still lies within the group box, which spans y 100 to 520; as a sibling created
  // later, the label is drawn over it.
  InfoLabel->move(24, 100 + 40 + 360 + 8);
  InfoLabel->adjustSize();
  PreviewButton->setText(QStringLiteral("预览统计设置"));
  SaveButton->setText(QStringLiteral("保存统计设置"));
  for (TMyspButton* b : {PreviewButton, SaveButton}) b->setFixedWidth(150);
  // Both buttons are right-aligned in a width of 634 with a margin of 24: preview takes x 294 to
  // 444, then a gap of 16, then save takes 460 to 610.
  PreviewButton->move(634 - 24 - 150 - 16 - 150, PreviewButton->y());
  SaveButton->move(634 - 24 - 150, SaveButton->y());
  OfferedFields = LedgerOfferedFields(sysmain ? sysmain->fjzbset : Json());
}
