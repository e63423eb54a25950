#pragma once
// Tf_rklists ("入库明细", page kind 5): the inbound note lines.
#include "note_detail_page.h"

class Tf_rklists : public NoteDetailPage {
  Q_OBJECT
 public:
  explicit Tf_rklists(QWidget* owner = nullptr) : NoteDetailPage(NoteDetailKind::inbound(), owner) {
    setObjectName(QStringLiteral("Tf_rklists"));
  }
};
