/*
 * Sets up the shared note editor with the outbound note traits.
 */
#include "u_ckdan.h"

Tf_ckdan::Tf_ckdan(QWidget* owner) : NoteEditorForm(NoteKindTraits::outbound(), owner) {}
