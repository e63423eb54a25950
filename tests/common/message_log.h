#pragma once
// Records every message the user would see, answers questions and file
// dialogs, in place of the real dialogs for as long as it lives.
#include <QList>
#include <QStringList>

#include "dialogs.h"

struct MessageLog {
  QList<MsgRecord> shown;
  bool answer = true;
  QString file;  // the path a file dialog returns
  QStringList fileCaptions;
  DialogSink sink;
  MessageLog() {
    sink.onMessage = [this](const MsgRecord& m) {
      shown << m;
      return answer;
    };
    sink.onFile = [this](const QString& caption, bool) {
      fileCaptions << caption;
      return file;
    };
    SetDialogSink(&sink);
  }
  ~MessageLog() { SetDialogSink(nullptr); }
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;
  QStringList texts() const {
    QStringList t;
    for (const auto& m : shown) t << m.text;
    return t;
  }
  QString last() const { return shown.isEmpty() ? QString() : shown.last().text; }
  void clear() { shown.clear(); }
};
