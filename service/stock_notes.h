#pragma once
// Request checks the stock note families share (m_xkuf.cpp and the note
// list reads).
#include <QString>

#include "api.h"

// "fs2z" of the request: "ck" or "rk"; ApiError otherwise.
QString RequireNoteKind(ApiCall& call);
