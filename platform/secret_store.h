#pragma once
// Protecting a small secret for the current user (the remembered login
// password): AES-256-GCM under a random key kept in a file only the user
// can read, in the user's configuration folder.
#include <QByteArray>
#include <QString>

enum class UnprotectResult {
  Ok,
  NotProtected,  // the bytes are not a protected blob (e.g. older plain text)
  Failed,        // a protected blob that this user's key does not open
};

// The protected blob as Base64 text; empty when no key could be made.
QString ProtectSecret(const QString& plain);
// Base64 text of a blob made by ProtectSecret back to the secret.
UnprotectResult UnprotectSecret(const QString& base64, QString* plain);

// True when the raw (Base64-decoded) bytes start like a protected blob.
bool IsProtectedBlob(const QByteArray& raw);

// The key file: <user config folder>/corbelline/secret.key, created with
// mode 0600 on first use. Tests point it elsewhere; empty restores it.
QString SecretKeyFile();
void SetSecretKeyFile(const QString& path);
