#pragma once
// Error guard of the library's windows: an error inside an event handler is
// shown to the user instead of leaving Qt's event loop.
#include "engine.h"

#include <QString>
#include <exception>

class QWidget;

// Runs f; an error is shown to the user instead of leaving a Qt event
// handler, and the window stays.
template <class F>
void QuorbinGuarded(QWidget* w, F&& f) {
  try {
    f();
  } catch (const QuorbinError& e) {
    QuorbinMessage(w, e.message(), QString(), QuorbinMsgIcon::Error);
  } catch (const std::exception& e) {
    QuorbinMessage(w, QString::fromLocal8Bit(e.what()), QString(), QuorbinMsgIcon::Error);
  }
}
