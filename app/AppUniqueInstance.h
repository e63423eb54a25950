#pragma once
// Single-instance guard: the first instance holds a channel named
// "tuniqueinstance_" + the program's file name; a second start finds it,
// sends nothing and ends quietly. A channel that cannot be made (no usable
// runtime folder) is said on stderr and the program starts all the same.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class InstanceChannel;

class TUniqueInstance : public QObject {
  Q_OBJECT
 public:
  explicit TUniqueInstance(QObject* owner = nullptr);
  ~TUniqueInstance() override;

  bool Enabled = false;
  QString Identifier;                                            // empty: the program's file name
  int UpdateInterval = 1000;                                     // only used with OnOtherInstance
  std::function<void(int, const QStringList&)> OnOtherInstance;  // never assigned by the program

  QString serverName() const;
  void StartUniqueInstance(const QStringList& params);
  bool priorInstance() const { return prior_; }

 private:
  bool prior_ = false;
};

// The process-wide guard's channel (kept for the whole run).
InstanceChannel* UniqueInstanceChannel();

// Called once by start-up. Returns false when another instance runs (the
// application is then marked as terminating).
bool EnsureSingleInstance();

// Set when start-up must end without a message loop.
bool ApplicationTerminating();
void ApplicationTerminate();
