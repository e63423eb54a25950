/*
 * Checks and makes detached signatures with OpenSSL, for Ed25519 and RSA keys only. Verifying goes
 * from key text to a parsed key, then to a context set up by InitCtx, then to a one-shot call over
 * all the data. Signing uses the same InitCtx, so digest, padding and salt length agree on both
 * sides. Verification failures return false with a reason in *err when one is given.
 */
#include "signature_check.h"

#include <QFile>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace {

// Ed25519 key of the publisher.
constexpr const char* kPublisherKey = "MCowBQYDK2VwAyEA6QfDhoTgo+IzqCDnJfWlP7oVwqUntW2dHdEnNW1bwlM=";
// A signed program is small enough to check in memory; anything larger is not ours.
constexpr qint64 kMaxSignedBytes = 512LL * 1024 * 1024;

// These deleters let unique_ptr release OpenSSL objects on every early return.
struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// Returns null for empty or unparsable text. A "-----BEGIN" start selects PEM; anything else must
// be strict Base64 of a DER public key.
Pkey ReadPublicKey(const QByteArray& keyText) {
  const QByteArray text = keyText.trimmed();
  if (text.isEmpty()) return {};
  if (text.startsWith("-----BEGIN")) {
    // The BIO reads from text without copying it, so text has to outlive the parse.
    BIO* bio = BIO_new_mem_buf(text.constData(), int(text.size()));
    if (!bio) return {};
    Pkey k(PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    return k;
  }
  const auto der = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
  if (!der || (*der).isEmpty()) return {};
  // d2i_PUBKEY advances the pointer it is given, hence a separate variable.
  const auto* p = reinterpret_cast<const unsigned char*>((*der).constData());
  return Pkey(d2i_PUBKEY(nullptr, &p, long((*der).size())));
}

bool IsEd25519(EVP_PKEY* k) { return EVP_PKEY_get_base_id(k) == EVP_PKEY_ED25519; }
bool IsRsa(EVP_PKEY* k) { return EVP_PKEY_get_base_id(k) == EVP_PKEY_RSA; }

// Digest-sign/verify set-up shared by both directions.
bool InitCtx(EVP_MD_CTX* ctx, EVP_PKEY* key, bool sign) {
  // Owned by ctx once initialised, so it is not freed here.
  EVP_PKEY_CTX* pctx = nullptr;
  // Ed25519 hashes internally and requires a null digest; naming one makes the set-up fail.
  const EVP_MD* md = IsEd25519(key) ? nullptr : EVP_sha256();
  const int rc =
      sign ? EVP_DigestSignInit(ctx, &pctx, md, nullptr, key) : EVP_DigestVerifyInit(ctx, &pctx, md, nullptr, key);
  if (rc != 1) return false;
  if (IsRsa(key)) {
    return EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PSS_PADDING) == 1 &&
           EVP_PKEY_CTX_set_rsa_pss_saltlen(pctx, RSA_PSS_SALTLEN_DIGEST) == 1;
  }
  // Reached by non-RSA keys: Ed25519 needs no more set-up, other types are refused.
  return IsEd25519(key);
}

void SetErr(QString* err, const char* text) {
  if (err) *err = QString::fromUtf8(text);
}

}  // namespace

QByteArray DefaultPublisherKey() { return QByteArray(kPublisherKey); }

bool IsUsablePublicKey(const QByteArray& keyText) {
  Pkey k = ReadPublicKey(keyText);
  return k && (IsEd25519(k.get()) || IsRsa(k.get()));
}

bool VerifyDetachedSignature(const QByteArray& data, const QByteArray& sig, const QByteArray& keyText, QString* err) {
  Pkey key = ReadPublicKey(keyText);
  // SetErr returns void, so the comma expression lets one line store the reason and return false.
  if (!key || !(IsEd25519(key.get()) || IsRsa(key.get()))) return SetErr(err, "no usable public key"), false;
  // Decoded text replaces the raw bytes only when its length is what the key demands. For Ed25519,
  // 88 Base64 characters give 64 bytes and are taken; a raw 64-byte signature could decode to 48
  // bytes at most, so it stays raw.
  QByteArray raw = sig;
  // Base64 text is accepted as well as raw bytes.
  if (auto b = QByteArray::fromBase64Encoding(sig.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
      b && !(*b).isEmpty() && (IsEd25519(key.get()) ? (*b).size() == 64 : (*b).size() == EVP_PKEY_get_size(key.get())))
    raw = *b;
  if (raw.isEmpty()) return SetErr(err, "empty signature"), false;
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  if (!ctx || !InitCtx(ctx.get(), key.get(), false)) return SetErr(err, "verifier set-up failed"), false;
  const int rc =
      EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(raw.constData()), size_t(raw.size()),
                       reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
  // EVP_DigestVerify gives 1 only for a match. Zero and negative codes are mismatches or errors,
  // so testing for non-zero would accept errors.
  if (rc != 1) return SetErr(err, "signature does not match"), false;
  return true;
}

QString SignatureFileOf(const QString& file) { return file + QStringLiteral(".sig"); }

// Sizes are checked before readAll, so an oversized file or signature is refused without being
// loaded.
bool VerifyFileSignature(const QString& file, const QByteArray& keyText, QString* err) {
  QFile f(file), s(SignatureFileOf(file));
  if (!f.open(QIODevice::ReadOnly)) return SetErr(err, "file missing"), false;
  if (f.size() > kMaxSignedBytes) return SetErr(err, "file too large"), false;
  if (!s.open(QIODevice::ReadOnly)) return SetErr(err, "signature missing"), false;
  if (s.size() > 64 * 1024) return SetErr(err, "signature too large"), false;
  return VerifyDetachedSignature(f.readAll(), s.readAll(), keyText, err);
}

// Other key types need no check of their own, because InitCtx refuses them.
QByteArray SignDetached(const QByteArray& data, const QByteArray& privateKeyPem) {
  BIO* bio = BIO_new_mem_buf(privateKeyPem.constData(), int(privateKeyPem.size()));
  if (!bio) return {};
  Pkey key(PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr));
  BIO_free(bio);
  if (!key) return {};
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  if (!ctx || !InitCtx(ctx.get(), key.get(), true)) return {};
  size_t len = 0;
  const auto* in = reinterpret_cast<const unsigned char*>(data.constData());
  // With a null output this call only reports how much room the signature may need; the second
  // call signs.
  if (EVP_DigestSign(ctx.get(), nullptr, &len, in, size_t(data.size())) != 1) return {};
  QByteArray out(qsizetype(len), '\0');
  if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len, in, size_t(data.size())) != 1)
    return {};
  // The first length is an upper bound, so the array is cut to the length actually written.
  out.resize(qsizetype(len));
  return out;
}
