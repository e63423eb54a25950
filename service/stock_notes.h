#pragma once
// Request checks the stock note families share (m_xkuf.cpp and the note
// list reads).
#include <QString>

#include "api.h"

// "fs2z" of the request: "ck" or "rk"; ApiError otherwise.
QString RequireNoteKind(ApiCall& call);

// A number as stored in a text slot; empty counts 0, anything else that
// is no number a bill can hold (IsBillNumber: not finite, 15 digits or
// more) is refused by the writers (ok false) and counts 0 for the readers.
double NumberOf(const QString& text, bool* ok = nullptr);
