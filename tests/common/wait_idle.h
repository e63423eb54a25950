#pragma once
// Waiting in tests without spinning the CPU: the event loop runs (replies,
// timers, deferred deletes) between short sleeps.
#include <QDeadlineTimer>
#include <QtTest>

#include "xhttp.h"

// Runs the event loop until cond holds or ms pass; says whether it holds.
template <class F>
bool WaitFor(F cond, int ms = 15000) {
  QDeadlineTimer deadline(ms);
  while (!cond() && !deadline.hasExpired()) QTest::qWait(10);
  return cond();
}

// Whether every request the client sent has its reply within ms; the
// events the replies posted are handled before it says so.
inline bool RepliesIn(int ms = 15000) {
  const bool in = WaitFor([] { return xhttp::PendingRequests() == 0; }, ms);
  QCoreApplication::processEvents();
  return in;
}

// Waits until every request the client sent has its reply; fails the test
// when one is still out after 15 s.
inline void WaitIdle() { QVERIFY2(RepliesIn(), "a request still has no reply"); }
