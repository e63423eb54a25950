/*
 * Claims a per-program channel at start-up and sorts the result: this process serves it, another
 * instance holds it, or it cannot be made and start-up goes on. EnsureSingleInstance drives the
 * check; StartUniqueInstance records a found instance in prior_, which is read back through
 * priorInstance. The channel and the terminating flag are file-level state, so they do not depend
 * on the guard object's lifetime.
 */
#include "AppUniqueInstance.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

#include "unique_instance.h"

namespace {
std::unique_ptr<InstanceChannel> g_channel;
bool g_terminating = false;
TUniqueInstance* g_guard = nullptr;
}  // namespace

InstanceChannel* UniqueInstanceChannel() { return g_channel.get(); }
bool ApplicationTerminating() { return g_terminating; }
void ApplicationTerminate() { g_terminating = true; }

TUniqueInstance::TUniqueInstance(QObject* owner) : QObject(owner) {}
TUniqueInstance::~TUniqueInstance() = default;

QString TUniqueInstance::serverName() const {
  QString id = Identifier;
  if (id.isEmpty()) id = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  return QStringLiteral("tuniqueinstance_") + id;
}

void TUniqueInstance::StartUniqueInstance(const QStringList& params) {
  if (!Enabled) return;
  const QString name = serverName();
  if (g_channel && g_channel->serving()) return;  // this process already holds it
  auto channel = std::make_unique<InstanceChannel>();
  QString why;
  switch (channel->serveName(name, &why)) {
    // Only here does the channel move into g_channel; in the other cases the local pointer
    // destroys it on leaving the function.
    case InstanceChannel::Serve::Serving: g_channel = std::move(channel); return;
    case InstanceChannel::Serve::Unavailable:
      // Nothing answered: no other instance is known to run, so this one
      // starts, only without the guard.
      std::fprintf(stderr, "vantrel: single-instance channel unavailable (%s); starting without it\n",
                   why.toLocal8Bit().constData());
      return;
    case InstanceChannel::Serve::OtherInstance: break;
  }
  prior_ = true;
  // The program never assigns OnOtherInstance, so nothing is sent.
  if (OnOtherInstance) OnOtherInstance(static_cast<int>(params.size()), params);
  ApplicationTerminate();
}

bool EnsureSingleInstance() {
  auto* guard = new TUniqueInstance(nullptr);
  if (!guard->Enabled) {
    // Enabled starts as false and StartUniqueInstance returns at once while it is, so it must be
    // set before the call.
    guard->Enabled = true;
    guard->StartUniqueInstance({});
  }
  if (guard->priorInstance()) {
    delete guard;
    ApplicationTerminate();
    return false;
  }
  g_guard = guard;
  return true;
}
