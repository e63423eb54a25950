#pragma once
// Tf_cklists ("出库明细", page kind 6): the outbound note lines.
#include "note_detail_page.h"

class Tf_cklists : public NoteDetailPage {
  Q_OBJECT
 public:
  explicit Tf_cklists(QWidget* owner = nullptr) : NoteDetailPage(NoteDetailKind::outbound(), owner) {
    setObjectName(QStringLiteral("Tf_cklists"));
  }
};
