/*
 * Seals a short text with AES-256-GCM and opens it again, under one random key kept in a per-user
 * file. Sealing may create that key, opening only reads it. The result carries its own nonce and
 * tag, so the key file is the only other thing needed to open it. Both directions must feed
 * OpenSSL the same header bytes, nonce length and key, or the tag check fails.
 */
#include "secret_store.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Blob: magic, 12-byte nonce, cipher text, 16-byte tag. The magic is also
// the additional authenticated data, so a blob of another format fails.
const QByteArray kMagic("VSS1");
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
constexpr int kKeyBytes = 32;

QString g_keyFile;

// All checks run on the open descriptor, not the path, so the file checked is the file read even
// if the name is changed meanwhile. A symbolic link as the last path part, a non-regular file,
// another owner or fewer than 32 bytes all fail, and *key is written only on success.
bool readKey(const QString& path, QByteArray* key) {
  const QByteArray p = QFile::encodeName(path);
  const int fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
  // Ours but readable by others: take the access back before using it.
  if (ok && (st.st_mode & 077)) ok = ::fchmod(fd, 0600) == 0;
  QByteArray buf(kKeyBytes, '\0');
  ok = ok && ::read(fd, buf.data(), kKeyBytes) == kKeyBytes;
  ::close(fd);
  if (ok) *key = buf;
  return ok;
}

// O_EXCL makes creation fail when the name exists, so a key already in use is never overwritten.
// After a failed write or fsync the partial file is removed, as it would otherwise block both
// reading and creating from then on.
bool createKey(const QString& path, QByteArray* key) {
  const QString dir = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(dir)) return false;
  ::chmod(QFile::encodeName(dir).constData(), 0700);
  QByteArray buf(kKeyBytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(buf.data()), kKeyBytes) != 1) return false;
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;  // e.g. made meanwhile by another run: read it
  const bool ok = ::write(fd, buf.constData(), kKeyBytes) == kKeyBytes && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) {
    QFile::remove(path);
    return false;
  }
  *key = buf;
  return true;
}

bool userKey(bool create, QByteArray* key) {
  const QString path = SecretKeyFile();
  if (readKey(path, key)) return true;
  // A key file that exists but cannot be used is left alone: replacing it would make every blob
  // sealed under it unreadable.
  if (!create || QFileInfo::exists(path)) return false;
  // When another run creates the file first, O_EXCL fails here and the second readKey picks up
  // that run's key, so both share one.
  return createKey(path, key) || readKey(path, key);
}

}  // namespace

QString SecretKeyFile() {
  if (!g_keyFile.isEmpty()) return g_keyFile;
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/corbelline/secret.key");
}

void SetSecretKeyFile(const QString& path) { g_keyFile = path; }

bool IsProtectedBlob(const QByteArray& raw) {
  // The shortest blob holds an empty secret: 4 + 12 + 16 = 32 bytes. UnprotectSecret relies on
  // this minimum to keep its slice lengths from going negative.
  return raw.size() >= kMagic.size() + kNonceBytes + kTagBytes && raw.startsWith(kMagic);
}

// An empty result means failure. An empty secret still gives text, since header, nonce and tag are
// always present.
QString ProtectSecret(const QString& plain) {
  QByteArray key;
  if (!userKey(true, &key)) return QString();
  const QByteArray text = plain.toUtf8();
  // A fresh nonce for each call: GCM loses its protection when a nonce repeats under the same key.
  QByteArray nonce(kNonceBytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceBytes) != 1) return QString();
  QByteArray cipher(text.size() + 16, '\0');
  QByteArray tag(kTagBytes, '\0');
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int len = 0, total = 0;
  // The && chain stops at the first failure, and its order matters: cipher, nonce length, then key
  // and nonce, then the header bytes with a null output, which authenticates them without
  // encrypting, and last the text.
  bool ok =
      ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
      EVP_EncryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                         reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
      EVP_EncryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(kMagic.constData()),
                        static_cast<int>(kMagic.size())) == 1 &&
      EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(cipher.data()), &len,
                        reinterpret_cast<const unsigned char*>(text.constData()), static_cast<int>(text.size())) == 1;
  total = len;
  ok = ok && EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(cipher.data()) + total, &len) == 1;
  total += len;
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, tag.data()) == 1;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) return QString();
  cipher.truncate(total);
  // UnprotectSecret cuts the blob by these positions. A 3-byte secret gives 4 + 12 + 3 + 16 = 35
  // bytes, or 48 Base64 characters.
  return QString::fromLatin1((kMagic + nonce + cipher + tag).toBase64());
}

UnprotectResult UnprotectSecret(const QString& base64, QString* plain) {
  // Strict decoding, so that text with characters outside the Base64 alphabet is reported as
  // NotProtected and not silently decoded without them.
  const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || !IsProtectedBlob(*decoded)) return UnprotectResult::NotProtected;
  const QByteArray& raw = *decoded;
  QByteArray key;
  // No key is created here, since a new random one could not open an existing blob.
  if (!userKey(false, &key)) return UnprotectResult::Failed;
  const QByteArray nonce = raw.mid(kMagic.size(), kNonceBytes);
  const QByteArray cipher = raw.mid(kMagic.size() + kNonceBytes, raw.size() - kMagic.size() - kNonceBytes - kTagBytes);
  QByteArray tag = raw.right(kTagBytes);
  QByteArray out(cipher.size() + 16, '\0');
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int len = 0, total = 0;
  bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
            EVP_DecryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                               reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
            EVP_DecryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(kMagic.constData()),
                              static_cast<int>(kMagic.size())) == 1 &&
            EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                              reinterpret_cast<const unsigned char*>(cipher.constData()),
                              static_cast<int>(cipher.size())) == 1;
  total = len;
  // The expected tag has to be set before EVP_DecryptFinal_ex, which is the step that compares it.
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) == 1;
  ok = ok && EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + total, &len) == 1;
  total += len;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) return UnprotectResult::Failed;
  out.truncate(total);
  // Written only after the tag has matched; until then the decrypted bytes are unauthenticated. On
  // any other result *plain keeps its old value.
  if (plain) *plain = QString::fromUtf8(out);
  return UnprotectResult::Ok;
}
