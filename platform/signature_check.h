#pragma once
// Our own code-signature check: a detached Ed25519 or RSA-PSS (SHA-256)
// signature over a whole file, checked against the publisher's public key.
// The signature of "x" lives beside it as "x.sig" (raw bytes, or Base64).
#include <QByteArray>
#include <QString>

// The publisher's public key built into the program (Base64 of the DER
// SubjectPublicKeyInfo). A setting may name another.
QByteArray DefaultPublisherKey();

// Key text as PEM ("-----BEGIN PUBLIC KEY-----") or Base64 DER.
bool IsUsablePublicKey(const QByteArray& keyText);

// True when sig is a valid signature of data under the key. Ed25519 keys
// sign the raw data; RSA keys use PSS with SHA-256.
bool VerifyDetachedSignature(const QByteArray& data, const QByteArray& sig, const QByteArray& keyText,
                             QString* err = nullptr);
// file + ".sig" checked over the file's bytes.
bool VerifyFileSignature(const QString& file, const QByteArray& keyText, QString* err = nullptr);
QString SignatureFileOf(const QString& file);

// Signing, for the publisher's tool and for tests: the private key as PEM.
// Returns the raw signature, empty on failure.
QByteArray SignDetached(const QByteArray& data, const QByteArray& privateKeyPem);
