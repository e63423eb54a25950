#pragma once
// Request checks the stock note families share (m_xkuf.cpp and the note
// list reads).
#include <QString>

#include "api.h"

// "fjzb" of the request: a stock book the caller may use; ApiError otherwise.
QString RequireNoteBook(ApiCall& call);
// "fs2z" of the request: "ck" or "rk"; ApiError otherwise.
QString RequireNoteKind(ApiCall& call);
