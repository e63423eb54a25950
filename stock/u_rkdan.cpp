/*
 * Opens the shared note editor with the inbound note traits.
 */
#include "u_rkdan.h"

Tf_rkdan::Tf_rkdan(QWidget* owner) : NoteEditorForm(NoteKindTraits::inbound(), owner) {}
