#pragma once
// Tf_cklistf ("出库开单", page kind 9): the outbound note list.
#include "note_list_page.h"

class Tf_cklistf : public NoteListPage {
  Q_OBJECT
 public:
  explicit Tf_cklistf(QWidget* owner = nullptr) : NoteListPage(NoteListKind::outbound(), owner) {
    setObjectName(QStringLiteral("Tf_cklistf"));
  }
};
