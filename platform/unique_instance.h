#pragma once
// Per-user single-instance channel on a local socket. The socket lives in
// the user's runtime folder, so one user's instance never blocks another's
// and a socket planted by someone else is not ours to honour.
#include <QString>
#include <memory>

class QLocalServer;

class InstanceChannel {
 public:
  InstanceChannel();
  ~InstanceChannel();

  // The full socket path used for a name.
  static QString socketPath(const QString& name);
  // True when another process of this user listens on the name.
  static bool isServed(const QString& name);
  // Starts serving the name; a stale socket left by a killed process is
  // removed first. False when another live process holds it.
  bool serve(const QString& name);
  bool serving() const;

 private:
  std::unique_ptr<QLocalServer> server_;
};
