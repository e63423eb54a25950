#pragma once
// The rules of the paged list pages without a screen: default dates, the
// page buttons, the two request key orders, the two ways of reading a page
// reply, and the rights and owner checks of the row actions.
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

#include "json.h"

// Start date of a list page from the "dateset" setting: 0 ten days back,
// 1 thirty days back, 2 today, anything else the first of the month.
QDate ListStartDate(int dateset, const QDate& today);
QDate MonthEnd(const QDate& day);

// A page label as a page number; text that is no whole number counts 1.
int PageNumberOf(const QString& label);

enum class PageButton { Search, First, Prev, Next, Last };
// The page a button loads, or nothing when its condition fails.
std::optional<int> PageButtonTarget(PageButton b, const QString& labNow, const QString& labCount);

enum class KeyOrder { Note, Detail };

struct ListRequest {
  QString method;  // "s=Xkuf.getDanfPage"
  int page = 1;
  QString perpage, kind, sdate, edate, fjzb, xlike;
  int sort = 0;
  QStringList extra;  // note order: after "xlike="
  QString token, t;
};
QStringList ListRequestParams(const ListRequest& r, KeyOrder order);

enum class ReadingStyle { Direct, Guarded };

// The page bar's labels.
struct ListLabels {
  QString now = QStringLiteral("1");
  QString count = QStringLiteral("1");
  QString sum = QStringLiteral("0");
  bool operator==(const ListLabels& o) const { return now == o.now && count == o.count && sum == o.sum; }
};

struct ListReplyResult {
  bool ok = false;
  ListLabels labels;   // what the labels show after the reply
  bool page1 = false;  // count and total came with this reply
  Json rows;           // the row list (ok only)
  QString message;     // shown to the user when not ok
};
// Reads a page reply. A reply is applied whole or not at all: a member
// missing or of the wrong kind leaves every label as it was.
ListReplyResult ReadListReply(const QString& text, ReadingStyle style, const std::string& rowKey,
                              const ListLabels& before);

// The plain envelope of a delete or other action reply, in either style:
// empty when it succeeded, otherwise what to show.
QString ReadActionReply(const QString& text, ReadingStyle style, bool* ok);

// ---- rights of the row actions --------------------------------------------

inline constexpr const char* kNoAddRightStock = "你没有【增加权限】，请联系您的账本管理员分配权限。";
inline constexpr const char* kNoEditRight = "你没有【修改权限】，请联系您的管理员分配权限。";
inline constexpr const char* kNoDeleteRight = "你没有【删除权限】，请联系您的管理员分配权限。";
inline constexpr const char* kOwnerOnly = "只有管理员才可以【修改/删除】他人记账！";
inline constexpr const char* kPickRowToEdit = "请先选择要编辑的记录";
inline constexpr const char* kPickRowToDelete = "请先选择要删除的记录";
inline constexpr const char* kPickRow = "请先选择一条记录";
inline constexpr const char* kConfirmDelete = "确定要删除选中的记录吗?";

enum class RowAction { Edit, Delete };
struct RowCheck {
  enum Kind { Go, Nothing, Refused } kind = Go;
  QString message;  // Refused
};
// The checks of edit and delete in their order: edit checks the right
// first, delete the owner first. dataOpen: a page has rows loaded;
// hasRow: the grid stands on one.
RowCheck CheckRowAction(RowAction a, const QStringList& sauth, const QString& suser, bool dataOpen, bool hasRow,
                        const QString& rowUser);
