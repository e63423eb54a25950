#pragma once
// Tf_rklistf ("入库开单", page kind 17): the inbound note list.
#include "note_list_page.h"

class Tf_rklistf : public NoteListPage {
  Q_OBJECT
 public:
  explicit Tf_rklistf(QWidget* owner = nullptr) : NoteListPage(NoteListKind::inbound(), owner) {
    setObjectName(QStringLiteral("Tf_rklistf"));
  }
};
