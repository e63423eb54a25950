#pragma once
// Tf_ckdan ("出库开单"): the outbound note editor, with the customer's
// arrears beside the save buttons.
#include "note_editor_form.h"

class Tf_ckdan : public NoteEditorForm {
  Q_OBJECT
 public:
  explicit Tf_ckdan(QWidget* owner = nullptr);
};
