#pragma once

#include <QtTest>

#include "xhttp.h"

// Waits until every request the client sent has its reply.
inline void WaitIdle() { QTRY_VERIFY_WITH_TIMEOUT(xhttp::PendingRequests() == 0, 15000); }
