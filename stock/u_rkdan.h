#pragma once
// Tf_rkdan ("入库开单"): the inbound note editor; its row commands are the
// link labels of the button bar.
#include "note_editor_form.h"

class Tf_rkdan : public NoteEditorForm {
  Q_OBJECT
 public:
  explicit Tf_rkdan(QWidget* owner = nullptr);
};
