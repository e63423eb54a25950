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
  enum class Serve { Serving, OtherInstance, Unavailable };
  // Starts serving the name; a stale socket left by a killed process is
  // removed first. OtherInstance only when a live process answers on it;
  // Unavailable (with *why) when the channel cannot be made at all.
  Serve serveName(const QString& name, QString* why = nullptr);
  // True when serving.
  bool serve(const QString& name) { return serveName(name) == Serve::Serving; }
  bool serving() const;

 private:
  std::unique_ptr<QLocalServer> server_;
};
