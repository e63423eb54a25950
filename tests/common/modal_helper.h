#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

// A modal exec() blocks the test, so work on the dialog is queued beforehand
// and polls for the dialog once the event loop runs.

// Runs act on the modal dialog of type T once ready(dialog) holds.
template <class T>
void WhenModal(std::function<bool(T*)> ready, std::function<void(T*)> act) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, ready, act] {
    auto* dlg = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!dlg || !ready(dlg)) return;
    timer->stop();
    timer->deleteLater();
    act(dlg);
  });
  timer->start(20);
}

// Runs fn on the next modal dialog of type T, once it is open.
template <class T>
void OnModal(std::function<void(T*)> fn) {
  WhenModal<T>([](T*) { return true; }, std::move(fn));
}
